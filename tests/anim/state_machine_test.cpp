/*
 * Drives a StateMachine and checks which state it is in, how far along it is and what it touched.
 * A test builds an AnimationSet, installs it, then sets parameters or calls play and advances
 * time; the set comes first because parameters belong to it and installing one resets them to
 * their defaults. Effects are read through EventSink, whose registered operations are called by
 * event keys, through Recorder, which hears state entry and exit, and through fields that property
 * tracks write. world.step and run_seconds go frame by frame, while evaluate passes one span in a
 * single update.
 */
#include <gtest/gtest.h>

#include "../support/log_capture.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"

using namespace lantern;
using lantern::testing::LogCapture;

namespace {

// Receives animation events.
class EventSink : public Component {
  LANTERN_TYPE(EventSink, Component)

 public:
  std::vector<std::string> calls;
  float x = 0;
  void Step() { calls.push_back("Step@" + std::to_string(world().time().frame_count())); }
  void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
  void Say(std::string s) { calls.push_back("Say " + s); }
  // Plays Idle, whatever the name suggests. Called from an event key, it changes state in the
  // middle of the machine's own event dispatch. It records nothing in calls.
  void Jump() { game_object()->get_component<StateMachine>()->play("Idle"); }
};
// Event keys find an operation, and property tracks a field, by the strings registered here, such
// as "Count" in an AnimEventKey or component "EventSink" with property "x" in a PropertyTrack.
LANTERN_REGISTER(EventSink) {
  t.field("x", &EventSink::x);
  t.op("Step", &EventSink::Step);
  t.op("Count", &EventSink::Count);
  t.op("Say", &EventSink::Say);
  t.op("Jump", &EventSink::Jump);
}

class Recorder : public StateBehaviour {
  LANTERN_TYPE(Recorder, StateBehaviour)

 public:
  std::vector<std::string> log;
  void on_state_enter(StateMachine&, const StateInfo& s) override { log.push_back("enter " + s.name); }
  void on_state_exit(StateMachine&, const StateInfo& s) override { log.push_back("exit " + s.name); }
};
LANTERN_REGISTER(Recorder) {}

AnimParameter param(std::string n, ParameterKind k) {
  AnimParameter p;
  p.name = std::move(n);
  p.kind = k;
  return p;
}

AnimState state(std::string n, float length, bool loop) {
  AnimState s;
  s.name = std::move(n);
  s.length = length;
  s.loop = loop;
  return s;
}

// exit_time counts in passes, not seconds: 1 is the end of a pass, 0.5 its middle. With exit false
// the stored value does not hold the transition back, so a trigger is taken on the next step.
AnimTransition to(std::string target, std::vector<AnimCondition> c, bool exit = false, float exit_time = 1) {
  AnimTransition t;
  t.to = std::move(target);
  t.conditions = std::move(c);
  t.hasExitTime = exit;
  t.exitTime = exit_time;
  return t;
}

// time is in seconds from the start of the state, unlike exit times, which are normalized. i and
// text supply the argument for Count and Say; Step and Jump take none.
AnimEventKey event(float time, std::string fn, int i = 0, std::string text = {}) {
  AnimEventKey e;
  e.time = time;
  e.function = std::move(fn);
  e.intValue = i;
  e.text = std::move(text);
  return e;
}

// Idle (looping) --"Jump" trigger--> Jump (0.5 s) --exit time--> Idle.
std::shared_ptr<AnimationSet> hero_set() {
  // Each call builds a new set, so a test may edit its own freely. Tests reach into it by index,
  // states[0] for Idle and states[1] for Jump, so added states go at the end.
  auto set = std::make_shared<AnimationSet>();
  set->set_name("Hero");
  set->parameters = {param("Jump", ParameterKind::Trigger), param("IsMoving", ParameterKind::Bool),
                     param("MovementX", ParameterKind::Float), param("State", ParameterKind::Int)};
  AnimState idle = state("Idle", 1, true);
  idle.transitions = {to("Jump", {{"Jump", ConditionMode::If, 0}})};
  AnimState jump = state("Jump", 0.5f, false);
  jump.transitions = {to("Idle", {}, true, 1)};
  set->states = {idle, jump};
  set->defaultState = "Idle";
  return set;
}

// Members initialise in declaration order, so world must come first and hero before the components
// added to it.
struct Fixture : ::testing::Test {
  World world;
  GameObject* hero = world.create_object("Hero");
  EventSink* sink = hero->add_component<EventSink>();
  StateMachine* sm = hero->add_component<StateMachine>();
};

}  // namespace

