/*
 * Registers the fields of the post-processing types and turns exposure stops into a linear gain.
 */
#include "platform/render/post_process.h"

#include <cmath>

namespace lantern {

LANTERN_REGISTER(ColorAdjustments) {
  LANTERN_FIELD(active);
  LANTERN_FIELD(postExposure);
  LANTERN_FIELD(contrast);
  LANTERN_FIELD(saturation);
  LANTERN_FIELD(colorFilter);
}

LANTERN_REGISTER(VolumeProfile) {
  LANTERN_FIELD(hasColorAdjustments);
  LANTERN_FIELD(colorAdjustments);
}

LANTERN_REGISTER(PostProcessVolume) {
  LANTERN_FIELD(profile);
  LANTERN_FIELD(isGlobal);
  LANTERN_FIELD(weight);
  LANTERN_FIELD(priority);
}

// An inactive adjustment gives 1, which leaves the light unchanged; 1 stop gives 2 and -1 gives
// 0.5.
float ColorAdjustments::exposure_gain() const { return active ? std::exp2(postExposure) : 1.0f; }

}  // namespace lantern
