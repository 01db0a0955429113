/*
 * Runs the achievement code with the Play Games service that talks to a back-end over HTTP, either
 * a real back-end process on a temporary database or a server scripted to give bad answers. The
 * accepted ids go into the database before the process starts, and the world is pointed at the
 * server before boot(). What the back-end really holds is read through a separate service object,
 * so neither the local flags nor the log is taken as proof of arrival.
 */
#include <gtest/gtest.h>

#include "../support/backend_process.h"
#include "../support/fault_server.h"
#include "achievements/backend_play_games.h"
#include "achievements_fixture.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

class BackendPlatform : public AchievementWorld {
 protected:
  void SetUp() override {
    AchievementWorld::SetUp();
    make_assets({"a_first", "a_second"});
    use_backend();
  }
  // Selects the service through a setting, so it comes before boot(). The tests call it again
  // after restart() or make_world() whenever another boot() follows.
  void use_backend() { world_->settings().set_string("PlayGames.Service", "backend"); }
  std::string db() { return (tmp_ / "backend.db").string(); }
  void known_ids(const std::vector<std::string>& ids) {
    std::vector<std::string> args{"admin", "--db", db(), "set-achievements"};
    args.insert(args.end(), ids.begin(), ids.end());
    // A failed assertion here leaves only this helper; the test goes on, already marked as failed.
    ASSERT_EQ(run_backend_command(args), 0);
  }
  void settle(int frames = 10) {
    for (int i = 0; i < frames; ++i) world_->step();
  }
  // What the back-end holds for the signed-in player, through a service of its own.
  std::map<std::string, bool> remote() {
    // Signs in and loads in turn, waiting for each answer. The callbacks write to locals of this
    // function, so it must not return while one is still due.
    BackendPlayGames probe(*world_);
    bool signed_in = false;
    probe.Authenticate(false, [&](bool ok, const PlayGamesUser&, const std::string&) { signed_in = ok; });
    run_until([&] { return signed_in; });
    std::map<std::string, bool> out;
    bool done = false;
    probe.LoadAchievements([&](const auto& list, const std::string&) {
      done = true;
      // A failed load leaves the map empty, the same as a player with no known achievements, so
      // compare with a map that has entries.
      if (list)
        for (const auto& a : *list) out[a.id] = a.completed;
    });
    run_until([&] { return done; });
    return out;
  }
};

TEST_F(BackendPlatform, UnlocksReachTheBackEndAndUnknownIdsAreRefused) {
  known_ids({"pg_a_first"});
  BackendProcess backend(db());
  ASSERT_FALSE(backend.url().empty());
  point_at(backend.url());
  boot();
  run_until([&] { return service_->isLogin; });
  manager_->UnlockAchievement(assets_[0]);
  manager_->UnlockAchievement(assets_[1]);
  // The line is logged for each report sent, including the one that is then refused, so two
  // unlocks give two lines.
  run_until([&] { return count_starting("Google -> Achive unlock: ") == 2; });
  EXPECT_TRUE(log_.contains("did not take the unlock of pg_a_second", LogType::Warning));
  EXPECT_FALSE(log_.contains("did not take the unlock of pg_a_first"));
  // The refused id is missing from the map altogether; a known but incomplete one would be listed
  // as false.
  EXPECT_EQ(remote(), (std::map<std::string, bool>{{"pg_a_first", true}}));
  service_->ShowAchivUI();
  EXPECT_EQ(count("Open URL: " + backend.url() + "/achievements"), 1u);
  // The local flags hold either way.
  EXPECT_EQ(flag("a_first"), 1);
  EXPECT_EQ(flag("a_second"), 1);
  // Another installation is another player, who has completed nothing.
  make_world();
  // The same server and database, but a new data folder, which makes for a new player. No boot()
  // follows, and remote() creates the back-end service directly, so the service setting is not
  // needed.
  world_->set_data_folder(tmp_ / "other");
  point_at(backend.url());
  EXPECT_EQ(remote(), (std::map<std::string, bool>{{"pg_a_first", false}}));
}

TEST_F(BackendPlatform, AnUnlockMadeWhileItIsDownIsReportedAtTheNextStart) {
  known_ids({"pg_a_first", "pg_a_second"});
  {
    BackendProcess down(db());
    point_at(down.url());
    // Started and stopped at once to obtain a real address at which nothing answers any more.
    down.stop();
    boot();
    manager_->UnlockAchievement(assets_[1]);
    settle(40);
    EXPECT_EQ(count("PLAY SERVICE FALSE"), 1u);
    EXPECT_EQ(flag("a_second"), 1);
  }
  restart();
  use_backend();
  BackendProcess up(db());
  // The new process has its own address, so the world must be pointed at it before boot() signs
  // in. The database is the same, which keeps the known ids.
  point_at(up.url());
  boot();
  // This line marks a report sent, not one accepted, so some more frames follow and remote() gives
  // the actual proof.
  run_until([&] { return count("Google -> Achive unlock: pg_a_second") >= 2; });
  settle();
  EXPECT_EQ(remote(), (std::map<std::string, bool>{{"pg_a_first", false}, {"pg_a_second", true}}));
}

// Each case breaks only what follows the sign-in. Whatever the form of the failure, it must end in
// the same warning, with the flag unchanged and no unlock event. The "no array" reply is valid
// JSON of the wrong shape, and "silence" gives no answer at all, so the client has to give up by
// itself.
TEST_F(BackendPlatform, BadAnswersLeaveTheLocalStateAlone) {
  // Signed in properly; then the achievements list comes back in each bad way.
  const struct {
    const char* what;
    FaultReply reply;
  } cases[] = {
      {"server error", FaultReply::json(500, R"({"error": {"code": "internal", "message": "boom"}})")},
      {"unauthorised", FaultReply::json(401, R"({"error": {"code": "invalid_token", "message": "no"}})")},
      {"not found", FaultReply::json(404, R"({"error": {"code": "not_found", "message": "no such address"}})")},
      {"garbage", FaultReply::json(200, "{\"achievements\": [")},
      {"no array", FaultReply::json(200, R"({"achievements": {"pg_a_first": true}})")},
      {"silence", [] {
         FaultReply r;
         r.silent = true;
         return r;
       }()},
  };
  for (const auto& c : cases) {
    make_world();
    use_backend();
    log_.clear();
    // Sign-in and profile get good answers in every case; any other address gets the bad reply
    // under test.
    FaultServer server([&](const FaultServer::Request& r) {
      if (r.target == "/v1/auth/anonymous")
        return FaultReply::json(200, R"({"player_id": "p1", "access_token": "t", "session_token": "s", "expires_in": 600})");
      if (r.target == "/v1/play-games/profile") return FaultReply::json(200, R"({"id": "p1", "name": "Pat"})");
      return c.reply;
    });
    point_at(server.url());
    world_->settings().set_int("a_first", 0);
    boot();
    int unlocks = 0;
    manager_->unlockAchivEvent.add_listener([&](const Argument&) { ++unlocks; });
    run_until([&] { return log_.contains("Play Games achievements not loaded"); }, 400);
    EXPECT_TRUE(log_.contains("Play Games achievements not loaded", LogType::Warning)) << c.what;
    EXPECT_EQ(flag("a_first"), 0) << c.what;
    EXPECT_EQ(unlocks, 0) << c.what;
    // The server and the unlocks counter are locals of this pass. The world uses both, so it is
    // torn down first, before they go out of scope.
    world_.reset();
  }
}

}  // namespace