TEST_F(Fixture, TriggerStartsTransitionAndExitTimeReturns) {
  sm->set_animation_set(hero_set());
  world.step();
  EXPECT_EQ(sm->current_state_name(), "Idle");

  sm->set_trigger("Jump");
  world.step();
  EXPECT_EQ(sm->current_state_name(), "Jump");
  EXPECT_FALSE(sm->get_bool("Jump")) << "a transition consumes its trigger";

  // A trigger that no transition of the current state accepts stays set...
  sm->set_trigger("Jump");
  world.run_seconds(0.45);
  EXPECT_EQ(sm->current_state_name(), "Jump");
  EXPECT_TRUE(sm->get_bool("Jump"));
  // ...and fires once the machine is back in a state that accepts it.
  int frames = 0;
  while (sm->current_state_name() == "Jump" && frames < 60) world.step(), ++frames;
  EXPECT_EQ(sm->current_state_name(), "Idle");
  // About 0.05 s of Jump is left, which is 3 frames at 60 a second; the limit of 4 leaves one for
  // rounding.
  EXPECT_LE(frames, 4) << "Jump ends at its exit time";
  EXPECT_TRUE(sm->get_bool("Jump"));
  // The step that returned to Idle left the trigger set: it took one transition and no more, so
  // the waiting trigger needs another step.
  world.step();
  EXPECT_EQ(sm->current_state_name(), "Jump");
  EXPECT_FALSE(sm->get_bool("Jump"));
}

TEST_F(Fixture, ExitTimeBelowOneOnALoopIsCheckedOncePerPass) {
  auto set = hero_set();
  // Idle -> Walk when moving, but only at the middle of a pass.
  set->states[0].transitions = {to("Walk", {{"IsMoving", ConditionMode::If, 0}}, true, 0.5f)};
  set->states.push_back(state("Walk", 1, true));
  sm->set_animation_set(set);
  // The first exit point at 0.5 goes by while IsMoving is still false. Setting it at 0.7 must not
  // take the transition at once, because the exit time is a moment to be crossed, not a threshold
  // that stays met.
  world.run_seconds(0.7);
  sm->set_bool("IsMoving", true);
  world.run_seconds(0.7);  // normalized 1.4: the middle of pass two is still ahead
  EXPECT_EQ(sm->current_state_name(), "Idle");
  // 0.7 + 0.7 + 0.15 = 1.55, which crosses the second exit point at 1.5.
  world.run_seconds(0.15);
  EXPECT_EQ(sm->current_state_name(), "Walk");
}

TEST_F(Fixture, ConditionsOnNumbers) {
  struct Case {
    ParameterKind kind;
    ConditionMode mode;
    float threshold;
    float value;
    bool taken;
  };
  // The rows where value equals threshold pin Greater as strict: 0.1 against 0.1 and 3 against 3
  // are not taken. Bool rows write false as 0 and true as 1.
  const Case cases[] = {
      {ParameterKind::Float, ConditionMode::Greater, 0.1f, 0.5f, true},
      {ParameterKind::Float, ConditionMode::Greater, 0.1f, 0.1f, false},
      {ParameterKind::Float, ConditionMode::Less, 0.0f, -0.5f, true},
      {ParameterKind::Int, ConditionMode::Equals, 3, 3, true},
      {ParameterKind::Int, ConditionMode::Equals, 3, 4, false},
      {ParameterKind::Int, ConditionMode::NotEqual, 3, 4, true},
      {ParameterKind::Int, ConditionMode::Greater, 3, 3, false},
      {ParameterKind::Bool, ConditionMode::IfNot, 0, 0, true},
      {ParameterKind::Bool, ConditionMode::IfNot, 0, 1, false},
  };
  for (const Case& c : cases) {
    // A new set for each case puts the machine back in A, even when the case before ended in B.
    // defaultState is left unset, and the first state serves as the start. P is written only after
    // installing, since the set is what declares it.
    auto set = std::make_shared<AnimationSet>();
    set->parameters = {param("P", c.kind)};
    AnimState a = state("A", 1, true);
    a.transitions = {to("B", {{"P", c.mode, c.threshold}})};
    set->states = {a, state("B", 1, true)};
    sm->set_animation_set(set);
    if (c.kind == ParameterKind::Float) sm->set_float("P", c.value);
    if (c.kind == ParameterKind::Int) sm->set_integer("P", static_cast<int>(c.value));
    if (c.kind == ParameterKind::Bool) sm->set_bool("P", c.value != 0);
    world.step();
    EXPECT_EQ(sm->current_state_name(), c.taken ? "B" : "A")
        << "mode " << static_cast<int>(c.mode) << " threshold " << c.threshold << " value " << c.value;
  }
}

