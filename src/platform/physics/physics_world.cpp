#include "platform/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <unordered_map>

#include "platform/physics/collider2d.h"
#include "platform/physics/distance_joint2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/store/log.h"

namespace lantern {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
constexpr float kMinHalf = 0.0005f;   // Box2D needs a shape with some area
// A recomputed shape closer than this to the current one keeps the current
// one: float noise from far-off positions must not rebuild shapes every step.
constexpr float kSame = 1e-3f;
constexpr float kLongRay = 1.0e5f;    // "infinite" rays end here

b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
Vec2 from_b2(b2Vec2 v) { return {v.x, v.y}; }

bool near(float a, float b) { return std::fabs(a - b) <= kSame; }

// An object's pose as a 2D body sees it: world x, y and the angle about z.
struct Pose {
  b2Vec2 p;
  float angle;
};
Pose pose_of(const GameObject& o) {
  const Vec3 pos = o.position();
  return {{pos.x, pos.y}, o.euler().z * kDeg};
}
// A transform broken by bad arithmetic (NaN, infinity) must not reach Box2D,
// whose broad phase cannot sort such boxes; the shape stays where it was.
bool usable(const Pose& p) { return std::isfinite(p.p.x) && std::isfinite(p.p.y) && std::isfinite(p.angle); }
}  // namespace

struct PhysicsWorld::Impl : public b2DestructionListener {
  struct ColliderEntry {
    Collider2D* c = nullptr;  // null: free slot
    BoxCollider2D* box = nullptr;  // c as a box, the only shape placed
    b2Body* own_body = nullptr;  // static body of a collider that rides no Rigidbody2D
    b2Fixture* fixture = nullptr;
    std::int32_t body_id = -1;  // Rigidbody2D slot it rides, or -1
    std::uint64_t version = ~0ull;
    std::uint64_t bodies_seen = 0;  // body_generation when the body was last looked for
    bool dirty = true;
    b2Vec2 center{0, 0}, half{0, 0};
    float angle = 0;
    bool sensor = false;
  };
  struct BodyEntry {
    Rigidbody2D* rb = nullptr;
    b2Body* body = nullptr;
    std::uint64_t written_version = ~0ull;
    bool dirty = true;
    bool mass_dirty = true;
    bool has_move = false;
    b2Vec2 move_target{0, 0};
    // Impulses given before the body's mass is known wait for it, so that a
    // body made this frame spins by its own inertia.
    b2Vec2 pending_impulse{0, 0};
    float pending_spin = 0;
  };
  struct JointEntry {
    DistanceJoint2D* j = nullptr;
    b2Joint* joint = nullptr;
    bool dirty = true;
    bool warned = false;
  };
  struct Contact {
    Handle<Collider2D> a, b;
    std::int32_t ida, idb;
    bool told_a = false, told_b = false;  // each side hears an end only after its begin
  };
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // collider serials, smaller first

  explicit Impl(World& w) : world(w), b2(b2Vec2(0, -9.81f)) {
    b2.SetDestructionListener(this);
    b2BodyDef def;
    ground = b2.CreateBody(&def);
  }

  // Box2D destroys fixtures and joints with their body.
  void SayGoodbye(b2Joint* joint) override {
    for (auto& j : joints)
      if (j.joint == joint) {
        j.joint = nullptr;
        j.dirty = true;
      }
  }
  void SayGoodbye(b2Fixture* fixture) override {
    const auto id = static_cast<std::int32_t>(fixture->GetUserData().pointer) - 1;
    if (id >= 0 && id < static_cast<std::int32_t>(colliders.size()) && colliders[id].fixture == fixture) {
      colliders[id].fixture = nullptr;
      colliders[id].dirty = true;
    }
  }

  template <class E>
  static std::int32_t take_slot(std::vector<E>& v, std::vector<std::int32_t>& free) {
    if (!free.empty()) {
      const std::int32_t id = free.back();
      free.pop_back();
      v[id] = E{};
      return id;
    }
    v.emplace_back();
    return static_cast<std::int32_t>(v.size() - 1);
  }

  // ---- bodies -------------------------------------------------------------

  void apply_body_settings(BodyEntry& e) {
    Rigidbody2D& rb = *e.rb;
    b2Body* b = e.body;
    const b2BodyType type = rb.body_type_ == BodyType2D::Dynamic     ? b2_dynamicBody
                            : rb.body_type_ == BodyType2D::Kinematic ? b2_kinematicBody
                                                                     : b2_staticBody;
    if (b->GetType() != type) b->SetType(type);
    b->SetGravityScale(rb.gravity_scale_);
    b->SetLinearDamping(std::max(0.0f, rb.linear_drag_));
    b->SetAngularDamping(std::max(0.0f, rb.angular_drag_));
    b->SetFixedRotation(rb.freeze_rotation_);
    if (b->IsEnabled() != rb.simulated_) b->SetEnabled(rb.simulated_);
    e.dirty = false;
    e.mass_dirty = true;
  }

