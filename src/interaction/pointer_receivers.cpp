/*
 * Turns raw input into designer events and visual feedback, through small independent components.
 * Some react to pointer callbacks, others poll touches, keys or the pointer position in update(),
 * and one times how long the character stays inside a trigger. The cursor component is a small
 * state machine whose picture follows hovering, pressing, pausing and whether touch is allowed.
 * Several keep a flag between calls so that an event is raised on a change, or at a set rate, and
 * not on every frame.
 */
#include "interaction/pointer_receivers.h"

#include "core/game_progress_manager.h"
#include "interaction/interactable_object.h"
#include "interaction/touch_controller.h"
#include "inventory/inventory_bar.h"
#include "navigation/character_movement.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/cursor.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/selectable.h"

namespace lantern {

LANTERN_REGISTER(SetCursor) {
  LANTERN_FIELD(cursorTexture);
  LANTERN_FIELD(clickTexture);
  LANTERN_FIELD(onTimeLine);
  LANTERN_FIELD(onTimeLineClick);
  LANTERN_FIELD(onInteractive);
  LANTERN_ENUM_FIELD(cursorState, {"Normal", "Click", "TimeLine", "TimeLineClick", "Interactive"});
  t.op("set_IsCanTouch", &SetCursor::SetIsCanTouch);
  t.op("set_IsMouseOnInteractive", &SetCursor::SetIsMouseOnInteractive);
}

LANTERN_REGISTER(TouchClick) {
  LANTERN_FIELD(onTouch);
  LANTERN_FIELD(unToch);
  LANTERN_FIELD(invokeRate);
  LANTERN_FIELD(unlimitedInvokeRate);
  LANTERN_FIELD(executeOnce);
}

LANTERN_REGISTER(MouseClick) {
  LANTERN_FIELD(onEven);
  LANTERN_OP(ClickRemote);
}

LANTERN_REGISTER(KeyboardChecker) {
  LANTERN_FIELD(_KeysCheck);
  LANTERN_FIELD(_PressedEvents);
}

LANTERN_REGISTER(PressChecker) {
  LANTERN_FIELD(_OnPress);
  LANTERN_FIELD(_OnUp);
  LANTERN_FIELD(_touchController);
}

LANTERN_REGISTER(StayCheck_3) {
  LANTERN_FIELD(_AfkTime);
  LANTERN_FIELD(_Event);
}

LANTERN_REGISTER(FollowerImage) {
  LANTERN_FIELD(_TouchController);
  LANTERN_FIELD(_Image);
  LANTERN_FIELD(onDgarOn);
  LANTERN_FIELD(onDragOff);
}

LANTERN_REGISTER(MouseFollower) {}

LANTERN_REGISTER(MouseFollowerScaler) {
  LANTERN_FIELD(_follower);
  LANTERN_FIELD(_scale);
}

// The movement component may sit on the collider's own object or on the one holding its rigidbody,
// as when the collider is on a child, so both are tried.
bool is_character_collider(Collider2D* c) {
  if (!c) return false;
  auto carries = [](GameObject* o) { return o && o->get_component<CharacterMovement>(); };
  if (carries(c->game_object())) return true;
  Rigidbody2D* body = c->attached_rigidbody();
  return body && carries(body->game_object());
}

// ---- SetCursor ----

void SetCursor::show(const std::shared_ptr<Texture>& t, CursorState s) {
  // Picture and state change together, which lets update() compare states instead of setting the
  // cursor every frame.
  Cursor::of(world()).set(t, {0, 0});
  cursorState = s;
}

void SetCursor::start() { Cursor::of(world()).set(cursorTexture, {0, 0}); }

void SetCursor::on_disable() {
  Cursor::of(world()).set(nullptr, {0, 0});
  cursorState = CursorState::Normal;
  // A release that happens while disabled is not seen by update(); a flag left set would keep the
  // interactive cursor from showing.
  isClicked = false;
}

bool SetCursor::over_interactive() const {
  // Walks up from the hovered object, so pointing at a label inside a button still counts as
  // pointing at the button.
  for (GameObject* o = EventSystem::of(world()).hovered(); o; o = o->parent()) {
    if (auto* control = o->get_component<Selectable>(); control && control->is_interactable()) return true;
    if (auto* object = o->get_component<InteractableObject>(); object && object->is_active_and_enabled()) return true;
  }
  return false;
}

void SetCursor::update() {
  // While touch is off the timeline cursor overrides everything below, including hover and clicks.
  if (!isCanTouch_) {
    if (cursorState != CursorState::TimeLine) show(onTimeLine, CursorState::TimeLine);
    return;
  }
  GameProgressManager* gpm = GameProgressManager::Manager();
  // Without a progress manager the game counts as not paused.
  const bool paused = gpm && gpm->IsPause;
  Input& in = Input::of(world());
  const bool over = isMouseOnInteractive_ || over_interactive();
  if (cursorState != CursorState::Normal && !over) show(cursorTexture, CursorState::Normal);
  // Placed before the press test so that arriving and pressing in the same frame still shows the
  // click picture. isClicked holds that picture until the button is released.
  if (over && !paused && cursorState != CursorState::Interactive && !isClicked)
    show(onInteractive, CursorState::Interactive);
  if (in.button_down(0) && cursorState == CursorState::Interactive && over && !paused) {
    isClicked = true;
    show(clickTexture, CursorState::Click);
  }
  // Cleared last, so the interactive picture returns on the next frame, not in the frame of the
  // release.
  if (in.button_up(0)) isClicked = false;
}

// ---- TouchClick ----

bool TouchClick::hits(Vec2 screen) const {
  Camera* cam = Camera::main(world());
  if (!cam) return false;
  const Vec3 at = cam->screen_to_world_point({screen.x, screen.y, 0});
  // A zero direction makes this a test of the single point under the finger. If the collider
  // returned belongs to another object, the touch is not ours.
  RaycastHit2D hit = PhysicsWorld::of(world()).raycast(at.xy(), {0, 0});
  return hit && hit.collider->game_object() == game_object();
}

void TouchClick::maybe_raise() {
  if (!isTouching) return;
  // Takes precedence over both rate settings: one event per touch, however long it is held.
  // update() clears hasInvoked when a touch begins or ends.
  if (executeOnce) {
    if (!hasInvoked) {
      hasInvoked = true;
      onTouch.invoke();
    }
    return;
  }
  if (hasInvoked) return;
  // Raises the event on every update in which the finger is over the object.
  if (unlimitedInvokeRate) {
    onTouch.invoke();
    return;
  }
  const float now = static_cast<float>(world().time().time());
  if (now >= nextInvokeTime) {
    // invokeRate is in events per second: at 4 the next one is due 0.25 s later. The time is kept
    // between touches, so quick repeated taps can't exceed the rate.
    nextInvokeTime = now + 1.0f / invokeRate;
    onTouch.invoke();
  }
}

void TouchClick::update() {
  for (const Touch& t : Input::of(world()).touches()) {
    const bool hit = hits(t.position);
    // A touch that began here ends here too, wherever it is let go.
    const bool ours = isTouching && t.finger_id == finger_;
    if (!hit && !ours) continue;
    if (hit && t.phase == TouchPhase::Began) {
      isTouching = true;
      hasInvoked = false;
      finger_ = t.finger_id;
    }
    // Runs after the Began block, so a touch can raise its event in the very frame it starts. A
    // held finger that slides off raises nothing until it is back over the object.
    if (hit) maybe_raise();
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      unToch.invoke();
      isTouching = false;
      hasInvoked = false;
      finger_ = -1;
    }
  }
}

