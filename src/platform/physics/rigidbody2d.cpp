/*
 * Forwards a body component's settings, motion and forces to the world's physics. The sign of
 * physics_id_ decides the path: at zero or above a call goes to PhysicsWorld, below zero it falls
 * back to values held in the component or does nothing. This code only reads the id; on_enable and
 * on_disable ask PhysicsWorld to add or remove the body. Rotation is the exception, as it goes
 * through the object's transform whatever the id.
 */
#include "platform/physics/rigidbody2d.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/physics/physics_world.h"

namespace lantern {

LANTERN_REGISTER(Rigidbody2D) {
  FieldInfo& body_type = t.property("bodyType", &Rigidbody2D::body_type_, &Rigidbody2D::set_body_type);
  body_type.enum_names = {"Dynamic", "Kinematic", "Static"};
  t.property("mass", &Rigidbody2D::mass_, &Rigidbody2D::set_mass);
  t.property("gravityScale", &Rigidbody2D::gravity_scale_, &Rigidbody2D::set_gravity_scale);
  t.property("simulated", &Rigidbody2D::simulated_, &Rigidbody2D::set_simulated);
  t.property("freezeRotation", &Rigidbody2D::freeze_rotation_, &Rigidbody2D::set_freeze_rotation);
  t.property("linearDrag", &Rigidbody2D::linear_drag_, &Rigidbody2D::set_linear_drag);
  t.field("angularDrag", &Rigidbody2D::angular_drag_);
}

// With a negative id the new value just stays in its field, and PhysicsWorld::of, which creates
// the physics on first use, isn't called.
void Rigidbody2D::settings_changed() {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).body_changed(this);
}

void Rigidbody2D::set_body_type(BodyType2D t) {
  if (body_type_ == t) return;
  body_type_ = t;
  settings_changed();
}
void Rigidbody2D::set_mass(float m) {
  mass_ = m;
  settings_changed();
}
void Rigidbody2D::set_gravity_scale(float g) {
  gravity_scale_ = g;
  settings_changed();
}
void Rigidbody2D::set_simulated(bool s) {
  if (simulated_ == s) return;
  simulated_ = s;
  settings_changed();
}
void Rigidbody2D::set_freeze_rotation(bool f) {
  freeze_rotation_ = f;
  settings_changed();
}
void Rigidbody2D::set_linear_drag(float d) {
  linear_drag_ = d;
  settings_changed();
}

// Before the body joins, this reads back what set_velocity stored, so a set followed by a get
// agrees in either state.
Vec2 Rigidbody2D::velocity() const {
  return physics_id_ >= 0 ? PhysicsWorld::of(world()).body_velocity(this) : pending_velocity_;
}
void Rigidbody2D::set_velocity(Vec2 v) {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).set_body_velocity(this, v);
  else pending_velocity_ = v;
}
float Rigidbody2D::angular_velocity() const {
  return physics_id_ >= 0 ? PhysicsWorld::of(world()).body_angular_velocity(this) : pending_angular_;
}
void Rigidbody2D::set_angular_velocity(float deg) {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).set_body_angular_velocity(this, deg);
  else pending_angular_ = deg;
}
// Unlike a velocity, a force given while the id is negative is dropped, not kept for later.
void Rigidbody2D::add_force(Vec2 f) {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).add_body_force(this, f);
}
void Rigidbody2D::add_force(Vec2 f, ForceMode2D mode) {
  if (mode == ForceMode2D::Force) return add_force(f);
  if (physics_id_ >= 0) PhysicsWorld::of(world()).add_body_impulse(this, f);
}
void Rigidbody2D::add_torque(float t, ForceMode2D mode) {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).add_body_torque(this, t, mode == ForceMode2D::Impulse);
}
float Rigidbody2D::rotation() const { return game_object() ? game_object()->euler().z : 0.0f; }
void Rigidbody2D::set_rotation(float deg) {
  // A NaN or infinite angle is refused here, before it can reach the transform.
  if (!game_object() || !std::isfinite(deg)) return;
  // Only z is replaced: euler angles (10, 20, 30) with deg 90 become (10, 20, 90).
  const Vec3 e = game_object()->euler();
  game_object()->set_euler({e.x, e.y, deg});
}
void Rigidbody2D::move_position(Vec2 p) {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).move_body(this, p);
}
Vec2 Rigidbody2D::position() const {
  Vec2 p;
  // When body_position returns false, the object's transform answers instead, or zero if there is
  // no object.
  if (physics_id_ >= 0 && PhysicsWorld::of(world()).body_position(this, p)) return p;
  return game_object() ? game_object()->position().xy() : Vec2{};
}

void Rigidbody2D::on_enable() { PhysicsWorld::of(world()).add(this); }
void Rigidbody2D::on_disable() {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).remove(this);
}

}  // namespace lantern
