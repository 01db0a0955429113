#pragma once
// The cloud back-end's registration record and the call that fetches it.
// Until the cloud code client provides the call, every answer is "no data".
#include <optional>
#include <string>

#include "platform/engine/routine.h"

namespace lantern {

class GameSettingsSO;

// The player's registration record that the back-end returns after sign-in;
// applied to the game state at start-up.
struct RegistrationData {
  int Build = 0;
  bool IsDev = false;
  bool IsRegistration = false;
  bool IsDiscord = false;
  bool IsTemp = false;
  bool IsOldVersion = false;
  bool IsMagic = false;

  // "Build: 7, IsDev: False, ..." on one line.
  std::string ToString() const;
};

class RegistrationSource {
 public:
  virtual ~RegistrationSource() = default;
  // The player's record (none when the server has none); a failed Async
  // when the call itself failed. Completes on the main thread.
  virtual Async<std::optional<RegistrationData>> GetRegistrationData(const GameSettingsSO& settings);
};

}  // namespace lantern
