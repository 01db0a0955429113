// Addressable loaders and their shared holds, the by-name resource lookups,
// the loading components and the physics freeze at start.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../content/content_fixture.h"
#include "../support/content_scene.h"
#include "../support/log_capture.h"
#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_source.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "scenes/asset_loaders.h"
#include "scenes/simple_loaders.h"

namespace lantern {
namespace {

using lantern::testing::LogCapture;

// Runs a loader's Load as a routine of `host` and keeps what it yields.
class Probe : public Component {
  LANTERN_TYPE(Probe, Component)
 public:
  template <class L>
  void load(L& loader, std::string key) {
    // The routine holds the loader by reference, so a loader local to a test must outlive it; the
    // tests run enough frames for that before the loader goes out of scope.
    start_routine(run(loader, AssetReference{std::move(key)}));
  }
  std::vector<std::shared_ptr<Asset>> got;
  int done = 0;

 private:
  // The reference is taken by value so that it lives in the coroutine's frame; the temporary made
  // by load() is gone once the routine first suspends.
  template <class L>
  Routine run(L& loader, AssetReference ref) {
    auto load = loader.Load(ref);
    std::shared_ptr<Asset> a = co_await load;
    // A failed load is kept as a null entry, so got and done grow together and got.back() is the
    // latest result.
    got.push_back(a);
    ++done;
  }
};

LANTERN_REGISTER_AS(Probe, "LoadersTestProbe") {}

// Writes a small content folder, opens it into a world and offers a Probe to run loaders with. The
// files have to be in place before open_scene, which works from the folder.
class LoadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("catalog.json", R"({"name": "main", "version": 1, "firstScene": "Main",
      "entries": {"Main": "scenes/Main.json", "Door": "Resources/Sprites/Door.json",
                  "Gate": "Resources/Sprites/Gate.json", "Note": "Resources/Texts/Note.json",
                  "Prop": "templates/Prop.json", "Beep": "Resources/Sounds/Beep.json"}})");
    dir.write("scenes/Main.json", R"({"objects": []})");
    dir.write("Resources/Sprites/Door.json", R"({"type": "Sprite", "rectSize": [10, 20]})");
    dir.write("Resources/Sprites/Gate.json", R"({"type": "Sprite", "rectSize": [30, 20]})");
    dir.write("Resources/Texts/Note.json", R"({"type": "TextAsset", "text": "hello"})");
    dir.write("Resources/Sounds/Beep.json", R"({"type": "SoundClip", "length": 0.5})");
    dir.write("templates/Prop.json", R"({"object": {"name": "Prop", "components": [{"type": "SpriteRenderer"}]}})");
    content = lantern::testing::open_scene(dir.path(), world, "Main");
    ASSERT_TRUE(content);
    host = world.create_object("Host");
    probe = host->add_component<Probe>();
  }
  // Number of loaders that currently hold the key; 0 means the key is free.
  int holds(const std::string& key) { return AddressableHolds::of(world).count(key); }

  ContentDir dir;
  World world;
  // Declared after the folder and the world, so it is destroyed before either of them.
  std::unique_ptr<Content> content;
  // The world owns the host and its probe; these are plain pointers into it.
  GameObject* host = nullptr;
  Probe* probe = nullptr;
};

TEST_F(LoadersTest, OneLoaderStandsForOneAssetUntilItGivesItBack) {
  LoadAddressableSprite loader;
  loader.UnloadAsset();  // never loaded: nothing happens
  EXPECT_EQ(holds("Door"), 0);
  probe->load(loader, "Door");
  probe->load(loader, "Gate");  // while the first is pending: joins it
  // The hold is counted when the load is asked for, not when it ends. The second request adds
  // none, neither to Door nor to Gate, because it joins the pending load and its own key is
  // ignored.
  EXPECT_EQ(holds("Door"), 1);
  EXPECT_EQ(holds("Gate"), 0);
  world.run_frames(3);
  ASSERT_EQ(probe->done, 2);
  ASSERT_TRUE(probe->got[0]);
  EXPECT_EQ(probe->got[0], probe->got[1]);
  EXPECT_EQ(probe->got[0]->name(), "Door");
  probe->load(loader, "Gate");  // loaded: at once, still the first asset
  // No frame has run since the request: with the asset at hand, the routine runs to its end inside
  // load().
  EXPECT_EQ(probe->done, 3);
  EXPECT_EQ(probe->got[2], probe->got[0]);

  // A second loader of the key shares the hold; the key is free only when
  // both have given it back, and the next Load starts over.
  LoadAddressableSprite other;
  // Another loader object, so it counts as a second holder of the same key.
  probe->load(other, "Door");
  EXPECT_EQ(holds("Door"), 2);
  loader.UnloadAsset();
  EXPECT_EQ(holds("Door"), 1);
  other.UnloadAsset();
  EXPECT_EQ(holds("Door"), 0);
  probe->load(loader, "Gate");
  // Two joined loads, the repeat on the first loader and the second loader's Door make 4; the Gate
  // load would be the fifth.
  EXPECT_EQ(probe->done, 4);  // a fresh load completes in a later frame
  world.run_frames(2);
  EXPECT_EQ(probe->got.back()->name(), "Gate");
}

