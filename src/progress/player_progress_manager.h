#pragma once
// A typed view of the player record of the running game.
#include <memory>
#include <vector>

#include "platform/anim/animation_set.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "saves/save_data.h"

namespace lantern {

class GameProgressManager;
class MapPoint;
class PlayerSide;
class PointSystem;

class PlayerProgressManager : public Component {
  LANTERN_TYPE(PlayerProgressManager, Component)

 public:
  Handle<PointSystem> PointSystem_;

  void Init();
  // Refreshed from the running game on every read.
  std::shared_ptr<PlayerSaveData> PlayerSave();

  // Items are stored and looked up by asset name ("Items/" + name).
  const std::vector<std::shared_ptr<Asset>>& Inventory();
  void SetInventory(std::vector<std::shared_ptr<Asset>> items);
  std::shared_ptr<PlayerSide> LastSide();
  void SetLastSide(std::shared_ptr<PlayerSide> side);
  MapPoint* LastPoint();
  void SetLastPoint(MapPoint* point);
  std::shared_ptr<AnimationSet> AnimController();
  void SetAnimController(std::shared_ptr<AnimationSet> controller);

 private:
  PlayerSaveData& record();
  Handle<GameProgressManager> _GameProgress;
  std::shared_ptr<PlayerSaveData> player_;
  std::vector<std::shared_ptr<Asset>> inventory_;
  std::shared_ptr<PlayerSide> side_;
  Handle<MapPoint> point_;
  std::shared_ptr<AnimationSet> controller_;
};

}  // namespace lantern
