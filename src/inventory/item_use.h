#pragma once
// Using items on each other and watching the inventory's content.
#include <memory>
#include <vector>

#include "inventory/item.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class InventoryChecker;
class ItemContainer;
class ItemDrag;
class PlayerInventory;
class UIItem;

// Combines the dragged item with the icon it is dropped on.
class ItemComparer : public Component {
  LANTERN_TYPE(ItemComparer, Component)

 public:
  // item1: the item dropped on; item2: the dragged one, which decides.
  bool TryCompare(const std::shared_ptr<Item>& item1, const std::shared_ptr<Item>& item2);

  void start() override;
  void update() override;

  Handle<PlayerInventory> _PlayerInventory;
  Handle<ItemDrag> _TouchController;
  Handle<InventoryChecker> _InventoryChecker;

 private:
  Handle<UIItem> _draggingItem;
  bool remembering_ = false;
};

// Raises _Events[i] the first time _Targets[i] is gained after the scene opened.
class ItemMonitor : public Component {
  LANTERN_TYPE(ItemMonitor, Component)

 public:
  void start() override;
  void update() override;

  std::vector<std::shared_ptr<Item>> _Targets;
  std::vector<Event> _Events;

 private:
  Routine Begin();
  Handle<PlayerInventory> _playerInventory;
  std::vector<std::shared_ptr<Item>> _lastCheck;
  bool watching_ = false;
};

class CheckItemController : public Component {
  LANTERN_TYPE(CheckItemController, Component)

 public:
  void CheckInvoke();

  Handle<ItemContainer> itemController;
  std::shared_ptr<Item> item;
  Event checkSucces;
  Event checkError;
};

// Keeps an object out of the usable-object ring.
class NoReactionItem : public Component {
  LANTERN_TYPE(NoReactionItem, Component)
};

}  // namespace lantern
