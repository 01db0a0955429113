/*
 * Follows an error from the log to the places it is reported: an upload server that stores the
 * progress record and the previous run's log, and the chat's error channel.
 * ErrorControllerInstance decides which log lines count and SaveDataUploader sends the files. A
 * PhpServer runs the real upload script where files matter, and a FaultServer gives broken replies
 * where failures matter. A second FaultServer takes the sign-in and the chat messages. Tests
 * prepare the log file and settings first, then call start_reports, cause an error, and call
 * settle before looking at results.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/fault_server.h"
#include "../support/php_server.h"
#include "core/game_progress_manager.h"
#include "online/backend_session.h"
#include "online/discord.h"
#include "online/error_reports.h"
#include "online_fixture.h"
#include "platform/store/settings.h"
#include "saves/save_manager.h"

using namespace lantern;
using namespace lantern::testing;
using nlohmann::json;

namespace {

TEST(UploadNames, OnlyTheUploadersOwnPattern) {
  // A record name has player, scene and time, a log name only player and time. The player part may
  // be empty and the scene may be -1. Anything before or after the pattern, such as a folder, a
  // query or a second extension, makes the name invalid.
  const struct {
    const char* name;
    bool any, save;
  } cases[] = {
      {"P7_3_1766000000.save", true, true},
      {"_-1_1766000000.save", true, true},  // not signed in, before the first scene
      {"P7_1766000000.log", true, false},
      {"_1766000000.log", true, false},
      {"../P7_3_1.save", false, false},
      {"P7_3_1.save?x=1", false, false},
      {"P7_3_1.save#x", false, false},
      {"P7_3_1.php", false, false},
      {"P7_3_1.save.php", false, false},
      {"P7_x_1.save", false, false},
      {"P 7_3_1.save", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_upload_name(c.name), c.any) << c.name;
    // The second argument narrows the check to progress records, so log names fail it.
    EXPECT_EQ(is_upload_name(c.name, true), c.save) << c.name;
  }
}

// The endpoint itself, with PHP's own form parser as the peer.
TEST(UploadEndpoint, StoresOnlyTheGamesNamesWholeAndSaysWhatItStored) {
  // Two limits, so that the file limit is the one reached: a file of 2000 bytes is over 1K = 1024,
  // while the whole form stays under 8K = 8192 and still reaches the script.
  PhpServer php({"upload_max_filesize=1K", "post_max_size=8K"});
  ASSERT_TRUE(php.running()) << "php-cli is installed by scripts/deps.sh";
  World w;
  TempDir data("lantern-upload-client");
  w.set_data_folder(data.path());
  // wait_all blocks until the request is finished, so the value can be read straight away. This
  // test uses a bare World without the fixture's helpers.
  auto post = [&](std::vector<HttpPart> parts) {
    auto a = HttpClient::of(w).fetch(HttpRequest::post_multipart(php.url() + "upload/upload.php", std::move(parts)));
    HttpClient::of(w).wait_all(10);
    return *a.value();
  };
  auto form = [](const std::string& name, const std::string& bytes, const std::string& action = "level upload") {
    return std::vector<HttpPart>{{"action", "", "", action}, {"file", name, "application/octet-stream", bytes}};
  };
  // The order of rows matters: "the same name again" gets 409 only because the row before it
  // stored that name. The record's bytes are given with their length, 5, because they begin with a
  // zero byte that would otherwise end the string.
  const struct {
    const char* what;
    std::vector<HttpPart> parts;
    int status;
  } cases[] = {
      {"a record", form("_-1_1766000000.save", std::string("\0\1rec", 5)), 200},
      {"a log", form("P7_1766000000.log", "log text"), 200},
      {"the same name again", form("P7_1766000000.log", "other"), 409},
      {"a script", form("P7_3_1.php", "<?php echo 1;"), 400},
      // PHP keeps only the last part of a file name: nothing lands outside files/.
      {"a path", form("../P7_3_1.save", "x"), 200},
      {"a hidden second extension", form("P7_3_1.save.php", "x"), 400},
      {"a record name without a scene", form("P7_1766000000.save", "x"), 400},
      {"another action", form("P7_3_2.save", "x", "delete"), 400},
      {"no file part", {{"action", "", "", "level upload"}}, 400},
      {"over the upload limit", form("P7_3_3.save", std::string(2000, 'x')), 413},
  };
  for (const auto& c : cases) {
    const HttpResponse r = post(c.parts);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    // A reply that is not JSON is turned into a discarded value, so it fails the checks below and
    // does not throw.
    const json j = json::parse(r.body, nullptr, false);
    // A success must name the file as it was stored: "../P7_3_1.save" comes back as "P7_3_1.save".
    if (c.status == 200)
      EXPECT_EQ(j["stored"], std::filesystem::path(c.parts[1].filename).filename().string()) << c.what;
    else EXPECT_TRUE(j.contains("error") && j["error"].is_string()) << c.what << ": " << r.body;
  }
  // Ten requests leave three files, so a refused upload leaves nothing behind.
  EXPECT_EQ(stored_uploads(php.files()),
            (std::vector<std::string>{"P7_1766000000.log", "P7_3_1.save", "_-1_1766000000.save"}));
  EXPECT_EQ(file_bytes(php.files() / "_-1_1766000000.save"), std::string("\0\1rec", 5));
  // The 409 must not have replaced the first content with "other".
  EXPECT_EQ(file_bytes(php.files() / "P7_1766000000.log"), "log text");
}

class ErrorReports : public OnlineWorld {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    backend_ = std::make_unique<FaultServer>(signs_in_as_p7);
    point_at(backend_->url());
    // Must be ended before the base TearDown, as it refers to the world.
    running_.emplace(*world_);
    state_ = world_->create_object("State", scene_)->add_component<GameProgressManager>();
  }
  void TearDown() override {
    running_.reset();
    OnlineWorld::TearDown();
  }
  // The upload address and the controller's switch are set before the step, so the components see
  // them on their first frame. Call it at most once in a test, since a second controller in the
  // same world removes itself.
  void start_reports(const std::string& upload_base, bool upload = true, bool chat = true) {
    network_settings(*world_).upload_url = upload_base;
    if (chat) world_->create_object("Discord", scene_)->add_component<DiscordManager>();
    GameObject* o = world_->create_object("Reports", scene_);
    controller_ = o->add_component<ErrorControllerInstance>();
    controller_->isSendErrorOnServer = upload;
    uploader_ = o->add_component<SaveDataUploader>();
    world_->step();
  }
  void sign_in() {
    bool done = false;
    BackendSession::of(*world_).sign_in([&](const SignInResult&) { done = true; });
    ASSERT_TRUE(run_until([&] { return done; }, 50));
  }
  void previous_log(const std::string& text) {
    // Binary mode keeps line ends as given, so the stored copy can be compared byte for byte.
    std::ofstream(world_->data_folder() / "Player-prev.log", std::ios::binary) << text;
  }
  // The error channel's messages so far.
  std::vector<std::string> error_channel() {
    std::vector<std::string> out;
    for (const auto& r : backend_->requests()) {
      if (r.target != "/v1/functions/SendToDiscord") continue;
      json d = json::parse(r.body)["params"]["Data"];
      if (d["type"] == "error") out.push_back(d["msg"].get<std::string>());
    }
    return out;
  }
  // The chat takes one message in five seconds per channel, so the default of 12 seconds leaves
  // time for a second message to follow the first. False means that uploads or requests were still
  // open when the wait ran out.
  bool settle(double seconds = 12) {
    world_->run_seconds(seconds);
    return run_until([&] { return uploader_->uploads_in_flight() == 0 && HttpClient::of(*world_).in_flight() == 0; });
  }

  std::unique_ptr<FaultServer> backend_;
  std::optional<World::RunningScope> running_;
  GameProgressManager* state_ = nullptr;
  ErrorControllerInstance* controller_ = nullptr;
  SaveDataUploader* uploader_ = nullptr;
};

TEST_F(ErrorReports, AnErrorStoresTheRecordAndTheLogAndTheChatNamesBoth) {
  PhpServer php;
  ASSERT_TRUE(php.running());
  sign_in();
  // Written before the components start, as a log left by an earlier run would be.
  previous_log("last run's log\n");
  start_reports(php.url());
  int raised = 0;
  controller_->errorEvent.add_listener([&] { ++raised; });
  // Logs an error like any other, so the whole path runs: the controller handles it, the uploader
  // sends two files and the chat is told.
  uploader_->TestError();
  ASSERT_TRUE(settle());
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(count_starting("HANDLE ERROR > TEST ERRROR"), 1u);
  const auto files = stored_uploads(php.files());
  ASSERT_EQ(files.size(), 2u);
  // The two names are told apart by extension, so the test does not depend on how they sort.
  const bool log_first = files[0].ends_with(".log");
  const std::string log_name = files[log_first ? 0 : 1], save_name = files[log_first ? 1 : 0];
  // Player P7 and scene -1, because no scene of the game has been entered.
  EXPECT_EQ(save_name.rfind("P7_-1_", 0), 0u) << save_name;
  EXPECT_EQ(log_name.substr(log_name.size() - 4), ".log");
  EXPECT_EQ(file_bytes(php.files() / log_name), "last run's log\n");
  // The stored record reads back as the game's progress record.
  EXPECT_TRUE(SaveManager::from_bytes(file_bytes(php.files() / save_name)));
  const auto chat = error_channel();
  ASSERT_EQ(chat.size(), 2u) << "the second message waited for the channel";
  // The two messages are joined because the uploads may finish in either order; each text has to
  // be somewhere in the pair.
  const std::string both = chat[0] + chat[1];
  EXPECT_NE(both.find("Filename: " + save_name), std::string::npos) << both;
  EXPECT_NE(both.find("TEST ERRROR"), std::string::npos) << both;
  EXPECT_NE(both.find(log_name), std::string::npos) << both;
  // One line for each stored file.
  EXPECT_EQ(count("Finished Uploading Level"), 2u);
}

TEST_F(ErrorReports, WhichErrorsAreReported) {
  // Uploads are off and no address is set, so only the filter and the counter are at work.
  start_reports("", /*upload=*/false);
  int raised = 0;
  controller_->errorEvent.add_listener([&] { ++raised; });
  log::warning("only a warning");
  log::info("only information");
  log::exception("an exception");
  log::error("Failed: NoInternetConnection");
  // None of the four counts: three are not of the error kind, and the last is an error whose text
  // names a missing internet connection.
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(controller_->CountError, 0);
  // Eleven errors, numbered 0 to 10. The first ten raise the event and the limit holds back the
  // last one.
  for (int i = 0; i < 11; ++i) log::error("error {0}", i);
  EXPECT_EQ(raised, 10);
  EXPECT_EQ(controller_->CountError, 10);
  EXPECT_EQ(count_starting("HANDLE ERROR > error 10"), 1u) << "the eleventh is still logged as handled";
  EXPECT_EQ(count_starting("Error uploading file"), 0u) << "uploads are off";
}

