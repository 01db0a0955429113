/*
 * Tests the back-end program from outside, with the game's own client classes as the peer. Each
 * test starts a BackendProcess on a database file in the fixture's temporary folder, points the
 * world at its address and signs in, then calls the client or sends raw HTTP requests. Admin
 * commands work on the same database file, before a server starts or while it runs, so data passes
 * between commands and successive servers through that file. FaultServer plays the webhooks, and
 * in one test a broken back-end. Answers arrive only while run_until drives the world, so the
 * client calls are followed by such a wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "../support/backend_process.h"
#include "../support/fault_server.h"
#include "core/game_settings_so.h"
#include "online/backend_session.h"
#include "online/cloud_auth.h"
#include "online/cloud_code.h"
#include "online/discord.h"
#include "online_fixture.h"
#include "progress/cloud_save_controller.h"

using namespace lantern;
using namespace lantern::testing;
using nlohmann::json;

namespace {

// The helpers look up the client and the session through world_ on each call and keep no pointer
// to them, because some tests replace the world halfway with make_world.
class Backend : public OnlineWorld {
 protected:
  // One path for the whole test: servers and admin commands that are given it share players,
  // settings and flags, and that is how a restarted server can know an earlier player.
  std::string db() const { return (tmp_ / "backend.db").string(); }
  // A raw request to the back-end, answered within the test.
  HttpResponse request(HttpRequest r) {
    // The callback fills these locals while run_until drives the world. If no answer comes before
    // the limit, the test is marked as failed and a default response goes back to the caller.
    HttpResponse got;
    bool done = false;
    HttpClient::of(*world_).send(std::move(r), [&](const HttpResponse& a) {
      got = a;
      done = true;
    });
    EXPECT_TRUE(run_until([&] { return done; }, 200));
    return got;
  }
  // True only for SignedIn. A refused sign-in and one that never finishes both return false, and
  // the wait itself expects nothing, because one test needs the refusal.
  bool sign_in() {
    bool done = false, ok = false;
    BackendSession::of(*world_).sign_in([&](const SignInResult& r) {
      done = true;
      ok = r.kind == SignInResult::Kind::SignedIn;
    });
    run_until([&] { return done; }, 200);
    return ok;
  }
  // The build number travels in the settings object. No value at all and a value without
  // registration data both come back as nullopt, so callers have one optional to test.
  std::optional<RegistrationData> registration(int build) {
    auto settings = std::make_shared<GameSettingsSO>();
    settings->buildVersion = build;
    auto a = CloudCodeManager(*world_).GetRegistrationData(*settings);
    EXPECT_TRUE(run_until([&] { return a.ready(); }, 2000));
    return a.value() ? *a.value() : std::nullopt;
  }
};

TEST_F(Backend, SignInRegistersAndARestartedBackendKnowsThePlayer) {
  // Both settings are in the database before a server first opens it. With a minimum of 10, build
  // 7 must be reported as old and build 12, after the restart, must not.
  ASSERT_EQ(run_backend_command({"admin", "--db", db(), "set-min-build", "10"}), 0);
  ASSERT_EQ(run_backend_command({"admin", "--db", db(), "set-default-discord", "1"}), 0);
  std::string player;
  {
    // The scope destroys the first BackendProcess before the second one opens the same database.
    BackendProcess backend(db());
    ASSERT_FALSE(backend.url().empty());
    point_at(backend.url());
    ASSERT_TRUE(sign_in());
    player = BackendSession::of(*world_).player_id();
    auto first = registration(7);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Build, 7);
    EXPECT_TRUE(first->IsRegistration);
    EXPECT_TRUE(first->IsDiscord);
    EXPECT_TRUE(first->IsOldVersion);  // 7 is below the minimum build
    EXPECT_FALSE(first->IsDev);
  }
  // The session file is the user's alone.
  const auto perms = std::filesystem::status(tmp_ / "data" / "cloud_session.json").permissions();
  // The mask keeps the group and other bits: mode 0600 leaves nothing, while 0640 would leave 0040
  // and fail.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  // The flag is set between the two servers, so the IsDev seen after the restart must have been
  // read from the database. The first answer had it false.
  ASSERT_EQ(run_backend_command({"admin", "--db", db(), "set-flags", player, "--dev", "1"}), 0);
  std::string listed;
  ASSERT_EQ(run_backend_command({"admin", "--db", db(), "players"}, {}, &listed), 0);
  // An exact match, so the first run must have created one player and no more.
  EXPECT_EQ(listed, player + "\n");

  BackendProcess restarted(db());
  // The new world starts without the old one's session object, so the same player id can only come
  // from what was stored on disk.
  make_world();
  point_at(restarted.url());
  ASSERT_TRUE(sign_in());
  EXPECT_EQ(BackendSession::of(*world_).player_id(), player);
  auto again = registration(12);
  ASSERT_TRUE(again);
  // The player registered in the first run, so the same call now reports a known player. Build 12
  // is above the minimum of 10, which turns IsOldVersion off as well.
  EXPECT_FALSE(again->IsRegistration);
  EXPECT_TRUE(again->IsDev);
  EXPECT_FALSE(again->IsOldVersion);
  EXPECT_EQ(again->Build, 12);
}

TEST_F(Backend, AStopRightAfterTheStartEndsTheServer) {
  // The signal may arrive before the accept loop runs; it must not be lost
  // (a lost one left the server, and whoever waits for it, hanging).
  for (int i = 0; i < 20; ++i) {
    BackendProcess backend(db());
    // A non-empty address shows that the server came up, so the stop below meets a running process
    // and not a failed start.
    ASSERT_FALSE(backend.url().empty());
    // Status 0 means the server ended in its orderly way. A race like this shows only now and
    // then, hence twenty rounds, with the round number in the message.
    EXPECT_EQ(backend.stop(), 0) << "run " << i;
  }
}

TEST_F(Backend, BadRequestsGetAnErrorDocumentAndTheServerStaysUp) {
  BackendProcess backend(db());
  point_at(backend.url());
  ASSERT_TRUE(sign_in());
  // The access token, as the session holds it, is not reachable from here: sign in by hand.
  auto signed_in = request(HttpRequest::post_json(backend.url() + "/v1/auth/anonymous", "{}"));
  const std::string token = json::parse(signed_in.body)["access_token"];
  auto authorised = [&](std::string path, std::string body) {
    HttpRequest r = HttpRequest::post_json(backend.url() + path, body);
    r.headers.push_back("Authorization: Bearer " + token);
    return r;
  };
  HttpRequest no_token = HttpRequest::post_json(backend.url() + "/v1/functions/FirstRegistration", "{}");
  // Copied before a header is added, so the two requests differ only in the bearer token.
  HttpRequest wrong_token = no_token;
  wrong_token.headers.push_back("Authorization: Bearer 0123");
  // Each row holds a request, the status and the code expected in the error document. The
  // oversized body carries 2 << 20 = 2,097,152 letters. The three 401 rows differ in what is
  // wrong: no token, a token the server never gave out, and a session it does not know.
  const struct {
    const char* name;
    HttpRequest r;
    int status;
    const char* code;
  } cases[] = {
      {"not JSON", authorised("/v1/functions/FirstRegistration", "{{{"), 400, "bad_request"},
      {"a list, not an object", authorised("/v1/functions/FirstRegistration", "[1]"), 400, "bad_request"},
      {"wrong-kind build", authorised("/v1/functions/FirstRegistration", R"({"params":{"buildVersion":"7"}})"), 400,
       "bad_request"},
      {"missing Data", authorised("/v1/functions/SendToDiscord", R"({"params":{}})"), 400, "bad_request"},
      {"unknown channel", authorised("/v1/functions/SendToDiscord", R"({"params":{"Data":{"msg":"a","type":"x"}}})"),
       400, "bad_request"},
      {"unknown function", authorised("/v1/functions/DropTables", "{}"), 404, "unknown_function"},
      {"oversized", authorised("/v1/cloud-save/save", "{\"data\":{\"a\":\"" + std::string(2 << 20, 'x') + "\"}}"),
       413, "too_large"},
      {"no token", no_token, 401, "invalid_token"},
      {"unknown token", wrong_token, 401, "invalid_token"},
      {"unknown session", HttpRequest::post_json(backend.url() + "/v1/auth/anonymous", R"({"session_token":"nope"})"),
       401, "unknown_session"},
      {"load without keys", authorised("/v1/cloud-save/load", R"({"keys":"a"})"), 400, "bad_request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse got = request(c.r);
    // Checked first, because a dropped connection has no status or body worth comparing.
    ASSERT_TRUE(got.transferred()) << got.error;
    EXPECT_EQ(got.status, c.status);
    // With exceptions turned off, a body that is not JSON gives a discarded value. The is_object
    // check then fails with the body printed, and no exception ends the test.
    json doc = json::parse(got.body, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << got.body;
    EXPECT_EQ(doc["error"]["code"], c.code);
  }
  EXPECT_TRUE(registration(3).has_value());  // still serving
}

TEST_F(Backend, ExpiredAccessTokensAreRenewedFromTheSession) {
  // Access tokens live for one second here, so a short sleep is enough to outlast one.
  BackendProcess backend(db(), {"--token-lifetime", "1"});
  point_at(backend.url());
  ASSERT_TRUE(sign_in());
  const std::string player = BackendSession::of(*world_).player_id();
  // 1.1 seconds is just past the lifetime, so the token obtained by sign_in has expired when
  // registration needs one.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_TRUE(registration(1).has_value());
  // The same id shows that the renewal used the stored session. A fresh anonymous sign-in would
  // have made another player.
  EXPECT_EQ(BackendSession::of(*world_).player_id(), player);
  // The renewal must not show up in the log as a failed and repeated request.
  EXPECT_EQ(count_starting("CLOUD HTTP ERROR LOG TRY"), 0u);
}

TEST_F(Backend, ARefusedSessionIsDroppedAndTheNextSignInMakesANewPlayer) {
  {
    // The inner block closes the stream, so the whole file is on disk before the client reads it.
    std::ofstream(tmp_ / "data" / "cloud_session.json") << R"({"session_token":"from-a-reset-database"})";
  }
  BackendProcess backend(db());
  point_at(backend.url());
  // The server does not know this session. The first attempt must fail and delete the file;
  // without the deletion every later start would present the same dead token. The second attempt
  // then has no session to offer and gets a new player.
  EXPECT_FALSE(sign_in());
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "data" / "cloud_session.json"));
  EXPECT_TRUE(sign_in());
  EXPECT_FALSE(BackendSession::of(*world_).player_id().empty());
}

TEST_F(Backend, ConfigurationIsThrottledAndAnalyticsDuplicatesAreIgnored) {
  {
    std::ofstream(tmp_ / "config.json") << R"({"values": {"StartCoin": 3}})";
  }
  ASSERT_EQ(run_backend_command({"admin", "--db", db(), "set-config", (tmp_ / "config.json").string()}), 0);
  // The limit is two a minute: the loop uses up both requests and the third gets 429.
  BackendProcess backend(db(), {"--config-per-minute", "2"});
  for (int i = 0; i < 2; ++i) {
    auto got = request(HttpRequest::get(backend.url() + "/v1/config"));
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(json::parse(got.body)["values"]["StartCoin"], 3);
  }
  auto throttled = request(HttpRequest::get(backend.url() + "/v1/config"));
  EXPECT_EQ(throttled.status, 429);
  // The wait must be at least one second, as a zero would invite an immediate retry. A missing
  // header makes stoi throw, which also fails the test.
  EXPECT_GE(std::stoi(throttled.header("retry-after")), 1);

  // Events are told apart by installation and seq. The first batch brings 1 and 2, both new. The
  // second brings 2 and 3, so one is a duplicate and one is accepted, although its events carry no
  // name.
  const std::string batch = R"({"installation":"i1","events":[{"seq":1,"name":"a"},{"seq":2,"name":"b"}]})";
  auto first = request(HttpRequest::post_json(backend.url() + "/v1/analytics/events", batch));
  EXPECT_EQ(json::parse(first.body), json::parse(R"({"accepted":2,"duplicates":0})"));
  auto again = request(HttpRequest::post_json(
      backend.url() + "/v1/analytics/events", R"({"installation":"i1","events":[{"seq":2},{"seq":3}]})"));
  EXPECT_EQ(json::parse(again.body), json::parse(R"({"accepted":1,"duplicates":1})"));
}

TEST_F(Backend, ChatRelaysAreExactAndADeadWebhookGivesFalseInTime) {
  // Holds the outcome of each relay, "taken" or "refused", in call order.
  std::vector<std::string> bodies;
  FaultServer hook([](const FaultServer::Request&) { return FaultReply::json(204, ""); });
  FaultServer broken([](const FaultServer::Request&) { return FaultReply::html(500, "<p>down</p>"); });
  FaultServer slow([](const FaultServer::Request&) {
    FaultReply r;
    // This webhook accepts the request and never answers, so only the server's own relay timeout
    // can end the wait.
    r.silent = true;
    return r;
  });
  BackendProcess backend(db(), {"--relay-timeout", "0.5"});
  point_at(backend.url());
  ASSERT_TRUE(sign_in());
  // The game's own error message: Cyrillic, emoji codes, a link and a code block.
  const std::string msg = DiscordTemplates::GetError("Нет ключа 🔑", "at Door.Open()\n", LogType::Error, "p1", 3);
  // Stores a webhook address for the error channel through the command's standard input, then
  // sends the message through the game's client. The server is already running, so it has to pick
  // up each new address without a restart. An ASSERT leaves only the lambda; the missing entry in
  // bodies then fails the comparison below too.
  auto relay = [&](const std::string& url) {
    ASSERT_EQ(run_backend_command({"admin", "--db", db(), "set-webhook", "error"}, url + "\n"), 0);
    auto sent = CloudCodeManager(*world_).SendToDiscord(msg, DiscrordChannelEnum::error);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run_until([&] { return sent.ready(); }, 400));
    // The relay gives up after 0.5 seconds, so two seconds leave room for a slow machine and still
    // catch a call that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    bodies.push_back(*sent.value() ? "taken" : "refused");
  };
  relay(hook.url() + "/hook");
  relay(broken.url() + "/hook");
  relay(slow.url() + "/hook");
  relay("http://127.0.0.1:" + std::to_string(FaultServer::closed_port()));
  EXPECT_EQ(bodies, (std::vector<std::string>{"taken", "refused", "refused", "refused"}));
  // Four messages were sent, but each went only to the address set at that moment, so this hook
  // saw one.
  ASSERT_EQ(hook.requests().size(), 1u);
  // The empty parse list tells Discord to ping nobody, whatever names the player's text contains.
  // The rest must reach the webhook unchanged, Cyrillic and emoji included.
  EXPECT_EQ(hook.requests()[0].body,
            R"({"allowed_mentions":{"parse":[]},"content":":sos: Ошибка у пользователя! :id: [p1](p1/cloud-save#data) )"
            R"(\n Версия: 3 \nОшибка: Нет ключа 🔑 \n\t ```at Door.Open()\n```"})");
  // The main channel has no webhook set: not taken.
  auto main = CloudCodeManager(*world_).SendToDiscord("hi", DiscrordChannelEnum::main);
  ASSERT_TRUE(run_until([&] { return main.ready(); }, 100));
  EXPECT_FALSE(*main.value());
  // Whoever holds a webhook address can post to the channel, so it must not appear in the game's
  // log.
  for (const auto& t : log_.texts()) EXPECT_EQ(t.find(hook.url()), std::string::npos) << t;
}

TEST_F(Backend, CloudSaveRoundTripAndAFailedLoadNeverLooksEmpty) {
  BackendProcess backend(db());
  point_at(backend.url());
  ASSERT_TRUE(sign_in());
  {
    BackendCloudSave service(*world_);
    // The world is given the address of a local object. It has to be cleared again before the
    // block ends and the service is destroyed.
    set_cloud_save_service(*world_, &service);
    World::RunningScope running(*world_);
    CloudUserData data{12, 95.5f};
    CloudSaveController::Instance().SaveData(data.ToMap());
    // The save must have left the client before the loads start, or they could read the state from
    // before it.
    run_until([&] { return HttpClient::of(*world_).in_flight() == 0; }, 100);
    auto count = CloudSaveController::Instance().LoadData(SettingsStoreKey::countPlay);
    auto time = CloudSaveController::Instance().LoadData(SettingsStoreKey::totalTimePlay);
    auto missing = CloudSaveController::Instance().LoadData("nothing");
    ASSERT_TRUE(run_until([&] { return count.ready() && time.ready() && missing.ready(); }, 100));
    CloudMap back{{SettingsStoreKey::countPlay, *(*count.value()).value},
                  {SettingsStoreKey::totalTimePlay, *(*time.value()).value}};
    const CloudUserData read = CloudUserData::FromMap(back);
    EXPECT_EQ(read.countPlay, 12);
    EXPECT_FLOAT_EQ(read.totalTimePlay, 95.5f);
    // A key that was never stored is a successful load without a value. The cases below must stay
    // distinct from this one, because a caller that took a failure for "nothing stored" could
    // overwrite real progress.
    EXPECT_TRUE((*missing.value()).success);
    EXPECT_FALSE((*missing.value()).value);
    set_cloud_save_service(*world_, nullptr);
  }

  // Down, silent or garbage: the load reports no answer, never "nothing stored".
  FaultServer garbage([](const FaultServer::Request& r) {
    if (r.target == "/v1/auth/anonymous")
      return FaultReply::json(200, R"({"player_id":"p","access_token":"a","session_token":"s","expires_in":60})");
    return FaultReply::json(200, R"({"data": [1, 2]})");
  });
  FaultServer silent([](const FaultServer::Request& r) {
    if (r.target == "/v1/auth/anonymous")
      return FaultReply::json(200, R"({"player_id":"p","access_token":"a","session_token":"s","expires_in":60})");
    FaultReply f;
    f.silent = true;
    return f;
  });
  for (const std::string& url : {backend.url(), silent.url(), garbage.url()}) {
    SCOPED_TRACE(url);
    // The address was copied into the list before the stop, so it now leads to a port where the
    // back-end no longer listens.
    if (url == backend.url()) backend.stop();
    make_world();
    point_at(url);
    {
      World::RunningScope again(*world_);
      BackendCloudSave other(*world_);
      set_cloud_save_service(*world_, &other);
      // The count below must cover this round's load alone.
      log_.clear();
      auto load = CloudSaveController::Instance().LoadData(SettingsStoreKey::countPlay);
      ASSERT_TRUE(run_until([&] { return load.ready(); }, 400));
      EXPECT_FALSE((*load.value()).success);
      EXPECT_EQ(count("Load Cloud Data is not loading"), 1u);
      set_cloud_save_service(*world_, nullptr);
    }
    world_.reset();
  }
}

TEST_F(Backend, TheCommandLineRefusesWhatItCannotDo) {
  // Status 0 is success and 2 is a command line that makes no sense, such as port 70000, which is
  // above 65535. Status 1 is a proper command that cannot be carried out: an unknown player, a
  // webhook that is not a web address, a missing file or folder.
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
  } cases[] = {
      {{"--help"}, "", 0},
      {{"serve"}, "", 2},
      {{"serve", "--db", db(), "--port", "70000"}, "", 2},
      {{"serve", "--db", db(), "--color", "red"}, "", 2},
      {{"admin", "--db", db(), "set-flags"}, "", 2},
      {{"admin", "--db", db(), "set-flags", "nobody"}, "", 1},
      {{"admin", "--db", db(), "set-min-build", "seven"}, "", 2},
      {{"admin", "--db", db(), "set-webhook", "main"}, "file:///etc/passwd\n", 1},
      {{"admin", "--db", db(), "set-config", (tmp_ / "missing.json").string()}, "", 1},
      {{"admin", "--db", (tmp_ / "no" / "such" / "folder.db").string(), "players"}, "", 1},
      {{"launch"}, "", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(run_backend_command(c.args, c.input), c.status) << ::testing::PrintToString(c.args);
}

}  // namespace
