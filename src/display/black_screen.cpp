#include "display/black_screen.h"

#include "core/event_channels.h"
#include "platform/engine/game_object.h"
#include "platform/store/log.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

LANTERN_REGISTER(BlackScreen) {
  LANTERN_FIELD(appearCompleteEvent);
  LANTERN_FIELD(_startWait);
  LANTERN_FIELD(Speed);
  LANTERN_OP(Appear);
  LANTERN_OP(Disappear);
  LANTERN_OP(AppearIsCompleted);
  LANTERN_OP(AllowSwitching);
}

void BlackScreen::start() {
  // Without a state machine the screen never turns black, so a switch would
  // wait for it forever.
  if (!animator()) log::warning("BlackScreen on '{0}' has no state machine", game_object()->name());
  set_speed(0);  // held still until the wait is over
  start_routine(StartWait());
}

Routine BlackScreen::StartWait() {
  co_await seconds(_startWait);
  set_speed(1);
}

void BlackScreen::set_speed(float s) {
  Speed = s;
  if (StateMachine* a = animator()) a->set_float(SpeedParameter, s);
}

void BlackScreen::Appear() {
  if (StateMachine* a = animator()) a->play("Appear");
}

void BlackScreen::Disappear() {
  if (StateMachine* a = animator()) a->play("Disappear");
}

void BlackScreen::AppearIsCompleted() {
  if (appearCompleteEvent) appearCompleteEvent->Invoke();
}

void BlackScreen::AllowSwitching() {
  if (SceneManipulator* m = SceneManipulator::Manipulator()) m->EnableSwitching();
}

}  // namespace lantern
