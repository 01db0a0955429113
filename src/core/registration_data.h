#pragma once
// The player's registration record that the cloud back-end returns after
// sign-in; applied to the game state at start-up.
#include <string>

namespace lantern {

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

}  // namespace lantern
