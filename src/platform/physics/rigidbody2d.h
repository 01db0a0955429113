#pragma once
// A 2D body: dynamic bodies move under forces and gravity and move their
// object; kinematic bodies move only by code (velocity or the transform);
// static ones never move. Colliders on the object and below it ride the body.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

class PhysicsWorld;

enum class BodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
// Force: spread over the next physics step. Impulse: a change of momentum now.
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
  LANTERN_TYPE(Rigidbody2D, Component)

 public:
  BodyType2D body_type() const { return body_type_; }
  void set_body_type(BodyType2D t);
  bool is_kinematic() const { return body_type_ == BodyType2D::Kinematic; }
  float mass() const { return mass_; }
  void set_mass(float m);
  float gravity_scale() const { return gravity_scale_; }
  void set_gravity_scale(float g);
  // A body that is not simulated takes part in nothing: no motion, no
  // contacts, no queries for its colliders.
  bool simulated() const { return simulated_; }
  void set_simulated(bool s);
  bool freeze_rotation() const { return freeze_rotation_; }
  void set_freeze_rotation(bool f);
  float linear_drag() const { return linear_drag_; }
  void set_linear_drag(float d);

  Vec2 velocity() const;
  void set_velocity(Vec2 v);
  float angular_velocity() const;  // degrees per second
  void set_angular_velocity(float deg);
  void add_force(Vec2 f);
  void add_force(Vec2 f, ForceMode2D mode);
  // About the body's centre; an impulse changes the spin at once.
  void add_torque(float t, ForceMode2D mode = ForceMode2D::Force);
  // Degrees about z, through the object's transform, which the body follows
  // at its next step.
  float rotation() const;
  void set_rotation(float deg);
  // Kinematic bodies: arrive at the point at the end of the next physics step.
  void move_position(Vec2 p);
  Vec2 position() const;

  void on_enable() override;
  void on_disable() override;

  // Designer fields.
  BodyType2D body_type_ = BodyType2D::Dynamic;
  float mass_ = 1;
  float gravity_scale_ = 1;
  bool simulated_ = true;
  bool freeze_rotation_ = false;
  float linear_drag_ = 0;
  float angular_drag_ = 0.05f;

 private:
  friend class PhysicsWorld;
  void settings_changed();
  // Values set while the body is not in the world, applied when it joins.
  Vec2 pending_velocity_;
  float pending_angular_ = 0;
  std::int32_t physics_id_ = -1;
};

}  // namespace lantern
