#pragma once
// Tells the scene, each time it is enabled, whether this build is outdated.
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class CheckOldVersion : public Component {
  LANTERN_TYPE(CheckOldVersion, Component)

 public:
  Event OnOldVersion;
  Event OnCurrentVersion;
  void on_enable() override;
};

}  // namespace lantern
