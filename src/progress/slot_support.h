#pragma once
// What the save menus share: their settings keys, the current scene, the
// check of typed save names and the slot date text.
#include <optional>
#include <string>

#include "platform/services/device_clock.h"

namespace lantern {

class GameProgressManager;
class World;

namespace slot_keys {
// "LastFileName" + prefix: the save file to resume from.
std::string last_file();
// "Slot" + prefix: at least one slot has been saved.
std::string any_slot();
}  // namespace slot_keys

// The game-state manager if one exists; unlike Manager(), never makes one.
GameProgressManager* existing_progress_manager();

// The scene being played, as scene switching reports it.
std::optional<int> current_scene(const World& world);

// A save name that stays a plain file in the data folder. Anything else
// (a folder part, "..", a character the file system refuses) is refused with
// a logged error naming `who`.
bool check_save_name(const std::string& name, const char* who);

// "dd.MM, HH:mm", as slots show the moment they were saved.
std::string slot_date_text(const device_clock::LocalDateTime& t);

}  // namespace lantern
