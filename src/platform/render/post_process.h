#pragma once
// Post-processing as data: a volume component with a profile asset that may
// carry a colour adjustment. The game drives its post-exposure (exposure
// stops); a drawing back-end applies it.
#include <memory>

#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

struct ColorAdjustments {
  LANTERN_STRUCT(ColorAdjustments)
  bool active = true;
  float postExposure = 0;  // stops: +1 doubles the light
  float contrast = 0;      // -100..100
  float saturation = 0;    // -100..100
  Color colorFilter;

  // Linear factor the picture's light is multiplied by.
  float exposure_gain() const;
};

class VolumeProfile : public Asset {
  LANTERN_TYPE(VolumeProfile, Asset)

 public:
  bool hasColorAdjustments = false;
  ColorAdjustments colorAdjustments;

  // The colour adjustment, or null when the profile has none.
  ColorAdjustments* color_adjustments() { return hasColorAdjustments ? &colorAdjustments : nullptr; }
};

class PostProcessVolume : public Component {
  LANTERN_TYPE(PostProcessVolume, Component)

 public:
  std::shared_ptr<VolumeProfile> profile;
  bool isGlobal = true;
  float weight = 1;
  float priority = 0;

  ColorAdjustments* color_adjustments() { return profile ? profile->color_adjustments() : nullptr; }
};

}  // namespace lantern
