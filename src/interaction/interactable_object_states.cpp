/*
 * Lets the object's StatesChecker choose, for each offered item, the event and clip that the
 * inherited Interact() will use.
 */
#include "interaction/interactable_object_states.h"

#include "inventory/item.h"
#include "platform/engine/game_object.h"
#include "progress/states.h"

namespace lantern {

LANTERN_REGISTER(InteractableObjectStates) { LANTERN_FIELD(Checker); }

void InteractableObjectStates::start() {
  if (!Checker) Checker.reset(game_object()->get_component<StatesChecker>());
}

bool InteractableObjectStates::Check(const std::shared_ptr<Item>& item) {
  StatesMatch m = Checker ? Checker->GetValues(item.get()) : StatesMatch{};
  // Overwritten even on refusal, so no earlier match lingers.
  _InteractEvent = m.event ? *m.event : Event();
  _TimelineAsset = m.clip;
  return m.event && m.clip;
}

}  // namespace lantern
