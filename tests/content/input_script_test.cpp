// Scripted input: parsing and the frames events land on.
#include <gtest/gtest.h>

#include "platform/engine/screen.h"
#include "platform/ui/input_script.h"

using namespace lantern;

namespace {
// Turns sink calls into lines of text led by the frame count, so a test can check order and timing
// in one vector. Set `w` before the first event arrives, because note() reads the clock through
// it.
struct Recorder : InputSink {
  World* w = nullptr;
  std::vector<std::string> events;
  void note(const std::string& s) { events.push_back(std::to_string(w->time().frame_count()) + " " + s); }
  void pointer_move(Vec2 p) override { note("move " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); }
  void pointer_button(int b, bool down, Vec2 p) override {
    note(std::string(down ? "down" : "up") + std::to_string(b) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
  // The point is dropped and the phase is written as its enum number, so a began on finger 1 reads
  // "touch1 0".
  void touch(int f, TouchPhase ph, Vec2) override { note("touch" + std::to_string(f) + " " + std::to_string(int(ph))); }
  void key(std::string_view k, bool down) override { note(std::string(down ? "key+" : "key-") + std::string(k)); }
};
}  // namespace

TEST(InputScript, RejectsBadLinesWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait", "1: wait takes seconds: wait 1.5"},
      {"# fine\nwait -1", "2: wait takes seconds: wait 1.5"},
      {"frames 0", "1: frames takes a count: frames 10"},
      {"press 10", "1: press takes a screen point: press X Y [right]"},
      {"touch 0 sideways 1 2", "1: touch takes a finger, a phase and a point: touch 0 began X Y"},
      {"drag 1 2 3", "1: drag takes two points: drag X1 Y1 X2 Y2 [SECONDS]"},
      {"jump 1 2", "1: unknown command 'jump'"},
      // Numbers beyond what the player can count or convert.
      {"frames 3000000000", "1: frames takes a count: frames 10"},
      {"frames 1e20", "1: frames takes a count: frames 10"},
      {"wait 1e300", "1: wait takes seconds: wait 1.5"},
      {"drag 0 0 1 1 1e308", "1: drag seconds must be above 0 and up to 100000"},
      {"drag 0 0 1e300 1", "1: drag takes two points: drag X1 Y1 X2 Y2 [SECONDS]"},
      {"touch 1e12 began 1 2", "1: touch takes a finger, a phase and a point: touch 0 began X Y"},
      {"key NotAKey",
       "1: unknown key 'NotAKey' (UpArrow, DownArrow, LeftArrow, RightArrow, Escape, Space, Return, F1..F12, A..Z, 0..9)"},
      {"key F13", "1: unknown key 'F13' (UpArrow, DownArrow, LeftArrow, RightArrow, Escape, Space, Return, F1..F12, A..Z, 0..9)"},
      {"keyup a", "1: unknown key 'a' (UpArrow, DownArrow, LeftArrow, RightArrow, Escape, Space, Return, F1..F12, A..Z, 0..9)"},
      {"resize 1024", "1: resize takes a screen size in pixels: resize 1024 768"},
      {"resize 0 768", "1: resize takes a screen size in pixels: resize 1024 768"},
      {"resize 1024.5 768", "1: resize takes a screen size in pixels: resize 1024 768"},
      {"resize 99999 768", "1: resize takes a screen size in pixels: resize 1024 768"},
  };
  for (auto& [text, message] : cases) {
    std::string why;
    EXPECT_FALSE(InputScript::parse(text, &why)) << text;
    EXPECT_EQ(why, message);
  }
  // F1 and F12, the two ends of the range, parse, and null is accepted in place of the reason
  // string.
  EXPECT_TRUE(InputScript::parse("key F1\nkeydown F12\nkeyup F12", nullptr));
}

TEST(InputScript, ResizeChangesTheScreenAndKeepsItsMode) {
  auto s = InputScript::parse("resize 1024 768", nullptr);
  ASSERT_TRUE(s);
  World w;
  Screen::of(w).set_full_screen_mode(FullScreenMode::FullScreenWindow);
  Recorder rec;
  rec.w = &w;
  // The name lookup can stay empty because resize names no object.
  ScriptPlayer player(*s, rec, {});
  w.add_system(&player);
  w.step();
  EXPECT_EQ(Screen::of(w).width(), 1024);
  EXPECT_EQ(Screen::of(w).height(), 768);
  EXPECT_EQ(Screen::of(w).mode(), FullScreenMode::FullScreenWindow);
  // The player is declared after the world and so is destroyed before it; it leaves the world's
  // systems first.
  w.remove_system(&player);
}

// A tap spans two frames: move and down, then up. The first tap fills frames 1 and 2, the wait
// covers 3 to 5, so Door goes down on 6 and up on 7. The key takes 8 and 9 and the touch 10.
TEST(InputScript, PlaysEventsOnTheirFrames) {
  auto s = InputScript::parse(
      "tap 10 20\n"
      "wait 0.05   # three frames at 60 fps\n"
      "tap Door\n"
      "key Escape\n"
      "touch 1 began 5 5\n"
      "tap Missing\n",
      nullptr);
  ASSERT_TRUE(s);
  World w;
  Recorder rec;
  rec.w = &w;
  // Gives the screen point for a name. No value means the object is not on screen; the player then
  // notes a failure and still finishes the script.
  ScriptPlayer player(*s, rec, [](const std::string& n) -> std::optional<Vec2> {
    if (n == "Door") return Vec2{100, 200};
    return std::nullopt;
  });
  w.add_system(&player);
  // The cap of 30 steps keeps a player that never finishes from hanging the test.
  for (int i = 0; i < 30 && !player.done(); ++i) w.step();
  EXPECT_TRUE(player.done());
  EXPECT_EQ(rec.events, (std::vector<std::string>{"1 move 10,20", "1 down0 10,20", "2 up0 10,20", "6 move 100,200",
                                                  "6 down0 100,200", "7 up0 100,200", "8 key+Escape", "9 key-Escape",
                                                  "10 touch1 0"}));
  ASSERT_EQ(player.failures().size(), 1u);
  EXPECT_EQ(player.failures()[0], "line 6: no object 'Missing' on screen to tap");
  w.remove_system(&player);
}

TEST(InputScript, HoldsAButtonOnANamedObjectUntilItsRelease) {
  // A name runs to the end of its line, so "Lean Left" is one object despite the space.
  auto s = InputScript::parse("press Lean Left\nframes 3\nrelease Lean Left\npress Gone\n", nullptr);
  ASSERT_TRUE(s);
  World w;
  Recorder rec;
  rec.w = &w;
  Vec2 lever{40, 50};
  // The lever is captured by reference, so moving it between steps changes what the next lookup
  // returns.
  ScriptPlayer player(*s, rec, [&lever](const std::string& n) -> std::optional<Vec2> {
    if (n == "Lean Left") return lever;
    return std::nullopt;
  });
  w.add_system(&player);
  w.step();
  lever = {42, 50};  // the release goes where the object is by then
  for (int i = 0; i < 10 && !player.done(); ++i) w.step();
  EXPECT_TRUE(player.done());
  // The release lands three frames after the press, on frame 4, and moves the pointer to the new
  // place before letting the button go. The failed press on Gone adds no event.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"1 move 40,50", "1 down0 40,50", "4 move 42,50", "4 up0 42,50"}));
  ASSERT_EQ(player.failures().size(), 1u);
  EXPECT_EQ(player.failures()[0], "line 4: no object 'Gone' on screen to press");
  w.remove_system(&player);
}
