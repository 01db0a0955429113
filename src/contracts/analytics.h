#pragma once
// Progress reports for the analytics manager; dropped until it exists.
#include <string>

namespace lantern {

class Item;

class Analytics {
 public:
  virtual ~Analytics() = default;
  // Play time: the whole game, and one level (minutes each).
  virtual void CompleteGame(float minutes) {}
  virtual void TimeLevel(float minutes, int level) {}
  // An interactive object was used.
  virtual void InteractiveObjectInvoke(const std::string& objectName) {}
  // The player's inventory gained or lost an item.
  virtual void OnAddingItemAnalitic(const Item& item) {}
  virtual void OnRemoveItemAnalitic(const Item& item) {}
};

}  // namespace lantern
