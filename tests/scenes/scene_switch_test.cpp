// Scene switching driven frame by frame: requests, the fade wait, the three
// loading paths with their percentages, and the failures that must not hang
// the game or charge for a scene that never loaded.
#include <algorithm>

#include "scenes_fixture.h"

namespace lantern::testing {
namespace {

using Switch = ScenesFixture;

TEST_F(Switch, WaitsForTheFadeThenLoadsFromTheCatalogueWithinItsPercentages) {
  state->IsAds = true;
  m->LoadFromScene(2);
  EXPECT_TRUE(logged("Log: >>> Loading ...Get Scene: 2 - autoStart: False, IsReady: False"));
  EXPECT_EQ(raised, std::vector<std::string>{"Wait"});
  world.run_frames(30);  // no fade, no load
  EXPECT_TRUE(m->Loading.running());
  EXPECT_TRUE(loaded("MenuMarker"));
  // No scene has been opened through the manipulator yet: the fixture opened the menu directly, so
  // Current is -1.
  EXPECT_EQ(m->Current(), -1);

  // This call plays the part of the finished fade. The switch has stayed in its wait for 30 frames
  // and goes on to Loading only after it.
  m->EnableSwitching();
  int activated_at = -1;
  for (int i = 0; i < 100 && m->Loading.running(); ++i) {
    world.step();
    percents.push_back(loading->percent);
    // Both percents and activated_at count the frames of this loop, so activated_at is also the
    // index of the percentage shown when the L2 marker first appeared. This holds because nothing
    // was added to percents before.
    if (activated_at < 0 && loaded("L2Marker")) activated_at = i;
  }
  ASSERT_FALSE(m->Loading.running());
  // At least one percentage must come before the activation. With 0 the check below would pass on
  // an empty range, and with -1 the range would be invalid.
  ASSERT_GE(activated_at, 1);
  EXPECT_TRUE(std::all_of(percents.begin(), percents.begin() + activated_at, [](int p) { return p >= 0 && p <= 99; }));
  EXPECT_EQ(percents.back(), 100);  // the scene-loaded notification
  EXPECT_EQ(text->text(), "100 %");
  EXPECT_FALSE(loaded("MenuMarker"));
  EXPECT_EQ(raised, (std::vector<std::string>{"Wait", "Loading", "NewLevel"}));
  EXPECT_EQ(m->Current(), 2);
  EXPECT_EQ(m->Last(), -1);
  EXPECT_EQ(m->CurrentSceneReference()->id, 2);
  EXPECT_FALSE(m->IsReady);
  EXPECT_EQ(ads.charged, std::vector<int>{2});
  EXPECT_EQ(world.get<SceneSwitching>().current_scene_id(), 2);
}

TEST_F(Switch, TheFastRequestDoesNotWaitAndTheSecondRequestOfAFrameChangesNothing) {
  // The fast request sets IsReady itself, so Wait and Loading are both raised inside this call,
  // before a frame has run, where the plain request above stops after Wait.
  m->LoadFromSceneAutoStartFast(1);
  m->LoadFromSave(2);  // same frame: dropped whole
  EXPECT_TRUE(logged("Log: LoadFromSave Scene: 2, isReady: True"));
  EXPECT_EQ(count_logs_starting("Log: >>> Loading"), 1);
  EXPECT_EQ(m->Next(), 1);
  EXPECT_EQ(m->Last(), -1);
  EXPECT_TRUE(m->IsReady);
  EXPECT_TRUE(m->_autoStart);
  EXPECT_EQ(raised, (std::vector<std::string>{"AutoStart", "Wait", "Loading"}));
  run_switch(20);
  EXPECT_FALSE(m->Loading.running());
  EXPECT_TRUE(loaded("L1Marker"));
  EXPECT_FALSE(m->_autoStart);
  EXPECT_TRUE(ads.charged.empty());  // ads are off

  // Idle again: the next request goes through, and a save-start leaves -1 behind.
  EXPECT_TRUE(m->LoadFromSave(2));
  EXPECT_EQ(m->Last(), -1);
  m->EnableSwitching();
  run_switch();
  EXPECT_TRUE(loaded("L2Marker"));
  EXPECT_EQ(m->Last(), -1);
}

TEST_F(Switch, ADroppedDeveloperJumpDoesNotSkipTheRunningSwitchsFade) {
  m->LoadFromScene(1);
  // An accepted jump copies its second argument into Last and does not wait for the fade, as the
  // editor test shows. If this dropped one changed the state before being refused, Last would be 0
  // or IsReady true, and scene 1 would load during the 20 frames below.
  m->LoadDevScene(2, 0);
  EXPECT_FALSE(m->IsReady);
  EXPECT_FALSE(m->_autoStart);
  EXPECT_EQ(m->Last(), -1);
  EXPECT_EQ(m->Next(), 1);
  world.run_frames(20);
  EXPECT_TRUE(loaded("MenuMarker"));  // still waiting for the fade
  m->EnableSwitching();
  run_switch();
  EXPECT_TRUE(loaded("L1Marker"));
}

TEST_F(Switch, LoadingASaveThroughTheGameStateSetsLastSceneToMinusOne) {
  m->LoadFromSceneAutoStartFast(1);
  run_switch();
  ASSERT_EQ(m->Current(), 1);
  ASSERT_EQ(m->Last(), -1);
  // The second switch moves Last from -1 to 1. Without it the -1 expected after loading the save
  // could be a value left from the start.
  m->LoadFromSceneAutoStartFast(2);
  run_switch();
  ASSERT_EQ(m->Last(), 1);

  auto record = std::make_shared<GameProgressData>(SceneList{});
  record->LastScene = 1;
  ASSERT_TRUE(state->LoadGameProgressData(record));
  EXPECT_EQ(m->Last(), -1);
  EXPECT_EQ(m->Next(), 1);
  // A second load while that switch runs is refused and keeps the record.
  auto other = std::make_shared<GameProgressData>(SceneList{});
  other->LastScene = 2;
  // The refusal has to be known before the record is replaced: otherwise the progress of scene 2
  // would be played in scene 1, which the running switch is about to show.
  EXPECT_FALSE(state->LoadGameProgressData(other));
  EXPECT_EQ(state->ProgressData(), record);
  EXPECT_EQ(m->Next(), 1);
  m->EnableSwitching();
  run_switch();
  EXPECT_TRUE(loaded("L1Marker"));
  EXPECT_EQ(m->Last(), -1);
}

TEST_F(Switch, AnIdWithoutAnEntryIsAContentErrorAndTheSceneGoesOn) {
  m->LoadFromSceneAutoStartFast(1);
  run_switch();
  const std::size_t raised_before = raised.size();
  m->LoadFromScene(42);
  EXPECT_TRUE(logged("Error: Scene with ID 42 not found in the SceneList"));
  EXPECT_FALSE(m->Loading.running());
  EXPECT_EQ(raised.size(), raised_before);  // nothing raised for the bad request
  EXPECT_EQ(m->Next(), 1);
  EXPECT_EQ(m->Last(), -1);
  world.run_frames(5);
  EXPECT_TRUE(loaded("L1Marker"));
  EXPECT_EQ(m->Current(), 1);
}

TEST_F(Switch, TheEditorPathLoadsFromTheCatalogueAndDoesNotHang) {
  m->loadBundleFromEditor = true;   // as shipped by default
  m->LoadDevScene(3, 2);           // a pack scene, not addressable
  // loadBundleFromEditor sends entry 3 down the catalogue path, although it holds just a bundle
  // name and the catalogue lists Menu, L1 and L2. The limit of 200 frames turns an endless wait
  // into a failed check.
  run_switch(200);
  EXPECT_FALSE(m->Loading.running());
  EXPECT_EQ(m->Last(), 2);
  // The pack scene has no catalogue entry: the switch ends, the menu stays.
  EXPECT_TRUE(loaded("MenuMarker"));
  EXPECT_EQ(m->Current(), -1);
  m->LoadDevScene(1, 0);  // later requests are not dropped
  EXPECT_TRUE(m->Loading.running());
  run_switch();
  EXPECT_TRUE(loaded("L1Marker"));
}

TEST_F(Switch, AssetPackPathDownloadsBelowFiftyThenLoadsTheBundleAndEndsAtAHundred) {
  state->IsAds = true;
  world.settings().set_float("AssetDelivery.DownloadSeconds", 3);
  m->LoadFromSceneAutoStartFast(3);
  world.step();
  // _CurrentScene follows the request as soon as it is made.
  for (int i = 0; i < 5; ++i) world.step();
  // The fast request has passed the wait, so Current is already 3 while P3 still downloads. A
  // failed load has to undo this, which the test on broken packs checks.
  EXPECT_EQ(m->Current(), 3);
  std::vector<int> download, bundle;
  bool bundle_phase = false;
  for (int i = 0; i < 2000 && m->Loading.running(); ++i) {
    world.step();
    // The log keeps its entries, so the flag stays set once this message has appeared. It is
    // tested after the step, so the frame that writes the message counts as the bundle phase.
    if (logged("Log: Before Start Load from Asset Bundle")) bundle_phase = true;
    (bundle_phase ? bundle : download).push_back(loading->percent);
  }
  ASSERT_FALSE(download.empty());
  EXPECT_TRUE(std::all_of(download.begin(), download.end(), [](int p) { return p >= 1 && p <= 50; }));
  EXPECT_GE(*std::max_element(download.begin(), download.end()), 40);
  ASSERT_FALSE(bundle.empty());
  // The bundle phase starts from 50 and stays below 100 until the scene has loaded.
  const auto first_full = std::find(bundle.begin(), bundle.end(), 100);
  // If 100 never came, first_full would be the end and both range checks could still pass; the
  // later check of percent against 100 covers that case.
  EXPECT_TRUE(std::all_of(bundle.begin(), first_full, [](int p) { return p >= 50 && p <= 99; }))
      << ::testing::PrintToString(bundle);
  EXPECT_TRUE(std::all_of(first_full, bundle.end(), [](int p) { return p == 100; }));
  EXPECT_TRUE(logged("Warning: DOOOOONEEEE"));
  EXPECT_TRUE(logged("Log: >>> Google Play -> LoadSceneFromAssetBundleP3"));
  EXPECT_TRUE(loaded("P3Marker"));
  EXPECT_EQ(loading->percent, 100);
  EXPECT_EQ(ads.charged, std::vector<int>{3});
  EXPECT_EQ(m->Current(), 3);
}

TEST_F(Switch, TheBundlePhaseSettlesAtNinetySixWhileTheSceneIsStillLoading) {
  m->LoadFromSceneAutoStartFast(3);
  for (int i = 0; i < 2000 && !logged("Warning: >>> Google Play -> Get Ready Before load"); ++i) world.step();
  ASSERT_TRUE(m->Loading.running());
  // The manipulator still runs without the content system, so the percentage moves by time alone:
  // at least 60 after 0.3 s, then 96, where it holds until the scene is there.
  world.remove_system(content.get());  // the scene load stands still
  world.run_seconds(0.3);
  EXPECT_GE(loading->percent, 60);
  world.run_seconds(6);
  EXPECT_EQ(loading->percent, 96);
  EXPECT_FALSE(loaded("P3Marker"));
  world.add_system(content.get());
  run_switch();
  EXPECT_TRUE(loaded("P3Marker"));
  EXPECT_EQ(loading->percent, 100);
}

TEST_F(Switch, WaitingForWifiAsksForTheMobileNetworkAndLogsARefusal) {
  world.settings().set_int("AssetDelivery.WaitForWifi", 1);
  world.settings().set_string("AssetDelivery.CellularAnswer", "Denied");
  m->LoadFromSceneAutoStartFast(3);
  for (int i = 0; i < 200; ++i) world.step();
  EXPECT_TRUE(logged("Log: >>> Google Play -> Request status: WaitingForWifi, err: NoError"));
  EXPECT_TRUE(m->Loading.running());
  EXPECT_LT(loading->percent, 50);
  EXPECT_FALSE(loaded("P3Marker"));
  // The refusal did not end the switch, so lifting the wait lets the same request finish without a
  // new one.
  world.settings().set_int("AssetDelivery.WaitForWifi", 0);  // Wi-Fi is back
  run_switch();
  EXPECT_TRUE(loaded("P3Marker"));

  // An accepted dialog lets the download go on over the mobile network.
  world.settings().set_int("AssetDelivery.WaitForWifi", 1);
  world.settings().set_string("AssetDelivery.CellularAnswer", "Accepted");
  const int refusals = count_logs_starting("Log: >>> Google Play -> Request status");
  // Scene 3 is the current one by now. Leaving it for scene 1 makes the Current of 3 below the
  // result of the second request.
  m->LoadFromSceneAutoStartFast(1);
  run_switch();
  m->LoadFromSceneAutoStartFast(3);
  run_switch();
  EXPECT_FALSE(m->Loading.running());
  EXPECT_EQ(m->Current(), 3);
  EXPECT_EQ(count_logs_starting("Log: >>> Google Play -> Request status"), refusals);
}

TEST_F(Switch, AMissingOrEmptyPackEndsTheSwitchWithoutChargingAndKeepsTheSceneShown) {
  state->IsAds = true;
  m->LoadFromSceneAutoStartFast(2);
  run_switch();
  ads.charged.clear();
  struct Case {
    int id;
    const char* warning;
  };
  for (const Case& c : {Case{5, "Warning: AssetBundle is not loaded."}, Case{4, "Warning: No scenes found in the AssetBundle."}}) {
    SCOPED_TRACE(c.id);
    m->LoadFromSceneAutoStartFast(c.id);
    run_switch();
    EXPECT_FALSE(m->Loading.running());
    EXPECT_TRUE(logged(c.warning));
    EXPECT_TRUE(loaded("L2Marker"));
    // Current had moved to the requested id and must return to 2, the scene still shown. IsReady,
    // set by the fast request, is cleared on failure too; left true, it would let the next plain
    // request skip its fade.
    EXPECT_EQ(m->Current(), 2);
    EXPECT_EQ(m->CurrentSceneReference()->id, 2);
    EXPECT_TRUE(ads.charged.empty());
    EXPECT_EQ(loading->percent, 100);
    EXPECT_FALSE(m->IsReady);
  }
  m->LoadFromSceneAutoStartFast(1);  // switching still works
  run_switch();
  EXPECT_TRUE(loaded("L1Marker"));
}

TEST_F(Switch, AnEntryWithoutAnAddressableSceneEndsTheSwitchAtOnce) {
  state->IsAds = true;
  // Entry 6 asks for the addressable path but gives no sceneAssetReference key. That is known
  // without loading, so the switch ends inside this call and no frame is run before the checks.
  m->LoadFromSceneAutoStartFast(6);
  EXPECT_TRUE(logged("Warning: SceneManipulator: scene 6 was not loaded (its entry names no addressable scene); scene -1 goes on"));
  EXPECT_FALSE(m->Loading.running());
  EXPECT_FALSE(m->IsReady);
  EXPECT_FALSE(m->_autoStart);
  EXPECT_EQ(m->Current(), -1);
  EXPECT_TRUE(ads.charged.empty());
  m->LoadFromSceneAutoStartFast(1);
  run_switch();
  EXPECT_TRUE(loaded("L1Marker"));
}

TEST_F(Switch, ThePackNameCannotLeaveThePacksFolder) {
  AssetDeliveryError e = AssetDeliveryError::NoError;
  // The folder scenes exists beside AssetPacks in the fixture's tree, so the refusal comes from
  // the name and not from an absent folder.
  EXPECT_FALSE(AssetDelivery::of(world).open_pack("../scenes", &e));
  EXPECT_EQ(e, AssetDeliveryError::AssetPackUnavailable);
  EXPECT_FALSE(AssetDelivery::of(world).open_pack("", &e));
  EXPECT_TRUE(AssetDelivery::of(world).open_pack("P3", &e));
}

TEST_F(Switch, TheLoadingScreenShowsOnlyAfterTheFirstSwitch) {
  GameObject* screen = loading->loadingScreen.get();
  loading->SetPercent(42);
  EXPECT_EQ(text->text(), "42 %");
  loading->OnStartLoading();
  EXPECT_EQ(loading->percent, 0);
  EXPECT_EQ(text->text(), "0 %");
  // The percentage is reset on the first call as well, but the screen object stays inactive until
  // a switch has been made.
  EXPECT_FALSE(screen->active_self());
  m->LoadFromSceneAutoStartFast(1);
  run_switch();
  loading->OnStartLoading();
  EXPECT_TRUE(screen->active_self());
}

TEST_F(Switch, TheExitWaitsUntilSwitchingIsAllowed) {
  world.get<SceneSwitching>().start_exit();
  EXPECT_TRUE(logged("Log: START EXIT GAME"));
  world.run_frames(10);
  EXPECT_FALSE(world.quit_requested());
  m->EnableSwitching();
  world.run_frames(2);
  EXPECT_TRUE(logged("Log: EXIT GAME"));
  EXPECT_TRUE(world.quit_requested());
}

TEST_F(Switch, ASecondManipulatorRemovesItselfAndTheFirstStaysRegistered) {
  GameObject* copy = world.create_object("Game copy");
  copy->add_component<SceneManipulator>();
  world.step();
  EXPECT_EQ(world.find("Game copy"), nullptr);
  EXPECT_EQ(SceneManipulator::Manipulator(), m);
  // The copy must neither replace the first manipulator in the registry nor withdraw it when its
  // object is destroyed.
  EXPECT_EQ(&world.get<SceneSwitching>(), static_cast<SceneSwitching*>(m));
}

TEST_F(Switch, TheLowerFloorsReachTheRegisteredManipulatorUntilItIsGone) {
  SceneSwitching* switching = &world.get<SceneSwitching>();
  ASSERT_TRUE(world.services().has<SceneSwitching>());
  auto entry = switching->scene_entry(1);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->publicSceneNumber, 11);
  EXPECT_FALSE(switching->scene_entry(42));
  switching->LoadFromSceneAutoStartFast(1);
  EXPECT_EQ(m->Next(), 1);
  run_switch(20);
  EXPECT_TRUE(loaded("L1Marker"));

  world.destroy(m->game_object());
  world.step();
  // The registry is asked again because the pointer taken at the start is dead once the object is
  // destroyed. get still answers without a provider, here with an object that reports no current
  // scene.
  EXPECT_FALSE(world.services().has<SceneSwitching>());
  EXPECT_FALSE(world.get<SceneSwitching>().current_scene_id());
}

}  // namespace
}  // namespace lantern::testing
