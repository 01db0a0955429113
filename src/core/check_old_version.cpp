#include "core/check_old_version.h"

#include "core/game_progress_manager.h"

namespace lantern {

LANTERN_REGISTER(CheckOldVersion) {
  t.field("OnOldVersion", &CheckOldVersion::OnOldVersion);
  t.field("OnCurrentVersion", &CheckOldVersion::OnCurrentVersion);
}

void CheckOldVersion::on_enable() {
  if (GameProgressManager::Manager()->IsOldVersion) OnOldVersion.invoke();
  else OnCurrentVersion.invoke();
}

}  // namespace lantern
