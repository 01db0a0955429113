// What a person sees of the demo: screenshots of its scenes drawn headless,
// looked at where the scene puts things (no pixel-exact golden pictures).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run.h"

namespace fs = std::filesystem;

namespace {

// A picture read into 8-bit RGB, rows from the top.
struct Rgb8 {
  int w = 0, h = 0;
  std::vector<Uint8> px;
  Uint32 at(int x, int y) const {
    const Uint8* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
    return (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | p[2];
  }
};

Rgb8 load(const fs::path& file) {
  Rgb8 out;
  SDL_Surface* s = IMG_Load(file.string().c_str());
  if (!s) return out;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  if (!c) return out;
  out.w = c->w;
  out.h = c->h;
  out.px.resize(static_cast<std::size_t>(out.w) * out.h * 3);
  for (int y = 0; y < out.h; ++y)
    std::memcpy(&out.px[static_cast<std::size_t>(y) * out.w * 3], static_cast<Uint8*>(c->pixels) + y * c->pitch,
                static_cast<std::size_t>(out.w) * 3);
  SDL_FreeSurface(c);
  return out;
}

// Share of pixels in a world-unit box (1280 x 720, 72 pixels a unit, (0, 0)
// at the centre) where the shot differs clearly from the scene's background.
double changed(const Rgb8& shot, const Rgb8& bg, float cx, float cy, float w, float h) {
  const int x0 = static_cast<int>(640 + (cx - w / 2) * 72), x1 = static_cast<int>(640 + (cx + w / 2) * 72);
  const int y0 = static_cast<int>(360 - (cy + h / 2) * 72), y1 = static_cast<int>(360 - (cy - h / 2) * 72);
  int n = 0, diff = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Uint32 a = shot.at(x, y), b = bg.at(x, y);
      int d = 0;
      for (int k = 0; k < 24; k += 8) d += std::abs(static_cast<int>((a >> k) & 255) - static_cast<int>((b >> k) & 255));
      ++n;
      diff += d > 30;
    }
  return n ? static_cast<double>(diff) / n : 0;
}

struct Spot {
  const char* what;
  float x, y, w, h;
};

// `options` choose the scene or script and how long to play.
void look_at(const std::string& options, const char* background, const std::vector<Spot>& things,
             const std::vector<Spot>& empty) {
  TempDir t("lantern-look");
  const fs::path shot_file = t.path() / "shot.png";
  const RunResult r = run_command("env -u DISPLAY -u WAYLAND_DISPLAY " LANTERN_BIN " play --headless " + options +
                                  "--data-dir " + (t.path() / "data").string() + " --screenshot " +
                                  shot_file.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("could not be loaded"), std::string::npos) << r.out;
  const Rgb8 shot = load(shot_file);
  const Rgb8 bg = load(fs::path(LANTERN_DEMO_DIR) / "Art" / background);
  ASSERT_EQ(shot.w, 1280);
  ASSERT_EQ(shot.h, 720);
  ASSERT_EQ(bg.w, 1280) << background;
  ASSERT_EQ(bg.h, 720) << background;

  std::set<Uint32> colours;
  for (int y = 0; y < 720; y += 8)
    for (int x = 0; x < 1280; x += 8) colours.insert(shot.at(x, y));
  EXPECT_GT(colours.size(), 6u) << "the frame is not one flat colour";
  for (const Spot& s : empty)
    EXPECT_LT(changed(shot, bg, s.x, s.y, s.w, s.h), 0.05) << s.what << " shows the background as drawn";
  for (const Spot& s : things)
    EXPECT_GT(changed(shot, bg, s.x, s.y, s.w, s.h), 0.3) << s.what << " stands out from the background";
}

}  // namespace

TEST(DemoLook, TheMenuShowsItsBackgroundAndBothButtons) {
  // Ninety frames: the menu has faded in from black by then.
  look_at("--frames 90 ", "menu_background.png", {{"the Play button", -5, -3, 2, 1}, {"the Resume button", 5, -3, 2, 1}},
          // The post stands across the frame's diagonal, where a sheared
          // background would break it.
          {{"the sky between the buttons", 0, 3.6f, 3, 0.8f}, {"the lantern's post", 0, -0.6f, 1, 1}});
}

TEST(DemoLook, TheFurnaceShowsItsObjects) {
  look_at("--scene Furnace --frames 10 ", "furnace_background.png",
          {{"the stove", 4.6f, 0, 1.2f, 1.6f},
           {"the bucket on the shelf", -3, -1.2f, 0.6f, 0.6f},
           {"the grey ore", -0.8f, -1.2f, 0.6f, 0.4f},
           {"the blue ore", 0.8f, -1.2f, 0.6f, 0.4f},
           {"the valve", 7, -1.4f, 0.5f, 0.3f},
           {"the exit door", -8, -3, 0.7f, 1.6f},
           {"the hero", -6, -2, 0.4f, 1.2f}},
          {{"the wall above the ores", 0, 2, 2, 1}, {"the floor's lower right", 5, -4.3f, 2, 0.5f}});
}

TEST(DemoLook, TheFiredFurnaceShowsTheBucketOnTheHearth) {
  look_at("--script " LANTERN_DEMO_DIR "/walkthrough.script ", "furnace_background.png",
          {{"the stove", 4.6f, 0, 1.2f, 1.6f}, {"the bucket on the hearth", 3, -1.2f, 0.6f, 0.6f}},
          {{"the shelf the bucket left", -3, -1.2f, 0.6f, 0.6f}});
}
