#pragma once
// Per-frame input state. Back-ends (scripted input, a window) feed events
// through InputSink between frames; at the start of each frame the events are
// applied in order and the state below holds for the whole frame.
//
// A button or key may go down and come up within one frame (both "down" and
// "up" read true, "held" false). A touch shows one phase per frame: a touch
// that begins and ends between two frames reads Began in one frame and Ended
// in the next. The first touch also drives the pointer and the primary button,
// so code written for the mouse works on touch screens: feed a device's taps
// either as touches or as pointer events, not both.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/ui/input_sink.h"

namespace lantern {

struct Touch {
  int finger_id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  Vec2 delta_position;  // since the previous frame
};

class Input : public InputSink, public WorldSystem {
 public:
  // The world's input, created on first use and owned by the world.
  static Input& of(World& w);
  explicit Input(World& w) : world_(&w) {}

  // Screen points (pixels, origin bottom-left): inside when 0 <= x < width and
  // 0 <= y < height of the world's screen.
  bool within_screen(Vec2 p) const;

  // ---- the frame's state ----
  Vec2 pointer_position() const { return pointer_; }
  // False before any pointer or touch event, and while touch drives the
  // pointer and no finger is down.
  bool pointer_present() const;
  // Buttons: 0 primary, 1 secondary, 2 middle.
  bool button_down(int b) const { return valid(b) && down_[b]; }
  bool button_held(int b) const { return valid(b) && held_[b]; }
  bool button_up(int b) const { return valid(b) && up_[b]; }
  const std::vector<Touch>& touches() const { return touches_; }
  std::size_t touch_count() const { return touches_.size(); }
  bool key_down(std::string_view name) const;
  bool key_held(std::string_view name) const;
  bool key_up(std::string_view name) const;
  // Keys that went down this frame, in the order they were pressed.
  const std::vector<std::string>& keys_pressed() const { return keys_down_; }
  // Text typed this frame (UTF-8).
  const std::string& text_typed() const { return typed_; }
  // "Vertical" (UpArrow +1, DownArrow -1) and "Horizontal" (RightArrow +1,
  // LeftArrow -1). axis() eases towards the keys at 3 units a second and snaps
  // to 0 when the direction reverses; axis_raw() is -1, 0 or 1.
  float axis(std::string_view name) const;
  float axis_raw(std::string_view name) const;

  // ---- InputSink ----
  void pointer_move(Vec2 screen) override;
  void pointer_button(int button, bool down, Vec2 screen) override;
  void touch(int finger, TouchPhase phase, Vec2 screen) override;
  void key(std::string_view name, bool down) override;
  void text(std::string_view utf8) override;

  void frame_begin(World&) override;

 private:
  static constexpr int kButtons = 3;
  static bool valid(int b) { return b >= 0 && b < kButtons; }
  struct Pending {
    enum Kind { Move, Button, TouchEvent, Key, Text } kind;
    int index = 0;
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vec2 pos;
    std::string name;
  };
  bool apply(const Pending& p);  // false: must wait for the next frame
  void press(int b, bool down);
  Touch* find_touch(int finger);

  World* world_;
  std::vector<Pending> pending_;
  Vec2 pointer_;
  bool touch_driven_ = false;
  bool seen_ = false;
  int pointer_finger_ = -1;
  std::array<bool, kButtons> down_{}, held_{}, up_{};
  std::vector<Touch> touches_;
  std::vector<int> began_now_;  // fingers whose touch began this frame
  std::vector<std::string> keys_held_, keys_down_, keys_up_;
  float vertical_ = 0, horizontal_ = 0;
  std::string typed_;
};

}  // namespace lantern
