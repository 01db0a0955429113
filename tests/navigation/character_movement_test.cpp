// The character's walk, driven by physics steps on a small graph.
#include <gtest/gtest.h>

#include <cmath>

#include "character_fixture.h"
#include "contracts/key_wallet.h"
#include "interaction/touch_controller.h"
#include "navigation/animation_controller.h"
#include "platform/anim/state_machine.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"

using namespace lantern;
using navtest::CharacterTest;

namespace navtest {
LANTERN_REGISTER(UseProbe) {}
}  // namespace navtest

class Walk : public CharacterTest {
 protected:
  std::vector<Vec2> walk_and_watch(MapPoint* to) {
    walk(to);
    std::vector<Vec2> seen;
    for (int n = 0; move->IsMoving() && n < 2000; ++n) {
      w.step();
      if (move->IsMoving() && !nearly_equal(move->Velocity(), {})) seen.push_back(move->Velocity());
    }
    return seen;
  }
};

TEST_F(Walk, VelocityPerLeg) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* right = point("Right", 4, 0);
  MapPoint* diag = point("Diag", 2, 2);
  MapPoint* flat = point("Flat", 4, 0.2f);
  MapPoint* forced = point("Forced", -4, 0);
  link(a, right);
  link(a, diag);
  link(a, flat);
  link(a, forced);
  auto up = navtest::side("Up", 0, 1);
  a->_MapPointPlayerSidePairs.push_back({Handle<MapPoint>(forced), up});

  struct Case {
    MapPoint* to;
    Vec2 every;      // the velocity at every step of the leg
    bool exact_y;
  };
  const Case cases[] = {
      {right, {2, 0}, true},
      {diag, {2, 2}, true},
      // The y share of each step is 0.2 / 4 of the x one: a raw value.
      {flat, {2, 0.2f / std::sqrt(16.04f)}, false},
      // A walk-side entry holds the direction whatever the geometry.
      {forced, {0, 2}, true},
  };
  for (const Case& c : cases) {
    begin(a);
    const auto seen = walk_and_watch(c.to);
    ASSERT_FALSE(seen.empty()) << c.to->point_name();
    for (Vec2 v : seen) {
      EXPECT_FLOAT_EQ(v.x, c.every.x) << c.to->point_name();
      if (c.exact_y) EXPECT_FLOAT_EQ(v.y, c.every.y) << c.to->point_name();
      else EXPECT_NEAR(v.y, c.every.y, 0.01) << c.to->point_name();
    }
    EXPECT_EQ(at(), c.to->position2d());
    EXPECT_EQ(move->CurrentPoint(), c.to);
    EXPECT_EQ(move->PrevPoint(), nullptr) << "a finished walk leaves no previous point";
    EXPECT_TRUE(nearly_equal(move->Velocity(), {}));
  }
}

TEST_F(Walk, ArrivalTakesTheFacingAndKeepsItInTheRecord) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 3, 0);
  link(a, b);
  auto left = navtest::side("Left", -1, 0), right = navtest::side("Right", 1, 0);
  b->_PreferedSides = {left, right};
  begin(a);
  EXPECT_EQ(record().LastPoint, "A");
  walk(b);
  until_still();
  EXPECT_EQ(record().LastPoint, "B");
  EXPECT_EQ(move->CurrentSide(), right);
  EXPECT_EQ(record().LastSide, "Right");
  // 3 units at 6 per second in steps of 0.02 s: 25 steps, the last one short.
  EXPECT_EQ(at(), b->position2d());
}

TEST_F(Walk, PauseFreezesMidLegAndResumesFromThere) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 6, 0);
  link(a, b);
  begin(a);
  walk(b);
  w.run_frames(20);
  const Vec2 held = at();
  ASSERT_GT(held.x, 1.0f);
  ASSERT_LT(held.x, 5.0f);
  move->Pause();
  EXPECT_TRUE(nearly_equal(move->Velocity(), {}));
  w.run_frames(30);
  EXPECT_EQ(at(), held);
  EXPECT_TRUE(move->IsMoving()) << "pausing holds the walk without ending it";
  move->Continue();
  w.step();
  EXPECT_GT(at().x, held.x);
  EXPECT_LE(at().x - held.x, 6 * 0.02f + 1e-5f) << "one step, not a jump";
  until_still();
  EXPECT_EQ(at(), b->position2d());
}

