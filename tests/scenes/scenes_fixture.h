/*
 * Gives the scene tests a small game in which a request can be followed frame by frame. SetUp
 * writes the content files, opens the menu scene, wires the components and steps once; only then
 * are the recorders and the key wallet put in place, so what tests read in raised begins after the
 * start. Tests then call the manipulator and move time with run_switch or the world's own steps,
 * judging the result by marker objects, log lines, raised channels and percentages. The records
 * grow across one test and start empty in the next.
 */
#pragma once
// A content tree with a scene list (ids 0..2 from the catalogue, 3 from an
// asset pack, 4 an empty pack, 5 a pack that does not exist, 6 an
// addressable entry without a scene), a persistent
// scene manipulator with a loading screen, a captured log and the switch's
// channels recorded in order.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../content/content_fixture.h"
#include "../support/content_scene.h"
#include "../support/log_capture.h"
#include "contracts/key_wallet.h"
#include "contracts/scene_switching.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/services/asset_delivery.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/graphic.h"
#include "scenes/loading_screen_controller.h"
#include "scenes/scene_manipulator.h"

namespace lantern::testing {

// Records the scene-load charges the key wallet is asked for.
struct AdHook : KeyWallet {
  std::vector<int> charged;
  void KeyLoadSceneAsync(int scene) override { charged.push_back(scene); }
};

class ScenesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_data_folder(dir.path() / "data");
    dir.write("catalog.json", R"({"name": "main", "version": 1, "firstScene": "Menu",
      "entries": {"Menu": "scenes/Menu.json", "L1": "scenes/L1.json", "L2": "scenes/L2.json"}})");
    // The only object of such a scene is named after it, so L2Marker in the world proves that
    // scene L2 is loaded.
    for (const char* s : {"Menu", "L1", "L2"})
      dir.write(std::string("scenes/") + s + ".json",
                std::string(R"({"name": ")") + s + R"(", "objects": [{"name": ")" + s + R"(Marker"}]})");
    dir.write("AssetPacks/P3/P3.json", R"({"name": "P3", "objects": [{"name": "P3Marker"}]})");
    std::filesystem::create_directories(dir.path() / "AssetPacks/Empty");
    dir.write("AssetPacks/Empty/readme.txt", "no scenes here");
    for (const char* e : {"Wait", "Loading", "NewLevel", "AutoStart"})
      dir.write(std::string("Resources/Events/") + e + ".json", R"({"type": "GameEvent"})");
    entry("Menu", 0, R"("sceneAssetReference": {"key": "Menu"}, "isLoadFromAdressabel": true)");
    entry("L1", 1, R"("sceneAssetReference": {"key": "L1"}, "isLoadFromAdressabel": true, "publicSceneNumber": 11)");
    entry("L2", 2, R"("sceneAssetReference": {"key": "L2"}, "isLoadFromAdressabel": true, "prevScene": 1)");
    entry("P3", 3, R"("sceneBundleName": "P3", "prevScene": 2)");
    entry("E4", 4, R"("sceneBundleName": "Empty")");
    entry("M5", 5, R"("sceneBundleName": "Missing")");
    entry("N6", 6, R"("isLoadFromAdressabel": true)");
    dir.write("Resources/Scenes/List.json", R"({"type": "SceneList", "scenes": [{"asset": "Scenes/Menu"},
      {"asset": "Scenes/L1"}, {"asset": "Scenes/L2"}, {"asset": "Scenes/P3"}, {"asset": "Scenes/E4"},
      {"asset": "Scenes/M5"}, {"asset": "Scenes/N6"}]})");

    content = open_scene(dir.path(), world, "Menu");
    // A failed assertion in SetUp makes gtest skip the test body, so no test runs with the
    // component pointers still null.
    ASSERT_TRUE(content);

    GameObject* game = world.create_object("Game");
    // The fields are filled between begin_construction and end_construction, ahead of the step
    // that starts the components, so the start finds the scene list, channels and loading screen
    // in place.
    world.begin_construction();
    game->add_component<EventInstance>();
    state = game->add_component<GameProgressManager>();
    m = game->add_component<SceneManipulator>();
    m->sceneList = content->asset_as<scenes::SceneList>("Scenes/List");
    m->loadBundleFromEditor = false;
    m->whaitBlackScreen = channel("Wait");
    m->startLoading = channel("Loading");
    m->startNewLevelEvents = channel("NewLevel");
    m->onAutoStartEvent = channel("AutoStart");
    GameObject* screen = world.create_object("LoadingScreen", game);
    screen->set_active(false);
    GameObject* label = world.create_object("Percent", game);
    text = label->add_component<Text>();
    loading = game->add_component<LoadingScreenController>();
    loading->loadingScreen.reset(screen);
    loading->text.reset(text);
    world.end_construction();
    world.step();  // starts
    // One list for the four channels keeps the order between them. The lambda may copy the pointer
    // e because it points to a string literal.
    for (const char* e : {"Wait", "Loading", "NewLevel", "AutoStart"})
      channel(e)->listeners.add(nullptr, "record", [this, e] { raised.push_back(e); });
    ads_token = world.provide<KeyWallet>(&ads);
  }

  // The fields are a piece of JSON without braces or a leading comma: for E4 the file becomes
  // {"type": "SceneReference", "id": 4, "sceneBundleName": "Empty"}. The scene list refers to it
  // as Scenes/E4.
  void entry(const std::string& name, int id, const std::string& fields) const {
    dir.write("Resources/Scenes/" + name + ".json",
              R"({"type": "SceneReference", "id": )" + std::to_string(id) + ", " + fields + "}");
  }
  std::shared_ptr<GameEvent> channel(const std::string& name) { return content->asset_as<GameEvent>("Events/" + name); }

  // Steps until the switch has ended (or `limit` frames), recording the
  // percentage shown after each frame.
  void run_switch(int limit = 2000) {
    // Running is checked before the step, so an ended switch takes no frame. Reaching the limit is
    // not reported; a test that cares checks Loading.running() afterwards.
    for (int i = 0; i < limit && m->Loading.running(); ++i) {
      world.step();
      percents.push_back(loading->percent);
    }
  }
  bool loaded(const std::string& marker) const { return world.find(marker) != nullptr; }
  bool logged(const std::string& line) const {
    const auto lines = captured.typed();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int count_logs_starting(const std::string& prefix) const {
    int n = 0;
    // Searching from position 0 backwards looks at the start alone, so a line adds 1 when it
    // begins with the prefix.
    for (const auto& l : captured.typed()) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  // Destruction runs from the last member up: the token goes before the ads object, content before
  // the world, and the world before the folder. Reordering them changes what outlives what.
  lantern::testing::LogCapture captured;
  ContentDir dir;
  World world;
  std::unique_ptr<Content> content;
  // These pointers own nothing: the components belong to the world's objects, and m is dead once a
  // test destroys its object.
  SceneManipulator* m = nullptr;
  GameProgressManager* state = nullptr;
  LoadingScreenController* loading = nullptr;
  Text* text = nullptr;
  AdHook ads;
  ServiceToken ads_token;
  std::vector<std::string> raised;
  std::vector<int> percents;
};

}  // namespace lantern::testing
