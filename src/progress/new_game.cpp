/*
 * Runs the menu's choice between a new game and resuming, with the presence of the last-file key
 * in the settings as the sign that there is something to resume. StartGame branches on that key,
 * the resume button is shown or hidden by it, and both NewGame and DevTest delete it through one
 * helper. A separate component raises its event on awake once its own named flag is in the
 * settings.
 */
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
  LANTERN_FIELD(onShowNotif);
  LANTERN_FIELD(onStart);
  LANTERN_FIELD(onNewGame);
  LANTERN_FIELD(onResume);
  LANTERN_OP(StartGame);
  LANTERN_OP(NewGame);
  LANTERN_OP(ResumeGame);
}

LANTERN_REGISTER(CheckResumeButton) { LANTERN_FIELD(resumeBtn); }

LANTERN_REGISTER(CheckLoadSaveButton) { LANTERN_FIELD(loadsavebtn); }

LANTERN_REGISTER(SettingsFlagController) {
  LANTERN_FIELD(namePrefs);
  LANTERN_FIELD(onAwakeIfEnable);
  LANTERN_OP(SetPref);
}

LANTERN_REGISTER(DevTest) { LANTERN_OP(DeleteLastFileName); }

namespace {
void forget_resume_point(Settings& settings) {
  settings.delete_key(slot_keys::last_file());
  settings.save();
}
}  // namespace

void NewGameController::StartGame() {
  if (world().settings().has_key(slot_keys::last_file())) {
    log::info("HAS KEY");
    onShowNotif.invoke();
    return;
  }
  log::info("Nop KEY");
  NewGame();
}

void NewGameController::NewGame() {
  // Both events run before the key is deleted and the record is emptied, so their listeners can
  // still read the previous game's resume point.
  onStart.invoke();
  onNewGame.invoke();
  forget_resume_point(world().settings());
  GameProgressManager::Manager()->Init();
}

void NewGameController::ResumeGame() {
  onStart.invoke();
  onResume.invoke();
}

void CheckResumeButton::start() {
  log::info(">>> СТАРТ ПРОВЕРКИ КНОПКИ РЕЗЮМ");
  const bool can_resume = world().settings().has_key(slot_keys::last_file());
  if (GameObject* button = resumeBtn.get()) button->set_active(can_resume);
  else log::warning("CheckResumeButton on {0}: no resume button is set", game_object()->name());
  // With a resume point the disclaimer event is not raised, whatever IsAds says.
  if (can_resume || !GameProgressManager::Manager()->IsAds) return;
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(EventName::ShowAdsDisclamer);
}

void CheckLoadSaveButton::awake() {
  // Checked once at awake, so the button does not follow a slot that is written later.
  if (GameObject* button = loadsavebtn.get()) button->set_active(world().settings().has_key(slot_keys::any_slot()));
  else log::warning("CheckLoadSaveButton on {0}: no load button is set", game_object()->name());
}

void SettingsFlagController::awake() {
  // Only the key's presence counts; the 1 that SetPref stores is never read here, and a stored 0
  // would raise the event too.
  if (world().settings().has_key(namePrefs)) onAwakeIfEnable.invoke();
}

void SettingsFlagController::SetPref(bool isInvoke) {
  world().settings().set_int(namePrefs, 1);
  world().settings().save();
  if (isInvoke) onAwakeIfEnable.invoke();
}

void DevTest::DeleteLastFileName() { forget_resume_point(world().settings()); }

}  // namespace lantern
