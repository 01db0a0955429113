/*
 * Formats a registration record as one line of text and supplies the base-class fetch. That fetch
 * ignores the settings and returns an Async already completed with no record, a normal answer and
 * not a failure.
 */
#include "contracts/registration.h"

namespace lantern {

std::string RegistrationData::ToString() const {
  auto b = [](bool v) { return v ? "True" : "False"; };
  return "Build: " + std::to_string(Build) + ", IsDev: " + b(IsDev) + ", IsDiscord: " + b(IsDiscord) +
         ", IsTemp: " + b(IsTemp) + ", IsOldVersion: " + b(IsOldVersion) + ", IsMagic: " + b(IsMagic) +
         ", IsRegistration: " + b(IsRegistration);
}

Async<std::optional<RegistrationData>> RegistrationSource::GetRegistrationData(const GameSettingsSO&) {
  Async<std::optional<RegistrationData>> none;
  none.complete(std::nullopt);
  return none;
}

}  // namespace lantern
