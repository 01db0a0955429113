/*
 * Calls the back-end's named server functions and turns their JSON answers into values the game
 * can await. Requests go through BackendSession::call; call_endpoint logs a failure and passes on
 * null, and call_with_retry builds on it, taking null as the sign to wait and try again. to_async
 * and registration start such a chain and return an Async that its last callback completes, so no
 * thread is blocked. DeviceInfo gathers named texts in the form SetDeviceInfo sends, including on
 * Android a random string kept in the settings.
 */
#include "online/cloud_code.h"

#include <memory>
#include <random>
#include <thread>

#include <unistd.h>

#include "core/game_settings_so.h"
#include "online/backend_session.h"
#include "platform/engine/screen.h"
#include "platform/services/device_platform.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

using nlohmann::json;

// The text becomes the last part of the request path, as in /v1/functions/FirstRegistration, so
// changing one here changes which server function is reached.
const char* to_string(CloudCodeFunctionEnum f) {
  switch (f) {
    case CloudCodeFunctionEnum::FirstRegistration: return "FirstRegistration";
    case CloudCodeFunctionEnum::SetDeviceInfo: return "SetDeviceInfo";
    case CloudCodeFunctionEnum::SendToDiscord: return "SendToDiscord";
  }
  return "";
}

const char* to_string(DiscrordChannelEnum c) { return c == DiscrordChannelEnum::error ? "error" : "main"; }

bool registration_from_json(const json& j, RegistrationData& out, std::string* why) {
  if (!j.is_object()) {
    if (why) *why = "the result is not a record";
    return false;
  }
  // The record is built in a local copy and handed over only when complete, so a refused result
  // leaves out untouched. An absent field keeps its default; a field of the wrong kind, such as
  // "IsDev": 1, refuses the whole record.
  RegistrationData r;
  auto read_bool = [&](const char* name, bool& field) {
    if (!j.contains(name)) return true;
    if (!j[name].is_boolean()) return false;
    field = j[name];
    return true;
  };
  bool ok = true;
  if (j.contains("Build")) {
    if (j["Build"].is_number_integer()) r.Build = j["Build"].get<int>();
    else ok = false;
  }
  ok = ok && read_bool("IsDev", r.IsDev) && read_bool("IsRegistration", r.IsRegistration) &&
       read_bool("IsDiscord", r.IsDiscord) && read_bool("IsTemp", r.IsTemp) &&
       read_bool("IsOldVersion", r.IsOldVersion) && read_bool("IsMagic", r.IsMagic);
  if (!ok) {
    if (why) *why = "a field of the record has the wrong kind";
    return false;
  }
  out = r;
  return true;
}

DeviceInfoRecord DeviceInfo::GetDeviceInfo(World& w) {
  const Screen& screen = Screen::of(w);
  DeviceInfoRecord r;
  const DevicePlatform platform = device_platform();
  const std::string os = platform == DevicePlatform::Android ? "Android" : platform == DevicePlatform::IOS ? "iOS" : "Linux";
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  r.emplace_back("Platform", os);
#if defined(__x86_64__)
  r.emplace_back("Processor", "x86_64");
#elif defined(__aarch64__)
  r.emplace_back("Processor", "arm64");
#else
  r.emplace_back("Processor", "unknown");
#endif
  // hardware_concurrency may return 0 when the count is unknown, which is reported as 1.
  r.emplace_back("Processor Count", std::to_string(std::max(1u, std::thread::hardware_concurrency())));
  r.emplace_back("Processor Frequency", "0");
  r.emplace_back("Graphics Device Name", "software");
  r.emplace_back("Graphics Device Vendor", "Lantern");
  r.emplace_back("Graphics Memory Size", "0");
  r.emplace_back("Graphics Shader Level", "0");
  r.emplace_back("Screen Resolution", to_string(Resolution{screen.width(), screen.height(), 60}));
  if (platform == DevicePlatform::Desktop) {
    // Memory in MiB, dividing once before multiplying to keep the product small: 2097152 pages of
    // 4096 bytes give 2048 * 4096 / 1024 = 8192. sysconf returns -1 on failure, and then 0 is
    // reported.
    r.emplace_back("System Memory Size", std::to_string(pages > 0 && page > 0 ? (pages / 1024) * page / 1024 : 0));
    r.emplace_back("Windows Version", os);
  } else if (platform == DevicePlatform::Android) {
    r.emplace_back("Device Model", "unknown");
    r.emplace_back("Device Name", "unknown");
    r.emplace_back("Device Type", "Handheld");
    r.emplace_back("Device Unique ID", CloudCodeManager(w).GetOrCreateUniqueString());
    r.emplace_back("Android OS Version", os);
  }
  return r;
}