  void apply_mass(BodyEntry& e) {
    e.mass_dirty = false;
    b2Body* b = e.body;
    if (b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    const float want = e.rb->mass_ > 0 ? e.rb->mass_ : 1.0f;
    // Keep the shape's distribution, scaled to the designer's mass.
    if (md.mass > 0) md.I = (md.I - md.mass * b2Dot(md.center, md.center)) * (want / md.mass) + want * b2Dot(md.center, md.center);
    md.mass = want;
    b->SetMassData(&md);
  }

  void create_body(std::int32_t id) {
    BodyEntry& e = bodies[id];
    b2BodyDef def;
    const Pose pose = pose_of(*e.rb->game_object());
    def.position = pose.p;
    def.angle = pose.angle;
    def.linearVelocity = to_b2(e.rb->pending_velocity_);
    def.angularVelocity = e.rb->pending_angular_ * kDeg;
    def.type = b2_dynamicBody;
    e.body = b2.CreateBody(&def);
    apply_body_settings(e);
    e.written_version = e.rb->game_object()->transform_version();
  }

  // The registered Rigidbody2D nearest above (or on) the collider's object.
  // Within one sync the answer per object is kept: an object carrying
  // thousands of colliders is searched once, not once per collider.
  std::int32_t body_for(const Collider2D& c) {
    for (const GameObject* o = c.game_object(); o; o = o->parent()) {
      bool fresh = false;
      std::int32_t& body = body_of_object.slot(o, fresh);
      if (fresh) {
        body = -1;
        if (const Rigidbody2D* rb = o->get_component<Rigidbody2D>(); rb && rb->physics_id_ >= 0) body = rb->physics_id_;
      }
      if (body >= 0) return body;
    }
    return -1;
  }

  // Object to body answers of one sync: a flat table emptied by a new stamp,
  // so a sync allocates nothing once the table has grown.
  class BodyAnswers {
   public:
    void clear() {
      if (used_ == 0) return;
      used_ = 0;
      if (++stamp_ == 0) {  // wrapped: old stamps could match again
        for (auto& e : table_) e.stamp = 0;
        stamp_ = 1;
      }
    }
    std::int32_t& slot(const GameObject* o, bool& fresh) {
      if (2 * (used_ + 1) > table_.size()) grow();
      const std::size_t mask = table_.size() - 1;
      for (std::size_t b = hash(o) & mask;; b = (b + 1) & mask) {
        Entry& e = table_[b];
        if (e.stamp != stamp_) {
          e = Entry{o, 0, stamp_};
          ++used_;
          fresh = true;
          return e.body;
        }
        if (e.object == o) return e.body;
      }
    }

   private:
    struct Entry {
      const GameObject* object = nullptr;
      std::int32_t body = -1;
      std::uint32_t stamp = 0;
    };
    static std::size_t hash(const GameObject* o) {
      auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o));
      h ^= h >> 33;
      h *= 0xff51afd7ed558ccdull;
      return static_cast<std::size_t>(h ^ (h >> 33));
    }
    void grow() {
      std::vector<Entry> old(std::max<std::size_t>(64, 2 * table_.size()));
      old.swap(table_);
      const std::size_t mask = table_.size() - 1;
      for (const Entry& e : old) {
        if (e.stamp != stamp_) continue;
        std::size_t b = hash(e.object) & mask;
        while (table_[b].stamp == stamp_) b = (b + 1) & mask;
        table_[b] = e;
      }
    }
    std::vector<Entry> table_;
    std::size_t used_ = 0;
    std::uint32_t stamp_ = 1;
  };

  // ---- colliders ----------------------------------------------------------

  void drop_fixture(ColliderEntry& e) {
    if (e.fixture) {
      b2Body* b = e.fixture->GetBody();
      e.fixture->GetUserData().pointer = 0;
      b->DestroyFixture(e.fixture);
      e.fixture = nullptr;
      if (e.body_id >= 0) bodies[e.body_id].mass_dirty = true;
    }
  }
  void drop_own_body(ColliderEntry& e) {
    if (!e.own_body) return;
    if (e.fixture && e.fixture->GetBody() == e.own_body) e.fixture = nullptr;
    b2.DestroyBody(e.own_body);
    e.own_body = nullptr;
  }

  // Nothing moved, changed, or came or went: the common case, asked of every
  // collider at every sync and so kept out of place().
  bool placed(const ColliderEntry& e, std::uint64_t tv) const {
    return tv == e.version && !e.dirty && e.fixture && e.bodies_seen == body_generation;
  }

  // Shape of a box collider in the frame of the body it rides; `tv` is its
  // object's transform version.
  void place(std::int32_t id, std::uint64_t tv) {
    ColliderEntry& e = colliders[id];
    BoxCollider2D* box = e.box;
    const GameObject& obj = *e.c->game_object();
    e.bodies_seen = body_generation;
    const std::int32_t want = body_for(*e.c);
    if (want != e.body_id || (want < 0 && !e.own_body)) {
      drop_fixture(e);
      if (want >= 0) drop_own_body(e);
      e.body_id = want;
      e.dirty = true;
    }
    b2Body* body;
    if (want >= 0) {
      body = bodies[want].body;
    } else {
      if (!e.own_body) {
        b2BodyDef def;
        e.own_body = b2.CreateBody(&def);
        e.version = ~0ull;
      }
      body = e.own_body;
    }
    if (tv == e.version && !e.dirty && e.fixture) return;
    const BoxCollider2D::Placement pl = box->placement();
    // Into the body frame, from the pose the body has (or is about to get).
    const Pose bp = want >= 0 ? pose_of(*bodies[want].rb->game_object()) : pose_of(obj);
    const bool finite = usable(bp) && usable(Pose{to_b2(pl.center), pl.angle}) && std::isfinite(pl.half.x) &&
                        std::isfinite(pl.half.y);
    if (!finite) {
      e.version = tv;
      if (e.fixture) return;  // keep the last good shape
      e.dirty = true;  // none yet: try again when the transform is sane
      return;
    }
    if (want < 0 && (body->GetPosition() != bp.p || body->GetAngle() != bp.angle)) body->SetTransform(bp.p, bp.angle);
    const b2Rot inv(-bp.angle);
    const b2Vec2 center = b2Mul(inv, to_b2(pl.center) - bp.p);
    const b2Vec2 half(std::max(pl.half.x, kMinHalf), std::max(pl.half.y, kMinHalf));
    const float angle = pl.angle - bp.angle;
    const bool same = e.fixture && !e.dirty && near(center.x, e.center.x) && near(center.y, e.center.y) &&
                      near(half.x, e.half.x) && near(half.y, e.half.y) && near(angle, e.angle) &&
                      e.sensor == box->is_trigger_;
    e.version = tv;
    e.dirty = false;
    if (same) return;
    drop_fixture(e);
    b2PolygonShape shape;
    shape.SetAsBox(half.x, half.y, center, angle);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1;
    fd.friction = 0.4f;
    fd.isSensor = box->is_trigger_;
    fd.userData.pointer = static_cast<std::uintptr_t>(id + 1);
    e.fixture = body->CreateFixture(&fd);
    e.center = center;
    e.half = half;
    e.angle = angle;
    e.sensor = box->is_trigger_;
    if (want >= 0) bodies[want].mass_dirty = true;
  }

  // ---- joints -------------------------------------------------------------

  void place_joint(JointEntry& e) {
    if (e.joint && !e.dirty) return;
    if (e.joint) {
      b2.DestroyJoint(e.joint);
      e.joint = nullptr;
    }
    e.dirty = false;
    DistanceJoint2D& j = *e.j;
    Rigidbody2D* own = j.game_object()->get_component<Rigidbody2D>();
    if (!own || own->physics_id_ < 0) {
      if (!e.warned) log::warning("DistanceJoint2D on '{0}' needs a Rigidbody2D on its object", j.game_object()->path());
      e.warned = true;
      e.dirty = true;  // try again once a body is there
      return;
    }
    Rigidbody2D* other = j.connected_body_.get();
    if (other && other->physics_id_ < 0) {
      e.dirty = true;
      return;
    }
    b2Body* a = bodies[own->physics_id_].body;
    b2Body* b = other ? bodies[other->physics_id_].body : ground;
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = to_b2(j.anchor_);
    def.localAnchorB = to_b2(j.connected_anchor_);
    def.collideConnected = j.enable_collision_;
    if (j.auto_configure_distance_) {
      j.distance_ = b2Distance(a->GetWorldPoint(def.localAnchorA), b->GetWorldPoint(def.localAnchorB));
      j.auto_configure_distance_ = false;  // measured once, then kept
    }
    const float d = std::max(j.distance_, b2_linearSlop);
    def.length = d;
    def.maxLength = d;
    def.minLength = j.max_distance_only_ ? b2_linearSlop : d;
    def.stiffness = 0;  // rigid
    def.damping = 0;
    e.joint = b2.CreateJoint(&def);
  }

  // ---- syncing ------------------------------------------------------------

  void sync() {
    body_of_object.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      BodyEntry& e = bodies[i];
      if (!e.rb) continue;
      if (e.dirty) apply_body_settings(e);
      const GameObject& o = *e.rb->game_object();
      const std::uint64_t tv = o.transform_version();
      if (tv != e.written_version) {  // moved by code: a teleport
        const Pose pose = pose_of(o);
        e.written_version = tv;
        if (!usable(pose)) continue;
        e.body->SetTransform(pose.p, pose.angle);
        e.body->SetAwake(true);
        e.written_version = tv;
      }
    }
    for (std::size_t i = 0; i < colliders.size(); ++i) {
      const ColliderEntry& e = colliders[i];
      if (!e.box) continue;  // a free slot, or a shape that is never placed
      const std::uint64_t tv = e.c->game_object()->transform_version();
      if (!placed(e, tv)) place(static_cast<std::int32_t>(i), tv);
    }
    for (auto& e : bodies) {
      if (!e.rb) continue;
      if (e.mass_dirty) apply_mass(e);
      if (e.pending_spin != 0 || e.pending_impulse.x != 0 || e.pending_impulse.y != 0) {
        e.body->ApplyLinearImpulseToCenter(e.pending_impulse, true);
        e.body->ApplyAngularImpulse(e.pending_spin, true);
        e.pending_impulse.SetZero();
        e.pending_spin = 0;
      }
    }
    for (auto& e : joints)
      if (e.j) place_joint(e);
  }

  void write_back() {
    for (auto& e : bodies) {
      if (!e.rb || !e.body->IsEnabled() || e.body->GetType() == b2_staticBody) continue;
      GameObject& o = *e.rb->game_object();
      const Pose now = pose_of(o);
      const b2Vec2 p = e.body->GetPosition();
      const float a = e.body->GetAngle();
      if (p != now.p) {
        const Vec3 old = o.position();
        o.set_position({p.x, p.y, old.z});
      }
      if (!e.rb->freeze_rotation_ && !near(a, now.angle)) {
        const Vec3 eu = o.euler();
        o.set_euler({eu.x, eu.y, a / kDeg});
      }
      e.written_version = o.transform_version();
    }
  }

  // ---- queries ------------------------------------------------------------

  float depth_of(std::int32_t id) const { return colliders[id].c->game_object()->position().z; }

  // A hit and its collider's slot, while a query gathers them.
  struct Found {
    RaycastHit2D hit;
    std::int32_t id;
  };

  void order(std::vector<Found>& hits) const {
    std::sort(hits.begin(), hits.end(), [&](const Found& x, const Found& y) {
      if (x.hit.fraction != y.hit.fraction) return x.hit.fraction < y.hit.fraction;
      const float zx = depth_of(x.id), zy = depth_of(y.id);
      if (zx != zy) return zx < zy;
      return x.hit.collider->serial() < y.hit.collider->serial();
    });
  }

  struct Collect : public b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  };
  static std::int32_t id_of(b2Fixture* f) { return static_cast<std::int32_t>(f->GetUserData().pointer) - 1; }

  void containing(b2Vec2 p, std::vector<Found>& hits) {
    Collect& q = query_scratch;
    q.found.clear();
    b2AABB box;
    box.lowerBound = p - b2Vec2(kMinHalf, kMinHalf);
    box.upperBound = p + b2Vec2(kMinHalf, kMinHalf);
    b2.QueryAABB(&q, box);
    for (b2Fixture* f : q.found) {
      const std::int32_t id = id_of(f);
      if (id < 0 || !colliders[id].c || !f->TestPoint(p)) continue;
      RaycastHit2D h;
      h.collider = colliders[id].c;
      h.point = from_b2(p);
      hits.push_back({h, id});
    }
  }

  struct Cast : public b2RayCastCallback {
    struct Hit {
      b2Fixture* fixture;
      b2Vec2 point, normal;
      float fraction;
    };
    std::vector<Hit> found;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      found.push_back({f, point, normal, fraction});
      return 1;  // keep going: we want every hit
    }
  };

  // Every collider the ray meets, in query order, into `hits`. Queries call
  // no game code, so the buffers they gather in are kept for the next one.
  void query(Vec2 origin, Vec2 direction, float distance, std::vector<Found>& hits) {
    sync();
    hits.clear();
    const float len = direction.length();
    containing(to_b2(origin), hits);
    if (len > 0 && distance > 0 && std::isfinite(len)) {
      const float reach = std::isfinite(distance) ? std::min(distance, kLongRay) : kLongRay;
      const b2Vec2 d = (1.0f / len) * to_b2(direction);
      const b2Vec2 p1 = to_b2(origin), p2 = p1 + reach * d;
      Cast& cast = cast_scratch;
      cast.found.clear();
      b2.RayCast(&cast, p1, p2);
      for (const Cast::Hit& f : cast.found) {
        const std::int32_t id = id_of(f.fixture);
        if (id < 0 || !colliders[id].c) continue;
        // Started inside it, or met twice.
        if (std::any_of(hits.begin(), hits.end(), [id](const Found& x) { return x.id == id; })) continue;
        RaycastHit2D h;
        h.collider = colliders[id].c;
        h.point = from_b2(f.point);
        h.normal = from_b2(f.normal);
        h.fraction = f.fraction;
        h.distance = f.fraction * reach;
        hits.push_back({h, id});
      }
    }
    order(hits);
  }

  // ---- trigger contacts ---------------------------------------------------

  bool moves(const ColliderEntry& e) const {
    return e.body_id >= 0 && bodies[e.body_id].body->GetType() != b2_staticBody;
  }

  void deliver(int kind, Collider2D* self, Collider2D* other) {
    // Components of the collider's object, then of its body's object. Hooks
    // may end contacts and so deliver again: each depth has its own list.
    if (deliver_depth == target_lists.size()) target_lists.emplace_back();
    std::vector<Handle<Component>>& targets = target_lists[deliver_depth++];
    targets.clear();
    auto gather = [&](GameObject* o) {
      for (auto& c : o->components()) targets.emplace_back(c.get());
    };
    gather(self->game_object());
    if (Rigidbody2D* rb = self->attached_rigidbody(); rb && rb->game_object() != self->game_object()) gather(rb->game_object());
    for (auto& h : targets) {
      Component* c = h.get();
      // An object on its way out (deactivated, destroyed) hears nothing more.
      if (!c || !c->is_live() || !c->game_object()->active_in_hierarchy() || c->game_object()->is_destroying()) continue;
      switch (kind) {
        case 0: c->on_trigger_enter(other); break;
        case 1: c->on_trigger_stay(other); break;
        default: c->on_trigger_exit(other); break;
      }
    }
    targets.clear();
    --deliver_depth;
  }
  void deliver_exit(const Contact& c) {
    if (c.told_a && c.a && c.b) deliver(2, c.a.get(), c.b.get());
    if (c.told_b && c.a && c.b) deliver(2, c.b.get(), c.a.get());
  }

  // Every sensor's overlaps now, keyed by the pair's serials. Two things that
  // stand still cannot start or stop touching, so a sensor that stands still
  // is tried only against the fixtures that move (by the same box test the
  // broad phase makes), and only a moving sensor asks the broad phase.
  void trigger_pass() {
    // Taken out while hooks run, so a pass started from a hook has lists of its own.
    auto now = std::move(overlaps_now);
    auto exits = std::move(exits_scratch);
    auto enters = std::move(enters_scratch);
    auto stays = std::move(stays_scratch);
    now.clear();
    exits.clear();
    enters.clear();
    stays.clear();
    movers.clear();
    for (std::size_t j = 0; j < colliders.size(); ++j) {
      const ColliderEntry& o = colliders[j];
      if (o.c && o.fixture && moves(o) && o.fixture->GetBody()->IsEnabled()) movers.push_back(static_cast<std::int32_t>(j));
    }
    Collect& q = trigger_scratch;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
      const ColliderEntry& e = colliders[i];
      if (!e.c || !e.fixture || !e.sensor || !e.fixture->GetBody()->IsEnabled()) continue;
      b2AABB box;
      e.fixture->GetShape()->ComputeAABB(&box, e.fixture->GetBody()->GetTransform(), 0);
      q.found.clear();
      if (moves(e)) {
        b2.QueryAABB(&q, box);
      } else {
        for (std::int32_t j : movers)
          if (b2TestOverlap(box, colliders[j].fixture->GetAABB(0))) q.found.push_back(colliders[j].fixture);
      }
      for (b2Fixture* f : q.found) {
        const std::int32_t j = id_of(f);
        if (j < 0 || j == static_cast<std::int32_t>(i) || !colliders[j].c) continue;
        const ColliderEntry& o = colliders[j];
        if (f->GetBody() == e.fixture->GetBody() || (!moves(e) && !moves(o))) continue;
        if (!b2TestOverlap(e.fixture->GetShape(), 0, f->GetShape(), 0, e.fixture->GetBody()->GetTransform(),
                           f->GetBody()->GetTransform()))
          continue;
        const std::uint64_t si = e.c->serial(), sj = o.c->serial();
        if (si < sj) now.push_back({{si, sj}, {static_cast<std::int32_t>(i), j}});
        else now.push_back({{sj, si}, {j, static_cast<std::int32_t>(i)}});
      }
    }
    // A pair met from both sides is the same pair with the same slots.
    std::sort(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    now.erase(std::unique(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), now.end());
    auto touching = [&](const Key& k) {
      auto at = std::lower_bound(now.begin(), now.end(), k, [](const auto& a, const Key& b) { return a.first < b; });
      return at != now.end() && at->first == k;
    };
    for (auto it = contacts.begin(); it != contacts.end();) {
      if (touching(it->first)) {
        ++it;
        continue;
      }
      exits.push_back(it->second);
      it = contacts.erase(it);
    }
    for (auto& [key, ids] : now) {
      auto it = contacts.find(key);
      if (it == contacts.end()) {
        contacts[key] = Contact{Handle<Collider2D>(colliders[ids.first].c), Handle<Collider2D>(colliders[ids.second].c),
                                ids.first, ids.second};
        enters.push_back(key);
      } else if (it->second.told_a && it->second.told_b) {
        stays.push_back(key);
      }
    }
    // Hooks may disable colliders (which ends their contacts at once): look
    // each contact up again before telling anyone about it.
    for (auto& c : exits) deliver_exit(c);
    for (const Key& k : enters) {
      auto it = contacts.find(k);
      if (it == contacts.end()) continue;
      it->second.told_a = true;
      const Contact c = it->second;
      if (c.a && c.b) deliver(0, c.a.get(), c.b.get());
      it = contacts.find(k);
      if (it == contacts.end()) continue;
      it->second.told_b = true;
      if (c.a && c.b) deliver(0, c.b.get(), c.a.get());
    }
    for (const Key& k : stays) {
      auto it = contacts.find(k);
      if (it == contacts.end()) continue;
      const Contact c = it->second;
      if (c.a && c.b) deliver(1, c.a.get(), c.b.get());
      if (contacts.count(k) && c.a && c.b) deliver(1, c.b.get(), c.a.get());
    }
    exits.clear();  // let go of the handles
    overlaps_now = std::move(now);
    exits_scratch = std::move(exits);
    enters_scratch = std::move(enters);
    stays_scratch = std::move(stays);
  }

  // Ends every contact of a collider that is leaving, telling both sides.
  void end_contacts(std::int32_t id) {
    std::vector<Contact> ended;
    for (auto it = contacts.begin(); it != contacts.end();) {
      if (it->second.ida == id || it->second.idb == id) {
        ended.push_back(it->second);
        it = contacts.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& c : ended) deliver_exit(c);
  }

  World& world;
  b2World b2;
  b2Body* ground = nullptr;
  std::vector<ColliderEntry> colliders;
  std::vector<std::int32_t> free_colliders;
  std::vector<BodyEntry> bodies;
  std::vector<std::int32_t> free_bodies;
  std::uint64_t body_generation = 1;  // bumped whenever a body joins or leaves
  BodyAnswers body_of_object;  // body_for's answers this sync
  std::vector<JointEntry> joints;
  std::vector<std::int32_t> free_joints;
  std::map<Key, Contact> contacts;
  // trigger_pass's working lists, kept so a steady step allocates nothing.
  std::vector<std::pair<Key, std::pair<std::int32_t, std::int32_t>>> overlaps_now;
  std::vector<std::int32_t> movers;
  Collect trigger_scratch;
  std::vector<Contact> exits_scratch;
  std::vector<Key> enters_scratch, stays_scratch;
  std::deque<std::vector<Handle<Component>>> target_lists;  // deliver's, one per depth
  std::size_t deliver_depth = 0;
  Collect query_scratch;
  Cast cast_scratch;
  std::vector<Found> found_scratch;
};

