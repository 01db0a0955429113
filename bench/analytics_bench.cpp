// The analytics journal on the main thread. Targets: appending one event
// averages at most 20 us (one buffered write and flush, no fsync); the idle
// sender's per-frame cost (nothing pending, or everything waiting out a
// back-off) is reported as the second benchmark's time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/world.h"
#include "platform/services/analytics.h"
#include "platform/services/http.h"
#include "platform/store/settings.h"

namespace {

using namespace lantern;

std::filesystem::path fresh_folder() {
  char pattern[] = "/tmp/lantern-analytics-bench-XXXXXX";
  return ::mkdtemp(pattern);
}

void BM_RecordOneEvent(benchmark::State& state) {
  const auto dir = fresh_folder();
  {
    World w;
    w.set_data_folder(dir);
    w.settings().set_int("analytics.max_events", 1 << 30);
    network_settings(w).offline = true;
    AnalyticsService& service = AnalyticsService::of(w);
    const nlohmann::json params{{"level_index", 3}, {"NameItem", "Key"}};
    for (auto _ : state) service.record("platform", "AddItem", params, "a1b2c3d4e5f6a1b2c3d4e5f6");
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordOneEvent);

void BM_IdleSenderFrame(benchmark::State& state) {
  const auto dir = fresh_folder();
  {
    World w;
    w.set_data_folder(dir);
    network_settings(w).offline = state.range(0) == 1;  // 1: events wait, no network
    AnalyticsService& service = AnalyticsService::of(w);
    if (state.range(0) == 1)
      for (int i = 0; i < 100; ++i) service.record("platform", "e");
    for (auto _ : state) service.frame_begin(w);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IdleSenderFrame)->Arg(0)->Arg(1)->ArgName("pending");

}  // namespace

BENCHMARK_MAIN();
