/*
 * Moves and triggers the obstacles of a minigame run. Delayed movers set one animator flag after a
 * random wait. The hedgehog's head forwards whatever enters its trigger through an event, and the
 * main controller, subscribed from awake to on_destroy, swaps the live object for the dead one
 * when that is a bullet. The shutter and hatch react once to a piece. Bullets and pieces count
 * only within the same arena.
 */
#include "minigame/obstacles.h"

#include "core/null_checker.h"
#include "minigame/run.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"

namespace lantern::Main {

LANTERN_REGISTER(EzhHeadConroller) { LANTERN_FIELD(onTriggerEnter); }
LANTERN_REGISTER(DelayedMover) { LANTERN_FIELD(anim); }
LANTERN_REGISTER(EzhMainController) {
  LANTERN_FIELD(liveEzh);
  LANTERN_FIELD(desthEzh);
  LANTERN_FIELD(onTriggerEnterEvent);
}
LANTERN_REGISTER(PikiController) {}
LANTERN_REGISTER(CubeController) {}
LANTERN_REGISTER(ZatvorController) {
  LANTERN_FIELD(wall);
  LANTERN_FIELD(animator);
  LANTERN_FIELD(open);
}
LANTERN_REGISTER(LucControl) {
  LANTERN_FIELD(animator);
  LANTERN_FIELD(open);
}

namespace {

// The piece of the same run entered: the collider rides the piece's body.
bool is_piece(const GameObject* self, Collider2D* other) {
  if (!same_arena(self, other->game_object())) return false;
  if (other->game_object()->get_component<KeyController>()) return true;
  // A collider may have no body, so null is checked before the key lookup.
  Rigidbody2D* body = other->attached_rigidbody();
  return body && body->game_object()->get_component<KeyController>();
}

}  // namespace

void EzhHeadConroller::on_trigger_enter(Collider2D* other) { onTriggerEnter.invoke(Argument::of(other)); }

// ---- delayed movers ----

void DelayedMover::start() { start_routine(StartMoving()); }

Routine DelayedMover::StartMoving() {
  // Each mover draws its own delay of 0 to 2 seconds, so movers started together drift out of
  // step.
  co_await seconds(world().random().range(0.0f, 2.0f));
  if (!anim) anim.reset(game_object()->get_component<StateMachine>());
  if (anim) anim->set_bool(parameter(), true);
  else missing_machine();
}

void EzhMainController::missing_machine() { NullChecker::ComponetCheck(anim, game_object()); }

// ---- hedgehog ----

void EzhMainController::awake() {
  if (!onTriggerEnterEvent) return;
  // Remembers the source subscribed to, so on_destroy unsubscribes there; the listener captures
  // this and must not outlive it.
  listened_ = onTriggerEnterEvent;
  listener_ = onTriggerEnterEvent->onTriggerEnter.add_listener([this](const Argument& a) {
    // A payload that is not a collider casts to null, which HeadContact ignores.
    HeadContact(dynamic_cast<Collider2D*>(a.object.get()));
  });
}

void EzhMainController::on_destroy() {
  if (listened_) listened_->onTriggerEnter.remove_listener(listener_);
}

void EzhMainController::HeadContact(Collider2D* other) {
  if (!other || other->tag() != "Bullet" || !same_arena(game_object(), other->game_object())) return;
  // Placed at the head before being activated, so it never shows at its old position.
  if (desthEzh && onTriggerEnterEvent) desthEzh->set_position(onTriggerEnterEvent->game_object()->position());
  if (liveEzh) liveEzh->set_active(false);
  if (desthEzh) desthEzh->set_active(true);
}

// ---- shutter and hatch ----

void ZatvorController::awake() {
  if (wall) wall->set_active(false);
}

void ZatvorController::on_trigger_enter(Collider2D* other) {
  // The open flag latches: later pieces return here.
  if (open || !is_piece(game_object(), other)) return;
  open = true;
  if (wall) wall->set_active(true);
  if (animator) animator->set_bool("Active", true);
}

void LucControl::on_trigger_enter(Collider2D* other) {
  if (open || !is_piece(game_object(), other)) return;
  open = true;
  if (animator) animator->set_bool("Open", true);
}

}  // namespace lantern::Main
