#pragma once
// The black screen that covers scene switches. Its two animations fade a UI
// image in ("Appear") and out ("Disappear"); the end of "Appear" is where the
// screen is fully black, and tells the scene switcher it may go on.
#include <memory>
#include <string>

#include "platform/engine/component.h"

namespace lantern {

class GameEvent;
class Image;

class BlackScreen : public Component {
  LANTERN_TYPE(BlackScreen, Component)

 public:
  std::shared_ptr<GameEvent> appearCompleteEvent;
  float _startWait = 0;
  float Speed = 0;
  // The animation: the image faded (the object's own when left empty), the
  // length of one fade at speed 1, and the state playing when the scene starts.
  Handle<Image> _image;
  float _fadeTime = 0.5f;
  std::string _entryState = "Disappear";

  void Appear();
  void Disappear();
  // Animation events.
  void AppearIsCompleted();
  void AllowSwitching();

  const std::string& state() const { return state_; }
  // 0 at the state's start, 1 at its end.
  float normalized_time() const { return time_; }

  void start() override;
  void update() override;

 private:
  Routine StartWait();
  void play(const std::string& state);
  void apply();
  std::string state_;
  float time_ = 0;
  bool finished_ = true;
};

}  // namespace lantern
