// What the menu shows, in headless screenshots: a tap's ripple over the menu's
// canvases, gone after its duration, and the menu buttons' captions in Russian drawn
// with the Cyrillic glyphs of their font, not the boxes of missing ones.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pictures.h"
#include "platform/render/draw_list.h"
#include "platform/sdl/sdl_renderer.h"
#include "run.h"

namespace {

// A fresh data folder per run; the screenshot is "<name>.png" in `tmp`.
RunResult play_menu(const TempDir& tmp, const std::string& name, const std::string& script,
                    const std::string& lang = "en_US.UTF-8") {
  std::ofstream(tmp / (name + ".script")) << script;
  return run_command("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u LC_ALL -u LC_MESSAGES LANG=" + lang + " " +
                     std::string(LANTERN_BIN) + " play --headless --data-dir " + (tmp / (name + "-data")).string() +
                     " --script " + (tmp / (name + ".script")).string() + " --screenshot " +
                     (tmp / (name + ".png")).string());
}

// Pixels of the ripple ring's warm colour within 40 pixels of a screen point
// (origin bottom-left).
int ring_pixels(const Picture& p, int cx, int cy) {
  int n = 0;
  for (int y = cy - 40; y <= cy + 40; ++y)
    for (int x = cx - 40; x <= cx + 40; ++x) {
      const SDL_Color c = p.at(x, p.height() - 1 - y);
      if (c.r >= 245 && c.g >= 200 && c.g <= 228 && c.b >= 85 && c.b <= 120) ++n;
    }
  return n;
}

// The lit (caption-coloured) pixels of a screen rectangle, cropped to where
// any is lit, one row a string; empty when nothing is lit. `middle_x` gets the
// screen column halfway across the lit pixels.
std::vector<std::string> lit_shape(SDL_Surface* s, int x0, int y0, int w, int h, float* middle_x = nullptr) {
  auto lit = [&](int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
    return p[0] > 200 && p[1] > 190 && p[2] > 150;
  };
  int left = w, right = -1, bottom = h, top = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (lit(x0 + x, y0 + y)) {
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
      }
  if (middle_x) *middle_x = static_cast<float>(x0) + static_cast<float>(left + right) / 2;
  std::vector<std::string> rows;
  for (int y = top; y >= bottom; --y) {
    std::string row;
    for (int x = left; x <= right; ++x) row += lit(x0 + x, y0 + y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Cells that differ between two shapes, over the larger one's area; shapes of
// different sizes differ everywhere they do not overlap.
double difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t rows = std::max(a.size(), b.size());
  const std::size_t cols = std::max(a.empty() ? 0 : a[0].size(), b.empty() ? 0 : b[0].size());
  if (rows == 0 || cols == 0) return 0;
  auto cell = [](const std::vector<std::string>& s, std::size_t y, std::size_t x) {
    return y < s.size() && x < s[y].size() ? s[y][x] : ' ';
  };
  std::size_t n = 0;
  for (std::size_t y = 0; y < rows; ++y)
    for (std::size_t x = 0; x < cols; ++x) n += cell(a, y, x) != cell(b, y, x);
  return static_cast<double>(n) / static_cast<double>(rows * cols);
}

nlohmann::json asset(const std::string& name) {
  std::ifstream in(std::string(LANTERN_DEMO_DIR) + "/Resources/" + name + ".json");
  return nlohmann::json::parse(in);
}

// The object of a scene's list (or below it) with this id or name.
const nlohmann::json* object_in(const nlohmann::json& objects, const std::string& field, const std::string& value) {
  for (const auto& o : objects) {
    if (o.value(field, "") == value) return &o;
    if (o.contains("children"))
      if (const nlohmann::json* found = object_in(o["children"], field, value)) return found;
  }
  return nullptr;
}

const nlohmann::json* component(const nlohmann::json& object, const std::string& type) {
  for (const auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// A Boot button's caption as the scene places it: over the button's middle
// (the camera shows 10 units over 720 pixels), in the label's size and colour.
struct CaptionPlace {
  lantern::UiDraw button, label;
  std::string key;
};

CaptionPlace caption_of(const nlohmann::json& boot, const std::string& button, float picture_width) {
  CaptionPlace c;
  // A top-level object: the in-game menu has a ResumeButton of its own.
  const nlohmann::json* b = nullptr;
  for (const auto& o : boot["objects"])
    if (o["name"] == button) b = &o;
  if (!b) return c;
  const float x = 640 + 72 * b->at("transform")["position"][0].get<float>();
  const float y = 360 + 72 * b->at("transform")["position"][1].get<float>();
  c.button.rect = {{x - picture_width / 2, y - 36}, {picture_width, 72}};
  c.button.color = {0.478f, 0.243f, 0.204f, 1};
  const nlohmann::json* follow = component(*b, "CanvasObjectFollowSceneObject");
  const nlohmann::json* label = follow ? object_in(boot["objects"], "id", (*follow)["uiElement"]["ref"]) : nullptr;
  if (!label) return c;
  const auto& size = (*component(*label, "RectTransform"))["sizeDelta"];
  const auto& text = *component(*label, "Text");
  c.label.kind = lantern::UiDraw::Label;
  c.label.rect = {{x - size[0].get<float>() / 2, y - size[1].get<float>() / 2}, {size[0], size[1]}};
  c.label.color = {text["color"][0], text["color"][1], text["color"][2], text["color"][3]};
  c.label.font_pixels = text["fontSize"];
  c.label.centred = text.value("centred", false);
  c.key = (*component(*label, "LocalizeTextTMP"))["LocalizationKey"];
  return c;
}

nlohmann::json scene(const std::string& name) {
  std::ifstream in(std::string(LANTERN_DEMO_DIR) + "/scenes/" + name + ".json");
  return nlohmann::json::parse(in);
}

}  // namespace

TEST(MenuLook, ATapRipplesOverTheMenuAndTheRippleGoesAfterItsDuration) {
  const TempDir tmp("lantern-e2e");
  // The English button sits on the options panel's canvas; Play is a button
  // of the scene under the menu's canvases.
  const RunResult on_panel = play_menu(tmp, "panel", "wait 1\ntap EnglishButton\nframes 3\n");
  ASSERT_EQ(on_panel.code, 0) << on_panel.out;
  const RunResult on_play = play_menu(tmp, "play", "wait 1\ntap PlayButton\nframes 3\n");
  ASSERT_EQ(on_play.code, 0) << on_play.out;
  const RunResult after = play_menu(tmp, "after", "wait 1\ntap EnglishButton\nwait 1.2\n");
  ASSERT_EQ(after.code, 0) << after.out;
  const RunResult untouched = play_menu(tmp, "untouched", "wait 1.1\n");
  ASSERT_EQ(untouched.code, 0) << untouched.out;

  const Picture panel(tmp / "panel.png"), play(tmp / "play.png"), gone(tmp / "after.png"), plain(tmp / "untouched.png");
  ASSERT_TRUE(panel && play && gone && plain);
  EXPECT_EQ(ring_pixels(plain, 100, 178), 0) << "nothing of the ring's colour there without a tap";
  EXPECT_EQ(ring_pixels(plain, 280, 144), 0);
  EXPECT_GT(ring_pixels(panel, 100, 178), 150) << "the ring is drawn over the options panel";
  EXPECT_GT(ring_pixels(play, 280, 144), 150) << "the ring is drawn over the Play button";
  EXPECT_EQ(ring_pixels(gone, 100, 178), 0) << "gone after its duration";
}

TEST(MenuLook, TheButtonCaptionsInRussianAreDrawnWithCyrillicGlyphs) {
  const TempDir tmp("lantern-e2e");
  const RunResult r = play_menu(tmp, "russian", "wait 1.5\n", "ru_RU.UTF-8");
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_NE(r.out.find("!!! SET ACTIVE: RussianButton"), std::string::npos) << r.out;
  Picture shot(tmp / "russian.png");
  ASSERT_TRUE(shot);

  // The Russian entry's font, as the content names it.
  const std::string font = asset(asset("Languages/Russian")["font"]["asset"].get<std::string>())["file"].get<std::string>();
  const nlohmann::json boot = scene("Boot");
  const nlohmann::json russian = asset("Localization/Russian")["texts"];
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
  {
    lantern::SdlRenderer renderer(sdl);
    EXPECT_TRUE(renderer.provides_glyphs("Играть", font)) << font;
    EXPECT_FALSE(renderer.provides_glyphs("\xF3\xB0\x80\x80", font)) << "a private-use character has none";

    const struct {
      const char* button;
      float picture_width;
      const char* text;
    } cases[] = {{"PlayButton", 144, "Играть"}, {"ResumeButton", 144, "Продолжить"}, {"SavedGamesButton", 216, "Сохранения"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.button);
      CaptionPlace place = caption_of(boot, c.button, c.picture_width);
      ASSERT_FALSE(place.key.empty()) << "the button has a caption label";
      ASSERT_EQ(russian.value(place.key, ""), c.text);
      place.label.font = font;
      // The button's picture area, inset past its outline.
      const lantern::ScreenRect& b = place.button.rect;
      const int x0 = static_cast<int>(b.min.x) + 2, y0 = static_cast<int>(b.min.y) + 2;
      const int w = static_cast<int>(b.size.x) - 4, h = static_cast<int>(b.size.y) - 4;
      // The caption drawn here on a plain button, with real glyphs and with missing ones.
      auto draw = [&](const std::string& text) {
        lantern::FrameDraw f;
        f.width = 1280;
        f.height = 720;
        lantern::UiDraw label = place.label;
        label.text = text;
        f.ui = {place.button, label};
        renderer.draw(f);
        SDL_Surface* s = renderer.read_frame(nullptr);
        auto shape = s ? lit_shape(s, x0, y0, w, h) : std::vector<std::string>{};
        if (s) SDL_FreeSurface(s);
        return shape;
      };
      const std::vector<std::string> real = draw(c.text);
      std::string missing;
      for (std::size_t i = 0; i < std::string_view(c.text).size() / 2; ++i) missing += "\xF3\xB0\x80\x80";
      const std::vector<std::string> boxes = draw(missing);

      float middle = 0;
      const std::vector<std::string> shown = lit_shape(shot.surface.get(), x0, y0, w, h, &middle);
      ASSERT_FALSE(shown.empty()) << "the caption is drawn";
      EXPECT_NEAR(middle, b.center().x, 3) << "centred on its button";
      ASSERT_FALSE(boxes.empty());
      // Edges blend with the button beneath, so a few cells may differ.
      EXPECT_LT(difference(shown, real), 0.01) << "the glyphs of the caption's font";
      EXPECT_GT(difference(shown, boxes), 0.1) << "not the boxes of missing glyphs";
    }
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(target);
}
