// The window back-end in this process, on SDL's dummy video driver: events
// from the window's queue reach the world's input, an open drop-down list
// takes its own taps, the window follows the screen's size, and closing it
// asks the run to stop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>

#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input.h"
#include "platform/ui/selectable.h"

using namespace lantern;

namespace {
void push_button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}
}  // namespace

TEST(SdlWindowTest, InputDropDownListsScreenSizeAndQuit) {
  // A desktop's display would bring in its session bus; the dummy driver needs none.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) ::unsetenv(v);
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    World w;
    GameObject* canvas = w.create_object("Canvas");
    canvas->add_component<Canvas>();
    GameObject* o = w.create_object("Choice", canvas);
    auto* rt = o->add_component<RectTransform>();
    rt->set_size_delta({200, 40});
    rt->set_anchored_position(Vec2{640, 300} - Vec2{640, 360});
    auto* dd = o->add_component<Dropdown>();
    dd->add_options(std::vector<std::string>{"One", "Two"});
    dd->show();

    std::string why;
    auto win = SdlWindow::open(w, &why);
    ASSERT_TRUE(win) << why;
    ASSERT_TRUE(win->has_window());
    Input& in = Input::of(w);

    // "Two" is the second entry under the control: screen y 220..250, so
    // window rows 470..499.
    push_button(SDL_MOUSEBUTTONDOWN, 640, 484);
    push_button(SDL_MOUSEBUTTONUP, 640, 484);
    w.step();
    EXPECT_EQ(dd->value(), 1);
    EXPECT_FALSE(dd->is_expanded());
    EXPECT_FALSE(in.button_down(0)) << "the list took the tap";

    push_button(SDL_MOUSEBUTTONDOWN, 10, 10);
    w.step();
    EXPECT_TRUE(in.button_down(0));
    EXPECT_EQ(in.pointer_position(), Vec2(10, 709)) << "screen points start at the bottom left";

    Screen::of(w).set_resolution(800, 600, FullScreenMode::Windowed);
    w.step();
    // The screen reports what the window's drawing area really is.
    EXPECT_EQ(Screen::of(w).width(), 800);
    EXPECT_EQ(Screen::of(w).height(), 600);

    Screen::of(w).set_full_screen(true);
    w.step();
    EXPECT_TRUE(Screen::of(w).full_screen());
    EXPECT_NE(Screen::of(w).width(), 800) << "full screen takes the display's size";
    Screen::of(w).set_resolution(1280, 720, FullScreenMode::Windowed);
    w.step();
    EXPECT_EQ(Screen::of(w).width(), 1280);
    EXPECT_EQ(Screen::of(w).height(), 720);

    // A real clock: frames are paced to the target frame rate.
    w.time().set_target_frame_rate(60);
    w.step();
    const auto before = std::chrono::steady_clock::now();
    const double game_before = w.time().unscaled_time();
    for (int i = 0; i < 6; ++i) w.step();
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 5.5 / 60);
    EXPECT_GE(w.time().unscaled_time() - game_before, 5.5 / 60);

    EXPECT_FALSE(win->quit_requested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    w.step();
    EXPECT_TRUE(win->quit_requested());
  }
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
}
