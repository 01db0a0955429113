/*
 * Pushes one colour, or only its alpha, to the sprite renderers that start() collects. Each update
 * compares it with the value last recorded and calls ApplyFilter only after a change, so renderers
 * added later stay untouched until start() runs again.
 */
#include "navigation/color_filter.h"

#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"

namespace lantern {

LANTERN_REGISTER(ColorFilter) {
  LANTERN_FIELD(FilterColor);
  LANTERN_FIELD(OnlyAlpha);
  LANTERN_FIELD(_PrevColor);
  LANTERN_FIELD(_PrevAlpha);
  LANTERN_OP(ApplyFilter);
}

void ColorFilter::start() {
  _Childs.clear();
  for (SpriteRenderer* r : game_object()->get_components_in_children<SpriteRenderer>(true)) _Childs.emplace_back(r);
}

void ColorFilter::update() {
  // Only the current mode's value is recorded, so after OnlyAlpha flips, the comparison uses what
  // that mode last saw.
  if (OnlyAlpha) {
    if (FilterColor.a == _PrevAlpha) return;
    _PrevAlpha = FilterColor.a;
  } else {
    if (FilterColor == _PrevColor) return;
    _PrevColor = FilterColor;
  }
  ApplyFilter();
}

void ColorFilter::ApplyFilter() {
  for (const auto& child : _Childs) {
    SpriteRenderer* r = child.get();
    if (!r) continue;
    if (OnlyAlpha) {
      Color c = r->color;
      c.a = FilterColor.a;
      r->set_color(c);
    } else {
      r->set_color(FilterColor);
    }
  }
}

}  // namespace lantern