// ---- PhysicsWorld -----------------------------------------------------------

PhysicsWorld& PhysicsWorld::of(World& w) { return w.ensure_system<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld(World& w) : impl_(std::make_unique<Impl>(w)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive us (a world torn down in an unusual order) must
  // not point into a dead simulation.
  for (auto& e : impl_->colliders)
    if (e.c) e.c->physics_id_ = -1;
  for (auto& e : impl_->bodies)
    if (e.rb) e.rb->physics_id_ = -1;
  for (auto& e : impl_->joints)
    if (e.j) e.j->physics_id_ = -1;
}

Vec2 PhysicsWorld::gravity() const { return from_b2(impl_->b2.GetGravity()); }
void PhysicsWorld::set_gravity(Vec2 g) { impl_->b2.SetGravity(to_b2(g)); }

void PhysicsWorld::sync_transforms() { impl_->sync(); }

std::size_t PhysicsWorld::trigger_contact_count() const { return impl_->contacts.size(); }

void PhysicsWorld::physics_step(World&, float step) {
  Impl& m = *impl_;
  m.sync();
  std::vector<std::int32_t> moved;
  for (std::size_t i = 0; i < m.bodies.size(); ++i) {
    auto& e = m.bodies[i];
    if (!e.rb || !e.has_move || step <= 0) continue;
    e.body->SetLinearVelocity((1.0f / step) * (e.move_target - e.body->GetPosition()));
    e.body->SetAwake(true);
    moved.push_back(static_cast<std::int32_t>(i));
  }
  m.b2.Step(step, 8, 3);
  for (std::int32_t i : moved) {
    auto& e = m.bodies[i];
    e.has_move = false;
    e.body->SetLinearVelocity(b2Vec2(0, 0));
    e.body->SetTransform(e.move_target, e.body->GetAngle());
  }
  m.write_back();
  m.sync();  // children of moved bodies follow before contacts are judged
  m.trigger_pass();
}

std::vector<RaycastHit2D> PhysicsWorld::raycast_all(Vec2 origin, Vec2 direction, float distance) {
  std::vector<RaycastHit2D> hits;
  raycast_all(origin, direction, distance, hits);
  return hits;
}

void PhysicsWorld::raycast_all(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out) {
  Impl& m = *impl_;
  m.query(origin, direction, distance, m.found_scratch);
  out.clear();
  for (const Impl::Found& f : m.found_scratch) out.push_back(f.hit);
}

RaycastHit2D PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance) {
  Impl& m = *impl_;
  m.query(origin, direction, distance, m.found_scratch);
  return m.found_scratch.empty() ? RaycastHit2D{} : m.found_scratch.front().hit;
}