namespace {

using JsonDone = std::function<void(const json&)>;

// One endpoint call: `done` gets the result, or null after the failure is logged.
void call_endpoint(World& world, CloudCodeFunctionEnum endpoint, const json& arguments, JsonDone done) {
  log::info(" CloudCodeManager > CallEndpointAsync");
  BackendSession& session = BackendSession::of(world);
  if (!session.reachable()) {
    log::info("No internet connection");
    done(json());
    return;
  }
  session.call(to_string(endpoint), arguments, [done = std::move(done)](const FunctionResult& r) {
    switch (r.kind) {
      // The caller cannot tell an Ok answer whose output is null from a failure, so
      // call_with_retry repeats such a call too.
      case FunctionResult::Kind::Ok: done(r.output); return;
      case FunctionResult::Kind::CloudError: log::info("CLOUD HTTP ERROR LOG TRY: " + r.message); break;
      case FunctionResult::Kind::Failed: log::info("CallEndpointAsync Exception {0}, {1}", r.message, "Error"); break;
    }
    done(json());
  });
}

// The retry rule: try, and after each empty result wait and try again.
void call_with_retry(World& world, CloudCodeFunctionEnum endpoint, const json& arguments, int max_retries,
                     double interval, int counter, JsonDone done) {
  // counter runs from 0 to max_retries - 1, so max_retries counts the first try as well. The wait
  // also follows the last failure: with 3 tries and 3.0 seconds, null arrives after 9 seconds of
  // waiting plus the time of the requests. A maximum of zero gives null at once.
  if (counter >= max_retries) {
    done(json());
    return;
  }
  log::info("TRY  CallEndpointWithRetryAsync: {0}", counter);
  World* w = &world;
  call_endpoint(world, endpoint, arguments,
                [w, endpoint, arguments, max_retries, interval, counter, done](const json& value) {
                  if (!value.is_null()) {
                    done(value);
                    return;
                  }
                  // The timer belongs to the session and fires on a later frame, when the
                  // arguments of this call are gone, hence the captures by value.
                  BackendSession::of(*w).after(interval, [=] {
                    call_with_retry(*w, endpoint, arguments, max_retries, interval, counter + 1, done);
                  });
                });
}

// start runs before this returns, which is what lets the callers' lambdas capture by reference;
// whatever outlives the call is copied further down. The Async may already be complete when
// returned, as when call_endpoint finds no network.
Async<json> to_async(const std::function<void(JsonDone)>& start) {
  Async<json> out;
  start([out](const json& v) mutable { out.complete(v); });
  return out;
}

Async<std::optional<RegistrationData>> registration(const std::function<void(JsonDone)>& start) {
  Async<std::optional<RegistrationData>> out;
  start([out](const json& value) mutable {
    if (value.is_null()) return out.complete(std::nullopt);
    RegistrationData r;
    std::string why;
    // A malformed record is not retried: the retry rule looks only at whether the result is null,
    // and this check comes after it.
    if (!registration_from_json(value, r, &why)) {
      log::info("CallEndpointAsync Exception {0}, {1}", why, "Error");
      return out.complete(std::nullopt);
    }
    out.complete(r);
  });
  return out;
}

}  // namespace

