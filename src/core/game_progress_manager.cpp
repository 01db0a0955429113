/*
 * Keeps the running game's progress record and moves it between memory and save files. Loading
 * reads and checks a file first, then swaps its record in and asks for its scene, undoing the swap
 * when that is refused. Autosaving either writes at once or hands the record to the save writer
 * and keeps an entry in queued_; update() collects finished entries. A queued write therefore
 * moves the resume key, or leaves its error on the world, only once its outcome has been taken.
 */
#include "core/game_progress_manager.h"

#include "contracts/scene_switching.h"
#include "core/main_game_controller.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "saves/save_manager.h"
#include "saves/save_writer.h"

namespace lantern {

Handle<GameProgressManager>& GameProgressManager::registered(World& w) {
  return w.attachment<Handle<GameProgressManager>>();
}

LANTERN_REGISTER(GameProgressManager) {
  LANTERN_FIELD(autosavefilename);
  LANTERN_PROPERTY(IsDev);
  LANTERN_PROPERTY(IsAds);
  LANTERN_PROPERTY(IsDiscrod);
  LANTERN_PROPERTY(IsOldVersion);
  LANTERN_PROPERTY(IsTemp);
  LANTERN_PROPERTY(ServerData);
  LANTERN_PROPERTY(IsPause);
  LANTERN_PROPERTY(IsTouch);
  LANTERN_PROPERTY(IsLoading);
  LANTERN_PROPERTY(IsTimeLine);
  LANTERN_PROPERTY(IsBlockInventar);
  LANTERN_OP(Init);
  LANTERN_OP(SetFileName);
  LANTERN_OP(LoadLevel);
  LANTERN_OP(LoadFromSaveFile);
  LANTERN_OP(LoadFile);
  LANTERN_OP(AutoSave);
  LANTERN_OP(ImmidatlyAutoSave);
}

// The scene search runs only while the handle is empty, since whatever is found or created gets
// registered before returning.
GameProgressManager* GameProgressManager::Manager() {
  World* world = World::running();
  if (!world) return nullptr;
  if (auto* m = registered(*world).get()) return m;
  auto* found = world->find_object_of_type<GameProgressManager>();
  if (!found) found = world->create_object("GameProgressManager")->add_component<GameProgressManager>();
  registered(*world).reset(found);
  return found;
}

void GameProgressManager::start() {
  keep_first_across_scenes(registered(world()));
}

const std::shared_ptr<GameProgressData>& GameProgressManager::ProgressData() {
  if (!ProgressData_) Init();
  return ProgressData_;
}

void GameProgressManager::Init() { ProgressData_ = std::make_shared<GameProgressData>(); }

// Fills the gap in the record itself, so what a caller writes through the reference goes into the
// next save. The reference must not be held across Init() or a load, which replace the record
// behind it.
PlayerSaveData& GameProgressManager::PlayerData() {
  auto& record = *ProgressData();
  if (!record.PlayerProgress) record.PlayerProgress = std::make_shared<PlayerSaveData>();
  return *record.PlayerProgress;
}

SceneList& GameProgressManager::ScenesData() {
  auto& record = *ProgressData();
  if (!record.ScenesProgress) record.ScenesProgress.emplace();
  return *record.ScenesProgress;
}

void GameProgressManager::SetFileName(const std::string& newFileName) {
  if (!newFileName.empty()) SaveFile_ = newFileName;
}

bool GameProgressManager::LoadLevel() {
  std::string error;
  auto save = SaveManager::Load(world().data_folder(), SaveFile_, &error);
  if (!save) {
    // A failed load that gives no error text returns false without a log entry.
    if (!error.empty()) log::error("Load Level: {0}", error);
    return false;
  }
  auto record = std::dynamic_pointer_cast<GameProgressData>(save);
  if (!record) {
    log::warning("Load Level: {0} holds a {1}, not a progress record", SaveFile_.value_or(""), save->class_name());
    return false;
  }
  return LoadGameProgressData(std::move(record));
}

bool GameProgressManager::LoadFromSaveFile(const std::string& newFileName) {
  SetFileName(newFileName);
  return LoadLevel();
}

void GameProgressManager::LoadFile(int) {
  log::info(">>>>>>>>>>>>>>>>>>>>>>>>> LOAD FILE");
  // The current record stays until a new one has been read whole.
  LoadLevel();
}

bool GameProgressManager::LoadGameProgressData(std::shared_ptr<GameProgressData> progressData) {
  if (!progressData) return false;
  // The new record goes in before the scene request, so code run by the switch already sees it
  // through ProgressData(); the old one is held to undo this.
  auto previous = std::exchange(ProgressData_, std::move(progressData));
  if (!world().get<SceneSwitching>().LoadFromSave(ProgressData_->LastScene)) {
    ProgressData_ = std::move(previous);
    log::warning("Load Level: the scene switch was refused; the game goes on unchanged");
    return false;
  }
  log::info("Load Level: OK!");
  return true;
}

bool GameProgressManager::write_autosave(bool now) {
  const auto& record = ProgressData();
  // Before the first switch the switcher has no scene (-1); writing that would
  // leave a save that resumes nowhere, so the record keeps the scene it names.
  if (auto scene = world().get<SceneSwitching>().current_scene_id()) record->LastScene = *scene;
  std::string error;
  const auto& folder = world().data_folder();
  if (now) {
    take_autosave_outcomes(true);  // an older queued write is reported before this one
    if (!SaveManager::Save(folder, *record, autosavefilename, &error)) {
      autosave_failed(std::move(error));
      return false;
    }
    autosave_written(autosavefilename, record);
    return true;
  }
  if (!SaveManager::SaveLater(folder, *record, autosavefilename, &error)) {
    autosave_failed(std::move(error));
    return false;
  }
  QueuedAutosave q{SaveManager::path_for(folder, autosavefilename), autosavefilename, record};
  // A path has at most one entry: a repeated autosave to the same file takes over the old entry
  // with its newer record, while another path adds an entry.
  for (auto& e : queued_)
    if (e.path == q.path) {
      e = std::move(q);
      return true;
    }
  queued_.push_back(std::move(q));
  return true;
}

// Each pass either steps over a busy entry or removes one, so i advances only in the first case.
// With a busy first entry and a finished second, i goes to 1, the second is erased, the size drops
// to 1 and the loop ends. With wait set, nothing is skipped and the call blocks until the queue is
// empty.
void GameProgressManager::take_autosave_outcomes(bool wait) {
  for (std::size_t i = 0; i < queued_.size();) {
    if (wait) save_writer::wait(queued_[i].path);
    else if (save_writer::busy(queued_[i].path)) {
      ++i;
      continue;
    }
    QueuedAutosave q = std::move(queued_[i]);
    queued_.erase(queued_.begin() + static_cast<std::ptrdiff_t>(i));
    if (auto outcome = save_writer::take(q.path)) {
      if (outcome->error.empty()) autosave_written(q.name, std::move(q.record));
      else autosave_failed(std::move(outcome->error));
    }
  }
}

void GameProgressManager::autosave_failed(std::string error) {
  // The resume point keeps naming the last file that was written whole.
  log::error("AutoSave: {0}", error);
  world().attachment<AutosaveOutcome>().error = std::move(error);
}

// Clears the earlier error and moves the resume point to the name just written. The key carries
// the controller's slot suffix: with the suffix "_2" it is "LastFileName_2", so each slot has its
// own resume point.
void GameProgressManager::autosave_written(const std::string& name, std::shared_ptr<GameProgressData> record) {
  world().attachment<AutosaveOutcome>().error.clear();
  const std::string key = MainGameController::slot_key("LastFileName");
  // Kept on disk at once (it says which file to resume), but only when it changes.
  if (!world().settings().has_key(key) || world().settings().get_string(key) != name) {
    world().settings().set_string(key, name);
    world().settings().save();
  }
  _LastProgressData = std::move(record);
}

void GameProgressManager::update() {
  if (!queued_.empty()) take_autosave_outcomes(false);
}

// Blocks until the queued writes are done; no later update() would take their outcomes, and the
// resume key would miss them.
void GameProgressManager::on_destroy() { take_autosave_outcomes(true); }

void GameProgressManager::SettleAutoSave() { take_autosave_outcomes(true); }

void GameProgressManager::AutoSave() {
  if (!IsTouch || IsLoading) return;
  write_autosave(false);
}

void GameProgressManager::ImmidatlyAutoSave() {
  write_autosave(true);
  const auto& record = ProgressData();
  const int level = world().get<SceneSwitching>().current_scene_id().value_or(record->LastScene);
  log::info("SAVE! Level: {0} Last Point: {1}", level, PlayerData().LastPoint.value_or(""));
}

}  // namespace lantern