TEST_F(Walk, TurnsStraightBackToThePointJustLeft) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 4, 0);
  MapPoint* c = point("C", 4, 4);
  link(a, b);
  link(b, c);
  begin(a);
  walk(c);
  float top = 0;
  for (int n = 0; n < 400 && move->CurrentPoint() != c; ++n) w.step();
  ASSERT_EQ(move->CurrentPoint(), c);
  ASSERT_EQ(move->PrevPoint(), b);
  w.run_frames(10);  // part way up B -> C
  ASSERT_GT(at().y, 0.5f);
  walk(a);           // C B A, and B is where it came from: start at B
  EXPECT_EQ(move->CurrentPoint(), b);
  EXPECT_EQ(move->PrevPoint(), c);
  while (move->IsMoving()) {
    w.step();
    top = std::max(top, at().y);
  }
  EXPECT_LT(top, 4.0f) << "never went on to C";
  EXPECT_EQ(at(), a->position2d());
}

TEST_F(Walk, TeleportingJumpsToThePathsEnd) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 3, 0, 2);
  MapPoint* c = point("C", 3, 3);
  MapPoint* loose = point("Loose", 9, 9);
  sys->RemovePoint(loose);
  link(a, b);
  link(b, c);
  move->_IsTeleporting = true;
  begin(a);
  walk(b);
  EXPECT_EQ(at(), b->position2d());
  EXPECT_EQ(move->CurrentPoint(), b);
  EXPECT_FLOAT_EQ(scale->Scale(), 2);
  EXPECT_FALSE(move->IsMoving());

  // A path from outside the graph is empty: no jump, the nearest point is
  // taken as the current one.
  hero->set_position({2.9f, 2.5f, 0});
  move->Move(sys->GetPath(loose, a));
  EXPECT_EQ(at(), Vec2(2.9f, 2.5f));
  EXPECT_EQ(move->CurrentPoint(), c);

  // A wrong tap jumps to the end of the path it is given.
  move->SetToPoint(a);
  move->MoveWrong(sys->GetPath(a, c));
  EXPECT_EQ(at(), c->position2d());
  EXPECT_TRUE(logged("Wrong 3"));
}

TEST_F(Walk, AnEmptyPathLeavesTheCharacterOnTheNearestPoint) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 3, 0);
  MapPoint* loose = point("Loose", 9, 9);
  sys->RemovePoint(loose);
  link(a, b);
  begin(a);
  hero->set_position({2.5f, 0.2f, 0});
  move->Move(sys->GetPath(loose, a));
  w.run_frames(3);
  EXPECT_FALSE(move->IsMoving());
  EXPECT_EQ(move->CurrentPoint(), b);
  EXPECT_EQ(at(), Vec2(2.5f, 0.2f));

  // Walking to an object along it ends there too, without using it;
  // teleporting has no end to jump to but uses the object, as it always does.
  auto* door = w.create_object("Door")->add_component<navtest::UseProbe>();
  door->point.reset(a);
  move->MoveAndInteract(sys->GetPath(loose, a), door);
  w.run_frames(3);
  EXPECT_EQ(door->uses, 0);
  EXPECT_EQ(at(), Vec2(2.5f, 0.2f));
  move->_IsTeleporting = true;
  move->MoveAndInteract(sys->GetPath(loose, a), door);
  EXPECT_EQ(door->uses, 1);
  EXPECT_EQ(at(), Vec2(2.5f, 0.2f));
  EXPECT_EQ(move->CurrentPoint(), b);
}

TEST_F(Walk, ScaleFollowsTheLegAndAMirroredCharacterKeepsItsSize) {
  MapPoint* a = point("A", 0, 0, 1);
  MapPoint* b = point("B", 4, 0, 2);
  link(a, b);
  hero->set_local_scale({-1, 1, 1});  // drawn mirrored
  begin(a);
  walk(b);
  float mid = 0;
  while (move->IsMoving()) {
    w.step();
    if (mid == 0 && at().x >= 2) mid = scale->Scale();
  }
  EXPECT_NEAR(mid, 1.5f, 0.05f);
  EXPECT_FLOAT_EQ(scale->Scale(), 2);
  EXPECT_EQ(hero->local_scale(), Vec3(-2, 2, 2));
  scale->SetScale(2);
  EXPECT_EQ(hero->local_scale(), Vec3(-2, 2, 2)) << "the own scale is captured once";
  EXPECT_NEAR(move->Speed().x, 12, 1e-3) << "speed grows with the scale";
}

