#include "platform/render/post_process.h"

#include <cmath>

namespace lantern {

LANTERN_REGISTER(ColorAdjustments) {
  t.field("active", &ColorAdjustments::active);
  t.field("postExposure", &ColorAdjustments::postExposure);
  t.field("contrast", &ColorAdjustments::contrast);
  t.field("saturation", &ColorAdjustments::saturation);
  t.field("colorFilter", &ColorAdjustments::colorFilter);
}

LANTERN_REGISTER(VolumeProfile) {
  t.field("hasColorAdjustments", &VolumeProfile::hasColorAdjustments);
  t.field("colorAdjustments", &VolumeProfile::colorAdjustments);
}

LANTERN_REGISTER(PostProcessVolume) {
  t.field("profile", &PostProcessVolume::profile);
  t.field("isGlobal", &PostProcessVolume::isGlobal);
  t.field("weight", &PostProcessVolume::weight);
  t.field("priority", &PostProcessVolume::priority);
}

float ColorAdjustments::exposure_gain() const { return active ? std::exp2(postExposure) : 1.0f; }

}  // namespace lantern
