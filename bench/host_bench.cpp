// Whole demo games started through the game host, as `lantern play` starts
// them: the time from a configuration to the first scene's first frame, and
// the cost of one frame of a played level.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/game_host.h"
#include "platform/store/log.h"

using namespace lantern;

namespace {

std::filesystem::path data_folder() {
  const auto dir = std::filesystem::temp_directory_path() / "lantern-host-bench";
  std::filesystem::create_directories(dir);
  return dir;
}

GameConfig demo(const std::string& scene) {
  GameConfig config;
  config.content = LANTERN_SOURCE_DIR "/content/demo";
  config.first_scene = scene;
  config.data_folder = data_folder();
  config.seed = 1;
  return config;
}

void BM_StartDemoScene(benchmark::State& state, const char* scene) {
  log::set_console(false);
  for (auto _ : state) {
    GameHost host(demo(scene));
    std::string why;
    if (!host.start(&why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    host.run({.seconds = std::nullopt, .frames = 1});
    host.stop();
  }
  log::set_console(true);
}
BENCHMARK_CAPTURE(BM_StartDemoScene, Boot, "Boot")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartDemoScene, Furnace, "Furnace")->Unit(benchmark::kMillisecond);

void BM_DemoFrame(benchmark::State& state, const char* scene) {
  log::set_console(false);
  GameHost host(demo(scene));
  std::string why;
  if (!host.start(&why)) {
    state.SkipWithError(why.c_str());
    log::set_console(true);
    return;
  }
  host.run({.seconds = 2.0, .frames = std::nullopt});  // past the entry fades
  for (auto _ : state) host.world().step();
  host.stop();
  log::set_console(true);
}
BENCHMARK_CAPTURE(BM_DemoFrame, Furnace, "Furnace")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DemoFrame, Level_1, "Level_1")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
