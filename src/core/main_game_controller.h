#pragma once
// Application-level state: settings and links, versions, the save-slot key
// suffix, a few interface flags, the start-up steps that follow the cloud
// sign-in, and the orderly exit. One per running game, reached through
// Instance().
#include <memory>
#include <string>
#include <string_view>

#include "core/game_settings_so.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

// How the cloud sign-in ended, as the sign-in component reports it.
enum class SignInOutcome {
  SignedIn,
  NoNetwork,      // the device reports no network reachability
  RequestFailed,  // the sign-in request failed (no connection)
  AuthenticationFailed,
};

class MainGameController : public Component {
  LANTERN_TYPE(MainGameController, Component)

 public:
  // The running world's registered controller (see World::running); else the
  // first one in its loaded scenes, which is then registered. May be null.
  static MainGameController* Instance();
  // The world's registered one (every world has its own).
  static Handle<MainGameController>& registered(World& w);

  // Start-up step 3: what a finished sign-in leads to. `loadCloudData` and
  // `needCheckInterner` are the sign-in component's designer settings.
  static void ReportSignIn(SignInOutcome outcome, bool loadCloudData, bool needCheckInterner);

  std::shared_ptr<GameSettingsSO> gameSettingSO;
  std::string perfixSlotName;
  Event onLoadUserData, onOldVersion, onDevMode, onInternetDisable, onInternetEnable;
  bool IsShowOption = false;
  bool IsShowMenu = false;
  bool IsMusic = false;
  bool IsSound = false;
  std::shared_ptr<Asset> LastTimeLine;
  int Version = 0;
  int CodeVersion = 0;

  std::string GetPerfixSave() const { return perfixSlotName; }
  // A save-related settings key: `base` followed by the slot prefix, or
  // `base` alone while no controller exists.
  static std::string slot_key(std::string_view base);

  // Fetches the registration record and applies it (asynchronous).
  void LoadUserData();
  // Signed in without fetching the registration record.
  void OnStaticLoad();
  // The back-end cannot be reached.
  void NoInternerData();
  void OnExit();
  void OpenWebSite();
  void OpenSteamLink();
  void OpenAndroidLink();
  void OpenIosLink();
  void OnSendId();

  void awake() override;

 private:
  Routine load_user_data();
  void copy_versions();
  void open_link(std::string GameSettingsSO::*link, const char* what);
};

}  // namespace lantern