std::vector<Collider2D*> PhysicsWorld::overlap_point_all(Vec2 p) {
  std::vector<Collider2D*> out;
  overlap_point_all(p, out);
  return out;
}

void PhysicsWorld::overlap_point_all(Vec2 p, std::vector<Collider2D*>& out) {
  Impl& m = *impl_;
  m.query(p, Vec2{}, 0, m.found_scratch);
  out.clear();
  for (const Impl::Found& f : m.found_scratch) out.push_back(f.hit.collider);
}

Collider2D* PhysicsWorld::overlap_point(Vec2 p) {
  Impl& m = *impl_;
  m.query(p, Vec2{}, 0, m.found_scratch);
  return m.found_scratch.empty() ? nullptr : m.found_scratch.front().hit.collider;
}

// ---- registration -----------------------------------------------------------

void PhysicsWorld::add(Collider2D* c) {
  if (c->physics_id_ >= 0) return;
  const std::int32_t id = Impl::take_slot(impl_->colliders, impl_->free_colliders);
  impl_->colliders[id].c = c;
  impl_->colliders[id].box = dynamic_cast<BoxCollider2D*>(c);
  c->physics_id_ = id;
}

void PhysicsWorld::remove(Collider2D* c) {
  const std::int32_t id = c->physics_id_;
  if (id < 0) return;
  Impl& m = *impl_;
  auto& e = m.colliders[id];
  m.drop_fixture(e);
  m.drop_own_body(e);
  e = Impl::ColliderEntry{};
  c->physics_id_ = -1;
  m.free_colliders.push_back(id);
  m.end_contacts(id);
}

