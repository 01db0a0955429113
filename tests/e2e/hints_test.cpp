// The demo's hint television played headless by its script: one run dies and
// is rebuilt, the next is won by input, the cover opens on the picture and the
// game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run.h"

namespace fs = std::filesystem;

namespace {

// Counts matches that don't overlap: each search resumes past the end of the last hit, so "aa" in
// "aaaa" gives 2, and text that is absent gives 0. `line` must not be empty, or the search would
// stay in one place and never end.
int occurrences(const std::string& out, const std::string& line) {
  int n = 0;
  for (auto at = out.find(line); at != std::string::npos; at = out.find(line, at + line.size())) ++n;
  return n;
}

// Judges the run twice: by the log, for what happened and in which order, and by settings.json,
// for what was kept on disk once the process had ended.
TEST(HintTelevision, TheScriptDiesOnceThenWinsAndOpensThePicture) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  RunResult r = run_lantern("play --headless --seed 1 --data-dir " + data.string() +
                            " --script " LANTERN_SOURCE_DIR "/content/demo/hint.script");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  expect_in_order(r.out, {
      "hint begins",
      "Furnace: the level has started",
      "Hint: the television is on",
      "Hint: the run has died",
      "second run",
      "Hint: the run reached the finish",
      "Hint: the picture is unlocked",
      "MINI 1",
      "the picture shows",
      "Hint: exit pressed",
      "Close mini game",
      "Hint: the television is off",
      "back in the furnace",
      "Touch Controller -> Path:",
      "hint ends",
  });
  // The list above fixes the order; these counts rule out a second death or a second finish
  // elsewhere in the log.
  EXPECT_EQ(occurrences(r.out, "Hint: the run has died"), 1) << r.out;
  EXPECT_EQ(occurrences(r.out, "Hint: the run reached the finish"), 1) << r.out;

  std::ifstream in(data / "settings.json");
  // Stops here if the file can't be opened, since parsing an unreadable stream would throw and
  // hide the cause.
  ASSERT_TRUE(in) << "no settings.json";
  const auto settings = nlohmann::json::parse(in);
  // Must come before the lookup: `settings` is const, and operator[] on a const object requires
  // the key to exist.
  ASSERT_TRUE(settings.contains("finish")) << settings.dump();
  EXPECT_EQ(settings["finish"], 1);
}

}  // namespace

namespace {

// Has its own data folder, so nothing kept by the television's run can change which steps are
// shown.
TEST(Tutorial, TheScriptIsOfferedTheTourSkipsTheDoneStepsAndShowsTheCombineHint) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  RunResult r = run_lantern("play --headless --seed 1 --data-dir " + data.string() +
                            " --script " LANTERN_SOURCE_DIR "/content/demo/tutorial.script");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  expect_in_order(r.out, {
      "tutorial begins",
      "Tutorial: the room has opened",
      "IS ACXTION: False, 0",
      "Tutorial: the cannon is touched",
      "TUTORIAL SET ACTIVE",
      "the offer",
      "Show Tutorial: 1",
      "Show Tutorial: 4",
      "Show Tutorial: 7",
      "Show Tutorial: 8",
      "IS ACXTION: False, 8",
      "Show Tutorial: 9",
      "Show Tutorial: 10",
      "IS ACXTION: False, 10",
      "Show Tutorial: 11",
      "Tutorial: the tour is over",
      "the combine hint",
      "isCepa && isYadro",
      "Tutorial: the combine hint shows",
      "AddItem >: ChainBall added!",
      "tutorial ends",
  });
  // The cannon's two steps are never shown.
  EXPECT_EQ(r.out.find("Show Tutorial: 5"), std::string::npos) << r.out;
  // A plain substring search over the whole output, so a step 60 would also match.
  EXPECT_EQ(r.out.find("Show Tutorial: 6"), std::string::npos) << r.out;
  EXPECT_EQ(occurrences(r.out, "TUTORIAL SET ACTIVE"), 1) << r.out;
}

}  // namespace
