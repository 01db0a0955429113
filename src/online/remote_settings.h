#pragma once
// Remote tuning of the key economy and the advertisements: FirebaseManager
// checks that the configuration service may run and starts it,
// FirebaseConfig holds the in-app defaults, fetches, activates and copies
// the values into KeyStatic, FirebaseStatic announces each fetch's outcome.
// Activated values are kept in the data folder ("RemoteConfig.json"), so the
// next start shows them before its own fetch answers.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/event_channels.h"
#include "platform/engine/component.h"
#include "platform/services/remote_config.h"

namespace lantern {

class World;

// One per world; Get() reads the running world's.
struct FirebaseStatic {
  static FirebaseStatic& Get();
  static FirebaseStatic& of(World& w);

  CallbackList Config_Success;
  CallbackList Config_Failure;
  CallbackList Config_Cancel;
  bool firebaseInit = false;  // the service is ready (analytics asks first)
};

class FirebaseConfig : public Component {
  LANTERN_TYPE(FirebaseConfig, Component)

 public:
  // Registers the defaults, shows the current values and fetches.
  void Init();
  void FetchDataAsync();
  // The end of a fetch: logs and announces it, activates a success.
  void FetchComplete(const RemoteFetch& fetch);
  void DisplayData();
  void DisplayAllKeys();
  void SetNewData();
  void UpdateStartCoin();
  void UpdateAds();

  // The current value: activated, else the in-app default, else 0.
  std::int32_t GetInt(const std::string& key) const;
  bool GetBool(const std::string& key) const;
  std::string GetString(const std::string& key) const;

  void awake() override;

 private:
  void activate(const RemoteFetch& fetch);
  const nlohmann::json* active(const std::string& key, nlohmann::json::value_t kind) const;
  std::filesystem::path cache_file();
  nlohmann::json active_ = nlohmann::json::object();
  bool defaults_ = false;
  std::shared_ptr<int> alive_;
};

class FirebaseManager : public Component {
  LANTERN_TYPE(FirebaseManager, Component)

 public:
  Handle<FirebaseConfig> firebaseConfig;
  std::string firebaseApp;  // the service's application, once the check passed

  static bool firebaseInit();
  void start() override;
};

}  // namespace lantern
