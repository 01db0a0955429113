/*
 * Builds a small game world for a test and records what happens in it. Set-up makes one channel
 * per event name and the loader that hands them out, then a scene and a persistent object with the
 * game state, and last hooks a listener on each channel. From then on a raised event adds its
 * channel name to one list, in the order raised, while log lines go to the capture. A test acts on
 * the world, then asks what was raised, logged or saved.
 */
#pragma once
// A world with the game state, the named channels, the scene switcher with
// scene ids of the test's choosing, a data folder of its own and a captured log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "platform/anim/timeline.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "saves/save_writer.h"
#include "scenes/scene_manipulator.h"

namespace lantern::testing {

inline std::shared_ptr<Timeline> clip(const std::string& name, float seconds) {
  auto t = std::make_shared<Timeline>();
  t->set_name(name);
  t->duration = seconds;
  return t;
}

class GameWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kEventNameCount; ++i) {
      auto c = std::make_shared<GameEvent>();
      c->set_name(event_name(static_cast<EventName>(i)));
      channels_.push_back(c);
    }
    world = std::make_unique<World>(std::make_unique<SimulatedClock>(frame_seconds()));
    world->set_data_folder(dir_);
    // Set before EventInstance is added, so that the component can get its channels from here; any
    // other folder gives an empty list.
    EventInstance::set_folder_loader(*world, [this](std::string_view folder) {
      return folder == "Events" ? channels_ : std::vector<std::shared_ptr<Asset>>{};
    });
    scene = &world->create_scene("Level", 5);
    world->set_active_scene(*scene);
    GameObject* core = world->create_object("Core", &world->persistent_scene());
    core->add_component<EventInstance>();
    game = core->add_component<GameProgressManager>();
    scenes = core->add_component<SceneManipulator>();
    // The id matches the active scene, as records are kept under the switcher's id.
    scenes->_CurrentScene = 5;
    scenes->LastScene = -1;
    for (auto& a : channels_) {
      auto* c = static_cast<GameEvent*>(a.get());
      std::string name = c->name();
      c->listeners.add(nullptr, "test", [this, name] { raised.push_back(name); });
    }
  }
  void TearDown() override {
    world.reset();
  }
  // An eighth of a second is exact in binary, so eight frames add up to exactly one second.
  virtual double frame_seconds() const { return 0.125; }

  int count(const std::string& channel) const {
    return static_cast<int>(std::count(raised.begin(), raised.end(), channel));
  }
  // Compares whole lines, so a part of a message does not match.
  bool logged(const std::string& line) const {
    const auto lines = captured.texts();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Autosaves are written on the save writer's thread.
  bool autosaved() const {
    // Waiting first makes a false answer mean that nothing was written, not that the writer is
    // still busy.
    save_writer::wait_all();
    return std::filesystem::exists(dir_ / "AutoSave.save");
  }
  void forget_autosave() {
    save_writer::wait_all();
    std::filesystem::remove(dir_ / "AutoSave.save");
  }

  LogCapture captured;
  SceneManipulator* scenes = nullptr;
  std::unique_ptr<World> world;
  Scene* scene = nullptr;
  GameProgressManager* game = nullptr;
  std::vector<std::string> raised;

 private:
  // Declared before the reference below, which is bound to its path.
  TempDir tmp_{"lantern-game"};
  const std::filesystem::path& dir_ = tmp_.path();
  std::vector<std::shared_ptr<Asset>> channels_;
};

}  // namespace lantern::testing
