/*
 * Raises designer-wired calls and run-time listeners. Each persistent call is resolved anew when
 * the event is raised: its target is found first, then the operation by name on the target's type,
 * so a call follows what exists at that moment.
 */
#include "platform/engine/event.h"

#include "platform/engine/asset.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

int Event::add_listener(Listener l) {
  const int id = next_id_++;
  listeners_.emplace_back(id, std::make_shared<Listener>(std::move(l)));
  return id;
}

int Event::add_listener(std::function<void()> l) {
  return add_listener(Listener([l = std::move(l)](const Argument&) { l(); }));
}

void Event::remove_listener(int id) {
  std::erase_if(listeners_, [&](auto& p) { return p.first == id; });
}

void Event::invoke(const Argument& value) const {
  for (std::size_t i = 0; i < calls_.size(); ++i) run_persistent_call(calls_[i], value);
  if (listeners_.empty()) return;
  // A listener may add or remove listeners (or destroy the event's owner).
  auto snapshot = listeners_;
  // The copy shares ownership of each function, so one that removes itself stays alive while it
  // runs. A listener removed during the round is still called; one added waits for the next.
  for (auto& [id, fn] : snapshot) (*fn)(value);
}

Object* resolve_call_target(const PersistentCall& c, const OperationInfo** op) {
  Object* self = nullptr;
  if (c.asset_target) {
    self = c.asset_target.get();
  } else if (Object* t = c.target.get()) {
    // A target that is not a GameObject is called directly and the component name is ignored.
    auto* go = dynamic_cast<GameObject*>(t);
    if (!go || c.component.empty() || c.component == "GameObject") {
      self = t;
    } else {
      const TypeInfo* type = registry::find(c.component);
      self = type ? go->get_component(*type) : nullptr;
    }
  }
  // op is written only when a target was found, so callers set it to null beforehand.
  if (self && op) *op = self->type().op(c.operation);
  return self;
}

bool run_persistent_call(const PersistentCall& c, const Argument& raised) {
  const OperationInfo* op = nullptr;
  Object* self = resolve_call_target(c, &op);
  if (!self) return false;  // a destroyed or missing target: nothing to call, as designers expect
  if (!op) {
    log::error("Event call: {0} has no operation '{1}'", self->type().name, c.operation);
    return false;
  }
  op->call(*self, c.use_event_value ? raised : c.argument);
  return true;
}

}  // namespace lantern
