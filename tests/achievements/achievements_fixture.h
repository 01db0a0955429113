#pragma once
// A Boot scene with the achievement manager, the games platform component
// and a few achievements, on a data folder that outlives restarts.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../online/online_fixture.h"
#include "achievements/achievements.h"
#include "platform/engine/game_object.h"
#include "platform/store/settings.h"

namespace lantern::testing {

class AchievementWorld : public OnlineWorld {
 protected:
  // One asset per id; the platform id is "pg_" + the id.
  void make_assets(const std::vector<std::string>& ids) {
    assets_.clear();
    for (const auto& id : ids) {
      auto a = std::make_shared<Achievement>();
      a->set_name(id);
      a->achievementID = id;
      a->GooglePlayAchivIdFull = "pg_" + id;
      a->lockedSprite = std::make_shared<Sprite>();
      a->unlockedSprite = std::make_shared<Sprite>();
      assets_.push_back(a);
    }
  }

  // The manager (and, unless told not to, the platform component) in Boot,
  // started by one frame.
  AchievementManager* boot(bool with_service = true, bool enable = true) {
    if (with_service) {
      service_ = world_->create_object("Play", scene_)->add_component<GooglePlayServiceInstance>();
      service_->isEnable = enable;
    }
    GameObject* o = world_->create_object("Achievements", scene_);
    o->set_active(false);
    manager_ = o->add_component<AchievementManager>();
    manager_->achievementsFull = assets_;
    o->set_active(true);
    world_->step();
    return manager_;
  }

  // A restarted game on the same data folder; the assets are loaded afresh.
  void restart() {
    for (auto& a : assets_) a->isUnlocked = false;
    make_world();
  }

  int flag(const std::string& id) { return world_->settings().get_int(id, -1); }
  bool has_flag(const std::string& id) { return world_->settings().has_key(id); }

  std::filesystem::path play_file() { return tmp_ / "data" / "play_games.json"; }
  nlohmann::json play_doc() {
    std::ifstream in(play_file());
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str(), nullptr, false);
  }
  void write_play_doc(const std::string& text) {
    std::filesystem::create_directories(play_file().parent_path());
    std::ofstream(play_file()) << text;
  }

  std::vector<std::shared_ptr<Achievement>> assets_;
  AchievementManager* manager_ = nullptr;
  GooglePlayServiceInstance* service_ = nullptr;
};

}  // namespace lantern::testing
