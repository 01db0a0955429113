#pragma once
// The developer switch: content binds a hidden gesture to DevOn and a way
// out to DevOff.
#include "platform/engine/component.h"

namespace lantern {

class SecretCode : public Component {
  LANTERN_TYPE(SecretCode, Component)

 public:
  void DevOn();
  void DevOff();
};

}  // namespace lantern
