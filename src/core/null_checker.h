#pragma once
// Checks for missing objects and components, with fixed log messages.
#include <initializer_list>
#include <span>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace lantern {

class GameObject;
struct TypeInfo;

struct NullChecker {
  // True when no element is missing (null or destroyed). At the first missing
  // one: an argument-missing exception record is logged and the rest is not
  // looked at.
  static bool Check(std::span<const HandleBase> objects);
  static bool Check(std::initializer_list<HandleBase> objects) {
    return Check(std::span<const HandleBase>(objects.begin(), objects.size()));
  }

  template <class T>
  static bool ComponetCheck(const Handle<T>& component) {
    return component_present(component, T::static_type(), nullptr);
  }
  template <class T>
  static bool ComponetCheck(const Handle<T>& component, const GameObject* owner) {
    return component_present(component, T::static_type(), owner);
  }

 private:
  static bool component_present(const HandleBase& component, const TypeInfo& type, const GameObject* owner);
};

}  // namespace lantern
