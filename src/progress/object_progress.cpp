/*
 * Keeps each object's condition as a text under its name in a per-scene record of the running
 * game, and replays the matching event when the object wakes. An ObjectProgressManager reads and
 * writes through its SceneProgressManager, which finds or adds the record in the game's scene
 * list. CheckProgressOnLevel goes to that list directly by scene id, so it can also reach other
 * scenes' records. SetState and SetStateAndRun change the record in memory without asking for an
 * autosave.
 */
#include "progress/object_progress.h"
#include "progress/slot_support.h"

#include "contracts/scene_switching.h"
#include "core/game_progress_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(SceneProgressManager) {
  LANTERN_FIELD(_Scene);
  LANTERN_OP(Init);
  LANTERN_OP(SaveGame);
}

LANTERN_REGISTER(ObjectProgressManager) {
  t.field("SceneProgressManager", &ObjectProgressManager::SceneProgressManager_);
  LANTERN_FIELD(_ObjectName);
  LANTERN_FIELD(_States);
  LANTERN_FIELD(_Events);
  LANTERN_OP(Init);
  LANTERN_OP(SetManager);
  LANTERN_OP(SetState);
  LANTERN_OP(SetStateAndRun);
}

LANTERN_REGISTER(SetObjectProgressDev) { LANTERN_FIELD(stateObject); }

LANTERN_REGISTER(CheckProgressOnLevel) {
  LANTERN_FIELD(progressState);
  LANTERN_FIELD(progressValue);
  LANTERN_FIELD(eventInvoke);
  LANTERN_FIELD(eventNotFindInvoke);
  LANTERN_FIELD(sceneIndex);
  LANTERN_FIELD(onManulaIndex);
  LANTERN_OP(Check);
  LANTERN_OP(Set);
}

namespace {

StateMap& states_of(SceneSaveData& record) {
  // A record may come without a state map; it gets an empty one first, since dereferencing an
  // empty optional is undefined.
  if (!record.ObjectStates) record.ObjectStates.emplace();
  return *record.ObjectStates;
}

// The result refers to the pointer inside the list, so copy it if it must outlive a change to the
// list. Null entries are skipped, and with duplicate ids the first record wins.
const std::shared_ptr<SceneSaveData>& find_or_add(SceneList& scenes, int id) {
  for (auto& p : scenes)
    if (p && p->SceneIndex == id) return p;
  scenes.push_back(std::make_shared<SceneSaveData>(id));
  return scenes[scenes.size() - 1];
}

}  // namespace

// SceneProgressManager

GameProgressManager* SceneProgressManager::manager() {
  if (!_GameProgressManager) _GameProgressManager.reset(GameProgressManager::Manager());
  return _GameProgressManager.get();
}

SceneSaveData& SceneProgressManager::Progress() {
  GameProgressManager* m = manager();
  // Comparing pointers is enough to notice a replaced progress record: owner_ keeps the old one
  // alive, so a new one cannot turn up at the same address. Without a manager, the record already
  // held stays in use.
  if (!progress_ || (m && m->ProgressData() != owner_)) Init();
  return *progress_;
}

void SceneProgressManager::Init() {
  // A negative _Scene is resolved here and then kept, so later calls do not follow the switcher to
  // another scene. If no id is known yet it stays -1, and the next Init asks again.
  if (_Scene < 0) {
    // Before the first switch the switcher's id is still -1, which is no fault.
    if (!world().services().has<SceneSwitching>()) log::error("Scene IS NOT SET");
    else _Scene = world().get<SceneSwitching>().current_scene_id().value_or(-1);
  }
  GameProgressManager* m = manager();
  _LastSaveProgress.reset(m);
  if (!m) {
    // No world to keep a progress record in: the values live here only.
    if (!progress_) progress_ = std::make_shared<SceneSaveData>(_Scene);
    return;
  }
  owner_ = m->ProgressData();
  progress_ = find_or_add(m->ScenesData(), _Scene);
  states_of(*progress_);
}

std::string SceneProgressManager::GetObjectState(const std::string& name) {
  StateMap& states = states_of(Progress());
  // A key stored without a value also reads as the empty text, but its entry is left as it is.
  if (const SaveText* v = states.find(name)) return v->value_or(std::string());
  states.set(name, std::string());
  return {};
}

