// The companions of scene switching: the developers' level list, the scene
// number label, the reaction to the scene one came from, the id map and the
// catalogue refresh.
#include "platform/ui/selectable.h"
#include "scenes/scene_companions.h"
#include "scenes_fixture.h"

namespace lantern::testing {
namespace {

using Companions = ScenesFixture;

TEST_F(Companions, TheLevelListOffersPlayableScenesAndLoadsTheChosenOneWithAFreshRecord) {
  GameObject* o = world.create_object("Levels");
  // Construction holds the components back until end_construction, so the list wakes with its
  // dropdown already linked.
  world.begin_construction();
  auto* dropdown = o->add_component<Dropdown>();
  // An option left over from before; it must be gone from the texts below, so the list replaces
  // options rather than appending to them.
  dropdown->add_options(std::vector<std::string>{"stale"});
  auto* list = o->add_component<DropDownLevelList>();
  list->dropdown.reset(dropdown);
  world.end_construction();
  world.step();
  ASSERT_EQ(list->sceneList, m->sceneList);
  std::vector<std::string> texts;
  for (const auto& opt : dropdown->options()) texts.push_back(opt.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"L1", "L2", "P3", "E4", "M5", "N6"}));  // id 0 is skipped
  // -1 means no choice, which is the state the first click below relies on.
  EXPECT_EQ(dropdown->value(), -1);
  ASSERT_EQ(list->level_options().size(), 6u);
  EXPECT_EQ(list->level_options()[1].text, "L2");
  EXPECT_EQ(list->level_options()[1].value(), 2);
  // prev is the scene the level is entered from; it becomes Last() once the level is chosen.
  EXPECT_EQ(list->level_options()[1].prev(), 1);

  // Nothing chosen: nothing happens (the record is kept, no switch starts).
  auto record = state->ProgressData();
  list->ClickOnLoadLevel();
  EXPECT_TRUE(logged("Warning: DropDownLevelList: no level is selected"));
  EXPECT_FALSE(m->Loading.running());
  EXPECT_EQ(state->ProgressData(), record);

  // The value is a position in the options, not a scene id: 1 picks the second option, L2, whose
  // id is 2.
  dropdown->set_value(1);  // L2, preceded by 1
  list->ClickOnLoadLevel();
  // Compares pointers: a new record object must have taken the old one's place.
  EXPECT_NE(state->ProgressData(), record);
  EXPECT_TRUE(m->Loading.running());
  EXPECT_EQ(m->Next(), 2);
  EXPECT_EQ(m->Last(), 1);
  // Ready at once, so the switch can finish without the EnableSwitching call that a start from a
  // save needs.
  EXPECT_TRUE(m->IsReady);
  run_switch();
  EXPECT_TRUE(loaded("L2Marker"));
}

TEST_F(Companions, TheNumberLabelAndTheFromSceneReactionFollowTheSwitch) {
  // Both live in the level that is loaded: put them into L1's file.
  dir.write("scenes/L1.json", R"({"name": "L1", "objects": [{"name": "L1Marker"},
    {"id": "label", "name": "Label", "components": [{"type": "Text"}, {"type": "SetSceneIdOnText", "text": {"ref": "label"}}]},
    {"id": "from2", "name": "From2", "components": [{"type": "ScenePrepearController", "FromScene": 2,
      "onLoadFromSceneEvent": [{"target": "flag2", "call": "SetActive", "arg": true}]}]},
    {"id": "fromNone", "name": "FromNone", "components": [{"type": "ScenePrepearController", "FromScene": -1,
      "onLoadFromSceneEvent": [{"target": "flagNone", "call": "SetActive", "arg": true}]}]},
    {"id": "flag2", "name": "Flag2", "active": false}, {"id": "flagNone", "name": "FlagNone", "active": false}]})");
  // Goes through L2 first, so that the following switch enters L1 from scene 2 and wakes the
  // reaction with FromScene 2.
  m->LoadFromSceneAutoStartFast(2);
  run_switch();
  m->LoadFromSceneAutoStartFast(1);
  run_switch();
  ASSERT_TRUE(loaded("L1Marker"));
  EXPECT_EQ(world.find("Label")->get_component<Text>()->text(), "11");
  EXPECT_TRUE(loaded("Flag2"));
  // FlagNone is in the level's file too but still inactive, so loaded() here tells whether an
  // object was switched on, not just whether it exists.
  EXPECT_FALSE(loaded("FlagNone"));

  // After a save-start the level begins as from scene -1.
  ASSERT_TRUE(m->LoadFromSave(1));
  // A start from a save is held until switching is enabled. L1 is then read afresh, so Flag2 is
  // back to inactive and only the reaction for -1 switches its flag on.
  m->EnableSwitching();
  run_switch();
  EXPECT_FALSE(loaded("Flag2"));
  EXPECT_TRUE(loaded("FlagNone"));
}

