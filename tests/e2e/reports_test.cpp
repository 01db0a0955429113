/*
 * Runs one end-to-end scenario of the lantern binary against a real back-end process, a PHP upload
 * server and a fake chat webhook. A scripted headless run fails on purpose, uploads its save and
 * log, and downloads a prepared record. The test then checks the three places the data ends up:
 * the upload folder, the chat messages and the analytics intake. Two more runs on the same data
 * folder show that events queued offline are delivered later. The runs share that folder, so their
 * order matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/backend_process.h"
#include "../support/fault_server.h"
#include "../support/php_server.h"
#include "platform/engine/world.h"
#include "platform/services/http.h"
#include "run.h"

using lantern::testing::BackendProcess;
using lantern::testing::FaultReply;
using lantern::testing::FaultServer;
using lantern::testing::file_bytes;
using lantern::testing::PhpServer;
using lantern::testing::run_backend_command;
using lantern::testing::stored_uploads;
using nlohmann::json;

namespace {

// Posts sequence numbers 1..last again: an intake that holds each event
// once answers with nothing but duplicates.
json repost(const std::string& backend, const std::string& installation, int last) {
  // A separate world with its own temporary data folder sends the request, so the probe leaves the
  // tested run's queue and counter files alone.
  lantern::World w;
  TempDir data{"lantern-e2e-probe"};
  w.set_data_folder(data.path());
  json events = json::array();
  for (int seq = 1; seq <= last; ++seq) events.push_back({{"seq", seq}});
  auto a = lantern::HttpClient::of(w).fetch(lantern::HttpRequest::post_json(
      backend + "/v1/analytics/events", json{{"installation", installation}, {"events", events}}.dump()));
  lantern::HttpClient::of(w).wait_all(5);
  // A failed or unanswered request yields a null JSON value, which equals no expected count
  // object, so the caller's comparison fails instead of passing by accident.
  return a.value() && a.value()->ok() ? json::parse(a.value()->body) : json();
}

TEST(ReportsDemo, AnErrorUploadsBothFilesNamesThemInTheChatAndARecordDownloads) {
  TempDir dir{"lantern-e2e-reports"};
  const std::string db = (dir / "backend.db").string();
  FaultServer hook([](const FaultServer::Request&) { return FaultReply::json(204, ""); });
  // The webhook is stored in the database file first; the back-end process is then started on that
  // same file.
  ASSERT_EQ(run_backend_command({"admin", "--db", db, "set-webhook", "error"}, hook.url() + "/chat\n"), 0);
  BackendProcess backend(db);
  ASSERT_FALSE(backend.url().empty());
  PhpServer php;
  ASSERT_TRUE(php.running()) << "php-cli is installed by scripts/deps.sh";

  // The record the developer downloads: scene 1.
  dir.write("record.json", R"({"LastScene": 1})");
  const std::string record = "_1_1766000000.save";
  // The record is built straight into the PHP server's upload folder, so the game can fetch it by
  // name and it counts among the stored files below.
  const RunResult built =
      run_lantern("save build " + (dir / "record.json").string() + " " + (php.files() / record).string());
  ASSERT_EQ(built.code, 0) << built.out;
  // The previous run's log, which this run keeps as Player-prev.log.
  dir.write("data/Player.log", "the previous run\n");

  const std::string script = std::string(LANTERN_DEMO_DIR) + "/reports.script";
  const RunResult r = run_lantern("play --headless --data-dir " + (dir / "data").string() + " --backend " +
                                  backend.url() + " --upload-server " + php.url() + " --script " + script);
  ASSERT_EQ(r.code, 0) << r.out;
  expect_in_order(r.out, {"Sign in anonymously succeeded!", "HANDLE ERROR > TEST ERRROR", "Finished Uploading Level",
                          "Try load: " + php.url() + "upload/files/" + record, "Try load level from SERVER",
                          "Load Level: OK!", "reports script ends"});

  const auto files = stored_uploads(php.files());
  // Three files: the record placed above, plus the save and the log that the run uploaded.
  ASSERT_EQ(files.size(), 3u) << r.out;
  std::string save, log;
  for (const auto& f : files) {
    // What is left is sorted by suffix: a name ending in .log is the log, anything else the save.
    // The length test comes first because size() - 4 would wrap around for a shorter name and make
    // substr throw.
    if (f == record) continue;
    (f.size() > 4 && f.substr(f.size() - 4) == ".log" ? log : save) = f;
  }
  ASSERT_FALSE(save.empty());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(file_bytes(php.files() / log), "the previous run\n");
  // The error channel named both stored files.
  std::string chat;
  for (const auto& h : hook.requests()) chat += json::parse(h.body)["content"].get<std::string>() + "\n";
  EXPECT_NE(chat.find("Filename: " + save), std::string::npos) << chat;
  EXPECT_NE(chat.find(log), std::string::npos) << chat;
  EXPECT_EQ(hook.requests().size(), 2u) << chat;

  // Every event reached the intake, each once.
  const json settings = json::parse(file_bytes(dir / "data" / "settings.json"));
  const std::string installation = settings["UniqueGameString"];
  // The counter file holds the last sequence number given out, so 1..last covers every event of
  // this installation.
  const int last = std::stoi(file_bytes(dir / "data" / "analytics.seq"));
  EXPECT_GT(last, 1);
  // An empty queue file means no event is still waiting to be sent.
  EXPECT_EQ(file_bytes(dir / "data" / "analytics.jsonl"), "");
  // With last = 5, a complete intake answers accepted 0, duplicates 5; had event 3 been lost, it
  // would be accepted now and the counts would differ.
  EXPECT_EQ(repost(backend.url(), installation, last), (json{{"accepted", 0}, {"duplicates", last}}));

  // An offline run only appends; the next run with the back-end sends them.
  const RunResult offline = run_lantern("play --headless --frames 30 --offline --data-dir " + (dir / "data").string());
  ASSERT_EQ(offline.code, 0) << offline.out;
  EXPECT_NE(file_bytes(dir / "data" / "analytics.jsonl"), "");
  const RunResult online =
      run_lantern("play --headless --frames 30 --data-dir " + (dir / "data").string() + " --backend " + backend.url());
  ASSERT_EQ(online.code, 0) << online.out;
  EXPECT_EQ(file_bytes(dir / "data" / "analytics.jsonl"), "");
  const int now = std::stoi(file_bytes(dir / "data" / "analytics.seq"));
  EXPECT_GT(now, last);
  // Numbering carries on from the earlier run, so this range covers the first run's events as well
  // as the offline and online ones.
  EXPECT_EQ(repost(backend.url(), installation, now), (json{{"accepted", 0}, {"duplicates", now}}));
}

}  // namespace
