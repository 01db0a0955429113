// Quitting at any point of the furnace walkthrough and resuming from the menu
// must bring back what the player had: every step's changes reach the
// autosave before the step is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/game_host.h"
#include "inventory/item.h"
#include "inventory/item_container.h"
#include "../support/log_capture.h"
#include "run.h"

namespace fs = std::filesystem;
using namespace lantern;

namespace {

// The walkthrough cut after each tap or drag and the waits that follow it.
std::vector<std::string> step_prefixes(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> prefixes;
  std::string text, line;
  bool acted = false;
  while (std::getline(in, line)) {
    const bool action = line.starts_with("tap ") || line.starts_with("drag ");
    if (action && acted) prefixes.push_back(text);
    acted = acted || action;
    text += line + "\n";
  }
  if (acted) prefixes.push_back(text);
  return prefixes;
}

struct Played {
  bool saved = false;
  std::string scene;
  std::string remembered;
  std::string inventory;
};

std::string inventory_of(World& w) {
  std::string s;
  if (auto* bag = w.find_object_of_type<PlayerInventory>(true))
    for (const auto& item : bag->Items()) s += item_text(item.get()) + " ";
  return s;
}

// Plays `script` from the menu on the data folder and quits.
Played play(const fs::path& data, const std::string& script) {
  std::string why;
  GameConfig config;
  config.content = LANTERN_SOURCE_DIR "/content/demo";
  config.data_folder = data;
  config.script = InputScript::parse(script, &why);
  EXPECT_TRUE(config.script) << why;
  GameHost host(std::move(config));
  EXPECT_TRUE(host.start(&why)) << why;
  const RunOutcome run = host.run();
  EXPECT_TRUE(run.ok) << run.error;
  const RunSummary summary = host.summary();
  Played p{summary.autosave_written, summary.scene, summary.remembered, inventory_of(host.world())};
  host.stop();
  return p;
}

TEST(ResumeAfterQuit, EveryStepOfTheWalkthroughSurvivesAQuit) {
  const auto prefixes = step_prefixes(LANTERN_SOURCE_DIR "/content/demo/walkthrough.script");
  ASSERT_GE(prefixes.size(), 10u);
  lantern::testing::LogCapture captured;
  for (std::size_t step = 0; step < prefixes.size(); ++step) {
    TempDir tmp;
    const Played before = play(tmp.path(), prefixes[step]);
    const Played after = play(tmp.path(), "wait 1\ntap ResumeButton\nwait 5\n");
    const std::string& text = prefixes[step];
    const std::size_t tap = text.rfind("\ntap "), drag = text.rfind("\ndrag ");
    const std::size_t act = drag == std::string::npos ? tap : tap == std::string::npos ? drag : std::max(tap, drag);
    const std::string at = "after step " + std::to_string(step + 1) + ": " + text.substr(act + 1, text.find('\n', act + 1) - act - 1);
    // Before the first save there is nothing to resume into.
    if (before.saved) {
      EXPECT_EQ(after.scene, before.scene) << at;
    }
    EXPECT_EQ(after.remembered, before.remembered) << at;
    EXPECT_EQ(after.inventory, before.inventory) << at;
  }
  EXPECT_TRUE(captured.of(LogType::Error).empty()) << captured.of(LogType::Error).front();
}

}  // namespace
