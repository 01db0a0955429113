/*
 * Exercises the local Play Games service directly, without the achievement manager. The helpers
 * turn its callback calls into plain return values by stepping the world until the answer has
 * come. Sign-in has to come first, because loads and reports fail without it, and completions are
 * kept in a JSON file that outlives the world.
 */
#include <gtest/gtest.h>

#include "achievements_fixture.h"
#include "platform/services/play_games.h"
#include "platform/store/files.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

class LocalPlatform : public AchievementWorld {
 protected:
  // Looked up on each call, because restart() and make_world() replace the world and a kept
  // reference would belong to the old one.
  LocalPlayGames& local() { return LocalPlayGames::of(*world_); }
  bool sign_in() {
    bool done = false, ok = false;
    local().Authenticate(false, [&](bool k, const PlayGamesUser&, const std::string&) { done = true, ok = k; });
    run_until([&] { return done; });
    return ok;
  }
  // An empty optional means the load failed, whereas an empty list is a successful load without
  // entries. The error text is copied only if the caller asks for it.
  std::optional<std::vector<PlayGamesAchievement>> load(std::string* error = nullptr) {
    bool done = false;
    std::optional<std::vector<PlayGamesAchievement>> out;
    local().LoadAchievements([&](const auto& list, const std::string& e) {
      done = true;
      out = list;
      if (error) *error = e;
    });
    run_until([&] { return done; });
    return out;
  }
  bool report(const std::string& id) {
    bool done = false, ok = false;
    // 100 is the full progress, so each report made through this helper is a completion.
    local().ReportProgress(id, 100, [&](bool k, const std::string&) { done = true, ok = k; });
    run_until([&] { return done; });
    return ok;
  }
};

TEST_F(LocalPlatform, ThePlayerAndTheCompletionsOutliveARestart) {
  world_->settings().set_string("PlayGames.PlayerId", "p-17");
  ASSERT_TRUE(sign_in());
  ASSERT_TRUE(report("pg_x"));
  // Reporting the same id again succeeds and must not add a second entry; the list has size 1
  // below.
  ASSERT_TRUE(report("pg_x"));
  restart();
  // The sign-in itself does not survive the restart, only the player and the completions do.
  EXPECT_FALSE(local().IsAuthenticated());
  PlayGamesUser user;
  local().Authenticate(true, [&](bool, const PlayGamesUser& u, const std::string&) { user = u; });
  run_until([&] { return user.authenticated; });
  EXPECT_EQ(user.id, "p-17");
  // No player name was set, so this is the service's default.
  EXPECT_EQ(user.userName, "Player");
  auto list = load();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].id, "pg_x");
  EXPECT_TRUE((*list)[0].completed);
}

TEST_F(LocalPlatform, CompletionsWaitForTheScriptedLatency) {
  ASSERT_TRUE(sign_in());
  // Set after the sign-in, so that only the report is delayed. At 0.5 s a single step is too short
  // for the answer, and the elapsed time is measured on the unscaled clock.
  world_->settings().set_float("PlayGames.Latency", 0.5f);
  bool done = false;
  const double asked = world_->time().unscaled_time();
  local().ReportProgress("pg_y", 100, [&](bool, const std::string&) { done = true; });
  world_->step();
  EXPECT_FALSE(done);
  run_until([&] { return done; });
  EXPECT_GE(world_->time().unscaled_time() - asked, 0.5);
}

TEST_F(LocalPlatform, ADamagedFileFailsLoadsAndReportsAndIsLeftAsItIs) {
  // In order: not JSON at all, a list where an object belongs, a number where a bool belongs, and
  // a root that is not an object.
  const char* damaged[] = {"{not json", R"({"achievements": ["pg_x"]})", R"({"achievements": {"pg_x": 1}})", "[]"};
  for (const char* text : damaged) {
    make_world();
    write_play_doc(text);
    // Signing in does not depend on the file, so the failures that follow come from the document
    // alone.
    ASSERT_TRUE(sign_in()) << text;
    std::string error;
    EXPECT_FALSE(load(&error)) << text;
    EXPECT_NE(error.find("play_games.json"), std::string::npos) << error;
    EXPECT_FALSE(report("pg_x")) << text;
    // The text must be unchanged to the byte. A report that rewrote the file would wipe out
    // whatever could still be recovered from it.
    EXPECT_EQ(*files::read_all(play_file()), text);
    EXPECT_TRUE(log_.contains("is not a Play Games document", LogType::Warning)) << text;
  }
}

TEST_F(LocalPlatform, NothingLoadsOrReportsBeforeASignIn) {
  EXPECT_FALSE(load());
  EXPECT_FALSE(report("pg_x"));
  world_->settings().set_int("PlayGames.SignInRefused", 1);
  EXPECT_FALSE(sign_in());
  // Neither the rejected report nor the refused sign-in may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(play_file()));
}

TEST_F(LocalPlatform, TheServiceChoiceFollowsTheKeyThenTheWindow) {
  EXPECT_EQ(play_games_choice(*world_), "local");
  world_->settings().set_string("PlayGames.Service", "backend");
  EXPECT_EQ(play_games_choice(*world_), "backend");
  // An unknown value falls back to the local service like a missing one, but also logs a warning
  // that names it.
  world_->settings().set_string("PlayGames.Service", "elsewhere");
  EXPECT_EQ(play_games_choice(*world_), "local");
  EXPECT_TRUE(log_.contains("PlayGames.Service 'elsewhere'", LogType::Warning));
}

}  // namespace
