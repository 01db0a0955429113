// Animation and object helpers, ambient clips and the music clip record.
#include <set>

#include "cutscene_fixture.h"
#include "cutscenes/animator_helpers.h"
#include "cutscenes/object_helpers.h"
#include "cutscenes/timeline_extras.h"
#include "navigation/character_movement.h"
#include "navigation/map_point.h"
#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_source.h"
#include "progress/object_progress.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Gives each caller a fresh controller, so machines in one test share no parameters. The helpers
// under test write to these names: "State" and "Rand" are numbers, "Flag" is a switch and "Blink"
// a trigger. The state lengths matter to the loop test: Wave is 0.5 s and Sway 1.05 s, while Idle
// keeps the default length.
std::shared_ptr<AnimationSet> machine_set(std::vector<std::shared_ptr<StateBehaviour>> on_first = {}) {
  auto set = std::make_shared<AnimationSet>();
  for (const char* name : {"State", "Rand"}) {
    AnimParameter p;
    p.name = name;
    p.kind = ParameterKind::Int;
    set->parameters.push_back(p);
  }
  for (const char* name : {"Flag"}) {
    AnimParameter p;
    p.name = name;
    p.kind = ParameterKind::Bool;
    set->parameters.push_back(p);
  }
  AnimParameter trigger;
  trigger.name = "Blink";
  trigger.kind = ParameterKind::Trigger;
  set->parameters.push_back(trigger);
  AnimState first, second, third;
  first.name = "Idle";
  first.loop = true;
  // The behaviours go on Idle alone, and before the states are copied into the set below; attached
  // afterwards they would miss the copy.
  first.behaviours = std::move(on_first);
  second.name = "Wave";
  second.length = 0.5f;
  third.name = "Sway";
  third.length = 1.05f;
  set->states = {first, second, third};
  return set;
}

class Helpers : public CutsceneFixture {
 protected:
  StateMachine* machine(GameObject* o, std::vector<std::shared_ptr<StateBehaviour>> on_first = {}) {
    auto* m = o->add_component<StateMachine>();
    m->controller = machine_set(std::move(on_first));
    return m;
  }
};

// Traces the pair of numbers the controller keeps: SetState(3) then NextState gives 4 with 3
// remembered, and SetPrevious swaps the two, so calling it again would lead back to 4.
TEST_F(Helpers, StateNumberMovesAndRemembersThePreviousOne) {
  GameObject* o = world->create_object("Lever", scene);
  StateMachine* m = machine(o);
  auto* c = o->add_component<AnimatorStateController>();
  world->step();
  c->SetState(3);
  c->NextState();
  EXPECT_EQ(c->_State, 4);
  EXPECT_EQ(c->_PrevState, 3);
  c->SetPrevious();
  EXPECT_EQ(c->_State, 3);
  EXPECT_EQ(c->_PrevState, 4);
  EXPECT_EQ(m->get_integer("State"), 3);

  // State 0 is a special case for SetActiveState: 5 is only stored as the state to return to, and
  // the machine sees it once SetPrevious swaps it in. From 5, the same call with 7 writes to the
  // machine at once.
  c->SetState(0);
  c->SetActiveState(5);
  EXPECT_EQ(m->get_integer("State"), 0) << "at 0 only the state to return to is kept";
  c->SetPrevious();
  EXPECT_EQ(m->get_integer("State"), 5);
  c->SetActiveState(7);
  EXPECT_EQ(m->get_integer("State"), 7);
  // SetStateProperty still shifts the old number into _PrevState, so 7 is remembered although the
  // machine is not told about 9.
  c->SetStateProperty(9);
  EXPECT_EQ(m->get_integer("State"), 7) << "the property leaves the state machine alone";
  EXPECT_EQ(c->_PrevState, 7);
}

TEST_F(Helpers, RandomVariationsNeverRepeatAndASingleOneIsAllowedToRepeat) {
  struct Case {
    int variations;
    std::set<int> seen;
  };
  // Variations are numbered from 1, because 0 is the resting value of "Rand". With a count of 1
  // the no-repeat rule has to give way, as there is no other number to pick.
  for (Case c : {Case{3, {1, 2, 3}}, Case{1, {1}}}) {
    GameObject* o = world->create_object("Fish", scene);
    StateMachine* m = machine(o);
    auto* r = o->add_component<RandomAnimation>();
    r->animationCount = c.variations;
    world->step();
    std::set<int> seen;
    // Starting from 0, which is not a variation, makes the first draw subject to the same check:
    // it must already differ from the resting value.
    int last = 0;
    for (int i = 0; i < 200; ++i) {
      r->PlayRandomAnimation();
      const int v = m->get_integer("Rand");
      if (c.variations > 1) {
        EXPECT_NE(v, last);
      }
      last = v;
      seen.insert(v);
    }
    EXPECT_EQ(seen, c.seen);
  }
  // With animationCount left at its default there is nothing to draw from: the call logs the
  // object's name and leaves "Rand" at 0.
  GameObject* none = world->create_object("Empty", scene);
  StateMachine* m = machine(none);
  auto* r = none->add_component<RandomAnimation>();
  world->step();
  r->PlayRandomAnimation();
  EXPECT_EQ(m->get_integer("Rand"), 0);
  EXPECT_TRUE(logged("RandomAnimation Empty: no variations to play"));
}

