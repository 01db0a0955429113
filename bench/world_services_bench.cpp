// One frame of a busy level: static colliders, walkers with triggers moved by
// code each step, a canvas of icons and the pointer moving over it all.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"

using namespace lantern;

namespace {

// The camera is tagged MainCamera, and all counts are parameters so each benchmark pays only for
// the parts it measures.
void build_level(World& w, int colliders, int walkers, int icons) {
  GameObject* cam = w.create_object("Camera");
  cam->set_tag("MainCamera");
  cam->set_position({0, 0, -10});
  cam->add_component<Camera>();
  for (int i = 0; i < colliders; ++i) {
    GameObject* o = w.create_object("Thing");
    // Twenty to a row, one unit apart: i = 45 gives column 5, row 2, so (-5, -3). Boxes of 0.8
    // leave gaps between neighbours.
    o->set_position({static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 5, 0});
    o->add_component<BoxCollider2D>()->set_size({0.8f, 0.8f});
  }
  for (int i = 0; i < walkers; ++i) {
    GameObject* o = w.create_object("Walker");
    o->set_position({0, static_cast<float>(i) * 0.5f - 5, 0});
    o->add_component<BoxCollider2D>()->set_trigger(true);
    o->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  }
  GameObject* canvas = w.create_object("Canvas");
  canvas->add_component<Canvas>();
  for (int i = 0; i < icons; ++i) {
    GameObject* o = w.create_object("Icon", canvas);
    auto* rt = o->add_component<RectTransform>();
    rt->set_size_delta({60, 60});
    // Ten to a row at a pitch of 70, so 60-wide icons stay 10 apart: icon 23 lands at (-140,
    // -160).
    rt->set_anchored_position({static_cast<float>(i % 10) * 70 - 350, static_cast<float>(i / 10) * 70 - 300});
    o->add_component<Image>();
  }
}

void BM_LevelFrame(benchmark::State& state) {
  World w;
  build_level(w, static_cast<int>(state.range(0)), 20, 100);
  Input& in = Input::of(w);
  // Looked up once, outside the timed loop. Only walkers get a Rigidbody2D, and none is destroyed
  // while these pointers are used.
  const auto walkers = w.find_objects_of_type<Rigidbody2D>();
  float t = 0;
  for (auto _ : state) {
    t += 0.016f;
    for (auto* walker : walkers)
      walker->game_object()->set_position({std::sin(t) * 10, walker->game_object()->position().y, 0});
    // The pointer swings between x = 140 and x = 1140 at a fixed height.
    in.pointer_move({640 + std::cos(t) * 500, 360});
    w.step();
  }
  // Read after the loop, so it is the count the last step left, not a total.
  state.counters["contacts"] = static_cast<double>(PhysicsWorld::of(w).trigger_contact_count());
}
BENCHMARK(BM_LevelFrame)->Arg(100)->Arg(400);

void BM_PointQuery(benchmark::State& state) {
  World w;
  build_level(w, 400, 0, 0);
  auto& physics = PhysicsWorld::of(w);
  float x = 0;
  for (auto _ : state) {
    // The test comes before the add, so x can pass 9 once before it returns to -10.
    x = x > 9 ? -10 : x + 0.37f;
    benchmark::DoNotOptimize(physics.raycast_all({x, 0}, {0, 0}, 100));
  }
}
BENCHMARK(BM_PointQuery);

}  // namespace

BENCHMARK_MAIN();
