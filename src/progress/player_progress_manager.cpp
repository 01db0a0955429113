/*
 * Gives typed access to the saved player record, where the inventory, side, map point and
 * animations are kept as names. Getters turn a name into an object on first use and cache it; once
 * cached, it is returned without reading the record. Setters replace the cached object and write
 * its name back. The record itself is fetched from the running game each time it is needed.
 */
#include "progress/player_progress_manager.h"

#include "core/game_progress_manager.h"
#include "navigation/map_point.h"
#include "navigation/player_side.h"
#include "navigation/point_system.h"
#include "platform/content/content.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(PlayerProgressManager) {
  t.field("PointSystem", &PlayerProgressManager::PointSystem_);
  LANTERN_OP(Init);
  t.op("set_LastSide", &PlayerProgressManager::SetLastSide);
  t.op("set_LastPoint", &PlayerProgressManager::SetLastPoint);
  t.op("set_AnimController", &PlayerProgressManager::SetAnimController);
}

namespace {
template <class T>
std::shared_ptr<T> load(const std::string& path) {
  Content* content = Content::running();
  return content ? content->asset_as<T>(path) : nullptr;
}
}  // namespace

void PlayerProgressManager::Init() {
  if (!_GameProgress) _GameProgress.reset(GameProgressManager::Manager());
  GameProgressManager* game = _GameProgress.get();
  if (!game) return;
  game->PlayerData();  // a record without one is given an empty one
  player_ = game->ProgressData()->PlayerProgress;
}

std::shared_ptr<PlayerSaveData> PlayerProgressManager::PlayerSave() {
  Init();
  return player_;
}

PlayerSaveData& PlayerProgressManager::record() {
  Init();
  // With no running game, the values go into a record held only here; once a manager exists, Init
  // replaces it with the game's own.
  if (!player_) player_ = std::make_shared<PlayerSaveData>();
  return *player_;
}

const std::vector<std::shared_ptr<Asset>>& PlayerProgressManager::Inventory() {
  // An empty cache counts as not read yet, so an empty inventory is looked up again on each call.
  if (!inventory_.empty()) return inventory_;
  const auto& names = record().Inventory;
  if (!names) return inventory_;
  for (const SaveText& name : *names) {
    if (!name) continue;
    // A name that cannot be loaded is left out of the list but stays in the record: of two names
    // with one asset missing, the list gets one item.
    if (auto item = load<Asset>("Items/" + *name)) inventory_.push_back(std::move(item));
    else log::warning("PlayerProgressManager: the item {0} is not in Items", *name);
  }
  return inventory_;
}

void PlayerProgressManager::SetInventory(std::vector<std::shared_ptr<Asset>> items) {
  inventory_ = std::move(items);
  // The asset name, which is what reading looks up; an item's display name
  // may differ from it.
  std::vector<SaveText> names;
  for (const auto& item : inventory_)
    if (item) names.emplace_back(item->name());
  record().Inventory = std::move(names);
}

std::shared_ptr<PlayerSide> PlayerProgressManager::LastSide() {
  if (!side_) side_ = load<PlayerSide>("Sides/" + record().LastSide.value_or(""));
  return side_;
}

void PlayerProgressManager::SetLastSide(std::shared_ptr<PlayerSide> side) {
  side_ = std::move(side);
  // Stored by SideName, while LastSide loads by path, so SideName has to match the asset's name
  // under Sides. Passing null only drops the cached side; the stored name stays.
  if (side_) record().LastSide = side_->SideName;
}

MapPoint* PlayerProgressManager::LastPoint() {
  // Without a point system, only a point set earlier can be returned. A failed lookup is tried
  // again on the next call.
  if (!point_ && PointSystem_) point_.reset(PointSystem_->GetPointByName(record().LastPoint.value_or("")));
  return point_.get();
}

void PlayerProgressManager::SetLastPoint(MapPoint* point) {
  point_.reset(point);
  if (point) record().LastPoint = point->point_name();
}

std::shared_ptr<AnimationSet> PlayerProgressManager::AnimController() {
  if (!controller_) controller_ = load<AnimationSet>("AnimatorControllers/" + record().Animator.value_or(""));
  return controller_;
}

void PlayerProgressManager::SetAnimController(std::shared_ptr<AnimationSet> controller) {
  controller_ = std::move(controller);
  if (controller_) record().Animator = controller_->name();
}

}  // namespace lantern
