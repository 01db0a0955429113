/*
 * Places the children by walking a running left edge x along the row and anchoring each one to the
 * parent's left-middle point. Inactive, dying and opted-out children take up no space.
 */
#include "platform/ui/layout_group.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_element.h"

namespace lantern {

LANTERN_REGISTER(HorizontalLayoutGroup) {
  t.field("spacing", &HorizontalLayoutGroup::spacing_);
  t.field("paddingLeft", &HorizontalLayoutGroup::padding_left_);
  t.field("paddingRight", &HorizontalLayoutGroup::padding_right_);
  t.field("paddingTop", &HorizontalLayoutGroup::padding_top_);
  t.field("paddingBottom", &HorizontalLayoutGroup::padding_bottom_);
  t.field("childControlWidth", &HorizontalLayoutGroup::child_control_width_);
  t.op("Rebuild", &HorizontalLayoutGroup::rebuild);
}

void HorizontalLayoutGroup::rebuild() {
  GameObject* self = game_object();
  if (!self || !self->get_component<RectTransform>()) return;
  float x = padding_left_;
  // Uneven padding shifts the centre line by half the difference: bottom 20 and top 10 raise it by
  // 5.
  const float y = (padding_bottom_ - padding_top_) * 0.5f;
  for (auto& child : self->children()) {
    if (!child->active_self() || child->is_destroying()) continue;
    auto* rt = child->get_component<RectTransform>();
    if (!rt) continue;
    auto* le = child->get_component<LayoutElement>();
    if (le && le->ignore_layout_) continue;
    float w = rt->size().x;
    if (le && le->preferred_width_ >= 0) {
      // This width spaces the row even when childControlWidth is off and the child keeps its own
      // size.
      w = le->preferred_width_;
      if (child_control_width_) rt->set_size({w, rt->size().y});
    }
    const float sx = std::fabs(rt->scale().x);
    rt->set_anchors({0, 0.5f}, {0, 0.5f});  // refreshes the element and the chain above it
    // The position is that of the pivot: x 10, width 100, scale 1 and pivot 0.5 give 60, and the
    // next child starts at 110 plus spacing.
    const Vec2 at{x + rt->pivot().x * w * sx, y + (rt->pivot().y - 0.5f) * rt->size().y * std::fabs(rt->scale().y)};
    // A row that stands as it was (most frames) needs no second refresh.
    if (!rt->placed_at(at)) rt->set_anchored_position(at);
    x += w * sx + spacing_;
  }
}

}  // namespace lantern
