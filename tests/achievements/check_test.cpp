/*
 * Writes a small content tree with one fault per kind and compares the full list of reported
 * problems, so an extra line fails the test as well as a missing one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"
#include "platform/content/check.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

TEST(AchievementCheck, EmptyRepeatedAndTakenIdsAreReported) {
  TempDir tree("lantern-achievement-check");
  auto write = [&](const std::string& path, const std::string& text) {
    std::filesystem::create_directories((tree.path() / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check reads it.
    std::ofstream(tree.path() / path) << text;
  };
  write("catalog.json", R"({"name": "t", "version": 1, "entries": {}})");
  // The ids are pasted into the JSON unescaped, so they must not contain quotes or backslashes.
  auto achievement = [](const char* id, const char* platform) {
    return std::string(R"({"type": "Achievement", "achievementID": ")") + id + R"(", "GooglePlayAchivIdFull": ")" +
           platform + "\"}";
  };
  write("Resources/Achievements/a.json", achievement("ach_a", "pg_a"));
  write("Resources/Achievements/b.json", achievement("ach_a", "pg_b"));
  write("Resources/Achievements/c.json", achievement("ach_c", "pg_a"));
  write("Resources/Achievements/d.json", achievement("", ""));
  // An unlock flag is stored in the settings under the achievement's id, so an id equal to an
  // existing key would share its value with that setting. The file g.json has no conflict and must
  // give no line.
  write("Resources/Achievements/e.json", achievement("Music", "pg_e"));
  write("Resources/Achievements/f.json", achievement("PlayGames.Latency", "pg_f"));
  write("Resources/Achievements/g.json", achievement("ach_g", "pg_g"));
  std::vector<std::string> lines;
  for (const auto& p : check_content(tree.path()).problems) lines.push_back(p.line());
  // Sorting makes the comparison independent of the order in which problems are found. Capitals
  // sort before small letters, so for d.json the GooglePlayAchivIdFull line precedes the
  // achievementID line.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Resources/Achievements/b.json:achievementID: 'ach_a' is also the id of "
                       "Resources/Achievements/a.json",
                       "Resources/Achievements/c.json:GooglePlayAchivIdFull: 'pg_a' is also the id of "
                       "Resources/Achievements/a.json",
                       "Resources/Achievements/d.json:GooglePlayAchivIdFull: an achievement needs its platform id",
                       "Resources/Achievements/d.json:achievementID: an achievement needs an id",
                       "Resources/Achievements/e.json:achievementID: 'Music' is already a settings key of the game",
                       "Resources/Achievements/f.json:achievementID: 'PlayGames.Latency' is already a settings key "
                       "of the game",
                   }));
}

}  // namespace
