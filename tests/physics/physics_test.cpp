#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/anim/state_machine.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/distance_joint2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

using namespace lantern;

namespace {

// Writes every trigger notification as "self>kind:other/tag".
class ContactLog : public Component {
  LANTERN_TYPE(ContactLog, Component)
 public:
  std::vector<std::string>* out = nullptr;
  bool log_stay = false;
  void on_trigger_enter(Collider2D* o) override { note("enter", o); }
  void on_trigger_stay(Collider2D* o) override {
    if (log_stay) note("stay", o);
  }
  void on_trigger_exit(Collider2D* o) override { note("exit", o); }

 private:
  void note(const char* kind, Collider2D* o) {
    if (out) out->push_back(game_object()->name() + ">" + kind + ":" + o->game_object()->name() + "/" + o->tag());
  }
};

// Switches off whatever collider enters.
class SwitchOther : public Component {
  LANTERN_TYPE(SwitchOther, Component)
 public:
  void on_trigger_enter(Collider2D* o) override { o->set_enabled(false); }
};

}  // namespace

LANTERN_REGISTER_AS(ContactLog, "PhysicsTestContactLog") {}
LANTERN_REGISTER_AS(SwitchOther, "PhysicsTestSwitchOther") {}

namespace {

struct PhysicsFixture : ::testing::Test {
  std::vector<std::string> log;  // outlives the world, which reports contacts ending as it goes
  World w;

