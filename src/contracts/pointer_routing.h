#pragma once
// The scene's pointer routing (provided by the interaction floor). Switching
// its component off is the game's input lock, which the character takes while
// it walks to an object.
namespace lantern {

class Component;

class PointerRouting {
 public:
  virtual ~PointerRouting() = default;
  // The component whose enabled flag is the lock; null while none exists.
  virtual Component* routing_component() { return nullptr; }
};

}  // namespace lantern
