/*
 * Sets up a playable run for the mini-game tests and the helpers to put obstacles, state machines
 * and key presses into it. SetUp creates the tuning, the scroller, the shot template and the piece
 * under one arena object, wires them together in a single construction block and then plays one
 * frame. Obstacles hang under the run and scroll with it, while the piece and the shots hang under
 * the arena and do not. Tests act through keys or component calls and read the outcome from the
 * death and finish counters and from the number of shots in their folder.
 */
#pragma once
// A television arena with one run: the piece and the shots' folder sit in the
// arena, the run (a SceneController) scrolls beside them. Frames of 0.02 s,
// one physics step each.
#include <cmath>
#include <memory>
#include <string>

#include "../progress/progress_fixture.h"
#include "minigame/obstacles.h"
#include "minigame/run.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/event.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/ui/input.h"
#include "scenes/scene_list.h"

namespace lantern::testing {

// The obstacles' bools and the buttons' click; a cover's machine has the
// television's triggers instead ("Open" is a bool of the hatch).
inline std::shared_ptr<AnimationSet> minigame_set(bool cover = false) {
  // Declares the parameters and a single looping state without any clips, which is enough for
  // tests that only read parameters back.
  auto set = std::make_shared<AnimationSet>();
  for (const char* name : {"Moving", "Mooving", "Move", "Active", "Open", "OnDeath"}) {
    // A cover's machine gets no bools at all.
    if (cover) break;
    AnimParameter p;
    p.name = name;
    p.kind = ParameterKind::Bool;
    set->parameters.push_back(p);
  }
  for (const char* name : {"Click", "TvOn", "TvOff", "Open", "Close", "FadeOut"}) {
    // In the ordinary set this name is already taken by the bool above, so the trigger of the same
    // name is left to covers.
    if (!cover && std::string_view(name) == "Open") continue;
    AnimParameter p;
    p.name = name;
    p.kind = ParameterKind::Trigger;
    set->parameters.push_back(p);
  }
  AnimState idle;
  idle.name = "Idle";
  idle.loop = true;
  set->states.push_back(idle);
  return set;
}

inline StateMachine* add_machine(GameObject* o, bool cover = false) {
  auto* m = o->add_component<StateMachine>();
  m->controller = minigame_set(cover);
  return m;
}

// A designer-bound call of `operation` on a component, as content writes it.
inline PersistentCall call(Component* target, const char* type, const char* operation, Argument a = Argument::none()) {
  PersistentCall c;
  c.target.reset(target);
  c.component = type;
  c.operation = operation;
  c.argument = a;
  return c;
}

// Makes a trigger box, which reports contacts without pushing anything. The kinematic variant also
// gets a body, added before the collider; the piece and the shots use it because they move, while
// obstacles go without one.
inline BoxCollider2D* add_box(GameObject* o, Vec2 size, bool kinematic) {
  if (kinematic) o->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  auto* c = o->add_component<BoxCollider2D>();
  c->set_size(size);
  c->set_trigger(true);
  return c;
}

// Derived fixtures adjust the arena through two hooks: arena_x shifts it away from the origin, and
// build adds objects while the construction block is still open.
class RunWorld : public GameWorld {
 protected:
  double frame_seconds() const override { return 0.02; }
  void SetUp() override {
    GameWorld::SetUp();
    entry = std::make_shared<scenes::SceneReference>();
    entry->publicSceneNumber = 1;
    // Set before the construction block because ConfigControl reads the scene number when it is
    // enabled. Number 1 lies in the first ten, so the scroll speed stays at -2.
    scenes->_currentSceneReference = entry;
    world->begin_construction();
    arena = world->create_object("Arena", scene);
    arena->set_position({arena_x(), 0, 0});
    config = arena->add_component<Main::ConfigControl>();
    config->speedKey = 2;
    run = world->create_object("Run", arena);
    scroller = run->add_component<Main::SceneController>();
    shots = world->create_object("Shots", arena);
    GameObject* shot = world->create_object("Shot", arena);
    shot->set_tag("Bullet");
    shot->add_component<Main::BullerControl>();
    add_box(shot, {0.2f, 0.2f}, true);
    // The template is switched off so that it neither flies nor touches anything itself. It sits
    // beside the shots' folder, not in it, so shot_count does not include it.
    shot->set_active(false);
    GameObject* p = world->create_object("Piece", arena);
    add_machine(p);
    piece = p->add_component<Main::KeyController>();
    add_box(p, {0.5f, 0.5f}, true);
    piece->configControl.reset(config);
    piece->_BulletGO.reset(shots);
    piece->_bullet.reset(shot);
    piece->upBtn.reset(add_machine(world->create_object("Up", arena)));
    piece->downBtn.reset(add_machine(world->create_object("Down", arena)));
    piece->centerBtn.reset(add_machine(world->create_object("Centre", arena)));
    piece->dethNebularEvent.add_listener([this] { ++deaths; });
    piece->finishNebularEvent.add_listener([this] { ++finishes; });
    build();
    world->end_construction();
    // One frame passes before the test body begins, so components have started and timers are one
    // frame in.
    world->step();
  }
  virtual float arena_x() const { return 0; }
  virtual void build() {}

  // An obstacle of the run (or, with `parent`, anywhere else).
  GameObject* obstacle(const std::string& name, Vec2 at, const std::string& tag, GameObject* parent = nullptr) {
    // A null parent means the run. To place an obstacle outside the run, pass another parent or
    // detach it afterwards.
    GameObject* o = world->create_object(name, parent ? parent : run);
    o->set_local_position({at.x, at.y, 0});
    o->set_tag(tag);
    add_box(o, {1, 1}, false);
    return o;
  }
  void key(const char* name, bool down) { Input::of(*world).key(name, down); }
  // Holds the key for exactly one frame. The release is only noticed in the next step, which is up
  // to the caller.
  void tap_key(const char* name) {
    key(name, true);
    world->step();
    key(name, false);
  }
  // Counts the folder's children, so a shot that has hit something counts until its destruction is
  // complete.
  int shot_count() const { return static_cast<int>(shots->child_count()); }
  float piece_y() const { return piece->game_object()->local_position().y; }

  std::shared_ptr<scenes::SceneReference> entry;
  GameObject* arena = nullptr;
  GameObject* run = nullptr;
  GameObject* shots = nullptr;
  Main::ConfigControl* config = nullptr;
  Main::SceneController* scroller = nullptr;
  Main::KeyController* piece = nullptr;
  int deaths = 0, finishes = 0;
};

}  // namespace lantern::testing