TEST_F(Fixture, EventsFireOncePerPass) {
  auto set = hero_set();
  set->states[0].events = {event(0, "Count", 0), event(0.5f, "Count", 5), event(1, "Count", 10)};
  sm->set_animation_set(set);
  world.run_seconds(3.25);
  auto count = [&](const std::string& s) { return std::count(sink->calls.begin(), sink->calls.end(), s); };
  EXPECT_EQ(count("Count 0"), 4);   // starts of passes 1..4
  EXPECT_EQ(count("Count 5"), 3);   // middles of passes 1..3
  EXPECT_EQ(count("Count 10"), 3);  // ends of passes 1..3

  // One long frame still fires each pass's event once.
  sink->calls.clear();
  sm->play("Idle", 0.75f);
  sm->evaluate(2.5f);  // 0.75 -> 3.25: middles at 1.5 and 2.5, ends at 1, 2 and 3
  EXPECT_EQ(count("Count 5"), 2);
  EXPECT_EQ(count("Count 10"), 3);
}

TEST_F(Fixture, NonLoopingStateEventFiresOnceWhileItStays) {
  auto set = std::make_shared<AnimationSet>();
  AnimState once = state("Once", 0.5f, false);
  // The second key lies exactly on the end of the 0.5 s state and still has to fire. Running for 3
  // s, six lengths, shows that neither key repeats.
  once.events = {event(0.25f, "Step"), event(0.5f, "Say", 0, "end")};
  set->states = {once};
  sm->set_animation_set(set);
  world.run_seconds(3);
  EXPECT_EQ(std::count_if(sink->calls.begin(), sink->calls.end(), [](auto& s) { return s.rfind("Step@", 0) == 0; }), 1);
  EXPECT_EQ(std::count(sink->calls.begin(), sink->calls.end(), "Say end"), 1);
  EXPECT_GT(sm->normalized_time(), 5.0f) << "time runs on past the end of a non-looping state";
}

TEST_F(Fixture, EventThatPlaysAnotherStateStopsTheRest) {
  auto set = hero_set();
  // Both keys lie inside the single 0.3 s update below. The first calls EventSink::Jump, which
  // plays Idle, so the key at 0.2 belongs to a state no longer current and has to be dropped.
  set->states[1].events = {event(0.1f, "Jump"), event(0.2f, "Say", 0, "late")};
  sm->set_animation_set(set);
  sm->play("Jump");
  sm->evaluate(0.3f);
  EXPECT_EQ(sm->current_state_name(), "Idle");
  EXPECT_TRUE(sink->calls.empty()) << "events of the state left behind are not raised";
}

