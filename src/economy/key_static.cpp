/*
 * Resolves the hub for a given world, or for the running one, throwing when none is running.
 */
#include "economy/key_static.h"

#include <stdexcept>

#include "platform/engine/world.h"

namespace lantern {

KeyStatic& KeyStatic::of(World& w) { return w.attachment<KeyStatic>(); }

KeyStatic& KeyStatic::Get() {
  World* w = World::running();
  if (!w) throw std::logic_error("KeyStatic: no world is running");
  return of(*w);
}

}  // namespace lantern
