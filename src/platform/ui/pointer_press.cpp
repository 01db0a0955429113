/*
 * Pairs each onUp with an onDown through pressed_, cleared before onUp is raised so that a handler
 * disabling the object cannot raise it twice.
 */
#include "platform/ui/pointer_press.h"

namespace lantern {

LANTERN_REGISTER(PointerPress) {
  LANTERN_FIELD(onDown);
  LANTERN_FIELD(onUp);
}

void PointerPress::on_pointer_down(PointerEventData& e) {
  if (e.button != 0) return;
  pressed_ = true;
  onDown.invoke();
}

void PointerPress::on_pointer_up(PointerEventData& e) {
  if (e.button != 0 || !pressed_) return;
  pressed_ = false;
  onUp.invoke();
}

void PointerPress::on_disable() {
  if (!pressed_) return;
  pressed_ = false;
  onUp.invoke();
}

}  // namespace lantern
