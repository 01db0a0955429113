#pragma once
// The 2D physics of a World: steps the simulation once per physics step,
// keeps bodies and colliders in line with transforms moved by code, answers
// point and ray queries and reports trigger contacts to components.
//
// Trigger contacts: two enabled colliders on active objects touch, at least
// one is a trigger, they ride different bodies and at least one of those is a
// simulated dynamic or kinematic Rigidbody2D. Components on both objects (and
// on the bodies' objects) get on_trigger_enter on the first step, then
// on_trigger_stay on every later step, then on_trigger_exit: on the step the
// shapes part (or a body stops being simulated), or at once when either
// collider is disabled, its object deactivated or destroyed. An object on its
// way out is not told; the side that stays is, with the leaving collider.
//
// Query order: by distance along the ray, then the collider nearer the camera
// (smaller z) first, then the collider created first. The same scene gives the
// same order on every run.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"

namespace lantern {

class Collider2D;
class Rigidbody2D;
class DistanceJoint2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;      // where the ray meets the shape (the origin when it starts inside)
  Vec2 normal;     // surface normal there (zero when the ray starts inside)
  float distance = 0;
  float fraction = 0;  // distance / the ray's length (0 for a zero-length ray)
  explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld : public WorldSystem {
 public:
  // The world's physics, created on first use and owned by the world.
  static PhysicsWorld& of(World& w);
  explicit PhysicsWorld(World& w);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec2 gravity() const;
  void set_gravity(Vec2 g);

  // Every collider the ray meets, in query order. A zero direction (or zero
  // distance) asks which colliders contain the origin.
  std::vector<RaycastHit2D> raycast_all(Vec2 origin, Vec2 direction,
                                        float distance = std::numeric_limits<float>::infinity());
  // The same into `out` (cleared first): a per-frame caller keeps the vector
  // and allocates nothing once it has grown.
  void raycast_all(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out);
  RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance = std::numeric_limits<float>::infinity());
  // Colliders containing the point, in query order.
  std::vector<Collider2D*> overlap_point_all(Vec2 p);
  void overlap_point_all(Vec2 p, std::vector<Collider2D*>& out);
  Collider2D* overlap_point(Vec2 p);

  // Puts bodies and shapes where their transforms are now. Steps and queries
  // do this themselves.
  void sync_transforms();

  // Number of trigger contacts currently touching (for tests and tools).
  std::size_t trigger_contact_count() const;

  void physics_step(World&, float step) override;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  friend class DistanceJoint2D;
  struct Impl;

  void add(Collider2D* c);
  void remove(Collider2D* c);
  void add(Rigidbody2D* b);
  void remove(Rigidbody2D* b);
  void add(DistanceJoint2D* j);
  void remove(DistanceJoint2D* j);
  void collider_changed(Collider2D* c);
  void body_changed(Rigidbody2D* b);
  void joint_changed(DistanceJoint2D* j);
  // Live state of a body; all values pass through these so components never
  // see the back-end.
  Vec2 body_velocity(const Rigidbody2D* b) const;
  void set_body_velocity(Rigidbody2D* b, Vec2 v);
  float body_angular_velocity(const Rigidbody2D* b) const;
  void set_body_angular_velocity(Rigidbody2D* b, float deg);
  void add_body_force(Rigidbody2D* b, Vec2 f);
  void add_body_impulse(Rigidbody2D* b, Vec2 f);
  void add_body_torque(Rigidbody2D* b, float t, bool impulse);
  void move_body(Rigidbody2D* b, Vec2 p);
  bool body_position(const Rigidbody2D* b, Vec2& out) const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace lantern
