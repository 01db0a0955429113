#pragma once
// Play time: the total over all sessions (kept in the settings store at
// quit), the time spent in each scene, and the total when the final scene
// is reached, all reported to analytics.
#include "platform/engine/component.h"

namespace lantern {

class GameTimeTracker : public Component {
  LANTERN_TYPE(GameTimeTracker, Component)

 public:
  GameTimeTracker() = default;
  // A copy subscribes on its own.
  GameTimeTracker(const GameTimeTracker& o);

  void ResetTimer();

  void awake() override;
  void start() override;
  void on_destroy() override;

  // Seconds of game time since the application started.
  float startTime = 0;
  float leveltime = 0;
  // Minutes.
  float totalTime = 0;

 private:
  void on_scene_loaded();
  void on_scene_unloaded();
  void on_quit();
  float now() const;
  int level_scene_ = -1;  // the scene whose time leveltime counts
  int listeners_[3] = {0, 0, 0};
};

}  // namespace lantern
