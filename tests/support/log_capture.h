#pragma once
// Takes the log off the console and keeps its lines while alive; the console
// comes back as it was and the listener goes when it does.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/log.h"

namespace lantern::testing {

class LogCapture {
 public:
  struct Line {
    LogType type;
    std::string text;
    bool operator==(const Line&) const = default;
  };

  // `also` hears each line as it comes, for a test that reacts in order with other events.
  explicit LogCapture(std::function<void(const Line&)> also = {}) : console_(log::console()) {
    log::set_console(false);
    id_ = log::add_listener([this, also = std::move(also)](const std::string& text, const std::string&, LogType type) {
      lines_.push_back({type, text});
      if (also) also(lines_.back());
      texts_.push_back(text);
      of_type_[static_cast<std::size_t>(type)].push_back(text);
    });
  }
  ~LogCapture() {
    log::remove_listener(id_);
    log::set_console(console_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The views stay the same objects for the capture's life, so a fixture may
  // keep references to them.
  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<std::string>& texts() const { return texts_; }
  const std::vector<std::string>& of(LogType type) const { return of_type_[static_cast<std::size_t>(type)]; }
  // Every line as "Type: text".
  std::vector<std::string> typed() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(std::string(to_string(l.type)) + ": " + l.text);
    return out;
  }
  // Whether a line holds `part`; with `at_least` Warning, information lines do not count.
  bool contains(std::string_view part, LogType at_least = LogType::Info) const {
    for (const auto& l : lines_)
      if (l.type >= at_least && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  void clear() {
    lines_.clear();
    texts_.clear();
    for (auto& t : of_type_) t.clear();
  }

 private:
  std::vector<Line> lines_;
  std::vector<std::string> texts_;
  std::array<std::vector<std::string>, 4> of_type_;
  int id_ = 0;
  bool console_ = true;
};

}  // namespace lantern::testing
