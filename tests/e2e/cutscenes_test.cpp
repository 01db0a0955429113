// The demo's cut-scene level: played by the binary, and entered twice in
// process to see its remembered objects come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "host/game_host.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "../support/log_capture.h"
#include "run.h"
#include "scenes/scene_manipulator.h"

namespace fs = std::filesystem;
using namespace lantern;
using lantern::testing::LogCapture;

namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(CutscenesDemo, EntryCutSceneThenTheIdleLoop) {
  const TempDir data("lantern-e2e-cut");
  RunResult r = run_lantern("play --headless --scene Cutscenes --seconds 8 --data-dir " + data.path().string());
  ASSERT_EQ(r.code, 0) << r.out;
  // Started on its own the level counts as entered from scene 0, which its
  // initialiser answers with the arrival cut-scene.
  const char* in_order[] = {"TRY INITER TIMELINE MANAGER", "Demo: the lamp is dark", "Demo: the chest opens",
                            "Demo: the lamp glows", "Demo: the lamp is lit",
                            "Demo: the cut-scene queue has run dry", "Demo: idle breath"};
  std::size_t at = 0;
  for (const char* line : in_order) {
    const auto found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " (in order)\n" << r.out;
    at = found;
  }
  EXPECT_EQ(occurrences(r.out, "Demo: the cut-scene queue has run dry"), 1u) << r.out;
  EXPECT_EQ(occurrences(r.out, "Demo: the lamp glows"), 1u) << "once per change of the run-time state\n" << r.out;
  EXPECT_GE(occurrences(r.out, "Demo: idle breath"), 3u) << "the idle clip loops\n" << r.out;
  EXPECT_EQ(r.out.find("again"), std::string::npos) << "nothing to restore on a first visit\n" << r.out;
  EXPECT_EQ(r.out.find("welcome back"), std::string::npos) << r.out;
}

TEST(CutscenesDemo, ReentryRestoresTheObjectsAndThePreviousSceneChoosesTheEntry) {
  const TempDir data("lantern-e2e-cut-in");
  const LogCapture heard;
  auto since = [&](std::size_t from, const std::string& line) {
    const auto& lines = heard.lines();
    return std::any_of(lines.begin() + static_cast<long>(from), lines.end(), [&](const auto& l) { return l.text == line; });
  };
  {
    GameConfig config;
    config.content = LANTERN_SOURCE_DIR "/content/demo";
    config.first_scene = "Cutscenes";
    config.data_folder = data.path();
    GameHost host(std::move(config));
    World& world = host.world();
    std::string why;
    // The scene switcher says where the player came from.
    auto* arrivals = world.create_object("Scenes")->add_component<SceneManipulator>();
    arrivals->LastScene = 0;
    ASSERT_TRUE(host.start(&why)) << why;
    Content* content = &host.content();
    world.run_seconds(5);
    EXPECT_TRUE(since(0, "Demo: the chest opens"));
    EXPECT_FALSE(since(0, "Demo: the chest is open again"));

    // Back from level 1: the stored states replay as the scene loads, before
    // any cut-scene, and the entry is the one for level 1.
    arrivals->LastScene = 1;
    const std::size_t second = heard.lines().size();
    ASSERT_TRUE(content->load_scene("Cutscenes"));
    EXPECT_TRUE(since(second, "Demo: the chest is open again"));
    EXPECT_TRUE(since(second, "Demo: the lamp is lit again"));
    GameObject* lid = world.find("Chest")->find_child("Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_FALSE(lid->active_self());
    world.run_seconds(3);
    EXPECT_TRUE(since(second, "Demo: welcome back from level 1"));
    EXPECT_FALSE(since(second, "Demo: the chest opens"));

    // In developer mode the lamp's override wins over what was stored.
    GameProgressManager::Manager()->IsDev = true;
    const std::size_t third = heard.lines().size();
    ASSERT_TRUE(content->load_scene("Cutscenes"));
    EXPECT_TRUE(since(third, "Demo: the lamp is broken"));
    EXPECT_FALSE(since(third, "Demo: the lamp is lit again"));
    host.stop();
  }
}

}  // namespace
