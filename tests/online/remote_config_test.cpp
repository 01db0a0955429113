// Remote settings: the document sources (file, back-end, none), what a fetch
// outcome does to the key economy, the start coin once per installation, the
// kept values of the last activation, and the real back-end's document.
#include <fstream>

#include "../support/backend_process.h"
#include "../support/fault_server.h"
#include "online_fixture.h"
#include "core/game_progress_manager.h"
#include "economy/key_manager.h"
#include "economy/key_static.h"
#include "online/remote_settings.h"
#include "platform/engine/game_object.h"
#include "platform/store/settings.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Puts the remote settings components on one object. The two raw pointers belong to the current
// world: after make_world() they dangle until boot() runs again.
class RemoteSettings : public OnlineWorld {
 protected:
  // The Boot scene's game object: state, wallet and the configuration.
  FirebaseManager* boot(bool wallet = true) {
    GameObject* o = world_->create_object("Game", &world_->persistent_scene());
    game = o->add_component<GameProgressManager>();
    game->IsAds = true;
    // The later key counts build on this 5. They fit a grant of StartCoin less its built-in value
    // of 3, so a StartCoin of 5 gives 5 + (5 - 3) = 7.
    if (wallet) o->add_component<KeyManager>()->StartKeyCount = 5;
    config = o->add_component<FirebaseConfig>();
    auto* manager = o->add_component<FirebaseManager>();
    manager->firebaseConfig.reset(config);
    return manager;
  }
  void use_file(const std::string& document) {
    const auto file = tmp_ / "remote.json";
    // The stream is a temporary, so the file is flushed and closed before a source can read it.
    std::ofstream(file) << document;
    remote_config_settings(*world_).file = file;
  }
  // Turns the callback into a return value by stepping frames until it has fired. The owner lives
  // in this frame and so lasts through the wait. After a timeout the caller gets a default
  // RemoteFetch beside the failed expectation.
  RemoteFetch fetch_now(RemoteConfigSource& source) {
    std::optional<RemoteFetch> got;
    auto owner = std::make_shared<int>(0);
    source.fetch([&](const RemoteFetch& f) { got = f; }, owner);
    EXPECT_TRUE(run_until([&] { return got.has_value(); }));
    return got.value_or(RemoteFetch{});
  }
  KeyStatic& keys() { return KeyStatic::of(*world_); }
  // Matches whole lines over the entire log, including lines from worlds that make_world() has
  // already replaced.
  bool logged(const std::string& line) const { return count(line) > 0; }

  GameProgressManager* game = nullptr;
  FirebaseConfig* config = nullptr;
};

TEST_F(RemoteSettings, DocumentsAreReadOrRefused) {
  using O = RemoteFetch::Outcome;
  // The top level must be an object whose "values" is itself an object. An empty one is accepted,
  // while an array in either place is refused.
  const struct {
    const char* text;
    O outcome;
    const char* error_part;
  } cases[] = {
      {R"({"values": {"StartCoin": 5}})", O::Completed, ""},
      {R"({"values": {}})", O::Completed, ""},
      {"not json", O::Failed, "not JSON"},
      {R"({"StartCoin": 5})", O::Failed, "no \"values\""},
      {R"({"values": [1, 2]})", O::Failed, "no \"values\""},
      {R"([{"values": {}}])", O::Failed, "no \"values\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    use_file(c.text);
    auto source = make_remote_config_source(*world_);
    EXPECT_STREQ(source->kind(), "file");
    const RemoteFetch f = fetch_now(*source);
    EXPECT_EQ(f.outcome, c.outcome);
    EXPECT_EQ(f.status, c.outcome == O::Completed ? RemoteFetch::Status::Success : RemoteFetch::Status::Failure);
    // An empty error_part is found at position 0 of any string, so this checks nothing for the
    // rows that complete.
    EXPECT_NE(f.error.find(c.error_part), std::string::npos) << f.error;
  }
}

TEST_F(RemoteSettings, TheBackEndSourceCountsA429AsThrottled) {
  // An HTML page with status 200 still counts as a failure: the body decides, not the status
  // alone.
  const struct {
    FaultReply reply;
    RemoteFetch::Status status;
  } cases[] = {
      {FaultReply::json(200, R"({"values": {"IsAds": false}})"), RemoteFetch::Status::Success},
      {FaultReply::raw(429, "application/json", R"({"error":"slow down"})", "Retry-After: 30\r\n"),
       RemoteFetch::Status::Throttled},
      {FaultReply::html(500, "<p>down</p>"), RemoteFetch::Status::Failure},
      {FaultReply::html(200, "<p>a portal</p>"), RemoteFetch::Status::Failure},
  };
  for (const auto& c : cases) {
    // Declared before the server, so it outlives the handler that writes to it.
    std::string target;
    FaultServer server([&](const FaultServer::Request& r) {
      target = r.target;
      return c.reply;
    });
    point_at(server.url());
    auto source = make_remote_config_source(*world_);
    EXPECT_STREQ(source->kind(), "backend");
    const RemoteFetch f = fetch_now(*source);
    EXPECT_EQ(target, "/v1/config");
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.outcome == RemoteFetch::Outcome::Completed, c.status == RemoteFetch::Status::Success);
    // Only the throttled row may carry a time to wait for; there the reply has a Retry-After
    // header.
    EXPECT_EQ(f.throttled_until.empty(), c.status != RemoteFetch::Status::Throttled);
  }
}

