/*
 * Tests signing in and the cloud calls that depend on it: retries, joined and repeated sign-ins,
 * bad addresses, the installation's own string and the device report. Most tests point the world
 * at a local server or a closed port, create the components or call CloudCodeManager, then step
 * frames until a log line, request or answer appears. Results are read from the captured log and
 * the server's request list. A component starts at the first step after it is added, so its
 * options and listeners are set before that.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "../support/fault_server.h"
#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "online/backend_session.h"
#include "online/cloud_auth.h"
#include "online/cloud_code.h"
#include "online_fixture.h"
#include "platform/services/cloud_save.h"
#include "platform/services/device_platform.h"
#include "platform/store/settings.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

const char* kSignedIn = R"({"player_id":"p1","access_token":"a","session_token":"s","expires_in":3600})";

// Measures retries in the world's unscaled time, which is the clock the expected seconds refer to.
class SignIn : public OnlineWorld {
 protected:
  // GetRegistrationData to its end; the unscaled seconds it took.
  double fetch(std::optional<RegistrationData>& out) {
    GameSettingsSO settings;
    settings.buildVersion = 5;
    const double start = world_->time().unscaled_time();
    auto a = CloudCodeManager(*world_).GetRegistrationData(settings);
    EXPECT_TRUE(run_until([&] { return a.ready(); }, 3000));
    EXPECT_FALSE(a.failed());  // never fails: an empty answer is "no data"
    // Folds two levels into one: no value at all and a value without a record both come out as
    // nullopt.
    out = a.value() ? *a.value() : std::nullopt;
    return world_->time().unscaled_time() - start;
  }
};

// A pause follows the last try as well, so three failures take 3 x 3 = 9 seconds rather than 6. A
// success at the first try takes no pause.
TEST_F(SignIn, RegistrationRetriesThreeTimesThreeSecondsApart) {
  const struct {
    const char* name;
    bool offline;
    const char* function_answer;  // null: a record
    const char* line;
    std::size_t lines;
    double seconds;
  } cases[] = {
      {"no network", true, nullptr, "No internet connection", 3, 9},
      {"a cloud-code error each try", false, R"({"error":{"code":"x","message":"no such player"}})",
       "CLOUD HTTP ERROR LOG TRY: no such player", 3, 9},
      {"a record at the first try", false, nullptr, "TRY  CallEndpointWithRetryAsync: 0", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_world();
    log_.clear();
    FaultServer server([&](const FaultServer::Request& r) {
      if (r.target == "/v1/auth/anonymous") return FaultReply::json(200, kSignedIn);
      if (c.function_answer) return FaultReply::json(500, c.function_answer);
      return FaultReply::json(200, R"({"output":{"Build":5,"IsDev":true,"IsDiscord":true}})");
    });
    point_at(server.url());
    network_settings(*world_).offline = c.offline;
    std::optional<RegistrationData> record;
    const double took = fetch(record);
    EXPECT_EQ(count(c.line), c.lines) << ::testing::PrintToString(log_.texts());
    EXPECT_NEAR(took, c.seconds, 0.2);
    // Zero seconds also marks the one row that expects a record.
    EXPECT_EQ(record.has_value(), c.seconds == 0);
    if (record) {
      EXPECT_TRUE(record->IsDev);
      EXPECT_EQ(count_starting("TRY  CallEndpointWithRetryAsync: "), 1u);
    }
    // The server is destroyed at the end of this pass, so the world that talks to it has to go
    // first.
    world_.reset();
  }
}

TEST_F(SignIn, OneSignInAtATimeAndASecondCloudAuthDestroysItself) {
  FaultServer server([](const FaultServer::Request& r) {
    FaultReply reply = FaultReply::json(200, kSignedIn);
    // Sending 40 bytes at a time with 60 ms between them stretches the answer over several frames,
    // which keeps the sign-in open while the next calls arrive.
    reply.chunk = 40;
    reply.pause = std::chrono::milliseconds(60);
    return reply;
  });
  point_at(server.url());
  auto* main = world_->create_object("Main", scene_)->add_component<MainGameController>();
  main->gameSettingSO = std::make_shared<GameSettingsSO>();
  auto* auth = world_->create_object("Auth", scene_)->add_component<CloudAuth>();
  world_->step();  // start: the sign-in leaves
  // A scene load and a designer call while it is in flight join it.
  world_->report_scene_loaded(*scene_);
  auth->SignIn();
  ASSERT_TRUE(run_until([&] { return BackendSession::of(*world_).signed_in(); }, 50));
  // The start, the scene load and the direct call share one request; a second entry here would
  // mean that one of them did not join.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(count("AUTH > Try auth again..."), 0u);
  EXPECT_EQ(count("Sign in anonymously succeeded!"), 1u);
  EXPECT_EQ(count("PlayerID: p1"), 1u);
  EXPECT_EQ(auth->GetUserId(), "p1");

  Scene& later = world_->create_scene("Later", 1);
  // This pointer is dead after the next step, since the copy removes itself. It must not be
  // followed, and the checks go through Instance() and the object search.
  auto* copy = world_->create_object("Auth", &later)->add_component<CloudAuth>();
  world_->step();
  EXPECT_EQ(CloudAuth::Instance(), auth);
  (void)copy;
  EXPECT_EQ(world_->find_objects_of_type<CloudAuth>().size(), 1u);
  // Signed in: later scene loads sign in no more.
  world_->report_scene_loaded(later);
  world_->step();
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SignIn, FailuresAreReportedOnlyWhenAskedAndRetriedOnTheNextScene) {
  point_at("http://127.0.0.1:" + std::to_string(FaultServer::closed_port()));
  auto* main = world_->create_object("Main", scene_)->add_component<MainGameController>();
  int no_internet = 0;
  main->onInternetDisable.add_listener([&] { ++no_internet; });
  auto* auth = world_->create_object("Auth", scene_)->add_component<CloudAuth>();
  auth->needCheckInterner = true;
  // The return value is not needed: if the line does not come within 20 frames, the expectations
  // below fail.
  run_until([&] { return count("RequestFailedException -> No internet connection") == 1; }, 20);
  EXPECT_EQ(count_starting("RequestFailedException. Code: 0, msg: "), 1u);
  EXPECT_EQ(no_internet, 1);
  // A scene load is what triggers the retry, and it logs "Try auth again" once. The first attempt
  // does not log it, hence one such line for two failures.
  world_->report_scene_loaded(*scene_);
  run_until([&] { return count("RequestFailedException -> No internet connection") == 2; }, 20);
  EXPECT_EQ(count("AUTH > Try auth again..."), 1u);
  EXPECT_EQ(no_internet, 2);

  // The earlier main and auth pointers die here. The second half checks the quiet path, with no
  // address and no wish to report.
  make_world();
  network_settings(*world_).backend_url = "";
  auto* quiet = world_->create_object("Auth", scene_)->add_component<CloudAuth>();
  quiet->needCheckInterner = false;
  log_.clear();
  world_->run_frames(3);
  EXPECT_EQ(count("No internet connection"), 1u);  // no address: no request and no error line
  EXPECT_TRUE(log_.of(LogType::Error).empty());
  // The local cloud save stays, and nothing wrote its file.
  EXPECT_NE(dynamic_cast<LocalCloudSave*>(&cloud_save_service(*world_)), nullptr);
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "data" / "cloud_save.json"));
}

TEST_F(SignIn, MalformedAddressesFailInitialisationWithTheirReason) {
  // The address lacks its scheme, so it is refused before any connection is tried.
  world_->settings().set_string("network.backend", "backend.example.org");
  int failed = 0, ok = 0;
  auto* obj = world_->create_object("Services", scene_);
  // Within this bracket the listeners can be attached before the component runs. It reports as the
  // bracket closes, with no frame stepped, so listeners added later would miss the event.
  world_->begin_construction();
  auto* init = obj->add_component<InitializeGamingServices>();
  init->onFailed.add_listener([&] { ++failed; });
  init->onInitialized.add_listener([&] { ++ok; });
  world_->end_construction();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(count("Nebular Gaming Services failed to initialize with error: "
                  "the address must start with http:// or https://"),
            1u);
  world_->create_object("Auth", scene_)->add_component<CloudAuth>();
  world_->step();
  // Compares the whole list of errors, so the line of InitializeGamingServices above must have
  // been logged at another level.
  EXPECT_EQ(log_.of(LogType::Error),
            (std::vector<std::string>{"Ошибка инициализации Nebular Services: the address must start with http:// or https://"}));
}

TEST_F(SignIn, TheUniqueStringSurvivesRestartsAndDiffersBetweenInstallations) {
  // Both worlds use the same seed, which shows that the string does not come from the game's
  // repeatable random numbers.
  world_->random().seed(7);
  const std::string first = CloudCodeManager(*world_).GetOrCreateUniqueString();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of(CloudCodeManager::chars), std::string::npos);
  // A new manager gives the same string, so it is kept by the world and not by the manager. After
  // make_world() it has to come from the data folder.
  EXPECT_EQ(CloudCodeManager(*world_).GetOrCreateUniqueString(), first);
  make_world();
  EXPECT_EQ(CloudCodeManager(*world_).GetOrCreateUniqueString(), first);

  // Another installation with the same seed gets its own.
  TempDir other{"lantern-online-other"};
  World fresh;
  fresh.random().seed(7);
  fresh.set_data_folder(other / "data");
  EXPECT_NE(CloudCodeManager(fresh).GetOrCreateUniqueString(), first);
}

TEST_F(SignIn, TheCallWithoutAResultTriesEvenWithoutNetwork) {
  FaultServer server([](const FaultServer::Request& r) {
    if (r.target == "/v1/auth/anonymous") return FaultReply::json(200, kSignedIn);
    return FaultReply::json(200, R"({"output":true})");
  });
  point_at(server.url());
  network_settings(*world_).offline = true;
  // The manager is a temporary and is gone before the first frame is stepped, so the call must be
  // able to finish without it.
  CloudCodeManager(*world_).SetDeviceInfo({{"Platform", "Linux"}, {"Processor Count", "4"}});
  // Request 0 is the sign-in and request 1 the function call, which is why the checks below use
  // index 1.
  ASSERT_TRUE(run_until([&] { return server.requests().size() == 2; }, 50));
  EXPECT_EQ(count("No internet connection"), 1u);
  const auto sent = nlohmann::json::parse(server.requests()[1].body);
  EXPECT_EQ(sent["params"]["deviceInfo"], (nlohmann::json{{"Platform", "Linux"}, {"Processor Count", "4"}}));
  EXPECT_EQ(server.requests()[1].target, "/v1/functions/SetDeviceInfo");
}

TEST_F(SignIn, DeviceInfoNamesWhatEachPlatformReports) {
  // Keeps the order of the report, so the comparisons below check order as well as names.
  auto keys = [&] {
    std::vector<std::string> out;
    for (const auto& [k, v] : DeviceInfo::GetDeviceInfo(*world_)) {
      EXPECT_FALSE(v.empty()) << k;
      out.push_back(k);
    }
    return out;
  };
  const std::vector<std::string> always = {"Platform", "Processor", "Processor Count", "Processor Frequency",
                                           "Graphics Device Name", "Graphics Device Vendor", "Graphics Memory Size",
                                           "Graphics Shader Level", "Screen Resolution"};
  set_device_platform(DevicePlatform::Desktop);
  auto desktop = always;
  desktop.insert(desktop.end(), {"System Memory Size", "Windows Version"});
  EXPECT_EQ(keys(), desktop);
  set_device_platform(DevicePlatform::Android);
  auto android = always;
  android.insert(android.end(), {"Device Model", "Device Name", "Device Type", "Device Unique ID", "Android OS Version"});
  EXPECT_EQ(keys(), android);
  // Nine common entries fill indices 0 to 8, then model, name and type take 9 to 11, which puts
  // the unique ID at 12.
  EXPECT_EQ(DeviceInfo::GetDeviceInfo(*world_)[12].second, CloudCodeManager(*world_).GetOrCreateUniqueString());
  // The platform is set without naming a world, so it would carry over into later tests if it were
  // not cleared.
  set_device_platform(std::nullopt);
}

}  // namespace
