// Save files: writing and reading a record of 200 scenes with 40 states each,
// in memory and to a file. After our runs, bench/save_bench_mono.sh times the
// .NET BinaryFormatter (under Mono) on the same record, and the ratios are
// printed (target: at least 50 times faster both ways in memory).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/store/log.h"
#include "saves/save_manager.h"

using namespace lantern;

namespace {
// Keep in step with bench/save_bench_mono.cs.
std::shared_ptr<GameProgressData> record() {
  // The 40 states of a scene cycle through these five, so each value occurs 8 times per scene and
  // the record holds 8,000 states in all.
  static const char* states[] = {"open", "closed", "used", "", "broken"};
  auto g = std::make_shared<GameProgressData>();
  for (int k = 0; k < 10; ++k) g->PlayerProgress->Inventory->push_back("Item_" + std::to_string(k));
  g->PlayerProgress->LastPoint = "Point_7";
  g->PlayerProgress->LastSide = "Left";
  g->PlayerProgress->Animator = "HeroAnimator";
  // Scenes count from 1, so LastScene = 200 below names the last one stored.
  for (int i = 1; i <= 200; ++i) {
    auto s = std::make_shared<SceneSaveData>(i);
    for (int j = 0; j < 40; ++j) s->ObjectStates->set("Object_" + std::to_string(i) + "_" + std::to_string(j), states[j % 5]);
    g->ScenesProgress->push_back(s);
  }
  g->LastScene = 200;
  return g;
}

std::filesystem::path folder() {
  // Made on the first call and kept for the process. The process id in the name keeps runs side by
  // side out of each other's files.
  static const auto f = [] {
    auto p = std::filesystem::temp_directory_path() / ("lantern_save_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return f;
}

void BM_WriteMemory(benchmark::State& state) {
  auto g = record();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = SaveManager::to_bytes(*g);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteMemory)->Unit(benchmark::kMicrosecond);

void BM_ReadMemory(benchmark::State& state) {
  const auto bytes = SaveManager::to_bytes(*record());
  for (auto _ : state) {
    // The decoded record is freed at the end of the iteration, so the time covers its destruction
    // as well as the reading.
    auto r = SaveManager::from_bytes(bytes);
    if (!r) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.root.get());
  }
}
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMicrosecond);

// Includes the flush to disk that makes the write survive a crash.
void BM_WriteFile(benchmark::State& state) {
  const auto dir = folder();
  auto g = record();
  for (auto _ : state)
    if (!SaveManager::Save(dir, *g, "BenchSave")) state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMicrosecond);

void BM_ReadFile(benchmark::State& state) {
  const auto dir = folder();
  // The file is written just ahead of the timed loop, so the reads are not those of a cold disk.
  SaveManager::Save(dir, *record(), "BenchSave");
  std::string error;
  for (auto _ : state) {
    auto s = SaveManager::Load(dir, std::string("BenchSave"), &error);
    if (!s) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMicrosecond);

// Collects our times (microseconds) by benchmark name: the median where runs
// are repeated, else the one run's mean.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> us;
  void ReportRuns(const std::vector<Run>& runs) override {
    // The base class still prints the usual table; the rest only picks out values for the
    // comparison in main.
    ConsoleReporter::ReportRuns(runs);
    for (auto& r : runs) {
      if (r.error_occurred) continue;
      // Repetitions share a run name with their aggregates. Single runs of 10, 12 and 13 us
      // overwrite one another and leave 13, then the median replaces it with 12. Other aggregates,
      // such as the mean, are passed over, and a name with a median takes no later single run.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = r.run_name.str();
      if (median) medians_.insert(name);
      else if (medians_.count(name)) continue;
      // The map counts as microseconds only because the benchmarks above are all registered with
      // that unit; one in another unit would spoil the ratios.
      us[name] = r.GetAdjustedRealTime();  // in the benchmark's unit
    }
  }

 private:
  std::set<std::string> medians_;
};
}  // namespace

int main(int argc, char** argv) {
  lantern::log::set_console(false);
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::filesystem::remove_all(folder());

  const std::string script = std::string(LANTERN_SOURCE_DIR) + "/bench/save_bench_mono.sh";
  // If the pipe cannot be opened, p is null: the loop and pclose are skipped, mono stays empty and
  // the message below is printed.
  FILE* p = ::popen(script.c_str(), "r");
  std::map<std::string, double> mono;
  char line[256];
  while (p && std::fgets(line, sizeof line, p)) {
    char name[64];
    double v;
    // A line such as "write_memory 5200.5" becomes an entry; a line of another shape is passed on
    // to the output. The width 63 leaves room in name for the terminator.
    if (std::sscanf(line, "%63s %lf", name, &v) == 2) mono[name] = v;
    else std::fputs(line, stdout);
  }
  if (p) ::pclose(p);
  if (mono.empty()) {
    std::printf("BinaryFormatter timing not available (Mono missing?)\n");
    return 0;
  }
  std::printf("\nAgainst BinaryFormatter on Mono, same record (target in memory: at least 50 times faster):\n");
  for (auto [ours, theirs] : {std::pair{"BM_WriteMemory", "write_memory"}, {"BM_ReadMemory", "read_memory"},
                              {"BM_WriteFile", "write_file"}, {"BM_ReadFile", "read_file"}}) {
    // A benchmark left out by a filter, or a name the script did not report, drops its row instead
    // of showing a zero.
    if (!collector.us.count(ours) || !mono.count(theirs)) continue;
    const double a = collector.us[ours], b = mono[theirs];
    // The ratio is their time over ours, so 100 us against 6,000 us prints 60.0x, and larger is
    // better for us.
    std::printf("  %-15s lantern %9.1f us   BinaryFormatter %9.1f us   %6.1fx\n", theirs, a, b, b / a);
  }
  return 0;
}
