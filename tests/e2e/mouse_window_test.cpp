// The furnace level played with the mouse in a real window: Xvfb as the X
// server, `lantern play` on a real clock, and real X pointer events from
// xdotool, so the path from the pointer through SDL, input and routing into
// the game is the one a person uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "run.h"

TEST(MouseWindow, TheFurnaceIsPlayedThroughWithThePointer) {
  for (const char* tool : {"xvfb-run", "xdotool"})
    if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
  const TempDir data("lantern-mouse");
  const RunResult r = run_command(
      "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1400x900x24' " +
      std::string(LANTERN_SOURCE_DIR) + "/tests/e2e/mouse_walkthrough.sh " LANTERN_BIN " " LANTERN_DEMO_DIR " " +
      data.path().string());
  std::ifstream in(data.path() / "play.out");
  const std::string game((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(r.code, 0) << r.out << "\n--- the game:\n" << game;
  EXPECT_NE(r.out.find("the game exited with 0"), std::string::npos) << r.out;
  EXPECT_NE(game.find("Lantern 0"), std::string::npos);
  EXPECT_NE(game.find("(window)"), std::string::npos) << "not played in a window\n" << game;
  expect_in_order(game, {"Furnace: the level has started", "Furnace: a wrong nozzle is fitted",
                         "Furnace: the tube hisses: no pressure", "Furnace: the right nozzle is fitted",
                         "Furnace: the stove is fired", "Furnace: the bellows blow"});

  const RunResult save = run_lantern("save dump " + (data.path() / "AutoSave.save").string());
  ASSERT_EQ(save.code, 0) << save.out;
  for (const char* s : {R"("LastScene":7)", R"("StoveInner":"Fire")", R"("Nozzle":"Working")", R"("Valve":"Horizontal")",
                        R"("BucketZone":"Hearth")"})
    EXPECT_NE(save.out.find(s), std::string::npos) << s << "\n" << save.out;
}
