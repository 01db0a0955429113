// The lamp ride with its tipping light circle and rope, the rider, the
// television's pulse trains, the heartbeat light and its trace, and the
// creature that waits.
#include "level_fixture.h"

#include <cmath>

#include "levels/cup_arm.h"
#include "levels/lamp_ride.h"
#include "platform/anim/two_bone_solver.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/distance_joint2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Builds lamps on demand through lamp() instead of in SetUp, because some tests need several. The
// pointers below refer to the lamp built last, while the three event counters are shared by all
// lamps of a test.
class LampRide : public LevelWorld {
 protected:
  double frame_seconds() const override { return 0.02; }  // one physics step a frame

  // Nests the circle under the lamp, the rider under the circle and the arm under the rider, so
  // tipping the circle carries the rider along. A second call overwrites body, joint, pers, solver
  // and mechanism; a test that still needs the old ones must copy them first.
  Lamp_36* lamp() {
    world->begin_construction();
    GameObject* o = world->create_object("Lamp", scene);
    o->set_position({0, 2, 0});
    body = o->add_component<Rigidbody2D>();
    joint = o->add_component<DistanceJoint2D>();
    joint->set_distance(2);
    auto* l = o->add_component<Lamp_36>();
    GameObject* circle = world->create_object("Circle", scene);
    circle->set_parent(o, false);
    circle->set_local_position({0, -1, 0});
    l->_lightCircle.reset(circle);
    l->_lightAnimator.reset(machine(circle, {{"IsBoard"}, {}, {}, {}}));
    GameObject* p = world->create_object("Pers", scene);
    p->set_parent(circle, false);
    p->set_local_position({0, 0.5f, 0});
    // Without gravity the rider stays on the circle until Fall gives it weight.
    p->add_component<Rigidbody2D>()->set_gravity_scale(0);
    machine(p, {{}, {"Direction"}, {}, {}});
    pers = p->add_component<Pers_36>();
    GameObject* arm = world->create_object("Arm", scene);
    arm->set_parent(p, false);
    solver = arm->add_component<TwoBoneSolver>();
    l->_pers.reset(pers);
    for (auto* b : {&l->_ButtonL, &l->_ButtonR}) b->reset(machine(world->create_object("Button", scene), {{}, {}, {}, {"Appear", "Disappear"}}));
    mechanism = world->create_object("Mechanism", scene)->add_component<State>();
    // Finish reads this text: with Normal the ride ends in the finish event, with Broken in the
    // electric one.
    mechanism->value_ = "Normal";
    l->mechanizmState.reset(mechanism);
    l->_fallEvent.add_listener([this] { ++falls; });
    l->_finishEvent.add_listener([this] { ++finishes; });
    l->_electricEvent.add_listener([this] { ++shocks; });
    world->end_construction();
    world->step();
    return l;
  }
  // Turns the circle directly and leaves the drift direction alone, so a caller that needs a
  // matching drift must set _rotateDirection too.
  void circle_to(Lamp_36* l, float deg) { l->_lightCircle->set_local_euler({0, 0, deg}); }

  Rigidbody2D* body = nullptr;
  DistanceJoint2D* joint = nullptr;
  Pers_36* pers = nullptr;
  TwoBoneSolver* solver = nullptr;
  State* mechanism = nullptr;
  int falls = 0, finishes = 0, shocks = 0;
};

TEST_F(LampRide, UntouchedTheCircleTipsHalfADegreeAStepUntilItFalls) {
  Lamp_36* l = lamp();
  l->GoingUp();
  EXPECT_TRUE(logged("Mehanizm STATEL: Normal"));
  int steps = 0;
  // The limit of 400 steps ends the loop even if the lamp never falls; at half a degree a step
  // that would be 200 degrees.
  while (falls == 0 && steps < 400) {
    world->step();
    ++steps;
    if (steps == 10) {
      EXPECT_FLOAT_EQ(l->circle_angle(), 5);  // to the left-leaning side, away from upright
    }
  }
  EXPECT_EQ(falls, 1);
  // Step 150 brings the circle to exactly 75, which does not yet count as a fall, because the
  // limit has to be passed.
  EXPECT_EQ(steps, 151);  // 75.5 is the first angle past 75
  EXPECT_FALSE(l->ascending());
  EXPECT_EQ(body->gravity_scale(), 0);
  // Another second checks that the fall is reported once and not on every step spent beyond the
  // limit.
  world->run_seconds(1);
  EXPECT_EQ(falls, 1);
}