TEST_F(ErrorReports, ASecondControllerRemovesItselfAndReportsNothing) {
  start_reports("", false);
  GameObject* second = world_->create_object("Reports2", scene_);
  second->add_component<ErrorControllerInstance>();
  // The second controller gets its frame here. Had it stayed, the error below would be handled and
  // logged twice.
  world_->step();
  log::error("once");
  EXPECT_EQ(controller_->CountError, 1);
  EXPECT_EQ(count_starting("HANDLE ERROR > once"), 1u);
  EXPECT_EQ(ErrorControllerInstance::Instance(), controller_);
}

TEST_F(ErrorReports, AnUnreadableLogCostsOneReportAndOneRecordUpload) {
  PhpServer php;
  ASSERT_TRUE(php.running());
  sign_in();
  // A folder with the log's name makes the read fail even though the path exists.
  std::filesystem::create_directories(world_->data_folder() / "Player-prev.log");  // not a file
  start_reports(php.url());
  log::error("Boom");
  ASSERT_TRUE(settle());
  EXPECT_EQ(count("Error reading Player.log: not a regular file"), 1u);
  // The failed read must not be counted as a new error, or reporting it could set off the next
  // report.
  EXPECT_EQ(controller_->CountError, 1);
  // The progress record still goes up; only the log is lost.
  EXPECT_EQ(stored_uploads(php.files()).size(), 1u);
}