// Equal bounds of 1 s make the random delay exact. The early request plays on the first step,
// ResetRandom returns "Rand" to 0 and starts the delay, 0.75 s is too soon and 1.25 s is past it.
// That second play uses up countRandom = 2, so the next reset starts no further one.
TEST_F(Helpers, RandomVariationCountedAndRestartedAfterADelay) {
  GameObject* o = world->create_object("Bird", scene);
  StateMachine* m = machine(o);
  auto* r = o->add_component<RandomAnimation>();
  r->animationCount = 2;
  r->countRandom = 2;
  r->isPeriodStart = true;
  r->randomFromTime = 1;
  r->randomToTime = 1;
  r->PlayRandomAnimation();  // before start: kept for later
  world->step();
  EXPECT_NE(m->get_integer("Rand"), 0);
  r->ResetRandom();
  EXPECT_EQ(m->get_integer("Rand"), 0);
  world->run_seconds(0.75);
  EXPECT_EQ(m->get_integer("Rand"), 0);
  world->run_seconds(0.5);
  EXPECT_NE(m->get_integer("Rand"), 0) << "played again after the delay";
  r->ResetRandom();
  world->run_seconds(3);
  EXPECT_EQ(m->get_integer("Rand"), 0) << "stopped after two plays";
}

TEST_F(Helpers, LoopTriggerCountsItsTriggers) {
  struct Case {
    int loops;
    int want;
  };
  // A want of -1 marks the endless case, which loopCount 0 selects; it is checked by a lower bound
  // instead of an exact count.
  for (Case c : {Case{3, 3}, Case{0, -1}}) {
    GameObject* o = world->create_object("Eye", scene);
    machine(o);
    auto* t = o->add_component<RandomLoopTrigger>();
    t->triggerName = "Blink";
    t->loopCount = c.loops;
    t->fromRange = 0.5f;
    t->toRange = 0.5f;
    // Ten seconds at 0.5 s apart leave room for about 20 triggers, so a count of 3 shows that the
    // limit stopped it, and the bound of 15 leaves slack for waits that round up to whole frames.
    world->run_seconds(10);
    if (c.want >= 0) {
      EXPECT_EQ(t->count, c.want);
    } else {
      EXPECT_GE(t->count, 15) << "endless while enabled";
      // Deactivating the object must end the endless loop; the count is read after that and has to
      // stay the same for 3 s.
      o->set_active(false);
      const int stopped = t->count;
      world->run_seconds(3);
      EXPECT_EQ(t->count, stopped);
    }
  }
}

TEST_F(Helpers, LoopAnimationCountsAPassOnceItsStateHasRun) {
  struct Case {
    const char* state;
    int loops;
    double seconds;
    int want;
  };
  // Wave: 0.5 s apart, then one frame and the state's 0.5 s: about a pass a second.
  // A state of one second (Idle) is taken for a state without a clip: the loop
  // ends; one only a little longer (Sway) goes on to its loop count.
  for (Case c : {Case{"Wave", 0, 2.6, 2}, Case{"Wave", 3, 10, 3}, Case{"Idle", 0, 10, 0}, Case{"Sway", 2, 10, 2}}) {
    GameObject* o = world->create_object("Flag", scene);
    StateMachine* m = machine(o);
    auto* a = o->add_component<RandomLoopAnimation>();
    a->animclipString = c.state;
    a->loopCount = c.loops;
    a->fromRange = 0.5f;
    a->toRange = 0.5f;
    // The wait is 0.5 s, so 0.8 s falls inside the first pass of Wave, which lasts until about 1
    // s.
    world->run_seconds(0.8);
    EXPECT_EQ(m->current_state_name(), c.state) << "played after the wait";
    // The 0.8 s already run is taken off, so the seconds of a case are its total. For Wave, 2.6 s
    // holds two finished passes and part of a third.
    world->run_seconds(c.seconds - 0.8);
    EXPECT_EQ(a->count, c.want) << c.state << " " << c.loops;
  }
}

