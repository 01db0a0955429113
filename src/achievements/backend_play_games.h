#pragma once
// The games platform's player service on our back-end: the signed-in
// session's player, the achievements it has completed, progress reports.
#include <memory>
#include <string>

#include "platform/engine/world.h"
#include "platform/services/play_games.h"

namespace lantern {

class BackendPlayGames : public PlayGamesService {
 public:
  explicit BackendPlayGames(World& w) : world_(&w) {}

  void Authenticate(bool interactive, SignInDone done) override;
  bool IsAuthenticated() const override { return user_.authenticated; }
  void ReportProgress(const std::string& id, double percent, ReportDone done) override;
  void LoadAchievements(LoadDone done) override;
  // Opens the back-end's achievements page for the player.
  void ShowAchievementsUI() override;
  // The review flow has nothing to ask the back-end: its launch opens the
  // store's review page (the caller does that).
  void RequestReviewFlow(ReviewDone done) override;
  void LaunchReviewFlow(ReviewDone done) override;

 private:
  World* world_;
  PlayGamesUser user_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lantern
