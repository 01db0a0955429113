#pragma once
// A thin client of the cloud back-end's key-value save, and the player's
// cloud record that chat notifications fill and read.
#include <optional>
#include <string>

#include "platform/engine/routine.h"
#include "platform/services/cloud_save.h"

namespace lantern {

class World;

// What LoadData yields: the value when the key is there; `success` false only
// when the service gave no answer at all.
struct CloudLoadResult {
  std::optional<CloudValue> value;
  bool success = false;
};

class CloudSaveController {
 public:
  // The running world's (see World::running), made on first use; with no
  // world running, one whose saves go nowhere and whose loads get no answer.
  static CloudSaveController& Instance();

  // Hands the map to the cloud save service as a forced save, without waiting.
  void SaveData(const CloudMap& dict);
  // Asks the service for one key; completes on the main thread.
  Async<CloudLoadResult> LoadData(const std::string& key);

 private:
  World* world_ = nullptr;
};

struct CloudUserData {
  int countPlay = 0;
  float totalTimePlay = 0;

  // The cloud save's map under the SettingsStoreKey names.
  CloudMap ToMap() const;
  // Missing or mistyped entries keep their defaults (a number may come back
  // whole or not).
  static CloudUserData FromMap(const CloudMap& map);
};

// The cloud keys of CloudUserData.
struct SettingsStoreKey {
  static constexpr const char* countPlay = "countPlay";
  static constexpr const char* totalTimePlay = "totalTimePlay";
};

}  // namespace lantern
