/*
 * Holds lists of items, with the player's inventory as a special list tied to the progress record.
 * Most operations reach the list through the virtual Items(), so the first touch of a
 * PlayerInventory fills it from the saved asset names before anything is compared or added.
 * AddItem and RemoveItem change the list in memory, raise the events and report to analytics.
 * UpdateInventory is the separate step that writes the names back, autosaves and redraws the bar,
 * so it has to follow changes that should last.
 */
#include "inventory/item_container.h"

#include <algorithm>

#include "contracts/analytics.h"
#include "core/game_progress_manager.h"
#include "inventory/inventory_bar.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(ItemContainer) {
  LANTERN_FIELD(_Items);
  LANTERN_FIELD(onAdding);
  LANTERN_FIELD(onRemove);
  LANTERN_OP(AddItem);
  LANTERN_OP(RemoveItem);
  LANTERN_OP(AddItemFromAssets);
  LANTERN_OP(CheckItem);
  // A designer call carries one value, so the list operations take a list of one.
  t.op("CheckItems", Argument::Kind::Asset, [](ItemContainer& c, const Argument& a) {
    c.CheckItems({std::dynamic_pointer_cast<Item>(a.asset)});
  });
  t.op("AddItems", Argument::Kind::Asset, [](ItemContainer& c, const Argument& a) {
    c.AddItems({std::dynamic_pointer_cast<Item>(a.asset)});
  });
  t.op("AddItemsFromAssets", Argument::Kind::Text,
       [](ItemContainer& c, const Argument& a) { c.AddItemsFromAssets({a.s}); });
}

LANTERN_REGISTER(PlayerInventory) {
  LANTERN_FIELD(_IsInited);
  LANTERN_FIELD(inventoryChecker);
  LANTERN_OP(UpdateInventory);
}

// The name "lamp" is looked up as "Items/lamp". Existence is tested before the load, so an unknown
// name, like a missing running content, gives null.
std::shared_ptr<Item> load_item_asset(const std::string& itemName) {
  Content* content = Content::running();
  if (!content) return nullptr;
  const std::string path = "Items/" + itemName;
  if (!content->resource_exists(path)) return nullptr;
  return content->asset_as<Item>(path);
}

std::shared_ptr<Item> ItemContainer::At(int index) {
  auto& items = Items();
  // With 3 items, 0 to 2 are valid, while -1 and 3 end here.
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
    log::error("ItemContainer: index {0} is out of range ({1} items)", index, items.size());
    return nullptr;
  }
  return items[static_cast<std::size_t>(index)];
}

bool ItemContainer::CheckItem(const std::shared_ptr<Item>& item) {
  for (auto& i : Items())
    if (Item::SameAssetName(i.get(), item.get())) return true;
  return false;
}

bool ItemContainer::CheckItems(const std::vector<std::shared_ptr<Item>>& items) {
  // An empty list counts as fully present, and the search stops at the first missing item.
  return std::all_of(items.begin(), items.end(), [this](const std::shared_ptr<Item>& i) { return CheckItem(i); });
}

// A null or duplicate item leaves silently: no event, log line or report.
void ItemContainer::AddItem(std::shared_ptr<Item> item) {
  if (!item) return;
  auto& items = Items();
  for (auto& i : items)
    if (item->Equals(i.get())) return;
  items.push_back(item);
  // The item is already in the list here, so listeners find it there. The by-value parameter keeps
  // it alive for the lines below even if a listener removes it.
  onAdding.invoke();
  log::info("AddItem >: {0} added!", item->name());
  world().get<Analytics>().OnAddingItemAnalitic(*item);
}

void ItemContainer::AddItems(const std::vector<std::shared_ptr<Item>>& items, bool log_call) {
  if (log_call) log::info("Function -> ADD ITEMS");
  for (auto& i : items) AddItem(i);
  // This comes on top of the event AddItem raises per accepted item: two new items raise onAdding
  // three times, two duplicates once.
  if (!items.empty()) onAdding.invoke();
}

// The pointer is taken by value, so the item outlives the erasing of its own list entry and can
// still be reported. Null removes nothing and is not reported.
void ItemContainer::RemoveItem(std::shared_ptr<Item> item) {
  auto& items = Items();
  if (item)
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::shared_ptr<Item>& i) { return Item::SameItemName(i.get(), item.get()); }),
                items.end());
  onRemove.invoke();
  if (item) world().get<Analytics>().OnRemoveItemAnalitic(*item);
}

void ItemContainer::AddItemFromAssets(std::string itemName) {
  // Appends to _Items itself because PlayerInventory::Items() calls this while it is filling that
  // list.
  if (auto item = load_item_asset(itemName)) _Items.push_back(std::move(item));
  else log::warning("Loading: " + itemName + " not found!");
}

void ItemContainer::AddItemsFromAssets(const std::vector<std::string>& itemNames) {
  for (auto& n : itemNames) AddItemFromAssets(n);
}

std::vector<std::shared_ptr<Item>>& PlayerInventory::Items() {
  GameProgressManager* gpm = GameProgressManager::Manager();
  // In developer mode the designer's list is used as it stands and the record is not read.
  if (gpm && gpm->IsDev) return _Items;
  if (!_IsInited) {
    // Set before the fill, so a nested Items() call returns the list instead of starting the
    // restore again.
    _IsInited = true;
    _Items.clear();
    if (gpm) {
      std::vector<std::string> names;
      if (auto& saved = gpm->PlayerData().Inventory)
        for (auto& n : *saved)
          if (n) names.push_back(*n);
      AddItemsFromAssets(names);
    }
  }
  return _Items;
}

InventoryChecker* PlayerInventory::GetInventoryChecker() {
  if (!inventoryChecker) inventoryChecker.reset(world().find_object_of_type<InventoryChecker>());
  return inventoryChecker.get();
}

void PlayerInventory::UpdateInventory() {
  std::vector<SaveText> names;
  // The names are gathered before the record is overwritten, since this Items() call may be the
  // first one and still need the old record.
  for (auto& i : Items())
    if (i) names.emplace_back(i->name());
  if (GameProgressManager* gpm = GameProgressManager::Manager()) {
    gpm->PlayerData().Inventory = std::move(names);
    gpm->AutoSave();
  }
  if (InventoryChecker* bar = GetInventoryChecker()) bar->Check(true);
}

}  // namespace lantern
