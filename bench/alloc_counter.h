#pragma once
// Counts heap allocations of the whole benchmark program: include from exactly
// one source file of a benchmark binary.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/world.h"

// The counting allocator pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace bench_alloc {
inline std::atomic<long long> count{0};
}

void* operator new(std::size_t n) {
  bench_alloc::count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench_alloc {
// Steps the world once per iteration and reports the heap allocations per
// frame and the live components.
inline void measure_frames(benchmark::State& state, lantern::World& world) {
  const long long before = count.load();
  long long frames = 0;
  for (auto _ : state) {
    world.step();
    ++frames;
  }
  const long long allocs = count.load() - before;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  state.counters["components"] = static_cast<double>(world.live_component_count());
}
}  // namespace bench_alloc
