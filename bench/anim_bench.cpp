// Frame cost of many animated objects: state machines with events, keyed
// values and transitions, and timelines with signals.
#include <benchmark/benchmark.h>

#include "platform/anim/state_machine.h"
#include "platform/anim/timeline.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

using namespace lantern;

namespace {

// Measures World::step with many state machines or many timeline players in the world. Beat is the
// target of the walk animation's event, and walker builds the one animation set that all the
// machines share. Both benchmarks create their objects before the timed loop and count one item
// per object and frame, so rates for different object counts can be compared.
class Beat : public Component {
  LANTERN_TYPE(Beat, Component)

 public:
  int n = 0;
  void Hit() { ++n; }
};
// The event key in walker refers to this op by its string, so the two spellings must agree.
LANTERN_REGISTER(Beat) { t.op("Hit", &Beat::Hit); }

std::shared_ptr<AnimationSet> walker() {
  auto set = std::make_shared<AnimationSet>();
  AnimParameter moving;
  moving.name = "IsMoving";
  moving.kind = ParameterKind::Bool;
  set->parameters = {moving};
  AnimState stand, walk;
  stand.name = "Stand";
  stand.loop = true;
  walk.name = "Walk";
  walk.loop = true;
  walk.length = 0.5f;
  AnimEventKey step;
  // Halfway through the 0.5 s walk, so a full loop passes this key once.
  step.time = 0.25f;
  step.function = "Hit";
  walk.events = {step};
  PropertyTrack bob;
  bob.component = "Transform";
  bob.property = "localPosition.y";
  // The curve ends at the walk's length with the value it started from, so the loop restarts
  // without a jump.
  bob.curve = Curve({{0, 0}, {0.25f, 0.1f}, {0.5f, 0}});
  walk.curves = {bob};
  AnimTransition go, halt;
  go.to = "Walk";
  go.conditions = {{"IsMoving", ConditionMode::If, 0}};
  halt.to = "Stand";
  halt.conditions = {{"IsMoving", ConditionMode::IfNot, 0}};
  stand.transitions = {go};
  walk.transitions = {halt};
  // The states are copied here, so their events, curves and transitions must be filled in before
  // this line.
  set->states = {stand, walk};
  return set;
}

void BM_StateMachines(benchmark::State& state) {
  log::set_console(false);
  World w;
  auto set = walker();
  std::vector<StateMachine*> machines;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* o = w.create_object("Walker");
    o->add_component<Beat>();
    auto* sm = o->add_component<StateMachine>();
    sm->set_animation_set(set);
    machines.push_back(sm);
  }
  std::int64_t frame = 0;
  for (auto _ : state) {
    if (frame++ % 120 == 0)
      for (std::size_t i = 0; i < machines.size(); ++i) machines[i]->set_bool("IsMoving", (i + frame) % 2 == 0);
    w.step();
  }
  // 100 machines over 1,000 iterations count as 100,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StateMachines)->Arg(100)->Arg(1000);

void BM_Timelines(benchmark::State& state) {
  log::set_console(false);
  World w;
  auto t = std::make_shared<Timeline>();
  t->duration = 2;
  TimelineTrack cues;
  cues.name = "Cues";
  // The markers lie from 0.0 to 1.9 s, all within the 2 s duration.
  for (int i = 0; i < 20; ++i) {
    SignalMarker m;
    m.time = 0.1f * static_cast<float>(i);
    m.signal = "Tick";
    cues.signals.push_back(m);
  }
  t->tracks = {cues};
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* o = w.create_object("Director");
    // The reaction must carry the same name as the markers' signal, "Tick". Its listener is empty,
    // so the benchmark adds no work of its own to a signal.
    o->add_component<SignalReceiver>()->add_reaction("Tick").add_listener([] {});
    auto* p = o->add_component<TimelinePlayer>();
    // Looping keeps the timelines going however many frames the benchmark runs; one pass lasts
    // only 2 s.
    p->set_wrap_mode(WrapMode::Loop);
    p->play(t);
  }
  for (auto _ : state) w.step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Timelines)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