void PhysicsWorld::add(Rigidbody2D* b) {
  if (b->physics_id_ >= 0) return;
  const std::int32_t id = Impl::take_slot(impl_->bodies, impl_->free_bodies);
  impl_->bodies[id].rb = b;
  b->physics_id_ = id;
  impl_->create_body(id);
  ++impl_->body_generation;
}

void PhysicsWorld::remove(Rigidbody2D* b) {
  const std::int32_t id = b->physics_id_;
  if (id < 0) return;
  Impl& m = *impl_;
  auto& e = m.bodies[id];
  b->pending_velocity_ = from_b2(e.body->GetLinearVelocity());
  b->pending_angular_ = e.body->GetAngularVelocity() / kDeg;
  // Colliders riding it stand alone (or find another body) at the next sync.
  for (auto& c : m.colliders)
    if (c.c && c.body_id == id) {
      m.drop_fixture(c);
      c.body_id = -1;
      c.dirty = true;
    }
  m.b2.DestroyBody(e.body);
  e = Impl::BodyEntry{};
  b->physics_id_ = -1;
  m.free_bodies.push_back(id);
  ++m.body_generation;
}

void PhysicsWorld::add(DistanceJoint2D* j) {
  if (j->physics_id_ >= 0) return;
  const std::int32_t id = Impl::take_slot(impl_->joints, impl_->free_joints);
  impl_->joints[id].j = j;
  j->physics_id_ = id;
}

