// Channels as shipped content: the "Events" folder fills the registry, and a
// raise in one loaded scene reaches a listener in another by channel name.
#include <gtest/gtest.h>

#include <filesystem>

#include "../content/content_fixture.h"
#include "../support/content_scene.h"
#include "core/event_channels.h"
#include "core/event_components.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"

namespace lantern {
namespace {

// Each test gets a content folder of its own with the repository's Events channels copied in, so
// it checks the channels that ship and not invented ones.
class EventContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent folder must exist first, because copy makes only the last folder of its target
    // path. Without a recursive option it takes just the files lying directly in Events.
    std::filesystem::create_directories(dir.path() / "Resources");
    std::filesystem::copy(std::filesystem::path(LANTERN_SOURCE_DIR) / "content/demo/Resources/Events",
                          dir.path() / "Resources/Events");
  }
  std::unique_ptr<Content> open() { return lantern::testing::open_content(dir.path(), world); }
  ContentDir dir;
  World world;
};

TEST_F(EventContent, ARaiseInOneSceneReachesAListenerInAnotherLoadedScene) {
  // Each scene refers to its own copy of the channel; only the name joins them.
  dir.write("Resources/MenuEvents/TouchOn.json", R"({"type": "GameEvent", "Description": "menu copy"})");
  dir.write("Resources/LevelEvents/TouchOn.json", R"({"type": "GameEvent", "Description": "level copy"})");
  dir.write("catalog.json", R"({"name": "main", "version": 1, "firstScene": "Start",
    "entries": {"Start": "scenes/Start.json", "Level": "scenes/Level.json"}})");
  dir.write("scenes/Start.json", R"({"name": "Start", "index": 0, "objects": [
    {"id": "registry", "name": "EventRegistry", "components": [{"type": "EventInstance"}]},
    {"id": "raiser", "name": "Raiser", "components": [{"type": "SimpleEvent",
      "_Events": [{"asset": "MenuEvents/TouchOn", "call": "Invoke"}]}]}]})");
  // The response names its target by the object id "lamp", while world.find further down looks for
  // the object name "Lamp".
  dir.write("scenes/Level.json", R"({"name": "Level", "index": 1, "objects": [
    {"id": "listener", "name": "Listener", "components": [{"type": "GameEventListener",
      "gameEvent": {"asset": "LevelEvents/TouchOn"},
      "response": [{"target": "lamp", "call": "SetActive", "arg": false}]}]},
    {"id": "lamp", "name": "Lamp"}]})");
  auto content = open();
  ASSERT_TRUE(content);
  ASSERT_TRUE(content->load_scene("Start"));
  // Additive keeps Start loaded, so the raiser and the listener are alive together.
  ASSERT_TRUE(content->load_scene("Level", LoadSceneMode::Additive));
  ASSERT_TRUE(content->problems().empty()) << content->problems().all().front().line();

  // The registry holds the shipped channels, one per well-known name.
  for (int i = 0; i < kEventNameCount; ++i) {
    const std::string name = event_name(static_cast<EventName>(i));
    ASSERT_TRUE(EventInstance::registry(world).events.contains(name)) << name;
    EXPECT_EQ(EventInstance::registry(world).events[name], content->asset("Events/" + name));
  }
  // ... and every other shipped channel, each once.
  std::size_t shipped = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir.path() / "Resources/Events")) {
    // The file stem is the channel name: TouchOn.json gives TouchOn.
    const std::string name = f.path().stem().string();
    ASSERT_TRUE(EventInstance::registry(world).events.contains(name)) << name;
    EXPECT_EQ(EventInstance::registry(world).events[name], content->asset("Events/" + name));
    ++shipped;
  }
  EXPECT_GE(shipped, static_cast<std::size_t>(kEventNameCount));
  // Every shipped file was matched above, so equal sizes rule out extra entries; the menu and
  // level copies added none.
  EXPECT_EQ(EventInstance::registry(world).events.size(), shipped);

  GameObject* lamp = world.find("Lamp");
  ASSERT_TRUE(lamp);
  // Run invokes the menu copy, yet the listener refers to the level copy. The lamp going inactive
  // shows that the shared name TouchOn joined them.
  world.find("Raiser")->get_component<SimpleEvent>()->Run();
  EXPECT_FALSE(lamp->active_self());

  // The lamp must be active again, or the second raise, by enum value this time, would have
  // nothing to change.
  lamp->set_active(true);
  EventInstance::Instance()->ScriptInvoke(EventName::TouchOn);
  EXPECT_FALSE(lamp->active_self());
  // The listener does not sit on the copy it refers to, so that asset's own list stays empty.
  EXPECT_EQ(content->asset_as<GameEvent>("LevelEvents/TouchOn")->listeners.size(), 0u);
}

}  // namespace
}  // namespace lantern
