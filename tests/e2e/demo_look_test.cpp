// What a person sees of the demo: screenshots of its scenes drawn headless,
// looked at where the scene puts things (no pixel-exact golden pictures).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Share of pixels in a world-unit box for which `hit(x, y)` holds.
double share_of(const Spot& s, const std::function<bool(int, int)>& hit) {
  const int x0 = static_cast<int>(640 + (s.x - s.w / 2) * 72), x1 = static_cast<int>(640 + (s.x + s.w / 2) * 72);
  const int y0 = static_cast<int>(360 - (s.y + s.h / 2) * 72), y1 = static_cast<int>(360 - (s.y - s.h / 2) * 72);
  int n = 0, hits = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      ++n;
      hits += hit(x, y);
    }
  return n ? static_cast<double>(hits) / n : 0;
}

int distance(Uint32 a, Uint32 b) {
  int d = 0;
  for (int k = 0; k < 24; k += 8) d += std::abs(static_cast<int>((a >> k) & 255) - static_cast<int>((b >> k) & 255));
  return d;
}

// Share of pixels in a world-unit box that are light (a label's letters on a
// button, whatever the button's colour).
double light(const Rgb8& shot, const Spot& s) {
  return share_of(s, [&](int x, int y) {
    const Uint32 c = shot.at(x, y);
    return ((c >> 16) & 255) > 200 && ((c >> 8) & 255) > 190 && (c & 255) > 170;
  });
}

// `options` choose the scene or script and how long to play; `labels` are
// boxes that must hold light letters; `seed` fills the data folder first;
// `also` looks at the shot further.
void look_at(const std::string& options, const char* background, const std::vector<Spot>& things,
             const std::vector<Spot>& empty, const std::vector<Spot>& labels = {},
             const std::function<void(const TempDir&)>& seed = {},
             const std::function<void(const Rgb8&)>& also = {}) {
  TempDir t("lantern-look");
  if (seed) seed(t);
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
  for (const Spot& s : labels) {
    const double share = light(shot, s);
    EXPECT_GT(share, 0.04) << s.what << " shows its letters";
    EXPECT_LT(share, 0.6) << s.what << " is letters, not a light box";
  }
  if (also) also(shot);
}

// Share of pixels in a world-unit box whose colour is not `colour`.
double other_than(const Rgb8& shot, Uint32 colour, const Spot& s) {
  return share_of(s, [&](int x, int y) { return shot.at(x, y) != colour; });
}

}  // namespace

TEST(DemoLook, TheMenuShowsItsBackgroundAndBothButtons) {
  // Ninety frames: the menu has faded in from black by then.
  look_at("--frames 90 ", "menu_background.png",
          {{"the Play button", -5, -3, 2, 1}, {"the Resume button", 5, -3, 2, 1}, {"the Saved games button", 0, -4.3f, 3, 1}},
          // The post stands across the frame's diagonal, where a sheared
          // background would break it.
          {{"the sky between the buttons", 0, 3.6f, 3, 0.8f}, {"the lantern's post", 0, -0.6f, 1, 1}},
          {{"the Play label", -5, -3.1f, 1.4f, 0.4f}, {"the Resume label", 5, -3.1f, 1.6f, 0.4f},
           {"the Saved games label", 0, -4.35f, 2.4f, 0.4f}});
}

