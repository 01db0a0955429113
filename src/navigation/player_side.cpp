/*
 * Registers side name, animation name and move vector as the type's described fields.
 */
#include "navigation/player_side.h"

namespace lantern {

LANTERN_REGISTER(PlayerSide) { PlayerSide::describe(t); }

void PlayerSide::describe(TypeBuilder<PlayerSide>& t) {
  LANTERN_FIELD(SideName);
  LANTERN_FIELD(_AnimName);
  LANTERN_FIELD(MoveVector);
}

}  // namespace lantern
