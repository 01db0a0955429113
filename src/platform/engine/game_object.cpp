/*
 * Keeps a scene object's place in the hierarchy, its active state, transform and components. Only
 * local transform values are stored; world values are worked out along the parent chain on
 * request, and local changes take a new version number from the world. active_in_hierarchy_ is a
 * stored result that refresh_active pushes down the tree, so it has to be refreshed when the
 * parent or the object's own flag changes.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(GameObject) {
  t.op("SetActive", &GameObject::set_active);
}

GameObject::GameObject(World& w, Scene* s, std::string name) : world_(&w), scene_(s) { set_name(std::move(name)); }

GameObject::~GameObject() {
  // Children first, then components, so handles die bottom-up.
  children_.clear();
  components_.clear();
}

void GameObject::set_active(bool a) {
  if (active_self_ == a) return;
  active_self_ = a;
  if (destroying_) return;
  // An object without a parent counts as having an active one.
  refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::refresh_active(bool parent_active) {
  const bool now = parent_active && active_self_;
  // Descendants depend on this object only through this value, so an unchanged result ends the
  // walk. A child switched off by itself stays off when its parent comes on, and its subtree is
  // left alone.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  // The flag is already stored when the world is told, and the parent is reported before its
  // children.
  world_->object_activation_changed(*this, now);
  for (auto& c : children_) c->refresh_active(now);
}

GameObject* GameObject::find_child(std::string_view name) const {
  auto slash = name.find('/');
  // For "a/b/c" the head is "a" and the recursion gets "b/c". Without a slash, substr up to npos
  // takes the whole name.
  std::string_view head = name.substr(0, slash);
  for (auto& c : children_) {
    if (c->destroying_ || c->name() != head) continue;
    if (slash == std::string_view::npos) return c.get();
    // When the rest of the path is not found here, the search goes on to later siblings of the
    // same name.
    if (auto* deeper = c->find_child(name.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

bool GameObject::is_child_of(const GameObject* o) const {
  for (auto* p = parent_; p; p = p->parent_)
    if (p == o) return true;
  return false;
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name() : name();
}

void GameObject::set_scene_recursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->set_scene_recursive(s);
}

void GameObject::set_parent(GameObject* p, bool keep_world) {
  // Refusing the object itself and its descendants as parent keeps the tree free of cycles, on
  // which the walks up the parent chain rely.
  if (p == parent_ || p == this || (p && p->is_child_of(this))) return;
  // Must be read before the move, because world values derive from the old parents.
  const Vec3 wp = position(), we = euler(), ws = lossy_scale();
  // Take ownership out of the old place.
  std::unique_ptr<GameObject> self;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& v) {
    auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == this; });
    if (it != v.end()) {
      self = std::move(*it);
      v.erase(it);
    }
  };
  if (parent_) take(parent_->children_);
  else if (scene_) take(scene_->roots_);
  // Not found in its old list: nothing has been changed yet, so the call ends without effect.
  if (!self) return;
  parent_ = p;
  if (p) {
    if (p->scene_ != scene_) set_scene_recursive(p->scene_);
    p->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (keep_world) {
    // Converts through parent_, which is why it comes after the new parent is set.
    set_position(wp);
    set_euler(we);
    const Vec3 ps = p ? p->lossy_scale() : Vec3{1, 1, 1};
    auto safe = [](float a, float b) { return b != 0 ? a / b : a; };
    // World scale 2 under a parent of scale 4 gives a local scale of 0.5. On an axis where the
    // parent's scale is 0, the old world scale is kept as the local value.
    local_scale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
  }
  world_->structure_changed();
  touch_transform();
  // Comes last so that whatever reacts to the activation sees the final parent and transform.
  if (!destroying_) refresh_active(p ? p->active_in_hierarchy_ : true);
}

// One counter for all objects of a world (a chain never spans two): the newest
// change anywhere up the chain is the largest number, so re-parenting can never
// bring back an old version.
void GameObject::touch_transform() { local_version_ = world_->next_transform_version(); }

// With 3 here and 9 on the parent the result is 9; a later change to the grandparent takes a
// larger number and raises it.
std::uint64_t GameObject::transform_version() const {
  std::uint64_t v = local_version_;
  for (auto* p = parent_; p; p = p->parent_) v = std::max(v, p->local_version_);
  return v;
}

void GameObject::set_local_position(Vec3 p) {
  local_position_ = p;
  touch_transform();
}
void GameObject::set_local_euler(Vec3 e) {
  local_euler_ = e;
  touch_transform();
}
void GameObject::set_local_scale(Vec3 s) {
  local_scale_ = s;
  touch_transform();
}

Mat3 GameObject::world_basis() const {
  // Applied to a vector from right to left: own scale, own rotation, then the parent's basis.
  Mat3 local = Mat3::rotation(local_euler_) * Mat3::scale(local_scale_);
  return parent_ ? parent_->world_basis() * local : local;
}

Vec3 GameObject::position() const {
  // Recurses to the root: under an unrotated parent at (10, 0, 0) with scale 2, local (1, 0, 0)
  // lies at (12, 0, 0).
  return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

static Vec3 unit(Vec3 v) {
  const float n = v.length();
  return n > 0 && std::isfinite(n) ? v / n : Vec3{};
}
Vec3 GameObject::right() const { return unit(world_basis() * Vec3{1, 0, 0}); }
Vec3 GameObject::up() const { return unit(world_basis() * Vec3{0, 1, 0}); }

Vec3 GameObject::transform_point(Vec3 local) const { return position() + world_basis() * local; }

// Inverse by cofactors over the determinant. For a pure scale of (2, 4, 1) the determinant is 8,
// so the first diagonal entry is 4 / 8 = 0.5 and the second 2 / 8 = 0.25.
static Mat3 inverse(const Mat3& a) {
  const auto& m = a.m;
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Mat3 r;
  if (det == 0) return r;  // degenerate (a zero scale): identity keeps values finite
  const float inv = 1.0f / det;
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
  r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
  r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
  return r;
}

Vec3 GameObject::inverse_transform_point(Vec3 world) const { return inverse(world_basis()) * (world - position()); }

void GameObject::set_position(Vec3 p) {
  local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
  touch_transform();
}

Vec3 GameObject::euler() const {
  if (!parent_) return local_euler_;
  Mat3 r = Mat3::rotation(local_euler_);
  // Each ancestor's rotation goes on the left. Scales are left out so that the product stays a
  // pure rotation, which to_euler can be given.
  for (auto* p = parent_; p; p = p->parent_) r = Mat3::rotation(p->local_euler_) * r;
  return r.to_euler();
}

void GameObject::set_euler(Vec3 e) {
  if (!parent_) {
    local_euler_ = e;
  } else {
    Mat3 parent_rot;
    for (auto* p = parent_; p; p = p->parent_) parent_rot = Mat3::rotation(p->local_euler_) * parent_rot;
    // The transpose of a rotation is its inverse, so this removes the parents' rotation from the
    // wanted world rotation.
    local_euler_ = (parent_rot.transposed() * Mat3::rotation(e)).to_euler();
  }
  touch_transform();
}

Vec3 GameObject::lossy_scale() const {
  Vec3 s = local_scale_;
  // Multiplies axis by axis and ignores rotation: x scales of 2 and 3 give 6 even if the parent is
  // turned.
  for (auto* p = parent_; p; p = p->parent_) s = {s.x * p->local_scale_.x, s.y * p->local_scale_.y, s.z * p->local_scale_.z};
  return s;
}

void GameObject::attach(std::unique_ptr<Component> c, std::uint8_t phases) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->world_ = world_;
  raw->phases_ = phases;
  components_.push_back(std::move(c));
  // The back pointers must be set by now, since the component reaches its object and world through
  // them.
  world_->component_attached(raw);
}

Component* GameObject::add_component(const TypeInfo& type) {
  if (type.kind != TypeInfo::Kind::Component || !type.create) return nullptr;
  std::unique_ptr<Object> o = type.create();
  // The kind check above is what permits the static_cast; ownership passes from the Object pointer
  // to the Component pointer without a gap in which an exception could leak it.
  std::unique_ptr<Component> c(static_cast<Component*>(o.release()));
  Component* raw = c.get();
  attach(std::move(c), type.phases);
  return raw;
}

// Returns the first match in order of attachment; a component of a derived type matches too.
Component* GameObject::get_component(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroying_ && c->type().is_a(type)) return c.get();
  return nullptr;
}

bool GameObject::visit_tree_impl(bool include_inactive, const std::function<bool(const GameObject&)>& f) const {
  // True means carry on, so a skipped object drops out with its whole subtree while its siblings
  // are still visited. False from f ends the entire walk.
  if (destroying_ || (!include_inactive && !active_in_hierarchy_)) return true;
  if (!f(*this)) return false;
  for (auto& c : children_)
    if (!c->visit_tree_impl(include_inactive, f)) return false;
  return true;
}

bool GameObject::survives_scene_switch() const { return scene_ && scene_->is_persistent(); }

}  // namespace lantern
