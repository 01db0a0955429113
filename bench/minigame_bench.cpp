// One frame of a television run: the scrolling level with 300 obstacles (a
// third of them moving spikes), the piece under keyboard input and 20 shots in
// flight, with physics contacts. Target: under 200 us a frame (Release).
#include <benchmark/benchmark.h>

#include <memory>

#include "minigame/obstacles.h"
#include "minigame/run.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/store/log.h"
#include "platform/ui/input.h"

using namespace lantern;

namespace {

// A television run is built once and then stepped one world frame per iteration, with key events
// entered between steps. Obstacles hang under the run object, while the piece and the shots sit
// beside it under the arena, so the obstacles can scroll without carrying them. This helper makes
// the boxes triggers and gives a kinematic body to the piece and the shots but not to the
// obstacles. References are wired before construction ends, the run starts two frames later, and
// the shots are topped up outside the timing.
BoxCollider2D* add_box(GameObject* o, Vec2 size, bool kinematic) {
  if (kinematic) o->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  auto* c = o->add_component<BoxCollider2D>();
  c->set_size(size);
  c->set_trigger(true);
  return c;
}

struct RunScene {
  World world{std::make_unique<SimulatedClock>(1.0 / 60)};
  GameObject* run = nullptr;
  GameObject* shots = nullptr;
  GameObject* shot = nullptr;
  Main::KeyController* piece = nullptr;
  Main::SceneController* scroller = nullptr;

  RunScene(int obstacles) {
    log::set_console(false);
    Scene& scene = world.create_scene("Television");
    world.set_active_scene(scene);
    auto moving = std::make_shared<AnimationSet>();
    AnimParameter p;
    p.name = "Mooving";
    p.kind = ParameterKind::Bool;
    moving->parameters.push_back(p);
    AnimState still;
    still.name = "Still";
    still.loop = true;
    moving->states.push_back(still);

    world.begin_construction();
    GameObject* arena = world.create_object("Arena", &scene);
    auto* config = arena->add_component<Main::ConfigControl>();
    config->speedKey = 3;
    run = world.create_object("Run", arena);
    scroller = run->add_component<Main::SceneController>();
    scroller->SpeedScene = -2;
    for (int i = 0; i < obstacles; ++i) {
      // Integer division puts obstacles in pairs: 0 and 1 share x = 4 at y = -3.5 and 3.5, and
      // with 300 of them the last pair stands at x = 4 + 2 * 149 = 302.
      GameObject* o = world.create_object("Obstacle", run);
      // Upper and lower lanes: the piece flies between them and lives.
      o->set_local_position({4.0f + 2.0f * static_cast<float>(i / 2), i % 2 ? 3.5f : -3.5f, 0});
      o->set_tag("Respawn");
      add_box(o, {1, 1}, false);
      if (i % 3 == 0) {
        o->add_component<StateMachine>()->controller = moving;
        o->add_component<Main::PikiController>();
      }
    }
    shots = world.create_object("Shots", arena);
    shot = world.create_object("Shot", arena);
    shot->set_tag("Bullet");
    shot->add_component<Main::BullerControl>();
    add_box(shot, {0.2f, 0.2f}, true);
    // The template sits under the arena, not under the shots object, so child_count counts copies
    // alone. It is inactive, which is why refill activates each copy.
    shot->set_active(false);
    GameObject* po = world.create_object("Piece", arena);
    piece = po->add_component<Main::KeyController>();
    add_box(po, {0.5f, 0.5f}, true);
    piece->configControl.reset(config);
    piece->_BulletGO.reset(shots);
    piece->_bullet.reset(shot);
    world.end_construction();
    world.run_frames(2);
    scroller->OnMiniGameStart();
    refill();
  }

  // Keeps 20 shots in flight, spread along the middle lane.
  void refill() {
    // Starts at the number still in flight: with 18 left, the two new shots appear at x = 36 and
    // 38.
    for (std::size_t i = shots->child_count(); i < 20; ++i) {
      GameObject* s = world.instantiate(*shot, shots);
      s->set_active(true);
      s->set_local_position({static_cast<float>(i) * 2.0f, 0, 0});
      s->get_component<Main::BullerControl>()->BulletSpeed = 4;
    }
    // Rewinds the level once it has scrolled far past its last obstacle, 302 for the 300 used
    // here. The test runs only on a refill, so x may go some way below -500 first.
    if (run->local_position().x < -500) run->set_local_position({0, 0, 0});
  }
};

void BM_RunFrame(benchmark::State& state) {
  RunScene scene(static_cast<int>(state.range(0)));
  Input& input = Input::of(scene.world);
  long long frames = 0;
  for (auto _ : state) {
    // Up for a quarter second, then down as long: the piece weaves in its lane.
    switch (frames++ % 60) {
      case 0: input.key("UpArrow", true); break;
      case 15: input.key("UpArrow", false); break;
      case 30: input.key("DownArrow", true); break;
      case 45: input.key("DownArrow", false); break;
      default: break;
    }
    scene.world.step();
    if (scene.shots->child_count() < 20) {
      state.PauseTiming();
      // This step is neither timed nor counted in frames, so a key held during a refill stays down
      // for one more world frame than the cycle says.
      scene.world.step();
      scene.refill();
      state.ResumeTiming();
    }
  }
  // A dead piece would no longer give the frame that is meant to be measured, so the row becomes
  // an error instead of a time.
  if (scene.piece->_deth) state.SkipWithError("the piece died: the lanes overlap its path");
  state.counters["obstacles"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RunFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
