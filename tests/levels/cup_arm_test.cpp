// The telescopic arm built by timed taps, the arrow switches and the exit
// back to the scene the player came from.
#include "level_fixture.h"

#include <cmath>

#include "display/black_screen.h"
#include "levels/cup_arm.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"
#include "scenes/scene_list.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Drives the telescopic arm through its whole cycle by hand: taps through OnClick(), contacts
// through on_trigger_enter(), and the animation's moments through TakeCup() and ThrowCup(). A tap
// starts growth, grown segments lead to swinging, a further tap fixes the direction, and the
// ground or the fifth segment folds everything back to the start. The cup's fate is kept in a
// State shared by the arm and the thrown cup. Two further fixtures cover the arrow row, where
// contacts do come from the physics, and the exit with its black screen.
class CupArm : public LevelWorld {
 protected:
  // Fifty frames a second. The arm grows 1 unit a second, so a frame moves it 0.02 and the
  // position tolerance of 0.05 covers about two frames.
  double frame_seconds() const override { return 0.02; }

  // A segment picture of 220 pixels at 100 a unit: segments of 2 units.
  CupHandler_21* arm(float picture_pixels = 220) {
    world->begin_construction();
    GameObject* head = world->create_object("Head", scene);
    head->set_position({0, 4, 0});
    anim = machine(head, {{}, {}, {}, {"Take Cup", "Throw Cup"}});
    auto* a = head->add_component<CupHandler_21>();
    GameObject* stick = world->create_object("Stick", scene);
    auto sprite = std::make_shared<Sprite>();
    sprite->rectSize = {10, picture_pixels};
    sprite->pixelsPerUnit = 100;
    stick->add_component<SpriteRenderer>()->sprite = sprite;
    // The stick, like the circle below, is a template and stays inactive itself.
    stick->set_active(false);
    a->_Stick.reset(stick);
    GameObject* circle = world->create_object("Circle", scene);
    circle->set_active(false);
    a->_Circle.reset(circle);
    cup_state = world->create_object("CupPos", scene)->add_component<State>();
    cup_state->value_ = "Bug";
    a->_CupPosState.reset(cup_state);
    world->end_construction();
    // The arm gets its first frame here, so the tests can read what it worked out from the picture
    // as soon as arm() returns.
    world->step();
    return a;
  }
  template <class Marker>
  Collider2D* zone(const char* name) {
    GameObject* o = world->create_object(name, scene);
    // Zones made here differ only in their name and this component, so the marker type stands for
    // the kind of zone the arm touches.
    o->add_component<Marker>();
    auto* c = o->add_component<BoxCollider2D>();
    c->set_trigger(true);
    return c;
  }
  // The angle in degrees as the object reports it. The swing checks pass it through delta_angle(0,
  // ...) to get a signed offset from hanging straight down.
  float angle(const CupHandler_21* a) const { return a->game_object()->euler().z; }
  // Frames until the arm is in `s` (at most 20 s).
  void run_until(const CupHandler_21* a, CupHandlerState s) {
    // 1000 frames of 0.02 s make the 20 s limit. A failed ASSERT_EQ returns from this helper only;
    // the calling test goes on.
    for (int i = 0; i < 1000 && a->State != s; ++i) world->step();
    ASSERT_EQ(a->State, s);
  }
  std::size_t live_cups() {
    std::size_t n = 0;
    // The search takes in inactive objects as well, so the cup template and cups already being
    // destroyed are left out by the test below.
    for (Cup_21* c : world->find_objects_of_type<Cup_21>(true))
      if (c->game_object()->active_self() && !c->game_object()->is_destroying()) ++n;
    return n;
  }

  StateMachine* anim = nullptr;
  State* cup_state = nullptr;
};

