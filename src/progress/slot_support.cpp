#include "progress/slot_support.h"

#include <fmt/format.h>

#include "contracts/scene_switching.h"
#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "platform/content/fields.h"
#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "platform/store/log.h"

namespace lantern {

namespace slot_keys {
// Whoever reads or clears the resume point sees the newest autosave's outcome
// (a queued one names its file only once it is written).
std::string last_file() {
  if (GameProgressManager* m = existing_progress_manager()) m->SettleAutoSave();
  return MainGameController::slot_key("LastFileName");
}
std::string any_slot() { return MainGameController::slot_key("Slot"); }
}  // namespace slot_keys

GameProgressManager* existing_progress_manager() {
  World* world = World::running();
  if (!world) return nullptr;
  if (auto* m = GameProgressManager::registered(*world).get()) return m;
  return world->find_object_of_type<GameProgressManager>(true);
}

std::optional<int> current_scene(const World& world) { return world.get<SceneSwitching>().current_scene_id(); }

bool check_save_name(const std::string& name, const char* who) {
  if (!name.empty() && files::is_safe_file_name(name + ".save")) return true;
  log::error("{0}: the save name '{1}' is refused; a save name is a plain file name without folders or '..'", who,
             name);
  return false;
}

namespace {
std::string save_name_refusal(const std::string& name) {
  if (name.empty() || files::is_safe_file_name(name + ".save")) return {};
  return "the save name '" + name + "' is refused; a save name is a plain file name without folders or '..'";
}
// Content naming a save file is checked as it loads, so `lantern check` sees
// what the buttons and the progress manager would refuse.
const bool save_name_rules = [] {
  for (const char* member : {"SaveButton.FileName", "LoadButton.FileName", "GameProgressManager.SetFileName",
                             "GameProgressManager.LoadFromSaveFile"}) {
    const std::string m = member;
    add_text_rule(m.substr(0, m.find('.')), m.substr(m.find('.') + 1), &save_name_refusal);
  }
  return true;
}();
}  // namespace

std::string slot_date_text(const device_clock::LocalDateTime& t) {
  return fmt::format("{:02}.{:02}, {:02}:{:02}", t.day, t.month, t.hour, t.minute);
}

}  // namespace lantern
