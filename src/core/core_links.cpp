#include "core/core_links.h"

#include "platform/store/log.h"

namespace lantern {

Async<std::optional<RegistrationData>> RegistrationSource::GetRegistrationData(const GameSettingsSO&) {
  Async<std::optional<RegistrationData>> none;
  none.complete(std::nullopt);
  return none;
}

void SystemShell::open_url(const std::string& url) { log::info("Open URL: {0}", url); }

namespace {
SceneSwitching no_scenes;
RegistrationSource no_registration;
ChatNotifications no_chat;
SystemShell no_shell;
}  // namespace

CoreLinks& core_links() {
  static CoreLinks links{&no_scenes, &no_registration, &no_chat, &no_shell};
  return links;
}

// Overwrites the table in place, so references obtained earlier from core_links() stay valid.
void reset_core_links() { core_links() = CoreLinks{&no_scenes, &no_registration, &no_chat, &no_shell}; }

}  // namespace lantern