TEST_F(Helpers, FlagParameterWritesAndReports) {
  GameObject* parent = world->create_object("Chest", scene);
  StateMachine* m = machine(parent);
  GameObject* child = world->create_object("Lid", parent);
  std::vector<std::string> said;
  // Name, value and listeners are set before construction ends, because the parameter is written
  // and reported as the component comes alive. Added outside the bracket, the listeners would miss
  // that first "on".
  world->begin_construction();
  auto* b = child->add_component<AnimBoolParam>();
  b->_Name = "Flag";
  b->_Value = true;
  b->onBoolEnable.add_listener([&] { said.push_back("on"); });
  b->onBoolDisable.add_listener([&] { said.push_back("off"); });
  world->end_construction();
  EXPECT_EQ(b->_Anim.get(), m) << "found on a parent";
  EXPECT_TRUE(m->get_bool("Flag"));
  b->SwitchBool();
  EXPECT_FALSE(m->get_bool("Flag"));
  // With the parent inactive, SetValue(true) changes only the stored value: no second "on" is
  // heard, and the list stays at the one from construction and the "off" from SwitchBool.
  parent->set_active(false);
  b->SetValue(true);
  EXPECT_TRUE(b->_Value);
  EXPECT_EQ(said, (std::vector<std::string>{"on", "off"})) << "nothing written while inactive";
}

TEST_F(Helpers, StateBehavioursActWhenTheStateIsLeft) {
  auto deactivate = std::make_shared<StateMachineDeactiveObject>();
  auto after = std::make_shared<StateMachineEventAfterAnimation>();
  int exits = 0;
  after->OnStateExitEvents.add_listener([&] { ++exits; });
  GameObject* o = world->create_object("Ghost", scene);
  // Both behaviours sit on Idle, the event one first, and both have to act on the same exit even
  // though the second switches the object off.
  StateMachine* m = machine(o, {after, deactivate});
  // This step lets the machine settle in Idle, so that there is a state to leave; the exit itself
  // is checked after another step, not straight after play.
  world->step();
  m->play("Wave");
  world->step();
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(o->active_self());
  EXPECT_TRUE(logged("STATE EXIT"));
  EXPECT_TRUE(logged("StateMachineBehaviour: EXIT"));
}

// The source has no clip and is therefore not playing, so StartPlaying sets the state within the
// call; no step comes between it and the check.
TEST_F(Helpers, SoundThenStateSetsAtOnceOnASilentSource) {
  GameObject* o = world->create_object("Radio", scene);
  world->begin_construction();
  auto* progress = o->add_component<ObjectProgressManager>();
  progress->SceneProgressManager_.reset(world->create_object("P", scene)->add_component<SceneProgressManager>());
  progress->_ObjectName = "Radio";
  o->add_component<SoundSource>();
  auto* d = o->add_component<DisableObjectAfterPlay>();
  world->end_construction();
  world->step();
  d->StartPlaying();
  EXPECT_EQ(progress->State(), "off");
  EXPECT_TRUE(logged("SET STATE"));
}

TEST_F(Helpers, SoundThenStateWaitsWhileTheSourcePlaysLookingEverySecond) {
  GameObject* o = world->create_object("Radio", scene);
  world->begin_construction();
  auto* progress = o->add_component<ObjectProgressManager>();
  progress->SceneProgressManager_.reset(world->create_object("P", scene)->add_component<SceneProgressManager>());
  progress->_ObjectName = "Radio";
  auto* source = o->add_component<SoundSource>();
  // The clip must not start by itself: play and StartPlaying are called together below, so the
  // clip's 1.5 s and the one-second looks are counted from the same moment.
  source->playOnAwake = false;
  auto clip = std::make_shared<SoundClip>();
  clip->length = 1.5f;
  source->set_clip(clip);
  auto* d = o->add_component<DisableObjectAfterPlay>();
  world->end_construction();
  world->step();
  source->play();
  d->StartPlaying();
  EXPECT_EQ(progress->State(), "");
  // Looks fall at 1 s, when the clip still plays, and at 2 s. At 1.6 s the source is silent but
  // the state is unset; at 2.1 s the second look has set it.
  world->run_seconds(1.6);  // the clip is over, but the next look is at 2 s
  EXPECT_FALSE(source->is_playing());
  EXPECT_EQ(progress->State(), "");
  world->run_seconds(0.5);
  EXPECT_EQ(progress->State(), "off");
}

