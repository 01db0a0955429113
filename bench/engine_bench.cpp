// One frame of a busy world: 10,000 components with a per-frame step and
// 1,000 routines waiting frame by frame. Reports heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/world.h"

// The counting allocator pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace lantern;

namespace {
class Spinner : public Component {
  LANTERN_TYPE(Spinner, Component)

 public:
  float angle = 0;
  void update() override { angle += world().time().delta_time() * 90.0f; }
  Routine Tick() {
    for (;;) {
      ++ticks;
      co_await next_frame();
    }
  }
  long long ticks = 0;
};
LANTERN_REGISTER(Spinner) {}

void BM_Frame(benchmark::State& state) {
  World world;
  Scene& scene = world.create_scene("Bench");
  std::vector<Spinner*> spinners;
  for (int i = 0; i < state.range(0); ++i) spinners.push_back(world.create_object("S", &scene)->add_component<Spinner>());
  for (int i = 0; i < state.range(1); ++i) spinners[static_cast<std::size_t>(i)]->start_routine(spinners[static_cast<std::size_t>(i)]->Tick());
  world.run_frames(3);  // starts, warm-up
  const long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    world.step();
    ++frames;
  }
  const long long allocs = g_allocations.load() - before;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  state.counters["components"] = static_cast<double>(world.live_component_count());
  benchmark::DoNotOptimize(spinners.front()->angle);
}
// The target case first; the others split its cost.
BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({10000, 0})->Args({1000, 1000})->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