TEST_F(LampRide, LeaningAgainstTheDriftTurnsItBackAndCrossingUprightFlipsTheDrift) {
  struct Case {
    float from;
    bool lean_right;
    float after_20;  // half a degree a step back towards upright
    float after_22;  // over the top: the drift now tips the other way, and the lean adds to it
  };
  // The drift is 0.5 a step and the lean 1 against it. From 10 the circle therefore reaches 0 in
  // 20 steps; exactly upright the drift is still positive, so step 21 gives -0.5 and step 22, with
  // the drift flipped, another -1.5, which is 358. From 350 it reaches upright with the drift
  // already positive, so two steps of 1.5 give 3.
  for (const Case c : {Case{10, true, 0, 358}, Case{350, false, 0, 3}}) {
    Lamp_36* l = lamp();
    circle_to(l, c.from);
    // circle_to does not set the drift. Angles below 180 drift upwards and the others downwards,
    // so either way the circle tips away from upright.
    l->_rotateDirection = c.from < 180 ? 1 : -1;
    if (c.lean_right) l->TurnRight();
    else l->TurnLeft();
    // Leaning right gives the rider direction 1 although it lowers the circle's angle; the two
    // signs run opposite.
    EXPECT_EQ(pers->Direction, c.lean_right ? 1 : -1);
    l->GoingUp();
    for (int i = 0; i < 20; ++i) world->step();
    // The remainder makes 360 and 0 count as the same upright angle.
    EXPECT_NEAR(std::fmod(l->circle_angle(), 360.0f), c.after_20, 1e-3) << c.from;
    world->step();
    world->step();
    EXPECT_NEAR(l->circle_angle(), c.after_22, 1e-3) << c.from;
    l->StopTurning();
    EXPECT_EQ(l->_extraSpeedDirection, 0);
    EXPECT_EQ(pers->Direction, 0);
    // The old lamp goes before the next case builds its own, so it cannot tip on and add to the
    // shared counters.
    world->destroy(l->game_object());
    world->step();
  }
  EXPECT_EQ(falls, 0);
}

TEST_F(LampRide, TheAscentFreesTheLampAndResetHangsItBackOnItsRope) {
  Lamp_36* l = lamp();
  l->Reset();
  // The gravity scale tells the phases apart: -5 while hanging, 5 during the ascent and 0 once
  // stopped.
  EXPECT_EQ(body->gravity_scale(), -5);
  EXPECT_FALSE(pers->game_object()->active_self());
  l->SetBoard();
  EXPECT_TRUE(l->_lightAnimator->get_bool("IsBoard"));
  l->GoingUp();
  // The effects of GoingUp are read after one step, those of StopUp and Reset straight after the
  // call.
  world->step();
  EXPECT_EQ(body->gravity_scale(), 5);
  EXPECT_FALSE(joint->enabled());
  EXPECT_TRUE(pers->game_object()->active_self());
  EXPECT_EQ(l->_ButtonL->current_state_name(), "Appear");
  l->StopUp();
  EXPECT_EQ(l->_ButtonR->current_state_name(), "Disappear");
  EXPECT_EQ(body->gravity_scale(), 0);
  EXPECT_EQ(body->velocity(), Vec2(0, 0));
  EXPECT_FALSE(l->ascending());
  // Tips the circle first, so that Reset has an angle to bring back to 0.
  circle_to(l, 30);
  l->Reset();
  EXPECT_TRUE(joint->enabled());
  EXPECT_EQ(l->circle_angle(), 0);
  EXPECT_FALSE(pers->game_object()->active_self());
}

TEST_F(LampRide, TheRopeIsDrawnFromItsFixingPointToTheLampWhileTheJointHoldsIt) {
  Lamp_36* l = lamp();
  world->begin_construction();
  auto* line = l->game_object()->add_component<LineRenderer>();
  l->game_object()->add_component<LampRope_36>();
  world->end_construction();
  // The connected anchor is the fixing point in world space, while the other anchor is an offset
  // from the lamp. That is why the second expected point adds the lamp's position and the first
  // does not.
  joint->set_connected_anchor({-1, -1});
  joint->set_anchor({0, -0.25f});
  world->step();
  ASSERT_EQ(line->position_count(), 2);
  EXPECT_EQ(line->get_position(0), Vec3(-1, -1, 0));
  EXPECT_EQ(line->get_position(1), l->game_object()->position() + Vec3(0, -0.25f, 0));
  // It follows the lamp and a moved fixing point the next frame.
  joint->set_connected_anchor({2, 3});
  l->game_object()->set_position({0.5f, 4, 0});
  world->step();
  EXPECT_EQ(line->get_position(0), Vec3(2, 3, 0));
  EXPECT_EQ(line->get_position(1), l->game_object()->position() + Vec3(0, -0.25f, 0));
  // Set free, the lamp flies without it; hung back, the rope is there again.
  l->GoingUp();
  // GoingUp disables the joint, and the rope follows the joint: no points while it is off, two
  // again once Reset has enabled it.
  world->step();
  EXPECT_EQ(line->position_count(), 0);
  l->Reset();
  world->step();
  EXPECT_EQ(line->position_count(), 2);
}

