#pragma once
// Application settings set by the designer: links and version numbers.
#include <string>

#include "platform/engine/asset.h"

namespace lantern {

class GameSettingsSO : public Asset {
  LANTERN_TYPE(GameSettingsSO, Asset)

 public:
  std::string WebSiteGame;
  std::string YoutubeChannel;
  std::string Discord;
  std::string Telegram;
  std::string SteamStore;
  std::string AndroidPlayMarket;
  std::string IosAppStore;
  int buildVersion = 0;
  int codeVersion = 0;
  bool IsDiscordCanSend = false;
};

}  // namespace lantern
