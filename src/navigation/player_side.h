#pragma once
// One facing of the character: its saved name, its animation state and the
// direction it stands for.
#include <string>

#include "platform/engine/asset.h"

namespace lantern {

class PlayerSide : public Asset {
  LANTERN_TYPE(PlayerSide, Asset)

 public:
  std::string SideName;
  Vec2 MoveVector;  // compared component by component, exactly

  const std::string& AnimationName() const { return _AnimName; }
  void set_animation_name(std::string n) { _AnimName = std::move(n); }

  static void describe(TypeBuilder<PlayerSide>& t);

 private:
  std::string _AnimName;
};

}  // namespace lantern
