#pragma once
// A limb of two bones in the plane: each late update, while enabled, turns
// the upper and lower bone about z so that the tip reaches the target, or
// points at it when it is out of reach. Disabled, the bones stay as they are.
#include "platform/engine/component.h"

namespace lantern {

class TwoBoneSolver : public Component {
  LANTERN_TYPE(TwoBoneSolver, Component)

 public:
  Handle<GameObject> root;  // turns the upper bone; the mid joint hangs below it
  Handle<GameObject> mid;   // turns the lower bone; the tip hangs below it
  Handle<GameObject> tip;
  Handle<GameObject> target;
  bool flip = false;  // bend the other way

  void solve();
  void late_update() override;
};

}  // namespace lantern
