/*
 * Animates menu buttons from pointer callbacks. For MenuButtonEvent the callbacks set flags that
 * update() reads each frame to ease the scale towards its goal; a press sets the scale directly,
 * and a release starts a routine that leads it back. The ripple is a temporary copy of a template,
 * and the runaway button moves for as long as its hover flag is set.
 */
#include "ui/menu_buttons.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"

namespace lantern {

LANTERN_REGISTER(MenuButtonEvent) {
  LANTERN_FIELD(scaleAmount);
  LANTERN_FIELD(scaleTime);
}

LANTERN_REGISTER(RippleEffectUI) {
  LANTERN_FIELD(rippleEffectTemplate);
  LANTERN_FIELD(duration);
}

LANTERN_REGISTER(ButtonAwayFun) { LANTERN_FIELD(speed); }

// ---- MenuButtonEvent -------------------------------------------------------

MenuButtonEvent::MenuButtonEvent(const MenuButtonEvent& o)
    : Component(o), scaleAmount(o.scaleAmount), scaleTime(o.scaleTime), originalScale(o.originalScale) {}

// Later scaling is relative to the scale found here, so the object must be at its resting size by
// then.
void MenuButtonEvent::awake() { originalScale = game_object()->local_scale(); }

// Covers a fixed share of the remaining distance per frame, whatever the frame's length. From
// scale 1 with scaleAmount 1.2 and scaleTime 0.1, hovering gives 1.02, then 1.038. A held press
// keeps its own scale.
void MenuButtonEvent::update() {
  if (isPressed) return;
  const Vec3 goal = isHovering ? originalScale * scaleAmount : originalScale;
  const Vec3 now = game_object()->local_scale();
  game_object()->set_local_scale(now + (goal - now) * std::min(1.0f, scaleTime));
}

void MenuButtonEvent::on_pointer_enter(PointerEventData&) { isHovering = true; }
void MenuButtonEvent::on_pointer_exit(PointerEventData&) { isHovering = false; }

void MenuButtonEvent::on_pointer_down(PointerEventData&) {
  isPressed = true;
  stop_routine(transition_);
  // Half of the hover growth becomes the divisor: 1.2 gives 1.1, so the button shrinks to about
  // 0.91 of its original scale. A scaleAmount of -1 or less would make the divisor zero or
  // negative.
  const float divisor = 1 + (scaleAmount - 1) * 0.5f;
  if (divisor <= 0) {
    log::warning("MenuButtonEvent on '{0}': scaleAmount {1} cannot press; scale kept", game_object()->path(),
                 scaleAmount);
    return;
  }
  game_object()->set_local_scale(originalScale * (1 / divisor));
}

void MenuButtonEvent::on_pointer_up(PointerEventData&) {
  isPressed = false;
  stop_routine(transition_);
  transition_ = start_routine(back_to_original());
}

// The growing t is applied to the distance still left, so the scale arrives when t reaches 1. With
// scaleTime 0.1 and frames of 0.02 seconds, t climbs by 0.2 a frame.
Routine MenuButtonEvent::back_to_original() {
  float t = 0;
  while (t < 1) {
    // A zero transition time snaps back at once.
    t = scaleTime > 0 ? t + world().time().delta_time() / scaleTime : 1;
    const Vec3 now = game_object()->local_scale();
    game_object()->set_local_scale(now + (originalScale - now) * std::min(1.0f, t));
    co_await next_frame();
  }
}

// ---- RippleEffectUI --------------------------------------------------------

void RippleEffectUI::on_pointer_click(PointerEventData& e) {
  if (!rippleEffectTemplate) {
    log::warning("RippleEffectUI on '{0}': no rippleEffectTemplate", game_object()->path());
    return;
  }
  Camera* camera = Camera::main(world());
  if (!camera) {
    log::warning("RippleEffectUI on '{0}': no main camera", game_object()->path());
    return;
  }
  GameObject* ripple = world().instantiate(*rippleEffectTemplate);
  ripple->set_position(camera->screen_to_world_point(Vec3{e.position.x, e.position.y, 0}));
  ripple->set_euler(Vec3{0, 0, 0});
  ripple->set_active(true);
  // The copy is removed after duration, so ripples from quick clicks can overlap.
  world().destroy(ripple, duration);
}

// ---- ButtonAwayFun ---------------------------------------------------------

void ButtonAwayFun::update() {
  if (!isHovering) return;
  Vec3 p = game_object()->local_position();
  // Scaling by the frame time makes speed a distance per second.
  p.x += speed * world().time().delta_time();
  game_object()->set_local_position(p);
}

}  // namespace lantern
