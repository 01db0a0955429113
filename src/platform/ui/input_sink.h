#pragma once
// Where player input enters the game: scripted input in headless runs, the
// window back-end later. Events fed between two frames are seen by the next
// frame's input state.
#include <string_view>

#include "platform/engine/math.h"

namespace lantern {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

class InputSink {
 public:
  virtual ~InputSink() = default;
  // Screen points in pixels, origin bottom-left, y up.
  virtual void pointer_move(Vec2 screen) = 0;
  virtual void pointer_button(int button, bool down, Vec2 screen) = 0;  // 0 primary, 1 secondary
  virtual void touch(int finger, TouchPhase phase, Vec2 screen) = 0;
  // Key names: "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Escape",
  // "Space", "Return", letters "A".."Z", digits "0".."9".
  virtual void key(std::string_view name, bool down) = 0;
  // Typed text (UTF-8), as the keyboard layout makes it: what a text field
  // takes, "_" and "." included.
  virtual void text(std::string_view utf8) {}
};

}  // namespace lantern