// ---- MouseClick ----

void MouseClick::on_pointer_down(PointerEventData&) {
  GameProgressManager* gpm = GameProgressManager::Manager();
  // Clicks are ignored when touch is off and also when no progress manager exists.
  if (!gpm || !gpm->IsTouch) return;
  log::info("Sprite Clicked: " + game_object()->name());
  onEven.invoke();
}

// ---- ClickCounter ----

void ClickCounter::Click() {
  count_ += 1;
  if (count_ >= TargetCount) {
    log::info("INVOKE CLICK");
    // Reset before the callback, so a callback that clicks again starts a new round. With
    // TargetCount 3, the third click fires and the fourth counts as 1.
    count_ = 0;
    if (OnTargetCountReached) OnTargetCountReached();
  }
}

// ---- KeyboardChecker ----

void KeyboardChecker::update() {
  Input& in = Input::of(world());
  // Keys and events are paired by index; a key with no event at its position is ignored.
  for (std::size_t i = 0; i < _KeysCheck.size(); ++i)
    if (in.key_down(_KeysCheck[i]) && i < _PressedEvents.size()) _PressedEvents[i].invoke();
}

// ---- PressChecker ----

void PressChecker::start() {
  if (!_touchController) _touchController.reset(world().find_object_of_type<TouchController>());
}

