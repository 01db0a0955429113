// Remembered objects across visits of a scene, the developer override and
// the progress checker.
#include <fstream>

#include "../support/content_scene.h"
#include "platform/content/content.h"
#include "progress/object_progress.h"
#include "progress/player_progress_manager.h"
#include "progress_fixture.h"
#include "saves/save_manager.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// The game's record lives on a persistent object and survives when a level is unloaded. A door
// built on a second visit can therefore know its earlier state only through that record.
class ObjectProgress : public GameWorld {
 protected:
  // The world owns both objects. The next enter() unloads their scene, so a Visit must not be used
  // after it.
  struct Visit {
    SceneProgressManager* scene = nullptr;
    ObjectProgressManager* door = nullptr;
  };
  // Enters the level: a scene manager and one remembered door that knows how
  // to restore Closed and Open; `restored` collects what it replays.
  Visit enter(std::vector<std::string>& restored, std::optional<std::string> dev = std::nullopt) {
    // The first call also removes the "Level" scene made by the fixture. The fixture's scene
    // pointer is then moved to the new one, because tests add further objects through it.
    if (Scene* old = world->find_scene("Level")) world->unload_scene(*old);
    scene = &world->create_scene("Level", 5);
    world->set_active_scene(*scene);
    Visit v;
    // Creation hooks wait until end_construction(), so the door finds its manager, name, states
    // and listeners already set. Without the bracket it would start with no manager and replay
    // nothing.
    world->begin_construction();
    v.scene = world->create_object("Progress", scene)->add_component<SceneProgressManager>();
    GameObject* door = world->create_object("Door", scene);
    v.door = door->add_component<ObjectProgressManager>();
    v.door->SceneProgressManager_.reset(v.scene);
    v.door->_ObjectName = "Door";
    v.door->_States = {"Closed", "Open", "Broken"};
    // Events run parallel to states: index 1 is "Open" in both lists, so both must have the same
    // length.
    v.door->_Events.resize(3);
    // The name is copied into each listener, but the list is held by reference and must outlive
    // the door.
    for (std::size_t i = 0; i < 3; ++i)
      v.door->_Events[i].add_listener([&restored, name = v.door->_States[i]] { restored.push_back(name); });
    // The override sits on the door's own object and is added inside the bracket, so it is present
    // when the door restores itself.
    if (dev) door->add_component<SetObjectProgressDev>()->stateObject = *dev;
    world->end_construction();
    return v;
  }
  // Null means no record, no state map or no such key. A key stored with an empty text gives a
  // pointer to that text, which lets tests tell the two apart. ScenesData() is keyed by scene id.
  const SaveText* stored(int scene_id, const std::string& key) {
    SceneSaveData* record = game->ScenesData().find(scene_id);
    return record && record->ObjectStates ? record->ObjectStates->find(key) : nullptr;
  }
};

// The empty text matches none of the three states, so the first visit has nothing to replay.
TEST_F(ObjectProgress, FirstVisitStoresTheEmptyTextAndReentryReplaysTheStoredState) {
  std::vector<std::string> restored;
  Visit first = enter(restored);
  EXPECT_TRUE(restored.empty());
  EXPECT_TRUE(first.door->IsInited);
  ASSERT_NE(stored(5, "Door"), nullptr) << "the key is present after the first visit";
  EXPECT_EQ(*stored(5, "Door"), std::string());

  first.door->SetState("Open");
  EXPECT_TRUE(restored.empty()) << "recording replays nothing";
  EXPECT_EQ(first.door->State(), "Open");
  EXPECT_EQ(*stored(5, "Door"), std::string("Open"));
  EXPECT_FALSE(autosaved()) << "recording never writes the file by itself";

  // This door is a new object with the same name. It reads "Open" from the record and fires the
  // event at index 1, once.
  Visit again = enter(restored);
  EXPECT_EQ(restored, std::vector<std::string>{"Open"});
  EXPECT_EQ(again.door->State(), "Open");
  EXPECT_FALSE(logged("InitAndGetCurrentState"));
  EXPECT_EQ(game->ScenesData().size(), 1u) << "one record per scene";
}

