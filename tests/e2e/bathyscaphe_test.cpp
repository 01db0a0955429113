// Level 19 of the demo: the bathyscaphe travels three stops by its walkthrough,
// the stop and the rope land in the autosave, and a resume from the menu puts
// the craft back on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run.h"

namespace fs = std::filesystem;

namespace {

std::string play(const TempDir& tmp, const std::string& script) { return play_clean(tmp, "--seed 5 --script " + script); }

std::string dump(const TempDir& tmp) { return dump_autosave(tmp.path() / "data"); }

TEST(BathyscapheLevel, TheWalkthroughVisitsThreeStopsAndSavesTheLastOne) {
  TempDir tmp("lantern-bathyscaphe");
  fs::create_directories(tmp.path() / "data");
  const std::string out = play(tmp, LANTERN_SOURCE_DIR "/content/demo/bathyscaphe.script");
  expect_in_order(out, {
                           "bathyscaphe script begins",
                           "Lantern demo: level 1 has started",
                           "Bathyscaphe: the level has started",
                           "Bathyscaphe: rope 0 is chosen",
                           "Bathyscaphe: the craft sets off",
                           // Rope 0 of the top stop is rope 0 of the middle one.
                           "Bathyscaphe: arrived at Middle on its rope 0",
                           "Bathyscaphe: rope 1 is chosen",
                           "Bathyscaphe: the craft sets off",
                           "Bathyscaphe: arrived at Bottom on its rope 1",
                           "bathyscaphe script leaves the level",
                           "Lantern demo: level 1 has started",
                       });
  for (const char* type : {"Batiskaf_19", "Rope_19", "RopePart_19", "RopeTaker_19", "Point_19"})
    EXPECT_EQ(out.find(std::string(type) + " "), std::string::npos) << out;  // no warning of the level's own
  expect_contains(dump(tmp), {R"("BathyStop":"Bottom")", R"("BathyRope":"1")"});
}

TEST(BathyscapheLevel, ResumingFromTheMenuPutsTheCraftBackOnItsStopAndRope) {
  TempDir tmp("lantern-bathyscaphe");
  fs::create_directories(tmp.path() / "data");
  const auto half = tmp.path() / "half.script";
  std::ofstream(half) << "wait 1\ntap PlayButton\nwait 2\ntap BathyscapheDoor\nwait 3\n"
                         "tap RopeButton1\nwait 0.3\ntap GoButton\nwait 3.5\n";
  expect_in_order(play(tmp, half.string()), {"Bathyscaphe: arrived at Bottom on its rope 0"});
  expect_contains(dump(tmp), {R"("LastScene":14)", R"("BathyStop":"Bottom")", R"("BathyRope":"0")"});

  // Resumed at the bottom on rope 0 (the one from the top), the craft goes
  // back up that rope: the restore gave it the stop, the rope and its clip.
  const auto resume = tmp.path() / "resume.script";
  std::ofstream(resume) << "wait 1\ntap ResumeButton\nwait 4\nlog resumed\ntap GoButton\nwait 3.5\n";
  const std::string out = play(tmp, resume.string());
  expect_in_order(out, {"Save: AutoSave loaded!", ">>> Loading ...Get Scene: 14", "Bathyscaphe: restored stop Bottom",
                        "Bathyscaphe: restored rope 0", "resumed", "Bathyscaphe: the craft sets off",
                        "Bathyscaphe: arrived at Top on its rope 1"});
  expect_contains(dump(tmp), {R"("BathyStop":"Top")", R"("BathyRope":"1")"});
}

}  // namespace