// A missing controller counts as routing switched off.
bool PressChecker::routing_on() const { return _touchController && _touchController->enabled(); }

void PressChecker::on_pointer_down(PointerEventData&) {
  if (!routing_on()) return;
  _OnPress.invoke();
  _isClicked = true;
}

void PressChecker::on_pointer_up(PointerEventData&) {
  // A press that was let through is always finished, even when its own
  // reaction switched routing off meanwhile.
  if (!routing_on() && !_isClicked) return;
  _isClicked = false;
  _OnUp.invoke();
}

// ---- StayCheck_3 ----

void StayCheck_3::on_trigger_enter(Collider2D* other) {
  if (!is_character_collider(other)) return;
  // Each entry restarts the wait, so time from an earlier stay is not carried over.
  _LastTime = static_cast<float>(world().time().time());
  _IsCheck = true;
}

void StayCheck_3::on_trigger_exit(Collider2D* other) {
  if (is_character_collider(other)) _IsCheck = false;
}

void StayCheck_3::update() {
  if (!_IsCheck) return;
  const float now = static_cast<float>(world().time().time());
  // Repeats for as long as the character stays. With _AfkTime 5 and entry at 10, it fires on the
  // first update at or after 15, then again 5 seconds after that update.
  if (now - _LastTime >= _AfkTime) {
    _Event.invoke();
    _LastTime = now;
  }
}

// ---- FollowerImage ----

void FollowerImage::start() {
  if (!_Image) _Image.reset(game_object()->get_component<Image>());
  if (!_TouchController) _TouchController.reset(world().find_object_of_type<TouchController>());
}

void FollowerImage::update() {
  Image* image = _Image.get();
  TouchController* tc = _TouchController.get();
  if (!image || !tc) return;
  UIItem* dragged = tc->GetDraggingItem();
  // The image's enabled flag doubles as the record of whether a drag is showing, so each event is
  // raised once per start or end of a drag.
  if (dragged && !image->enabled()) {
    image->set_enabled(true);
    if (const auto& item = dragged->GetItem()) show_item_sprite(*image, *item, item->_SpriteScaler / 1.1f);
    onDgarOn.invoke();
  } else if (!dragged && image->enabled()) {
    image->set_sprite(nullptr);
    image->set_enabled(false);
    onDragOff.invoke();
  }
}

// ---- MouseFollower ----

void MouseFollower::on_enable() { _transform.reset(game_object()); }

void MouseFollower::update() {
  GameObject* o = _transform.get();
  if (!o) return;
  const Vec2 p = Input::of(world()).pointer_position();
  // The pointer's screen position is used directly, without the camera conversion DraggableObject
  // makes, so this suits objects placed in screen coordinates.
  o->set_position({p.x, p.y, o->position().z});
}

// ---- MouseFollowerScaler ----

void MouseFollowerScaler::on_pointer_enter(PointerEventData&) {
  // Multiplies the current scale and the exit handler divides it again, so the follower's own size
  // is kept: with _scale 2, 1.5 becomes 3 and then 1.5.
  if (MouseFollower* f = _follower.get()) f->game_object()->set_local_scale(f->game_object()->local_scale() * _scale);
}

void MouseFollowerScaler::on_pointer_exit(PointerEventData&) {
  // Zero has no inverse, so the division is skipped for it.
  if (MouseFollower* f = _follower.get(); f && _scale != 0)
    f->game_object()->set_local_scale(f->game_object()->local_scale() * (1.0f / _scale));
}

}  // namespace lantern
