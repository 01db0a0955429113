/*
 * Drives the game's analytics sources inside a real world and compares what they leave in the
 * journal with exact strings. Events arrive by two routes: callback lists raised by the ad, key
 * and config statics end up on the "firebase" channel, while calls on the manager end up on the
 * "platform" channel. Both routes append to the same pending list, so a test notes its length,
 * triggers something and reads only the entries added after that mark. The fixture keeps the
 * network offline so that entries stay put; the one test that needs a signed-in player turns it on
 * again.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/fault_server.h"
#include "core/game_progress_manager.h"
#include "economy/ad_adapters.h"
#include "economy/key_static.h"
#include "inventory/item.h"
#include "inventory/item_container.h"
#include "online/analytics_manager.h"
#include "online/backend_session.h"
#include "online/discord.h"
#include "online/remote_settings.h"
#include "online_fixture.h"
#include "platform/services/analytics.h"
#include "scenes/scene_list.h"
#include "scenes/scene_manipulator.h"

using namespace lantern;
using namespace lantern::testing;
using nlohmann::json;

namespace {

// Builds the scene manipulator, the analytics manager and the Firebase component in the test
// scene. The raw pointers refer to components of world objects, so they are usable only while
// those objects exist.
class AnalyticsChannels : public OnlineWorld {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    network_settings(*world_).offline = true;  // events stay in the journal for the test to read
    running_.emplace(*world_);
    scenes_ = world_->create_object("Scenes", scene_)->add_component<SceneManipulator>();
    GameObject* o = world_->create_object("Analytics", scene_);
    manager_ = o->add_component<AnalyticsManager>();
    firebase_ = o->add_component<FirebaseAnalityc>();
    // One step is run before the test body, so start-up events are already pending; tests
    // therefore measure from recorded() and not from zero.
    world_->step();
  }
  void TearDown() override {
    // The scope was built on *world_, so it has to end before the base teardown runs.
    running_.reset();
    OnlineWorld::TearDown();
  }
  // "channel name params" of each event recorded after `from`.
  std::vector<std::string> events(std::size_t from = 0) {
    std::vector<std::string> out;
    const auto& p = AnalyticsService::of(*world_).pending();
    // `from` is a position in the pending list, not a sequence number, so it fits only while
    // nothing is removed from the front. An entry with empty params gives "firebase Hall";
    // otherwise the compact JSON follows, as in `firebase post_score {"score":-2}`. The JSON
    // library sorts object keys, which is why the expected text has "NameItem" before
    // "level_index", whatever order the sender used.
    for (std::size_t i = from; i < p.size(); ++i)
      out.push_back(p[i]["channel"].get<std::string>() + " " + p[i]["name"].get<std::string>() +
                    (p[i]["params"].empty() ? "" : " " + p[i]["params"].dump()));
    return out;
  }
  // Taken before an action, this is the mark to pass to events() afterwards.
  std::size_t recorded() { return AnalyticsService::of(*world_).pending().size(); }

  // Optional, because it can be built only once the base SetUp has made the world and must be
  // ended by hand in TearDown.
  std::optional<World::RunningScope> running_;
  SceneManipulator* scenes_ = nullptr;
  AnalyticsManager* manager_ = nullptr;
  FirebaseAnalityc* firebase_ = nullptr;
};

// firebaseInit is left unset here. The six raises must add no event, yet the two load results
// still write their log line, while the show result and the scene name log nothing.
TEST_F(AnalyticsChannels, FirebaseRecordsNothingUntilReadyButTheLoadLinesStillAppear) {
  StaticAdmob& admob = StaticAdmob::of(*world_);
  KeyStatic& keys = KeyStatic::of(*world_);
  const std::size_t start = recorded();  // the component's game start
  admob.InterstisLoadedAdSuccess.invoke();
  admob.InterstisLoadedAdFail.invoke();
  admob.InterstisShowSuccess.invoke();
  keys.KeyUsedScene.invoke();
  keys.UpdateCoinOneAttempt.invoke(2);
  keys.KeyLoadSceneAsync.invoke(3);
  EXPECT_TRUE(events(start).empty());
  EXPECT_EQ(count("FIREBASE: >>> Interstis_LoadedAdSuccess"), 1u);
  EXPECT_EQ(count("FIREBASE: >>> Interstis_LoadedAdFai"), 1u);
  EXPECT_EQ(count(">> Firebase Event -> Interstis_ShowSucces"), 0u);
  EXPECT_EQ(count_starting("FIREBASE SCENE NAME"), 0u);
}

TEST_F(AnalyticsChannels, EachSourceEventBecomesItsFirebaseEvent) {
  // The flag is raised after the component has started, so readiness has to be noticed later than
  // start-up for the rows below to pass.
  FirebaseStatic::of(*world_).firebaseInit = true;
  StaticAdmob& admob = StaticAdmob::of(*world_);
  AppodealStatic& appodeal = AppodealStatic::of(*world_);
  KeyStatic& keys = KeyStatic::of(*world_);
  FirebaseStatic& config = FirebaseStatic::of(*world_);
  // Expected names are written out in full because they can't be derived from the members:
  // RewarderLoadedAdSuccess must arrive as Rewarded_LoadedAdSuccess. They are compared letter for
  // letter, so changing a spelling on one side alone fails its row.
  const struct {
    CallbackList* source;
    const char* name;
  } plain[] = {
      {&keys.AppodealEnable, "Enable_Appodeal"},
      {&keys.AdmobEnable, "Enable_AdMob"},
      {&keys.KeyUsedScene, "Coin_Used_Scene"},
      {&keys.KeyUsedMainHelp, "Coin_Used_MainHelp"},
      {&keys.KeysShowWindowsNoAds, "Coin_KeysShowWindows_NoAds"},
      {&keys.KeysShowWindowsGetCoin, "Coin_ShowWindows_GetCoin"},
      {&keys.KeysClickOnGetCointConfirm, "Coin_ClickOnGetCointConfirm"},
      {&keys.KeysNoAdsAfterGetCoin, "Coin_NoAdsAfterConfirm"},
      {&admob.RewarderStartLoaded, "Rewarded_StartLoaded"},
      {&admob.RewarderLoadedAdSuccess, "Rewarded_LoadedAdSuccess"},
      {&admob.RewarderLoadedAdFail, "Rewarded_LoadedAdFail"},
      {&admob.RewardedShowSuccess, "Rewarded_ShowSuccess"},
      {&admob.RewardedClicked, "Rewarded_Clicked"},
      {&admob.RewardedCloseAdsSucces, "Rewarded_CloseAdsSucces"},
      {&admob.RewardedOpenAdsFail, "Rewarded_OpenAdsFail"},
      {&admob.InterstisStartLoaded, "Interstis_StartLoaded"},
      {&admob.InterstisLoadedAdSuccess, "Interstis_LoadedAdSuccess"},
      {&admob.InterstisLoadedAdFail, "Interstis_LoadedAdFail"},
      {&admob.InterstisShowSuccess, "Interstis_ShowSuccess"},
      {&admob.InterstisClicked, "Interstis_Clicked"},
      {&admob.InterstisCloseAdsSucces, "Interstis_CloseAdsSucces"},
      {&admob.InterstisOpenAdsFail, "Interstis_OpenAdsFail"},
      {&appodeal.AppodealInitEvent, "Appodeal_Init"},
      {&appodeal.AppodealRewarderLoaded, "Appodeal_Rewarder_Loaded"},
      {&appodeal.AppodealRewarderFailLoaded, "Appodeal_Rewarder_FailLoaded"},
      {&appodeal.AppodealRewarderShow, "Appodeal_Rewarder_Show"},
      {&appodeal.AppodealRewarderShowFail, "Appodeal_Rewarder_ShowFail"},
      {&appodeal.AppodealRewarderFinish, "Appodeal_Rewarder_Finish"},
      {&appodeal.AppodealInterStishLoaded, "Appodeal_Inter_Loaded"},
      {&appodeal.AppodealInterStishFailLoaded, "Appodeal_Inter_FailLoaded"},
      {&appodeal.AppodealInterStishShow, "Appodeal_Inter_Show"},
      {&appodeal.AppodealInterStishShowFail, "Appodeal_Inter_ShowFail"},
      {&appodeal.AppodealInterStishFinihsh, "Appodeal_Inter_Finihsh"},
      {&config.Config_Success, "Config_Seccess"},
      {&config.Config_Failure, "Config_Fail"},
      {&config.Config_Cancel, "Config_Cancel"},
  };
  for (const auto& c : plain) {
    // A fresh mark for each row makes the one-element comparison strict: a missing event, a
    // doubled one or one under another name all fail.
    const std::size_t from = recorded();
    c.source->invoke();
    EXPECT_EQ(events(from), std::vector<std::string>{std::string("firebase ") + c.name});
  }
  // These two callbacks carry an argument. The bool picks one of two event names and adds no
  // params, while the coin change becomes a param and keeps its minus sign.
  const std::size_t from = recorded();
  keys.CheckAdsEnable.invoke(true);
  keys.CheckAdsEnable.invoke(false);
  keys.UpdateCoinOneAttempt.invoke(-2);
  EXPECT_EQ(events(from),
            (std::vector<std::string>{"firebase Enable_CheckAds_Enable", "firebase Enable_CheckAds_Disable",
                                      R"(firebase post_score {"score":-2})"}));
  // The table raised InterstisShowSuccess once, so its log line appears once; before readiness the
  // same raise logged nothing.
  EXPECT_EQ(count(">> Firebase Event -> Interstis_ShowSucces"), 1u);
  // Gone with its object: a later raise reaches nothing.
  world_->destroy(firebase_->game_object());
  // The step lets the removal take effect before the raise. KeyUsedScene added one event in the
  // table above, so an unchanged count now means the handler is gone.
  world_->step();
  const std::size_t after = recorded();
  keys.KeyUsedScene.invoke();
  EXPECT_EQ(recorded(), after);
}

TEST_F(AnalyticsChannels, ASceneLoadNamesTheSceneWithUnderscoresCutToEightCharacters) {
  FirebaseStatic::of(*world_).firebaseInit = true;
  // Spaces turn into underscores and the cut counts characters, not bytes. "Dark Forest Lake"
  // becomes "Dark_Forest_Lake" and then "Dark_For". "Тёмный_л" is also eight characters but takes
  // 15 bytes in UTF-8, so a cut after eight bytes would leave only four letters.
  const struct {
    const char* scene;
    const char* cut;
  } cases[] = {{"Dark Forest Lake", "Dark_For"}, {"Hall", "Hall"}, {"Тёмный лес у реки", "Тёмный_л"}};
  for (const auto& c : cases) {
    auto ref = std::make_shared<scenes::SceneReference>();
    ref->set_name(c.scene);
    // The reference must be in place before the raise, since the event name comes from the current
    // scene and not from the callback's argument.
    scenes_->_currentSceneReference = ref;
    const std::size_t from = recorded();
    // One raise records two events in this order: level_up with the argument as level, then an
    // event named after the scene.
    KeyStatic::of(*world_).KeyLoadSceneAsync.invoke(5);
    EXPECT_EQ(events(from),
              (std::vector<std::string>{R"(firebase level_up {"level":5})", std::string("firebase ") + c.cut}));
    EXPECT_EQ(count(std::string("FIREBASE SCENE NAME: ") + c.cut), 1u);
  }
  // Text shorter than the limit comes back whole, without padding.
  EXPECT_EQ(cut_characters("ab", 8), "ab");
}

TEST_F(AnalyticsChannels, ProgressGoesToThePlatformChannelWithTheLevel) {
  // This value is the level_index expected below, except where TimeLevel passes its own level 2
  // and the game total carries no level.
  scenes_->_CurrentScene = 4;
  auto key = std::make_shared<Item>();
  key->_Name = "Key";
  auto event = std::make_shared<GameEvent>();
  event->set_name("DoorOpened");
  const std::size_t from = recorded();
  manager_->OnStartNewGame();
  manager_->OnResumeGame();
  manager_->OnMainMenuExitToHome();
  manager_->OnAddingItemAnalitic(*key);
  manager_->OnRemoveItemAnalitic(*key);
  // This call goes through the world's Analytics service instead of the manager, yet the event
  // must carry the same level.
  world_->get<Analytics>().InteractiveObjectInvoke("Lamp_36");
  manager_->StartLevel();
  manager_->CompletedLevel();
  // 12.5 and 3.5 have exact binary forms, so the float arguments print in the JSON without
  // rounding digits.
  manager_->CompleteGame(12.5f);
  manager_->TimeLevel(3.5f, 2);
  manager_->LogEvent(*event);
  manager_->LogEvent("Custom");
  // The last two calls must record nothing: the expected list ends with "Custom".
  manager_->OnMainMenuClick();
  manager_->OnMainMenuContiniue();
  EXPECT_EQ(events(from), (std::vector<std::string>{
                              "platform game_start",
                              "platform ResumeGame",
                              R"(platform level_quit {"level_index":4})",
                              R"(platform AddItem {"NameItem":"Key","level_index":4})",
                              R"(platform RemoveItem {"NameItem":"Key","level_index":4})",
                              R"(platform InteractiveObject {"Name":"Lamp_36","level_index":4})",
                              R"(platform level_start {"level_index":4})",
                              R"(platform level_complete {"level_index":4})",
                              R"(platform game_over {"level_index":4})",
                              R"(platform GameCompleted {"totalTimeGame":12.5})",
                              R"(platform GameCompleted {"level_index":2,"totalTimeLevel":3.5})",
                              R"(platform DoorOpened {"level_index":4})",
                              R"(platform Custom {"level_index":4})",
                          }));
}

TEST_F(AnalyticsChannels, StartLevelInSceneZeroSendsNoChatAndAHeldItemReportsNothing) {
  BackendSession::of(*world_);
  auto* state = world_->create_object("State", scene_)->add_component<GameProgressManager>();
  state->IsDiscrod = true;
  auto* chat = world_->create_object("Discord", scene_)->add_component<DiscordManager>();
  // Undoes the fixture's offline setting, because the sign-in below has to reach the local server.
  network_settings(*world_).offline = false;
  world_->step();
  // A signed-in player: the chat only talks about one.
  {
    FaultServer server(signs_in_as_p7);
    point_at(server.url());
    bool done = false;
    BackendSession::of(*world_).sign_in([&](const SignInResult&) { done = true; });
    // Sign-in finishes through its callback while run_until drives the world; going on without it
    // would make the scene 0 check pass for the wrong reason.
    ASSERT_TRUE(run_until([&] { return done; }, 50));
    scenes_->_CurrentScene = 0;
    manager_->StartLevel();
    // Scene 0 still records level_start but starts no chat message. The same call in scene 1 must
    // set the flag at once, which shows that the scene number made the difference.
    EXPECT_FALSE(chat->isSendingMessage);
    EXPECT_EQ(events().back(), R"(platform level_start {"level_index":0})");
    scenes_->_CurrentScene = 1;
    manager_->StartLevel();
    EXPECT_TRUE(chat->isSendingMessage);
    // Requests still under way are drained and the address is cleared while the server exists,
    // because it is destroyed at the end of this block.
    run_until([&] { return HttpClient::of(*world_).in_flight() == 0; }, 50);
    point_at("");
  }
  auto* bag = world_->create_object("Bag", scene_)->add_component<ItemContainer>();
  auto key = std::make_shared<Item>();
  key->_Name = "Key";
  bag->AddItem(key);
  // Marked after the first add, so adding the same item again must leave the count as it is.
  const std::size_t held = recorded();
  bag->AddItem(key);
  EXPECT_EQ(recorded(), held);
  // held - 1 is the position of the newest entry, so this reads just the event of the first add,
  // with level 1 from the scene set above.
  EXPECT_EQ(events(held - 1), std::vector<std::string>{R"(platform AddItem {"NameItem":"Key","level_index":1})"});
}

TEST_F(AnalyticsChannels, ASecondManagerRemovesItself) {
  GameObject* second = world_->create_object("Analytics2", scene_);
  second->add_component<AnalyticsManager>();
  // Two steps give the newcomer time to start and then to be removed, so that find() no longer
  // sees it.
  world_->step();
  world_->step();
  EXPECT_EQ(AnalyticsManager::instance(), manager_);
  EXPECT_EQ(world_->find("Analytics2"), nullptr);
  // Its start recorded no second game start.
  std::size_t starts = 0;
  // Each comparison adds 0 or 1. The single match comes from the fixture's own manager, as this
  // test never calls OnStartNewGame.
  for (const auto& e : events()) starts += e == "platform game_start";
  EXPECT_EQ(starts, 1u);
}

}  // namespace
