#pragma once
// Raises designer events when the pointer goes down on its object and when
// that press is released, wherever the pointer is then. Unlike the game's
// press checker it ignores the scene's input lock, so buttons on a screen
// that holds the lock (the hint television) still answer.
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class PointerPress : public Component, public IPointerDownHandler, public IPointerUpHandler {
  LANTERN_TYPE(PointerPress, Component)

 public:
  Event onDown;
  Event onUp;
  bool IsPressed() const { return pressed_; }

  void on_pointer_down(PointerEventData& e) override;
  void on_pointer_up(PointerEventData& e) override;
  // A press cut short by the object going away still ends with onUp.
  void on_disable() override;

 private:
  bool pressed_ = false;
};

}  // namespace lantern