void SceneProgressManager::ChangeState(const std::string& obj, const std::string& state, bool autosave) {
  states_of(Progress()).set(obj, state);
  if (autosave) SaveGame();
}

void SceneProgressManager::SaveGame() {
  // The gate looks at the current scene, not at _Scene. With id 0, or with none, no autosave is
  // asked for, though a state just changed stays in the record.
  if (current_scene(world()).value_or(-1) <= 0) return;
  if (GameProgressManager* m = manager()) m->AutoSave();
}

// ObjectProgressManager

const std::string& ObjectProgressManager::State() {
  if (!IsInited) {
    log::info("InitAndGetCurrentState");
    Init();
  }
  return _CurrentState;
}

void ObjectProgressManager::Init() {
  SceneProgressManager* scene = SceneProgressManager_.get();
  if (!scene) {
    log::error("ObjectProgressManager {0}: no scene progress manager", game_object() ? game_object()->name() : "");
    return;
  }
  const std::string value = scene->GetObjectState(_ObjectName);
  // Marked read before the restore event runs, so a reaction that asks for
  // State gets this value instead of starting the restore again.
  IsInited = true;
  _CurrentState = value;
  // Only the first match runs. With the states "closed" and "open" and the stored value "open", i
  // is 1 and _Events[1] is invoked. A new object's empty text matches neither, so nothing is
  // replayed unless _States has an empty entry.
  for (std::size_t i = 0; i < _States.size(); ++i) {
    if (_States[i] != value) continue;
    if (i < _Events.size()) _Events[i].invoke();
    else log::error("ObjectProgressManager {0}: no event for the state {1}", _ObjectName, value);
    break;
  }
}

void ObjectProgressManager::SetManager(SceneProgressManager* sceneProgressManager) {
  SceneProgressManager_.reset(sceneProgressManager);
  // Restores at once from the new manager, which also covers an object whose awake found no
  // manager and returned early.
  Init();
}

void ObjectProgressManager::SetState(const std::string& state) {
  _CurrentState = state;
  if (SceneProgressManager* scene = SceneProgressManager_.get()) scene->ChangeState(_ObjectName, state, false);
}

void ObjectProgressManager::SetStateAndRun(const std::string& state) {
  if (SceneProgressManager* scene = SceneProgressManager_.get()) scene->ChangeState(_ObjectName, state, false);
  // Init reads back the text just stored, which updates _CurrentState and picks the event. Without
  // a scene manager it only logs an error.
  Init();
}

void ObjectProgressManager::awake() {
  SceneProgressManager* scene = SceneProgressManager_.get();
  if (!scene) return;
  GameProgressManager* game = GameProgressManager::Manager();
  if (game && game->IsDev) {
    IsDev = true;
    // Written before Init, so that the replay below uses the developer value instead of the one
    // stored earlier.
    if (auto* dev = game_object()->get_component<SetObjectProgressDev>()) scene->ChangeState(_ObjectName, dev->State(), false);
  }
  Init();
}

// CheckProgressOnLevel

int CheckProgressOnLevel::scene_id() const { return onManulaIndex ? sceneIndex : current_scene(world()).value_or(-1); }

void CheckProgressOnLevel::Check() {
  GameProgressManager* game = GameProgressManager::Manager();
  SceneSaveData* record = game ? game->ScenesData().find(scene_id()) : nullptr;
  const SaveText* stored = record && record->ObjectStates ? record->ObjectStates->find(progressState) : nullptr;
  // A missing manager, record, map or key counts as a mismatch, so each call raises exactly one of
  // the two events.
  if (stored && *stored == progressValue) eventInvoke.invoke();
  else eventNotFindInvoke.invoke();
}

void CheckProgressOnLevel::Set() {
  GameProgressManager* game = GameProgressManager::Manager();
  if (!game) return;
  // Adds the record if the scene has none, so a key can be set for a scene that has not been
  // entered yet. The autosave is asked for directly, without the scene check in SaveGame.
  states_of(*find_or_add(game->ScenesData(), scene_id())).set(progressState, progressValue);
  game->AutoSave();
}

void CheckProgressOnLevel::ShowSceneData(const SceneSaveData& targetSceneData) {
  if (!targetSceneData.ObjectStates) return;
  for (const auto& e : *targetSceneData.ObjectStates)
    log::info("Item Key: {0}, Val: {1}", e.key, e.value.value_or(std::string()));
}

}  // namespace lantern
