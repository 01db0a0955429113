#pragma once
// The drag of an inventory icon, as the inventory asks for it. Pointer routing
// (TouchController) carries the drag out and uses the items, so the inventory
// names only this and stays below it.
#include "platform/engine/component.h"

namespace lantern {

class UIItem;

class ItemDrag : public Component {
  LANTERN_TYPE(ItemDrag, Component)

 public:
  // The icon being dragged, or null.
  virtual UIItem* GetDraggingItem() const = 0;
  // Registers the icon whose press starts a drag.
  virtual void SetDraggingItem(UIItem* icon) = 0;
};

}  // namespace lantern
