// The demo's walk level played headless by its script: the hero is placed,
// walks the way-point graph tap by tap and ends where the taps sent it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run.h"

namespace fs = std::filesystem;

TEST(Walk, TheScriptWalksTheHeroAroundTheGraph) {
  const TempDir tmp("lantern-walk");
  const fs::path& data = tmp.path();
  RunResult r = run_lantern("play --headless --content " LANTERN_SOURCE_DIR "/content/demo --scene Walk --data-dir " +
                            data.string() + " --script " LANTERN_SOURCE_DIR "/content/demo/walk.script");
  ASSERT_EQ(r.code, 0) << r.out;

  // In this order, each after the one before.
  const std::vector<std::string> expected = {
      "walk script begins",
      "The hero is placed at the start",
      ">>> TEST: Well (MapPoint)",
      "Hero crosses the bridge towards the well",
      "Hero slows down on the slope",
      "Hero leaves the slope",
      "Hero is at the well",
      "target: (3.00, 0.00, 0.00)",
      ">>> TEST: Cellar (MapPoint)",
      "Hero is down in the cellar",
      "target: (3.00, -4.00, 0.00)",
      // Cellar -> Gate is one-way and direct: the bridge is not crossed.
      ">>> TEST: Gate (MapPoint)",
      "Hero is at the gate",
      "target: (-6.00, -2.00, 0.00)",
      // Sent to the cellar, then back before reaching the bridge: it turns
      // straight round and never gets to the well.
      ">>> TEST: Cellar (MapPoint)",
      ">>> TEST: Gate (MapPoint)",
      "Hero is at the gate",
      "target: (-6.00, -2.00, 0.00)",
      "walk script ends",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const auto found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line << "\n" << r.out;
    at = found + line.size();
  }
  const auto second_trip = r.out.find(">>> TEST: Cellar (MapPoint)", r.out.find("target: (-6.00, -2.00, 0.00)"));
  EXPECT_EQ(r.out.find("Hero crosses the bridge", second_trip), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;

  // The placement autosaved the start point and facing.
  RunResult save = run_lantern("save dump " + (data / "AutoSave.save").string());
  ASSERT_EQ(save.code, 0) << save.out;
  EXPECT_NE(save.out.find(R"("LastPoint":"Gate","LastSide":"Right")"), std::string::npos) << save.out;
}
