#pragma once
// What the game core asks of subsystems that are built later: scene
// switching, the cloud code client, chat notifications and the system shell.
// Until a subsystem installs its implementation, a stand-in answers that has
// no effect.
#include <optional>
#include <string>

#include "core/registration_data.h"
#include "platform/engine/routine.h"

namespace lantern {

class GameSettingsSO;

class SceneSwitching {
 public:
  virtual ~SceneSwitching() = default;
  // The id of the scene being played; none while nothing switches scenes.
  virtual std::optional<int> current_scene_id() const { return std::nullopt; }
  // The scene switched away from (-1 after loading a save); 0 until a
  // switch has happened.
  virtual int last_scene_id() const { return 0; }
  // Asks for `sceneId` to be loaded from a save; false when the request is
  // dropped (another switch is running).
  virtual bool LoadFromSave(int sceneId) { return true; }
  // The exit routine: waits until switching is possible, then quits.
  virtual void start_exit() {}
};

class RegistrationSource {
 public:
  virtual ~RegistrationSource() = default;
  // The player's registration record (none when the server has none); a
  // failed Async when the call itself failed. Completes on the main thread.
  virtual Async<std::optional<RegistrationData>> GetRegistrationData(const GameSettingsSO& settings);
};

class ChatNotifications {
 public:
  virtual ~ChatNotifications() = default;
  virtual void SendId() {}
};

class SystemShell {
 public:
  virtual ~SystemShell() = default;
  // Opens a link in the system browser or store.
  virtual void open_url(const std::string& url);
};

struct CoreLinks {
  SceneSwitching* scenes;
  RegistrationSource* registration;
  ChatNotifications* chat;
  SystemShell* shell;
};

// Never holds a null member: reset_core_links() puts the stand-ins back.
CoreLinks& core_links();
void reset_core_links();

}  // namespace lantern
