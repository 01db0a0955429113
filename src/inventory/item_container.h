#pragma once
// Lists of items on scene objects, and the scene's inventory, which is kept
// in the progress record as the items' asset names.
#include <memory>
#include <string>
#include <vector>

#include "inventory/item.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class InventoryChecker;

class ItemContainer : public Component {
  LANTERN_TYPE(ItemContainer, Component)

 public:
  // Created empty on first access.
  virtual std::vector<std::shared_ptr<Item>>& Items() { return _Items; }
  void SetItems(std::vector<std::shared_ptr<Item>> items) { _Items = std::move(items); }

  int Count() { return static_cast<int>(Items().size()); }
  // Null (and a logged error) for an index out of range.
  std::shared_ptr<Item> At(int index);
  std::vector<std::shared_ptr<Item>> GetItems() { return Items(); }

  // Asset-name test.
  bool CheckItem(const std::shared_ptr<Item>& item);
  bool CheckItems(const std::vector<std::shared_ptr<Item>>& items);
  // Refused when an equal item (same class, same _Name) is present.
  void AddItem(std::shared_ptr<Item> item);
  // `log_call` writes the line a list call writes; array calls do not.
  void AddItems(const std::vector<std::shared_ptr<Item>>& items, bool log_call = true);
  // Every entry with the same _Name; onRemove is raised even when none was there.
  void RemoveItem(std::shared_ptr<Item> item);
  // "Items/<name>", appended as it is (no duplicate test, event or report).
  void AddItemFromAssets(std::string itemName);
  void AddItemsFromAssets(const std::vector<std::string>& itemNames);

  // Designer fields.
  std::vector<std::shared_ptr<Item>> _Items;
  Event onAdding;
  Event onRemove;
};

class PlayerInventory : public ItemContainer {
  LANTERN_TYPE(PlayerInventory, ItemContainer)

 public:
  // Outside developer mode, rebuilt from the progress record on first access.
  std::vector<std::shared_ptr<Item>>& Items() override;
  bool IsInited() const { return _IsInited; }
  InventoryChecker* GetInventoryChecker();

  // Writes the items' asset names into the player record, autosaves and
  // refreshes the bar (with presentation of new items).
  void UpdateInventory();

  bool _IsInited = false;
  Handle<InventoryChecker> inventoryChecker;
};

// Looks an item up in the "Items" resource folder of the running content.
std::shared_ptr<Item> load_item_asset(const std::string& itemName);

}  // namespace lantern
