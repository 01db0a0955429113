#pragma once
// 2D colliders. A collider is a shape on its object; it rides the nearest
// Rigidbody2D on its object or above it, or stands still on its own when there
// is none. The shape itself lives in the PhysicsWorld; the component keeps only
// its designer values and a handle.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

class PhysicsWorld;
class Rigidbody2D;

// Axis-aligned box in world units.
struct Bounds2D {
  Vec2 min, max;
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Collider2D : public Component {
  LANTERN_TYPE(Collider2D, Component)

 public:
  Collider2D();
  Collider2D(const Collider2D& o);
  ~Collider2D() override;

  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool t);
  Vec2 offset() const { return offset_; }
  void set_offset(Vec2 o);

  const std::string& tag() const;  // the tag of the collider's object
  // The body this collider moves with (null for a collider standing alone).
  Rigidbody2D* attached_rigidbody() const;
  // World-space bounds of the shape as placed now (also while disabled).
  virtual Bounds2D bounds() const = 0;
  // True when the world point lies inside the shape (edges included).
  virtual bool overlap_point(Vec2 p) const = 0;

  // Stable creation number: breaks ties in query results.
  std::uint64_t serial() const { return serial_; }

  void on_enable() override;
  void on_disable() override;

  // Designer fields.
  bool is_trigger_ = false;
  Vec2 offset_;

 protected:
  friend class PhysicsWorld;
  void shape_changed();
  std::int32_t physics_id_ = -1;  // handle into the PhysicsWorld while enabled

 private:
  std::uint64_t serial_;
};

class BoxCollider2D : public Collider2D {
  LANTERN_TYPE(BoxCollider2D, Collider2D)

 public:
  Vec2 size() const { return size_; }
  void set_size(Vec2 s);
  Bounds2D bounds() const override;
  bool overlap_point(Vec2 p) const override;

  // The box as placed in the world: centre, half extents, rotation (radians).
  struct Placement {
    Vec2 center, half;
    float angle = 0;
  };
  Placement placement() const;

  // Designer fields.
  Vec2 size_{1, 1};
};

}  // namespace lantern