TEST_F(RemoteSettings, WithNothingConfiguredTheInitialValuesStay) {
  boot()->start();
  EXPECT_TRUE(FirebaseStatic::of(*world_).firebaseInit);
  for (const char* line : {"RemoteConfig configured and ready!", "Current Data:", "StartCoin: 3", "BorgCanBe: 0",
                           "TimerReloadedAds: 0", "SortOrderString: 0,1,2,3,4,5,6,7", "Fetching data...",
                           "Fetch encountered an error.", "FB CONFIG -> info.LastFetchStatus: Failure",
                           "Fetch failed for unknown reason", "Firebase init"})
    EXPECT_TRUE(logged(line)) << line;
  // The log shows the built-in 0 for BorgCanBe and TimerReloadedAds, yet the economy keeps -50 and
  // 30. Built-in values are displayed, but a failed fetch does not copy them into play.
  EXPECT_EQ(keys().BorgCanBe, -50);
  EXPECT_EQ(keys().TimerReloadedAds, 30);
  EXPECT_TRUE(game->IsAds);
  // Without this mark the start coin is still to be had at a later success.
  EXPECT_FALSE(world_->settings().has_key("UpdateStartCoin"));
}

TEST_F(RemoteSettings, ASuccessSetsTheEconomyAndGrantsTheStartCoinOnce) {
  use_file(R"({"values": {"StartCoin": 5, "BorgCanBe": 0, "IsAds": false, "SortOrderString": "2,0",
              "TimerBetweenAds": 9, "IsAdMobOn": "yes", "UseKeyOnMainHelp": false}})");
  int successes = 0;
  // Added before boot because a file fetch finishes inside start(), with no frame stepped; a later
  // listener would miss it.
  FirebaseStatic::of(*world_).Config_Success.add(nullptr, "test", [&] { ++successes; });
  boot()->start();
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(logged("Fetch completed successfully!"));
  EXPECT_TRUE(logged("FIREBASE CONFIG > SET NEW DATA"));
  EXPECT_TRUE(logged("UPDATE START COIN"));
  EXPECT_EQ(keys().keyCount, 7);
  EXPECT_EQ(keys().BorgCanBe, 0);
  // A success also copies settings the document lacks, so the 30 in place before becomes 0.
  EXPECT_EQ(keys().TimerReloadedAds, 0) << "not on the server and no default";
  EXPECT_EQ(keys().timerSecondBetweenAds, 9);
  EXPECT_EQ(keys().SortOrderString, "2,0");
  EXPECT_FALSE(keys().isUseKeyOnMainHelp);
  EXPECT_TRUE(keys().IsAdMobOn) << "a value of the wrong kind reads as missing";
  EXPECT_EQ(count("FirebaseConfig: remote setting \"IsAdMobOn\" is not a boolean; it reads as missing") > 0, true);
  EXPECT_FALSE(game->IsAds);

  // The next start: the kept values show before the fetch; no second grant.
  make_world();
  // The file setting belongs to the world and has to be given again. The data folder is the same,
  // which is how the kept values and the grant mark reach this start.
  remote_config_settings(*world_).file = tmp_ / "remote.json";
  // The first start has already logged this line, so the check below counts from here.
  const std::size_t shown = count("SortOrderString: 2,0");
  boot()->start();
  // A second grant would have made it 9.
  EXPECT_EQ(keys().keyCount, 7);
  EXPECT_EQ(count("UPDATE START COIN"), 1u);
  EXPECT_GE(count("SortOrderString: 2,0"), shown + 2) << "kept values, then the new activation";
}

// A grant with no wallet to receive it must not be marked as done, or the player would lose it.
// The second start has a wallet and pays 5 + (6 - 3) = 8.
TEST_F(RemoteSettings, TheStartCoinWaitsForAWallet) {
  use_file(R"({"values": {"StartCoin": 6}})");
  boot(/*wallet=*/false)->start();
  EXPECT_FALSE(world_->settings().has_key("UpdateStartCoin"));
  EXPECT_FALSE(logged("UPDATE START COIN"));
  make_world();
  remote_config_settings(*world_).file = tmp_ / "remote.json";
  boot()->start();
  EXPECT_EQ(keys().keyCount, 8);
  // The Settings object below reads the file afresh, so pending changes must be on disk first.
  world_->settings().save();
  Settings stored(world_->settings().file());
  EXPECT_EQ(stored.get_int("UpdateStartCoin"), 1);
  EXPECT_EQ(stored.get_int("adsKey"), 8);
}