// Each bad name or kind must leave the machine as it was, still in Idle with IsMoving false. The
// capture is created first so that it hears warnings from installing as well as from playing.
TEST_F(Fixture, UnknownNamesAreLoggedNotFatal) {
  LogCapture logs;
  auto set = hero_set();
  set->states[0].events = {event(0.1f, "NoSuchOperation")};
  sm->set_animation_set(set);
  sm->set_bool("NoSuchParam", true);
  sm->set_float("IsMoving", 1);  // wrong kind
  sm->play("NoSuchState");
  world.run_seconds(0.2);
  EXPECT_EQ(sm->current_state_name(), "Idle");
  EXPECT_FALSE(sm->get_bool("IsMoving"));
  EXPECT_TRUE(logs.contains("no parameter 'NoSuchParam'", LogType::Warning));
  EXPECT_TRUE(logs.contains("'IsMoving' is a bool, not a float", LogType::Warning));
  EXPECT_TRUE(logs.contains("no state 'NoSuchState'", LogType::Warning));
  EXPECT_TRUE(logs.contains("'NoSuchOperation'", LogType::Warning));
}

TEST_F(Fixture, ControllerSwapAndRebindResetToDefaults) {
  auto set = hero_set();
  PropertyTrack move;
  move.component = "Transform";
  move.property = "localPosition.x";
  // x is 5 at 0.5 s; a frame moves it by about 0.17, which the tolerance of 0.3 has to cover.
  move.curve = Curve::linear(0, 0, 1, 10);
  set->states[0].curves = {move};
  hero->set_local_position({3, 0, 0});
  sm->set_animation_set(set);
  sm->set_integer("State", 7);
  world.run_seconds(0.5);
  EXPECT_NEAR(hero->local_position().x, 5, 0.3);

  sm->rebind();
  EXPECT_FLOAT_EQ(hero->local_position().x, 3) << "keyed values go back";
  EXPECT_EQ(sm->get_integer("State"), 0);
  EXPECT_EQ(sm->current_state_name(), "Idle");
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0);

  auto other = std::make_shared<AnimationSet>();
  other->set_name("Double");
  AnimParameter speed = param("Speed", ParameterKind::Float);
  speed.defaultFloat = 2;
  other->parameters = {speed};
  other->states = {state("Stand", 2, true), state("Walk", 1, true)};
  other->defaultState = "Walk";
  // Lets the curve move x away from 3 again; otherwise the check after the swap would pass without
  // anything being restored.
  world.run_seconds(0.5);
  sm->set_animation_set(other);
  EXPECT_FLOAT_EQ(hero->local_position().x, 3);
  EXPECT_EQ(sm->current_state_name(), "Walk");
  EXPECT_FLOAT_EQ(sm->get_float("Speed"), 2);
  EXPECT_FALSE(sm->has_parameter("Jump"));
  EXPECT_EQ(sm->animation_set()->name(), "Double");
}

TEST_F(Fixture, SpeedAndSpeedParameterScaleNormalizedTime) {
  auto set = hero_set();
  set->parameters.push_back(param("Speed", ParameterKind::Float));
  // The parameter starts at 0 and multiplies the state's rate, so time stands still until a value
  // is set.
  set->states[0].speedParameter = "Speed";
  sm->set_animation_set(set);
  world.run_seconds(0.5);
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0) << "speed parameter 0 holds the state";
  sm->set_float("Speed", 1);
  sm->set_speed(2);
  world.run_seconds(0.25);
  EXPECT_NEAR(sm->normalized_time(), 0.5, 0.02);
  const StateInfo info = sm->current_state();
  EXPECT_TRUE(info.is("Idle"));
  EXPECT_FLOAT_EQ(info.length, 1);
  EXPECT_TRUE(info.loop);
}

TEST_F(Fixture, PlayGoesOnUnlessTimeIsGiven) {
  sm->set_animation_set(hero_set());
  world.run_seconds(0.5);
  sm->play("Idle");
  EXPECT_NEAR(sm->normalized_time(), 0.5, 0.02);
  sm->play("Idle", 0);
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0);
  sm->play("Jump", 0.5f);
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0.5f);
  EXPECT_EQ(sm->current_clip(), "Jump") << "a state without a clip reports its own name";
  auto clip = std::make_shared<AnimClip>();
  clip->set_name("hero_jump");
  clip->length = 2;
  auto set = hero_set();
  // The state keeps its own length of 0.5, but with a clip attached state_length reports the
  // clip's 2 s.
  set->states[1].clip = clip;
  sm->set_animation_set(set);
  sm->play("Jump");
  EXPECT_EQ(sm->current_clip(), "hero_jump");
  EXPECT_FLOAT_EQ(sm->state_length(), 2);
}

