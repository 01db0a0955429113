// Registering a 500-sprite atlas over a scene of 10,000 sprite renderers:
// the registration listener's first fill and its put by name, and the late
// binding of sprites that wait for the atlas. Target: under 5 ms each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "platform/store/log.h"
#include "scenes/atlas_loaders.h"

using namespace lantern;

namespace {

// Times register_atlas in two situations: with a listener that collects renderers by name, and
// with sprites that know only their atlas and region names. big_atlas supplies the same 500
// regions to both. Worlds, objects and resets are prepared outside the timed stretches, so mainly
// the registration is measured.
constexpr int kRenderers = 10000;
constexpr int kRegions = 500;

std::shared_ptr<SpriteAtlas> big_atlas() {
  auto a = std::make_shared<SpriteAtlas>();
  a->set_name("Big");
  a->tag = "Big";
  a->picture = "pictures/big.png";
  // Regions fill a grid of 32 columns with 32-unit cells: region 33 lands in column 1, row 1, at
  // (32, 32), and region 499 in row 15.
  for (int i = 0; i < kRegions; ++i)
    a->sprites.push_back({"s" + std::to_string(i), {static_cast<float>(i % 32) * 32, static_cast<float>(i / 32) * 32, 32, 32},
                          {0.5f, 0.5f}, 0});
  // The result is dropped; calling it here keeps the cost of this call out of the timed loops.
  a->GetSprites();
  return a;
}

void BM_RegistrationListener(benchmark::State& state) {
  log::set_console(false);
  World world;
  // Each renderer gets its own sprite, named s0 to s9999, of which s0 to s499 are also names in
  // the atlas.
  for (int i = 0; i < kRenderers; ++i) {
    auto s = std::make_shared<Sprite>();
    s->set_name("s" + std::to_string(i));
    world.create_object("r")->add_component<SpriteRenderer>()->set_sprite(s);
  }
  auto* listener = world.create_object("Listener")->add_component<AtlasRegistrationListener>();
  const auto atlas = big_atlas();
  for (auto _ : state) {
    state.PauseTiming();
    // The listener outlives the iteration, so its flag and dictionary are reset to give each
    // registration an empty one to fill.
    listener->isFill = false;
    listener->allSpritesDictionary.clear();
    state.ResumeTiming();
    SpriteAtlases::of(world).register_atlas(atlas);
    benchmark::DoNotOptimize(listener->allSpritesDictionary.size());
  }
  state.SetLabel(std::to_string(listener->allSpritesDictionary.size()) + " renderers by name");
}
BENCHMARK(BM_RegistrationListener)->Unit(benchmark::kMillisecond);

void BM_LateBinding(benchmark::State& state) {
  log::set_console(false);
  const auto atlas = big_atlas();
  for (auto _ : state) {
    state.PauseTiming();
    // A new world and new sprites for each iteration, because sprites bound by an earlier
    // registration would no longer be waiting.
    auto world = std::make_unique<World>();
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < kRegions; ++i) {
      auto s = std::make_shared<Sprite>();
      s->atlas = "Big";
      s->region = "s" + std::to_string(i);
      sprites.push_back(s);
    }
    // Sprites are shared by i % 500, so each one serves 20 renderers; renderer 500 uses sprite 0
    // again.
    for (int i = 0; i < kRenderers; ++i)
      world->create_object("r")->add_component<SpriteRenderer>()->set_sprite(sprites[i % kRegions]);
    state.ResumeTiming();
    SpriteAtlases::of(*world).register_atlas(atlas);
    benchmark::DoNotOptimize(sprites.back()->picture.size());
    state.PauseTiming();
    // Destroys the 10,000 objects while the clock is paused; left to the closing brace, that would
    // be timed.
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LateBinding)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
