// Level 21 of the demo, the telescopic arm and the arrow switches, played
// headless from the menu by its walkthrough, and a resume that restores the cup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run.h"

namespace fs = std::filesystem;

namespace {

std::string play(const TempDir& tmp, const std::string& script) { return play_clean(tmp, "--seed 5 --script " + script); }

std::string dump(const TempDir& tmp) { return dump_autosave(tmp.path() / "data"); }

// The walkthrough up to its first arrow check: the cup taken and dropped.
std::string until_arrows() {
  std::ifstream in(LANTERN_SOURCE_DIR "/content/demo/arm.script");
  std::string out, line;
  while (std::getline(in, line) && line.rfind("# The arrows", 0) != 0) out += line + "\n";
  return out;
}

}  // namespace

TEST(ArmLevel, TheWalkthroughTakesTheCupDropsItAndSolvesTheArrows) {
  TempDir tmp("lantern-arm");
  fs::create_directories(tmp.path() / "data");
  const std::string out = play(tmp, LANTERN_SOURCE_DIR "/content/demo/arm.script");
  expect_in_order(out, {
                           "arm script begins",
                           "Lantern demo: level 1 has started",
                           ">>> Loading ...Get Scene: 12",
                           "Arm: level 21 has started",
                           "Arm: the arm takes the cup",
                           "Arm: the cup lies on the ground",
                           "Arm: the arrows are checked",
                           "Arm: the arrows are pushed right",
                           "Arm: the arrows are checked",
                           "Arm: the arrows stand apart",
                           "arm script leaves the level",
                           "Arm: the exit is taken",
                           ">>> Loading ...Get Scene: 1",
                           "Lantern demo: level 1 has started",
                       });
  // The first check found two arrows overlapping: only the second one solves.
  const std::size_t first_check = out.find("Arm: the arrows are checked");
  EXPECT_LT(out.find("Arm: the arrows are pushed right", first_check), out.find("Arm: the arrows stand apart"));
  expect_contains(dump(tmp), {R"("CupPlace":"Ground")", R"("Arrows":"Solved")"});
}

TEST(ArmLevel, AResumeFromTheMenuRestoresTheCupAndTheExitStillLeadsBack) {
  TempDir tmp("lantern-arm");
  fs::create_directories(tmp.path() / "data");
  const auto script = tmp.path() / "part.script";

  // Stopped with the cup in the arm: it goes back to the creature on entry.
  std::string taken = until_arrows();
  taken = taken.substr(0, taken.find("# The swing"));
  std::ofstream(script) << taken << "wait 4\n";
  expect_in_order(play(tmp, script.string()), {"Arm: the arm takes the cup"});
  expect_contains(dump(tmp), {R"("LastScene":12)", R"("CupPlace":"Taken")"});
  std::ofstream(script) << "wait 1\ntap ResumeButton\nwait 5\nlog resumed\n";
  expect_in_order(play(tmp, script.string()), {"Save: AutoSave loaded!", ">>> Loading ...Get Scene: 12",
                                               "Arm: restored CupPlace Taken, the cup goes back to the creature", "resumed"});
  expect_contains(dump(tmp), {R"("CupPlace":"Bug")"});

  // Stopped with the cup on the ground: it stays there, and after the resume
  // (no previous scene) the exit goes to the level's own previous one.
  fs::remove_all(tmp.path() / "data");
  fs::create_directories(tmp.path() / "data");
  std::ofstream(script) << until_arrows();
  expect_in_order(play(tmp, script.string()), {"Arm: the cup lies on the ground"});
  std::ofstream(script) << "wait 1\ntap ResumeButton\nwait 5\nlog resumed\ntap Exit\nwait 2\n";
  const std::string out = play(tmp, script.string());
  expect_in_order(out, {"Save: AutoSave loaded!", ">>> Loading ...Get Scene: 12", "Arm: restored CupPlace Ground", "resumed",
                        "Arm: the exit is taken", ">>> Loading ...Get Scene: 1", "Lantern demo: level 1 has started"});
  expect_contains(dump(tmp), {R"("CupPlace":"Ground")"});
}