TEST_F(ObjectProgress, DeveloperOverrideReplacesTheStoredValueBeforeTheReplay) {
  std::vector<std::string> restored;
  // The record holds "Open" before the override comes in. If the replay ran first, "Open" would
  // turn up in the list below as well.
  enter(restored).door->SetState("Open");
  game->IsDev = true;
  Visit dev = enter(restored, "Broken");
  EXPECT_EQ(restored, std::vector<std::string>{"Broken"});
  EXPECT_TRUE(dev.door->IsDev);
  EXPECT_EQ(*stored(5, "Door"), std::string("Broken"));
  // Outside developer mode the override is left alone.
  game->IsDev = false;
  restored.clear();
  // The override was written into the record as "Broken", so "Open" has to be stored again before
  // the plain visit can show that the override is ignored.
  dev.door->SetState("Open");
  Visit plain = enter(restored, "Broken");
  EXPECT_EQ(restored, std::vector<std::string>{"Open"});
  EXPECT_FALSE(plain.door->IsDev);
}

// A listener that asks for the state during the replay must already get the restored value, so the
// state has to be set before the event is raised.
TEST_F(ObjectProgress, RestoreReactionThatReadsTheStateSeesTheRestoredValue) {
  std::vector<std::string> restored;
  enter(restored).door->SetState("Open");
  std::vector<std::string> seen;
  world->begin_construction();
  auto* manager = world->create_object("Progress2", scene)->add_component<SceneProgressManager>();
  auto* door = world->create_object("Door2", scene)->add_component<ObjectProgressManager>();
  door->SceneProgressManager_.reset(manager);
  // The key is the object name given here, not "Door2", so this second door finds the "Open"
  // stored by the first.
  door->_ObjectName = "Door";
  door->_States = {"Open"};
  door->_Events.resize(1);
  door->_Events[0].add_listener([&] { seen.push_back(door->State()); });
  world->end_construction();
  EXPECT_EQ(seen, std::vector<std::string>{"Open"});
}

TEST_F(ObjectProgress, ManagerGivenLaterAndStateAndRun) {
  std::vector<std::string> restored;
  Visit v = enter(restored);
  // Added outside a construction bracket, this object runs its creation hooks before it has a
  // manager, and so it must put off its initialisation.
  auto* late = world->create_object("Late", scene)->add_component<ObjectProgressManager>();
  late->_ObjectName = "Lever";
  late->_States = {"Down"};
  late->_Events.resize(1);
  late->_Events[0].add_listener([&] { restored.push_back("Lever Down"); });
  EXPECT_FALSE(late->IsInited) << "waits for its manager";
  // The state is stored before the manager is handed over, so SetManager() has something to
  // replay: it completes the initialisation and fires "Lever Down".
  v.scene->ChangeState("Lever", "Down", false);
  late->SetManager(v.scene);
  EXPECT_EQ(restored, std::vector<std::string>{"Lever Down"});
  // Unlike SetState(), this both records the state and raises its event.
  v.door->SetStateAndRun("Closed");
  EXPECT_EQ(restored.back(), "Closed");
  EXPECT_EQ(v.door->State(), "Closed");
}

TEST_F(ObjectProgress, SceneIdFromTheSceneSwitchOrTheError) {
  scenes->_CurrentScene = -1;  // no switch yet: no error, the record is the one of -1
  world->create_object("P", scene)->add_component<SceneProgressManager>()->ChangeState("K", "V", false);
  EXPECT_FALSE(logged("Scene IS NOT SET"));
  ASSERT_NE(stored(-1, "K"), nullptr);
  // Only the switcher component is destroyed; the game state on the same object is still needed
  // below. The fixture's scenes pointer must not be used from here on, and the step lets the
  // removal take effect.
  world->destroy(scenes);  // no switcher at all
  world->step();
  world->create_object("R", scene)->add_component<SceneProgressManager>()->ChangeState("K", "U", false);
  EXPECT_TRUE(logged("Scene IS NOT SET"));
  // With no switcher the id falls back to -1 too, so "U" replaces the "V" stored there earlier.
  EXPECT_EQ(*stored(-1, "K"), std::string("U"));
  auto* fixed = world->create_object("Q", scene)->add_component<SceneProgressManager>();
  // A manager with a scene of its own needs no switcher: its state goes to the record of scene 12.
  fixed->_Scene = 12;
  fixed->ChangeState("K", "W", false);
  EXPECT_EQ(*stored(12, "K"), std::string("W"));
}

