// The designer's tools of the binary: the type index, the schema, and the
// developer overlay as the real window back-end draws it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "run.h"

namespace fs = std::filesystem;

// Runs the built binary as a child command and judges it by exit code, printed text and the files
// it leaves behind. The query commands are checked against expected text and parsed as JSON. The
// play tests write a tiny content tree into a temporary folder, play it headless, and either count
// pixels in the saved screenshot or read the output. Those tests run the same content with and
// without a flag, so a difference can only come from that flag.
TEST(DevTools, TypesAndSchemaAnswerAndSayWhatWentWrong) {
  const RunResult one = run_lantern("types InteractableObject");
  EXPECT_EQ(one.code, 0) << one.out;
  expect_in_order(one.out, {"InteractableObject (component, base Component) in src/interaction/interactable_object.cpp",
                            "field _InteractEvent: an event", "call  Interact()"});
  const RunResult listing = run_lantern("types --json");
  ASSERT_EQ(listing.code, 0);
  // parse throws on malformed input or on text after the JSON, so this also shows that the listing
  // is printed on its own.
  EXPECT_TRUE(nlohmann::json::parse(listing.out).is_array());

  struct Case {
    const char* args;
    int code;
    const char* says;
  };
  // Exit code 1 goes with a well-formed command that could not be carried out, 2 with a command
  // line that is itself wrong.
  const Case cases[] = {
      {"types NoSuchType", 1, "no registered type 'NoSuchType'"},
      {"types A B", 2, "give at most one type name"},
      {"schema --out /nonexistent/folder/schema.json", 1, "cannot write '/nonexistent/folder/schema.json'"},
      {"schema extra", 2, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    const RunResult r = run_lantern(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }

  TempDir tmp;
  const RunResult written = run_lantern("schema --out " + (tmp / "content.schema.json").string());
  ASSERT_EQ(written.code, 0) << written.out;
  std::ifstream in(tmp / "content.schema.json");
  const auto schema = nlohmann::json::parse(in);
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  EXPECT_TRUE(schema["$defs"].contains("component.InteractableObject"));
}

// Off screen through the SDL back-end: in developer mode a content problem
// of the scene shows in a dark band across the top; without it, the camera's
// background is all there is.
TEST(DevTools, TheOverlayShowsLoggedErrorsOnScreen) {
  TempDir t;
  t.write("content/catalog.json", R"({"name": "d", "firstScene": "Level", "entries": {"Level": "scenes/Level.json"}})");
  // The unknown field "bogus" is the content problem to report. The run is still expected to exit
  // with 0, so the scene plays on despite it.
  t.write("content/scenes/Level.json", R"({"name": "Level", "objects": [
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "components": [{"type": "Camera", "backgroundColor": [0, 0, 1, 1], "bogus": 1}]}]})");
  // Results come back through references because ASSERT_ macros need a function that returns void.
  // `extra` is both the flag and part of the picture's name, giving shot.png and shot--dev.png, so
  // the second run cannot be judged by the first one's picture.
  auto band = [&](const std::string& extra, int& blue, int& bright) {
    const fs::path shot = t / ("shot" + extra + ".png");
    const RunResult r = run_lantern("play --headless --frames 3 " + extra + " --content " + (t / "content").string() +
                                    " --data-dir " + t.path().string() + " --screenshot " + shot.string());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Camera has no field 'bogus'"), std::string::npos) << r.out;
    SDL_Surface* s = IMG_Load(shot.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    blue = bright = 0;
    // The top 20 rows: background blue, or darkened with glyphs on it.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < s->w; ++x) {
        Uint8 r8, g8, b8;
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * s->format->BytesPerPixel), s->format, &r8, &g8, &b8);
        // The camera's background is (0, 0, 255): it counts as blue and, having no red, can never
        // count as bright. Bright pixels therefore come from something drawn over it.
        blue += b8 > 240 && r8 < 20;
        bright += r8 > 150;
      }
    SDL_FreeSurface(s);
  };
  int blue = 0, bright = 0;
  band("", blue, bright);
  EXPECT_EQ(bright, 0);
  // Over 20 rows, 1000 pixels is an average of 50 a row. This guards against an empty or black
  // picture, which would also pass the check for no bright pixels.
  EXPECT_GT(blue, 1000);
  band("--dev", blue, bright);
  EXPECT_EQ(blue, 0) << "the band darkens the top";
  EXPECT_GT(bright, 50) << "the error's text is written on it";
}

// The on-screen log draws in the same overlay, and its error line comes out
// red: the colour tags are drawn, not written.
TEST(DevTools, TheOnScreenLogDrawsItsErrorInRedInTheOverlay) {
  TempDir t;
  t.write("content/catalog.json", R"({"name": "d", "firstScene": "Level", "entries": {"Level": "scenes/Level.json"}})");
  t.write("content/scenes/Level.json", R"({"name": "Level", "objects": [
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
    {"id": "log", "name": "Log", "components": [{"type": "DebugLogGUI"}]}]})");
  // No object of the scene has this name, so the tap fails and gives the log an error to show. The
  // wait after it leaves frames in which the line can be drawn.
  t.write("tap.script", "wait 0.2\ntap NoSuchThing\nwait 0.3\n");
  auto red_pixels = [&](const std::string& extra) {
    const fs::path shot = t / ("shot" + extra + ".png");
    const RunResult r = run_lantern("play --headless " + extra + " --content " + (t / "content").string() + " --data-dir " +
                                    t.path().string() + " --script " + (t / "tap.script").string() + " --screenshot " +
                                    shot.string());
    EXPECT_NE(r.out.find("no object 'NoSuchThing'"), std::string::npos) << r.out;
    SDL_Surface* raw = IMG_Load(shot.string().c_str());
    EXPECT_NE(raw, nullptr) << IMG_GetError();
    // The lambda returns a number, so ASSERT_ cannot be used here. -1 fails both checks below, the
    // one for 0 and the one for more than 50.
    if (!raw) return -1;
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, so p[0] to p[2]
    // can be read directly whatever format the picture was loaded in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int red = 0;  // pure red: the warnings band tints its errors a lighter red
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        // Pure red (255, 0, 0) counts, while a tint such as (255, 100, 100) fails the green and
        // blue limits.
        red += p[0] > 200 && p[1] < 40 && p[2] < 40;
      }
    SDL_FreeSurface(s);
    return red;
  };
  EXPECT_EQ(red_pixels(""), 0) << "the overlay is hidden outside developer mode";
  EXPECT_GT(red_pixels("--dev"), 50);
}

TEST(DevTools, PlayWatchesTheContentTreeWhenAsked) {
  TempDir t;
  t.write("content/catalog.json", R"({"name": "d", "firstScene": "Level", "entries": {"Level": "scenes/Level.json"}})");
  t.write("content/scenes/Level.json", R"({"name": "Level", "objects": []})");
  const std::string run = "play --headless --frames 2 --content " + (t / "content").string() + " --data-dir " +
                          t.path().string();
  // No content file changes during the two frames, so this checks that watching is announced, not
  // that a reload happens.
  const RunResult watched = run_lantern(run + " --watch");
  EXPECT_EQ(watched.code, 0) << watched.out;
  EXPECT_NE(watched.out.find("Watch: reloading the current scene when a file of"), std::string::npos) << watched.out;
  const RunResult plain = run_lantern(run);
  EXPECT_EQ(plain.out.find("Watch:"), std::string::npos) << plain.out;
  EXPECT_NE(run_lantern("play --help").out.find("--watch"), std::string::npos);
}
