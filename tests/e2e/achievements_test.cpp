/*
 * Runs the game headless as a separate process and judges it by its printed output and by the JSON
 * files it leaves in a temporary data folder. A test may write those files first to set up an
 * earlier state, then start the game through play or play_script. Runs that share a folder share
 * settings and service state, so their order matters. The last test also starts and stops a
 * back-end process over a database kept in the same folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "../support/backend_process.h"
#include "run.h"

using lantern::testing::BackendProcess;
using lantern::testing::run_backend_command;
using nlohmann::json;

namespace {

// The names as they appear in the settings, after the prefix "Achiv.". The service uses other ids
// for the same achievements, such as achievement_repair_specialist for RepairSpecialist.
const char* const kAchievements[] = {
    "LuckyInvestor", "RememberEverything", "MysteriousEvent", "HiveInvader", "RepairSpecialist", "TheExperimenter",
    "HappyMisfortune", "Melomaniac", "FamilyPsychologist", "MasterOfWaves", "TrueZarvelon", "LandscapeDesigner",
    "Flashbacker", "GravityMaster", "Reanimator", "Wunderkind"};

json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  // Parsing without exceptions: a missing or malformed file gives a discarded value, so the test
  // fails at its checks instead of being ended by a throw.
  return json::parse(s.str(), nullptr, false);
}

void write_json(const std::filesystem::path& file, const json& doc) {
  // Files are written before the game's first run, when the data folder does not exist yet.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << doc.dump();
}

std::string play(const TempDir& dir, const std::string& how) {
  auto r = run_lantern("play --headless --data-dir " + (dir / "data").string() + " " + how);
  // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. The
  // output is still returned for the checks that follow.
  EXPECT_EQ(r.code, 0) << r.out;
  return r.out;
}

std::string play_script(const TempDir& dir, const std::string& extra = {}) {
  return play(dir, "--script " + std::string(LANTERN_DEMO_DIR) + "/achievements.script " + extra);
}

// Every flag: 1 for those in `unlocked`, 0 for the rest.
void expect_flags(const TempDir& dir, const std::set<std::string>& unlocked) {
  const json settings = read_json(dir / "data" / "settings.json");
  for (const char* a : kAchievements) {
    const std::string key = std::string("Achiv.") + a;
    // A locked achievement must have its key too, with the value 0. The check has to stop here,
    // since looking up a missing key in a const json object is undefined.
    ASSERT_TRUE(settings.contains(key)) << key;
    EXPECT_EQ(settings[key], unlocked.count(a) ? 1 : 0) << key;
  }
}

TEST(AchievementsDemo, TheFiredStoveUnlocksAndTheMenuShowsItAndKeepsIt) {
  TempDir dir{"lantern-e2e-achievements"};
  const std::string out = play_script(dir);
  expect_in_order(out, {"Furnace: the stove is fired", "Achievements: the pop-up shows",
                        "Google -> Achive unlock: achievement_repair_specialist", "Furnace: back to the menu",
                        "back at the menu", "the details show", "Start Review In App",
                        "Open URL: market://details?id=", "Achievements: the review flow completed",
                        "Open URL: market://details?id=", "achievements end"});
  // Boot came back with a second manager and service, both gone at once: the
  // unlock made before stays, and the start of the reloaded menu reports nothing.
  expect_flags(dir, {"RepairSpecialist"});
  EXPECT_EQ(read_json(dir / "data" / "play_games.json")["achievements"],
            json({{"achievement_repair_specialist", true}}));
  // The first and the last occurrence are the same, so the unlock was reported exactly once, even
  // though the menu was loaded again.
  EXPECT_EQ(out.find("Google -> Achive unlock: achievement_repair_specialist"),
            out.rfind("Google -> Achive unlock: achievement_repair_specialist"));
}

TEST(AchievementsDemo, ACompletionKnownOnlyToTheServiceIsAdoptedWithoutAPopUp) {
  TempDir dir{"lantern-e2e-achievements-adopt"};
  // The service knows of one finished achievement and there are no local settings, as after a
  // fresh install. The entry set to false must not be adopted.
  write_json(dir / "data" / "play_games.json",
             {{"player", {{"name", "Player"}, {"id", "local-player"}}},
              {"achievements", {{"achievement_wunderkind", true}, {"achievement_melomaniac", false}}}});
  const std::string out = play(dir, "--frames 120");
  EXPECT_NE(out.find("Local achiv check: achievement_wunderkind, id: achievement_wunderkind, localStatus: False, "
                     "Google Status: True"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Achievements: the pop-up shows"), std::string::npos);
  expect_flags(dir, {"Wunderkind"});
}

TEST(AchievementsDemo, AnUnlockMadeWhileTheBackEndIsDownIsReportedAtTheNextStart) {
  TempDir dir{"lantern-e2e-achievements-backend"};
  const std::string db = (dir / "backend.db").string();
  // The database has to know both achievements before any back end serves it.
  ASSERT_EQ(run_backend_command({"admin", "--db", db, "set-achievements", "achievement_repair_specialist",
                                 "achievement_wunderkind"}),
            0);
  write_json(dir / "data" / "settings.json", {{"PlayGames.Service", "backend"}});
  std::string down_url;
  {
    // Starting a back end and stopping it again yields a URL of the right form at which it no
    // longer answers.
    BackendProcess down(db);
    down_url = down.url();
    down.stop();
  }
  const std::string offline = play_script(dir, "--backend " + down_url);
  EXPECT_NE(offline.find("PLAY SERVICE FALSE"), std::string::npos) << offline;
  EXPECT_NE(offline.find("did not take the unlock of achievement_repair_specialist"), std::string::npos);
  // The unlock is kept locally although the service refused it; the next run depends on this.
  expect_flags(dir, {"RepairSpecialist"});

  BackendProcess up(db);
  ASSERT_FALSE(up.url().empty());
  // No script this time, so the stove is not fired again: the report comes from comparing local
  // and service state at the start.
  const std::string online = play(dir, "--frames 300 --backend " + up.url());
  expect_in_order(online, {"Local achiv check: achievement_repair_specialist, id: achievement_repair_specialist, "
                           "localStatus: True, Google Status: False",
                           "Google -> Achive unlock: achievement_repair_specialist"});
  // The last report of the run went through.
  const std::size_t last = online.rfind("Google -> Achive unlock: achievement_repair_specialist");
  EXPECT_EQ(online.find("did not take the unlock", last), std::string::npos) << online;
  // And a third start finds it there.
  const std::string again = play(dir, "--frames 300 --backend " + up.url());
  // The same back end still runs, so a status of True on the service's side shows that the second
  // run's report was stored there.
  EXPECT_NE(again.find("localStatus: True, Google Status: True"), std::string::npos) << again;
}

}  // namespace
