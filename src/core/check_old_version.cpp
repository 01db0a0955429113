/*
 * Raises one of two designer events on enable, chosen by the progress manager's IsOldVersion flag
 * at that moment.
 */
#include "core/check_old_version.h"

#include "core/game_progress_manager.h"

namespace lantern {

LANTERN_REGISTER(CheckOldVersion) {
  LANTERN_FIELD(OnOldVersion);
  LANTERN_FIELD(OnCurrentVersion);
}

void CheckOldVersion::on_enable() {
  if (GameProgressManager::Manager()->IsOldVersion) OnOldVersion.invoke();
  else OnCurrentVersion.invoke();
}

}  // namespace lantern
