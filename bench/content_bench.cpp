// Loading a scene file of 1,000, 5,000 and 20,000 objects with 3 components each
// (the time should grow linearly); reports the heap bytes held and the heap
// allocations made per loaded object. Then one object carrying 2,500 and
// 10,002 colliders, loaded and stepped: the time grows with the count, not
// its square.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/content/content.h"
#include "platform/content/debug_log.h"
#include "platform/store/log.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Writes scene files to the temporary folder, loads them through Content and measures time and
// heap use. The replaced operator new and delete keep two program-wide totals, which BM_LoadScene
// reads before and after each load to get the cost per object. BM_OneObjectManyColliders uses time
// alone and steps the world after loading. Unloading happens while the clock is paused, so each
// iteration loads the scene afresh.
std::atomic<long long> g_live_bytes{0};
// Only ever grows: frees lower g_live_bytes but not this, so differences count the allocations
// made, including those already released.
std::atomic<long long> g_allocations{0};
}

// Size-prefixed so frees can subtract what they release.
void* operator new(std::size_t n) {
  // The block holds the size, then the caller's memory 16 bytes further on: a request for 40 takes
  // 56. The offset is 16, more than a size_t needs, so that a 16-byte aligned malloc result stays
  // aligned for the caller.
  auto* p = static_cast<std::size_t*>(std::malloc(n + 16));
  if (!p) throw std::bad_alloc();
  *p = n;
  // Counts the requested n without the prefix, the same number the delete subtracts. Relaxed order
  // is enough, as the totals guard no other data.
  g_live_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return reinterpret_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  // Deleting null is legal, and there is no prefix in front of a null pointer to read.
  if (!p) return;
  // Steps back to the address malloc returned; free accepts no other.
  auto* base = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - 16);
  g_live_bytes.fetch_sub(static_cast<long long>(*base), std::memory_order_relaxed);
  std::free(base);
}
// The size argument is ignored, since the prefix already holds it.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace lantern;

namespace {

// Writes a catalogue and one scene, and returns their folder. The object count is part of the
// folder name, so different sizes don't overwrite each other. Positions fill rows of 100: object
// 250 stands at [50, 2].
std::filesystem::path make_content(int objects) {
  const auto dir = std::filesystem::temp_directory_path() / ("lantern-content-bench-" + std::to_string(objects));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "catalog.json") << R"({"name": "bench", "version": 1, "firstScene": "Big", "entries": {"Big": "scenes/Big.json"}})";
  std::ofstream out(dir / "scenes" / "Big.json");
  out << "{\"objects\": [";
  for (int i = 0; i < objects; ++i) {
    if (i) out << ',';
    out << "{\"id\": \"o" << i << "\", \"name\": \"Object " << i << "\", \"transform\": {\"position\": [" << i % 100 << ", "
        << i / 100 << "]}, \"components\": ["
        << "{\"type\": \"DebugLog\", \"message\": \"a\", \"logOnStart\": false},"
        << "{\"type\": \"DebugLog\", \"message\": \"b\", \"logOnStart\": false},"
        << "{\"type\": \"DebugLog\", \"message\": \"c\", \"logOnStart\": false}]}";
  }
  out << "]}";
  // The stream is closed as the function returns, so the scene file is complete before the caller
  // opens it.
  return dir;
}

void BM_LoadScene(benchmark::State& state) {
  log::set_console(false);
  const int objects = static_cast<int>(state.range(0));
  const auto dir = make_content(objects);
  World world;
  auto content = Content::open(dir, nullptr);
  content->attach(world);
  long long held = -1;  // the smallest: the first load also grows the parser's buffers
  long long allocations = -1;
  for (auto _ : state) {
    const long long before = g_live_bytes.load();
    const long long allocated_before = g_allocations.load();
    Scene* s = content->load_scene("Big");
    state.PauseTiming();
    // Taken while the scene is still loaded, so it is what the load keeps, without the temporary
    // memory it has already freed.
    const long long now = g_live_bytes.load() - before;
    // -1 means nothing measured yet; the same holds for allocations.
    if (held < 0 || now < held) held = now;
    const long long made = g_allocations.load() - allocated_before;
    if (allocations < 0 || made < allocations) allocations = made;
    benchmark::DoNotOptimize(s);
    world.unload_scene(*s);
    state.ResumeTiming();
  }
  // 5,000,000 bytes held by 5,000 objects would be reported as 1,000.
  state.counters["bytes_per_object"] = static_cast<double>(held) / objects;
  state.counters["allocs_per_object"] = static_cast<double>(allocations) / objects;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_OneObjectManyColliders(benchmark::State& state) {
  log::set_console(false);
  const auto dir = std::filesystem::temp_directory_path() / "lantern-content-bench-colliders";
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "catalog.json") << R"({"name": "bench", "firstScene": "One", "entries": {"One": "scenes/One.json"}})";
  {
    // The inner block closes the stream, so the file is fully written before Content::open and
    // load_scene read from the folder.
    std::ofstream out(dir / "scenes" / "One.json");
    // All colliders go on this one object. With offsets 0, 2, 4 and a width of 1, neighbours leave
    // a gap of 1.
    out << R"({"objects": [{"id": "crowded", "components": [)";
    // Side by side, not overlapping: the physics engine pairs overlapping
    // shapes with each other, which is quadratic by nature.
    for (long long i = 0; i < state.range(0); ++i)
      out << (i ? "," : "") << R"({"type": "BoxCollider2D", "size": [1, 1], "offset": [)" << 2 * i << ", 0]}";
    out << "]}]}";
  }
  World world;
  auto content = Content::open(dir, nullptr);
  content->attach(world);
  for (auto _ : state) {
    Scene* s = content->load_scene("One");
    // These three steps are timed together with the load, so the cost of stepping the fresh
    // colliders is included.
    for (int i = 0; i < 3; ++i) world.step();
    state.PauseTiming();
    world.unload_scene(*s);
    // Stepping inside the pause keeps anything the unload leaves for the next frame out of the
    // following measurement.
    world.step();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OneObjectManyColliders)->Arg(2500)->Arg(10002)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