TEST_F(Helpers, AmbientClipsRaiseTheirEventEveryThirdClip) {
  struct Case {
    int every;
    int want_after_nine;
  };
  // A count of 3 raises the event at clips 3, 6 and 9. Both -1 and 0 turn the event off while the
  // clips go on being played and counted.
  for (Case c : {Case{3, 3}, Case{-1, 0}, Case{0, 0}}) {
    GameObject* o = world->create_object("Ambient", scene);
    GameObject* door = world->create_object("Door", scene);
    world->begin_construction();
    o->add_component<TimelinePlayer>();
    auto* r = o->add_component<TimelineRunner>();
    r->_Clips = {clip("Bird", 0.25f), clip("Wind", 0.25f)};
    r->minWait = r->maxWait = 0.5f;
    r->_RunCountForEvent = c.every;
    r->interactiveDoor.reset(door);
    int events = 0;
    std::vector<int> at;
    // The listener reads RunCount itself, so the values 3, 6 and 9 also prove that the count is
    // raised before the event.
    r->_Event.add_listener([&] { at.push_back(r->RunCount); ++events; });
    world->end_construction();
    bool door_hidden = false;
    for (int i = 0; i < 400 && r->RunCount < 9; ++i) {
      world->step();
      // The door is sampled every frame, since it is hidden only for the length of a clip and a
      // check after the loop could miss it.
      door_hidden |= !door->active_self();
    }
    EXPECT_EQ(r->RunCount, 9);
    EXPECT_EQ(events, c.want_after_nine);
    if (c.every == 3) {
      EXPECT_EQ(at, (std::vector<int>{3, 6, 9}));
    }
    EXPECT_TRUE(door_hidden) << "hidden while a clip plays";
    EXPECT_EQ(r->_CurrentIndex, 0) << "list order: 9 clips end on the first of two";
    // Each case removes its own runner and door, so no earlier runner plays on during the next
    // case.
    world->destroy(o);
    world->destroy(door);
    world->step();
  }
}

// The runner is given only tubePoint, and has to hold back while that is the character's current
// point. A blocked attempt neither counts as a run nor hides the tube.
TEST_F(Helpers, AmbientClipWaitsWhileTheCharacterStandsOnTheTube) {
  GameObject* tube = world->create_object("Tube", scene);
  auto* tube_point = tube->add_component<MapPoint>();
  auto* elsewhere = world->create_object("Elsewhere", scene)->add_component<MapPoint>();
  auto* character = world->create_object("Player", scene)->add_component<CharacterMovement>();
  character->SetCurrentPoint(tube_point);
  GameObject* o = world->create_object("Ambient", scene);
  world->begin_construction();
  auto* player = o->add_component<TimelinePlayer>();
  auto* r = o->add_component<TimelineRunner>();
  r->_Clips = {clip("Steam", 0.5f)};
  r->minWait = r->maxWait = 0.25f;
  r->tubePoint.reset(tube_point);
  world->end_construction();
  world->run_seconds(3);
  EXPECT_FALSE(player->is_playing());
  EXPECT_EQ(r->RunCount, 0);
  EXPECT_TRUE(tube->active_self());
  character->SetCurrentPoint(elsewhere);
  // Time is measured from the move, and the loop gives up after 3 s, so a runner that never starts
  // fails the checks instead of hanging the test. The limit of 1.25 s is the one-second retry plus
  // some slack.
  const double moved = world->time().time();
  while (!player->is_playing() && world->time().time() < moved + 3) world->step();
  EXPECT_LE(world->time().time() - moved, 1.25) << "tested again every second";
  EXPECT_FALSE(tube->active_self()) << "the tube's point is hidden while the clip plays";
  while (player->is_playing()) world->step();
  // One more frame lets the runner notice that the player has stopped; only then are the count
  // raised and the tube shown again.
  world->step();
  EXPECT_EQ(r->RunCount, 1);
  EXPECT_TRUE(tube->active_self());
}

TEST_F(Helpers, SignalPositionHoldsAndClipVolumeIsClamped) {
  GameObject* o = world->create_object("Crate", scene);
  o->set_local_position({1, 2, 0});
  auto* s = o->add_component<SignalTransformChanger>();
  world->step();
  EXPECT_EQ(s->PosX(), 1);
  // Setting x alone must keep the object's own y: from (1, 2, 0) the result is (4, 2, 0). The step
  // applies it.
  s->SetPosX(4);
  s->SetRotZ(90);
  world->step();
  EXPECT_EQ(o->local_position(), (Vec3{4, 2, 0}));
  EXPECT_EQ(o->local_euler().z, 90);
  // A write from outside lasts until the next step, which puts back the whole position, y
  // included.
  o->set_local_position({0, 0, 0});
  world->step();
  EXPECT_EQ(o->local_position(), (Vec3{4, 2, 0})) << "held there";

  // The raw field accepts any number; MaxVolume() limits it to 0..1 when read, so 1.4 gives 1,
  // -0.2 gives 0 and 0.5 passes unchanged.
  for (auto [raw, want] : {std::pair{1.4f, 1.0f}, std::pair{-0.2f, 0.0f}, std::pair{0.5f, 0.5f}}) {
    ClipParams p;
    p._MaxVolume = raw;
    EXPECT_EQ(p.MaxVolume(), want) << raw;
  }
}

}  // namespace