// Goes from 350 up through 355 and from 20 down through 10, so the turn never takes the long way
// round. Lengths of zero or less must finish at once.
TEST_F(LampRide, FinishTurnsTheShortWayUprightAndTheMechanismChoosesTheEnd) {
  struct Case {
    float from;
    const char* mechanism;
    float duration;
    float halfway;
    int finished, shocked;
  };
  for (const Case c : {Case{350, "Normal", 1, 355, 1, 0}, Case{20, "Broken", 1, 10, 0, 1}, Case{300, "Normal", 0, 0, 1, 0},
                       Case{40, "Normal", -2, 0, 1, 0}}) {
    // The counters belong to the fixture, so they are cleared for each case.
    finishes = shocks = 0;
    Lamp_36* l = lamp();
    mechanism->value_ = c.mechanism;
    circle_to(l, c.from);
    l->Finish(c.duration);
    if (c.duration > 0) {
      world->run_seconds(c.duration / 2);
      // At 20 degrees a second one frame turns the circle 0.4, so the tolerance of 0.6 allows for
      // being a frame early or late.
      EXPECT_NEAR(l->circle_angle(), c.halfway, 0.6) << c.from;
      EXPECT_EQ(finishes + shocks, 0);
    }
    // For a length of zero or less just the extra 0.1 s is run, which is all such a turn may need.
    world->run_seconds(std::max(0.0f, c.duration / 2) + 0.1);
    EXPECT_NEAR(std::fmod(l->circle_angle(), 360.0f), 0, 1e-3) << c.from;
    // Dividing the elapsed time by a length of zero could yield a value that is not a number and
    // leave the circle's angle unusable.
    EXPECT_FALSE(std::isnan(l->circle_angle()));
    EXPECT_EQ(finishes, c.finished) << c.from;
    EXPECT_EQ(shocks, c.shocked) << c.from;
    world->destroy(l->game_object());
    world->step();
  }
}

TEST_F(LampRide, TheRopeLengthChangesStepByStepAndEndsExactly) {
  Lamp_36* l = lamp();
  l->_changeTime = 0.5f;  // 25 physics steps
  l->SetDistance(4);
  for (int i = 0; i < 12; ++i) world->step();
  // After 12 of 25 steps the rope should measure 2.96. One step changes it by 0.08, so the
  // tolerance covers a shift of one step.
  EXPECT_NEAR(joint->distance(), 2 + 2 * 12.0f / 25, 0.1);
  for (int i = 0; i < 13; ++i) world->step();
  EXPECT_EQ(joint->distance(), 4);
  l->SetDistance(1);
  world->run_seconds(0.1);
  // Comes 0.1 s into a change lasting 0.5 s. If that change were still running, the following
  // second would let it pull the length to 1.
  l->SetInstantDistance(3);  // stops the change
  world->run_seconds(1);
  EXPECT_EQ(joint->distance(), 3);
  // A change time of zero has to end on the exact length by the next step instead of dividing by
  // it.
  l->_changeTime = 0;
  l->SetDistance(2.5f);
  world->step();
  EXPECT_EQ(joint->distance(), 2.5f);
}