TEST_F(CupArm, TapsCloserThanTheGapAreIgnoredAndTheFirstSegmentRunsIntoTheSecond) {
  CupHandler_21* a = arm();
  // 220 pixels at 100 a unit are 2.2 units, less an overlap of 0.2.
  EXPECT_FLOAT_EQ(a->_MaxDistance, 2.0f);
  world->run_seconds(1);
  a->OnClick();  // within 3 s of the start
  EXPECT_EQ(a->State, CupHandlerState::Start);
  // Together with the first second this makes 3.1 s, just past the 3 s gap that also applies from
  // the start.
  world->run_seconds(2.1);
  a->OnClick();
  EXPECT_EQ(a->State, CupHandlerState::Elongation);
  EXPECT_EQ(a->segment_count(), 1u);
  world->run_seconds(1);
  a->OnClick();  // 1 s later: ignored, the segment goes on growing
  EXPECT_EQ(a->segment_count(), 1u);
  // The head hangs down from y = 4 and has gone 1 unit in 1 s.
  EXPECT_NEAR(a->game_object()->position().y, 3, 0.05);
  world->run_seconds(1.1);
  // Full length: the second segment starts straight on, without a swing or a tap.
  EXPECT_EQ(a->State, CupHandlerState::Elongation);
  EXPECT_EQ(a->segment_count(), 2u);
  EXPECT_NEAR(angle(a), 0, 1e-3);
  // About 4.2 s after the tap both segments of 2 units are complete, so the head is at 4 - 4 = 0
  // and starts to swing.
  world->run_seconds(2.1);
  EXPECT_EQ(a->State, CupHandlerState::Rotating);
  EXPECT_NEAR(a->game_object()->position().y, 0, 0.05);
  EXPECT_EQ(a->state, "Rotating");
}

TEST_F(CupArm, TheHeadSwingsToSmallerAnglesFirstAndReversesAtTheHalfWidth) {
  CupHandler_21* a = arm();
  world->run_seconds(3.05);
  a->OnClick();
  run_until(a, CupHandlerState::Rotating);  // two segments grown
  world->run_seconds(1);
  // The swing runs at 30 degrees a second and goes to the negative side first.
  EXPECT_NEAR(delta_angle(0, angle(a)), -30, 1.5);
  world->run_seconds(1);  // clamped at -45 after 1.5 s, then back
  EXPECT_NEAR(delta_angle(0, angle(a)), -30, 1.5);
  // From -30 the head covers 2.5 x 30 = 75 degrees and arrives at +45, the other end of the swing.
  world->run_seconds(2.5);
  EXPECT_NEAR(delta_angle(0, angle(a)), 45, 1.5);
  // The tap fixes the direction: the third segment grows along it.
  const float fixed = angle(a);
  a->OnClick();
  EXPECT_EQ(a->segment_count(), 3u);
  const Vec3 from = a->game_object()->position();
  world->run_seconds(1);
  const Vec3 moved = a->game_object()->position() - from;
  // Taking x against -y measures the heading from straight down, the same zero as the head's own
  // angle, so the two can be compared directly. A move along (1, -1) gives 45.
  EXPECT_NEAR(std::atan2(moved.x, -moved.y) * 180 / 3.14159265f, delta_angle(0, fixed), 0.5);
}

TEST_F(CupArm, FiveSegmentsFoldBackByThemselvesAndATapWhileFoldingOnlyCounts) {
  CupHandler_21* a = arm();
  // A gap of 0.5 s instead of 3 lets the 0.6 s pauses below count as valid taps.
  a->_clickDuration = 0.5f;
  world->run_seconds(0.6);
  a->OnClick();
  // The first tap yields segments one and two, so the taps in this loop add the third, fourth and
  // fifth.
  for (int n = 3; n <= 5; ++n) {
    run_until(a, CupHandlerState::Rotating);  // the newest segment grows, then the head swings
    world->run_seconds(0.6);
    a->OnClick();
    ASSERT_EQ(a->segment_count(), static_cast<std::size_t>(n));
  }
  // The fifth segment needs 2 s for its 2 units, after which folding begins without a swing or a
  // tap.
  world->run_seconds(2.1);
  EXPECT_EQ(a->State, CupHandlerState::ElongationBack);
  world->run_seconds(0.6);
  a->OnClick();
  // Folding alternates between drawing a segment in and turning the head back, so either state is
  // right at this moment.
  const bool folding = a->State == CupHandlerState::ElongationBack || a->State == CupHandlerState::RotatingBack;
  EXPECT_TRUE(folding);
  EXPECT_LE(a->segment_count(), 5u);
  a->OnClick();  // counted as the last tap above: ignored even once folded
  world->run_seconds(8);
  EXPECT_EQ(a->State, CupHandlerState::Start);
  EXPECT_EQ(a->segment_count(), 0u);
  EXPECT_NEAR(a->game_object()->position().y, 4, 0.05);
  EXPECT_NEAR(a->game_object()->position().x, 0, 0.05);
}

