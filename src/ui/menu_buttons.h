/*
 * Declares three independent button components driven by the engine's pointer interfaces. Their
 * handlers record state or start an effect, while update() does the continuous movement, so a
 * button needs both pointer callbacks and frame updates.
 */
#pragma once
// Behaviour the menus' buttons share: growing under the pointer and shrinking
// when pressed, a click ripple, and a button that runs from the pointer.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class MenuButtonEvent : public Component,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IPointerDownHandler,
                        public IPointerUpHandler {
  LANTERN_TYPE(MenuButtonEvent, Component)

 public:
  float scaleAmount = 1.2f;
  // Used in two ways: as the share of the remaining distance covered per frame in update(), capped
  // at 1, and as the length in seconds of the return after a release.
  float scaleTime = 0.1f;
  // Overwritten in awake with the object's own scale.
  Vec3 originalScale{1, 1, 1};
  bool isHovering = false;
  bool isPressed = false;

  MenuButtonEvent() = default;
  // A copy starts neither hovered nor pressed and without the source's running routine.
  MenuButtonEvent(const MenuButtonEvent& o);

  void awake() override;
  void update() override;
  void on_pointer_enter(PointerEventData& e) override;
  void on_pointer_exit(PointerEventData& e) override;
  void on_pointer_down(PointerEventData& e) override;
  void on_pointer_up(PointerEventData& e) override;

 private:
  Routine back_to_original();
  // Kept so that a new press or release can stop a return still under way.
  RoutineHandle transition_;
};

class RippleEffectUI : public Component, public IPointerClickHandler {
  LANTERN_TYPE(RippleEffectUI, Component)

 public:
  Handle<GameObject> rippleEffectTemplate;
  float duration = 2;

  void on_pointer_click(PointerEventData& e) override;
};

class ButtonAwayFun : public Component, public IPointerEnterHandler, public IPointerExitHandler {
  LANTERN_TYPE(ButtonAwayFun, Component)

 public:
  float speed = 5;
  bool isHovering = false;

  void update() override;
  void on_pointer_enter(PointerEventData& e) override { isHovering = true; }
  void on_pointer_exit(PointerEventData& e) override { isHovering = false; }
};

}  // namespace lantern