TEST_F(Walk, PerspectiveZonesSetTheTopSpeedAndAnyExitRestoresIt) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 6, 0);
  link(a, b);
  auto* body = hero->add_component<Rigidbody2D>();
  body->set_body_type(BodyType2D::Kinematic);
  hero->add_component<BoxCollider2D>()->set_size({0.2f, 0.2f});
  auto zone = [&](const char* name, float x0, float x1, Vec2 speed) {
    GameObject* z = w.create_object(name);
    z->set_tag("PerspectiveSlower");
    z->set_position({(x0 + x1) / 2, 0, 0});
    auto* box = z->add_component<BoxCollider2D>();
    box->set_size({x1 - x0, 2});
    box->set_trigger(true);
    z->add_component<PerspectiveSlower>()->TargetSpeed = speed;
  };
  zone("Wide", 1, 5, {3, 3});
  zone("Narrow", 2, 3, {2, 2});
  begin(a);
  walk(b);
  std::vector<float> tops;
  while (move->IsMoving()) {
    w.step();
    if (tops.empty() || tops.back() != move->MaxSpeed().x) tops.push_back(move->MaxSpeed().x);
  }
  // Into Wide, into Narrow, out of Narrow (back to the start speed although
  // still inside Wide), out of Wide.
  EXPECT_EQ(tops, (std::vector<float>{6, 3, 2, 6}));
  EXPECT_EQ(at(), b->position2d());
}

// Inside a zone both axes move at one speed, the zone's x and y speeds
// weighted by the distance left along each axis.
TEST_F(Walk, InsideAPerspectiveZoneTheSpeedBlendsTheAxesByTheWayLeft) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 6, 3);
  link(a, b);
  hero->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  hero->add_component<BoxCollider2D>()->set_size({0.2f, 0.2f});
  GameObject* z = w.create_object("Slope");
  z->set_tag("PerspectiveSlower");
  z->set_position({3, 1.5f, 0});
  auto* box = z->add_component<BoxCollider2D>();
  box->set_size({3, 3});
  box->set_trigger(true);
  z->add_component<PerspectiveSlower>()->TargetSpeed = {4, 1};
  begin(a);
  walk(b);
  int inside = 0;
  while (move->IsMoving()) {
    w.step();
    if (move->MaxSpeed() != Vec2{4, 1} || at() == b->position2d()) continue;
    ++inside;
    // Twice as far to go in x as in y: (4 * 2 + 1 * 1) / 3 on both axes.
    EXPECT_NEAR(move->Speed().x, 3, 1e-3);
    EXPECT_NEAR(move->Speed().y, 3, 1e-3);
  }
  EXPECT_GT(inside, 3);
  EXPECT_EQ(at(), b->position2d());
}

// What cut-scenes and designers call on a standing character.
TEST_F(Walk, TimelinePlacementAndForcedSideWhileStanding) {
  MapPoint* a = point("A", 1, 2, 2);
  MapPoint* b = point("B", 6, 2);
  link(a, b);
  begin(a);
  w.step();
  GameObject* prop = w.create_object("Prop");
  move->SetToPointTimeLine(prop);
  EXPECT_EQ(prop->position().xy(), a->position2d());
  EXPECT_FLOAT_EQ(scale->Scale(), 2) << "the point's scale, applied at once";

  walk(b);
  w.run_seconds(0.2);
  ASSERT_TRUE(move->IsMoving());
  prop->set_position({0, 0, 0});
  move->SetToPointTimeLine(prop);
  EXPECT_EQ(prop->position().xy(), Vec2(0, 0)) << "not while walking";

  move->ChangeSide(navtest::side("Up", 0, 1));
  EXPECT_EQ(move->ChangeSideVector(), Vec2(0, 1));
  move->ChangeSide(nullptr);
  EXPECT_EQ(move->ChangeSideVector(), Vec2(0, 1)) << "no facing changes nothing";
}

TEST_F(Walk, AnimatorIniterRunsFastForItsFramesThenAtOne) {
  GameObject* o = w.create_object("Torch");
  auto* m = o->add_component<StateMachine>();
  auto* init = o->add_component<AnimatorIniter>();
  init->_InitSpeed = 5;
  init->_FramesForInit = 3;
  std::vector<float> speeds;
  for (int i = 0; i < 5; ++i) {
    w.step();
    speeds.push_back(m->get_speed());
  }
  EXPECT_EQ(speeds, (std::vector<float>{5, 5, 5, 1, 1}));
}

