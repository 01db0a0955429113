#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/selectable.h"

namespace lantern {

namespace {
constexpr double kMultiClick = 0.3;  // seconds between presses that count as one series

// Live handlers of type H on one object (a snapshot: hooks may change it).
template <class H>
std::vector<std::pair<Handle<Component>, H*>> handlers_on(GameObject* o) {
  std::vector<std::pair<Handle<Component>, H*>> out;
  if (!o || !o->active_in_hierarchy() || o->is_destroying()) return out;
  for (auto& c : o->components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->is_live()) out.emplace_back(Handle<Component>(c.get()), h);
  return out;
}

template <class H, class F>
bool send(GameObject* o, F&& f) {
  auto hs = handlers_on<H>(o);
  for (auto& [c, h] : hs)
    if (c && c->is_live()) f(*h);
  return !hs.empty();
}

// Whether the object has a live handler of type H.
template <class H>
bool has_handler(GameObject* o) {
  if (!o->active_in_hierarchy() || o->is_destroying()) return false;
  for (auto& c : o->components())
    if (dynamic_cast<H*>(c.get()) && c->is_live()) return true;
  return false;
}

// The object itself or its nearest parent with a handler of type H.
template <class H>
GameObject* handler_above(GameObject* o) {
  for (; o; o = o->parent())
    if (has_handler<H>(o)) return o;
  return nullptr;
}

// Every graphic under the object, active or not, in hierarchy order: the
// order in which they draw, later in front.
void draw_order(const GameObject& o, std::vector<Graphic*>& out) {
  for (auto& c : o.components())
    if (!c->is_destroying() && c->type().is_a(Graphic::static_type())) out.push_back(static_cast<Graphic*>(c.get()));
  for (auto& ch : o.children()) draw_order(*ch, out);
}
}  // namespace

EventSystem& EventSystem::of(World& w) { return w.ensure_system<EventSystem>(); }

// Asked of every collider under the pointer each frame: whether a class takes
// pointer events is found by cast once per class.
bool EventSystem::handles_pointer(const Component& c) {
  const std::type_info* t = &typeid(c);
  for (const auto& [type, takes] : pointer_classes_)
    if (type == t) return takes;
  const bool takes = dynamic_cast<const IPointerEnterHandler*>(&c) || dynamic_cast<const IPointerExitHandler*>(&c) ||
                     dynamic_cast<const IPointerDownHandler*>(&c) || dynamic_cast<const IPointerUpHandler*>(&c) ||
                     dynamic_cast<const IPointerClickHandler*>(&c);
  pointer_classes_.emplace_back(t, takes);
  return takes;
}

// The object or a parent has a live pointer handler.
bool EventSystem::handles_pointer(const GameObject* o) {
  for (; o; o = o->parent()) {
    if (!o->active_in_hierarchy() || o->is_destroying()) continue;
    for (auto& c : o->components())
      if (c->is_live() && handles_pointer(*c)) return true;
  }
  return false;
}

// Input first, so its frame state is ready when this system reads it.
EventSystem::EventSystem(World& w) : world_(&w), input_(&Input::of(w)) {
  for (int b = 0; b < 3; ++b) buttons_[b].button = b;
}

GameObject* EventSystem::hovered() const { return hovered_.empty() ? nullptr : hovered_.front().get(); }

std::vector<RaycastResult> EventSystem::raycast_ui(Vec2 screen) {
  std::vector<RaycastResult> out;
  raycast_ui(screen, out);
  return out;
}

void EventSystem::raycast_ui(Vec2 screen, std::vector<RaycastResult>& out) {
  out.clear();
  ui_hits_.clear();
  int canvas_index = 0;
  world_->find_objects_of_type(canvases_);
  for (Canvas* cv : canvases_) {
    if (!cv->is_active_and_enabled() || !cv->is_root()) continue;
    int depth = -1;
    for (Graphic* g : draw_order_of(*cv)) {
      // Inactive objects do not draw, and take no place in the order.
      if (!g->game_object()->active_in_hierarchy() || g->game_object()->is_destroying()) continue;
      ++depth;
      if (!g->raycast(screen)) continue;
      RaycastResult r;
      r.object = g->game_object();
      r.graphic = g;
      r.sorting_order = cv->sorting_order();
      r.depth = depth;
      r.screen_position = screen;
      ui_hits_.push_back({r, canvas_index});
    }
    ++canvas_index;
  }
  // Front first: higher sorting order; at equal order the canvas found later
  // draws on top; within a canvas, later in the hierarchy draws on top.
  std::sort(ui_hits_.begin(), ui_hits_.end(), [](const UiHit& a, const UiHit& b) {
    if (a.r.sorting_order != b.r.sorting_order) return a.r.sorting_order > b.r.sorting_order;
    if (a.canvas != b.canvas) return a.canvas > b.canvas;
    return a.r.depth > b.r.depth;
  });
  out.reserve(ui_hits_.size());
  for (auto& h : ui_hits_) out.push_back(h.r);
}

// Kept per canvas until the world's objects or components change.
const std::vector<Graphic*>& EventSystem::draw_order_of(const Canvas& cv) {
  const std::uint64_t now = world_->structure_version();
  if (orders_version_ != now) {
    orders_version_ = now;
    orders_used_ = 0;
  }
  for (std::size_t i = 0; i < orders_used_; ++i)
    if (orders_[i].canvas == &cv) return orders_[i].graphics;
  if (orders_used_ == orders_.size()) orders_.emplace_back();
  DrawOrder& d = orders_[orders_used_++];
  d.canvas = &cv;
  d.graphics.clear();
  draw_order(*cv.game_object(), d.graphics);
  return d.graphics;
}

std::vector<RaycastResult> EventSystem::raycast_world(Vec2 screen) {
  std::vector<RaycastResult> out;
  raycast_world(screen, out);
  return out;
}

void EventSystem::raycast_world(Vec2 screen, std::vector<RaycastResult>& out) {
  out.clear();
  Camera* cam = Camera::main(*world_);
  if (!cam) return;
  const Vec3 p = cam->screen_to_world_point({screen.x, screen.y, 0});
  PhysicsWorld::of(*world_).overlap_point_all(p.xy(), colliders_);
  for (Collider2D* c : colliders_) {
    RaycastResult r;
    r.object = c->game_object();
    r.collider = c;
    r.screen_position = screen;
    r.world_position = {p.x, p.y, c->game_object()->position().z};
    out.push_back(r);
  }
}

void EventSystem::frame_begin(World&) {
  const Input& in = *input_;
  const Vec2 pos = in.pointer_position();
  RaycastResult top;
  if (in.pointer_present() && in.within_screen(pos)) {
    raycast_ui(pos, ui_results_);
    if (!ui_results_.empty()) {
      top = ui_results_.front();
    } else {
      raycast_world(pos, world_results_);
      for (auto& r : world_results_)
        if (handles_pointer(r.object)) {
          top = r;
          break;
        }
    }
  }
  over_ui_ = top.is_ui();
  std::vector<GameObject*>& chain = chain_;
  chain.clear();
  for (GameObject* o = top.object; o; o = o->parent()) chain.push_back(o);

  for (auto& b : buttons_) {
    b.position = pos;
    b.current_raycast = top;
    b.pointer_enter.reset(top.object);
  }
  hover(chain, top);
  for (int b = 0; b < 3; ++b) {
    if (in.button_down(b)) press(b, top.object, top);
    if (in.button_up(b)) release(b, top.object, top);
  }
}

void EventSystem::hover(const std::vector<GameObject*>& chain, const RaycastResult& top) {
  PointerEventData& e = buttons_[0];
  auto in_chain = [&](GameObject* o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
  std::vector<Handle<GameObject>>& old = previous_hovered_;
  old.swap(hovered_);
  hovered_.clear();
  for (GameObject* o : chain) hovered_.emplace_back(o);
  for (auto& h : old)
    if (GameObject* o = h.get(); o && !in_chain(o)) send<IPointerExitHandler>(o, [&](auto& x) { x.on_pointer_exit(e); });
  for (GameObject* o : chain) {
    const bool was = std::any_of(old.begin(), old.end(), [&](auto& h) { return h.get() == o; });
    if (!was) send<IPointerEnterHandler>(o, [&](auto& x) { x.on_pointer_enter(e); });
  }
  old.clear();
}

void EventSystem::press(int b, GameObject* target, const RaycastResult& top) {
  PointerEventData& e = buttons_[b];
  e.press_position = e.position;
  e.press_raycast = top;
  // Pressing anything but the selected control drops the selection.
  GameObject* control = nullptr;
  for (GameObject* o = target; o && !control; o = o->parent())
    if (o->get_component<Selectable>()) control = o;
  if (control != selected()) set_selected(nullptr);

  GameObject* pressed = handler_above<IPointerDownHandler>(target);
  GameObject* clickable = handler_above<IPointerClickHandler>(target);
  const double now = world_->time().unscaled_time();
  GameObject* took = pressed ? pressed : clickable;
  if (took && last_press_[b].get() == took && now - e.click_time < kMultiClick) ++e.click_count;
  else e.click_count = 1;
  e.click_time = now;
  last_press_[b].reset(took);
  e.pointer_press.reset(took);
  click_target_[b].reset(clickable);
  if (pressed) send<IPointerDownHandler>(pressed, [&](auto& x) { x.on_pointer_down(e); });
}

void EventSystem::release(int b, GameObject* target, const RaycastResult& top) {
  PointerEventData& e = buttons_[b];
  e.current_raycast = top;
  if (GameObject* p = e.pointer_press.get()) send<IPointerUpHandler>(p, [&](auto& x) { x.on_pointer_up(e); });
  GameObject* clickable = click_target_[b].get();
  if (clickable && clickable == handler_above<IPointerClickHandler>(target))
    send<IPointerClickHandler>(clickable, [&](auto& x) { x.on_pointer_click(e); });
  e.pointer_press.reset();
  click_target_[b].reset();
}

}  // namespace lantern
