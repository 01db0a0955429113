/*
 * Lets the player combine two inventory items by dropping one icon on another, and reacts to what
 * the inventory holds. ItemComparer remembers the dragged icon at the press and tries the icons
 * under the pointer at the release. ItemMonitor compares the inventory with the items it has
 * already seen on each update and raises the events of newly gained targets. CheckItemController
 * answers a single presence question with one of two events.
 */
#include "inventory/item_use.h"

#include <algorithm>

#include "inventory/inventory_bar.h"
#include "inventory/item_container.h"
#include "inventory/item_drag.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"

namespace lantern {

LANTERN_REGISTER(ItemComparer) {
  LANTERN_FIELD(_PlayerInventory);
  LANTERN_FIELD(_TouchController);
  LANTERN_FIELD(_InventoryChecker);
}

LANTERN_REGISTER(ItemMonitor) {
  LANTERN_FIELD(_Targets);
  LANTERN_FIELD(_Events);
}

LANTERN_REGISTER(CheckItemController) {
  LANTERN_FIELD(itemController);
  LANTERN_FIELD(item);
  LANTERN_FIELD(checkSucces);
  LANTERN_FIELD(checkError);
  LANTERN_OP(CheckInvoke);
}

LANTERN_REGISTER(NoReactionItem) {}

// ---- ItemComparer ----

void ItemComparer::start() {
  // Handles bound by a designer are kept; the scene is searched only for the empty ones.
  if (!_PlayerInventory) _PlayerInventory.reset(world().find_object_of_type<PlayerInventory>());
  if (!_TouchController) _TouchController.reset(world().find_object_of_type<ItemDrag>());
  if (!_InventoryChecker) _InventoryChecker.reset(world().find_object_of_type<InventoryChecker>());
}

void ItemComparer::update() {
  Input& in = Input::of(world());
  ItemDrag* tc = _TouchController.get();
  if (in.button_down(0) && tc && tc->GetDraggingItem()) {
    log::info("SET START COMPARE");
    // Remembered at the press, so the release does not depend on the drag still naming its icon.
    _draggingItem.reset(tc->GetDraggingItem());
    remembering_ = true;
  }
  if (!remembering_ || !in.button_up(0)) return;
  log::info("START CHECK COMPARE");
  if (UIItem* dragged = _draggingItem.get()) {
    // Hits without a UIItem are passed over, and a pair that does not combine lets the search go
    // on to the next hit. The first success ends it, so one drop makes at most one combination.
    for (const RaycastResult& r : EventSystem::of(world()).raycast_ui(in.pointer_position())) {
      UIItem* target = r.object ? r.object->get_component<UIItem>() : nullptr;
      if (target && TryCompare(target->GetItem(), dragged->GetItem())) break;
    }
  }
  _draggingItem.reset();
  remembering_ = false;
}

bool ItemComparer::TryCompare(const std::shared_ptr<Item>& item1, const std::shared_ptr<Item>& item2) {
  log::info("Try Compare: {0}, {1} ", item_text(item1.get()), item_text(item2.get()));
  PlayerInventory* inventory = _PlayerInventory.get();
  if (!inventory || !item1 || !item2) return false;
  // Both items must still be in the inventory by asset name, or nothing is consumed.
  if (!inventory->CheckItem(item1) || !inventory->CheckItem(item2)) return false;
  std::shared_ptr<Item> result = item2->Compare(item1);
  if (!result) return false;
  log::info("COMPARE!!! ");
  // Both parts go before the result comes in. Otherwise a result equal to a part would be refused
  // as a duplicate, or removed along with a part of the same _Name.
  inventory->RemoveItem(item2);
  inventory->RemoveItem(item1);
  inventory->AddItem(result);
  if (InventoryChecker* bar = _InventoryChecker.get()) bar->Check(false);
  return true;
}

// ---- ItemMonitor ----

void ItemMonitor::start() {
  _playerInventory.reset(world().find_object_of_type<PlayerInventory>());
  start_routine(Begin());
}

// Takes the starting contents as already seen after two frames, so items held by then raise
// nothing. watching_ is set last, which keeps update() idle until that list exists.
Routine ItemMonitor::Begin() {
  co_await next_frame();
  co_await next_frame();
  if (!_playerInventory) _playerInventory.reset(world().find_object_of_type<PlayerInventory>());
  if (PlayerInventory* inv = _playerInventory.get()) _lastCheck = inv->Items();
  watching_ = true;
}

void ItemMonitor::update() {
  PlayerInventory* inv = _playerInventory.get();
  if (!watching_ || !inv) return;
  std::vector<std::shared_ptr<Item>> fresh;
  for (auto& i : inv->Items()) {
    if (!i) continue;
    const bool seen = std::any_of(_lastCheck.begin(), _lastCheck.end(), [&](const std::shared_ptr<Item>& s) { return i->Equals(s.get()); });
    if (!seen) fresh.push_back(i);
  }
  if (fresh.empty()) return;
  for (std::size_t t = 0; t < _Targets.size(); ++t) {
    // Targets and events pair by index: gaining _Targets[1] raises _Events[1], and a target beyond
    // the end of _Events raises nothing.
    const bool gained = std::any_of(fresh.begin(), fresh.end(), [&](const std::shared_ptr<Item>& f) { return f->Equals(_Targets[t].get()); });
    if (gained && t < _Events.size()) _Events[t].invoke();
  }
  // The seen list only grows, so an item that is removed and gained again does not raise its event
  // twice.
  _lastCheck.insert(_lastCheck.end(), fresh.begin(), fresh.end());
}

// ---- CheckItemController ----

void CheckItemController::CheckInvoke() {
  ItemContainer* c = itemController.get();
  // A missing container counts as a failed check.
  if (c && c->CheckItem(item)) checkSucces.invoke();
  else checkError.invoke();
}

}  // namespace lantern
