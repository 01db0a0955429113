#pragma once
// Keyed values: a curve that drives one number on a scene object, found by a
// path below the animated object, a component type and a property name.
//
//   { "path": "Lid", "component": "SpriteRenderer", "property": "color.a",
//     "curve": { "keys": [ { "time": 0, "value": 1 }, { "time": 0.5, "value": 0 } ] } }
//
// Properties are registry fields of kind bool, int, float, double, or one
// part of a vector or colour ("offset.x", "color.a"), written through the
// field's setter where it has one; the pseudo component
// "Transform" offers "localPosition.x|y|z", "localEulerAngles.x|y|z" and
// "localScale.x|y|z", "GameObject" offers "active", any component "enabled".
#include <string>

#include "platform/anim/curve.h"
#include "platform/engine/object.h"

namespace lantern {

class GameObject;
class Component;
struct FieldInfo;

struct PropertyTrack {
  LANTERN_STRUCT(PropertyTrack)
  std::string path;
  std::string component;
  std::string property;
  Curve curve;
};

// A resolved property. It remembers the value it found when bound, so the
// owner can put the scene back as it was.
class PropertyBinding {
 public:
  // Resolves `t` below `root`; an unusable track is logged and yields an
  // invalid binding (which ignores writes).
  static PropertyBinding bind(GameObject& root, const PropertyTrack& t);
  bool valid() const;
  float get() const;
  void set(float v) const;
  void restore() const { set(original_); }
  float original() const { return original_; }

 private:
  enum class Target { None, Field, Position, Euler, Scale, Active, Enabled };
  Target target_ = Target::None;
  Handle<GameObject> object_;
  Handle<Component> component_;
  const FieldInfo* field_ = nullptr;
  int part_ = -1;  // vector / colour component, -1 for the whole value
  float original_ = 0;
};

}  // namespace lantern