TEST_F(Fixture, ReenablingStartsOverUnlessKept) {
  sm->set_animation_set(hero_set());
  sm->set_bool("IsMoving", true);
  sm->play("Jump");
  // Turning the object off and on resets state and parameters. The second half takes the other
  // route and disables only the component, with keepStateOnDisable set.
  hero->set_active(false);
  hero->set_active(true);
  EXPECT_EQ(sm->current_state_name(), "Idle");
  EXPECT_FALSE(sm->get_bool("IsMoving"));

  sm->keepStateOnDisable = true;
  sm->play("Jump");
  sm->set_enabled(false);
  world.run_seconds(0.2);
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0) << "a disabled machine does not run";
  sm->set_enabled(true);
  EXPECT_EQ(sm->current_state_name(), "Jump");
}

TEST_F(Fixture, BehavioursHearEnterAndExit) {
  auto rec = std::make_shared<Recorder>();
  auto set = hero_set();
  set->states[1].behaviours = {rec};
  sm->set_animation_set(set);
  sm->set_trigger("Jump");
  // Jump lasts 0.5 s, so 0.6 s covers entry and exit. Only Jump carries the recorder, and the
  // trigger is used up, so no second entry follows.
  world.run_seconds(0.6);
  ASSERT_EQ(rec->log.size(), 2u);
  EXPECT_EQ(rec->log[0], "enter Jump");
  EXPECT_EQ(rec->log[1], "exit Jump");
}

TEST_F(Fixture, KeyedValuesReachComponentFields) {
  auto set = std::make_shared<AnimationSet>();
  AnimState fade = state("Fade", 1, false);
  PropertyTrack x;
  x.component = "EventSink";
  x.property = "x";
  // The true makes the key at 0.5 constant: the value stays 1 until the key at 1, where a linear
  // segment would give 1.5 at 0.75 s.
  x.curve = Curve({{0, 0}, {0.5f, 1, true}, {1, 2}});
  PropertyTrack active;
  active.path = "Lid";
  active.component = "GameObject";
  active.property = "active";
  active.curve = Curve({{0, 1}, {0.5f, 0}});
  PropertyTrack alpha;
  alpha.component = "SpriteRenderer";
  alpha.property = "color.a";
  alpha.curve = Curve::linear(0, 1, 1, 0);
  PropertyTrack wrong;
  wrong.component = "SpriteRenderer";
  wrong.property = "sortingLayer";  // text: not a number
  fade.curves = {x, active, alpha, wrong};
  set->states = {fade};
  GameObject* lid = world.create_object("Lid", hero);
  auto* sprite = hero->add_component<SpriteRenderer>();
  LogCapture logs;
  sm->set_animation_set(set);
  world.run_seconds(0.75);
  EXPECT_FLOAT_EQ(sink->x, 1) << "a constant key holds its value";
  EXPECT_FALSE(lid->active_self());
  EXPECT_NEAR(sprite->color.a, 0.25, 0.02);
  EXPECT_FLOAT_EQ(sprite->color.r, 1);
  EXPECT_TRUE(logs.contains("the field is not a number", LogType::Warning));
  world.run_seconds(0.5);
  EXPECT_FLOAT_EQ(sink->x, 2);
}

TEST(AnimationSetContent, ValidationNamesEveryProblem) {
  LogCapture logs;
  AnimationSet set;
  set.set_name("Broken");
  AnimState a;
  a.name = "A";
  a.transitions = {to("Nowhere", {{"Missing", ConditionMode::If, 0}}), to("A", {})};
  set.states = {a};
  set.defaultState = "Z";
  // The first transition counts twice, for its missing state and its missing parameter; the second
  // transition and the default state add one each.
  EXPECT_EQ(set.validate(), 4);
  EXPECT_TRUE(logs.contains("missing state 'Nowhere'", LogType::Warning));
  EXPECT_TRUE(logs.contains("missing parameter 'Missing'", LogType::Warning));
  EXPECT_TRUE(logs.contains("neither exit time nor condition", LogType::Warning));
  EXPECT_TRUE(logs.contains("default state 'Z'", LogType::Warning));
}

