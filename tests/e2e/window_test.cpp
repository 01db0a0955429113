// lantern play with a window: a level run for a few frames under Xvfb (and on
// SDL's dummy video driver, and headless off screen), its screenshot checked
// pixel by pixel where the scene puts things.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run.h"

namespace fs = std::filesystem;

namespace {
// A temporary folder that can also hold pictures of one colour.
struct Tmp : TempDir {
  Tmp() : TempDir("lantern-window") {}
  void picture(const std::string& rel, Uint8 r, Uint8 g, Uint8 b) const {
    fs::create_directories((path() / rel).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    IMG_SavePNG(s, (path() / rel).string().c_str());
    SDL_FreeSurface(s);
  }
};

// A level on a 1280 x 720 screen, 72 pixels a unit with (0, 0) at its centre:
// a green background 8 x 6 units, the character (red, 1 x 2 units) at
// (2, -1) in front of it, a door whose picture is not drawn yet at (-3, 0),
// and a white UI panel at the top left.
void write_level(const Tmp& t) {
  t.picture("content/pictures/grass.png", 40, 160, 60);
  t.picture("content/pictures/hero.png", 230, 20, 20);
  t.write("content/catalog.json", R"({"name": "w", "version": 1, "firstScene": "Level", "entries": {"Level": "scenes/Level.json"}})");
  t.write("content/Resources/Sprites/Grass.json", R"({"type": "Sprite", "picture": "pictures/grass.png", "pixelsPerUnit": 0.5})");
  t.write("content/Resources/Sprites/Hero.json",
          R"({"type": "Sprite", "picture": "pictures/hero.png", "pixelsPerUnit": 4, "pivot": [0.5, 0]})");
  t.write("content/Resources/Sprites/Door.json", R"({"type": "Sprite", "picture": "pictures/door.png"})");
  t.write("content/scenes/Level.json", R"({"name": "Level", "objects": [
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": [0, 0, 0.5, 1]}]},
    {"id": "bg", "name": "Background", "transform": {"position": [0, 0, 5], "scale": [1, 0.75, 1]},
     "components": [{"type": "SpriteRenderer", "sprite": {"asset": "Sprites/Grass"}, "sortingOrder": -10}]},
    {"id": "hero", "name": "Character", "transform": {"position": [2, -1, 0], "scale": [1, 2, 1]},
     "components": [{"type": "SpriteRenderer", "sprite": {"asset": "Sprites/Hero"}, "sortingOrder": 5}]},
    {"id": "door", "name": "Door", "transform": {"position": [-3, 0, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": {"asset": "Sprites/Door"}}]},
    {"id": "ui", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "panel", "name": "Panel", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [20, -20], "sizeDelta": [300, 60]},
        {"type": "Image", "color": [1, 1, 1, 1]}],
       "children": [{"id": "label", "name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "Дверь", "fontSize": 24, "color": [0, 0, 0, 1]}]}]}]}
  ]})");
}

struct Rgb {
  int r, g, b;
};
// A pixel at a screen point (origin bottom-left) of a 1280 x 720 picture.
Rgb pixel(SDL_Surface* s, int x, int y) {
  Uint8 r, g, b;
  const auto* row = static_cast<const Uint8*>(s->pixels) + (719 - y) * s->pitch;
  SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * s->format->BytesPerPixel), s->format, &r, &g, &b);
  return {r, g, b};
}


// Plays the level for ten frames with `prefix` (environment, wrapper) and
// `extra` options, and checks what the screenshot shows.
void play_and_look(const std::string& prefix, const std::string& extra, const std::string& says) {
  Tmp t;
  write_level(t);
  const fs::path shot = t.path() / "shot.png";
  const RunResult r = run_command(prefix + LANTERN_BIN " play " + extra + " --content " + (t.path() / "content").string() +
                                  " --data-dir " + (t.path() / "data").string() + " --screenshot " + shot.string() +
                                  " --frames 10");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Stopped after 10 frames"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pictures/door.png could not be loaded"), std::string::npos) << r.out;
  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 1280);
  EXPECT_EQ(s->h, 720);
  if (s->w == 1280 && s->h == 720) {
    auto expect = [&](int x, int y, Rgb want, const char* what) {
      const Rgb got = pixel(s, x, y);
      EXPECT_TRUE(std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 && std::abs(got.b - want.b) <= 3)
          << what << " at " << x << "," << y << " is " << got.r << "," << got.g << "," << got.b;
    };
    expect(5, 5, {0, 0, 128}, "the camera's background");
    expect(400, 500, {40, 160, 60}, "the level's background");
    expect(784, 320, {230, 20, 20}, "the character, standing at (2, -1)");
    expect(784, 440, {40, 160, 60}, "above the character's head");
    expect(395, 330, {191, 51, 191}, "the box for the door's missing picture");
    expect(310, 670, {255, 255, 255}, "the UI panel over the level");
    int dark = 0;  // the label's glyphs
    for (int y = 640; y < 700; ++y)
      for (int x = 20; x < 120; ++x) dark += pixel(s, x, y).r < 80;
    EXPECT_GT(dark, 50) << "the label is written on the panel";
  }
  SDL_FreeSurface(s);
}
}  // namespace

TEST(Window, ScreenshotUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
  // The X libraries that SDL loads and unloads again leave allocations the
  // leak checker cannot name; the runs below check for leaks.
  play_and_look("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a ",
                "", "(window)");
}

TEST(Window, ScreenshotOnSdlsDummyVideoAndHeadless) {
  {
    SCOPED_TRACE("dummy video driver");
    play_and_look("env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ",
                  "", "(window)");
  }
  {
    SCOPED_TRACE("headless, drawn off screen");
    play_and_look("env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS ", "--headless", "(headless)");
  }
}

TEST(Window, ScreenshotPathIsCheckedBeforeThePlay) {
  RunResult r = run_lantern("play --headless --frames 1 --screenshot /nonexistent/folder/shot.png");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("--screenshot needs a file in an existing folder"), std::string::npos) << r.out;
  RunResult help = run_lantern("play --help");
  EXPECT_NE(help.out.find("--screenshot FILE"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("opens a window"), std::string::npos) << help.out;
}
