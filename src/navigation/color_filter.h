#pragma once
// A colour over a group of sprites: designers animate one colour on the
// parent and every sprite renderer below takes it. The player's filter is
// one, so the way-points' tint reaches the hero's sprites.
#include <vector>

#include "contracts/colour_filter.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace lantern {

class SpriteRenderer;

class ColorFilter : public Component, public TintFilter {
  LANTERN_TYPE(ColorFilter, Component)

 public:
  Color filter_color() const override { return FilterColor; }
  void set_filter_color(Color c) override { FilterColor = c; }

  // Puts the colour (or with OnlyAlpha its alpha) on every child now.
  void ApplyFilter();

  void start() override;
  void update() override;

  std::vector<Handle<SpriteRenderer>> _Childs;
  Color FilterColor;
  bool OnlyAlpha = false;
  Color _PrevColor;
  float _PrevAlpha = 1;
};

}  // namespace lantern
