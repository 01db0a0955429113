#include "core/time_slow.h"

#include "platform/engine/world.h"

namespace lantern {

LANTERN_REGISTER(TimeSlow) {
  LANTERN_FIELD(timeScale);
  LANTERN_OP(Pause);
  LANTERN_OP(Resume);
}

void TimeSlow::update() {
  // While paused the stored scale waits for Resume; writing it every frame
  // would end the pause on the next frame.
  if (!paused_) world().time().set_time_scale(timeScale);
}

void TimeSlow::Pause() {
  // A second pause must not store the paused scale (0) as the one to resume.
  if (paused_) return;
  timeScale = world().time().time_scale();
  world().time().set_time_scale(0);
  paused_ = true;
}

void TimeSlow::Resume() {
  if (!paused_) return;
  paused_ = false;
  world().time().set_time_scale(timeScale);
}

}  // namespace lantern
