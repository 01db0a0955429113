/*
 * Drives one slot of a save menu from a save file and settings entries that share the slot's full
 * name. awake builds that name and on_enable uses it to choose between the filled and the empty
 * look, so awake has to come first. SaveSlot writes the file, then the settings, then redraws from
 * them. LoadSlot reads the file and either raises onLoadLevel or falls back to the empty look.
 */
#include "progress/slot_controller_ui.h"

#include "contracts/scene_switching.h"
#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/services/device_clock.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "progress/slot_support.h"
#include "saves/save_manager.h"

namespace lantern {

LANTERN_REGISTER(SlotControllerUI) {
  LANTERN_FIELD(slotName);
  LANTERN_FIELD(timeSlot);
  LANTERN_FIELD(mainText);
  LANTERN_FIELD(levelText);
  LANTERN_FIELD(levelTextLevel);
  LANTERN_FIELD(saveButtoon);
  LANTERN_FIELD(loadButton);
  LANTERN_FIELD(imageScene);
  LANTERN_FIELD(onLoadLevel);
  LANTERN_FIELD(onErrorLoadLevel);
  LANTERN_OP(ShowSlotInfo);
  LANTERN_OP(HideSlotInfo);
  LANTERN_OP(LockLoadButton);
  LANTERN_OP(UnLockLoadButton);
  LANTERN_OP(SaveSlot);
  LANTERN_OP(LoadSlot);
}

namespace {
// Switches the element's whole game object on or off. An unset handle is skipped, so a slot may
// lack elements.
template <class T>
void show(const Handle<T>& element, bool visible) {
  if (T* e = element.get()) e->game_object()->set_active(visible);
}
}  // namespace

// The base name stays as the designer set it, so a copy of this slot made
// at run time gets the prefix once, not twice.
void SlotControllerUI::awake() { full_name_ = MainGameController::slot_key(slotName); }

std::string SlotControllerUI::GetSaveName() const { return "SaveDate_" + full_name_; }

void SlotControllerUI::on_enable() {
  // Saving needs a scene id above 0. No current scene counts as -1, so that case and scene 0 both
  // disable the button.
  if (Button* save = saveButtoon.get()) save->set_interactable(current_scene(world()).value_or(-1) > 0);
  Settings& settings = world().settings();
  // The settings entry alone marks the slot as filled, and its value is the saved scene; the save
  // file is not opened here.
  if (settings.has_key(full_name_)) ShowSlotInfo(settings.get_int(full_name_));
  else HideSlotInfo();
}

void SlotControllerUI::set_load_usable(bool usable) {
  if (Button* load = loadButton.get()) load->set_interactable(usable);
}

void SlotControllerUI::LockLoadButton() { set_load_usable(false); }
void SlotControllerUI::UnLockLoadButton() { set_load_usable(true); }

void SlotControllerUI::ShowSlotInfo(int scene) {
  const auto entry = world().get<SceneSwitching>().scene_entry(scene);
  // A scene without an entry leaves the whole display, load button included, as it was.
  if (!entry) return;
  if (Image* image = imageScene.get()) image->set_sprite(entry->prevImage);
  show(mainText, false);
  show(levelText, true);
  show(levelTextLevel, true);
  if (Text* number = levelTextLevel.get()) number->set_text(std::to_string(entry->publicSceneNumber));
  show(imageScene, true);
  set_load_usable(true);
  Settings& settings = world().settings();
  // The date has its own key, so a filled slot may lack one; its text is then hidden instead of
  // showing a stale date.
  const bool dated = settings.has_key(GetSaveName());
  show(timeSlot, dated);
  if (Text* time = timeSlot.get(); time && dated) time->set_text(settings.get_string(GetSaveName()));
}

void SlotControllerUI::HideSlotInfo() {
  show(levelText, false);
  show(levelTextLevel, false);
  show(mainText, true);
  show(timeSlot, false);
  show(imageScene, false);
  set_load_usable(false);
}

void SlotControllerUI::SaveSlot() {
  log::info("SAVE SLOT");
  if (!check_save_name(full_name_, "SaveSlot")) return;
  GameProgressManager* state = GameProgressManager::Manager();
  const auto& record = state->ProgressData();
  if (auto scene = current_scene(world())) record->LastScene = *scene;
  // Taken from the record, so with no current scene the slot shows the same earlier scene that the
  // file holds.
  const int scene = record->LastScene;
  // The file first: the slot entries and the resume point must never
  // describe a save that was not written.
  std::string error;
  if (!SaveManager::Save(world().data_folder(), *record, full_name_, &error)) {
    log::error("SaveSlot: {0}", error);
    return;
  }
  Settings& settings = world().settings();
  settings.set_int(slot_keys::any_slot(), 1);
  settings.set_string(slot_keys::last_file(), full_name_);
  settings.set_int(full_name_, scene);
  settings.set_string(GetSaveName(), slot_date_text(device_clock::now()));
  settings.save();
  state->SetFileName(full_name_);
  // Reads the date back from the settings, so it has to follow the entries stored above.
  ShowSlotInfo(scene);
  if (Image* image = imageScene.get()) {
    if (auto* animation = image->game_object()->get_component<StateMachine>()) animation->play("Appear");
    else log::warning("SlotControllerUI {0}: the slot image has no animation state machine", full_name_);
  }
}

void SlotControllerUI::LoadSlot() {
  // Locked first and left locked after a successful load; ShowSlotInfo or UnLockLoadButton makes
  // it usable again.
  set_load_usable(false);
  // A refused name is handled like a failed load. HideSlotInfo changes only the display, not the
  // settings entries.
  if (check_save_name(full_name_, "LoadSlot") && GameProgressManager::Manager()->LoadFromSaveFile(full_name_))
    onLoadLevel.invoke();
  else HideSlotInfo();
}

}  // namespace lantern
