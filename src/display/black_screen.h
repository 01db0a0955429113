#pragma once
// The black screen that covers scene switches. Its state machine fades the
// screen in ("Appear") and out ("Disappear"); the end of "Appear", where the
// screen is fully black, calls back here through animation events and tells
// the scene switcher it may go on.
#include <memory>

#include "cutscenes/animator_helpers.h"

namespace lantern {

class GameEvent;

class BlackScreen : public AnimatorObject {
  LANTERN_TYPE(BlackScreen, AnimatorObject)

 public:
  static constexpr const char* SpeedParameter = "Speed";

  std::shared_ptr<GameEvent> appearCompleteEvent;
  float _startWait = 0;
  float Speed = 0;

  void Appear();
  void Disappear();
  // Animation events.
  void AppearIsCompleted();
  void AllowSwitching();

  void start() override;

 private:
  Routine StartWait();
  void set_speed(float s);
};

}  // namespace lantern
