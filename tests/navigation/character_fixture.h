/*
 * Builds a running level in memory so that tests can drive the walk frame by frame. The
 * constructor wires the hero, its visual child and the game state to one world. A test then adds
 * places with point() and link(), calls begin() to step once and place the hero, and calls walk()
 * to ask the graph for a path and hand it to the movement. Time passes only when the world is
 * stepped, so a test counts frames or uses until_still() to let a walk finish. The log references
 * show what the components reported meanwhile.
 */
#pragma once
// A small level: a way-point graph, a character with movement, scale and an
// animated visual child, a game state with its data folder in a temporary
// place, the scene switcher, and one physics step per frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_progress_manager.h"
#include "navigation/animation_controller.h"
#include "navigation/character_helpers.h"
#include "navigation/character_initer.h"
#include "navigation/character_movement.h"
#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "scenes/scene_manipulator.h"

namespace navtest {

// An object the character walks to; counts its uses.
class UseProbe : public lantern::Component, public lantern::InteractTarget {
  LANTERN_TYPE(UseProbe, lantern::Component)

 public:
  bool IsPointed() const override { return point != nullptr; }
  lantern::MapPoint* Point() const override { return point.get(); }
  void Interact() override { ++uses; }
  lantern::Handle<lantern::MapPoint> point;
  int uses = 0;
};

inline std::shared_ptr<lantern::PlayerSide> side(const std::string& name, float x, float y) {
  auto s = std::make_shared<lantern::PlayerSide>();
  s->set_name(name);
  s->SideName = name;
  // The animation name must match a state in hero_set: "Left" gives "LeftIdle", which exists
  // there, while a side named "Up" would have no state to play.
  s->set_animation_name(name + "Idle");
  s->MoveVector = {x, y};
  return s;
}

// The character's animations: the parameters the walk drives and a few states.
inline std::shared_ptr<lantern::AnimationSet> hero_set(const std::string& name) {
  auto set = std::make_shared<lantern::AnimationSet>();
  set->set_name(name);
  auto param = [](const char* n, lantern::ParameterKind k) {
    lantern::AnimParameter p;
    p.name = n;
    p.kind = k;
    return p;
  };
  set->parameters = {param("MovementX", lantern::ParameterKind::Float), param("MovementY", lantern::ParameterKind::Float),
                     param("IsMoving", lantern::ParameterKind::Bool),   param("IsAfk", lantern::ParameterKind::Bool),
                     param("IsBack", lantern::ParameterKind::Bool),     param("RandomAnim", lantern::ParameterKind::Int)};
  // Only the right-facing side has reaction states, so a test of wrong taps or fear has to turn
  // the hero right first.
  for (const char* n : {"Idle", "LeftIdle", "RightIdle", "RightWrong 1", "RightWrong 2", "RightFear"}) {
    lantern::AnimState s;
    s.name = n;
    s.loop = true;
    set->states.push_back(s);
  }
  // An item animation: plays once, then back to standing.
  lantern::AnimState use;
  use.name = "UseTorch";
  // Half a second is 25 frames of the fixture's 0.02 s step.
  use.length = 0.5f;
  lantern::AnimTransition back;
  back.to = "RightIdle";
  back.hasExitTime = true;
  use.transitions.push_back(back);
  set->states.push_back(use);
  set->defaultState = "Idle";
  return set;
}


class CharacterTest : public ::testing::Test {
 protected:
  CharacterTest() : w(std::make_unique<lantern::SimulatedClock>(0.02)) {
    w.set_data_folder(dir_.path());
    // Must equal the clock's frame time above. Tests turn frames into distance by it: 6 units per
    // second is 0.12 units a frame.
    w.time().set_fixed_delta_time(0.02f);
    progress = w.create_object("GameProgressManager")->add_component<lantern::GameProgressManager>();
    lantern::GameProgressManager::registered(w).reset(progress);
    scenes = w.create_object("Scenes")->add_component<lantern::SceneManipulator>();
    // The number turns up in logged text, for example "Level: 7." in the start-up error, so
    // changing it breaks those expectations.
    scenes->_CurrentScene = 7;
    graph = w.create_object("Graph");
    sys = graph->add_component<lantern::PointSystem>();
    hero = w.create_object("Hero");
    hero->set_tag("Player");
    scale = hero->add_component<lantern::ScaleChanger>();
    // The state machine and animation controller sit on this child, while scale, tint and movement
    // sit on the hero itself.
    visual = w.create_object("Visual", hero);
    machine = visual->add_component<lantern::StateMachine>();
    machine->set_animation_set(hero_set("Hero"));
    anim = visual->add_component<lantern::AnimationController>();
    tint = hero->add_component<lantern::ColorFilterPlayer>();
    move = hero->add_component<lantern::CharacterMovement>();
  }
  lantern::MapPoint* point(const std::string& name, float x, float y, float scale_there = 1) {
    auto* o = w.create_object(name, graph);
    o->set_position({x, y, 0});
    auto* p = o->add_component<lantern::MapPoint>();
    p->targetScale = scale_there;
    sys->AddPoint(p);
    return p;
  }
  static void link(lantern::MapPoint* a, lantern::MapPoint* b) {
    // Linked both ways; a test that calls Remove on one end afterwards closes only that direction.
    a->Add(b);
    b->Add(a);
  }
  // Starts the world and puts the character on `at`.
  void begin(lantern::MapPoint* at) {
    // The step has to come before the placement, so that the components have had their first frame
    // when SetToPoint runs.
    w.step();
    move->SetToPoint(at);
  }
  void walk(lantern::MapPoint* to) {
    // Halfway along a leg the current point is the one ahead. Passing the previous point too lets
    // a path turn back at once instead of first going on to the end of the leg.
    move->Move(sys->GetPath(move->CurrentPoint(), move->PrevPoint(), to));
  }
  lantern::Vec2 at() const { return hero->position().xy(); }
  // Steps until the walk has ended (at most `limit` frames); the frames taken.
  int until_still(int limit = 2000) {
    int n = 0;
    // The limit of 2000 frames is 40 simulated seconds. A walk that never ends returns the limit
    // rather than hanging, so check IsMoving() where that matters.
    while (move->IsMoving() && n < limit) {
      w.step();
      ++n;
    }
    return n;
  }
  lantern::PlayerSaveData& record() { return progress->PlayerData(); }
  // Compares whole messages, not parts: "Wrong 2" does not match "RightWrong 2".
  bool logged(const std::string& text) const { return std::find(log.begin(), log.end(), text) != log.end(); }

  lantern::World w;
  lantern::SceneManipulator* scenes = nullptr;
  lantern::GameProgressManager* progress = nullptr;
  lantern::GameObject* graph = nullptr;
  lantern::PointSystem* sys = nullptr;
  lantern::GameObject* hero = nullptr;
  lantern::GameObject* visual = nullptr;
  lantern::ScaleChanger* scale = nullptr;
  lantern::StateMachine* machine = nullptr;
  lantern::AnimationController* anim = nullptr;
  lantern::ColorFilterPlayer* tint = nullptr;
  lantern::CharacterMovement* move = nullptr;
  lantern::testing::LogCapture captured;
  // These are references into `captured`, so they must be declared after it.
  const std::vector<std::string>& log = captured.texts();
  const std::vector<std::string>& errors = captured.of(lantern::LogType::Error);
  const std::vector<std::string>& warnings = captured.of(lantern::LogType::Warning);

 private:
  lantern::testing::TempDir dir_{"lantern-nav"};
};

}  // namespace navtest
