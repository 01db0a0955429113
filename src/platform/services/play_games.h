#pragma once
// The games platform's player service: sign-in, achievements, its own
// achievements screen and the in-app review. The game reaches it through
// play_games_service(world); the local service keeps the player and its
// achievements in "play_games.json" in the data folder
// ({"player": {"name", "id"}, "achievements": {"<id>": completed}}), and its answers are
// scripted by settings keys, as the asset delivery's are:
//
//   PlayGames.Service         "local" or "backend": which service (the build's choice;
//                             a game without a window takes the local one)
//   PlayGames.SignInRefused   1: every sign-in fails (0)
//   PlayGames.Latency         seconds from a call to its completion (0: the next frame)
//   PlayGames.ReviewRequestError, PlayGames.ReviewLaunchError
//                             an error name: that review step fails with it (none)
//   PlayGames.PlayerName, PlayGames.PlayerId
//                             the player who signs in (the file's player, else "Player", "local-player")
//
// Every completion runs once, on the main thread, in a later frame.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace lantern {

struct PlayGamesUser {
  std::string userName;
  std::string id;
  bool authenticated = false;
  std::string state;  // "Online" once signed in, else "Offline"
};

struct PlayGamesAchievement {
  std::string id;
  bool completed = false;
};

class PlayGamesService {
 public:
  virtual ~PlayGamesService() = default;
  // `interactive`: the player was asked (a button), not a silent start-up try.
  using SignInDone = std::function<void(bool ok, const PlayGamesUser& user, const std::string& error)>;
  virtual void Authenticate(bool interactive, SignInDone done) = 0;
  // A player is signed in already.
  virtual bool IsAuthenticated() const = 0;
  virtual void SetDebugLog(bool on) { debug_log_ = on; }
  bool debug_log() const { return debug_log_; }
  // Reports `percent` (100: unlocked) for the achievement `id`.
  using ReportDone = std::function<void(bool ok, const std::string& error)>;
  virtual void ReportProgress(const std::string& id, double percent, ReportDone done) = 0;
  // The player's achievements; nullopt (with the error) when none could be loaded.
  using LoadDone =
      std::function<void(const std::optional<std::vector<PlayGamesAchievement>>& list, const std::string& error)>;
  virtual void LoadAchievements(LoadDone done) = 0;
  // The platform's own achievements screen.
  virtual void ShowAchievementsUI() = 0;
  // The review flow: the request, then the launch. An empty error is success.
  using ReviewDone = std::function<void(const std::string& error)>;
  virtual void RequestReviewFlow(ReviewDone done) = 0;
  virtual void LaunchReviewFlow(ReviewDone done) = 0;

 private:
  bool debug_log_ = false;
};

// The service kept in the data folder.
class LocalPlayGames : public PlayGamesService, public WorldSystem {
 public:
  explicit LocalPlayGames(World& w);
  static LocalPlayGames& of(World& w) { return w.ensure_system<LocalPlayGames>(); }

  void Authenticate(bool interactive, SignInDone done) override;
  bool IsAuthenticated() const override { return user_.authenticated; }
  void ReportProgress(const std::string& id, double percent, ReportDone done) override;
  void LoadAchievements(LoadDone done) override;
  void ShowAchievementsUI() override;
  void RequestReviewFlow(ReviewDone done) override;
  void LaunchReviewFlow(ReviewDone done) override;

  std::filesystem::path file() const;
  // Signs the player out (a new run of the game starts signed out).
  void sign_out() { user_ = {}; }

  void frame_begin(World& w) override;

 private:
  void later(std::function<void()> f);
  World& world_;
  PlayGamesUser user_;
  struct Pending {
    double at;  // unscaled world time
    std::int64_t after_frame;
    std::function<void()> f;
  };
  std::vector<Pending> pending_;
};

// "local" or "backend": the settings key PlayGames.Service, else the build's
// choice when the game has a window, else "local".
std::string play_games_choice(World& w);
// Whether the game runs in a window (the host says so).
void set_play_games_windowed(World& w, bool windowed);

// The service installed in `w`, by default the local one.
PlayGamesService& play_games_service(World& w);
// Installs a service (not owned); null goes back to the local one.
void set_play_games_service(World& w, PlayGamesService* service);

}  // namespace lantern
