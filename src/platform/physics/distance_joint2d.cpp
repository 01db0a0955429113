/*
 * Passes a joint's settings on to the physics simulation. Enabling registers the joint with the
 * PhysicsWorld and disabling takes it out. In between, each setter stores its value and marks the
 * entry dirty, and the next sync destroys the old constraint and builds a new one from the fields.
 */
#include "platform/physics/distance_joint2d.h"

#include "platform/engine/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

namespace lantern {

LANTERN_REGISTER(DistanceJoint2D) {
  t.property("connectedBody", &DistanceJoint2D::connected_body_, &DistanceJoint2D::set_connected_body);
  t.property("anchor", &DistanceJoint2D::anchor_, &DistanceJoint2D::set_anchor);
  t.property("connectedAnchor", &DistanceJoint2D::connected_anchor_, &DistanceJoint2D::set_connected_anchor);
  // Not a property: the setter turns the automatic distance off, which content
  // sets on its own.
  t.field("distance", &DistanceJoint2D::distance_);
  // While this is set, building the constraint measures the gap between the two anchors, stores it
  // as the distance and clears the flag.
  t.field("autoConfigureDistance", &DistanceJoint2D::auto_configure_distance_);
  t.property("maxDistanceOnly", &DistanceJoint2D::max_distance_only_, &DistanceJoint2D::set_max_distance_only);
  t.field("enableCollision", &DistanceJoint2D::enable_collision_);
  LANTERN_OP(set_distance);
}

void DistanceJoint2D::joint_changed() {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).joint_changed(this);
}

void DistanceJoint2D::set_connected_body(Rigidbody2D* b) {
  connected_body_.reset(b);
  joint_changed();
}
void DistanceJoint2D::set_anchor(Vec2 a) {
  anchor_ = a;
  joint_changed();
}
void DistanceJoint2D::set_connected_anchor(Vec2 a) {
  connected_anchor_ = a;
  joint_changed();
}
void DistanceJoint2D::set_distance(float d) {
  distance_ = d;
  auto_configure_distance_ = false;  // an explicit length wins
  joint_changed();
}
void DistanceJoint2D::set_max_distance_only(bool m) {
  max_distance_only_ = m;
  joint_changed();
}

void DistanceJoint2D::on_enable() { PhysicsWorld::of(world()).add(this); }
void DistanceJoint2D::on_disable() {
  // The PhysicsWorld resets the id to -1 when it is destroyed, so a joint disabled later does not
  // ask for it again.
  if (physics_id_ >= 0) PhysicsWorld::of(world()).remove(this);
}

}  // namespace lantern
