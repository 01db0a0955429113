// The furnace level of the demo played headless by its walkthrough, and what
// a run stopped half-way leaves in the autosave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run.h"

namespace fs = std::filesystem;

namespace {

// `from` is empty to start from the menu, else the start scene's option.
std::string play(const TempDir& tmp, const std::string& script, const std::string& from = "--scene Furnace ") {
  return play_clean(tmp, from + "--script " + script);
}

std::string dump(const TempDir& tmp) { return dump_autosave(tmp.path() / "data"); }

}  // namespace

TEST(FurnaceLevel, TheWalkthroughFromTheMenuFiresTheStove) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const std::string out = play(tmp, LANTERN_SOURCE_DIR "/content/demo/walkthrough.script", "");
  expect_in_order(out, {
      "walkthrough begins",
      "Lantern demo: level 1 has started",
      ">>> Loading ...Get Scene: 7",
      "Furnace: the level has started",
      "Furnace: two nozzles from the toolbox",
      "Furnace: a wrong nozzle is fitted",
      "Furnace: the bucket is taken",
      "Furnace: the bucket is filled",
      "Furnace: the ore falls into the stove",
      "Furnace: the bucket is filled",
      "Furnace: the ore falls into the stove",
      // Both ores inside, but the wrong nozzle gives no pressure.
      "Furnace: the tube hisses: no pressure",
      "AddItem >: WrongNozzle added!",
      "Furnace: the right nozzle is fitted",
      "Furnace: the valve turns right",
      "Furnace: the bucket is put down",
      "Furnace: the stove is fired",
      "walkthrough ends",
  });
  const std::string saved = dump(tmp);
  for (const char* s : {R"("LastScene":7)", R"("StoveInner":"Fire")", R"("Nozzle":"Working")", R"("BucketZone":"Hearth")", R"("BucketOre":"0")",
                        R"("Valve":"Horizontal")", R"("Inventory":["WrongNozzle"])"})
    EXPECT_NE(saved.find(s), std::string::npos) << s << "\n" << saved;

}

TEST(FurnaceLevel, AHalfWayRunLeavesTheBucketAndTheStoveInTheAutosave) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const auto script = tmp.path() / "half.script";
  // One ore thrown, the other carried to the hearth and left there.
  std::ofstream(script) << "wait 1\ntap Bucket\nwait 4\ntap GreyOre\nwait 3\ntap Stove\nwait 4\n"
                           "tap BlueOre\nwait 3\ntap HearthSpot\nwait 4\n";
  const std::string out = play(tmp, script.string());
  expect_in_order(out, {"Furnace: the ore falls into the stove", "Furnace: the bucket is filled", "Furnace: the bucket is put down"});
  // The hero's belt is where it was each time the cut-scenes ran dry.
  expect_in_order(out, {"LevelTester -> Recorded 1 starting transforms.", "Furnace: the ore falls into the stove",
                        "LevelTester -> CheckTransforms completed"});
  EXPECT_EQ(out.find("LevelTester -> Name:"), std::string::npos) << out;
  const std::string saved = dump(tmp);
  for (const char* s : {R"("BucketZone":"Hearth")", R"("BucketOre":"2")", R"("StoveInner":"GreyOre")", R"("StoveDoor":"Opened")"})
    EXPECT_NE(saved.find(s), std::string::npos) << s << "\n" << saved;
}

TEST(FurnaceLevel, ResumingFromTheMenuReplaysTheAutosave) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const auto half = tmp.path() / "half.script";
  std::ofstream(half) << "wait 1\ntap PlayButton\nwait 2\ntap FurnaceDoor\nwait 3\n"
                         "tap Bucket\nwait 4\ntap GreyOre\nwait 3\ntap Stove\nwait 4\n"
                         "tap BlueOre\nwait 3\ntap HearthSpot\nwait 4\n";
  play(tmp, half.string(), "");
  const auto resume = tmp.path() / "resume.script";
  std::ofstream(resume) << "wait 1\ntap ResumeButton\nwait 5\nlog resumed\n";
  const std::string out = play(tmp, resume.string(), "");
  expect_in_order(out, {"Save: AutoSave loaded!", ">>> Loading ...Get Scene: 7", "Furnace: restored BucketZone Hearth",
                        "Furnace: restored BucketOre 2", "Furnace: restored StoveInner GreyOre", "resumed"});

  const std::string saved = dump(tmp);
  // The character is placed on the way-point it was saved on.
  for (const char* s : {R"("LastScene":7)", R"("LastPoint":"Hearth")", R"("BucketZone":"Hearth")", R"("BucketOre":"2")",
                        R"("StoveInner":"GreyOre")"})
    EXPECT_NE(saved.find(s), std::string::npos) << s << "\n" << saved;

  // The restored bucket at the hearth is live: it can be taken up again.
  std::ofstream(resume) << "wait 1\ntap ResumeButton\nwait 5\ntap HearthBucket\nwait 3\n";
  expect_in_order(play(tmp, resume.string(), ""), {"Furnace: restored BucketZone Hearth", "Furnace: the bucket is taken"});
}
