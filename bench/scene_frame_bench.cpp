// One steady frame of a live level: many plain objects, a few that do work
// each frame (sound sources, UI under the pointer, colliders, a walking
// character). The frame should cost what is active, not what exists, and
// allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"

using namespace lantern;

namespace {
// Scenery: state a level carries without per-frame work.
class Prop : public Component {
  LANTERN_TYPE(Prop, Component)

 public:
  int state = 0;
};

// Walks back and forth along the floor, carrying its collider along.
class Walker : public Component {
  LANTERN_TYPE(Walker, Component)

 public:
  void update() override {
    Vec3 p = game_object()->position();
    p.x += dir_ * 2.0f * world().time().delta_time();
    if (p.x > 8 || p.x < -8) dir_ = -dir_;
    game_object()->set_position(p);
  }

 private:
  float dir_ = 1;
};
}  // namespace

LANTERN_REGISTER_AS(Prop, "BenchProp") {}
LANTERN_REGISTER_AS(Walker, "BenchWalker") {}

namespace {
void build_level(World& w, int objects) {
  Screen::of(w).set_resolution(1280, 720, FullScreenMode::Windowed);
  Scene& scene = w.create_scene("Level");
  GameObject* cam = w.create_object("Camera", &scene);
  cam->set_tag("MainCamera");
  cam->set_position({0, 0, -10});
  cam->add_component<Camera>();

  auto clip = std::make_shared<SoundClip>();
  clip->length = 30;
  int made = 0;
  for (int i = 0; i < 50; ++i, ++made) {
    auto* s = w.create_object("Sound" + std::to_string(i), &scene)->add_component<SoundSource>();
    s->clip = clip;
    s->loop = true;
  }
  for (int i = 0; i < 100; ++i, ++made) {
    GameObject* o = w.create_object("Box" + std::to_string(i), &scene);
    o->set_position({static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 2, 0});
    o->add_component<BoxCollider2D>()->set_size({0.5f, 0.5f});
  }
  for (int c = 0; c < 3; ++c, ++made) {
    GameObject* canvas = w.create_object("Canvas" + std::to_string(c), &scene);
    canvas->add_component<Canvas>()->set_sorting_order(c);
    const int elements = c < 2 ? 67 : 66;
    for (int e = 0; e < elements; ++e, ++made) {
      GameObject* o = w.create_object("Element" + std::to_string(e), canvas);
      auto* rt = o->add_component<RectTransform>();
      rt->set_size_delta({40, 40});
      rt->set_anchored_position({static_cast<float>(e % 10) * 50 - 600, static_cast<float>(e / 10) * 50 + 100});
      o->add_component<Image>();
    }
  }
  GameObject* hero = w.create_object("Character", &scene);
  hero->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  hero->add_component<BoxCollider2D>()->set_size({1, 2});
  hero->add_component<Walker>();
  ++made;
  for (; made < objects; ++made) w.create_object("Prop" + std::to_string(made), &scene)->add_component<Prop>();
  // The pointer rests over the level, so the UI and the world are searched each frame.
  Input::of(w).pointer_move({640, 360});
}

void BM_SceneFrame(benchmark::State& state) {
  World world;
  build_level(world, static_cast<int>(state.range(0)));
  world.run_frames(5);  // starts, warm-up
  bench_alloc::measure_frames(state, world);
}
// The target case first.
BENCHMARK(BM_SceneFrame)->Arg(5000)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
