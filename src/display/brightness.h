#pragma once
// The brightness option: lightens the picture through the level's
// post-processing colour adjustment and is remembered across launches.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"

namespace lantern {

class PostProcessVolume;
class VolumeProfile;

class LighterCorrector : public Component {
  LANTERN_TYPE(LighterCorrector, Component)

 public:
  static constexpr const char* BrightnessKey = "BrightnessStatus";

  void SwitchLighter();

  void start() override;
  void on_disable() override;
  void on_destroy() override;

  bool isLighter = false;
  Handle<PostProcessVolume> volume;
  float standartLight = 0.5f;
  float uplight = 1;
  float targetBrightness = 0;
  float currentBrightness = 0;
  Event endTransitionLight;
  Event onLight;
  Event onDarkr;
  float transitionSpeed = 1;
  bool isBrightnessChanged = false;

 private:
  void find_volume();
  void on_scene_loaded();
  Routine Transition();
  std::shared_ptr<VolumeProfile> profile_;  // holds the colour adjustment being driven
  int loaded_listener_ = 0;
  int unloaded_listener_ = 0;
};

}  // namespace lantern
