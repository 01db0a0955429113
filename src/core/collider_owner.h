#pragma once
// Trigger hooks receive the other collider; which scene object it belongs to
// is the physics layer's knowledge. The game reads it through this one call,
// which the physics side installs; until then a contact names no object.
namespace lantern {

class Collider2D;
class GameObject;

using ColliderOwnerFn = GameObject* (*)(Collider2D* collider);
void set_collider_owner(ColliderOwnerFn fn);
// The collider's scene object; null for no collider or no installed lookup.
GameObject* collider_owner(Collider2D* collider);

}  // namespace lantern
