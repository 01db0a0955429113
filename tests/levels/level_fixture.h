/*
 * Gives level tests a scene in which state machines, saved texts and state changes can be
 * observed. A test lists the names it needs, a controller is built from them on an object, and
 * savers report to the one progress manager of the scene, so what they save can be read back from
 * the scene's record. SetUp has to run first, because savers point at the manager it creates.
 */
#pragma once
// A level scene with a progress manager, for puzzles and level objects: state
// machines made from the parameters a test names, savers that write into the
// scene's record, and a count of state-changed notifications.
#include <memory>
#include <string>
#include <vector>

#include "../progress/progress_fixture.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/state_machine.h"
#include "progress/object_progress.h"
#include "progress/states.h"

namespace lantern::testing {

struct AnimNames {
  std::vector<std::string> bools, ints, triggers, states;
};

inline std::shared_ptr<AnimationSet> animation_set(const AnimNames& n) {
  auto set = std::make_shared<AnimationSet>();
  const auto add = [&](const std::vector<std::string>& names, ParameterKind kind) {
    for (const std::string& name : names) {
      AnimParameter p;
      p.name = name;
      p.kind = kind;
      set->parameters.push_back(p);
    }
  };
  add(n.bools, ParameterKind::Bool);
  add(n.ints, ParameterKind::Int);
  add(n.triggers, ParameterKind::Trigger);
  AnimState idle;
  idle.name = "Idle";
  idle.loop = true;
  set->states.push_back(idle);
  for (const std::string& name : n.states) {
    AnimState s;
    s.name = name;
    s.loop = true;
    set->states.push_back(s);
  }
  return set;
}

class LevelWorld : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    world->begin_construction();
    progress = world->create_object("Progress", scene)->add_component<SceneProgressManager>();
    world->end_construction();
    // The listener hangs on the world's event and not on one State, so changes made while a test
    // sets up count too; a test that needs an exact number sets the counter back to zero first.
    EventStatic::changeState(*world).add(nullptr, "count", [this] { ++changes; });
  }

  StateMachine* machine(GameObject* o, const AnimNames& n) {
    auto* m = o->add_component<StateMachine>();
    m->controller = animation_set(n);
    return m;
  }
  ObjectProgressManager* saver(const std::string& name) {
    auto* m = world->create_object(name, scene)->add_component<ObjectProgressManager>();
    m->SceneProgressManager_.reset(progress);
    m->_ObjectName = name;
    return m;
  }
  std::string stored(const std::string& key) {
    SceneSaveData* record = game->ScenesData().find(5);
    const SaveText* v = record && record->ObjectStates ? record->ObjectStates->find(key) : nullptr;
    return v && *v ? **v : std::string("<none>");
  }
  std::size_t errors() const { return captured.of(LogType::Error).size(); }

  SceneProgressManager* progress = nullptr;
  int changes = 0;
};

}  // namespace lantern::testing
