/*
 * Tests handles for missing objects and logs what is absent, returning a bool so that the caller
 * decides whether to go on.
 */
#include "core/null_checker.h"

#include "platform/engine/game_object.h"
#include "platform/store/log.h"

namespace lantern {

bool NullChecker::Check(std::span<const HandleBase> objects) {
  // An empty span passes; with two missing handles in the span, only the first is logged.
  for (const HandleBase& o : objects) {
    if (o) continue;
    log::exception("ArgumentNullException: An object in the Check method is null. (Parameter 'obj')");
    return false;
  }
  return true;
}

bool NullChecker::component_present(const HandleBase& component, const TypeInfo& type, const GameObject* owner) {
  if (component) return true;
  if (owner) log::error("Component of type {0} is missing on the object {1}.", type.name, owner->name());
  else log::error("Component of type {0} is missing.", type.name);
  return false;
}

}  // namespace lantern