TEST_F(ErrorReports, AFailedUploadIsLoggedAndNeverNamedInTheChat) {
  // Each row is one bad answer and the start of the line it must leave in the log. An error text
  // sent by the server is repeated after the status, and a 200 without the expected confirmation
  // counts as a failure.
  const struct {
    const char* fault;
    FaultReply reply;
    const char* reason;
  } cases[] = {
      {"500", FaultReply::json(500, R"({"error":"disk full"})"), "Error uploading file: HTTP 500: disk full"},
      {"refused", FaultReply::json(400, R"({"error":"the file name is not one the game makes"})"),
       "Error uploading file: HTTP 400: the file name is not one the game makes"},
      {"no confirmation", FaultReply::html(200, "<html>ok</html>"),
       "Error uploading file: the server did not confirm the file"},
      {"slow",
       [] {
         FaultReply r = FaultReply::json(200, R"({"stored":"x"})");
         // The reply trickles out in pieces of 2 with a pause of 200 ms between them. Only the
         // start of the log line is compared for this row.
         r.chunk = 2;
         r.pause = std::chrono::milliseconds(200);
         return r;
       }(),
       "Error uploading file: "},
  };
  sign_in();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    FaultServer upload([&](const FaultServer::Request&) { return c.reply; });
    // The components are created in the first round only; later rounds just change the address to
    // the new server's.
    if (!uploader_) start_reports(upload.url() + "/");
    uploader_->pathUpload = upload.url() + "/upload/upload.php";
    // Calls the uploader directly, without the controller and its limit of ten errors.
    uploader_->UploadFromErrorController(ErrorLogData{"Boom", "", LogType::Error});
    ASSERT_TRUE(settle());
    EXPECT_EQ(count_starting(c.reason), 1u);
    // No earlier log was written in this test, so each round reports that too and tries to upload
    // the record alone.
    EXPECT_EQ(count_starting("Player.log not found."), 1u);
    // Each round expects exactly one line of its kind, so the lines of the round before must go.
    log_.clear();
  }
  // Down: nothing listens there.
  uploader_->pathUpload = "http://127.0.0.1:" + std::to_string(FaultServer::closed_port()) + "/upload/upload.php";
  uploader_->UploadFromErrorController(ErrorLogData{"Boom", "", LogType::Error});
  ASSERT_TRUE(settle());
  EXPECT_EQ(count_starting("Error uploading file: "), 1u);
  // The back-end's list of requests is never cleared, so this covers all rounds: no message may
  // name a file that was not stored.
  EXPECT_TRUE(error_channel().empty());
  EXPECT_EQ(count("Finished Uploading Level"), 0u);
}

