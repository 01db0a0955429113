#include "progress/new_game.h"

#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "progress/slot_support.h"

namespace lantern {

LANTERN_REGISTER(NewGameController) {
  t.field("onShowNotif", &NewGameController::onShowNotif);
  t.field("onStart", &NewGameController::onStart);
  t.field("onNewGame", &NewGameController::onNewGame);
  t.field("onResume", &NewGameController::onResume);
  t.op("StartGame", &NewGameController::StartGame);
  t.op("NewGame", &NewGameController::NewGame);
  t.op("ResumeGame", &NewGameController::ResumeGame);
}

LANTERN_REGISTER(CheckResumeButton) { t.field("resumeBtn", &CheckResumeButton::resumeBtn); }

LANTERN_REGISTER(CheckLoadSaveButton) { t.field("loadsavebtn", &CheckLoadSaveButton::loadsavebtn); }

LANTERN_REGISTER(SettingsFlagController) {
  t.field("namePrefs", &SettingsFlagController::namePrefs);
  t.field("onAwakeIfEnable", &SettingsFlagController::onAwakeIfEnable);
  t.op("SetPref", &SettingsFlagController::SetPref);
}

LANTERN_REGISTER(DevTest) { t.op("DeleteLastFileName", &DevTest::DeleteLastFileName); }

namespace {
void forget_resume_point() {
  Settings::global().delete_key(slot_keys::last_file());
  Settings::global().save();
}
}  // namespace

void NewGameController::StartGame() {
  if (Settings::global().has_key(slot_keys::last_file())) {
    log::info("HAS KEY");
    onShowNotif.invoke();
    return;
  }
  log::info("Nop KEY");
  NewGame();
}

void NewGameController::NewGame() {
  onStart.invoke();
  onNewGame.invoke();
  forget_resume_point();
  GameProgressManager::Manager()->Init();
}

void NewGameController::ResumeGame() {
  onStart.invoke();
  onResume.invoke();
}

void CheckResumeButton::start() {
  log::info(">>> СТАРТ ПРОВЕРКИ КНОПКИ РЕЗЮМ");
  const bool can_resume = Settings::global().has_key(slot_keys::last_file());
  if (GameObject* button = resumeBtn.get()) button->set_active(can_resume);
  else log::warning("CheckResumeButton on {0}: no resume button is set", game_object()->name());
  if (can_resume || !GameProgressManager::Manager()->IsAds) return;
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(EventName::ShowAdsDisclamer);
}

void CheckLoadSaveButton::awake() {
  if (GameObject* button = loadsavebtn.get()) button->set_active(Settings::global().has_key(slot_keys::any_slot()));
  else log::warning("CheckLoadSaveButton on {0}: no load button is set", game_object()->name());
}

void SettingsFlagController::awake() {
  if (Settings::global().has_key(namePrefs)) onAwakeIfEnable.invoke();
}

void SettingsFlagController::SetPref(bool isInvoke) {
  Settings::global().set_int(namePrefs, 1);
  Settings::global().save();
  if (isInvoke) onAwakeIfEnable.invoke();
}

void DevTest::DeleteLastFileName() { forget_resume_point(); }

}  // namespace lantern