TEST_F(CupArm, PauseFreezesGrowthSwingAndFolding) {
  CupHandler_21* a = arm();
  world->run_seconds(3.05);
  a->OnClick();
  world->run_seconds(0.5);
  // Compares position and angle exactly, not within a tolerance, since a paused arm may not move
  // at all. It ends with Continue(), so the next phase can be reached from where this one stopped.
  const auto frozen = [&](const char* what) {
    const Vec3 p = a->game_object()->position();
    const float deg = angle(a);
    const CupHandlerState s = a->State;
    a->Pause();
    world->run_seconds(1);
    EXPECT_EQ(a->game_object()->position(), p) << what;
    EXPECT_EQ(angle(a), deg) << what;
    EXPECT_EQ(a->State, s) << what;
    a->Continue();
  };
  frozen("growing");
  // Half a second of growth was done before the pause, and 4 s more complete the 4 s that two
  // segments take; the paused second does not count.
  world->run_seconds(4);
  ASSERT_EQ(a->State, CupHandlerState::Rotating);
  frozen("swinging");
  // Touching the ground while swinging also starts the folding.
  a->on_trigger_enter(zone<Ground>("Ground"));
  world->run_seconds(0.3);
  ASSERT_EQ(a->State, CupHandlerState::ElongationBack);
  frozen("folding");
}

TEST_F(CupArm, TheGroundFoldsTheArmAndACupTakenAfterwardsIsOnlyRecorded) {
  CupHandler_21* a = arm();
  Collider2D* cup_zone = zone<CupZone_21>("CupZone");
  Collider2D* ground = zone<Ground>("Ground");
  world->run_seconds(3.05);
  a->OnClick();
  world->run_seconds(0.5);
  a->on_trigger_enter(cup_zone);
  EXPECT_EQ(anim->current_state_name(), "Take Cup");
  a->on_trigger_enter(ground);  // hit during "Take Cup"
  EXPECT_EQ(a->State, CupHandlerState::ElongationBack);
  // Only about half a unit had grown, so 3 s are plenty to fold it.
  world->run_seconds(3);
  ASSERT_EQ(a->State, CupHandlerState::Start);
  // Called by hand in place of the animation. The cup is recorded as taken, but the arm, already
  // folded, must neither leave Start nor gain a segment.
  a->TakeCup();  // the animation's end arrives now
  EXPECT_EQ(cup_state->Value(), "Taken");
  EXPECT_TRUE(a->_IsCupHandled);
  EXPECT_EQ(a->State, CupHandlerState::Start);
  EXPECT_EQ(a->segment_count(), 0u);
  EXPECT_EQ(errors(), 0u);
  // Taken (or fallen), the cup zone does nothing.
  anim->play("Idle");
  // Without a gap the tap counts at once, so the cup zone is met by a moving arm and is ignored
  // because of the cup, not because the arm rests.
  a->_clickDuration = 0;
  a->OnClick();
  a->on_trigger_enter(cup_zone);
  EXPECT_EQ(anim->current_state_name(), "Idle");
}

TEST_F(CupArm, TheThrownCupFallsFromItsPointAndTellsTheGround) {
  CupHandler_21* a = arm();
  GameObject* cup_template = world->create_object("CupTemplate", scene);
  cup_template->add_component<Cup_21>();
  // Inactive, so that the search below finds just the thrown copy among active cups.
  cup_template->set_active(false);
  a->_Cup.reset(cup_template);
  GameObject* point = world->create_object("CupStart", scene);
  point->set_position({3, 1, 0});
  point->set_euler({0, 0, 20});
  a->_CupStartPoint.reset(point);
  Collider2D* throw_zone = zone<ThrowCupZone_21>("ThrowZone");
  a->on_trigger_enter(throw_zone);  // not carrying: nothing
  EXPECT_EQ(anim->current_state_name(), "Idle");
  a->TakeCup();
  a->on_trigger_enter(throw_zone);
  EXPECT_EQ(anim->current_state_name(), "Throw Cup");
  // Makes a copy of the template at the start point, taking over its position and its angle of 20
  // degrees, and ends the carrying.
  a->ThrowCup();
  EXPECT_FALSE(a->_IsCupHandled);
  std::vector<Cup_21*> cups;
  for (Cup_21* c : world->find_objects_of_type<Cup_21>(true))
    if (c->game_object()->active_self()) cups.push_back(c);
  ASSERT_EQ(cups.size(), 1u);
  EXPECT_EQ(cups[0]->game_object()->position(), Vec3(3, 1, 0));
  EXPECT_NEAR(cups[0]->game_object()->euler().z, 20, 1e-3);
  // The copy writes to the arm's own State, which is how its landing becomes visible as "Ground"
  // below.
  EXPECT_EQ(cups[0]->CupPosState.get(), cup_state);
  cups[0]->on_trigger_enter(zone<Ground>("Ground"));
  EXPECT_EQ(cup_state->Value(), "Ground");
  // The landed cup is gone after the next step.
  world->step();
  EXPECT_EQ(live_cups(), 0u);
}

