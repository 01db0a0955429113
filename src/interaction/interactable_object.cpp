/*
 * Handles what happens when the player taps, hovers over or drops an item on something in a level.
 * For world objects, Check() decides whether the held item fits and Interact() reports, raises the
 * event and queues the cut-scene. The UI variant instead remembers the dragged item on pointer
 * entry and asks its StatesChecker for an event on release. The remaining components support this:
 * a pointer-following ring that counts usable objects beneath it, a switch for groups of
 * colliders, and a resizer that enlarges small boxes after a scene load.
 */
#include "interaction/interactable_object.h"

#include <algorithm>
#include <cmath>

#include "contracts/analytics.h"
#include "contracts/scene_switching.h"
#include "contracts/timeline_queue.h"
#include "core/event_channels.h"
#include "interaction/hotspot_hints.h"
#include "interaction/touch_controller.h"
#include "inventory/inventory_bar.h"
#include "progress/states.h"
#include "inventory/item.h"
#include "inventory/item_use.h"
#include "platform/anim/state_machine.h"
#include "platform/anim/timeline.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/ui/camera.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"

namespace lantern {

LANTERN_REGISTER(InteractableObject) {
  LANTERN_FIELD(_NecesseryItem);
  LANTERN_FIELD(_isPointed);
  LANTERN_FIELD(_Point);
  LANTERN_FIELD(_TimelineAsset);
  LANTERN_FIELD(_TimelineManager);
  LANTERN_FIELD(_InteractEvent);
  LANTERN_OP(Interact);
}

LANTERN_REGISTER(InteractableUIStates) {
  LANTERN_FIELD(_TouchController);
}

LANTERN_REGISTER(DraggableObject) {
  LANTERN_FIELD(koloAnimator);
  LANTERN_FIELD(isDraggable);
  LANTERN_OP(SetDraggable);
}

LANTERN_REGISTER(ColliderManager) {
  LANTERN_FIELD(_State);
  LANTERN_OP(SetState);
}

LANTERN_REGISTER(NoColliderChange) {}
LANTERN_REGISTER(BoxColliderResizer) {}

// ---- InteractableObject ----

bool InteractableObject::Check(const std::shared_ptr<Item>& item) {
  // An object that needs no item accepts just the empty hand: offering it an item is a refusal.
  if (!_NecesseryItem) return item == nullptr;
  return item && Item::SameAssetName(item.get(), _NecesseryItem.get());
}

void InteractableObject::Interact() {
  if (!game_object()->active_self()) return;
  world().get<Analytics>().InteractiveObjectInvoke(game_object()->name());
  _InteractEvent.invoke();
  // The cast yields null for an unset manager or one of another type, and then no cut-scene is
  // queued. The event has already run by this point, so its handlers act before the clip is added.
  if (auto* queue = dynamic_cast<TimelineQueue*>(_TimelineManager.get())) queue->AddToQueue(_TimelineAsset);
}

void InteractableObject::on_pointer_enter(PointerEventData&) {
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(EventName::MouseEnterInteractiveObject);
}

void InteractableObject::on_pointer_exit(PointerEventData&) {
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(EventName::MouseExitInteractiveObject);
}

// ---- InteractableUIStates ----

void InteractableUIStates::start() { StateChecker(); }

// The lookup is cached once it succeeds; while nothing is found, each call searches again.
StatesChecker* InteractableUIStates::StateChecker() {
  if (!_StateChecker) _StateChecker.reset(game_object()->get_component<StatesChecker>());
  return _StateChecker.get();
}

void InteractableUIStates::on_pointer_enter(PointerEventData&) {
  _CurrentItem = _TouchController ? _TouchController->DraggedItem() : nullptr;
}

void InteractableUIStates::on_pointer_exit(PointerEventData&) { _CurrentItem = nullptr; }

void InteractableUIStates::on_pointer_up(PointerEventData& e) {
  GameObject* over = e.pointer_enter.get();
  // A press that began here but was let go elsewhere is dropped. Children count as part of the
  // element.
  if (over && (over == game_object() || over->is_child_of(game_object()))) released();
}

void InteractableUIStates::update() {
  // Catches releases whose press began on another object. The frame number recorded by released()
  // keeps a release already handled by on_pointer_up() in this frame from being answered twice.
  if (!Input::of(world()).button_up(0) || released_frame_ == world().time().frame_count()) return;
  GameObject* over = EventSystem::of(world()).hovered();
  if (over && (over == game_object() || over->is_child_of(game_object()))) released();
}

void InteractableUIStates::released() {
  released_frame_ = world().time().frame_count();
  if (StatesChecker* checker = StateChecker()) {
    const StatesMatch values = checker->GetValues(_CurrentItem.get());
    // Replaced on each release, so a release without a match leaves an empty event here and not
    // the previous one.
    _ClickEvent = values.event ? *values.event : Event();
    if (values.event) _ClickEvent.invoke();
  }
  // The item is good for one release. Another release without leaving and re-entering counts as an
  // empty hand.
  _CurrentItem = nullptr;
}

// ---- DraggableObject ----

void DraggableObject::update() {
  if (Camera* cam = Camera::main(world())) {
    const Vec2 p = Input::of(world()).pointer_position();
    Vec3 at = cam->screen_to_world_point({p.x, p.y, 0});
    // The conversion is used for x and y only; the object keeps its own depth.
    at.z = game_object()->position().z;
    game_object()->set_position(at);
  }
  // The ring shows while at least one usable object is overlapped and dragging is on. isShow makes
  // each trigger fire once per change, not every frame. With two objects overlapped, leaving one
  // takes point from 2 to 1 and the ring stays; leaving the second hides it.
  if (point > 0 && !isShow && isDraggable) {
    isShow = true;
    if (koloAnimator) koloAnimator->set_trigger("Show");
  } else if (point == 0 && isShow) {
    hide();
    return;
  }
  if (!isDraggable && isShow) hide();
}

void DraggableObject::hide() {
  isShow = false;
  if (koloAnimator) koloAnimator->set_trigger("Hide");
  point = 0;
  // Cleared together with point, so the later exits of these contacts are ignored and can't lower
  // a count they are no longer part of.
  counted_.clear();
}

bool DraggableObject::counts(Collider2D* other) const {
  // Tested as the contact begins, so objects already overlapped when dragging is switched on are
  // not counted until they are entered again.
  if (!isDraggable || !other) return false;
  GameObject* o = other->game_object();
  if (o->get_component<NoReactionItem>() || o->get_component<ExeptionStar>()) return false;
  return o->get_component<InteractableObject>() != nullptr;
}

void DraggableObject::on_trigger_enter(Collider2D* other) {
  if (!counts(other)) return;
  ++point;
  counted_.emplace_back(other);
}

void DraggableObject::on_trigger_exit(Collider2D* other) {
  // Exactly the contacts counted when they began come off again, so the
  // count always matches what is overlapped.
  auto it = std::find_if(counted_.begin(), counted_.end(), [&](const Handle<Collider2D>& h) { return h.get() == other; });
  if (it == counted_.end()) return;
  counted_.erase(it);
  point = std::max(0, point - 1);
}

// ---- ColliderManager ----

void ColliderManager::start() {
  // Set to the opposite on purpose: the first update() then sees a change and applies the initial
  // state to the colliders.
  _PrevState = !_State;
  _Colliders.clear();
  // Gathered once; colliders added below this object later are not switched.
  for (Collider2D* c : game_object()->get_components_in_children<Collider2D>(true)) _Colliders.emplace_back(c);
}

void ColliderManager::update() {
  if (_State == _PrevState) return;
  for (auto& c : _Colliders)
    if (c) c->set_enabled(_State);
  _PrevState = _State;
}

// ---- BoxColliderResizer ----

float BoxColliderResizer::Factor(float s) {
  // Each upper bound belongs to the next band, except 10, which still gets 1.2. A side of 1.5
  // doubles to 3, a side of exactly 2 becomes 3.6, and one above 10 is unchanged.
  if (s < 2) return 2;
  if (s < 3) return 1.8f;
  if (s < 4) return 1.7f;
  if (s < 5) return 1.5f;
  if (s < 6) return 1.4f;
  if (s < 7) return 1.3f;
  if (s <= 10) return 1.2f;
  return 1;
}

void BoxColliderResizer::Resize(int sceneId) {
  if (sceneId <= 0) return;
  for (BoxCollider2D* box : world().find_objects_of_type<BoxCollider2D>(true)) {
    if (box->game_object()->get_component<NoColliderChange>()) continue;
    const Vec3 scale = box->game_object()->lossy_scale();
    const Vec2 size = box->size();
    // Sides are measured in world units, so the scale is included; the absolute value keeps
    // mirrored objects from falling into the smallest band.
    const float w = std::fabs(size.x * scale.x), h = std::fabs(size.y * scale.y);
    // Each side gets its own factor, applied to the local size. A local width of 1 under scale 2.5
    // measures 2.5, gets 1.8 and becomes 1.8 locally, or 4.5 in the world.
    box->set_size({size.x * Factor(w), size.y * Factor(h)});
  }
}

void BoxColliderResizer::on_enable() {
  Content* content = Content::of(world());
  // A non-zero id means already registered, so enabling again can't add a second listener that
  // would enlarge the boxes twice. on_disable() zeroes it to allow a new registration.
  if (!content || listener_) return;
  Handle<BoxColliderResizer> self(this);
  listener_ = content->add_scene_loaded_listener([self](Scene& scene) {
    BoxColliderResizer* r = self.get();
    if (!r) return;
    // The scene being played, as scene switching reports it; the loaded
    // scene's own number while nothing switches scenes.
    r->Resize(r->world().get<SceneSwitching>().current_scene_id().value_or(scene.index()));
  });
}

void BoxColliderResizer::on_disable() {
  if (Content* content = Content::of(world()); content && listener_) content->remove_scene_loaded_listener(listener_);
  listener_ = 0;
}

}  // namespace lantern
