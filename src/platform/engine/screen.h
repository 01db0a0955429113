#pragma once
// The screen the game draws to: size in pixels and the display mode. Headless
// runs use a fixed 1280 x 720 window.
#include <string>
#include <vector>

namespace lantern {

class World;

enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };

struct Resolution {
  int width = 0, height = 0, refresh_rate = 60;
  bool operator==(const Resolution&) const = default;
};
// "1280 x 720 @ 60Hz"
std::string to_string(const Resolution& r);
const char* to_string(FullScreenMode m);

class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  float aspect() const { return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f; }
  FullScreenMode mode() const { return mode_; }
  bool full_screen() const { return mode_ != FullScreenMode::Windowed; }
  // A size of 0 or less keeps the current size; the mode always applies.
  void set_resolution(int w, int h, FullScreenMode m) {
    if (w > 0 && h > 0) {
      width_ = w;
      height_ = h;
    }
    mode_ = m;
    ++version_;
  }
  // Full screen as a borderless window, or windowed.
  void set_resolution(int w, int h, bool full) {
    set_resolution(w, h, full ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
  }
  void set_full_screen(bool full) {
    set_resolution(0, 0, full ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
  }
  void set_full_screen_mode(FullScreenMode m) { set_resolution(0, 0, m); }
  // The sizes the display supports, smallest first.
  const std::vector<Resolution>& resolutions() const { return resolutions_; }
  void set_resolutions(std::vector<Resolution> r);
  // The current size with the display's refresh rate.
  Resolution current_resolution() const { return {width_, height_, refresh_rate_}; }
  int refresh_rate() const { return refresh_rate_; }
  void set_refresh_rate(int hz) { if (hz > 0) refresh_rate_ = hz; }
  float dpi() const { return dpi_; }
  void set_dpi(float d) { if (d > 0) dpi_ = d; }
  // Counts changes of size and mode, so a window back-end applies only news.
  unsigned version() const { return version_; }
  // Whether a person sees the frames in a window (headless and off-screen
  // runs: no), for what waits on a person's tap.
  bool watched() const { return watched_; }
  void set_watched(bool w) { watched_ = w; }

  // The world's screen (every world has its own).
  static Screen& of(World& w);

 private:
  int width_ = 1280, height_ = 720;
  int refresh_rate_ = 60;
  float dpi_ = 96;
  unsigned version_ = 0;
  bool watched_ = false;
  FullScreenMode mode_ = FullScreenMode::Windowed;
  std::vector<Resolution> resolutions_{{1280, 720, 60}, {1920, 1080, 60}};
};

}  // namespace lantern
