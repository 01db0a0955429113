#pragma once
// The game's two analytics channels over the analytics service:
// AnalyticsManager reports progress (new game, levels, items, objects, play
// time) to the "platform" channel and the same moments to the chat;
// FirebaseAnalityc turns the key, advertisement and remote-configuration
// events into "firebase" events while that service is ready.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "contracts/analytics.h"
#include "platform/engine/component.h"
#include "platform/engine/services.h"

namespace lantern {

class GameEvent;

// Names of the standard events each channel's dashboards know.
struct StandardEvents {
  static constexpr const char* GameStart = "game_start";
  static constexpr const char* GameOver = "game_over";
  static constexpr const char* LevelStart = "level_start";
  static constexpr const char* LevelComplete = "level_complete";
  static constexpr const char* LevelQuit = "level_quit";
  static constexpr const char* LevelUp = "level_up";      // firebase, parameter "level"
  static constexpr const char* PostScore = "post_score";  // firebase, parameter "score"
};

// Records one event on a channel with the signed-in player's id.
void record_analytics(World& w, const char* channel, const std::string& name,
                      const nlohmann::json& params = nlohmann::json::object());

// At most `n` characters of UTF-8 text (not bytes: a cut inside a character
// would leave invalid text).
std::string cut_characters(const std::string& text, std::size_t n);

class AnalyticsManager : public Component, public Analytics {
  LANTERN_TYPE(AnalyticsManager, Component)

 public:
  // The running world's instance; else the first one in its loaded scenes.
  static AnalyticsManager* instance();

  void OnStartNewGame();
  void OnResumeGame();
  void OnMainMenuExitToHome();
  void OnAddingItemAnalitic(const Item& item) override;
  void OnRemoveItemAnalitic(const Item& item) override;
  void InteractiveObjectInvoke(const std::string& name) override;
  void StartLevel();
  void CompletedLevel();
  void CompleteGame(float minutes) override;
  void TimeLevel(float minutes, int lvl) override;
  void LogEvent(const GameEvent& gameEvent);
  void LogEvent(const std::string& name);
  void OnMainMenuClick() {}
  void OnMainMenuContiniue() {}

  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  int level() const;
  void platform(const std::string& name, const nlohmann::json& params = nlohmann::json::object());
  MemberToken analytics_token_;
  int quit_listener_ = 0;
};

class FirebaseAnalityc : public Component {
  LANTERN_TYPE(FirebaseAnalityc, Component)

 public:
  // Each source event's handler; nothing is recorded while the service is not ready.
  void LogEvent(const std::string& name);
  void PostScore(int delta);
  void LoadScene(int scene);

  void awake() override;
};

}  // namespace lantern
