#pragma once
// The item-information pop-up, the shake-and-vanish effect and the extra
// objects attached to the character for item animations.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inventory/item.h"
#include "platform/engine/component.h"

namespace lantern {

class Image;
class LayerChecker;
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

class ExtraObjectsAdder : public Component, public ExtraObjects {
  LANTERN_TYPE(ExtraObjectsAdder, Component)

 public:
  // The first object named `name` among this object and all its descendants
  // (inactive ones too), in hierarchy order.
  GameObject* FindChild(const std::string& name) const;
  void AddExtraObjects(const std::string& parentName, const std::vector<Handle<GameObject>>& extraObjects) override;
  void RemoveExtraObjects(const std::vector<Handle<GameObject>>& extraObjects) override;
  void RemoveUnnecessary(const std::vector<AnimationExtraObjects>& data);
  void RemoveUnnecessary(const ItemAnimationData& data) override;
  void ClearAllExtra();
  // The created objects still alive, in creation order.
  std::vector<GameObject*> ExtraObjects() const;

  Handle<LayerChecker> _LayerChecker;  // optional

 private:
  void remove_unwanted(const std::function<bool(const std::string&)>& wanted);
  std::vector<Handle<GameObject>> _ExtraObjects;
};

}  // namespace lantern
