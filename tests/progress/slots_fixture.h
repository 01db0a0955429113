/*
 * Runs save-menu code against a world whose outside services only take notes. Set-up provides the
 * two fakes before the scene and the controller are made; a test then builds components, calls
 * them and reads the fakes' lists, the settings, the save files and the log. Requests to switch
 * scenes change nothing by themselves, so a test sets the current scene id by hand. The fakes are
 * declared before the world, which holds pointers to them, and so outlive it.
 */
#pragma once
// A world for the save menus: a data folder of its own, a controller with the
// slot prefix "_p", scene switching and analytics replaced by fakes that
// record what they are asked, and a captured log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contracts/analytics.h"
#include "contracts/scene_switching.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "platform/engine/game_object.h"
#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/engine/world.h"
#include "platform/services/device_clock.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern::testing {

struct FakeSceneSwitch : SceneSwitching {
  // Scene 3 is playable, so slots can be saved unless a test changes this. An empty value stands
  // for having no current scene.
  std::optional<int> current = 3;
  std::vector<std::string> requests;  // "save 3", "fast 0", ...
  std::map<int, SceneEntryView> entries;

  std::optional<int> current_scene_id() const override { return current; }
  // Reports success without loading anything, and leaves the current id as it was.
  bool LoadFromSave(int id) override {
    requests.push_back("save " + std::to_string(id));
    return true;
  }
  void LoadFromScene(int s) override { requests.push_back("scene " + std::to_string(s)); }
  void LoadFromSceneAutoStart(int s) override { requests.push_back("auto " + std::to_string(s)); }
  void LoadFromSceneAutoStartFast(int s) override { requests.push_back("fast " + std::to_string(s)); }
  void EnableSwitching() override { requests.push_back("enable"); }
  // An id without an entry gives an empty result, which is how a test plays a scene missing from
  // the list.
  std::optional<SceneEntryView> scene_entry(int id) const override {
    auto it = entries.find(id);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  }
};

struct FakeAnalytics : Analytics {
  std::vector<std::pair<float, int>> levels;  // minutes, level
  std::vector<float> completions;
  void CompleteGame(float minutes) override { completions.push_back(minutes); }
  void TimeLevel(float minutes, int level) override { levels.emplace_back(minutes, level); }
};

class SlotsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<World>();
    // The services are there as long as their tokens are held; resetting one mid-test takes the
    // service away.
    scenes_token = world->provide<SceneSwitching>(&scenes);
    analytics_token = world->provide<Analytics>(&analytics);
    world->set_data_folder(dir);
    menu = &world->create_scene("Menu", 0);
    world->set_active_scene(*menu);
    if (!with_controller()) return;
    auto* c = world->create_object("Main", menu)->add_component<MainGameController>();
    // The prefix ends up at the end of each key: slot "A" is stored as "A_p".
    c->perfixSlotName = "_p";
  }
  // Content that brings its own controller says no.
  virtual bool with_controller() const { return true; }
  void TearDown() override {
    world.reset();
    // The clock is shared by the whole process, so a time fixed by one test must not reach the
    // next.
    device_clock::set_now(std::nullopt);
  }

  // A component whose designer fields `fill` sets before its creation hooks run.
  template <class T, class F>
  T* make(const std::string& name, F fill) {
    world->begin_construction();
    auto* t = world->create_object(name, menu)->add_component<T>();
    fill(*t);
    world->end_construction();
    return t;
  }
  GameObject* child(const std::string& name) { return world->create_object(name, menu); }

  // Lines carry their type here, so callers write "Log: SAVE SLOT", not just the message.
  bool logged(const std::string& line) const {
    const auto lines = captured.typed();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Counts lines that begin with the prefix; "Error: " counts errors whatever they say.
  int count_logged(const std::string& prefix) const {
    const auto lines = captured.typed();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  Settings& settings() { return world->settings(); }
  bool save_exists(const std::string& name) const { return std::filesystem::exists(dir / (name + ".save")); }
  GameProgressManager& state() { return *GameProgressManager::Manager(); }

  LogCapture captured;
  TempDir tmp{"lantern-slots"};
  const std::filesystem::path dir = tmp / "data";  // made by the world when it is first used
  FakeSceneSwitch scenes;
  FakeAnalytics analytics;
  // Kept as members, since letting go of a token would withdraw its fake.
  ServiceToken scenes_token, analytics_token;
  std::unique_ptr<World> world;
  Scene* menu = nullptr;
};

}  // namespace lantern::testing