TEST_F(LampRide, TheRopesFixingPointMovesOverTimeOrAtOnceWhenPlaced) {
  Lamp_36* l = lamp();
  joint->set_connected_anchor({1, 1});
  l->ChangeConnectedAnchor(0.2f);
  for (int i = 0; i < 5; ++i) world->step();
  // The move takes ten steps, so after five x should be halfway from 1 to 0.29, at 0.645.
  EXPECT_NEAR(joint->connected_anchor().x, 1 + (0.29f - 1) / 2, 0.08);
  // The flag marks a completed move; it must not be set while the point is still on its way.
  EXPECT_FALSE(l->_isAnchorChanged);
  world->run_seconds(0.2);
  EXPECT_EQ(joint->connected_anchor(), Lamp_36::kMovedAnchor);
  EXPECT_TRUE(l->_isAnchorChanged);

  // The first lamp still exists, but joint now belongs to the second, which is why its rope is
  // kept separately below.
  Lamp_36* m = lamp();
  GameObject* start = world->create_object("RopeStart", scene);
  start->set_position({1, -3, 0});
  m->_startPos.reset(start);
  DistanceJoint2D* rope = joint;
  rope->set_connected_anchor({5, 5});
  m->ChangeConnectedAnchor(1);
  world->run_seconds(0.2);
  m->SetMoved();
  EXPECT_EQ(rope->connected_anchor(), Lamp_36::kMovedAnchor);
  EXPECT_EQ(m->game_object()->position(), Vec3(1, -1, 0));  // 2 above the fixing point
  // Longer than the 0.8 s the slow move had left, so it would have shown itself by now.
  world->run_seconds(1);
  EXPECT_EQ(rope->connected_anchor(), Lamp_36::kMovedAnchor);  // the slow move was abandoned
}

