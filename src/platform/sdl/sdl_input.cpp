/*
 * Turns SDL events into calls on an InputSink, with feed as the way in. Mouse and touch positions
 * pass through to_screen, finger ids through finger and scancodes through key_name; whatever has
 * no counterpart is dropped with false. The sizes from set_sizes drive each position, so they have
 * to be set before the first event and again after a resize: at the initial 1 x 1 every point
 * lands on (0, 0).
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>

namespace lantern {

std::string_view key_name(SDL_Scancode code) {
  static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                         "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  static const char* const kFunction[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return kLetters[code - SDL_SCANCODE_A];
  // SDL orders the digit row 1 to 9 and then 0, so the table ends with "0": the 7 key is index 6.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return kDigits[code - SDL_SCANCODE_1];
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return kFunction[code - SDL_SCANCODE_F1];
  switch (code) {
    case SDL_SCANCODE_UP: return "UpArrow";
    case SDL_SCANCODE_DOWN: return "DownArrow";
    case SDL_SCANCODE_LEFT: return "LeftArrow";
    case SDL_SCANCODE_RIGHT: return "RightArrow";
    case SDL_SCANCODE_ESCAPE: return "Escape";
    case SDL_SCANCODE_AC_BACK: return "Escape";  // a phone's back key
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return "Return";
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_LSHIFT: return "LeftShift";
    case SDL_SCANCODE_RSHIFT: return "RightShift";
    case SDL_SCANCODE_LCTRL: return "LeftControl";
    case SDL_SCANCODE_RCTRL: return "RightControl";
    case SDL_SCANCODE_DELETE: return "Delete";
    default: return {};
  }
}

// Sizes of at least 1 keep the divisions in to_screen defined and its clamp ranges from turning
// inside out.
void SdlInputFeed::set_sizes(int window_w, int window_h, int screen_w, int screen_h) {
  window_w_ = static_cast<float>(std::max(1, window_w));
  window_h_ = static_cast<float>(std::max(1, window_h));
  screen_w_ = static_cast<float>(std::max(1, screen_w));
  screen_h_ = static_cast<float>(std::max(1, screen_h));
}

// Scales first, then flips: with an 800 x 600 window on a 1600 x 1200 screen, (400, 150) becomes
// (800, 300) from the top and (800, 899) from the bottom. The clamp pulls points on or past the
// window's edge onto the last pixel.
Vec2 SdlInputFeed::to_screen(float x, float y) const {
  const Vec2 p = window_to_screen({x * screen_w_ / window_w_, y * screen_h_ / window_h_}, screen_h_);
  return {std::clamp(p.x, 0.0f, screen_w_ - 1), std::clamp(p.y, 0.0f, screen_h_ - 1)};
}

// Only a press may add a finger; a move or lift with an unknown id gets -1, which feed drops.
int SdlInputFeed::finger(SDL_FingerID id, bool begin) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!begin) return -1;
  // With 0 and 2 taken, the search stops at 1.
  int n = 0;  // the smallest number no finger down has
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& kv) { return kv.second == n; })) ++n;
  fingers_[id] = n;
  return n;
}

bool SdlInputFeed::feed(const SDL_Event& e, InputSink& sink) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // the touch itself is fed
      sink.pointer_move(to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      // SDL counts left, middle, right; the sink gets left 0, right 1, middle 2. Side buttons are
      // not input here.
      const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) return false;
      sink.pointer_button(b, e.type == SDL_MOUSEBUTTONDOWN,
                          to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int f = finger(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (f < 0) return false;
      // Touch points are fractions of the window.
      const Vec2 at = to_screen(e.tfinger.x * window_w_, e.tfinger.y * window_h_);
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      sink.touch(f, phase, at);
      // Forgotten only after the sink has its Ended, which frees the number for the next finger.
      if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return false;  // held keys stay held
      const std::string_view name = key_name(e.key.keysym.scancode);
      if (name.empty()) return false;
      sink.key(name, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_TEXTINPUT:
      sink.text(e.text.text);
      return true;
    default: return false;
  }
}

}  // namespace lantern
