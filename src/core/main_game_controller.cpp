/*
 * Carries start-up from the end of the cloud sign-in to the designer's events. ReportSignIn
 * chooses between the signed-in and the offline path; load_user_data asks the registration source
 * for a record, copies its flags into the GameProgressManager and then raises the matching events.
 * The exit, link and chat operations hand over to services looked up on the world.
 */
#include "core/main_game_controller.h"

#include "contracts/chat.h"
#include "contracts/registration.h"
#include "contracts/scene_switching.h"
#include "contracts/shell.h"
#include "core/game_progress_manager.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

Handle<MainGameController>& MainGameController::registered(World& w) {
  return w.attachment<Handle<MainGameController>>();
}

LANTERN_REGISTER(MainGameController) {
  LANTERN_FIELD(gameSettingSO);
  LANTERN_FIELD(perfixSlotName);
  LANTERN_FIELD(onLoadUserData);
  LANTERN_FIELD(onOldVersion);
  LANTERN_FIELD(onDevMode);
  LANTERN_FIELD(onInternetDisable);
  LANTERN_FIELD(onInternetEnable);
  LANTERN_PROPERTY(IsShowOption);
  LANTERN_PROPERTY(IsShowMenu);
  LANTERN_PROPERTY(IsMusic);
  LANTERN_PROPERTY(IsSound);
  LANTERN_OP(LoadUserData);
  LANTERN_OP(OnStaticLoad);
  LANTERN_OP(NoInternerData);
  LANTERN_OP(OnExit);
  LANTERN_OP(OpenWebSite);
  LANTERN_OP(OpenSteamLink);
  LANTERN_OP(OpenAndroidLink);
  LANTERN_OP(OpenIosLink);
  LANTERN_OP(OnSendId);
}

// Unlike GameProgressManager::Manager(), this creates nothing: with no controller in the scenes
// the handle stays empty and the next call searches again.
MainGameController* MainGameController::Instance() {
  World* world = World::running();
  if (!world) return nullptr;
  if (auto* c = registered(*world).get()) return c;
  auto* found = world->find_object_of_type<MainGameController>();
  registered(*world).reset(found);
  return found;
}

std::string MainGameController::slot_key(std::string_view base) {
  MainGameController* c = Instance();
  return std::string(base) + (c ? c->perfixSlotName : std::string());
}

void MainGameController::awake() {
  if (!keep_first_across_scenes(registered(world()))) return;
}

void MainGameController::ReportSignIn(SignInOutcome outcome, bool loadCloudData, bool needCheckInterner) {
  MainGameController* c = Instance();
  if (!c) return;
  switch (outcome) {
    case SignInOutcome::SignedIn:
      // With the record to fetch, the designer binds LoadUserData instead.
      if (!loadCloudData) c->OnStaticLoad();
      break;
    // Both connection failures count as offline only when the sign-in component asked for the
    // check; AuthenticationFailed raises nothing here.
    case SignInOutcome::NoNetwork:
    case SignInOutcome::RequestFailed:
      if (needCheckInterner) c->NoInternerData();
      break;
    case SignInOutcome::AuthenticationFailed:
      break;
  }
}

// Without settings both numbers keep their earlier values.
void MainGameController::copy_versions() {
  if (!gameSettingSO) return;
  Version = gameSettingSO->buildVersion;
  CodeVersion = gameSettingSO->codeVersion;
}

void MainGameController::OnStaticLoad() {
  if (GameProgressManager::Manager()->IsDev) onDevMode.invoke();
  copy_versions();
}

void MainGameController::NoInternerData() {
  log::info("> No Internet data...");
  copy_versions();
  onInternetDisable.invoke();
}

void MainGameController::LoadUserData() { start_routine(load_user_data()); }

Routine MainGameController::load_user_data() {
  log::info("> LoadUserData...");
  copy_versions();
  // Static, so the reference handed to the source stays valid while the routine is suspended.
  static const GameSettingsSO no_settings;
  auto call = world().get<RegistrationSource>().GetRegistrationData(gameSettingSO ? *gameSettingSO : no_settings);
  // Two layers of optional: an empty outer one means the request failed, an empty inner one that
  // it was answered without a record. Only the first takes the offline path.
  const std::optional<std::optional<RegistrationData>> answer = co_await call;
  if (!answer) {
    // Without this the first scene could wait for a start-up event forever.
    log::error("LoadUserData failed: {0}", call.error());
    NoInternerData();
    co_return;
  }
  log::info(">>> REG DATA IS LOADED");
  // Looked up after the wait, since a manager fetched earlier could have been destroyed meanwhile.
  GameProgressManager* state = GameProgressManager::Manager();
  if (const auto& record = *answer) {
    log::info("REG DATA > {0}", record->ToString());
    // The flags are copied before the events are raised, so listeners can read the new values.
    state->IsDev = record->IsDev;
    state->IsDiscrod = record->IsDiscord;
    state->IsTemp = record->IsTemp;
    state->IsOldVersion = record->IsOldVersion;
    if (state->IsDev) onDevMode.invoke();
    if (state->IsOldVersion) {
      log::warning("OLD VESRION! Current: {0}", gameSettingSO ? gameSettingSO->buildVersion : 0);
      onOldVersion.invoke();
    } else {
      log::warning("GOOD VESRION");
    }
    onLoadUserData.invoke();
    state->ServerData = true;
  } else {
    log::warning("NO DATA");
    // Only IsDiscrod is cleared; IsDev, IsTemp, IsOldVersion and ServerData keep what they had.
    // onInternetEnable is still raised below, because the request itself succeeded.
    state->IsDiscrod = false;
  }
  onInternetEnable.invoke();
}

void MainGameController::OnExit() {
  log::info("On EXit in MAIN GAME CONTROLLER");
  world().get<SceneSwitching>().start_exit();
}

// The member pointer picks which settings field to open, so one null check serves all four links;
// `what` appears only in the warning.
void MainGameController::open_link(std::string GameSettingsSO::*link, const char* what) {
  if (!gameSettingSO) {
    log::warning("MainGameController: no game settings, so no {0} link", what);
    return;
  }
  world().get<SystemShell>().open_url(gameSettingSO.get()->*link);
}

void MainGameController::OpenWebSite() { open_link(&GameSettingsSO::WebSiteGame, "web site"); }
void MainGameController::OpenSteamLink() { open_link(&GameSettingsSO::SteamStore, "desktop store"); }
void MainGameController::OpenAndroidLink() { open_link(&GameSettingsSO::AndroidPlayMarket, "Android store"); }
void MainGameController::OpenIosLink() { open_link(&GameSettingsSO::IosAppStore, "iOS store"); }

void MainGameController::OnSendId() { world().get<ChatNotifications>().SendId(); }

}  // namespace lantern
