/*
 * Holds five independent components that surround scene switching. Three of them ask the running
 * world's SceneManipulator for its state, when a scene loads, a label is enabled or a level list
 * is built, and skip that step if there is none. The level list also sends the chosen level back
 * to the manipulator. The other two need no manipulator: one runs a catalogue update routine, the
 * other keeps a map from id to scene entry.
 */
#include "scenes/scene_companions.h"

#include <string>

#include "core/game_progress_manager.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

// ---- ScenePrepearController -----------------------------------------------------

LANTERN_REGISTER(ScenePrepearController) {
  LANTERN_FIELD(FromScene);
  LANTERN_FIELD(onLoadFromSceneEvent);
}

void ScenePrepearController::awake() {
  Content* content = Content::of(world());
  if (!content) return;
  content_ = content;
  // The callback captures a handle instead of this, so it can test whether the component still
  // exists when a scene load is reported.
  listener_ = content->add_scene_loaded_listener([h = Handle<ScenePrepearController>(this)](Scene&) {
    if (ScenePrepearController* c = h.get()) c->on_scene_loaded();
  });
}

void ScenePrepearController::on_destroy() {
  // The listener id belongs to the Content that issued it, so nothing is removed when the world
  // now has a different Content or none.
  if (listener_ && Content::of(world()) == content_) Content::of(world())->remove_scene_loaded_listener(listener_);
  listener_ = 0;
}

void ScenePrepearController::on_scene_loaded() {
  SceneManipulator* m = SceneManipulator::Manipulator();
  // LastScene is set when a request is accepted, before any loading, so at this point it already
  // names the scene being left.
  if (m && m->LastScene == FromScene) onLoadFromSceneEvent.invoke();
}

// ---- SetSceneIdOnText -----------------------------------------------------------

LANTERN_REGISTER(SetSceneIdOnText) { LANTERN_FIELD(text); }

void SetSceneIdOnText::on_enable() {
  SceneManipulator* m = SceneManipulator::Manipulator();
  Text* label = text.get();
  if (!m || !label || !m->CurrentSceneReference()) return;
  // The label shows publicSceneNumber, not id, and is written once per enabling; a label that
  // stays enabled keeps its old text.
  label->set_text(std::to_string(m->CurrentSceneReference()->publicSceneNumber));
}

// ---- DropDownLevelList ----------------------------------------------------------

LANTERN_REGISTER(DropDownLevelList) {
  LANTERN_FIELD(dropdown);
  LANTERN_FIELD(sceneList);
  LANTERN_OP(ClickOnLoadLevel);
}

void DropDownLevelList::awake() {
  // The manipulator's list replaces the field's value before start builds the options from it.
  if (SceneManipulator* m = SceneManipulator::Manipulator()) sceneList = m->sceneList;
}

void DropDownLevelList::start() {
  Dropdown* list = dropdown.get();
  if (!list) return;
  // The options and levels_ are emptied and filled together in one order, so a dropdown index is
  // also an index into levels_. Entries with id 0 or less are in neither: ids 0, 3, 7 give index 0
  // for 3 and index 1 for 7.
  list->clear_options();
  levels_.clear();
  if (sceneList)
    for (const auto& entry : sceneList->scenes) {
      if (!entry || entry->id <= 0) continue;
      levels_.emplace_back(entry->name(), entry->id, entry->prevScene);
    }
  list->add_options(std::vector<DropdownOption>(levels_.begin(), levels_.end()));
  // ClickOnLoadLevel takes -1 as no choice made; 0 would stand for the first level.
  list->set_value_without_notify(-1);
}

void DropDownLevelList::ClickOnLoadLevel() {
  Dropdown* list = dropdown.get();
  const int selected = list ? list->value() : -1;
  if (selected < 0 || selected >= static_cast<int>(levels_.size())) {
    log::warning("DropDownLevelList: no level is selected");
    return;
  }
  SceneManipulator* m = SceneManipulator::Manipulator();
  if (!m) return;
  if (GameProgressManager* state = GameProgressManager::Manager()) state->Init();
  m->LoadDevScene(levels_[selected].value(), levels_[selected].prev());
}

// ---- AddresableUpdater ----------------------------------------------------------

LANTERN_REGISTER(AddresableUpdater) {}

void AddresableUpdater::start() {
  world().dont_destroy_on_load(game_object());
  start_routine(CheckForUpdates());
}

Routine AddresableUpdater::CheckForUpdates() {
  Content* content = Content::of(world());
  if (!content) co_return;
  std::optional<std::vector<std::string>> names = co_await content->check_for_catalog_updates();
  // A failed check has no value and a check that found nothing has an empty list; both end here,
  // so update_catalogs gets at least one name.
  if (!names || names->empty()) co_return;
  std::optional<bool> updated = co_await content->update_catalogs(*names);
  if (!updated) log::warning("AddresableUpdater: the catalogues could not be updated");
}

// ---- SceneLoaderSimple ----------------------------------------------------------

Handle<SceneLoaderSimple>& SceneLoaderSimple::registered(World& w) { return w.attachment<Handle<SceneLoaderSimple>>(); }

LANTERN_REGISTER(SceneLoaderSimple) {
  LANTERN_FIELD(sceneList);
}

void SceneLoaderSimple::awake() {
  world().time().set_target_frame_rate(60);
  if (!keep_first_across_scenes(registered(world()))) return;
  // When two entries share an id the later one stays in the map, while SceneList::find returns the
  // earlier one.
  _scenesDict.clear();
  if (sceneList)
    for (const auto& entry : sceneList->scenes)
      if (entry) _scenesDict[entry->id] = entry;
}

void SceneLoaderSimple::on_destroy() {
  // An instance that is not the registered one must leave the handle alone when it is destroyed.
  if (registered(world()).get() == this) registered(world()).reset();
}

std::shared_ptr<scenes::SceneReference> SceneLoaderSimple::GetSceneReferenceByIdScene(int sceneId) const {
  if (auto it = _scenesDict.find(sceneId); it != _scenesDict.end()) return it->second;
  log::error("Scene with ID {0} not found in the SceneList", sceneId);
  return nullptr;
}

}  // namespace lantern
