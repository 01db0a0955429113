/*
 * Turns presses of save and load buttons into calls on the progress manager, the save manager and
 * scene switching. SetLoadSaveName picks a starting name and copies the typed text into a
 * SaveButton and a LoadButton, which each read their own FileName when pressed. Save writes the
 * file and then stores its name under the last-file settings key, which LoadLastSave later reads
 * to resume. Both Save and load_save check the name before a file is touched.
 */
#include "progress/save_buttons.h"

#include "contracts/scene_switching.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "navigation/character_movement.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/selectable.h"
#include "progress/slot_support.h"
#include "saves/save_manager.h"

namespace lantern {

LANTERN_REGISTER(LoadButton) {
  LANTERN_FIELD(FileName);
  LANTERN_OP(LoadSave);
  LANTERN_OP(LoadSaveDev);
  LANTERN_OP(LoadLastSave);
  LANTERN_OP(LoadSceneAsync);
  LANTERN_OP(LoadFromSceneAutoStart);
  LANTERN_OP(LoadFromSceneAutoStartFast);
  LANTERN_OP(ActivateSwitchScene);
}

LANTERN_REGISTER(SaveButton) {
  LANTERN_FIELD(FileName);
  LANTERN_OP(Save);
  LANTERN_OP(ImmidatlySave);
  LANTERN_OP(AutoSave);
  LANTERN_OP(ExitFromDev);
}

LANTERN_REGISTER(SetLoadSaveName) {
  LANTERN_FIELD(inputField);
  LANTERN_FIELD(saveButton);
  LANTERN_FIELD(loadButton);
  LANTERN_OP(UpdateName);
}

// ---- LoadButton ------------------------------------------------------------------

void LoadButton::start() { character_.reset(world().find_object_of_type<CharacterMovement>()); }

bool LoadButton::load_save() {
  // The empty test comes first so that an unset name returns quietly; check_save_name would log an
  // error for it.
  if (FileName.empty() || !check_save_name(FileName, "LoadButton")) return false;
  const bool loaded = GameProgressManager::Manager()->LoadFromSaveFile(FileName);
  // Runs after a failed load as well. Only an empty or refused name leaves the character moving.
  if (CharacterMovement* character = character_.get()) character->Stop();
  return loaded;
}

void LoadButton::LoadSave() { load_save(); }

void LoadButton::LoadSaveDev() {
  if (!load_save()) return;
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(EventName::AppearScreen);
}

void LoadButton::LoadLastSave() {
  // Fetch the key before testing the setting: the call settles a queued autosave, whose outcome
  // can decide what the setting holds.
  const std::string key = slot_keys::last_file();
  if (!world().settings().has_key(key)) {
    log::info("Last file save is NOT enable");
    LoadFromSceneAutoStartFast(0);
    return;
  }
  // Replaces the button's own name, so a later LoadSave on this button loads the same file again.
  FileName = world().settings().get_string(key);
  log::info("File to load: {0}", FileName);
  LoadSave();
}

void LoadButton::LoadSceneAsync(int i) {
  log::info("Загрузка сцены LoadSceneAsync");
  world().get<SceneSwitching>().LoadFromScene(i);
}

void LoadButton::LoadFromSceneAutoStart(int i) {
  log::info("Загрузка сцены LoadFromSceneAutoStart");
  world().get<SceneSwitching>().LoadFromSceneAutoStart(i);
}

void LoadButton::LoadFromSceneAutoStartFast(int i) {
  log::info("Загрузка сцены LoadFromSceneAutoStartFast");
  world().get<SceneSwitching>().LoadFromSceneAutoStartFast(i);
}

void LoadButton::ActivateSwitchScene() {
  world().get<SceneSwitching>().EnableSwitching();
}

// ---- SaveButton ------------------------------------------------------------------

void SaveButton::Save() {
  if (FileName.empty() || !check_save_name(FileName, "SaveButton")) return;
  GameProgressManager* state = GameProgressManager::Manager();
  const auto& record = state->ProgressData();
  // Set before the write so the file carries the scene. With no current scene, LastScene keeps its
  // earlier value.
  if (auto scene = current_scene(world())) record->LastScene = *scene;
  // The file first: a resume point must never name a save that was not written.
  std::string error;
  if (!SaveManager::Save(world().data_folder(), *record, FileName, &error)) {
    log::error("SaveButton: {0}", error);
    return;
  }
  // Settles a queued autosave before FileName is stored, so this newer save ends up as the resume
  // point.
  const std::string key = slot_keys::last_file();
  world().settings().set_string(key, FileName);
  world().settings().save();
  log::info("CLICK SAVE: {0}", key);
  // Reached only after a successful write, so a failed save leaves the manager with its previous
  // file name.
  state->SetFileName(FileName);
}

void SaveButton::ImmidatlySave() {
  // Without a manager the press does nothing, whereas Manager() would create one just to save it.
  if (GameProgressManager* state = existing_progress_manager()) state->ImmidatlyAutoSave();
}

void SaveButton::AutoSave() {
  if (GameProgressManager* state = existing_progress_manager()) state->AutoSave();
}

void SaveButton::ExitFromDev() { GameProgressManager::Manager()->IsDev = false; }

// ---- SetLoadSaveName -------------------------------------------------------------

void SetLoadSaveName::start() {
  InputField* input = inputField.get();
  if (!input) {
    log::warning("SetLoadSaveName on {0}: no input field is set", game_object()->name());
    return;
  }
  // The manager's current file goes before the resume point. With neither, the field keeps its
  // text, and UpdateName copies that.
  if (const auto& file = GameProgressManager::Manager()->SaveFile()) input->set_text(*file);
  else if (world().settings().has_key(slot_keys::last_file()))
    input->set_text(world().settings().get_string(slot_keys::last_file()));
  UpdateName();
}

void SetLoadSaveName::UpdateName() {
  InputField* input = inputField.get();
  if (!input) return;
  // Either button may be unset. An empty field empties both names, which turns Save and LoadSave
  // into no-ops.
  if (SaveButton* save = saveButton.get()) save->FileName = input->text();
  if (LoadButton* load = loadButton.get()) load->FileName = input->text();
}

}  // namespace lantern