TEST_F(CupArm, ASegmentPictureWithNoLengthKeepsTheArmFromStarting) {
  CupHandler_21* a = arm(20);  // 0.2 - 0.2 = 0
  EXPECT_FALSE(a->ready());
  EXPECT_EQ(errors(), 1u);
  // Past the 3 s gap, so the tap is not turned down for its timing; the missing length alone keeps
  // the arm still.
  world->run_seconds(3.1);
  a->OnClick();
  world->run_seconds(1);
  EXPECT_EQ(a->segment_count(), 0u);
  // A length of 0 used as a divisor would show up here as a position that is not a number.
  EXPECT_FALSE(std::isnan(a->game_object()->position().y));
}

// Builds a row of arrows and a puzzle that pushes or checks them. Gravity is off, so speeds come
// from the pushes alone, and every puzzle made in a test adds to the same done counter.
class CupArrows : public LevelWorld {
 protected:
  double frame_seconds() const override { return 0.02; }
  CupArrow_21* arrow(const char* name, float x) {
    GameObject* o = world->create_object(name, scene);
    o->set_position({x, 0, 0});
    auto* body = o->add_component<Rigidbody2D>();
    body->set_gravity_scale(0);
    body->set_mass(2);
    auto* box = o->add_component<BoxCollider2D>();
    box->set_trigger(true);
    auto* a = o->add_component<CupArrow_21>();
    a->_RightButtonDirection = {1, 0.5f};
    a->_LeftButtonDirection = {-1, 0};
    a->_RotDuration = 0.4f;
    // The wiggle rises to 10 degrees at 0.2 s and is back at 0 at 0.4 s, the same length as
    // _RotDuration.
    a->_RotationCurve = Curve({{0, 0}, {0.2f, 10}, {0.4f, 0}});
    return a;
  }
  CupPuzzle_21* puzzle(std::vector<CupArrow_21*> arrows) {
    auto* p = world->create_object("Puzzle", scene)->add_component<CupPuzzle_21>();
    p->_Strength = 4;
    for (CupArrow_21* a : arrows) p->_Arrows.emplace_back(a);
    p->_DoneEvent.add_listener([this] { ++done; });
    return p;
  }
  int done = 0;
};

TEST_F(CupArrows, TheButtonsPushEveryArrowByAnImpulse) {
  world->begin_construction();
  CupArrow_21* a = arrow("A", -5);
  CupArrow_21* b = arrow("B", 5);
  CupPuzzle_21* p = puzzle({a, b});
  world->end_construction();
  world->step();
  p->ClickRight();
  world->step();
  for (CupArrow_21* x : {a, b}) {
    const Vec2 v = x->_Rigidbody->velocity();
    // The impulse is strength times direction, 4 x (1, 0.5), and divided by mass 2 it gives a
    // speed of (2, 1).
    EXPECT_NEAR(v.x, 2, 0.05);  // 4 / mass 2
    EXPECT_NEAR(v.y, 1, 0.05);
  }
  p->ClickLeft();
  // Each left push takes 2 from the x speed, so two of them go from 2 through 0 to -2.
  p->ClickLeft();
  world->step();
  EXPECT_NEAR(a->_Rigidbody->velocity().x, -2, 0.05);
}

TEST_F(CupArrows, TheCentreAsksEveryArrowAndOverlappingOnesWiggleWithoutASolve) {
  world->begin_construction();
  CupArrow_21* a = arrow("A", 0);
  CupArrow_21* b = arrow("B", 0.5f);
  CupArrow_21* c = arrow("C", 6);
  CupPuzzle_21* p = puzzle({a, b, c});
  world->end_construction();
  world->step();
  // The counts come from real overlaps here, and two steps give the physics time to report them.
  // The same is done after the arrow is moved away.
  world->step();
  EXPECT_EQ(a->_CollisionsCount, 1);
  EXPECT_EQ(b->_CollisionsCount, 1);
  EXPECT_EQ(c->_CollisionsCount, 0);
  const float before = b->_Rigidbody->rotation();
  p->ClickCenter();
  EXPECT_EQ(done, 0);
  world->run_seconds(0.2);
  // At 0.2 s the curve is at its peak of 10 degrees. Both overlapping arrows must turn, so the
  // check may not stop at the first one that fails.
  EXPECT_GT(delta_angle(before, a->_Rigidbody->rotation()), 5);
  EXPECT_GT(delta_angle(before, b->_Rigidbody->rotation()), 5);
  EXPECT_NEAR(c->_Rigidbody->rotation(), 0, 1e-3);
  // 0.6 s after the click the 0.4 s wiggle is over.
  world->run_seconds(0.4);
  EXPECT_NEAR(delta_angle(before, b->_Rigidbody->rotation()), 0, 0.5);  // the wiggle ends where it began
  // Pushed apart, the row is solved.
  b->game_object()->set_position({3, 0, 0});
  world->step();
  world->step();
  EXPECT_EQ(a->_CollisionsCount, 0);
  p->ClickCenter();
  EXPECT_EQ(done, 1);
  puzzle({})->ClickCenter();  // an empty row counts as solved
  EXPECT_EQ(done, 2);
}

