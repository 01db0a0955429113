#pragma once
// The item-information pop-up and the shake-and-vanish effect.
#include <memory>
#include <string>
#include <vector>

#include "inventory/item.h"
#include "platform/engine/component.h"

namespace lantern {

class Image;
class StateMachine;

class ItemInfoInstance : public Component {
  LANTERN_TYPE(ItemInfoInstance, Component)

 public:
  // The world's registered one (every world has its own).
  static Handle<ItemInfoInstance>& registered(World& w);
  // The running world's (see World::running); may be null.
  static ItemInfoInstance* Instance();

  void ShowItemInfo(std::shared_ptr<Item> item);
  bool IsOpen() const { return isOpen_; }
  void SetIsOpen(bool v) { isOpen_ = v; }

  void awake() override;
  void on_destroy() override;

  Handle<GameObject> groupInfo;
  Handle<Image> image;
  Handle<Component> title;        // a LocalizeTextTMP; a plain Text shows the key
  Handle<Component> description;
  Handle<StateMachine> animator;

 private:
  bool isOpen_ = false;
};

class ShowItemPopUp : public Component {
  LANTERN_TYPE(ShowItemPopUp, Component)

 public:
  void ShowItem(std::shared_ptr<Item> item);
};

class ItemShake : public Component {
  LANTERN_TYPE(ItemShake, Component)

 public:
  void Shake();

 private:
  Routine ShakeRoutine();
};

}  // namespace lantern
