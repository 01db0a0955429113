#pragma once
// Lays the active children of its element out in a row, left to right, in
// hierarchy order, centred on the row's height. A child's width is its
// LayoutElement's preferred width when it has one (set on the child when
// childControlWidth is on), else its own width. Runs after each frame's
// updates, and on rebuild().
#include "platform/engine/component.h"

namespace lantern {

class HorizontalLayoutGroup : public Component {
  LANTERN_TYPE(HorizontalLayoutGroup, Component)

 public:
  void rebuild();
  void on_enable() override { rebuild(); }
  void late_update() override { rebuild(); }

  // Designer fields.
  float spacing_ = 0;
  float padding_left_ = 0;
  float padding_right_ = 0;
  float padding_top_ = 0;
  float padding_bottom_ = 0;
  bool child_control_width_ = false;
};

}  // namespace lantern