  GameObject* box(const std::string& name, Vec3 pos, Vec2 size, bool trigger, const std::string& tag = "Untagged") {
    GameObject* o = w.create_object(name);
    o->set_tag(tag);
    o->set_position(pos);
    auto* c = o->add_component<BoxCollider2D>();
    c->set_size(size);
    c->set_trigger(trigger);
    auto* l = o->add_component<ContactLog>();
    l->out = &log;
    return o;
  }
  // A kinematic body: moved by code only, as the walking character is.
  GameObject* walker(Vec3 pos) {
    GameObject* o = box("Walker", pos, {1, 1}, false, "Player");
    o->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
    return o;
  }
  void steps(int n) {
    const auto target = w.time().physics_step_count() + n;
    while (w.time().physics_step_count() < target) w.step();
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Strings = std::vector<std::string>;

TEST_F(PhysicsFixture, TriggerBeginStayEndFollowsMovesByCode) {
  box("Zone", {0, 0}, {2, 2}, true, "Zone");
  GameObject* p = walker({5, 0});
  p->get_component<ContactLog>()->log_stay = true;
  steps(1);
  EXPECT_TRUE(take().empty());

  p->set_position({0.5f, 0, 0});  // a teleport by code
  steps(1);
  EXPECT_EQ(take(), (Strings{"Zone>enter:Walker/Player", "Walker>enter:Zone/Zone"}));
  steps(2);
  EXPECT_EQ(take(), (Strings{"Walker>stay:Zone/Zone", "Walker>stay:Zone/Zone"}));

  // Small moves each step, as a walk does: still inside, then out.
  p->set_position({1.2f, 0, 0});
  steps(1);
  EXPECT_EQ(take(), (Strings{"Walker>stay:Zone/Zone"}));
  p->set_position({1.6f, 0, 0});
  steps(1);
  EXPECT_EQ(take(), (Strings{"Zone>exit:Walker/Player", "Walker>exit:Zone/Zone"}));
  EXPECT_EQ(PhysicsWorld::of(w).trigger_contact_count(), 0u);
}

// A trigger on a child rides its parent's body; the body's object hears its
// contacts too.
TEST_F(PhysicsFixture, ChildColliderRidesTheBodyAbove) {
  box("Zone", {0, 0}, {2, 2}, false, "Zone");
  GameObject* p = walker({10, 0});
  GameObject* feet = w.create_object("Feet", p);
  feet->set_local_position({0, -1, 0});
  feet->add_component<BoxCollider2D>()->set_trigger(true);
  feet->add_component<ContactLog>()->out = &log;
  EXPECT_EQ(feet->get_component<BoxCollider2D>()->attached_rigidbody(), p->get_component<Rigidbody2D>());
  steps(1);
  EXPECT_TRUE(take().empty());
  p->set_position({0, 2.2f, 0});  // the walker clears the zone, its feet do not
  steps(1);
  EXPECT_EQ(take(), (Strings{"Zone>enter:Feet/Untagged", "Feet>enter:Zone/Zone", "Walker>enter:Zone/Zone"}));
  EXPECT_EQ(PhysicsWorld::of(w).overlap_point({0, 1.2f})->game_object(), feet);
}

TEST_F(PhysicsFixture, NoContactWithoutAMovingBodyOrATrigger) {
  box("A", {0, 0}, {2, 2}, true);
  box("B", {0.5f, 0, 0}, {2, 2}, false);  // two colliders standing alone
  GameObject* solid = walker({0, 5});
  box("C", {0, 5}, {2, 2}, false);  // body but no trigger on either side
  steps(2);
  EXPECT_TRUE(take().empty());
  solid->set_position({0, 0, 0});  // now against the trigger A
  steps(1);
  EXPECT_EQ(take(), (Strings{"A>enter:Walker/Player", "Walker>enter:A/Untagged"}));
}

// A standing trigger hears a body the simulation moves through it, and two
// triggers meet when one of them moves.
TEST_F(PhysicsFixture, TriggersMeetWhatMovesWhicheverSideMoves) {
  box("Post", {40, 0}, {2, 2}, true, "Post");
  GameObject* scout = box("Scout", {40, 5}, {1, 1}, true);
  scout->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  steps(1);
  EXPECT_TRUE(take().empty());
  scout->set_position({40.5f, 0, 0});
  steps(1);
  EXPECT_EQ(take(), (Strings{"Post>enter:Scout/Untagged", "Scout>enter:Post/Post"}));

  box("Zone", {0, 0}, {2, 2}, true, "Zone");
  box("Rock", {0, 3, 0}, {0.5f, 0.5f}, false)->add_component<Rigidbody2D>();  // falls through the zone
  steps(100);
  EXPECT_EQ(take(), (Strings{"Zone>enter:Rock/Untagged", "Rock>enter:Zone/Zone", "Zone>exit:Rock/Untagged",
                             "Rock>exit:Zone/Zone"}));
}

// Deactivation, disabling and destruction each end the contact at once, and
// the side that stays is told with the leaving collider and its tag.
TEST_F(PhysicsFixture, ContactEndsCleanlyWhenASideGoes) {
  GameObject* zone = box("Zone", {0, 0}, {2, 2}, true, "Zone");
  GameObject* p = walker({0, 0});
  steps(1);
  ASSERT_EQ(take().size(), 2u);

  p->set_active(false);
  EXPECT_EQ(take(), (Strings{"Zone>exit:Walker/Player"}));
  EXPECT_EQ(PhysicsWorld::of(w).trigger_contact_count(), 0u);
  steps(2);
  EXPECT_TRUE(take().empty());
  p->set_active(true);
  steps(1);
  EXPECT_EQ(take(), (Strings{"Zone>enter:Walker/Player", "Walker>enter:Zone/Zone"}));

  // Disabling only the collider: the other components of its object still hear the end.
  zone->get_component<BoxCollider2D>()->set_enabled(false);
  EXPECT_EQ(take(), (Strings{"Zone>exit:Walker/Player", "Walker>exit:Zone/Zone"}));
  zone->get_component<BoxCollider2D>()->set_enabled(true);
  steps(1);
  ASSERT_EQ(take().size(), 2u);

  // A body that stops being simulated leaves at the next step.
  auto* body = p->get_component<Rigidbody2D>();
  body->set_simulated(false);
  steps(1);
  EXPECT_EQ(take(), (Strings{"Zone>exit:Walker/Player", "Walker>exit:Zone/Zone"}));
  body->set_simulated(true);
  steps(1);
  ASSERT_EQ(take().size(), 2u);

  w.destroy(zone);
  EXPECT_TRUE(take().empty());  // destruction waits for the end of the frame
  w.step();
  EXPECT_EQ(take(), (Strings{"Walker>exit:Zone/Zone"}));
  steps(2);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(PhysicsWorld::of(w).trigger_contact_count(), 0u);
}

// A hook that switches the other side off in its own enter: that side never
// hears an exit for an enter it was not told about.
TEST_F(PhysicsFixture, HookDisablingTheOtherSideDuringEnter) {
  GameObject* zone = box("Zone", {0, 0}, {2, 2}, true, "Zone");
  zone->add_component<SwitchOther>();
  GameObject* p = walker({0, 0});
  steps(1);
  EXPECT_EQ(take(), (Strings{"Zone>enter:Walker/Player", "Zone>exit:Walker/Player"}));
  EXPECT_FALSE(p->get_component<BoxCollider2D>()->enabled());
  EXPECT_EQ(PhysicsWorld::of(w).trigger_contact_count(), 0u);
}

TEST_F(PhysicsFixture, QueryOrderIsDistanceThenDepthThenCreation) {
  GameObject* far = box("Far", {0, 0, 5}, {4, 4}, true);
  GameObject* first = box("First", {0, 0, 0}, {4, 4}, false);
  GameObject* second = box("Second", {0.5f, 0, 0}, {4, 4}, true);
  GameObject* near = box("Near", {0, 0, -1}, {4, 4}, false);
  box("Elsewhere", {10, 0}, {1, 1}, false);
  auto names = [](const std::vector<RaycastHit2D>& hits) {
    Strings n;
    for (auto& h : hits) n.push_back(h.collider->game_object()->name());
    return n;
  };
  auto& physics = PhysicsWorld::of(w);
  // Zero direction, length 100: what contains the point.
  EXPECT_EQ(names(physics.raycast_all({0, 0}, {0, 0}, 100)), (Strings{"Near", "First", "Second", "Far"}));
  EXPECT_EQ(physics.overlap_point({0, 0})->game_object(), near);
  // Same answer every time, and after the colliders were re-enabled.
  first->get_component<BoxCollider2D>()->set_enabled(false);
  first->get_component<BoxCollider2D>()->set_enabled(true);
  EXPECT_EQ(names(physics.raycast_all({0, 0}, {0, 0}, 100)), (Strings{"Near", "First", "Second", "Far"}));
  (void)far;
  (void)second;

  // A real ray: inside hits first (distance 0), then by distance along it.
  auto hits = physics.raycast_all({-10, 0}, {1, 0}, 100);
  ASSERT_EQ(names(hits), (Strings{"Near", "First", "Far", "Second", "Elsewhere"}));
  EXPECT_NEAR(hits[0].distance, 8.0f, 1e-3f);
  EXPECT_NEAR(hits[0].point.x, -2.0f, 1e-3f);
  EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(hits[3].distance, 7.5f + 1.0f, 1e-3f);
  EXPECT_EQ(names(physics.raycast_all({-10, 0}, {1, 0}, 7.9f)), Strings{});
  EXPECT_EQ(names(physics.raycast_all({0, 3}, {0, 1}, 100)), Strings{});

  // The forms filling the caller's vector answer the same, whatever it held.
  std::vector<RaycastHit2D> kept = hits;
  physics.raycast_all({0, 3}, {0, 1}, 100, kept);
  EXPECT_EQ(names(kept), Strings{});
  physics.raycast_all({-10, 0}, {1, 0}, 100, kept);
  EXPECT_EQ(names(kept), (Strings{"Near", "First", "Far", "Second", "Elsewhere"}));
  std::vector<Collider2D*> inside(3, nullptr);
  physics.overlap_point_all({0, 0}, inside);
  ASSERT_EQ(inside.size(), 4u);
  EXPECT_EQ(inside.front()->game_object(), near);
  EXPECT_EQ(inside.back()->game_object(), far);
}

TEST_F(PhysicsFixture, QueriesSeeMovesResizesAndSwitches) {
  GameObject* o = box("Door", {0, 0}, {1, 1}, false, "Interactable");
  auto& physics = PhysicsWorld::of(w);
  auto* c = o->get_component<BoxCollider2D>();
  EXPECT_EQ(physics.overlap_point({0.45f, 0}), c);
  EXPECT_EQ(physics.overlap_point({0.9f, 0}), nullptr);
  c->set_size({2, 1});  // resized at run time, seen at once
  EXPECT_EQ(physics.overlap_point({0.9f, 0}), c);
  o->set_position({3, 0, 0});  // moved by code, same frame
  EXPECT_EQ(physics.overlap_point({0, 0}), nullptr);
  EXPECT_EQ(physics.overlap_point({3.9f, 0}), c);
  o->set_local_scale({2, 2, 1});
  EXPECT_EQ(physics.overlap_point({4.9f, 0.9f}), c);
  c->set_offset({0, 1});
  EXPECT_EQ(physics.overlap_point({3, 2.9f}), c);
  Bounds2D b = c->bounds();
  EXPECT_NEAR(b.min.x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.max.y, 3.0f, 1e-4f);
  o->set_local_euler({0, 0, 90});
  b = c->bounds();  // offset and box turn with the object
  EXPECT_NEAR(b.center().x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
  EXPECT_NEAR(b.size().y, 4.0f, 1e-4f);
  EXPECT_EQ(physics.overlap_point({1, 1.9f}), c);
  EXPECT_TRUE(c->overlap_point({1, 1.9f}));

  c->set_enabled(false);
  EXPECT_EQ(physics.overlap_point({1, 0}), nullptr);
  c->set_enabled(true);
  o->set_active(false);
  EXPECT_EQ(physics.overlap_point({1, 0}), nullptr);
  o->set_active(true);
  EXPECT_EQ(physics.overlap_point({1, 0}), c);
  // A collider on a body that is not simulated is out of every query.
  auto* rb = o->add_component<Rigidbody2D>();
  rb->set_body_type(BodyType2D::Static);
  EXPECT_EQ(physics.overlap_point({1, 0}), c);
  rb->set_simulated(false);
  EXPECT_EQ(physics.overlap_point({1, 0}), nullptr);
  rb->set_simulated(true);
  EXPECT_EQ(physics.overlap_point({1, 0}), c);
  w.destroy(rb);
  w.step();
  EXPECT_EQ(physics.overlap_point({1, 0}), c);  // stands alone again
}

// Keyed values and designer calls go through the collider's setters, so the
// shape of a collider at rest changes with them.
TEST_F(PhysicsFixture, KeyedValuesAndDesignerCallsReshapeAColliderAtRest) {
  GameObject* o = box("Door", {0, 0}, {1, 1}, false);
  auto* c = o->get_component<BoxCollider2D>();
  auto& physics = PhysicsWorld::of(w);
  auto set = std::make_shared<AnimationSet>();
  AnimState open;
  open.name = "Open";
  const auto key = [](const char* property, Curve curve) {
    return PropertyTrack{.path = "", .component = "BoxCollider2D", .property = property, .curve = std::move(curve)};
  };
  open.curves = {key("size.x", Curve::linear(0, 1, 0.5f, 3)), key("offset.y", Curve::linear(0, 0, 0.5f, 2))};
  set->states = {open};
  o->add_component<StateMachine>()->set_animation_set(set);
  EXPECT_EQ(physics.overlap_point({0, 0}), c);
  w.run_seconds(0.75);
  EXPECT_EQ(physics.overlap_point({1.4f, 2}), c) << "wider and lifted";
  EXPECT_EQ(physics.overlap_point({0, 0}), nullptr);

  walker({1.2f, 2, 0});
  steps(1);
  EXPECT_TRUE(take().empty());
  const OperationInfo* set_trigger = c->type().op("set_isTrigger");
  ASSERT_NE(set_trigger, nullptr);
  set_trigger->call(*c, Argument::of(true));
  steps(1);
  EXPECT_EQ(take(), (Strings{"Door>enter:Walker/Player", "Walker>enter:Door/Untagged"}));
}

TEST_F(PhysicsFixture, DynamicBodiesFallLandAndMoveTheirObject) {
  GameObject* ground = box("Ground", {0, -1}, {20, 1}, false);
  GameObject* crate = box("Crate", {0, 3}, {1, 1}, false);
  auto* rb = crate->add_component<Rigidbody2D>();
  rb->set_mass(3);
  rb->set_freeze_rotation(true);
  (void)ground;
  w.run_seconds(0.5);
  EXPECT_LT(crate->position().y, 3.0f);
  EXPECT_LT(rb->velocity().y, -1.0f);
  w.run_seconds(3);
  EXPECT_NEAR(crate->position().y, 0.0f, 0.05f);  // resting on the ground's top at -0.5
  // Kinematic: gravity no longer pulls, the velocity set is kept.
  rb->set_body_type(BodyType2D::Kinematic);
  rb->set_velocity({1, 0});
  const float y = crate->position().y;
  w.run_seconds(1);
  EXPECT_NEAR(crate->position().x, 1.0f, 0.05f);
  EXPECT_NEAR(crate->position().y, y, 1e-4f);
  rb->move_position({5, 5});
  steps(1);
  EXPECT_NEAR(crate->position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(crate->position().y, 5.0f, 1e-4f);

  PhysicsWorld::of(w).set_gravity({0, 0});
  rb->set_body_type(BodyType2D::Dynamic);
  rb->set_velocity({0, 0});
  rb->set_gravity_scale(1);
  w.run_seconds(1);
  EXPECT_NEAR(crate->position().y, 5.0f, 1e-3f);
}

TEST_F(PhysicsFixture, DistanceJointHoldsTheBodyOnItsRope) {
  GameObject* anchor = w.create_object("Hook");
  anchor->set_position({0, 10, 0});
  auto* hook = anchor->add_component<Rigidbody2D>();
  hook->set_body_type(BodyType2D::Static);
  GameObject* bob = box("Bob", {3, 10}, {0.5f, 0.5f}, false);
  bob->add_component<Rigidbody2D>();
  auto* joint = bob->add_component<DistanceJoint2D>();
  joint->set_connected_body(hook);
  joint->set_distance(3);
  w.run_seconds(0.8);
  EXPECT_NEAR(distance(bob->position().xy(), Vec2{0, 10}), 3.0f, 0.05f);
  EXPECT_LT(bob->position().y, 8.0f);  // swung down
  w.run_seconds(1.2);
  EXPECT_NEAR(distance(bob->position().xy(), Vec2{0, 10}), 3.0f, 0.05f);

  // A rope: only the maximum holds, so the bob can rise towards the hook.
  joint->set_max_distance_only(true);
  joint->set_distance(5);
  w.run_seconds(2);
  EXPECT_LE(distance(bob->position().xy(), Vec2{0, 10}), 5.05f);
  EXPECT_GT(distance(bob->position().xy(), Vec2{0, 10}), 3.5f);

  // Off: free fall.
  joint->set_enabled(false);
  const float y = bob->position().y;
  w.run_seconds(1);
  EXPECT_LT(bob->position().y, y - 2.0f);
}

TEST(PhysicsWorldLife, BrokenTransformsKeepTheLastGoodShape) {
  World w;
  GameObject* o = w.create_object("Box");
  auto* c = o->add_component<BoxCollider2D>();
  o->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  auto& physics = PhysicsWorld::of(w);
  EXPECT_EQ(physics.overlap_point({0, 0}), c);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  o->set_position({nan, 0, 0});
  w.run_frames(3);
  EXPECT_EQ(physics.overlap_point({0, 0}), c);
  o->set_position({5, 0, 0});
  EXPECT_EQ(physics.overlap_point({5, 0}), c);
  GameObject* late = w.create_object("Late");
  late->set_local_scale({std::numeric_limits<float>::infinity(), 1, 1});
  auto* lc = late->add_component<BoxCollider2D>();
  w.run_frames(2);
  late->set_local_scale({1, 1, 1});
  EXPECT_EQ(physics.overlap_point({0, 0}), lc);
}

TEST(PhysicsWorldLife, WorldWithCollidersTearsDownCleanly) {
  auto w = std::make_unique<World>();
  GameObject* o = w->create_object("A");
  o->add_component<BoxCollider2D>()->set_trigger(true);
  GameObject* b = w->create_object("B");
  b->add_component<BoxCollider2D>();
  b->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
  w->run_frames(5);
  EXPECT_EQ(PhysicsWorld::of(*w).trigger_contact_count(), 1u);
  w.reset();  // colliders leave while their physics world is still there
}

TEST(PhysicsCopies, CopiesGetTheirOwnShapes) {
  World w;
  GameObject* o = w.create_object("Tpl");
  o->add_component<BoxCollider2D>()->set_size({2, 2});
  GameObject* copy = w.instantiate(*o);
  copy->set_position({10, 0, 0});
  auto& physics = PhysicsWorld::of(w);
  EXPECT_EQ(physics.overlap_point({10, 0})->game_object(), copy);
  EXPECT_EQ(physics.overlap_point({0, 0})->game_object(), o);
  EXPECT_GT(copy->get_component<BoxCollider2D>()->serial(), o->get_component<BoxCollider2D>()->serial());
  EXPECT_EQ(copy->get_component<BoxCollider2D>()->size(), (Vec2{2, 2}));
}

}  // namespace

TEST_F(PhysicsFixture, ImpulsesChangeMotionAtOnceAndRotationGoesThroughTheTransform) {
  PhysicsWorld::of(w).set_gravity({0, 0});
  GameObject* crate = box("Crate", {0, 0}, {1, 1}, false);
  auto* rb = crate->add_component<Rigidbody2D>();
  rb->set_mass(2);
  steps(1);
  rb->add_force({4, 0}, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);  // momentum 4 over mass 2, before any step
  rb->add_force({4, 0}, ForceMode2D::Force);   // a force waits for the step
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
  steps(1);
  EXPECT_GT(rb->velocity().x, 2.0f);

  EXPECT_EQ(rb->angular_velocity(), 0.0f);
  rb->add_torque(1, ForceMode2D::Impulse);
  const float spin = rb->angular_velocity();
  EXPECT_GT(spin, 0.0f);  // counter-clockwise
  rb->add_torque(-1, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->angular_velocity(), 0.0f, 1e-3f);
  rb->add_torque(std::nanf(""), ForceMode2D::Impulse);
  EXPECT_NEAR(rb->angular_velocity(), 0.0f, 1e-3f);

  rb->set_velocity({0, 0});
  rb->set_rotation(30);
  steps(1);
  EXPECT_NEAR(rb->rotation(), 30.0f, 1e-3f);
  rb->add_torque(2, ForceMode2D::Impulse);
  steps(5);
  EXPECT_GT(rb->rotation(), 30.0f);  // the step writes the spun body back
  rb->set_rotation(std::nanf(""));
  EXPECT_TRUE(std::isfinite(rb->rotation()));
}
