// Which libraries a run loads: a headless run none of the window, sound and
// image ones; a run that asks for a window is handed to the binary that has them;
// a run that never goes online does not open the HTTP library.
#include <gtest/gtest.h>

#include <string>

#include "run.h"

namespace {

// The dynamic loader names every library it opens when asked to.
RunResult traced(const std::string& env, const std::string& args) {
  return run_command("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LD_DEBUG=files " + env + " " +
                     std::string(LANTERN_BIN) + " " + args);
}

TEST(Startup, HeadlessRunsLoadNoWindowLibrary) {
  TempDir t;
  const std::string args = "play --content " LANTERN_DEMO_DIR " --frames 2 --data-dir " + t.path().string();
  struct Case {
    const char* name;
    std::string env, extra;
    bool window;
  };
  const Case cases[] = {
      {"headless flag", "", " --headless", false},
      {"no display named", "", "", false},
      {"a display named", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0", "", true},
      {"a screenshot", "", " --headless --screenshot " + (t.path() / "shot.png").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = traced(c.env, args + c.extra);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Stopped after 2 frames"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libSDL2") != std::string::npos, c.window) << r.out;
    // No back-end is named, so nothing goes online: the HTTP library stays shut.
    EXPECT_EQ(r.out.find("libcurl"), std::string::npos) << r.out;
  }
}

}  // namespace
