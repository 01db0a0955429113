/*
 * Sends maps of values to the running world's cloud save service, fetches single keys back, and
 * converts the play-count record to and from such a map. The controller is an attachment of its
 * world, and Instance binds the two on each call. One without a world drops saves and completes
 * loads at once as unsuccessful.
 */
#include "progress/cloud_save_controller.h"

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

CloudSaveController& CloudSaveController::Instance() {
  World* w = World::running();
  if (!w) {
    static CloudSaveController none;
    return none;
  }
  auto& c = w->attachment<CloudSaveController>();
  c.world_ = w;
  return c;
}

void CloudSaveController::SaveData(const CloudMap& dict) {
  if (!world_) return;
  cloud_save_service(*world_).ForceSave(dict, [](bool ok, const std::string& error) {
    if (!ok) log::warning("Cloud save failed: {0}", error);
  });
}

Async<CloudLoadResult> CloudSaveController::LoadData(const std::string& key) {
  Async<CloudLoadResult> result;
  if (!world_) {
    result.complete({std::nullopt, false});
    return result;
  }
  cloud_save_service(*world_).Load({key}, [result, key](std::optional<CloudMap> found) mutable {
    if (!found) {
      log::error("Load Cloud Data is not loading");
      result.complete({std::nullopt, false});
      return;
    }
    auto it = found->find(key);
    // An answer that lacks the key still counts as success, so a caller can tell a key that was
    // never saved from a service that did not answer.
    if (it == found->end()) result.complete({std::nullopt, true});
    else result.complete({it->second, true});
  });
  return result;
}

CloudMap CloudUserData::ToMap() const {
  return {{SettingsStoreKey::countPlay, std::int64_t{countPlay}},
          {SettingsStoreKey::totalTimePlay, static_cast<double>(totalTimePlay)}};
}

CloudUserData CloudUserData::FromMap(const CloudMap& map) {
  auto number = [&](const char* key) -> std::optional<double> {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&it->second)) return *d;
    return std::nullopt;
  };
  CloudUserData d;
  // The clamp has to come before the cast, because converting a double outside int's range is
  // undefined: -3.0 becomes 0 and 3e9 becomes 2147483647.
  if (auto v = number(SettingsStoreKey::countPlay)) d.countPlay = static_cast<int>(std::clamp(*v, 0.0, 2147483647.0));
  if (auto v = number(SettingsStoreKey::totalTimePlay)) d.totalTimePlay = static_cast<float>(*v);
  return d;
}

}  // namespace lantern
