// The demo's display hall played headless by content/demo/display.script:
// zoom, a target and its cancel, brightness twice, the fade; and what the
// screenshots show: atlas sprites drawn, the lighter picture brighter, and
// the same horizontal extent on a 4:3 screen.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "pictures.h"
#include "run.h"

namespace fs = std::filesystem;

namespace {

// The script's first lines: into the hall, then `extra`.
std::string hall_script(const TempDir& tmp, const std::string& name, const std::string& extra) {
  const fs::path file = tmp.path() / name;
  std::ofstream(file) << "wait 1\ntap DisplayButton\nwait 3\n" << extra << "log hall done\n";
  return file.string();
}

RunResult play(const TempDir& tmp, const std::string& script, const std::string& shot, const std::string& more = "") {
  const fs::path data = tmp.path() / ("data-" + shot);
  fs::create_directories(data);
  RunResult r = run_lantern("play --headless --data-dir " + data.string() + " --script " + script + " --screenshot " +
                            (tmp.path() / (shot + ".png")).string() + " " + more);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  return r;
}

// The lantern's glow: a light yellow that nothing else in the lower half shows.
bool glow(SDL_Color c) { return c.r > 230 && c.g > 200 && c.b < 170; }

// Left and right edge of the glow in the screen's lower half, as fractions
// of the width (-1 when there is none).
std::pair<double, double> glow_extent(const Picture& p) {
  int left = p.width(), right = -1;
  for (int y = p.height() / 2; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (glow(p.at(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (right < 0) return {-1, -1};
  return {static_cast<double>(left) / p.width(), static_cast<double>(right + 1) / p.width()};
}

double brightness(const Picture& p, int x, int y) {
  const SDL_Color c = p.at(x, y);
  return c.r + c.g + c.b;
}

}  // namespace

TEST(DisplayHall, TheScriptZoomsTargetsLightsAndFades) {
  TempDir tmp;
  const RunResult r = play(tmp, LANTERN_SOURCE_DIR "/content/demo/display.script", "full");
  expect_in_order(r.out, {
      "display begins",
      "AtlasLoader -> RequestAtlas: Display",
      "Lantern demo: the display hall has started",
      "Lantern demo: the camera zooms on a target",
      "display: on the banner",
      "Lantern demo: the target is given up",
      "Lantern demo: zoomed in",
      "display: zoomed on the lantern",
      "Lantern demo: zoomed out",
      "Lantern demo: lighter",
      "Lantern demo: standard light",
      "Lantern demo: the faded group is faint",
      "Lantern demo: zoom option on",
      "display ends",
  });
  EXPECT_EQ(r.out.find("its sprites show as boxes"), std::string::npos) << r.out;
  std::ifstream in(tmp.path() / "data-full/settings.json");
  const auto settings = nlohmann::json::parse(in);
  // The value before the latest switch: lighter (1), then back.
  EXPECT_EQ(settings["BrightnessStatus"], 1);
  EXPECT_EQ(settings["ZoomStatus"], 1);
}

TEST(DisplayHall, AtlasSpritesDrawLighterIsBrighterAnd4by3KeepsTheWidth) {
  TempDir tmp;
  const std::string still = hall_script(tmp, "still.script", "wait 0.5\n");
  play(tmp, still, "wide");
  play(tmp, still, "narrow", "--screen 1024x768");
  play(tmp, hall_script(tmp, "light.script", "tap 250 40\nwait 1.5\n"), "light");

  const Picture wide(tmp.path() / "wide.png"), narrow(tmp.path() / "narrow.png"), light(tmp.path() / "light.png");
  ASSERT_TRUE(wide && narrow && light);
  ASSERT_EQ(narrow.width(), 1024);
  ASSERT_EQ(narrow.height(), 768);
  // The lantern is a region of the packed atlas picture: drawn, not a box.
  const auto [left, right] = glow_extent(wide);
  ASSERT_GT(right, left);
  EXPECT_NEAR((left + right) / 2, 352.0 / 1280, 0.01);
  // A 4:3 screen shows the same width of the level, and more height.
  const auto [nleft, nright] = glow_extent(narrow);
  EXPECT_NEAR(nleft, left, 0.005);
  EXPECT_NEAR(nright, right, 0.005);
  // The hall's brick wall, lighter after one switch.
  EXPECT_GT(brightness(light, 60, 400), brightness(wide, 60, 400) * 1.2);
}

// The desktop resolutions reach a real window (SDL's dummy video driver) and
// are only recorded headless, where the frame drawn off screen follows them.
TEST(DisplayModes, ASelectedResolutionSizesTheWindowAndTheScreenshot) {
  TempDir tmp;
  tmp.write("content/catalog.json",
            R"({"name": "m", "version": 1, "firstScene": "Modes", "entries": {"Modes": "scenes/Modes.json"}})");
  tmp.write("content/scenes/Modes.json", R"({"name": "Modes", "objects": [
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"id": "fit", "name": "Fitter", "components": [{"type": "CameraAutoSizeCorrection"}]},
    {"id": "res", "name": "Res1", "transform": {"position": [-3, 0]},
     "components": [{"type": "BoxCollider2D", "size": [2, 2]},
                    {"type": "Button", "onClick": [{"target": "fit", "component": "CameraAutoSizeCorrection",
                                                    "call": "SetResolution", "arg": 1}]}]},
    {"id": "bad", "name": "Res9", "transform": {"position": [3, 0]},
     "components": [{"type": "BoxCollider2D", "size": [2, 2]},
                    {"type": "Button", "onClick": [{"target": "fit", "component": "CameraAutoSizeCorrection",
                                                    "call": "SetResolution", "arg": 9}]}]}
  ]})");
  tmp.write("modes.script", "wait 0.2\ntap Res9\nwait 0.2\ntap Res1\nwait 0.5\n");
  struct Case {
    std::string prefix, options;
  } cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ", ""},
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS ", "--headless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "dummy video driver" : "headless");
    const fs::path shot = tmp.path() / ("modes" + c.options + ".png");
    fs::create_directories(tmp.path() / "data");
    const RunResult r = run_command(c.prefix + LANTERN_BIN " play " + c.options + " --content " +
                                    (tmp.path() / "content").string() + " --data-dir " + (tmp.path() / "data").string() +
                                    " --script " + (tmp.path() / "modes.script").string() + " --screenshot " + shot.string());
    EXPECT_EQ(r.code, 0) << r.out;
    expect_in_order(r.out, {"SET RES : 9", "Недопустимый ключ разрешения: 9", "SET RES : 1"});
    const Picture p(shot);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.width(), 1024);
    EXPECT_EQ(p.height(), 768);
  }
}