void PhysicsWorld::remove(DistanceJoint2D* j) {
  const std::int32_t id = j->physics_id_;
  if (id < 0) return;
  auto& e = impl_->joints[id];
  if (e.joint) impl_->b2.DestroyJoint(e.joint);
  e = Impl::JointEntry{};
  j->physics_id_ = -1;
  impl_->free_joints.push_back(id);
}

void PhysicsWorld::collider_changed(Collider2D* c) {
  if (c->physics_id_ >= 0) impl_->colliders[c->physics_id_].dirty = true;
}

void PhysicsWorld::body_changed(Rigidbody2D* b) {
  if (b->physics_id_ >= 0) impl_->bodies[b->physics_id_].dirty = true;
}

void PhysicsWorld::joint_changed(DistanceJoint2D* j) {
  if (j->physics_id_ >= 0) impl_->joints[j->physics_id_].dirty = true;
}

// ---- body state -------------------------------------------------------------

Vec2 PhysicsWorld::body_velocity(const Rigidbody2D* b) const {
  return b->physics_id_ >= 0 ? from_b2(impl_->bodies[b->physics_id_].body->GetLinearVelocity()) : b->pending_velocity_;
}

void PhysicsWorld::set_body_velocity(Rigidbody2D* b, Vec2 v) {
  if (b->physics_id_ < 0) return;
  b2Body* body = impl_->bodies[b->physics_id_].body;
  body->SetLinearVelocity(to_b2(v));
  if (v.x != 0 || v.y != 0) body->SetAwake(true);
}

