/*
 * Exercises the game's long-lived state in a real World: saving and loading progress, the
 * controller's start-up steps, and small helpers for version checks, null checks, delayed calls
 * and time scale. The tests put objects into the First scene, call them, step the world where an
 * effect needs a frame, then read back flags, events, log lines and files. The manager and the
 * controller are reached through static accessors, so the fixture builds a new world for each
 * test. Saves go to a temporary folder, and registration answers come from a fake that the tests
 * complete by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contracts/chat.h"
#include "contracts/registration.h"
#include "contracts/shell.h"
#include "core/check_old_version.h"
#include "core/courutines_invoke.h"
#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "core/null_checker.h"
#include "core/secret_code.h"
#include "core/time_slow.h"
#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "saves/save_manager.h"
#include "scenes/scene_manipulator.h"

using namespace lantern;
namespace fs = std::filesystem;

namespace {
// Hands out the same pending result that the test holds. Completing or failing the member after
// the call therefore still reaches the waiting controller, which lets a test choose the moment of
// the answer.
struct FakeRegistration : RegistrationSource {
  Async<std::optional<RegistrationData>> pending;
  int calls = 0;
  Async<std::optional<RegistrationData>> GetRegistrationData(const GameSettingsSO&) override {
    ++calls;
    return pending;
  }
};

// Owns the world and what it leans on: log capture, temporary folder and fake registration
// service. Members are built from top to bottom, and some depend on that order.
class GameState : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<World>();
    registration_token_ = world_->provide<RegistrationSource>(&registration_);
    world_->set_data_folder(dir_);
    first_ = &world_->create_scene("First", 0);
    world_->set_active_scene(*first_);
    // The scene switcher, with entries for the scenes the tests load.
    switcher_ = world_->create_object("Switcher", first_)->add_component<SceneManipulator>();
    switcher_->sceneList = std::make_shared<scenes::SceneList>();
    // Only scenes 5 and 8 have entries, so the tests that switch scenes by way of a record use
    // these two ids.
    for (int id : {5, 8}) {
      auto entry = std::make_shared<scenes::SceneReference>();
      entry->id = id;
      entry->isLoadFromAdressabel = true;
      switcher_->sceneList->scenes.push_back(entry);
    }
    // Gives autosaves a known scene to record; the expected log text "Level: 3" comes from here.
    switcher_->_CurrentScene = 3;
  }
  void TearDown() override {
    // The world goes while the fake service, the log capture and the folder still exist, as its
    // teardown may reach them.
    world_.reset();
  }
  // Compares whole lines, including the type prefix such as "Log: " or "Warning: ", so a partial
  // text does not match.
  bool logged(const std::string& line) const {
    const auto lines = log_.typed();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The settings are filled in after add_component returns, so they are not there yet while the
  // component is being created. The default build of 42 is the value the version checks below
  // expect.
  MainGameController* controller(std::string prefix = "", int build = 42) {
    auto* c = world_->create_object("Main", first_)->add_component<MainGameController>();
    c->perfixSlotName = std::move(prefix);
    c->gameSettingSO = std::make_shared<GameSettingsSO>();
    c->gameSettingSO->buildVersion = build;
    c->gameSettingSO->codeVersion = 9;
    c->gameSettingSO->WebSiteGame = "https://example.org/game";
    return c;
  }

  lantern::testing::LogCapture log_;
  lantern::testing::TempDir tmp_{"lantern-core"};
  // Built from tmp_, which must therefore stay declared above it.
  const fs::path dir_ = tmp_ / "data";  // made by the world when it is first used
  SceneManipulator* switcher_ = nullptr;
  FakeRegistration registration_;
  ServiceToken registration_token_;
  std::unique_ptr<World> world_;
  Scene* first_ = nullptr;
};
}  // namespace

TEST_F(GameState, ManagerIsMadeWhenMissingAndASecondOneDestroysItself) {
  GameProgressManager* m = GameProgressManager::Manager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GameProgressManager::Manager(), m);
  EXPECT_TRUE(m->IsTouch);
  EXPECT_FALSE(m->IsLoading || m->IsPause || m->IsDev || m->IsAds || m->IsDiscrod || m->IsOldVersion);
  world_->step();  // start: survives scene switches
  EXPECT_TRUE(m->game_object()->survives_scene_switch());

  Scene& later = world_->create_scene("Level", 1);
  auto* second = world_->create_object("Copy", &later)->add_component<GameProgressManager>();
  // A handle turns empty when its object is destroyed, so the test can ask about the copy without
  // touching a dangling pointer.
  Handle<GameObject> second_object(second->game_object());
  world_->step();
  world_->step();
  EXPECT_FALSE(second_object);
  EXPECT_EQ(GameProgressManager::Manager(), m);
}

TEST_F(GameState, SecondControllerDestroysItselfAtCreation) {
  auto* c = controller();
  EXPECT_EQ(MainGameController::Instance(), c);
  EXPECT_TRUE(c->game_object()->survives_scene_switch());
  auto* copy = controller();
  // Only the handle is used after the step, because the copy itself is gone by then.
  Handle<GameObject> copy_object(copy->game_object());
  world_->step();
  EXPECT_FALSE(copy_object);
  EXPECT_EQ(MainGameController::Instance(), c);
}

TEST_F(GameState, GatedAutosaveWritesNothingWhileInputIsOffOrLoading) {
  controller("_p");
  auto* m = GameProgressManager::Manager();
  const auto file = dir_ / "AutoSave.save";
  // The two gates are tried one at a time: first input off with no loading, then input on while
  // loading. Either alone must stop the save.
  m->IsTouch = false;
  m->AutoSave();
  m->IsTouch = true;
  m->IsLoading = true;
  m->AutoSave();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(world_->settings().has_key("LastFileName_p"));

  // IsLoading is still true here, so the file can only come from the ungated path. It is checked
  // without settling, since this save is finished when the call returns.
  m->ImmidatlyAutoSave();  // no gate
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(world_->settings().get_string("LastFileName_p"), "AutoSave");
  // A second Settings object reads the file afresh, which shows that the value is not just held in
  // the world's memory.
  EXPECT_EQ(Settings(dir_ / "settings.json").get_string("LastFileName_p"), "AutoSave") << "kept on disk";
  EXPECT_TRUE(logged("Log: SAVE! Level: 3 Last Point: "));
  // Without the removal, the last check would pass on the file left by the immediate save.
  fs::remove(file);
  m->IsLoading = false;
  m->AutoSave();
  m->SettleAutoSave();  // written on the save writer's thread
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(GameState, AutosaveRecordsTheSceneAndKeepsTheSameRecord) {
  auto* m = GameProgressManager::Manager();  // no controller: key without prefix
  m->PlayerData().LastPoint = "Gate";
  switcher_->_CurrentScene = 12;
  m->AutoSave();
  m->SettleAutoSave();
  EXPECT_EQ(world_->settings().get_string("LastFileName"), "AutoSave");
  // Compares pointers: the last progress is the very record in use, not a copy of it.
  EXPECT_EQ(m->_LastProgressData, m->ProgressData());
  // The cast gives null when the save holds another kind of record, and the assert then stops the
  // test before any field is read.
  auto saved = std::dynamic_pointer_cast<GameProgressData>(SaveManager::Load(dir_, std::string("AutoSave")));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->LastScene, 12);
  EXPECT_EQ(saved->PlayerProgress->LastPoint, "Gate");

  // Before any switch there is no scene to name: the record keeps its own.
  switcher_->_CurrentScene = -1;
  // The 4 differs from the 12 saved above, so a leftover file from the first autosave would fail
  // the check.
  m->ProgressData()->LastScene = 4;
  m->AutoSave();
  saved = std::dynamic_pointer_cast<GameProgressData>(SaveManager::Load(dir_, std::string("AutoSave")));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->LastScene, 4);
}

TEST_F(GameState, EmptyFileNameKeepsThePreviousOne) {
  auto* m = GameProgressManager::Manager();
  EXPECT_FALSE(m->SaveFile());
  EXPECT_FALSE(m->LoadLevel());  // no name: nothing read, nothing logged
  EXPECT_TRUE(log_.typed().empty());
  // Scene 8 has an entry in the switcher's list, so loading this slot can start a switch.
  GameProgressData slot;
  slot.LastScene = 8;
  ASSERT_TRUE(SaveManager::Save(dir_, slot, "Slot1"));
  m->SetFileName("Slot1");
  // The empty name is ignored. Slot1 stays current, and LoadFromSaveFile with an empty name then
  // loads that slot.
  m->SetFileName("");
  EXPECT_EQ(m->SaveFile(), "Slot1");
  EXPECT_TRUE(m->LoadFromSaveFile(""));
  EXPECT_EQ(m->ProgressData()->LastScene, 8);
  EXPECT_EQ(switcher_->Next(), 8) << "the switch to the saved scene began";
  EXPECT_EQ(switcher_->Last(), -1);
  EXPECT_TRUE(logged("Log: Load Level: OK!"));
}

TEST_F(GameState, AFailedLoadKeepsTheRunningGame) {
  auto* m = GameProgressManager::Manager();
  // Marks the running game, so that a later save can show whether this record or an empty one was
  // kept.
  m->PlayerData().Inventory->push_back("Key");
  const auto before = m->ProgressData();
  // The length is given because the text contains zero bytes; without it the string would end at
  // the first one and the file would be empty.
  files::write_atomic(dir_ / "Broken.save", std::string("\0\1\0\0\0\1", 6));
  // A readable save of the wrong type, which gets past reading but must still be refused as
  // progress.
  PlayerSaveData not_progress("P");
  SaveManager::Save(dir_, not_progress, "Player");

  // Three ways to fail: damaged bytes, another record type and no file at all. Only the start of
  // the last log line is compared, as the rest may vary.
  struct Case {
    const char* file;
    const char* log_start;
  } cases[] = {{"Broken", "Error: Load Level: "}, {"Player", "Warning: Load Level: Player holds a PlayerSaveData"}, {"Absent", "Log: Save: "}};
  for (auto& c : cases) {
    // Cleared for each case, so that the first and last lines belong to this load alone.
    log_.clear();
    m->SetFileName(c.file);
    m->LoadFile(0);
    EXPECT_EQ(m->ProgressData(), before) << c.file;
    ASSERT_FALSE(log_.typed().empty());
    EXPECT_EQ(log_.typed().front(), "Log: >>>>>>>>>>>>>>>>>>>>>>>>> LOAD FILE");
    EXPECT_EQ(log_.typed().back().rfind(c.log_start, 0), 0u) << log_.typed().back();
  }
  // So the next autosave keeps the progress instead of an empty record.
  m->AutoSave();
  auto saved = std::dynamic_pointer_cast<GameProgressData>(SaveManager::Load(dir_, std::string("AutoSave")));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->PlayerProgress->Inventory, std::vector<SaveText>{"Key"});
}

TEST_F(GameState, RefusedSceneSwitchKeepsTheRecord) {
  auto* m = GameProgressManager::Manager();
  const auto before = m->ProgressData();
  auto other = std::make_shared<GameProgressData>();
  other->LastScene = 5;
  // Starts a switch and leaves it unfinished, which is the state that makes the next load fail.
  switcher_->LoadFromScene(8);  // a switch runs: the switcher drops the request
  EXPECT_FALSE(m->LoadGameProgressData(other));
  EXPECT_EQ(m->ProgressData(), before);
  EXPECT_FALSE(logged("Log: Load Level: OK!"));
  EXPECT_FALSE(m->LoadGameProgressData(nullptr));
  // Ends the running switch. The same record that was refused before is now accepted and becomes
  // the current one.
  switcher_->ResetLoading(8);
  EXPECT_TRUE(m->LoadGameProgressData(other));
  EXPECT_EQ(m->ProgressData(), other);
}

// Each row gives an outcome with its two flags and how often the developer and no-internet events
// must fire. Rows with zero in both columns expect no start-up step at all.
TEST_F(GameState, SignInOutcomesLeadToTheirStartUpStep) {
  auto* c = controller();
  int dev = 0, disabled = 0;
  c->onDevMode.add_listener([&] { ++dev; });
  c->onInternetDisable.add_listener([&] { ++disabled; });
  struct Case {
    SignInOutcome outcome;
    bool load_cloud, check;
    int dev, disabled;
  } cases[] = {
      {SignInOutcome::SignedIn, false, false, 1, 0},   // OnStaticLoad
      {SignInOutcome::SignedIn, true, true, 0, 0},     // LoadUserData is the designer's
      {SignInOutcome::NoNetwork, false, true, 0, 1},   // NoInternerData
      {SignInOutcome::RequestFailed, true, true, 0, 1},
      {SignInOutcome::RequestFailed, false, false, 0, 0},
      {SignInOutcome::AuthenticationFailed, false, true, 0, 0},
  };
  // OnStaticLoad raises onDevMode only in developer mode, so without this flag the first row would
  // count nothing.
  GameProgressManager::Manager()->IsDev = true;
  for (auto& k : cases) {
    // Counters and Version are reset for each row, so that one row's step cannot satisfy the next.
    dev = disabled = 0;
    c->Version = 0;
    MainGameController::ReportSignIn(k.outcome, k.load_cloud, k.check);
    EXPECT_EQ(dev, k.dev);
    EXPECT_EQ(disabled, k.disabled);
    // The sum is taken before the choice: 1 + 0 expects build 42, 0 + 0 expects the untouched 0.
    // Version thus tells whether a step ran.
    EXPECT_EQ(c->Version, k.dev + k.disabled ? 42 : 0);
  }
  EXPECT_TRUE(logged("Log: > No Internet data..."));
  EXPECT_EQ(c->CodeVersion, 9);
}

TEST_F(GameState, LoadUserDataAppliesTheRecordAfterTheAnswerArrives) {
  auto* c = controller();
  std::vector<std::string> raised;
  c->onDevMode.add_listener([&] { raised.push_back("dev"); });
  c->onOldVersion.add_listener([&] { raised.push_back("old"); });
  c->onLoadUserData.add_listener([&] { raised.push_back("user"); });
  c->onInternetEnable.add_listener([&] { raised.push_back("enable"); });
  auto* m = GameProgressManager::Manager();
  c->LoadUserData();
  // The answer is still open, so no event may fire and no server flag may be set. Version is
  // filled in already, before the wait.
  world_->run_frames(3);  // the frame loop keeps going while the call is out
  EXPECT_TRUE(raised.empty());
  EXPECT_FALSE(m->ServerData);
  EXPECT_EQ(c->Version, 42);
  RegistrationData r;
  r.IsDev = true;
  r.IsOldVersion = true;
  r.IsDiscord = true;
  r.IsTemp = true;
  // Completing the result does not by itself finish the work here; the frames that follow let the
  // waiting routine go on.
  registration_.pending.complete(r);
  world_->run_frames(2);
  // The order counts as well as the set: the developer and old-version events come before the user
  // data event, and internet-enabled comes last.
  EXPECT_EQ(raised, (std::vector<std::string>{"dev", "old", "user", "enable"}));
  EXPECT_TRUE(m->IsDev && m->IsOldVersion && m->IsDiscrod && m->IsTemp && m->ServerData);
  EXPECT_TRUE(logged("Log: >>> REG DATA IS LOADED"));
  EXPECT_TRUE(logged("Log: REG DATA > " + r.ToString()));
  EXPECT_TRUE(logged("Warning: OLD VESRION! Current: 42"));
  EXPECT_EQ(registration_.calls, 1);
}

TEST_F(GameState, LoadUserDataWithoutARecordOrWithAnError) {
  auto* c = controller();
  int enabled = 0, disabled = 0, user = 0;
  c->onInternetEnable.add_listener([&] { ++enabled; });
  c->onInternetDisable.add_listener([&] { ++disabled; });
  c->onLoadUserData.add_listener([&] { ++user; });
  auto* m = GameProgressManager::Manager();
  // Set beforehand, so that the check can see an answer without a record clearing it.
  m->IsDiscrod = true;
  // The answer is ready before the call, so a single step is enough.
  registration_.pending.complete(std::nullopt);
  c->LoadUserData();
  world_->step();
  EXPECT_FALSE(m->IsDiscrod);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(user, 0);
  EXPECT_TRUE(logged("Warning: NO DATA"));

  // A failed call leaves the flags alone and still tells the scene.
  registration_.pending = {};
  registration_.pending.fail("server error");
  m->IsDiscrod = true;
  c->LoadUserData();
  world_->step();
  EXPECT_TRUE(m->IsDiscrod);
  // Still 1 from the first half: the failed call raises the disabled event instead.
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(disabled, 1);
  EXPECT_TRUE(logged("Error: LoadUserData failed: server error"));
}

TEST_F(GameState, ExitLinksAndChat) {
  auto* c = controller();
  struct Shell : SystemShell {
    std::vector<std::string> urls;
    void open_url(const std::string& u) override { urls.push_back(u); }
  } shell;
  struct Chat : ChatNotifications {
    int sent = 0;
    void SendId() override { ++sent; }
  } chat;
  // The tokens are declared after the services they register, so they are released first when the
  // test ends.
  ServiceToken shell_token = world_->provide<SystemShell>(&shell);
  ServiceToken chat_token = world_->provide<ChatNotifications>(&chat);
  c->OnExit();
  c->OpenWebSite();
  c->OnSendId();
  EXPECT_TRUE(logged("Log: On EXit in MAIN GAME CONTROLLER"));
  EXPECT_TRUE(logged("Log: START EXIT GAME")) << "the switcher's exit waits for switching";
  EXPECT_EQ(shell.urls, std::vector<std::string>{"https://example.org/game"});
  EXPECT_EQ(chat.sent, 1);
}

// Content reaches the switch by its operations' names only.
TEST_F(GameState, SecretCodeSwitchesDeveloperModeByDesignerCall) {
  auto* m = GameProgressManager::Manager();
  auto* code = world_->create_object("Code", first_)->add_component<SecretCode>();
  // Finds the type and its operations by text, as content does, so renaming either one breaks this
  // test.
  const TypeInfo* type = registry::find("SecretCode");
  ASSERT_NE(type, nullptr);
  type->op("DevOn")->call(*code, Argument{});
  EXPECT_TRUE(m->IsDev);
  int dev_mode = 0;
  auto* c = controller();
  c->onDevMode.add_listener([&] { ++dev_mode; });
  c->OnStaticLoad();
  EXPECT_EQ(dev_mode, 1) << "start-up sees the switch";
  type->op("DevOff")->call(*code, Argument{});
  EXPECT_FALSE(m->IsDev);
  // With the flag off again the same call raises nothing, and the count stays at 1.
  c->OnStaticLoad();
  EXPECT_EQ(dev_mode, 1);
}

TEST_F(GameState, CheckOldVersionTellsOnEveryEnable) {
  auto* m = GameProgressManager::Manager();
  auto* obj = world_->create_object("Checker", first_);
  // Inactive before the component is added, so the first enable happens only after both listeners
  // are in place.
  obj->set_active(false);
  auto* check = obj->add_component<CheckOldVersion>();
  int old_count = 0, current = 0;
  check->OnOldVersion.add_listener([&] { ++old_count; });
  check->OnCurrentVersion.add_listener([&] { ++current; });
  obj->set_active(true);
  obj->set_active(false);
  // Changed while the object is off. The first enable reported the current version, and the second
  // must read the flag again and report the old one.
  m->IsOldVersion = true;
  obj->set_active(true);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(old_count, 1);
}

TEST_F(GameState, NullCheckerStopsAtTheFirstMissingObject) {
  auto* a = world_->create_object("A", first_);
  auto* gone = world_->create_object("Gone", first_);
  Handle<GameObject> gone_handle(gone);
  world_->destroy(gone);
  // The step carries out the destruction; after it the handle refers to nothing.
  world_->step();
  EXPECT_TRUE(NullChecker::Check({}));
  EXPECT_TRUE(NullChecker::Check({HandleBase(a)}));
  EXPECT_TRUE(log_.typed().empty());
  // Two of the three entries are missing, but one log line is expected, since the check ends at
  // the first. An empty list, as above, counts as passed.
  EXPECT_FALSE(NullChecker::Check({HandleBase(a), gone_handle, HandleBase(nullptr)}));
  ASSERT_EQ(log_.typed().size(), 1u);
  EXPECT_EQ(log_.typed()[0], "Exception: ArgumentNullException: An object in the Check method is null. (Parameter 'obj')");

  log_.clear();
  Handle<TimeSlow> none;
  EXPECT_FALSE(NullChecker::ComponetCheck(none));
  // Passing the owner adds its name to the message. The type name comes from the handle's type, so
  // it is known even though the handle is empty.
  EXPECT_FALSE(NullChecker::ComponetCheck(none, a));
  EXPECT_TRUE(NullChecker::ComponetCheck(Handle<TimeSlow>(a->add_component<TimeSlow>())));
  EXPECT_EQ(log_.typed(), (std::vector<std::string>{"Error: Component of type TimeSlow is missing.",
                                               "Error: Component of type TimeSlow is missing on the object A."}));
}

TEST_F(GameState, DelayedExecutionWaitsScaledTimeAndCallsOnce) {
  auto* host = world_->create_object("Host", first_)->add_component<TimeSlow>();
  // The component applies this scale to the world's time, which slows the delay as well.
  host->timeScale = 0.5f;
  std::vector<int> got;
  host->start_routine(CourutinesInvoke::DelayedExecution(
      1.0f, [&](const std::vector<std::any>& args) { got.push_back(std::any_cast<int>(args.at(0))); }, {std::any(7)}));
  world_->run_frames(90);  // 1.5 real seconds at half speed: 0.75 s of game time
  EXPECT_TRUE(got.empty());
  // At 60 frames a second, 130 frames are about 2.17 real seconds, or 1.08 s of game time, just
  // past the delay of 1.
  world_->run_frames(40);
  EXPECT_EQ(got, std::vector<int>{7});
  // Well over another full delay of game time passes, so a repeating call would show up as a
  // second 7.
  world_->run_frames(200);
  EXPECT_EQ(got, std::vector<int>{7});
}

TEST_F(GameState, TimeSlowPauseHoldsAndASecondPauseIsHarmless) {
  auto* t = world_->create_object("Time", first_)->add_component<TimeSlow>();
  t->timeScale = 0.8f;
  world_->step();
  EXPECT_FLOAT_EQ(world_->time().time_scale(), 0.8f);
  t->Pause();
  world_->run_frames(3);  // the per-frame write does not end the pause
  EXPECT_EQ(world_->time().time_scale(), 0.0f);
  // One Resume ends both pauses. The scale must return to 0.8, not to the 0 that was in force when
  // the second Pause came.
  t->Pause();
  t->Resume();
  world_->step();
  EXPECT_FLOAT_EQ(world_->time().time_scale(), 0.8f);
  EXPECT_FALSE(t->paused());
}
