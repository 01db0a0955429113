#pragma once
// A colour filter over a group of sprites, implemented by the display's
// filters and by the player's own; the walk writes the way-points' tint into it.
#include "platform/engine/math.h"

namespace lantern {

class TintFilter {
 public:
  virtual ~TintFilter() = default;
  virtual Color filter_color() const = 0;
  virtual void set_filter_color(Color c) = 0;
};

}  // namespace lantern
