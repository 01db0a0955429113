/*
 * Keeps one process-wide function pointer, null until installed, and passes non-null colliders
 * through it to find their scene objects.
 */
#include "core/collider_owner.h"

namespace lantern {
namespace {
ColliderOwnerFn& owner_fn() {
  static ColliderOwnerFn fn = nullptr;
  return fn;
}
}  // namespace

void set_collider_owner(ColliderOwnerFn fn) { owner_fn() = fn; }

GameObject* collider_owner(Collider2D* collider) {
  return collider && owner_fn() ? owner_fn()(collider) : nullptr;
}

}  // namespace lantern