Async<json> CloudCodeManager::CallEndpointAsync(CloudCodeFunctionEnum endpoint, const json& arguments) {
  return to_async([&](JsonDone done) { call_endpoint(*world_, endpoint, arguments, std::move(done)); });
}

void CloudCodeManager::CallEndpointWithoutResult(CloudCodeFunctionEnum endpoint, const json& arguments) {
  log::info(" CloudCodeManager > CallEndpointAsync");
  BackendSession& session = BackendSession::of(*world_);
  // Unlike in call_endpoint, a missing network is only logged: the final true makes the session
  // try regardless, as long as it has an address.
  if (!session.reachable()) log::info("No internet connection");
  session.call(
      to_string(endpoint), arguments,
      [](const FunctionResult& r) {
        if (r.kind == FunctionResult::Kind::CloudError) log::info("CLOUD HTTP ERROR LOG TRY: " + r.message);
        else if (r.kind == FunctionResult::Kind::Failed)
          log::info("CallEndpointAsync Exception {0}, {1}", r.message, "Error");
      },
      true);
}

Async<json> CloudCodeManager::CallEndpointWithRetryAsync(CloudCodeFunctionEnum endpoint, const json& arguments,
                                                          int maxRetries, double retryInterval) {
  log::info("CloudCodeManager > CallEndpointWithRetryAsync");
  return to_async([&](JsonDone done) {
    call_with_retry(*world_, endpoint, arguments, maxRetries, retryInterval, 0, std::move(done));
  });
}

Async<std::optional<RegistrationData>> CloudCodeManager::GetRegistrationData(const GameSettingsSO& settings) {
  log::info("CloudCodeManager > CallEndpointWithRetryAsync");
  const json arguments{{"buildVersion", settings.buildVersion}};
  return registration([&](JsonDone done) {
    call_with_retry(*world_, CloudCodeFunctionEnum::FirstRegistration, arguments, 3, 3.0, 0, std::move(done));
  });
}

Async<std::optional<RegistrationData>> CloudCodeManager::GetUserData() {
  return registration([&](JsonDone done) {
    // One try, with null arguments that BackendSession::call turns into an empty object, so no
    // buildVersion is sent.
    call_endpoint(*world_, CloudCodeFunctionEnum::FirstRegistration, json(), std::move(done));
  });
}

void CloudCodeManager::SetDeviceInfo(const DeviceInfoRecord& deviceInfo) {
  json map = json::object();
  for (const auto& [k, v] : deviceInfo) map[k] = v;
  CallEndpointWithoutResult(CloudCodeFunctionEnum::SetDeviceInfo, json{{"deviceInfo", map}});
}

Async<bool> CloudCodeManager::SendToDiscord(const std::string& msg, DiscrordChannelEnum channel) {
  log::info("SEND TO DISCORD... " + msg);
  Async<bool> out;
  // Only a boolean true counts as sent; null from a failure, or a result of another kind,
  // completes with false.
  call_endpoint(*world_, CloudCodeFunctionEnum::SendToDiscord,
                json{{"Data", {{"msg", msg}, {"type", to_string(channel)}}}},
                [out](const json& v) mutable { out.complete(v.is_boolean() && v.get<bool>()); });
  return out;
}

std::string CloudCodeManager::GetOrCreateUniqueString() {
  Settings& s = world_->settings();
  if (s.has_key(stringKey)) return s.get_string(stringKey);
  std::string made = GenerateRandomString(stringLength);
  // Saved at once, so later calls and later runs find the key and return the same string.
  s.set_string(stringKey, made);
  s.save();
  return made;
}

std::string CloudCodeManager::GenerateRandomString(int length) {
  std::random_device source;
  // Both ends are included, so the index runs from 0 to 61 and chars must hold at least 62
  // characters. A length of zero or less gives an empty string.
  std::uniform_int_distribution<int> pick(0, 61);
  std::string out;
  for (int i = 0; i < length; ++i) out += chars[pick(source)];
  return out;
}

}  // namespace lantern
