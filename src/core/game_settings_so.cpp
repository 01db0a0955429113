#include "core/game_settings_so.h"

namespace lantern {

LANTERN_REGISTER(GameSettingsSO) {
  t.field("WebSiteGame", &GameSettingsSO::WebSiteGame);
  t.field("YoutubeChannel", &GameSettingsSO::YoutubeChannel);
  t.field("Discord", &GameSettingsSO::Discord);
  t.field("Telegram", &GameSettingsSO::Telegram);
  t.field("SteamStore", &GameSettingsSO::SteamStore);
  t.field("AndroidPlayMarket", &GameSettingsSO::AndroidPlayMarket);
  t.field("IosAppStore", &GameSettingsSO::IosAppStore);
  t.field("buildVersion", &GameSettingsSO::buildVersion);
  t.field("codeVersion", &GameSettingsSO::codeVersion);
  t.field("IsDiscordCanSend", &GameSettingsSO::IsDiscordCanSend);
}

}  // namespace lantern
