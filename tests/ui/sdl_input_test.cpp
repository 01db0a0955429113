// SDL events into the world's input: the flip to bottom-left screen points,
// scaling from window points, key names, and touch kept apart from the mouse.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/sdl/sdl_input.h"
#include "platform/ui/input.h"

using namespace lantern;

namespace {
// The event is zeroed first, so only the fields set here carry meaning. Passing SDL_TOUCH_MOUSEID
// as which marks the event as SDL's mouse copy of a touch; the default 0 stands for an ordinary
// mouse.
SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
// Unlike mouse events, x and y are fractions of the window from 0 to 1, with y growing downwards.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// Only the scancode is filled in, never the keysym's sym, so names must come from the key's
// physical position.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
}  // namespace

// With a height of 720 a row y becomes 719 - y, so row 360 lands on 359, not 360.
TEST(SdlInputTest, WindowPointsFlipToTheBottomLeft) {
  EXPECT_EQ(window_to_screen({0, 0}, 720), Vec2(0, 719)) << "the top row";
  EXPECT_EQ(window_to_screen({5, 719}, 720), Vec2(5, 0)) << "the bottom row";
  EXPECT_EQ(window_to_screen({640, 360}, 720), Vec2(640, 359));
}

TEST(SdlInputTest, KeyNamesAreTheGames) {
  // Both Enter keys can share a name, as the keypad's gives "Return"; a key with no name, here
  // F13, gives an empty string.
  const std::pair<SDL_Scancode, const char*> cases[] = {
      {SDL_SCANCODE_A, "A"},         {SDL_SCANCODE_Z, "Z"},          {SDL_SCANCODE_1, "1"},
      {SDL_SCANCODE_0, "0"},         {SDL_SCANCODE_UP, "UpArrow"},   {SDL_SCANCODE_LEFT, "LeftArrow"},
      {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_SPACE, "Space"}, {SDL_SCANCODE_KP_ENTER, "Return"},
      {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_RSHIFT, "RightShift"}, {SDL_SCANCODE_F1, "F1"}, {SDL_SCANCODE_F12, "F12"}, {SDL_SCANCODE_F13, ""},
  };
  for (auto [code, name] : cases) EXPECT_EQ(key_name(code), name) << SDL_GetScancodeName(code);
}

TEST(SdlInputTest, EventsReachInputAsScreenPoints) {
  World w;
  Input& in = Input::of(w);
  SdlInputFeed feed;
  feed.set_sizes(640, 360, 1280, 720);  // a window showing the screen at half size

  // Window points are doubled before the flip: x 10 becomes 20, and row 0 becomes 719.
  EXPECT_TRUE(feed.feed(mouse_button(SDL_MOUSEBUTTONDOWN, 10, 0), in));
  w.step();
  EXPECT_TRUE(in.button_down(0));
  EXPECT_EQ(in.pointer_position(), Vec2(20, 719));
  EXPECT_TRUE(feed.feed(mouse_button(SDL_MOUSEBUTTONUP, 320, 180), in));
  w.step();
  EXPECT_TRUE(in.button_up(0));
  EXPECT_EQ(in.pointer_position(), Vec2(640, 359));

  // Touch comes as touch; SDL's mouse copy of it is left out.
  EXPECT_FALSE(feed.feed(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID), in));
  // 0.25 of 1280 is 320; 0.75 of 720 is row 540, which flips to 719 - 540 = 179.
  EXPECT_TRUE(feed.feed(finger(SDL_FINGERDOWN, 777, 0.25f, 0.75f), in));
  // A fraction of 1.0 would give x 1280, one past the last column, so it is held at 1279.
  EXPECT_TRUE(feed.feed(finger(SDL_FINGERDOWN, 42, 1.0f, 0.0f), in));
  w.step();
  ASSERT_EQ(in.touch_count(), 2u);
  EXPECT_EQ(in.touches()[0].finger_id, 0) << "fingers are numbered from 0";
  EXPECT_EQ(in.touches()[0].position, Vec2(320, 179));
  EXPECT_EQ(in.touches()[1].finger_id, 1);
  EXPECT_EQ(in.touches()[1].position, Vec2(1279, 719)) << "the far corner stays on the screen";
  EXPECT_TRUE(feed.feed(finger(SDL_FINGERUP, 777, 0.25f, 0.75f), in));
  w.step();
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  EXPECT_FALSE(feed.feed(finger(SDL_FINGERMOTION, 777, 0.5f, 0.5f), in)) << "a lifted finger is gone";
  // Finger 42 is still down and keeps number 1, now first in the list; the new finger comes second
  // yet takes the freed number 0.
  EXPECT_TRUE(feed.feed(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), in));
  w.step();
  ASSERT_EQ(in.touch_count(), 2u);
  EXPECT_EQ(in.touches()[1].finger_id, 0) << "its number is free again";

  EXPECT_TRUE(feed.feed(key(SDL_KEYDOWN, SDL_SCANCODE_Q), in));
  EXPECT_FALSE(feed.feed(key(SDL_KEYDOWN, SDL_SCANCODE_Q, true), in)) << "auto-repeat is no new press";
  w.step();
  EXPECT_EQ(in.keys_pressed(), std::vector<std::string>{"Q"});
  EXPECT_TRUE(feed.feed(key(SDL_KEYUP, SDL_SCANCODE_Q), in));
  w.step();
  EXPECT_TRUE(in.key_up("Q"));

  // Typed text as the keyboard layout makes it, for one frame.
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "_.");
  EXPECT_TRUE(feed.feed(typed, in));
  w.step();
  EXPECT_EQ(in.text_typed(), "_.");
  // No new text was fed, so this step empties it.
  w.step();
  EXPECT_EQ(in.text_typed(), "");
}