TEST(DemoLook, TheMenusSavedGamesButtonOpensTheSlotsWithDateAndPreview) {
  // Slot 1 holds a save of the furnace level (what a slot's Save writes);
  // slot 2 is empty. The slots are drawn over the saved-games backdrop.
  TempDir t("lantern-look-boot-slots");
  t.write("open.script", "wait 1.5\ntap SavedGamesButton\nwait 1\n");
  constexpr Uint32 kSlot = 0x1A2026;
  look_at("--script " + (t.path() / "open.script").string() + " ", "saves_background.png",
          {{"the first slot", 0, 1.81f, 7, 1.9f}, {"the Back button", 0, -4.38f, 2.5f, 0.7f}},
          {{"the sky above the title", 0, 4.85f, 6, 0.2f}},
          {{"the Saved games title", 0, 4.38f, 3.5f, 0.6f},
           {"the first slot's date", -1.81f, 1.39f, 2.5f, 0.45f},
           {"the first slot's Load label", 2.64f, 1.32f, 1.5f, 0.6f},
           {"the second slot's Empty slot label", -1.53f, 0.14f, 3, 0.6f},
           {"the Back label", 0, -4.38f, 2.5f, 0.7f}},
          [](const TempDir& d) {
            // The menu's game names its slots without a prefix.
            d.write("data/settings.json",
                    R"({"Slot": 1, "LastFileName": "Slot1", "Slot1": 7, "SaveDate_Slot1": "24.12, 21:40"})");
            d.write("data/Slot1.save", "");
          },
          [&](const Rgb8& shot) {
            EXPECT_GT(other_than(shot, kSlot, {"the first slot's preview", 0.83f, 2.08f, 1.5f, 1}), 0.5)
                << "the first slot shows the furnace's preview";
            EXPECT_LT(other_than(shot, kSlot, {"the second slot's preview", 0.83f, -0.28f, 1.5f, 1}), 0.05)
                << "the empty slot shows no preview";
          });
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

TEST(DemoLook, TheStoreroomShowsItsThingsAndTheBarItsIcons) {
  // Shelf and crate emptied: oil, lamp, knife and rope in the bar (icons
  // 100 px wide from x = 10, 10 apart, along the top).
  TempDir t("lantern-look-items");
  t.write("taps.script", "frames 3\ntap Shelf\nframes 2\ntap Crate\nframes 10\n");
  look_at("--scene Items --script " + (t.path() / "taps.script").string() + " ", "storeroom_background.png",
          {{"the oil icon", -8.06f, 4.31f, 1, 1},
           {"the lamp icon", -6.53f, 4.31f, 1, 1},
           {"the knife icon", -5, 4.31f, 0.6f, 0.6f},
           {"the rope icon", -3.47f, 4.31f, 1, 1},
           {"the dark door", 4, -1, 1.4f, 2.6f},
           {"the well", -4, -1.2f, 1.4f, 1}},
          {{"the bar after its icons", 4, 4.31f, 4, 1}, {"the floor", 0, -4, 4, 0.8f}});
}

TEST(DemoLook, TheSavedGamesMenuShowsItsButtonsAndSlots) {
  // A slot saved before: the menu offers Resume and Saved games, and the
  // Saved games button opens the slots.
  look_at("--scene SaveMenu --script " LANTERN_SOURCE_DIR "/tests/e2e/saves_menu.script ", "saves_background.png",
          {{"the New game button", -4.17f, 1.67f, 4, 0.8f},
           {"the first slot", 3.61f, 2.36f, 6.5f, 1.8f},
           {"the Back button", 3.61f, -4.03f, 2.5f, 0.7f}},
          {{"the sky above the slots", 3.61f, 4.75f, 6, 0.3f}},
          {{"the New game label", -4.17f, 1.67f, 4, 0.8f},
           {"the Resume label", -4.17f, 0.42f, 4, 0.8f},
           {"the Saved games label", -4.17f, -0.83f, 4, 0.8f},
           {"the first slot's Load label", 6.25f, 1.9f, 1.5f, 0.6f}},
          [](const TempDir& t) {
            t.write("data/settings.json", R"({"Slot_demo": 1, "LastFileName_demo": "Slot1_demo", "Slot1_demo": 7,
                                              "SaveDate_Slot1_demo": "24.12, 21:40"})");
            t.write("data/Slot1_demo.save", "");
          });
}

TEST(DemoLook, LevelOneShowsItsButtonsAndItsNumber) {
  TempDir t("lantern-look-level");
  t.write("play.script", "wait 1.5\ntap PlayButton\nwait 3\n");
  look_at("--script " + (t.path() / "play.script").string() + " ", "level1_background.png",
          {{"the Furnace button", -5, -3, 1.8f, 0.8f}, {"the Level 2 button", 5, -3, 1.8f, 0.8f}},
          {{"the sky", 0.5f, 3.2f, 2, 0.6f}},
          {{"the Furnace label", -5, -3.1f, 1.5f, 0.4f},
           {"the Level 2 label", 5, -3.1f, 1.5f, 0.4f},
           {"the scene number", 8, 4.5f, 0.8f, 0.55f}});
}

TEST(DemoLook, TheLoadingScreenShowsItsPictureAndPercentage) {
  // Half a second after leaving level 1 the next one is still loading.
  TempDir t("lantern-look-loading");
  t.write("play.script", "wait 1.5\ntap PlayButton\nwait 3\ntap ExitButton\nframes 30\n");
  look_at("--script " + (t.path() / "play.script").string() + " ", "loading_background.png", {},
          // As drawn: the picture fills the screen, nothing of the level shows.
          {{"the lantern", 0, 1.2f, 1, 1.4f}, {"the Loading label", 0, -1.95f, 2.4f, 0.6f}, {"the dark", -6, 2, 3, 3}},
          {{"the percentage", 0, -4, 2.7f, 0.6f}});
}

