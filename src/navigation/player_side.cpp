#include "navigation/player_side.h"

namespace lantern {

LANTERN_REGISTER(PlayerSide) { PlayerSide::describe(t); }

void PlayerSide::describe(TypeBuilder<PlayerSide>& t) {
  t.field("SideName", &PlayerSide::SideName);
  t.field("_AnimName", &PlayerSide::_AnimName);
  t.field("MoveVector", &PlayerSide::MoveVector);
}

}  // namespace lantern