class Interact : public CharacterTest {
 protected:
  void SetUp() override {
    a = point("A", 0, 0);
    b = point("B", 3, 0);
    c = point("C", 6, 0);
    link(a, b);
    link(b, c);
    door = w.create_object("Door")->add_component<navtest::UseProbe>();
    door->point.reset(c);
    begin(a);
  }
  PointSystem::PathPtr to(MapPoint* p) { return sys->GetPath(move->CurrentPoint(), move->PrevPoint(), p); }
  MapPoint *a = nullptr, *b = nullptr, *c = nullptr;
  navtest::UseProbe* door = nullptr;
};

TEST_F(Interact, UsesTheObjectOnArrivalOnly) {
  move->MoveAndInteract(to(c), door);
  w.run_frames(30);
  EXPECT_EQ(door->uses, 0);
  until_still();
  EXPECT_EQ(door->uses, 1);
  EXPECT_EQ(at(), c->position2d());
  // Standing still on its point: at once.
  move->MoveAndInteract(to(c), door);
  EXPECT_EQ(door->uses, 2);
}

TEST_F(Interact, AnObjectTapRemindsOfTheAdvertisementDebtWhileAdsAreOn) {
  // The key wallet is built later: a double answers for it.
  struct Wallet : KeyWallet {
    int balance = 0;
    int reminders = 0;
    int Count() const override { return balance; }
    void RaiseDebt() override { ++reminders; }
  } wallet;
  ServiceToken token = w.provide<KeyWallet>(&wallet);
  struct Case {
    bool ads;
    int balance;
    int reminders;
  };
  for (const Case& k : {Case{true, -1, 1}, Case{true, 0, 0}, Case{false, -3, 0}}) {
    wallet.reminders = 0;
    wallet.balance = k.balance;
    progress->IsAds = k.ads;
    move->MoveAndInteract(to(c), door);
    move->Stop();
    EXPECT_EQ(wallet.reminders, k.reminders) << "ads " << k.ads << ", balance " << k.balance;
  }
}

TEST_F(Interact, AWalkThatEndsShortUsesNothing) {
  b->Remove(c);  // C can no longer be reached
  move->MoveAndInteract(to(c), door);
  until_still();
  EXPECT_EQ(at(), b->position2d());
  EXPECT_EQ(door->uses, 0);
}

TEST_F(Interact, GatesOfCutScenesBlockedInventoryAndTeleporting) {
  progress->IsTimeLine = true;
  progress->IsTouch = false;
  move->MoveAndInteract(to(c), door);
  move->Move(to(c));
  w.run_frames(5);
  EXPECT_EQ(at(), a->position2d()) << "nothing moves while a cut-scene has input off";
  EXPECT_EQ(door->uses, 0);
  progress->IsTouch = true;
  move->Move(to(c));
  w.run_frames(5);
  EXPECT_EQ(at(), a->position2d()) << "a plain walk waits for the cut-scene";
  move->MoveAndInteract(to(c), door);
  w.run_frames(5);
  EXPECT_GT(at().x, 0) << "an object tap still walks while input is on";
  move->Stop();
  progress->IsTimeLine = false;

  // Blocked inventory: a walking character stops, and stops animating.
  move->SetToPoint(a);
  move->Move(to(c));
  w.run_frames(5);
  ASSERT_FALSE(nearly_equal(move->Velocity(), {}));
  progress->IsBlockInventar = true;
  move->MoveAndInteract(to(c), door);
  const Vec2 stopped = at();
  w.run_frames(5);
  EXPECT_EQ(at(), stopped);
  EXPECT_TRUE(nearly_equal(move->Velocity(), {})) << "no walk animation in place";
  EXPECT_EQ(door->uses, 0);
  // ... but standing still on the object's point it is used.
  move->SetToPoint(c);
  move->MoveAndInteract(to(c), door);
  EXPECT_EQ(door->uses, 1);
  progress->IsBlockInventar = false;

  // Teleporting: placed on the path's end and used, even short of the point.
  move->SetToPoint(a);
  b->Remove(c);
  move->_IsTeleporting = true;
  move->MoveAndInteract(to(c), door);
  EXPECT_EQ(at(), b->position2d());
  EXPECT_EQ(door->uses, 2);
}