TEST_F(Fixture, BlendedStatePicksTheNearestMotionAndKeepsItsTime) {
  auto make_clip = [](std::string n, float len) {
    auto c = std::make_shared<AnimClip>();
    c->set_name(std::move(n));
    c->length = len;
    c->loop = true;
    return c;
  };
  auto set = std::make_shared<AnimationSet>();
  set->parameters = {param("MovementX", ParameterKind::Float), param("MovementY", ParameterKind::Float)};
  AnimState walk = state("Walk", 1, true);
  walk.blendX = "MovementX";
  walk.blendY = "MovementY";
  walk.motions = {{make_clip("walk_right", 1), {1, 0}}, {make_clip("walk_left", 1), {-1, 0}},
                  {make_clip("walk_up", 2), {0, 1}}};
  set->states = {walk};
  sm->set_animation_set(set);
  EXPECT_EQ(set->validate(), 0);
  // The point (0.8, 0.3) is 0.36 from walk_right at (1, 0) and 1.06 from walk_up at (0, 1).
  sm->set_float("MovementX", 0.8f);
  sm->set_float("MovementY", 0.3f);
  world.run_seconds(0.25);
  EXPECT_EQ(sm->current_clip(), "walk_right");
  EXPECT_NEAR(sm->normalized_time(), 0.25, 0.02);
  sm->set_float("MovementX", -0.1f);
  sm->set_float("MovementY", 0.9f);
  // Now walk_up is 0.14 away and walk_left 1.27. Normalized time carries over the change of clip:
  // 0.25 plus 0.5 s of a 2 s clip gives 0.5.
  world.run_seconds(0.5);
  EXPECT_EQ(sm->current_clip(), "walk_up");
  EXPECT_NEAR(sm->normalized_time(), 0.5, 0.02) << "the two-second clip advances at its own pace";
  EXPECT_FLOAT_EQ(sm->state_length(), 2);
}

TEST_F(Fixture, TimeParameterSetsTheNormalizedTime) {
  auto set = std::make_shared<AnimationSet>();
  set->parameters = {param("Rotation", ParameterKind::Float)};
  AnimState head = state("Head", 2, false);
  head.timeParameter = "Rotation";
  head.events = {event(1, "Say", 0, "middle")};
  set->states = {head};
  sm->set_animation_set(set);
  world.run_seconds(1);
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0) << "the clock does not move it";
  // 0.6 of the 2 s length is 1.2 s, so the move from 0 passes the event key at 1 s and raises it.
  sm->set_float("Rotation", 0.6f);
  world.step();
  EXPECT_FLOAT_EQ(sm->normalized_time(), 0.6f);
  EXPECT_EQ(sink->calls, std::vector<std::string>{"Say middle"});
}

TEST_F(Fixture, AnyStateTransitionsAndSelfTransitions) {
  auto set = hero_set();
  set->parameters.push_back(param("Afraid", ParameterKind::Bool));
  set->states.push_back(state("Fear", 1, true));
  AnimTransition fear = to("Fear", {{"Afraid", ConditionMode::If, 0}});
  // The condition stays true while Fear plays, so without this the machine would enter Fear again
  // on each step and time would not build up.
  fear.canTransitionToSelf = false;
  set->anyState = {fear};
  sm->set_animation_set(set);
  sm->set_bool("Afraid", true);
  world.step();
  EXPECT_EQ(sm->current_state_name(), "Fear");
  world.run_seconds(0.5);
  EXPECT_NEAR(sm->normalized_time(), 0.5, 0.03) << "a held bool does not restart the state every frame";
  // The machine shares this set through the shared_ptr, so the edit takes effect on the next step:
  // Fear restarts and time drops back near 0.
  set->anyState[0].canTransitionToSelf = true;
  world.step();
  EXPECT_LT(sm->normalized_time(), 0.05f);
}
