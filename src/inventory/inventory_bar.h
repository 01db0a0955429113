#pragma once
// The inventory bar: one icon per item, the slide in and out with its watch,
// the drag start on an icon and the presentation of newly gained items.
#include <memory>
#include <vector>

#include "inventory/item.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class Image;
class PlayerInventory;
class StateMachine;
class ItemDrag;

class UIItem : public Component, public IPointerDownHandler, public IPointerClickHandler {
  LANTERN_TYPE(UIItem, Component)

 public:
  const std::shared_ptr<Item>& GetItem() const { return _Item; }
  Image* GetImage();
  void Init(std::shared_ptr<Item> newItem, ItemDrag* touchController);
  void Hide();    // transparent: the drag image carries the item meanwhile
  void Appear();

  void on_pointer_down(PointerEventData& e) override;
  void on_pointer_click(PointerEventData& e) override;

  std::shared_ptr<Item> _Item;
  Handle<Image> _Image;
  Handle<ItemDrag> _TouchController;
  float lastTimeClick = 0;
};

class InventoryChecker : public Component {
  LANTERN_TYPE(InventoryChecker, Component)

 public:
  UIItem* Add(std::shared_ptr<Item> item, bool showItemShower);
  void AddAndShow(std::shared_ptr<Item> item) { Add(std::move(item), true); }
  void Remove(UIItem* child);
  void Remove(std::shared_ptr<Item> item);  // the first icon showing that very item
  // Icons for items that have none, and away with icons of items gone.
  void Check(bool isShowChanges);
  void CheckWithChanges() { Check(true); }
  PlayerInventory* PlayerItems();
  // The icons still alive, in the order they were added.
  std::vector<UIItem*> Childs();

  void start() override;

  Handle<GameObject> _OriginChild;
  std::vector<Handle<UIItem>> _Childs;
  Handle<ItemDrag> _TouchController;
  Handle<PlayerInventory> _PlayerItems;
  Handle<GameObject> _ItemShowerNewTemplate;

 private:
  Routine WaitForInventory();
};

class InventoryState : public Component {
  LANTERN_TYPE(InventoryState, Component)

 public:
  void Appear();
  void MobileAppear();
  void Disappear();
  void Show();
  void StartMonitoring();
  void StopMonitoring();
  void SetIsShowItem(bool value);
  bool IsShowItem() const { return _isShowItem; }
  bool IsActive() const { return _IsActive; }
  int ShowCount() const { return isShowCount; }

  void start() override;

  float _DistanceToAppear = 0.125f;
  Event onOpenInventar;
  Event onCloseInventar;
  Handle<StateMachine> _Animator;

 private:
  void play(const char* state);
  void add_holder();
  void remove_holder();
  Routine Monitoring();

  RoutineHandle _Monitoring;
  bool _IsActive = false;
  bool _isShowItem = false;
  int isShowCount = 0;
};

class NewItemShower : public Component {
  LANTERN_TYPE(NewItemShower, Component)

 public:
  void Show(UIItem* newItem);
  void EnableItemAndDestroy();
  UIItem* NewItem() const { return _NewItem.get(); }

  void start() override;

  Handle<StateMachine> _Animator;
  Handle<Image> _Image;
  Event onDestroyEvent;

 private:
  Routine ShowLater();
  Handle<UIItem> _NewItem;
};

// Shows an item's sprite on an image at its native size divided by `divisor`.
void show_item_sprite(Image& image, const Item& item, float divisor);

}  // namespace lantern
