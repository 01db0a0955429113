#include "progress/game_time_tracker.h"

#include "contracts/analytics.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "progress/slot_support.h"

namespace lantern {

namespace {
constexpr const char* kTotalKey = "TotalGameTime";
constexpr int kFinalScene = 100;
}  // namespace

LANTERN_REGISTER(GameTimeTracker) {
  LANTERN_FIELD(startTime);
  LANTERN_FIELD(totalTime);
  LANTERN_FIELD(leveltime);
  LANTERN_OP(ResetTimer);
}

GameTimeTracker::GameTimeTracker(const GameTimeTracker& o)
    : Component(o), startTime(o.startTime), leveltime(o.leveltime), totalTime(o.totalTime), level_scene_(o.level_scene_) {}

float GameTimeTracker::now() const { return static_cast<float>(world().time().time()); }

void GameTimeTracker::awake() {
  if (world().settings().has_key(kTotalKey)) totalTime = world().settings().get_float(kTotalKey);
  World& w = world();
  listeners_[0] = w.add_scene_loaded_listener([this](Scene&) { on_scene_loaded(); });
  listeners_[1] = w.add_scene_unloaded_listener([this](Scene&) { on_scene_unloaded(); });
  listeners_[2] = w.add_quit_listener([this] { on_quit(); });
}

void GameTimeTracker::start() {
  startTime = now();
  // The scene the tracker starts in counts from here, like the ones after it.
  leveltime = startTime;
  level_scene_ = current_scene(world()).value_or(-1);
}

void GameTimeTracker::on_destroy() {
  for (int& id : listeners_) {
    if (id) world().remove_listener(id);
    id = 0;
  }
}

void GameTimeTracker::on_scene_loaded() {
  const int scene = current_scene(world()).value_or(-1);
  if (scene == kFinalScene) {
    const float minutes = totalTime + (now() - startTime) / 60;
    world().get<Analytics>().CompleteGame(minutes);
    log::info("GAME COMPLETE AT: {0} minutes", minutes);
  }
  leveltime = now();
  level_scene_ = scene;
}

void GameTimeTracker::on_scene_unloaded() {
  // Reported under the scene the time was spent in: by now the current
  // scene id already names the next one.
  world().get<Analytics>().TimeLevel((now() - leveltime) / 60, level_scene_);
}

void GameTimeTracker::on_quit() {
  totalTime += (now() - startTime) / 60;
  startTime = now();  // the session is in the total now; never count it twice
  world().settings().set_float(kTotalKey, totalTime);
  world().settings().save();
}

void GameTimeTracker::ResetTimer() {
  log::info("Reset Timer");
  totalTime = 0;
}

}  // namespace lantern