// Two entries share id 7 to tell the lookups apart: the loader's map lets the later entry
// overwrite the earlier and answers b, while the manipulator searches the list from the front and
// answers a.
TEST_F(Companions, TheIdMapKeepsTheLastEntryOfAnIdAndReportsMissingOnes) {
  auto doubled = std::make_shared<scenes::SceneList>();
  auto a = std::make_shared<scenes::SceneReference>();
  a->id = 7;
  auto b = std::make_shared<scenes::SceneReference>();
  b->id = 7;
  doubled->scenes = {a, b};
  // Set to another value first, so the 60 below can only come from the component waking.
  world.time().set_target_frame_rate(30);
  GameObject* o = world.create_object("Loader");
  world.begin_construction();
  o->add_component<SceneLoaderSimple>()->sceneList = doubled;
  world.end_construction();
  // No frame has run yet: the frame rate and the registration are both in place as soon as
  // construction ends.
  EXPECT_EQ(world.time().target_frame_rate(), 60);
  ASSERT_EQ(SceneLoaderSimple::registered(world).get(), o->get_component<SceneLoaderSimple>());
  EXPECT_EQ(SceneLoaderSimple::registered(world)->GetSceneReferenceByIdScene(7), b);
  // An unknown id gives null and an error in the log, so callers have to check the result.
  EXPECT_EQ(SceneLoaderSimple::registered(world)->GetSceneReferenceByIdScene(8), nullptr);
  EXPECT_TRUE(logged("Error: Scene with ID 8 not found in the SceneList"));
  // The first scene-list entry of an id is the manipulator's answer.
  m->sceneList = doubled;
  EXPECT_EQ(m->GetSceneReferenceByIdScene(7), a);
  // The entries were given nothing but an id, so there is no asset reference to return.
  EXPECT_FALSE(m->GetSceneAssetReferenceById(7));

  GameObject* second = world.create_object("Loader 2");
  second->add_component<SceneLoaderSimple>();
  // The second loader finds one registered and removes its whole game object, not just itself; the
  // object is gone after this step and the first loader stays registered.
  world.step();
  EXPECT_EQ(world.find("Loader 2"), nullptr);
  EXPECT_EQ(SceneLoaderSimple::registered(world)->game_object(), o);
  world.destroy(o);
  world.step();
}

TEST_F(Companions, TheUpdaterRefreshesANewerCatalogue) {
  GameObject* o = world.create_object("Updater");
  o->add_component<AddresableUpdater>();
  // Written after the component is added but before any frame runs, so the refresh meets version
  // 2. L9 is the entry looked for afterwards, as proof that the new entries are in use.
  dir.write("catalog.json", R"({"name": "main", "version": 2, "firstScene": "Menu",
    "entries": {"Menu": "scenes/Menu.json", "L1": "scenes/L1.json", "L2": "scenes/L2.json", "L9": "scenes/L2.json"}})");
  world.run_frames(5);
  EXPECT_TRUE(logged("Log: Content: catalogue 'main' updated to version 2"));
  EXPECT_TRUE(content->catalogue_entry("L9"));
  // The updater's object must sit in the persistent scene, so that a scene switch does not take it
  // away.
  EXPECT_TRUE(o->scene()->is_persistent());
}

}  // namespace
}  // namespace lantern::testing
