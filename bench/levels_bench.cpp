// One frame of a level with physics at its busiest: three ropes of 30
// segments on distance joints, their hooks swinging, and 300 falling leaves
// from the level's spawner; and the same with the ropes live and pulled by
// the bathyscaphe's hook. Target: under 2 ms a frame, one physics step
// (Release).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "levels/bathyscaphe.h"
#include "levels/level_behaviours.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/distance_joint2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/store/log.h"

using namespace lantern;

namespace {

struct BusyLevel {
  World world{std::make_unique<SimulatedClock>(1.0 / 60)};
  std::vector<GameObject*> hooks;

  // `pulled`: the ropes are live and one hook below them pulls on them.
  BusyLevel(int ropes, int segments, int leaves, bool pulled = false) {
    log::set_console(false);
    Scene& scene = world.create_scene("Level");
    world.set_active_scene(scene);
    world.time().set_fixed_delta_time(1.0f / 60);
    world.begin_construction();
    for (int r = 0; r < ropes; ++r) {
      GameObject* hook = world.create_object("Hook", &scene);
      hook->set_position({r * 3.0f, 10, 0});
      Rigidbody2D* above = hook->add_component<Rigidbody2D>();
      above->set_body_type(BodyType2D::Kinematic);
      hooks.push_back(hook);
      GameObject* rope = pulled ? world.create_object("Rope", &scene) : nullptr;
      if (rope) rope->add_component<Rope_19>();
      for (int s = 1; s <= segments; ++s) {
        GameObject* part = rope ? world.create_object("RopePart", rope) : world.create_object("RopePart", &scene);
        part->set_position({r * 3.0f, 10 - s * 0.25f, 0});
        auto* body = part->add_component<Rigidbody2D>();
        body->set_mass(0.1f);
        auto* box = part->add_component<BoxCollider2D>();
        box->set_size({0.1f, 0.25f});
        box->set_trigger(true);
        auto* joint = part->add_component<DistanceJoint2D>();
        joint->set_connected_body(above);
        joint->set_distance(0.25f);
        if (rope) part->add_component<RopePart_19>();
        above = body;
      }
    }
    if (pulled) {
      GameObject* taker = world.create_object("RopeTaker", &scene);
      taker->set_position({3, 3, 0});
      auto* body = taker->add_component<Rigidbody2D>();
      body->set_body_type(BodyType2D::Kinematic);
      auto* area = taker->add_component<BoxCollider2D>();
      area->set_size({10, 4});  // over the lower ends of all three ropes
      area->set_trigger(true);
      taker->add_component<RopeTaker_19>()->_AttractPower = 5;
    }
    GameObject* area = world.create_object("Leaves", &scene);
    area->set_position({0, 12, 0});
    area->add_component<BoxCollider2D>()->set_size({20, 1});
    auto* spawner = area->add_component<LeafSpawnScript>();
    spawner->spawnDelay = 0;  // one a frame until there are enough
    GameObject* leaf = world.create_object("Leaf", &scene);
    leaf->add_component<Rigidbody2D>()->set_gravity_scale(0.02f);
    auto* leaf_box = leaf->add_component<BoxCollider2D>();
    leaf_box->set_size({0.3f, 0.2f});
    leaf_box->set_trigger(true);
    leaf->set_active(false);
    spawner->leafTemplate.reset(leaf);
    world.end_construction();
    if (pulled)
      for (Rope_19* r : world.find_objects_of_type<Rope_19>()) r->SetIsAttractive(true);
    for (int i = 0; i < leaves; ++i) world.step();
    spawner->set_enabled(false);
  }

  void frame() {
    const float t = static_cast<float>(world.time().time());
    for (std::size_t i = 0; i < hooks.size(); ++i)
      hooks[i]->get_component<Rigidbody2D>()->move_position({i * 3.0f + std::sin(t * 2) * 2, 10});
    world.step();
  }
};

void BM_RopesAndLeavesFrame(benchmark::State& state) {
  BusyLevel level(3, 30, 300);
  for (auto _ : state) level.frame();
  state.counters["bodies"] = static_cast<double>(level.world.find_objects_of_type<Rigidbody2D>().size());
}
BENCHMARK(BM_RopesAndLeavesFrame)->Unit(benchmark::kMicrosecond);

void BM_PulledRopesAndLeavesFrame(benchmark::State& state) {
  BusyLevel level(3, 30, 300, true);
  std::vector<RopeTaker_19*> takers = level.world.find_objects_of_type<RopeTaker_19>();
  double held = 0;
  for (auto _ : state) {
    level.frame();
    for (RopeTaker_19* t : takers) held += static_cast<double>(t->_AttractObjects.size());
  }
  // Averaged over the frames timed: the pull is what the row measures.
  state.counters["segments_in_reach"] = benchmark::Counter(held, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PulledRopesAndLeavesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
