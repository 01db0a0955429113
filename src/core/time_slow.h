#pragma once
// Holds the game's time scale and writes it into the world each frame;
// Pause stops time until Resume.
#include "platform/engine/component.h"

namespace lantern {

class TimeSlow : public Component {
  LANTERN_TYPE(TimeSlow, Component)

 public:
  float timeScale = 1;

  void update() override;
  void Pause();
  void Resume();
  bool paused() const { return paused_; }

 private:
  bool paused_ = false;
};

}  // namespace lantern
