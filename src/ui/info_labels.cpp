/*
 * Puts the game controller's version numbers into two labels and opens a link on request. Both
 * labels build their text through version_text(), one on each enable and the other once at start,
 * so neither follows a later change by itself.
 */
#include "ui/info_labels.h"

#include "contracts/shell.h"
#include "core/main_game_controller.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(GetIdAndVersion) { LANTERN_FIELD(version); }
LANTERN_REGISTER(PromoTextCreator) {
  LANTERN_FIELD(mainText);
  LANTERN_FIELD(promoText);
}
LANTERN_REGISTER(OpenUrl) {
  LANTERN_FIELD(url);
  LANTERN_OP(Open);
}

std::string version_text() {
  const MainGameController* main = MainGameController::Instance();
  // Version comes first: integers 3 and 120 give "3.120".
  return main ? std::to_string(main->Version) + "." + std::to_string(main->CodeVersion) : std::string("-");
}

void GetIdAndVersion::on_enable() {
  if (version) version->set_text(version_text());
}

void PromoTextCreator::start() {
  if (promoText) promoText->set_text(mainText + " " + version_text());
}

void OpenUrl::Open() {
  std::string why;
  if (!world().get<SystemShell>().try_open_url(url, &why)) log::warning("Unable to open {0}: {1}", url, why);
}

}  // namespace lantern
