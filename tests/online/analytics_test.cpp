/*
 * Checks that an analytics event survives until the intake has acknowledged it. Recording appends
 * to a journal file and to a pending list; sending posts the pending events, and a matching answer
 * removes them from both. make_world() serves as a restart: it builds a new world over the same
 * data folder, so what is pending afterwards was read back from disk. The tests use a real backend
 * process for acknowledgement and duplicates, and a scripted server for failures.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/backend_process.h"
#include "../support/fault_server.h"
#include "online_fixture.h"
#include "platform/services/analytics.h"
#include "platform/store/settings.h"

using namespace lantern;
using namespace lantern::testing;
using nlohmann::json;

namespace {

class AnalyticsJournal : public OnlineWorld {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    // The intake tells duplicates apart by installation and seq, so the posts built by hand below
    // use this same id.
    world_->settings().set_string("UniqueGameString", "install-1");
  }
  AnalyticsService& service() { return AnalyticsService::of(*world_); }
  std::filesystem::path journal() { return world_->data_folder() / AnalyticsService::kJournal; }
  std::vector<std::int64_t> pending_seqs() {
    std::vector<std::int64_t> out;
    for (const auto& e : service().pending()) out.push_back(e["seq"].get<std::int64_t>());
    return out;
  }
  // Both counters must reach zero, the service's own and the HTTP client's, before a test looks at
  // the outcome. Returns false if the limit runs out first.
  bool settle() {
    return run_until([&] { return service().in_flight() == 0 && HttpClient::of(*world_).in_flight() == 0; }, 200);
  }
};

TEST_F(AnalyticsJournal, EveryEventIsOnDiskAtOnceAndATornLastLineLosesOnlyItself) {
  network_settings(*world_).offline = true;  // no network: only appended
  service().record("platform", "AddItem", {{"level_index", 2}, {"NameItem", "Key"}}, "P1");
  service().record("firebase", "Config_Seccess");
  {
    // The file is read while the service is still alive, so a line kept in a buffer until shutdown
    // would fail here.
    std::ifstream in(journal());
    std::string first;
    std::getline(in, first);
    const json e = json::parse(first);
    EXPECT_EQ(e["seq"], 1);
    EXPECT_EQ(e["channel"], "platform");
    EXPECT_EQ(e["name"], "AddItem");
    EXPECT_EQ(e["params"]["NameItem"], "Key");
    EXPECT_EQ(e["player"], "P1");
    EXPECT_GT(e["time"].get<std::int64_t>(), 1700000000);
  }
  // A crash in the middle of the third append.
  { std::ofstream(journal(), std::ios::app) << R"({"seq":3,"time":17,"chan)"; }
  // On reload the two whole lines are kept and the fragment is only counted in the log.
  make_world();
  EXPECT_EQ(pending_seqs(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(count("Analytics journal: skipped 1 unreadable line(s)"), 1u);
  // Numbers go on from the journal, never reused.
  service().record("platform", "ResumeGame");
  // The fragment's 3 was never read, so the highest known number is 2 and the new event gets 3.
  EXPECT_EQ(pending_seqs(), (std::vector<std::int64_t>{1, 2, 3}));
  make_world();
  // Had the new event been written straight after the fragment, both would form one unreadable
  // line and this reload would find two events.
  EXPECT_EQ(pending_seqs().size(), 3u);
}

TEST_F(AnalyticsJournal, OnlyTheSizeCapDropsEventsAndSaysHowMany) {
  network_settings(*world_).offline = true;
  // With a cap of 10, the eleventh event triggers the trim. It removes two and not one, leaving 3
  // to 11, so the next event fits without another trim.
  world_->settings().set_int("analytics.max_events", 10);
  for (int i = 0; i < 11; ++i) service().record("platform", "e" + std::to_string(i));
  EXPECT_EQ(count("Analytics journal full: dropped the 2 oldest event(s)"), 1u);
  EXPECT_EQ(pending_seqs().front(), 3);
  EXPECT_EQ(pending_seqs().size(), 9u);
  make_world();  // the file holds what memory held
  // The cap is set again on the new world; nine events lie below it, so nothing more is dropped.
  world_->settings().set_int("analytics.max_events", 10);
  EXPECT_EQ(pending_seqs().size(), 9u);
  EXPECT_EQ(HttpClient::of(*world_).in_flight(), 0u);
}

TEST_F(AnalyticsJournal, TheRealIntakeAcknowledgesAndAResentBatchCountsOnce) {
  TempDir db_dir("lantern-analytics-db");
  BackendProcess backend((db_dir / "db.sqlite").string());
  ASSERT_FALSE(backend.url().empty());
  // Offline, the three events stay pending as seq 1 to 3, ready to be copied into the post below.
  network_settings(*world_).offline = true;
  for (int i = 0; i < 3; ++i) service().record("platform", "e" + std::to_string(i), {{"level_index", i}});
  // The first post reached the intake but its answer was lost: the intake
  // already holds these events when the game sends them again.
  {
    // A second world with its own folder does the posting, so the intake learns of the events
    // while the journal under test still holds them as unsent.
    World other;
    other.set_data_folder(tmp_ / "other");
    json events = json::array();
    for (const auto& e : service().pending()) events.push_back(e);
    auto answer = HttpClient::of(other).fetch(HttpRequest::post_json(
        backend.url() + "/v1/analytics/events", json{{"installation", "install-1"}, {"events", events}}.dump()));
    HttpClient::of(other).wait_all(5);
    ASSERT_TRUE(answer.value() && answer.value()->ok());
    EXPECT_EQ(json::parse(answer.value()->body)["accepted"], 3);
  }
  network_settings(*world_).offline = false;
  point_at(backend.url());
  // The fourth event joins three that the intake already has. Duplicates must count as
  // acknowledged too, or those three would stay pending forever.
  service().record("platform", "e3");
  world_->step();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(service().pending().empty());
  EXPECT_EQ(service().backoff(), 0);
  make_world();
  EXPECT_TRUE(service().pending().empty()) << "the acknowledgement emptied the file";
  // Every event is there once: a further copy is all duplicates.
  World probe;
  probe.set_data_folder(tmp_ / "probe");
  // Only seq is sent, as that and the installation are enough to recognise an event. Four
  // duplicates and none accepted proves that e3 was stored as well.
  json again = json::array();
  for (int seq = 1; seq <= 4; ++seq) again.push_back({{"seq", seq}});
  auto answer = HttpClient::of(probe).fetch(HttpRequest::post_json(
      backend.url() + "/v1/analytics/events", json{{"installation", "install-1"}, {"events", again}}.dump()));
  HttpClient::of(probe).wait_all(5);
  ASSERT_TRUE(answer.value() && answer.value()->ok());
  EXPECT_EQ(json::parse(answer.value()->body), (json{{"accepted", 0}, {"duplicates", 4}}));
}

TEST_F(AnalyticsJournal, AFailedPostKeepsEverythingAndWaitsLongerEachTime) {
  // Each row is a different way for a post of two events to fail. All must end alike: both events
  // kept and a pause begun.
  const struct {
    const char* fault;
    std::function<FaultReply()> reply;
    bool down;
  } cases[] = {
      {"down", [] { return FaultReply{}; }, true},
      {"timeout",
       [] {
         FaultReply r;
         r.silent = true;
         return r;
       },
       false},
      {"500", [] { return FaultReply::json(500, R"({"error":{"code":"x"}})"); }, false},
      {"garbage", [] { return FaultReply::html(200, "<html>proxy</html>"); }, false},
      {"wrong count", [] { return FaultReply::json(200, R"({"accepted":1,"duplicates":0})"); }, false},
      {"cut",
       [] {
         // The body would be a full acknowledgement, but its last five bytes never arrive, so it
         // must not be taken as one.
         FaultReply r = FaultReply::json(200, R"({"accepted":2,"duplicates":0})");
         r.cut_after = r.bytes.size() - 5;
         return r;
       },
       false},
      {"slow",
       [] {
         // The answer is correct but trickles in four bytes at a time with 150 ms between pieces;
         // arriving too slowly must count as a failure.
         FaultReply r = FaultReply::json(200, R"({"accepted":2,"duplicates":0})");
         r.chunk = 4;
         r.pause = std::chrono::milliseconds(150);
         return r;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // The old world goes before its folder is deleted. Each case then starts with an empty
    // journal, which is why the numbers are 1 and 2 every time.
    world_.reset();
    std::filesystem::remove_all(tmp_ / "data");
    make_world();
    world_->settings().set_string("UniqueGameString", "install-1");
    std::unique_ptr<FaultServer> server;
    // Nothing listens on this port, so the connection itself fails and there is no server whose
    // requests could be counted.
    if (c.down) point_at("http://127.0.0.1:" + std::to_string(FaultServer::closed_port()));
    else {
      server = std::make_unique<FaultServer>([&](const FaultServer::Request&) { return c.reply(); });
      point_at(server->url());
    }
    service().record("firebase", "a");
    service().record("firebase", "b");
    world_->step();
    ASSERT_TRUE(settle());
    EXPECT_EQ(pending_seqs(), (std::vector<std::int64_t>{1, 2}));
    const double first = service().backoff();
    EXPECT_GT(first, 0);
    // Within the pause the sender leaves the network alone.
    const std::size_t posts = server ? server->requests().size() : 0;
    world_->run_frames(5);
    if (server) {
      EXPECT_EQ(server->requests().size(), posts);
    }
    // send_now() does not wait for the pause to end. A second failure in a row must double it,
    // whatever the first length was.
    service().send_now();
    ASSERT_TRUE(settle());
    EXPECT_EQ(service().backoff(), 2 * first);
    make_world();
    EXPECT_EQ(pending_seqs(), (std::vector<std::int64_t>{1, 2})) << "nothing left the journal";
    server.reset();
  }
}

TEST_F(AnalyticsJournal, QuitMakesOneBoundedTryAndAnOfflineRunsEventsGoNextRun) {
  TempDir db_dir("lantern-analytics-db");
  BackendProcess backend((db_dir / "db.sqlite").string());
  ASSERT_FALSE(backend.url().empty());
  network_settings(*world_).offline = true;
  service().record("platform", "game_start");
  // Quitting offline can't deliver anything, so the event has to stay for the next run.
  world_->report_application_quit();
  EXPECT_EQ(service().pending().size(), 1u);
  make_world();
  world_->settings().set_string("UniqueGameString", "install-1");
  // The offline flag was set on the previous world only, so this one may send. Its journal already
  // holds game_start from the run before.
  point_at(backend.url());
  service().record("platform", "game_over");
  // The check follows directly, so the quit call itself must send both events and wait for the
  // answer before it returns.
  world_->report_application_quit();  // no frame in between
  EXPECT_TRUE(service().pending().empty());
}

}  // namespace
