// One frame of a busy world: 10,000 components with a per-frame step and
// 1,000 routines waiting frame by frame. Reports heap allocations per frame.
// Also the unload of such a world's scene, which should cost what it holds.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/engine/world.h"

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

// `components` spinners in one scene, the first `routines` of them ticking.
std::vector<Spinner*> fill(World& world, Scene& scene, std::int64_t components, std::int64_t routines) {
  std::vector<Spinner*> spinners;
  for (std::int64_t i = 0; i < components; ++i) spinners.push_back(world.create_object("S", &scene)->add_component<Spinner>());
  for (std::int64_t i = 0; i < routines; ++i) spinners[static_cast<std::size_t>(i)]->start_routine(spinners[static_cast<std::size_t>(i)]->Tick());
  world.run_frames(3);  // starts, warm-up
  return spinners;
}

void BM_Frame(benchmark::State& state) {
  World world;
  std::vector<Spinner*> spinners = fill(world, world.create_scene("Bench"), state.range(0), state.range(1));
  bench_alloc::measure_frames(state, world);
  benchmark::DoNotOptimize(spinners.front()->angle);
}

void BM_Unload(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    state.PauseTiming();
    Scene& scene = world.create_scene("Bench");
    fill(world, scene, state.range(0), state.range(1));
    state.ResumeTiming();
    world.unload_scene(scene);
    state.PauseTiming();
    world.step();  // lets the stopped routines go
    state.ResumeTiming();
  }
}
// The target case first; the others split its cost.
BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({10000, 0})->Args({1000, 1000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unload)->Args({10000, 1000})->Args({1000, 1000})->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