TEST_F(Interact, PointerRoutingComesBackWhenNoUseFollows) {
  // The scene's pointer routing, found through the world's services.
  auto* routing = w.create_object("Touch")->add_component<lantern::TouchController>();

  // Refused (blocked inventory, not on the point): routing back at once.
  progress->IsBlockInventar = true;
  move->MoveToInteractive(door);
  EXPECT_TRUE(routing->enabled());
  progress->IsBlockInventar = false;

  // A walk that ends short: back at its end.
  b->Remove(c);
  move->MoveToInteractive(door);
  EXPECT_FALSE(routing->enabled());
  until_still();
  EXPECT_EQ(door->uses, 0);
  EXPECT_TRUE(routing->enabled());

  // A walk that is cut off: back when it is stopped.
  b->Add(c);
  move->MoveToInteractive(door);
  w.run_frames(5);
  move->Stop();
  EXPECT_TRUE(routing->enabled());

  // Used: switching routing on again is the interaction's business.
  move->SetToPoint(b);
  move->MoveToInteractive(door);
  until_still();
  EXPECT_EQ(door->uses, 1);
  EXPECT_FALSE(routing->enabled());
}

TEST_F(Interact, WrongTapsWalkThenReact) {
  move->MoveWrong(to(b));
  EXPECT_TRUE(logged("Wrong 2"));
  w.run_frames(3);
  move->MoveWrong(to(c));
  EXPECT_TRUE(logged("Wrong 1"));
  until_still();
  EXPECT_EQ(at(), c->position2d());
  EXPECT_TRUE(logged("WRONG ANIMATION: Wrong 1"));
  move->MoveWrong(nullptr);
  EXPECT_TRUE(logged("Wrong 4"));
}

TEST_F(Interact, PlacingOnPauseWaitsForThePauseAndKeepsIt) {
  move->SetToPointOnPause(c);
  EXPECT_TRUE(logged("SET TO POINT ON PAUSE VOID: C (MapPoint)"));
  w.run_frames(2);
  EXPECT_EQ(at(), c->position2d());
  EXPECT_TRUE(move->IsPaused());
  move->StopAndSetPoint(a);
  w.run_frames(5);
  EXPECT_EQ(at(), c->position2d()) << "waits while paused";
  move->Continue();
  w.run_frames(2);
  EXPECT_EQ(at(), a->position2d());
}

TEST_F(Walk, TintBlendsAlongTheLegTowardsThePointsColour) {
  // The hero's filter puts the tint on its sprites.
  auto* body = visual->add_component<SpriteRenderer>();
  MapPoint* a = point("A", 0, 0);
  GameObject* red = w.create_object("B", graph);
  red->set_position({4, 0, 0});
  red->add_component<ColorSet>()->color = {1, 0, 0, 1};  // looked up when the point is made
  auto* b = red->add_component<MapPoint>();
  sys->AddPoint(b);
  link(a, b);
  begin(a);
  walk(b);
  Color half;
  while (move->IsMoving()) {
    w.step();
    if (half == Color{} && at().x >= 2) half = tint->FilterColor;
  }
  EXPECT_NEAR(half.g, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(half.r, 1);
  // The blend follows the distance covered; the snap onto the point covers
  // the last few hundredths without a blend step.
  EXPECT_NEAR(tint->FilterColor.g, 0, 0.05f);
  w.step();
  EXPECT_EQ(body->color, tint->FilterColor);
  walk(a);  // a point without a colour is white
  until_still();
  EXPECT_NEAR(tint->FilterColor.g, 1, 0.05f);
  EXPECT_NEAR(tint->FilterColor.b, 1, 0.05f);
}

TEST_F(Walk, LeavingAnActionPointRaisesTheEventOfTheWayTaken) {
  GameObject* o = w.create_object("Hub", graph);
  auto* hub = o->add_component<ActionMapPoint>();
  sys->AddPoint(hub);
  MapPoint* east = point("East", 3, 0);
  MapPoint* west = point("West", -3, 0);
  link(hub, east);
  link(hub, west);
  hub->_ConnectedEvents.resize(1);  // an event for East only
  int raised = 0;
  hub->_ConnectedEvents[0].add_listener([&] { ++raised; });
  begin(east);
  walk(west);  // through the hub towards West: no event there
  until_still();
  EXPECT_EQ(raised, 0);
  walk(east);
  w.run_frames(20);
  EXPECT_EQ(raised, 0) << "not before the hub is reached";
  until_still();
  EXPECT_EQ(raised, 1);
}

TEST_F(Walk, MoveImmidetlyWaitsUntilThePointJoinsTheGraph) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 3, 0);
  link(a, b);
  sys->RemovePoint(b);
  begin(a);
  move->MoveImmidetly(b);
  w.run_seconds(1);
  EXPECT_FALSE(move->IsMoving());
  sys->AddPoint(b);
  w.run_seconds(0.6);
  EXPECT_TRUE(move->IsMoving());
  until_still();
  EXPECT_EQ(at(), b->position2d());
}
