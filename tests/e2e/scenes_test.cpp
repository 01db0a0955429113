// Headless play switches scenes by script: menu, two catalogue levels, a
// level from a store asset pack, and back to the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run.h"

namespace fs = std::filesystem;

namespace {

// Returns where the match starts, not where it ends, so the next search may begin on the same
// text; neighbouring expected lines must therefore differ. When nothing is found it records a
// failure and hands back the old offset, which lets the remaining lines still be checked.
std::size_t find_after(const std::string& out, const std::string& what, std::size_t from) {
  const auto at = out.find(what, from);
  EXPECT_NE(at, std::string::npos) << "missing after offset " << from << ": " << what << "\n" << out;
  return at == std::string::npos ? from : at;
}

TEST(Scenes, ScriptedTapsSwitchThroughTheDemoScenes) {
  const TempDir tmp("lantern-e2e");
  const auto script = tmp / "switch.script";
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before the run reads it. The play button leads to level 1, and the three exits lead on to
  // level 2, level 3 and the menu.
  std::ofstream(script) << "wait 1\ntap PlayButton\nwait 2\ntap ExitButton\nwait 2\ntap ExitButton\nwait 4\n"
                           "tap ExitButton\nwait 2\nlog switching done\n";
  RunResult r = run_lantern("play --headless --seed 7 --data-dir " + (tmp / "data").string() + " --script " + script.string());
  EXPECT_EQ(r.code, 0) << r.out;
  // In this order.
  const char* expected[] = {
      "Lantern demo: the first scene has started",
      ">>> Loading ...Get Scene: 1 - autoStart: False, IsReady: False",
      "Lantern demo: level 1 entered from scene -1",
      "Lantern demo: level 1 has started",
      ">>> Loading ...Get Scene: 2 - autoStart: False, IsReady: False",
      "Lantern demo: level 2 entered from scene 1",
      ">>> Google Play -> ...Get Scene: 3 - autoStart: True, IsReady: False",
      "Before Start Load from Asset Bundle",
      ">>> Google Play -> LoadSceneFromAssetBundleLevel_3",
      "Lantern demo: level 3 entered from scene 2",
      "DOOOOONEEEE",
      ">>> Loading ...Get Scene: 0 - autoStart: False, IsReady: False",
      "Lantern demo: the first scene has started",
      "switching done",
  };
  std::size_t at = 0;
  // The first scene's start line stands both first and near the end of the list; searching from
  // the last match makes the second one prove the return to the menu.
  for (const char* line : expected) at = find_after(r.out, line, at);
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
}

TEST(Scenes, ATapDuringTheFadeIsBlockedByTheBlackScreen) {
  // The menu's black screen is still opaque at once: the play button cannot be hit.
  const TempDir tmp("lantern-e2e");
  const auto script = tmp / "early.script";
  // Two frames keep the tap inside the fade, while the closing wait leaves time for a scene load
  // to show up in the output if the tap had got through.
  std::ofstream(script) << "frames 2\ntap PlayButton\nwait 3\n";
  RunResult r = run_lantern("play --headless --data-dir " + (tmp / "data").string() + " --script " + script.string());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find(">>> Loading ...Get Scene"), std::string::npos) << r.out;
}

}  // namespace
