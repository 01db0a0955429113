#pragma once
// Values copied from a parent UI element to the like elements below it, so a
// menu fades or stops taking the pointer as one piece.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/ui/graphic.h"

namespace lantern {

template <class T>
class ValueSetterToChilds : public Component {
 public:
  Handle<T> _ParentComponent;
  // Every T on this object and below it, inactive ones included, taken at start.
  std::vector<Handle<T>> _ChildComponents;

  virtual void UpdateValues() {}
  virtual bool CheckChanges() { return false; }

  void start() override {
    _ChildComponents.clear();
    for (T* c : game_object()->template get_components_in_children<T>(true)) _ChildComponents.emplace_back(c);
  }
  void update() override {
    if (CheckChanges()) UpdateValues();
  }
};

class ImageValueSetter : public ValueSetterToChilds<Image> {
  LANTERN_TYPE(ImageValueSetter, Component)

 public:
  Color _LastColor{0, 0, 0, 0};
  bool _LastRaycastState = false;

  void UpdateValues() override;
  bool CheckChanges() override;
};

}  // namespace lantern
