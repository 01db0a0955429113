/*
 * Switches a component on and off and gives it timed work. Routines and delayed calls are held by
 * the world; the methods here check that the component may use them and pass it along as their
 * owner. GameObject::attach sets owner_ and world_ together, so a test of owner_ also tells
 * whether world() may be used.
 */
#include "platform/engine/component.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(Component) {
  LANTERN_OP(set_enabled);
  t.op("StopAllCoroutines", &Component::stop_all_routines);
  t.op("CancelInvoke", &Component::cancel_invoke);
}

Component::Component() = default;
Component::~Component() {
  // Normally taken off the world's lists as its destruction began.
  if (world_ && kind_list_ >= 0) world_->unlist_by_kind(this);
  // Does not go through world_, so it also serves a component that was never attached.
  RoutineScheduler::release_owner(this);
}
// A copy carries the designer values only; it joins a world when attached.
Component::Component(const Component& o) : Object(o), enabled_(o.enabled_), phases_(o.phases_) {}

bool Component::is_active_and_enabled() const {
  return enabled_ && owner_ && owner_->active_in_hierarchy() && !destroying_;
}

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Before attachment and during teardown only the flag changes.
  if (!owner_ || destroying_) return;
  if (e) {
    if (owner_->active_in_hierarchy()) world().activate(this);
  } else {
    world().deactivate(this);
  }
}

RoutineHandle Component::start_routine(Routine r) {
  if (!owner_ || !owner_->active_in_hierarchy() || destroying_) {
    log::error("Coroutine couldn't be started because the game object '{0}' is inactive!",
               owner_ ? owner_->name() : std::string("?"));
    return {};
  }
  return world().routines().start(this, std::move(r));
}

void Component::stop_routine(const RoutineHandle& h) {
  // A handle without an entry, or of another component's routine, is ignored.
  if (auto e = h.entry(); e && e->owner == this && owner_) world().routines().stop(h);
}

void Component::stop_all_routines() {
  if (owner_) world().routines().stop_all(this);
}

void Component::invoke(std::string_view operation, float delay_seconds) {
  if (owner_) world().invoke(this, operation, delay_seconds);
}

void Component::cancel_invoke() {
  if (owner_) world().cancel_invokes(this);
}

bool Component::is_invoking() const { return owner_ && world().is_invoking(this); }

bool Component::keep_first_across_scenes(HandleBase& slot) {
  // The holder may call this again and still gets true, since only a different object in the slot
  // counts as the first.
  if (Object* first = slot.get_object(); first && first != this) {
    world().destroy(game_object());
    return false;
  }
  slot.reset_object(this);
  world().dont_destroy_on_load(game_object());
  return true;
}

}  // namespace lantern