TEST_F(LampRide, TheRiderRidesRigidlyUntilItFallsLimp) {
  Lamp_36* l = lamp();
  l->GoingUp();
  world->step();
  // Pushes the rider far away to show that its place on the circle is restored every step while it
  // rides. After Fall the same push must last.
  pers->game_object()->set_local_position({3, 3, 0});
  world->step();
  // Put back each step before the physics moves the bodies on.
  EXPECT_LT(distance(pers->game_object()->local_position(), Vec3(0, 0.5f, 0)), 0.05f);
  pers->Fall();
  // The arm's solver stops and gravity returns, so the body hangs limp; Reset undoes both.
  EXPECT_FALSE(solver->enabled());
  EXPECT_EQ(pers->game_object()->get_component<Rigidbody2D>()->gravity_scale(), 1);
  pers->game_object()->set_local_position({3, 3, 0});
  world->step();
  EXPECT_NE(pers->game_object()->local_position(), Vec3(0, 0.5f, 0));
  pers->Reset();
  EXPECT_TRUE(solver->enabled());
  EXPECT_EQ(pers->game_object()->get_component<Rigidbody2D>()->gravity_scale(), 0);

  int finished = 0, grounded = 0;
  pers->_finishEvent.add_listener([&] { ++finished; });
  pers->_groundEvent.add_listener([&] { ++grounded; });
  // The plus sign turns each lambda into a plain function pointer. Two lambdas have different
  // types, and without it the list would have no common element type.
  for (auto add : {+[](GameObject* o) { o->add_component<FlyFinish_36>(); }, +[](GameObject* o) { o->add_component<Ground>(); }}) {
    GameObject* o = world->create_object("Area", scene);
    add(o);
    pers->on_trigger_enter(o->add_component<BoxCollider2D>());
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(grounded, 1);
}

TEST_F(LampRide, TheCircleJittersByNoiseAroundItsStart) {
  Lamp_36* l = lamp();
  l->_scaleX = 0.4f;
  l->_scaleY = 0.2f;
  l->_noiseSpeed = 2;
  Vec3 first;
  bool moved = false;
  for (int i = 0; i < 100; ++i) {
    world->step();
    const Vec3 p = l->_lightCircle->local_position();
    const float t = static_cast<float>(world->time().time()) * 2;
    // Subtracting 0.5 centres the noise on the starting place. Each axis reads the noise along a
    // different line, so x and y do not move in step.
    EXPECT_NEAR(p.x, 0.4f * (perlin_noise(t, 0) - 0.5f), 1e-4);
    EXPECT_NEAR(p.y, -1 + 0.2f * (perlin_noise(0, t) - 0.5f), 1e-4);
    if (i == 0) first = p;
    moved = moved || p != first;
  }
  // The checks above would also hold for noise that never changes, so movement is tested
  // separately.
  EXPECT_TRUE(moved);
}

// Supplies named event channels, listeners that count, and a light with two modes whose pen is
// moved by the pulses.
class Heartbeat : public LevelWorld {
 protected:
  double frame_seconds() const override { return 0.02; }
  // Registers the event in this world's table under its name, replacing one already registered
  // there.
  std::shared_ptr<GameEvent> channel(const std::string& name) {
    auto e = std::make_shared<GameEvent>();
    e->set_name(name);
    EventInstance::registry(*world).events[name] = e;
    return e;
  }
  // Returns an index into counters, not a count. The number is shared between the listener and the
  // fixture, so it stays valid for whichever of them lives longer.
  int heard(const std::shared_ptr<GameEvent>& e) {
    auto n = std::make_shared<int>(0);
    e->listeners.add(nullptr, "count", [n] { ++*n; });
    counters.push_back(n);
    return static_cast<int>(counters.size()) - 1;
  }
  Light_36* light() {
    world->begin_construction();
    GameObject* o = world->create_object("Light", scene);
    pen = world->create_object("Pen", scene);
    pen->set_parent(o, false);
    auto* l = o->add_component<Light_36>();
    l->_lineDrawer.reset(pen);
    // The curve rises to 1 at half time and ends at 0.25. With size 2 the pen therefore peaks at 2
    // and comes to rest at 0.5, the values the blip test expects.
    l->_lineCurve = Curve({{0, 0}, {0.5f, 1}, {1, 0.25f}});
    l->_beatDuration = 0.5f;
    for (const char* n : {"Beat0", "Beat1"}) l->_frequences.push_back(channel(n));
    // The pulse, size and animation time lists run in parallel, with the mode as the index into
    // each.
    l->_sizes = {2, 1};
    l->_animTimes = {1, 3};
    l->_correctMode = 0;
    // Pulses in a mode other than the correct one start their blip this many seconds late.
    l->_deltaForIncorrect = 0.2f;
    StateMachine* glow = machine(o, {});
    AnimParameter p;
    p.name = "Glow";
    p.kind = ParameterKind::Float;
    glow->controller->parameters.push_back(p);
    l->_animator.reset(glow);
    l->_varName = "Glow";
    l->_animationCurve = Curve::linear(0, 0, 1, 1);
    l->onClickButton.add_listener([this] { ++clicks; });
    l->onDraw.add_listener([this] { ++draws; });
    world->end_construction();
    return l;
  }
  GameObject* pen = nullptr;
  int clicks = 0, draws = 0;
  std::vector<std::shared_ptr<int>> counters;
};

TEST_F(Heartbeat, TheTelevisionPulsesAtEachFrequencyAndNotAtNone) {
  world->begin_construction();
  auto* tv = world->create_object("Tv", scene)->add_component<TV_36>();
  // At 2 and 4 pulses a second the gaps are 0.5 and 0.25 s, so 2.2 s holds 4 and 8 pulses, the
  // first coming after one gap and not at the start. Zero and negative frequencies stay silent.
  tv->_frequences = {2, 0, -1, 4};
  for (const char* n : {"P0", "P1", "P2", "P3"}) tv->_events.push_back(channel(n));
  world->end_construction();
  std::vector<int> at;
  for (auto& e : tv->_events) at.push_back(heard(e));
  world->run_seconds(2.2);
  EXPECT_EQ(*counters[at[0]], 4);
  EXPECT_EQ(*counters[at[1]], 0);
  EXPECT_EQ(*counters[at[2]], 0);
  EXPECT_EQ(*counters[at[3]], 8);
  tv->Appear();
  EXPECT_TRUE(tv->IsAppeared);
  tv->Disappear();
  EXPECT_FALSE(tv->IsAppeared);
}

TEST_F(Heartbeat, OnlyLaterModeChoicesClickAndAModeOffTheListsIsRefused) {
  Light_36* l = light();
  // The first choice after the light is built makes no click; the ones that follow do.
  l->SetMode(1);
  EXPECT_EQ(clicks, 0);
  l->SetMode(0);
  EXPECT_EQ(clicks, 1);
  for (int bad : {-1, 2}) {
    l->SetMode(bad);
    EXPECT_EQ(l->_currentMode, 0) << bad;
  }
  // A mode must have a size as well as a pulse channel. This refusal is the third error, after -1
  // and 2, and like them it neither clicks nor changes the mode.
  l->_sizes.pop_back();  // mode 1 now has no size
  l->SetMode(1);
  EXPECT_EQ(l->_currentMode, 0);
  EXPECT_EQ(errors(), 3u);
  EXPECT_EQ(clicks, 1);
  // Only the chosen mode's pulses are heard.
  l->_frequences[1]->Invoke();
  EXPECT_FALSE(l->blip_running());
  l->_frequences[0]->Invoke();
  EXPECT_TRUE(l->blip_running());
  EXPECT_EQ(draws, 1);
}

TEST_F(Heartbeat, ABlipRisesOnTimeOrLateAndTheNextPulseCutsItShort) {
  Light_36* l = light();
  l->SetMode(0);
  l->_frequences[0]->Invoke();
  // Half of the 0.5 s blip, where the curve is at its top.
  world->run_seconds(0.25);
  EXPECT_NEAR(pen->local_position().y, 2, 0.1);  // the curve's top × size 2, on time
  EXPECT_NEAR(l->Progress(), 0.5f, 0.05);
  world->run_seconds(0.3);
  EXPECT_FLOAT_EQ(pen->local_position().y, 0.5f);  // ends on the curve's end
  EXPECT_FALSE(l->blip_running());

  // The pen stays where the last blip ended, so it is put back to make the delay of the next one
  // visible.
  pen->set_local_position({0, 0, 0});
  l->SetMode(1);  // not the correct one: late
  l->_frequences[1]->Invoke();
  // Still inside the 0.2 s delay, so the pen has not moved. The next 0.3 s bring the blip to its
  // halfway point, with the pen near 1 and the progress near 0.5 × 3.
  world->run_seconds(0.15);
  EXPECT_EQ(pen->local_position().y, 0);
  world->run_seconds(0.3);
  EXPECT_GT(pen->local_position().y, 0.5f);
  EXPECT_GT(l->Progress(), 1);  // animation scale 3
  // Switched back mid-blip: the next pulse stops it and sets the pen back first.
  l->SetMode(0);
  l->_frequences[0]->Invoke();
  EXPECT_EQ(pen->local_position().y, 0);
  world->run_seconds(0.6);
  EXPECT_FLOAT_EQ(pen->local_position().y, 0.5f);
  // A blip of no length (or less) ends where the curve ends, at once.
  for (float d : {0.0f, -1.0f}) {
    l->_beatDuration = d;
    pen->set_local_position({0, 0, 0});
    l->_frequences[0]->Invoke();
    // No frame has run since the pulse, so a blip without length must finish inside the Invoke
    // call itself.
    EXPECT_FLOAT_EQ(pen->local_position().y, 0.5f) << d;
    EXPECT_FALSE(l->blip_running());
  }
}

// A point is added every 0.1 s and drifts left at 1 unit a second, so it passes the 0.5 limit
// after half a second. About five points are alive at a time, and the range of 4 to 6 allows for
// frame rounding.
TEST_F(Heartbeat, TheTraceDropsPointsThatDriftLeftAndGoBeyondItsLength) {
  world->begin_construction();
  GameObject* o = world->create_object("Pen", scene);
  o->set_position({2, 1, 0});
  auto* line = o->add_component<LineRenderer>();
  auto* trace = o->add_component<DrawingLine_36>();
  trace->_dotSpamDelay = 0.1f;
  trace->_maxDistance = 0.5f;
  trace->_moveSpeed = 1;
  trace->_color = {1, 0, 0, 1};
  world->end_construction();
  // Four times the life of a point, so without the dropping about twenty would have gathered.
  world->run_seconds(2);
  EXPECT_GE(line->position_count(), 4);
  EXPECT_LE(line->position_count(), 6);
  for (const Vec3& p : line->positions) {
    EXPECT_LE(p.x, 2);
    EXPECT_GE(p.x, 1.5f);
    EXPECT_EQ(p.y, 1);
  }
  EXPECT_EQ(line->startColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(line->endColor, (Color{1, 0, 0, 1}));
}

TEST_F(Heartbeat, TheSmallCreatureActsOnceAfterItsWait) {
  world->begin_construction();
  GameObject* o = world->create_object("MiniBug", scene);
  machine(o, {{"IsRun"}, {}, {}, {}});
  auto* bug = o->add_component<MiniBug_36>();
  bug->_WaitTime = 2;
  bug->_lid.reset(machine(world->create_object("Lid", scene), {{}, {}, {}, {"Touched"}}));
  int done = 0;
  bug->_DoneEvent.add_listener([&] { ++done; });
  world->end_construction();
  world->run_seconds(1.9);
  EXPECT_EQ(done, 0);
  // Brings the total to 6.9 s, enough for three waits of 2 s, so a wait that started over would be
  // counted.
  world->run_seconds(5);
  EXPECT_EQ(done, 1);
  bug->TouchLid();
  EXPECT_EQ(bug->_lid->current_state_name(), "Touched");
  bug->Run();
  EXPECT_TRUE(bug->animator()->get_bool("IsRun"));
  bug->Disable();  // activates its own object: on an active one nothing changes
  EXPECT_TRUE(o->active_self());
  EXPECT_TRUE(bug->enabled());
}

}  // namespace