// Covers a key the catalogue lacks and a key whose asset has another type. Both give null to the
// awaiting routine and an error that names the key and the wanted type, followed by the reason.
TEST_F(LoadersTest, AMissingKeyOrAnotherKindFailsNamingBoth) {
  LogCapture log;
  struct Case {
    const char* key;
    const char* says;
  } cases[] = {{"Nowhere", "no catalogue entry"}, {"Note", "it is a TextAsset"}};
  for (const Case& c : cases) {
    // A new loader for each case, so nothing is carried over from the one before.
    LoadAddressableSprite loader;
    probe->load(loader, c.key);
    world.run_frames(2);
    EXPECT_EQ(probe->got.back(), nullptr) << c.key;
    EXPECT_TRUE(log.contains(std::string("'") + c.key + "' as Sprite failed", LogType::Error)) << c.key;
    EXPECT_TRUE(log.contains(c.says, LogType::Error)) << c.key;
  }
  LoadAddressableText text;
  probe->load(text, "Note");
  world.run_frames(2);
  ASSERT_TRUE(probe->got.back());
  // The probe keeps results as plain Assets; the cast back relies on the text loader yielding
  // nothing but a TextAsset or null.
  EXPECT_EQ(std::static_pointer_cast<TextAsset>(probe->got.back())->text, "hello");
}

// These items are not in the catalogue: they are found by their path under Resources, without the
// .json ending.
TEST_F(LoadersTest, ResourcesByNameSkipOrReportTheMissing) {
  dir.write("Resources/Items/Key.json", R"({"type": "TextAsset", "text": "k"})");
  dir.write("Resources/Items/Cup.json", R"({"type": "TextAsset", "text": "c"})");
  dir.write("Resources/Items/Pic.json", R"({"type": "Sprite"})");
  // ResourcesLoader is called without a world, so the scope makes this one the running world for
  // the calls.
  World::RunningScope scope(world);
  // Gone does not exist and Pic is a Sprite; both are left out without a gap, and the rest keep
  // the order of the request: Cup, then Key.
  auto found = ResourcesLoader::GetAssets<TextAsset>("Items/", {"Cup", "Gone", "Pic", "Key"});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->text, "c");
  EXPECT_EQ(found[1]->text, "k");
  // Started after GetAssets, so the exact comparison below covers the two TryGetAsset calls alone.
  LogCapture log;
  std::shared_ptr<TextAsset> t;
  EXPECT_TRUE(ResourcesLoader::TryGetAsset(t, "Items/Key"));
  EXPECT_EQ(t->text, "k");
  EXPECT_FALSE(ResourcesLoader::TryGetAsset(t, "Items/Pic"));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"Resources loader: Items/Key loaded!",
                                                   "Resources loader: Items/Pic not found or wrong type!"}));
}

TEST_F(LoadersTest, ComponentsShowWhatTheyLoadAndGiveItBackWhenDestroyed) {
  GameObject* spot = world.create_object("Spot");
  spot->set_position({2, 3, 0});
  // Inactive while it is being set up, so the components start with their keys and onStartInit in
  // place.
  spot->set_active(false);
  auto* sprite = spot->add_component<SimpleLoadSpriteOnStart>();
  sprite->assetReference.key = "Door";
  sprite->onStartInit = true;
  int shown = 0;
  sprite->onLoadSprite.add_listener([&] { ++shown; });
  // Not linked to the loader anywhere: the loader finds the renderer on its own object.
  auto* renderer = spot->add_component<SpriteRenderer>();
  auto* prop = spot->add_component<SimpleLoadSceneObjectAddresable>();
  prop->assetReference.key = "Prop";
  prop->onStartInit = true;
  spot->set_active(true);
  world.run_frames(3);
  ASSERT_TRUE(renderer->sprite);
  EXPECT_EQ(renderer->sprite->name(), "Door");
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(prop->instance);
  EXPECT_EQ(prop->instance->position(), Vec3(2, 3, 0));
  // The instance takes the spot's position but stands at the top level, not as a child of the
  // spot.
  EXPECT_EQ(prop->instance->parent(), nullptr);
  EXPECT_TRUE(prop->instance->active_in_hierarchy());
  EXPECT_EQ(holds("Door"), 1);
  world.destroy(spot);
  // Destroying the object has to release both holds; nobody calls UnloadAsset here.
  world.step();
  EXPECT_EQ(holds("Door"), 0);
  EXPECT_EQ(holds("Prop"), 0);

  // Destroyed while its load is pending: nothing is touched, the hold goes back.
  GameObject* gone = world.create_object("Gone");
  auto* late = gone->add_component<SimpleLoadSpriteOnStart>();
  auto* late_renderer = gone->add_component<SpriteRenderer>();
  late->assetReference.key = "Gate";
  // Started by hand, as onStartInit is left unset. The hold exists at once, while the asset is
  // still to come.
  late->LoadAsync();
  EXPECT_EQ(holds("Gate"), 1);
  world.destroy(gone);
  // Runs past the point where the load would end, so a result arriving for the destroyed component
  // would show up here.
  world.run_frames(3);
  EXPECT_EQ(holds("Gate"), 0);
  (void)late_renderer;
}

