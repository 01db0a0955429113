/*
 * Connects collider components to the physics simulation and works out the geometry of a box.
 * Enabling registers a collider with the PhysicsWorld and disabling removes it; in between, a
 * setter that really changes a value marks the entry dirty for the next sync. The box's placement
 * combines transform, offset and size, and both its bounds and its point test start from it,
 * without asking the simulation.
 */
#include "platform/physics/collider2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

namespace lantern {

namespace {
std::uint64_t next_serial() {
  static std::uint64_t n = 0;
  return ++n;
}
}  // namespace

LANTERN_REGISTER(Collider2D) {
  t.property("isTrigger", &Collider2D::is_trigger_, &Collider2D::set_trigger);
  t.property("offset", &Collider2D::offset_, &Collider2D::set_offset);
}

LANTERN_REGISTER(BoxCollider2D) { t.property("size", &BoxCollider2D::size_, &BoxCollider2D::set_size); }

Collider2D::Collider2D() : serial_(next_serial()) {}
// A copy is a new collider: its own place in query order, no handle yet.
Collider2D::Collider2D(const Collider2D& o)
    : Component(o), is_trigger_(o.is_trigger_), offset_(o.offset_), serial_(next_serial()) {}
Collider2D::~Collider2D() = default;

const std::string& Collider2D::tag() const {
  static const std::string none;
  return game_object() ? game_object()->tag() : none;
}

Rigidbody2D* Collider2D::attached_rigidbody() const {
  // Asked for every contact and query: no list is gathered on the way up.
  const TypeInfo& body = Rigidbody2D::static_type();
  // The nearest body wins, starting with the collider's own object. One that is being destroyed or
  // not live is passed over, and the search goes on upwards.
  for (const GameObject* o = game_object(); o; o = o->parent())
    for (const auto& c : o->components())
      if (!c->is_destroying() && c->type().is_a(body) && c->is_live()) return static_cast<Rigidbody2D*>(c.get());
  return nullptr;
}

void Collider2D::set_trigger(bool t) {
  if (is_trigger_ == t) return;
  is_trigger_ = t;
  shape_changed();
}

void Collider2D::set_offset(Vec2 o) {
  if (offset_ == o) return;
  offset_ = o;
  shape_changed();
}

void Collider2D::shape_changed() {
  // A negative id means not registered; nothing is lost then, as a newly added entry starts dirty.
  if (physics_id_ >= 0) PhysicsWorld::of(world()).collider_changed(this);
}

void Collider2D::on_enable() { PhysicsWorld::of(world()).add(this); }

void Collider2D::on_disable() {
  if (physics_id_ >= 0) PhysicsWorld::of(world()).remove(this);
}

// ---- box ----------------------------------------------------------------------

void BoxCollider2D::set_size(Vec2 s) {
  if (size_ == s) return;
  size_ = s;
  shape_changed();
}

BoxCollider2D::Placement BoxCollider2D::placement() const {
  Placement p;
  const GameObject* o = game_object();
  if (!o) {
    p.center = offset_;
    p.half = {std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f};
    return p;
  }
  const Vec3 scale = o->lossy_scale();
  p.center = o->transform_point(Vec3(offset_)).xy();
  // Mirrored objects have negative scale; without fabs the half extents would go negative and the
  // point test would reject points inside.
  p.half = {std::fabs(size_.x * scale.x) * 0.5f, std::fabs(size_.y * scale.y) * 0.5f};
  p.angle = o->euler().z * std::numbers::pi_v<float> / 180.0f;
  return p;
}

Bounds2D BoxCollider2D::bounds() const {
  const Placement p = placement();
  const float c = std::fabs(std::cos(p.angle)), s = std::fabs(std::sin(p.angle));
  // Half extents of the upright box around the rotated one: halves 2 and 1 turned by 90 degrees
  // give 1 and 2.
  const Vec2 ext{p.half.x * c + p.half.y * s, p.half.x * s + p.half.y * c};
  return {p.center - ext, p.center + ext};
}

bool BoxCollider2D::overlap_point(Vec2 q) const {
  const Placement p = placement();
  const Vec2 d = q - p.center;
  const float c = std::cos(p.angle), s = std::sin(p.angle);
  // Turns the point back by the box's angle: at 90 degrees, d = (0, 2) becomes (2, 0).
  const Vec2 local{d.x * c + d.y * s, -d.x * s + d.y * c};
  constexpr float kEdge = 1e-5f;
  return std::fabs(local.x) <= p.half.x + kEdge && std::fabs(local.y) <= p.half.y + kEdge;
}

}  // namespace lantern
