#pragma once
// Size wishes of a UI element for the layout that arranges its parent's
// children. Values below 0 mean "no wish".
#include "platform/engine/component.h"

namespace lantern {

class LayoutElement : public Component {
  LANTERN_TYPE(LayoutElement, Component)

 public:
  float preferred_width() const { return preferred_width_; }
  void set_preferred_width(float w) { preferred_width_ = w; }
  float preferred_height() const { return preferred_height_; }
  void set_preferred_height(float h) { preferred_height_ = h; }

  // Designer fields.
  bool ignore_layout_ = false;
  float min_width_ = -1;
  float min_height_ = -1;
  float preferred_width_ = -1;
  float preferred_height_ = -1;
  float flexible_width_ = -1;
  float flexible_height_ = -1;
};

}  // namespace lantern
