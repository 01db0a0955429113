#pragma once
// What the character asks of subsystems that are built later: the object it
// walks to and uses, pointer routing, colour filters, the inventory's props
// for item animations, the scene's shooting figures and the key wallet.
// Components of those subsystems implement the interfaces; until they exist
// nothing implements them and the character goes without.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace lantern {

class Collider2D;
class GameObject;
class MapPoint;
class PlayerSide;

// Something the character walks to and then uses.
class InteractTarget {
 public:
  virtual ~InteractTarget() = default;
  // It has a way-point of its own.
  virtual bool IsPointed() const = 0;
  virtual MapPoint* Point() const = 0;
  virtual void Interact() = 0;
};

// Marks the scene's pointer-routing component, which the character switches
// off while it walks to an object.
class PointerRouting {
 public:
  virtual ~PointerRouting() = default;
};

// A colour filter over a group of sprites.
class TintFilter {
 public:
  virtual ~TintFilter() = default;
  virtual Color filter_color() const = 0;
  virtual void set_filter_color(Color c) = 0;
};

// An item animation played on the character: props from `NecesseryObjects[i]`
// go onto the child named `ObjectsPath[i]`.
struct ItemAnimationData {
  std::vector<std::string> ObjectsPath;
  std::vector<std::vector<Handle<GameObject>>> NecesseryObjects;
  std::string AnimName;
  std::shared_ptr<PlayerSide> Side;
};

// Attaches and removes the props of item animations.
class ExtraObjects {
 public:
  virtual ~ExtraObjects() = default;
  // Removes the props named in no entry of `data`.
  virtual void RemoveUnnecessary(const ItemAnimationData& data) = 0;
  virtual void AddExtraObjects(const std::string& parentName, const std::vector<Handle<GameObject>>& extraObjects) = 0;
  virtual void RemoveExtraObjects(const std::vector<Handle<GameObject>>& extraObjects) = 0;
};

// The scene's shooting figures, which a turning head waits for.
class ShooterState {
 public:
  virtual ~ShooterState() = default;
  virtual bool IsStopped() const = 0;
};

// The key wallet: its balance and its debt reminder.
class KeyWalletLink {
 public:
  virtual ~KeyWalletLink() = default;
  virtual int Count() const { return 0; }
  virtual void RaiseDebt() {}
};

struct CharacterLinks {
  KeyWalletLink* wallet;
};

// Never holds a null member: reset_character_links() puts the stand-ins back.
CharacterLinks& character_links();
void reset_character_links();

// Whether the collider's object carries a tag containing `what` (zones and
// the character are told apart by tags such as "PerspectiveSlower", "Player").
bool tag_contains(const Collider2D* c, std::string_view what);

// The first component of the loaded scenes (inactive objects included when
// asked) that offers the interface I.
template <class I>
I* find_link(const World& w, bool include_inactive = false) {
  I* found = nullptr;
  w.visit_components(include_inactive, [&](Component& c) {
    found = dynamic_cast<I*>(&c);
    return found == nullptr;
  });
  return found;
}

}  // namespace lantern
