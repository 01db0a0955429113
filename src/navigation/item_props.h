#pragma once
// Item animations played on the character, and the props they put into its
// hands: copies of designer templates hung under named children.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace lantern {

class LayerChecker;
class PlayerSide;

// Props from `NecesseryObjects[i]` go onto the child named `ObjectsPath[i]`.
struct ItemAnimationData {
  std::vector<std::string> ObjectsPath;
  std::vector<std::vector<Handle<GameObject>>> NecesseryObjects;
  std::string AnimName;
  std::shared_ptr<PlayerSide> Side;
};

class ExtraObjectsAdder : public Component {
  LANTERN_TYPE(ExtraObjectsAdder, Component)

 public:
  // The first object named `name` among this object and all its descendants
  // (inactive ones too), in hierarchy order.
  GameObject* FindChild(const std::string& name) const;
  void AddExtraObjects(const std::string& parentName, const std::vector<Handle<GameObject>>& extraObjects);
  void RemoveExtraObjects(const std::vector<Handle<GameObject>>& extraObjects);
  // Removes the props named in no entry of `data`.
  void RemoveUnnecessary(const ItemAnimationData& data);
  void ClearAllExtra();
  // The created objects still alive, in creation order.
  std::vector<GameObject*> ExtraObjects() const;

  Handle<LayerChecker> _LayerChecker;  // optional

 private:
  void remove_unwanted(const std::function<bool(const std::string&)>& wanted);
  std::vector<Handle<GameObject>> _ExtraObjects;
};

}  // namespace lantern