float PhysicsWorld::body_angular_velocity(const Rigidbody2D* b) const {
  return b->physics_id_ >= 0 ? impl_->bodies[b->physics_id_].body->GetAngularVelocity() / kDeg : b->pending_angular_;
}

void PhysicsWorld::set_body_angular_velocity(Rigidbody2D* b, float deg) {
  if (b->physics_id_ < 0) return;
  impl_->bodies[b->physics_id_].body->SetAngularVelocity(deg * kDeg);
}

void PhysicsWorld::add_body_force(Rigidbody2D* b, Vec2 f) {
  if (b->physics_id_ < 0) return;
  impl_->bodies[b->physics_id_].body->ApplyForceToCenter(to_b2(f), true);
}

void PhysicsWorld::add_body_impulse(Rigidbody2D* b, Vec2 f) {
  if (b->physics_id_ < 0 || !std::isfinite(f.x) || !std::isfinite(f.y)) return;
  auto& e = impl_->bodies[b->physics_id_];
  if (e.mass_dirty) e.pending_impulse += to_b2(f);
  else e.body->ApplyLinearImpulseToCenter(to_b2(f), true);
}

void PhysicsWorld::add_body_torque(Rigidbody2D* b, float t, bool impulse) {
  if (b->physics_id_ < 0 || !std::isfinite(t)) return;
  auto& e = impl_->bodies[b->physics_id_];
  if (!impulse) e.body->ApplyTorque(t, true);
  else if (e.mass_dirty) e.pending_spin += t;
  else e.body->ApplyAngularImpulse(t, true);
}

void PhysicsWorld::move_body(Rigidbody2D* b, Vec2 p) {
  if (b->physics_id_ < 0) return;
  auto& e = impl_->bodies[b->physics_id_];
  e.has_move = true;
  e.move_target = to_b2(p);
}

bool PhysicsWorld::body_position(const Rigidbody2D* b, Vec2& out) const {
  if (b->physics_id_ < 0) return false;
  out = from_b2(impl_->bodies[b->physics_id_].body->GetPosition());
  return true;
}

}  // namespace lantern
