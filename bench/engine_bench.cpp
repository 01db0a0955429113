// One frame of a busy world: 10,000 components with a per-frame step and
// 1,000 routines waiting frame by frame. Reports heap allocations per frame.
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

void BM_Frame(benchmark::State& state) {
  World world;
  Scene& scene = world.create_scene("Bench");
  std::vector<Spinner*> spinners;
  for (int i = 0; i < state.range(0); ++i) spinners.push_back(world.create_object("S", &scene)->add_component<Spinner>());
  for (int i = 0; i < state.range(1); ++i) spinners[static_cast<std::size_t>(i)]->start_routine(spinners[static_cast<std::size_t>(i)]->Tick());
  world.run_frames(3);  // starts, warm-up
  bench_alloc::measure_frames(state, world);
  benchmark::DoNotOptimize(spinners.front()->angle);
}
// The target case first; the others split its cost.
BENCHMARK(BM_Frame)->Args({10000, 1000})->Args({10000, 0})->Args({1000, 1000})->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
