#pragma once
// SDL mouse, touch and keyboard events into an InputSink. Window points have
// their origin at the top left with y down; screen points at the bottom left
// with y up, in the game's screen pixels (which the window may show scaled).
#include <SDL_events.h>

#include <map>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/ui/input_sink.h"

namespace lantern {

// A window point to a screen point on a screen `height` pixels high: the top
// row of pixels is height - 1, the bottom row 0.
inline Vec2 window_to_screen(Vec2 window, float height) { return {window.x, height - 1 - window.y}; }

// The game's name of a key ("A", "7", "UpArrow", "Return", "LeftShift"), or
// empty for keys the game does not name. Letters go by their place on the
// keyboard, so they work under any layout.
std::string_view key_name(SDL_Scancode code);

class SdlInputFeed {
 public:
  // The window is window_w x window_h points and shows a screen of
  // screen_w x screen_h pixels.
  void set_sizes(int window_w, int window_h, int screen_w, int screen_h);
  // True when the event was input and went to the sink.
  bool feed(const SDL_Event& e, InputSink& sink);

 private:
  Vec2 to_screen(float window_x, float window_y) const;
  int finger(SDL_FingerID id, bool begin);

  float window_w_ = 1, window_h_ = 1, screen_w_ = 1, screen_h_ = 1;
  std::map<SDL_FingerID, int> fingers_;  // SDL's finger ids to small numbers
};

}  // namespace lantern
