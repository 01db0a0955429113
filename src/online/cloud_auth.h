#pragma once
// Anonymous sign-in to the back-end, the start-up of the cloud services, and
// the cloud save over the back-end.
#include <optional>
#include <string>

#include "contracts/registration.h"
#include "online/backend_session.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/services.h"
#include "platform/services/cloud_save.h"

namespace lantern {

// The player's key-value save kept by the back-end.
class BackendCloudSave : public CloudSaveService {
 public:
  explicit BackendCloudSave(World& w) : world_(&w) {}
  void ForceSave(const CloudMap& data, SaveDone done) override;
  void Load(const std::set<std::string, std::less<>>& keys, LoadDone done) override;

 private:
  World* world_;
};

class CloudAuth : public Component, public RegistrationSource {
  LANTERN_TYPE(CloudAuth, Component)

 public:
  // The running world's instance, or null.
  static CloudAuth* Instance();

  bool loadCloudData = false;
  bool needCheckInterner = false;

  // Signs in again when not signed in (joining a sign-in in flight).
  void SignIn();
  std::string GetUserId() const;

  Async<std::optional<RegistrationData>> GetRegistrationData(const GameSettingsSO& settings) override;

  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  void sign_in();
  void signed_in(const SignInResult& r);
  MemberToken registration_token_;
  int scene_listener_ = 0;
  bool installed_save_ = false;
  std::unique_ptr<BackendCloudSave> cloud_save_;
};

// Starts the cloud services client and reports how that went.
class InitializeGamingServices : public Component {
  LANTERN_TYPE(InitializeGamingServices, Component)

 public:
  Event onInitialized, onFailed;
  void awake() override;
};

}  // namespace lantern
