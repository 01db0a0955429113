/*
 * Plays the online demo script headless, with a back-end process and without one, and judges the
 * result mainly from the game's log. In the connected case the admin commands and the server work
 * on one database file, while a local server takes the chat's place and keeps the requests it
 * receives. The player's identity carries over through the data folder, so both connected runs
 * must use the same one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/backend_process.h"
#include "../support/fault_server.h"
#include "run.h"

using lantern::testing::BackendProcess;
using lantern::testing::FaultReply;
using lantern::testing::FaultServer;
using lantern::testing::run_backend_command;

namespace {

// Calls with the same `dir` share a data folder, and with it the player.
std::string play_online(const TempDir& dir, const std::string& extra) {
  const std::string script = std::string(LANTERN_DEMO_DIR) + "/online.script";
  auto r = run_lantern("play --headless --data-dir " + (dir / "data").string() + " --script " + script + " " + extra);
  EXPECT_EQ(r.code, 0) << r.out;
  return r.out;
}

TEST(OnlineDemo, SignsInAppliesTheFlagsAndSendsTheIdToTheChat) {
  TempDir dir{"lantern-e2e-online"};
  const std::string db = (dir / "backend.db").string();
  FaultServer hook([](const FaultServer::Request&) { return FaultReply::json(204, ""); });
  ASSERT_EQ(run_backend_command({"admin", "--db", db, "set-webhook", "error"}, hook.url() + "/chat\n"), 0);
  BackendProcess backend(db);
  ASSERT_FALSE(backend.url().empty());

  const std::string first = play_online(dir, "--backend " + backend.url());
  expect_in_order(first, {"Sign in anonymously succeeded!", "PlayerID: ", "IsDev: False",
                          "Online: the registration record is applied", "online script ends"});
  EXPECT_EQ(first.find("Online: developer mode"), std::string::npos);

  std::string players;
  ASSERT_EQ(run_backend_command({"admin", "--db", db, "players"}, {}, &players), 0);
  // The whole first line is taken as the id; the database is new, so its one player is the one
  // just signed in.
  const std::string player = players.substr(0, players.find('\n'));
  // The flag is set while the server runs, so the next run also shows that the change takes effect
  // without a restart.
  ASSERT_EQ(run_backend_command({"admin", "--db", db, "set-flags", player, "--dev", "1"}), 0);

  // The next run is the same player, now a developer.
  const std::string second = play_online(dir, "--backend " + backend.url());
  expect_in_order(second, {"PlayerID: " + player, "IsDev: True", "Online: developer mode", "online script ends"});
  // Each run tapped the send-my-id button once.
  ASSERT_EQ(hook.requests().size(), 2u);
  for (const auto& r : hook.requests())
    EXPECT_EQ(nlohmann::json::parse(r.body)["content"],
              ":robot: Игрок, [" + player + "](" + player + "/cloud-save#data) отправил свой :id:.");
}

TEST(OnlineDemo, WithoutABackendTheGamePlaysOn) {
  TempDir dir{"lantern-e2e-offline"};
  // The empty string gives no address at all; the other case gives an address together with the
  // offline switch, and must end the same way.
  for (const std::string extra : {"", "--offline --backend http://127.0.0.1:9"}) {
    const std::string out = play_online(dir, extra);
    expect_in_order(out, {"No internet connection", "Online: playing without the back-end", "online script ends"});
    EXPECT_EQ(out.find("Sign in anonymously succeeded!"), std::string::npos);
  }
  auto bad = run_lantern("play --headless --frames 1 --backend backend:80");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.out.find("--backend needs a web address"), std::string::npos) << bad.out;
}

}  // namespace
