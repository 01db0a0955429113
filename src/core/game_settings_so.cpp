/*
 * Registers the settings fields by name with the type system; the asset holds plain data and has
 * no operations.
 */
#include "core/game_settings_so.h"

namespace lantern {

LANTERN_REGISTER(GameSettingsSO) {
  LANTERN_FIELD(WebSiteGame);
  LANTERN_FIELD(YoutubeChannel);
  LANTERN_FIELD(Discord);
  LANTERN_FIELD(Telegram);
  LANTERN_FIELD(SteamStore);
  LANTERN_FIELD(AndroidPlayMarket);
  LANTERN_FIELD(IosAppStore);
  LANTERN_FIELD(buildVersion);
  LANTERN_FIELD(codeVersion);
  LANTERN_FIELD(IsDiscordCanSend);
}

}  // namespace lantern