TEST(DemoLook, LevelTwentyOneShowsTheArmTheCreatureAndTheArrows) {
  look_at("--scene CupArm --frames 10 ", "arm_background.png",
          {{"the arm's head", -4.5f, 3.7f, 0.3f, 0.3f},
           {"the creature", -4.5f, -1.1f, 1.2f, 0.6f},
           {"the cup it holds", -4.5f, 0.05f, 0.3f, 0.3f},
           {"the basket", -2.3f, -0.9f, 0.8f, 0.5f},
           {"the first arrow", 2.6f, 1.5f, 0.5f, 0.2f},
           {"the last arrow", 6.8f, 1.5f, 0.6f, 0.2f},
           {"the centre button", 4.6f, -0.3f, 0.8f, 0.8f},
           {"the tap lever", -7.4f, -2.6f, 1.2f, 0.8f},
           {"the exit", 7.4f, -4, 1.4f, 0.8f}},
          {{"the air right of the arm", -1, 2.5f, 2, 1}, {"the lamp still dark", 4.6f, 2.7f, 0.5f, 0.5f}});
}

TEST(DemoLook, LevelThirtySixShowsTheLampItsButtonsAndTheMonitor) {
  look_at("--scene LampRide --frames 10 ", "lamp_background.png",
          {{"the lamp", -4.5f, -2.3f, 0.6f, 0.4f},
           {"the waiting rider", -3, -3.9f, 0.3f, 0.6f},
           {"the lean left button", -7.9f, 1.6f, 0.8f, 0.8f},
           {"the go button", -7.5f, -2.5f, 1.2f, 0.5f},
           {"the mechanism", -1.2f, -3.6f, 0.8f, 0.8f},
           {"the television", 2.4f, 2.6f, 1.4f, 0.9f},
           {"the heart light", 7.6f, -0.8f, 0.5f, 0.5f},
           {"the small bug", 0.6f, -3.95f, 0.5f, 0.3f},
           {"the mode buttons", 4.6f, -2.3f, 1.2f, 0.6f},
           {"the exit", 7.4f, -4.1f, 1.4f, 0.8f}},
          {{"the air above the lamp", -4.5f, 1, 1.5f, 1}});
}

namespace {

// Pixels that differ clearly from the one `dx` units to their right (a thin
// line against what surrounds it).
double differs_from_right(const Rgb8& shot, const Spot& s, float dx) {
  const int off = static_cast<int>(dx * 72);
  return share_of(s, [&](int x, int y) { return distance(shot.at(x, y), shot.at(x + off, y)) > 30; });
}

// Pixels in the golden cup's colour.
double golden(const Rgb8& shot, const Spot& s) {
  return share_of(s, [&](int x, int y) { return distance(shot.at(x, y), 0xFFD666) < 40; });
}

}  // namespace

TEST(DemoLook, TheLampHangsOnARopeFromItsFixingPoint) {
  // The rope runs from the floor up through the light circle to the lamp: a
  // line of its own colour, unlike the circle beside it.
  look_at("--scene LampRide --frames 10 ", "lamp_background.png", {{"the lamp", -4.5f, -2.3f, 0.6f, 0.4f}}, {}, {}, {},
          [](const Rgb8& shot) {
            EXPECT_GT(differs_from_right(shot, {"the rope", -4.5f, -3.3f, 0.04f, 1.0f}, 0.3f), 0.9)
                << "the rope is drawn between the lamp and its fixing point";
            EXPECT_LT(differs_from_right(shot, {"the circle beside it", -4.2f, -3.3f, 0.04f, 1.0f}, 0.1f), 0.1)
                << "nothing but the rope crosses the circle";
          });
}

TEST(DemoLook, TheThrownCupLeavesTheArmAsItFalls) {
  // Halfway down from the basket: one cup in the air, none left in the arm.
  std::ifstream in(LANTERN_DEMO_DIR "/arm.script");
  std::string script, line;
  for (int taps = 0; std::getline(in, line);) {
    script += line + "\n";
    if (line == "tap ArmLever" && ++taps == 2) break;
  }
  TempDir t("lantern-look-throw");
  t.write("throw.script", script + "wait 1.5\n");
  look_at("--seed 5 --script " + (t.path() / "throw.script").string() + " ", "arm_background.png", {}, {}, {}, {},
          [](const Rgb8& shot) {
            EXPECT_GT(golden(shot, {"the falling cup", -2.6f, -2.2f, 1, 0.8f}), 0.05) << "the thrown cup falls";
            EXPECT_LT(golden(shot, {"the arm's head in the basket", -2.2f, -1.1f, 0.6f, 0.6f}), 0.005)
                << "the arm holds no cup once it has thrown it";
          });
}
