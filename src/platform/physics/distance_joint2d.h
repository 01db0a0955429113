#pragma once
// Keeps the anchor of this object's body at a distance from an anchor on the
// connected body (or from a fixed world point when there is none).
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

class Rigidbody2D;
class PhysicsWorld;

class DistanceJoint2D : public Component {
  LANTERN_TYPE(DistanceJoint2D, Component)

 public:
  Rigidbody2D* connected_body() const { return connected_body_.get(); }
  void set_connected_body(Rigidbody2D* b);
  Vec2 anchor() const { return anchor_; }  // local to this body
  void set_anchor(Vec2 a);
  // Local to the connected body, or a world point without one.
  Vec2 connected_anchor() const { return connected_anchor_; }
  void set_connected_anchor(Vec2 a);
  float distance() const { return distance_; }
  void set_distance(float d);
  bool auto_configure_distance() const { return auto_configure_distance_; }
  // Only the maximum is kept (a rope): the bodies may come closer.
  bool max_distance_only() const { return max_distance_only_; }
  void set_max_distance_only(bool m);
  bool enable_collision() const { return enable_collision_; }

  void on_enable() override;
  void on_disable() override;

  // Designer fields.
  Handle<Rigidbody2D> connected_body_;
  Vec2 anchor_;
  Vec2 connected_anchor_;
  float distance_ = 1;
  bool auto_configure_distance_ = false;
  bool max_distance_only_ = false;
  bool enable_collision_ = false;

 private:
  friend class PhysicsWorld;
  void joint_changed();
  std::int32_t physics_id_ = -1;
};

}  // namespace lantern
