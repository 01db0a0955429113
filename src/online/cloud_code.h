#pragma once
// Calls to the back-end's server functions, with the retry rule, and the
// records that pass through them.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/registration.h"
#include "platform/engine/routine.h"

namespace lantern {

class World;
class GameSettingsSO;

enum class CloudCodeFunctionEnum { FirstRegistration = 0, SetDeviceInfo = 1, SendToDiscord = 2 };
// The name sent to the back-end: the member's name.
const char* to_string(CloudCodeFunctionEnum f);

enum class DiscrordChannelEnum { main = 0, error = 1 };
const char* to_string(DiscrordChannelEnum c);

// The device's description, in the order it is reported.
using DeviceInfoRecord = std::vector<std::pair<std::string, std::string>>;

class DeviceInfo {
 public:
  static DeviceInfoRecord GetDeviceInfo(World& w);
};

// The registration record from a function's result, by member name; false
// with `why` when the result is not such a record.
bool registration_from_json(const nlohmann::json& j, RegistrationData& out, std::string* why);

// A plain object made wherever a call is made. Every call completes on the
// main thread and never fails: an empty result (null) means "no data".
class CloudCodeManager {
 public:
  static constexpr const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr int stringLength = 32;
  static constexpr const char* stringKey = "UniqueGameString";

  explicit CloudCodeManager(World& w) : world_(&w) {}

  // The function's result, or null on any failure (logged).
  Async<nlohmann::json> CallEndpointAsync(CloudCodeFunctionEnum endpoint, const nlohmann::json& arguments = {});
  // The same without a result; it is tried even when the device reports no network.
  void CallEndpointWithoutResult(CloudCodeFunctionEnum endpoint, const nlohmann::json& arguments = {});
  // Repeats the call until it gives a result, at most `maxRetries` times,
  // waiting `retryInterval` seconds of unscaled time after each empty try.
  Async<nlohmann::json> CallEndpointWithRetryAsync(CloudCodeFunctionEnum endpoint, const nlohmann::json& arguments,
                                                   int maxRetries, double retryInterval);

  // "FirstRegistration" with the build number, 3 tries 3 seconds apart.
  Async<std::optional<RegistrationData>> GetRegistrationData(const GameSettingsSO& settings);
  // "FirstRegistration" with no arguments, one try.
  Async<std::optional<RegistrationData>> GetUserData();
  void SetDeviceInfo(const DeviceInfoRecord& deviceInfo);
  // Relays the message to the chat channel; true when the chat took it.
  Async<bool> SendToDiscord(const std::string& msg, DiscrordChannelEnum channel);

  std::string GetOrCreateUniqueString();
  // `length` characters from `chars`, from the system's random source (not the
  // seeded game generator: seeded runs would give every installation one id).
  static std::string GenerateRandomString(int length);

 private:
  World* world_;
};

}  // namespace lantern