TEST_F(RemoteSettings, WholeNumbersAreHeldToThirtyTwoBits) {
  // The first number lies below -2147483648 and is held there. The second is the largest unsigned
  // 64-bit value, which would turn into -1 if it were simply cast to a signed type; it must end at
  // 2147483647 instead.
  use_file(R"({"values": {"BorgCanBe": -9000000000, "TimerBetweenAds": 18446744073709551615}})");
  boot()->start();
  EXPECT_EQ(keys().BorgCanBe, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(keys().timerSecondBetweenAds, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(count_starting("FirebaseConfig: remote setting \"BorgCanBe\" = -9000000000 does not fit"), 2u)
      << "once shown, once copied";
}

// The first log line follows the outcome and the second the status, and new data is taken only
// when both report success. The last row shows this: it is completed but still pending, so nothing
// changes.
TEST_F(RemoteSettings, OutcomesOtherThanSuccessChangeNothing) {
  const struct {
    RemoteFetch::Outcome outcome;
    RemoteFetch::Status status;
    const char* first;
    const char* second;
  } cases[] = {
      {RemoteFetch::Outcome::Cancelled, RemoteFetch::Status::Failure, "Fetch canceled.",
       "Fetch failed for unknown reason"},
      {RemoteFetch::Outcome::Failed, RemoteFetch::Status::Throttled, "Fetch encountered an error.",
       "Fetch throttled until 2026-12-25T03:00:00Z"},
      {RemoteFetch::Outcome::Completed, RemoteFetch::Status::Pending, "Fetch completed successfully!",
       "Latest Fetch call still pending."},
  };
  // Not started, so the fetch lines in the log come from the calls below alone.
  boot();
  for (const auto& c : cases) {
    RemoteFetch f;
    f.outcome = c.outcome;
    f.status = c.status;
    f.throttled_until = "2026-12-25T03:00:00Z";
    // Both values differ from those in play, so copying them by mistake would show in the checks
    // after the loop.
    f.values = {{"BorgCanBe", 0}, {"IsAds", false}};
    config->FetchComplete(f);
    EXPECT_TRUE(logged(c.first)) << c.first;
    EXPECT_TRUE(logged(c.second)) << c.second;
  }
  EXPECT_EQ(keys().BorgCanBe, -50);
  EXPECT_TRUE(game->IsAds);
  EXPECT_FALSE(logged("FIREBASE CONFIG > SET NEW DATA"));
}

TEST_F(RemoteSettings, AnUnresolvedDependencyDisablesTheService) {
  // Set before boot, since start() reads it and then goes no further than the error line.
  world_->settings().set_string("RemoteConfig.Dependencies", "UnavailableUpdating");
  boot()->start();
  EXPECT_TRUE(logged("Could not resolve all Firebase dependencies: UnavailableUpdating"));
  EXPECT_FALSE(FirebaseStatic::of(*world_).firebaseInit);
  EXPECT_FALSE(logged("Fetching data..."));
}

TEST_F(RemoteSettings, TheRealBackEndsDocumentTunesTheGameAndThenThrottles) {
  const std::string db = (tmp_ / "backend.db").string();
  std::ofstream(tmp_ / "config.json") << R"({"values": {"StartCoin": 4, "BorgCanBe": -3, "IsAds": true}})";
  ASSERT_EQ(run_backend_command({"admin", "--db", db, "set-config", (tmp_ / "config.json").string()}), 0);
  // One configuration request per minute lets the first fetch through and makes the second one
  // meet the limit.
  BackendProcess backend(db, {"--config-per-minute", "1"});
  ASSERT_FALSE(backend.url().empty());
  point_at(backend.url());
  boot()->start();
  // Unlike a file, the back-end answers over several frames, so the result has to be waited for.
  ASSERT_TRUE(run_until([&] { return logged("FB CONFIG -> info.LastFetchStatus: Success"); }));
  EXPECT_EQ(keys().BorgCanBe, -3);
  EXPECT_EQ(keys().keyCount, 6);

  config->FetchDataAsync();
  ASSERT_TRUE(run_until([&] { return count_starting("Fetch throttled until ") > 0; }));
  // A throttled fetch leaves the values of the earlier success in play.
  EXPECT_EQ(keys().BorgCanBe, -3);
}

}  // namespace
