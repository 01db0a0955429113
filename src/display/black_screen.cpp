#include "display/black_screen.h"

#include <algorithm>

#include "core/event_channels.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/graphic.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

LANTERN_REGISTER(BlackScreen) {
  t.field("appearCompleteEvent", &BlackScreen::appearCompleteEvent);
  t.field("_startWait", &BlackScreen::_startWait);
  t.field("Speed", &BlackScreen::Speed);
  t.field("_image", &BlackScreen::_image);
  t.field("_fadeTime", &BlackScreen::_fadeTime);
  t.field("_entryState", &BlackScreen::_entryState);
  t.op("Appear", &BlackScreen::Appear);
  t.op("Disappear", &BlackScreen::Disappear);
  t.op("AppearIsCompleted", &BlackScreen::AppearIsCompleted);
  t.op("AllowSwitching", &BlackScreen::AllowSwitching);
}

void BlackScreen::start() {
  if (!_image.get()) _image.reset(game_object()->get_component<Image>());
  if (_entryState == "Appear" || _entryState == "Disappear") play(_entryState);
  else if (!_entryState.empty()) log::warning("BlackScreen: no animation state '{0}'", _entryState);
  Speed = 0;  // held still until the wait is over
  start_routine(StartWait());
}

Routine BlackScreen::StartWait() {
  co_await seconds(_startWait);
  Speed = 1;
}

void BlackScreen::Appear() { play("Appear"); }
void BlackScreen::Disappear() { play("Disappear"); }

void BlackScreen::play(const std::string& state) {
  state_ = state;
  time_ = 0;
  finished_ = false;
  apply();
}

void BlackScreen::apply() {
  Image* image = _image.get();
  if (!image) return;
  const float alpha = state_ == "Appear" ? time_ : 1 - time_;
  image->set_alpha(alpha);
  // A clear screen must not swallow taps.
  image->set_raycast_target(alpha > 0);
}

void BlackScreen::update() {
  if (finished_ || Speed <= 0) return;
  time_ = _fadeTime > 0 ? std::min(1.0f, time_ + world().time().delta_time() * Speed / _fadeTime) : 1.0f;
  apply();
  if (time_ < 1) return;
  finished_ = true;
  if (state_ == "Appear") {
    AppearIsCompleted();
    AllowSwitching();
  }
}

void BlackScreen::AppearIsCompleted() {
  if (appearCompleteEvent) appearCompleteEvent->Invoke();
}

void BlackScreen::AllowSwitching() {
  if (SceneManipulator* m = SceneManipulator::Manipulator()) m->EnableSwitching();
}

}  // namespace lantern
