/*
 * Sets or clears IsDev on the running game's GameProgressManager, doing nothing when no world
 * exists to hold one.
 */
#include "core/secret_code.h"

#include "core/game_progress_manager.h"

namespace lantern {

LANTERN_REGISTER(SecretCode) {
  LANTERN_OP(DevOn);
  LANTERN_OP(DevOff);
}

void SecretCode::DevOn() {
  if (GameProgressManager* m = GameProgressManager::Manager()) m->IsDev = true;
}

void SecretCode::DevOff() {
  if (GameProgressManager* m = GameProgressManager::Manager()) m->IsDev = false;
}

}  // namespace lantern
