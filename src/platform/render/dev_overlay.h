#pragma once
// The developer overlay: the last warnings and errors of the log (and lines
// posted to it directly) drawn on top of everything else, so a designer sees
// a broken binding or a refused reload the moment it happens. One per world
// (`DevOverlay::of(world)`); hidden and deaf until shown.
//
//   DevOverlay& overlay = DevOverlay::of(world);
//   overlay.listen_to_log(LogType::Warning);   // warnings, errors, exceptions
//   overlay.set_visible(true);
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/store/log.h"

namespace lantern {

class World;
struct FrameDraw;

class DevOverlay {
 public:
  struct Line {
    LogType type = LogType::Info;
    std::string text;
    bool operator==(const Line&) const = default;
  };

  DevOverlay() = default;
  ~DevOverlay();
  DevOverlay(const DevOverlay&) = delete;
  DevOverlay& operator=(const DevOverlay&) = delete;

  static DevOverlay& of(World& w);

  void set_visible(bool on) { visible_ = on; }
  bool visible() const { return visible_; }
  // Keeps every log line of `least` or graver from now on; Info keeps all.
  void listen_to_log(LogType least = LogType::Warning);
  void stop_listening();
  // The newest `capacity` lines are kept (8 unless set).
  void set_capacity(std::size_t n);
  void post(LogType type, std::string text);
  void clear();
  std::vector<Line> lines() const;

  // A developer tool's own text (the on-screen log), drawn under the band
  // on the right, its colour tags drawn; empty takes it away.
  void set_panel(std::string text);
  std::string panel() const;
  // Lines of the panel drawn at most; the rest stays in the text.
  static constexpr std::size_t PanelLines = 16;

  // When visible and holding lines: a dark band across the top of the frame,
  // newest line last, each tinted by its kind; the panel below it.
  void draw(FrameDraw& frame) const;

 private:
  void draw_panel(FrameDraw& frame, float top) const;
  mutable std::mutex mutex_;  // the log may be written from any thread
  std::deque<Line> lines_;
  std::string panel_;
  std::size_t capacity_ = 8;
  bool visible_ = false;
  int listener_ = 0;
  LogType least_ = LogType::Warning;
};

}  // namespace lantern