TEST_F(ObjectProgress, SaveGameOnlyInPlayableScenes) {
  auto* manager = world->create_object("P", scene)->add_component<SceneProgressManager>();
  // Scene 0 is not playable, so nothing reaches the disk even with the last argument true.
  scenes->_CurrentScene = 0;
  manager->ChangeState("K", "V", true);
  EXPECT_FALSE(autosaved());
  scenes->_CurrentScene = 5;
  manager->SaveGame();
  EXPECT_TRUE(autosaved());
}

// The index set by hand points the checker at scene 9 while the game is in scene 5, so it works on
// a record other than the current one.
TEST_F(ObjectProgress, CheckerSetsAnyScenesRecordAndTestsIt) {
  auto* checker = world->create_object("Checker", scene)->add_component<CheckProgressOnLevel>();
  std::vector<std::string> outcome;
  checker->eventInvoke.add_listener([&] { outcome.push_back("found"); });
  checker->eventNotFindInvoke.add_listener([&] { outcome.push_back("not found"); });
  checker->progressState = "Bridge";
  checker->progressValue = "Built";
  checker->onManulaIndex = true;
  checker->sceneIndex = 9;
  checker->Check();  // no record for scene 9
  checker->Set();
  EXPECT_EQ(*stored(9, "Bridge"), std::string("Built")) << "a scene never visited gets its record";
  EXPECT_TRUE(autosaved());
  checker->Check();
  checker->progressValue = "Burnt";
  checker->Check();
  checker->progressState = "Tower";
  checker->Check();
  // The four checks in turn: no record for scene 9, Bridge is Built as asked, Bridge is not Burnt,
  // and Tower has no key. A missing record, a missing key and another value all raise the same
  // event.
  EXPECT_EQ(outcome, (std::vector<std::string>{"not found", "found", "not found", "not found"}));

  CheckProgressOnLevel::ShowSceneData(*game->ScenesData().find(9));
  EXPECT_TRUE(logged("Item Key: Bridge, Val: Built"));
}

TEST_F(ObjectProgress, PlayerInventoryIsStoredByAssetName) {
  const TempDir root("lantern-items");
  root.write("catalog.json", R"({"name": "t", "entries": {}})");
  // The asset's display name differs from its file name.
  root.write("Resources/Items/OilLamp.json", R"({"type": "GameEvent", "Description": "Lamp"})");
  // As a local, the content goes at the end of the test, before tear-down ends the world it was
  // opened in.
  auto content = open_content(root.path(), *world);
  ASSERT_TRUE(content);

  auto* view = world->create_object("View", scene)->add_component<PlayerProgressManager>();
  auto lamp = content->asset("Items/OilLamp");
  ASSERT_TRUE(lamp);
  view->SetInventory({lamp});
  ASSERT_TRUE(game->PlayerData().Inventory);
  // The stored name is the file name without folder or extension: Items/OilLamp becomes "OilLamp".
  EXPECT_EQ(*game->PlayerData().Inventory, (std::vector<SaveText>{std::string("OilLamp")}));

  // The new component was given no inventory. It turns the stored name back into an asset, and
  // into the very object that was loaded, not a second one.
  auto* fresh = world->create_object("Fresh", scene)->add_component<PlayerProgressManager>();
  ASSERT_EQ(fresh->Inventory().size(), 1u);
  EXPECT_EQ(fresh->Inventory()[0], lamp);
  EXPECT_EQ(fresh->PlayerSave(), game->ProgressData()->PlayerProgress);
}

}  // namespace