TEST_F(LoadersTest, ChildrenLoaderMakesOneInstanceHowEverOftenItIsAsked) {
  GameObject* box = world.create_object("Box");
  box->set_position({5, 0, 0});
  auto* loader = box->add_component<SimpleLoadAddressableInChildren>();
  loader->assetReference.key = "Prop";
  loader->LoadAsync();
  // There is no instance to find yet, so the loader has to notice its own pending load; otherwise
  // the box would get two children.
  loader->LoadAsync();  // before the first load ends
  world.run_frames(3);
  ASSERT_EQ(box->child_count(), 1u);
  GameObject* made = loader->instance.get();
  ASSERT_EQ(made, box->child(0));
  // The box stands at (5, 0, 0) and the instance is placed right there, with no offset.
  EXPECT_EQ(made->position(), Vec3(5, 0, 0));
  made->set_active(false);
  // With an instance already made, LoadAsync just switches it on again.
  loader->LoadAsync();
  EXPECT_TRUE(made->active_self());
  EXPECT_EQ(box->child_count(), 1u);
  // Destroyed: the hold goes back with every child.
  world.destroy(loader);
  world.run_frames(2);
  EXPECT_EQ(holds("Prop"), 0);
  // Only the component was destroyed and the box lives on, yet the instance made under it must go
  // too.
  EXPECT_EQ(box->child_count(), 0u);
}

TEST_F(LoadersTest, SoundLoaderWithoutASourceSaysSoAndPlaysNothing) {
  LogCapture log;
  GameObject* quiet = world.create_object("Quiet");
  auto* sound = quiet->add_component<SimpleLoadSoundAndPlay>();
  sound->assetReference.key = "Beep";
  // Starts by itself: this component has no onStartInit to set.
  world.run_frames(3);
  EXPECT_TRUE(log.contains("Component of type SoundSource is missing on the object Quiet.", LogType::Error));
  // The failed start must leave no hold on the clip behind.
  EXPECT_EQ(holds("Beep"), 0);

  GameObject* loud = world.create_object("Loud");
  // Inactive until both the source and the key are in place, so the player finds them when it
  // starts.
  loud->set_active(false);
  auto* source = loud->add_component<SoundSource>();
  auto* player = loud->add_component<SimpleLoadSoundAndPlay>();
  player->assetReference.key = "Beep";
  loud->set_active(true);
  world.run_frames(3);
  ASSERT_TRUE(source->get_clip());
  EXPECT_EQ(source->get_clip()->name(), "Beep");
  // The clip lasts half a second and must still be playing after these three frames.
  EXPECT_TRUE(source->is_playing());
}

TEST(Optimizer19, FreezesTheBodiesOfItsActiveDescendantsUnlessStartStateIsSet) {
  for (bool start_state : {false, true}) {
    World world;
    GameObject* root = world.create_object("Props");
    // Inactive until _startState is set, because the optimizer reads it as it comes up.
    root->set_active(false);
    auto* a = world.create_object("A", root)->add_component<Rigidbody2D>();
    GameObject* off = world.create_object("Off", root);
    // Inactive in its own right, so it stays off when the root is activated and its body is not
    // collected.
    off->set_active(false);
    auto* b = off->add_component<Rigidbody2D>();
    auto* o = root->add_component<Optimizer_19>();
    o->_startState = start_state;
    root->set_active(true);
    world.step();
    // The active body is collected in both rounds; _startState decides only whether it is frozen.
    EXPECT_EQ(o->_rigids.size(), 1u);
    // Frozen means kinematic: with _startState false A becomes kinematic, with true it is left as
    // it was.
    EXPECT_EQ(a->is_kinematic(), !start_state);
    EXPECT_FALSE(b->is_kinematic());
  }
}

}  // namespace
}  // namespace lantern