TEST_F(CupArrows, AWiggleOfNoLengthTakesTheCurvesEndAtOnce) {
  world->begin_construction();
  CupArrow_21* a = arrow("A", 0);
  CupArrow_21* b = arrow("B", 0.5f);
  world->end_construction();
  world->step();
  world->step();
  // A duration of zero or below must not be divided by. The single key of the curve holds 7, so
  // the arrow turns by 7 degrees within Check() itself.
  for (float d : {0.0f, -1.0f}) {
    a->_RotDuration = d;
    a->_RotationCurve = Curve({{0, 7}});
    // Read again in each pass, because the turn from the pass before remains.
    const float before = a->_Rigidbody->rotation();
    EXPECT_FALSE(a->Check());
    EXPECT_NEAR(delta_angle(before, a->_Rigidbody->rotation()), 7, 1e-3) << d;
    EXPECT_FALSE(std::isnan(a->game_object()->euler().z));
  }
  EXPECT_TRUE(b->_CollisionsCount == 1);
}

class CupExit : public LevelWorld {
 protected:
  void SetUp() override {
    LevelWorld::SetUp();
    scenes->sceneList = std::make_shared<scenes::SceneList>();
    for (int id : {1, 5}) {
      auto e = std::make_shared<scenes::SceneReference>();
      e->id = id;
      // Entry 5 is the current scene and names 1 as its previous one, which is the fallback the
      // exit tests rely on.
      e->prevScene = id == 5 ? 1 : 0;
      scenes->sceneList->scenes.push_back(e);
    }
    scenes->_currentSceneReference = scenes->sceneList->find(5);
  }
  ExitManager_21* exit_manager() {
    world->begin_construction();
    GameObject* s = world->create_object("BlackScreen", scene);
    screen = machine(s, {{}, {}, {}, {"Appear"}});
    s->add_component<BlackScreen>();
    auto* e = world->create_object("Exit", scene)->add_component<ExitManager_21>();
    world->end_construction();
    world->step();
    return e;
  }
  StateMachine* screen = nullptr;
};

TEST_F(CupExit, TheExitGoesBackToTheLastSceneOrAfterAResumeToTheEntrysPrevious) {
  struct Case {
    int last;
    int expected;
  };
  // The first case takes LastScene itself. With -1, or with 9, which is not in the list, the exit
  // falls back to the previous scene of entry 5, also 1.
  for (const Case c : {Case{1, 1}, Case{-1, 1}, Case{9, 1}}) {
    // Set before the exit is made, since the exit has chosen its target by the time exit_manager()
    // returns.
    scenes->LastScene = c.last;
    ExitManager_21* e = exit_manager();
    EXPECT_EQ(e->_connectedScene, c.expected) << c.last;
    world->destroy(e->game_object());
    world->step();
  }
}

TEST_F(CupExit, TheScreenDarkensOnlyForASwitchThatWasAccepted) {
  scenes->LastScene = -1;
  ExitManager_21* e = exit_manager();
  e->_connectedScene = 42;  // no such entry
  e->Exit();
  // The refused switch leaves the screen alone, so the player is not left in the dark in a scene
  // that does not change.
  EXPECT_EQ(screen->current_state_name(), "Idle");
  EXPECT_GE(errors(), 2u);  // the switcher's and the exit's own
  e->_connectedScene = 1;
  e->Exit();
  EXPECT_EQ(screen->current_state_name(), "Appear");
  EXPECT_EQ(scenes->Next(), 1);
  // Put back by hand, so that a second darkening would be noticed when the next Exit() is refused.
  screen->play("Idle");
  const std::size_t before = errors();
  e->Exit();  // the first switch still runs: refused
  EXPECT_EQ(screen->current_state_name(), "Idle");
  EXPECT_EQ(errors(), before + 1);
}

}  // namespace
