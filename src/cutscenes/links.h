#pragma once
// What the progress and cut-scene components ask of subsystems built beside
// them. Each is an interface the other subsystem's component also derives
// from; the components here find it in the loaded scenes by that interface.
// Until one exists, the calls are skipped. (The scene ids come through
// SceneSwitching in core/core_links.h: current_scene_id, last_scene_id.)
#include <string>

#include "platform/engine/world.h"

namespace lantern {

class MapPoint;

// Implemented by TouchController (pointer and touch routing): the queue
// switches routing off while a non-looping cut-scene plays.
class PointerRoutingSwitch {
 public:
  virtual ~PointerRoutingSwitch() = default;
  virtual bool routing_enabled() const = 0;
  virtual void set_routing_enabled(bool on) = 0;
};

// Implemented by CharacterMovement (character movement and set-up): placed
// after the entry cut-scene; the ambient clips wait while it stands on a
// given way-point.
class CharacterPlacement {
 public:
  virtual ~CharacterPlacement() = default;
  virtual void StartInitPlayer() = 0;
  // The point walked to or stood on; null when none.
  virtual MapPoint* placement_point() const = 0;
};

// The first enabled component in the loaded scenes that implements `I`, and
// the interface itself while that component lives.
template <class I>
Handle<Component> find_linked(World& w) {
  Component* found = nullptr;
  w.visit_components(false, [&](Component& c) {
    if (dynamic_cast<I*>(&c)) found = &c;
    return found == nullptr;
  });
  return Handle<Component>(found);
}
template <class I>
I* linked(const Handle<Component>& h) {
  return dynamic_cast<I*>(h.get());
}

}  // namespace lantern
