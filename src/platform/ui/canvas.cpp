/*
 * Lays out rectangles inside their parents and fits the outermost canvas to the screen. A refresh
 * climbs to the top of the chain of rectangles, fits the canvas there, then places each element on
 * the way back down, passing sizes along. Layout values and the object's transform are kept in
 * step through version numbers: each placement records the local transform version it left behind,
 * and a different version later means other code moved the object. Links to parents and canvases
 * are cached until the world's structure version changes.
 */
#include "platform/ui/canvas.h"

#include <cmath>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/ui/event_system.h"

namespace lantern {

LANTERN_REGISTER(RectTransform) {
  t.field("anchorMin", &RectTransform::anchor_min_);
  t.field("anchorMax", &RectTransform::anchor_max_);
  t.field("anchoredPosition", &RectTransform::anchored_position_);
  t.field("sizeDelta", &RectTransform::size_delta_);
  t.field("pivot", &RectTransform::pivot_);
}

LANTERN_REGISTER(Canvas) {
  t.field("sortingOrder", &Canvas::sorting_order_);
  t.field("referenceResolution", &Canvas::reference_resolution_);
  t.field("matchWidthOrHeight", &Canvas::match_width_or_height_);
}

namespace {
// Takes a separate fraction for each axis, because the pivot that drives it can differ in x and y.
Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

// A copy is placed afresh from its layout values.
RectTransform::RectTransform(const RectTransform& o)
    : Component(o),
      anchor_min_(o.anchor_min_),
      anchor_max_(o.anchor_max_),
      anchored_position_(o.anchored_position_),
      size_delta_(o.size_delta_),
      pivot_(o.pivot_) {}

void RectTransform::awake() { refresh(); }

const RectTransform::Links& RectTransform::links() const {
  const GameObject* self = game_object();
  const std::uint64_t now = self->world().structure_version();
  // Parents and components are looked up again only after the structure version has changed, as
  // this is asked for on every refresh.
  if (links_.structure == now) return links_;
  links_ = Links{now};
  if (const GameObject* p = self->parent()) links_.parent = p->get_component<RectTransform>();
  links_.own = self->get_component<Canvas>();
  // The walk goes on to the top and later finds overwrite earlier ones, so `canvas` ends as the
  // outermost canvas, while `own` is the one on this very object.
  for (const GameObject* o = self; o; o = o->parent())
    if (auto* c = o->get_component<Canvas>()) links_.canvas = c;
  return links_;
}

RectTransform* RectTransform::parent_rect() const { return game_object() ? links().parent : nullptr; }

Canvas* RectTransform::canvas() const { return game_object() ? links().canvas : nullptr; }

Vec2 RectTransform::size() const {
  const RectTransform* p = parent_rect();
  const Vec2 ps = p ? p->size() : Vec2{};
  // The anchors claim a share of the parent and size_delta_ is added to it. Anchors 0 to 1 in a
  // parent 800 wide with a delta of -20 give 780; equal anchors make the delta the whole size.
  return size_delta_ + mul(anchor_max_ - anchor_min_, ps);
}

void RectTransform::set_size(Vec2 s) {
  const RectTransform* p = parent_rect();
  const Vec2 ps = p ? p->size() : Vec2{};
  // Solves size() for the delta: to be 780 wide with anchors 0 to 1 in a parent of 800, it stores
  // -20.
  set_size_delta(s - mul(anchor_max_ - anchor_min_, ps));
}

// The point in the parent's local space from which the anchored position is measured. The parent's
// origin is at its pivot, so its lower-left corner is at minus pivot times size. In a 200 by 100
// parent with a centred pivot, anchors at (0, 0) give (-100, -50) and anchors at (0.5, 0.5) give
// (0, 0). Without a parent the anchored position is the local position itself.
Vec2 RectTransform::reference_point(const RectTransform* p, Vec2 ps) const {
  if (!p) return {};
  const Vec2 parent_min = mul(p->pivot_, ps) * -1.0f;
  return parent_min + mul(lerp(anchor_min_, anchor_max_, pivot_), ps);
}

std::uint64_t RectTransform::local_version() const {
  const GameObject* o = game_object();
  return o->local_transform_version();
}

void RectTransform::refresh_self(const RectTransform* parent, Vec2 parent_size) {
  GameObject* o = game_object();
  const Vec2 ref = reference_point(parent, parent_size);
  const Vec3 local = o->local_position();
  // A changed version means the transform was set from outside since the last placement, so the
  // layout value follows the object. Before the first placement, or after placed_ was cleared, the
  // layout value wins instead.
  if (placed_ && local_version() != written_) anchored_position_ = local.xy() - ref;  // moved by code
  const Vec3 want{ref.x + anchored_position_.x, ref.y + anchored_position_.y, local.z};
  // Written only when different, and the version is read after the write; otherwise the next
  // refresh would mistake this placement for a move by other code.
  if (want != local) o->set_local_position(want);
  written_ = local_version();
  placed_ = true;
}

void RectTransform::refresh() {
  if (!game_object()) return;
  refresh_down();
}

// The top of the chain first: its canvas fits the screen, then each element
// is placed in its parent. Answers the element's size, so that each child
// reads its parent's once.
Vec2 RectTransform::refresh_down() {
  const Links& l = links();
  Vec2 ps;
  if (l.parent) ps = l.parent->refresh_down();
  else if (l.own) l.own->fit_screen();
  refresh_self(l.parent, ps);
  // Computed after the canvas fit, which may just have changed size_delta_.
  return size_delta_ + mul(anchor_max_ - anchor_min_, ps);
}

// Tells whether the element still stands where it was last placed with this value. It refreshes
// nothing and does not look at the parents.
bool RectTransform::placed_at(Vec2 anchored) const {
  return placed_ && anchored == anchored_position_ && written_ == local_version();
}

Vec2 RectTransform::anchored_position() {
  refresh();
  return anchored_position_;
}

void RectTransform::set_anchored_position(Vec2 p) {
  anchored_position_ = p;
  placed_ = false;  // the value set wins over the transform
  refresh();
}

void RectTransform::set_anchors(Vec2 min, Vec2 max) {
  // Takes in any move by other code while the old anchors still apply. The second refresh then
  // keeps the anchored position and moves the object: going from anchors (0, 0) to (0.5, 0.5) in a
  // 200 by 100 parent shifts it by (100, 50).
  refresh();
  if (min == anchor_min_ && max == anchor_max_) return;  // placed already
  anchor_min_ = min;
  anchor_max_ = max;
  refresh();
}

void RectTransform::set_pivot(Vec2 p) {
  // Same order as in set_anchors: a pending move is read against the old pivot before the new one
  // shifts the reference point.
  refresh();
  pivot_ = p;
  refresh();
}

// Stores the value only; the object and its children are placed by it at their next refresh.
void RectTransform::set_size_delta(Vec2 s) { size_delta_ = s; }

Vec2 RectTransform::scale() const { return game_object()->local_scale().xy(); }

void RectTransform::set_scale(Vec2 s) {
  const Vec3 old = game_object()->local_scale();
  game_object()->set_local_scale({s.x, s.y, old.z});
}

ScreenRect RectTransform::screen_rect() {
  const GameObject* o = game_object();
  // Must run before the transform version is read, since placing the element or a parent can
  // change it.
  const Vec2 own = refresh_down();
  // Pointer tests ask every frame of elements that mostly stand still.
  if (const std::uint64_t v = o->transform_version(); v != pose_version_ || v == 0) {
    const Vec3 scale = o->lossy_scale();
    pose_scale_ = {std::fabs(scale.x), std::fabs(scale.y)};
    pose_position_ = o->position().xy();
    pose_version_ = v;
  }
  // Scale is taken without its sign, so a mirrored element still has a positive size. An element
  // of 100 by 40 at scale 2, pivot 0.5 and position (300, 200) gives a 200 by 80 rectangle with
  // its corner at (200, 160).
  const Vec2 sz = mul(own, pose_scale_);
  return {pose_position_ - mul(pivot_, sz), sz};
}

// ---- canvas -------------------------------------------------------------------

Canvas::Canvas(const Canvas& o)
    : Component(o),
      sorting_order_(o.sorting_order_),
      reference_resolution_(o.reference_resolution_),
      match_width_or_height_(o.match_width_or_height_) {}

void Canvas::awake() {
  // fit_screen does nothing without a RectTransform, so one is added before the first fit.
  if (!game_object()->get_component<RectTransform>()) game_object()->add_component<RectTransform>();
  EventSystem::of(world());
  fit_screen();
}

float Canvas::scale_factor() const {
  const Screen& s = Screen::of(world());
  if (reference_resolution_.x <= 0 || reference_resolution_.y <= 0) return 1;
  const float lw = std::log2(static_cast<float>(s.width()) / reference_resolution_.x);
  const float lh = std::log2(static_cast<float>(s.height()) / reference_resolution_.y);
  const float m = std::fmin(1.0f, std::fmax(0.0f, match_width_or_height_));
  // Blends the two ratios as logarithms, so double and half cancel out. With reference 800 by 600
  // and a 1600 by 600 screen the logs are 1 and 0: match 0 gives 2, match 1 gives 1, and 0.5 gives
  // about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::relink() const {
  const std::uint64_t now = world().structure_version();
  if (seen_ == now) return;
  seen_ = now;
  rect_ = game_object()->get_component<RectTransform>();
  root_ = true;
  // One canvas among the ancestors is enough to make this one nested, so the walk stops there.
  for (const GameObject* o = game_object()->parent(); o && root_; o = o->parent())
    if (o->get_component<Canvas>()) root_ = false;
}

bool Canvas::is_root() const {
  relink();
  return root_;
}

// Compares everything the last fit read and everything it wrote. A new screen size, a moved parent
// or an edited layout value therefore each leads to a new fit, which overwrites layout values set
// on a root canvas by hand.
bool Canvas::fit_holds(const GameObject& o, const RectTransform& rt, int width, int height) const {
  const GameObject* p = o.parent();
  return fit_.structure == world().structure_version() && fit_.width == width && fit_.height == height &&
         fit_.reference == reference_resolution_ && fit_.match == match_width_or_height_ &&
         fit_.parent_version == (p ? p->transform_version() : 0) && fit_.written == o.local_transform_version() &&
         rt.placed_ && rt.written_ == fit_.written && rt.anchor_min_ == Vec2{0, 0} && rt.anchor_max_ == Vec2{0, 0} &&
         rt.pivot_ == Vec2{0.5f, 0.5f} && rt.size_delta_ == fit_.size && rt.anchored_position_ == fit_.position;
}

void Canvas::fit_screen() {
  GameObject* o = game_object();
  if (!o) return;
  relink();
  RectTransform* rt = rect_;
  if (!rt || !root_) return;  // a canvas inside another is laid out as an element
  if (!screen_) screen_ = &Screen::of(world());  // the world's own, as long as it lives
  const Screen& s = *screen_;
  if (fit_holds(*o, *rt, s.width(), s.height())) return;
  const float k = scale_factor();
  const Vec3 pos{static_cast<float>(s.width()) * 0.5f, static_cast<float>(s.height()) * 0.5f, 0};
  const GameObject* p = o->parent();
  // The screen centre is a world position, so it is brought into the parent's space, and the
  // parent's scale is divided out below to give the canvas a world scale of k.
  const Vec3 local = p ? p->inverse_transform_point(pos) : pos;
  const Vec3 ps = p ? p->lossy_scale() : Vec3{1, 1, 1};
  auto over = [](float a, float b) { return b != 0 ? a / b : a; };
  const Vec3 scale{over(k, ps.x), over(k, ps.y), 1};
  rt->anchor_min_ = rt->anchor_max_ = {0, 0};
  rt->pivot_ = {0.5f, 0.5f};
  // Size times scale covers the screen: with k = 2 on a 1600 by 600 screen the canvas is 800 by
  // 300 units, centred at (800, 300).
  rt->size_delta_ = {static_cast<float>(s.width()) / k, static_cast<float>(s.height()) / k};
  rt->anchored_position_ = local.xy();
  if (o->local_position() != local) o->set_local_position(local);
  if (o->local_scale() != scale) o->set_local_scale(scale);
  // Recorded after both transform writes, so refresh_self does not read the fit back as an outside
  // move.
  rt->written_ = rt->local_version();
  rt->placed_ = true;
  // Stored last, with the versions as they are after the writes, so an unchanged canvas passes
  // fit_holds next time.
  fit_ = Fit{world().structure_version(), p ? p->transform_version() : 0, rt->written_, s.width(), s.height(),
             reference_resolution_, match_width_or_height_, rt->size_delta_, rt->anchored_position_};
}

}  // namespace lantern