TEST_F(ErrorReports, AMalformedUploadAddressFromTheSettingsIsRefused) {
  // Has a space and no scheme, so it cannot be an address. It must be in the settings before
  // start_reports, as the refusal is expected right after that call.
  world_->settings().set_string("network.upload", "upload server");
  start_reports("");
  EXPECT_EQ(count_starting("The upload server address is refused ("), 1u);
  EXPECT_EQ(uploader_->pathUpload, "");
  uploader_->SendLogOnServer();
  // The name itself is a proper one, so the missing server is the only reason left to refuse.
  uploader_->RetrieveLevel("P7_1_2.save");
  EXPECT_EQ(count("Error retrieving file: no upload server is set"), 1u);
}

TEST_F(ErrorReports, WithoutAChatSenderOnlyTheFinishLineIsLogged) {
  PhpServer php;
  ASSERT_TRUE(php.running());
  sign_in();
  start_reports(php.url(), true, /*chat=*/false);
  uploader_->UploadFromErrorController(ErrorLogData{"Boom", "", LogType::Error});
  ASSERT_TRUE(settle());
  // One line and not two, because no earlier log exists and only the record is stored.
  EXPECT_EQ(count("Finished Uploading Level"), 1u);
  EXPECT_TRUE(error_channel().empty());
  EXPECT_EQ(stored_uploads(php.files()).size(), 1u);
}

TEST_F(ErrorReports, ADownloadLoadsOnlyAProperRecordByAProperName) {
  PhpServer php;
  ASSERT_TRUE(php.running());
  // Uploads are switched off, which does not affect downloads.
  start_reports(php.url(), false);
  GameProgressData record;
  record.LastScene = 7;
  const std::string good = "P7_7_1766000000.save";
  { std::ofstream(php.files() / good, std::ios::binary) << SaveManager::to_bytes(record); }
  { std::ofstream(php.files() / "P7_7_1766000001.save", std::ios::binary); }            // empty
  { std::ofstream(php.files() / "P7_7_1766000002.save", std::ios::binary) << "junk"; }  // no record
  // Compared after every bad download: a refusal must leave the player's current progress as it
  // was.
  const auto before = state_->ProgressData();
  // The first three rows fail on the name, and a log is refused too, as only records can be
  // loaded. The others have proper names and fail later: the file is not there, is empty, or holds
  // bytes that are no record.
  const struct {
    std::string name;
    const char* line;
  } cases[] = {
      {"../upload.php", "Refused to download \"../upload.php\": not the name of an uploaded progress record"},
      {"P7_7_1.save?x", "Refused to download \"P7_7_1.save?x\": not the name of an uploaded progress record"},
      {"P7_1766000000.log", "Refused to download \"P7_1766000000.log\": not the name of an uploaded progress record"},
      {"P7_7_9.save", "Error retrieving file: HTTP 404"},
      {"P7_7_1766000001.save", "Level File progress.xml is Invalid"},
      {"P7_7_1766000002.save", "The downloaded progress record is refused: "},
  };
  for (const auto& c : cases) {
    uploader_->RetrieveLevel(c.name);
    // No chat message is awaited here, so a tenth of a second replaces the usual 12.
    ASSERT_TRUE(settle(0.1));
    EXPECT_EQ(count_starting(c.line), 1u) << c.name;
    EXPECT_EQ(state_->ProgressData(), before) << c.name;
  }
  uploader_->RetrieveLevel(good);
  ASSERT_TRUE(settle(0.1));
  EXPECT_EQ(count("Try load: " + php.url() + "upload/files/" + good), 1u);
  EXPECT_EQ(count("Try load level from SERVER"), 2u);  // the junk one, then this
  // LastScene 7 was written into the stored record, so its arrival in the state shows that the
  // download was really loaded.
  EXPECT_EQ(state_->ProgressData()->LastScene, 7);
}

}  // namespace
