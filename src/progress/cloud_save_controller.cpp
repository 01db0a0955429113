#include "progress/cloud_save_controller.h"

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
    if (it == found->end()) result.complete({std::nullopt, true});
    else result.complete({it->second, true});
  });
  return result;
}

}  // namespace lantern
