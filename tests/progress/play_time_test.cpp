// The play-time tracker: per-scene times, the completion report and the
// total kept across sessions.
#include <gtest/gtest.h>

#include "progress/game_time_tracker.h"
#include "slots_fixture.h"

using namespace lantern;
using lantern::testing::SlotsFixture;

namespace {

class PlayTime : public SlotsFixture {
 protected:
  GameTimeTracker* tracker() {
    auto* t = make<GameTimeTracker>("Tracker", [](GameTimeTracker&) {});
    world->dont_destroy_on_load(t->game_object());
    return t;
  }
  // What a scene switch does: the current id changes before the loaded scene
  // is activated, which unloads the old one; then the new one is reported.
  Scene& switch_to(int id) {
    scenes.current = id;
    for (Scene* s : world->scenes())
      if (!s->is_persistent()) world->unload_scene(*s);
    Scene& next = world->create_scene("Level" + std::to_string(id), id);
    world->set_active_scene(next);
    world->report_scene_loaded(next);
    return next;
  }
};

TEST_F(PlayTime, LevelTimesGoToTheSceneTheyWereSpentIn) {
  scenes.current = 0;
  world->run_seconds(30);  // before the tracker exists: not counted
  GameTimeTracker* t = tracker();
  world->step();
  EXPECT_NEAR(t->startTime, 30, 0.1);
  world->run_seconds(60);
  switch_to(5);
  world->run_seconds(120);
  switch_to(6);
  ASSERT_EQ(analytics.levels.size(), 2u);
  EXPECT_NEAR(analytics.levels[0].first, 1, 0.01);
  EXPECT_EQ(analytics.levels[0].second, 0);
  EXPECT_NEAR(analytics.levels[1].first, 2, 0.01);
  EXPECT_EQ(analytics.levels[1].second, 5);
  EXPECT_TRUE(analytics.completions.empty());
}

TEST_F(PlayTime, EveryLoadOfTheFinalSceneReportsTheTotal) {
  settings().set_float("TotalGameTime", 10);
  GameTimeTracker* t = tracker();
  EXPECT_FLOAT_EQ(t->totalTime, 10);
  world->step();
  world->run_seconds(90);
  switch_to(100);
  ASSERT_EQ(analytics.completions.size(), 1u);
  EXPECT_NEAR(analytics.completions[0], 11.5, 0.01);
  EXPECT_EQ(count_logged("Log: GAME COMPLETE AT: 11.5"), 1);
  world->run_seconds(30);
  switch_to(100);
  ASSERT_EQ(analytics.completions.size(), 2u);
  EXPECT_NEAR(analytics.completions[1], 12, 0.01);
  EXPECT_EQ(analytics.levels.back().second, 100);
}

TEST_F(PlayTime, QuitAddsTheSessionToTheStoredTotalOnce) {
  settings().set_float("TotalGameTime", 4);
  GameTimeTracker* t = tracker();
  world->step();
  world->run_seconds(180);
  world->report_application_quit();
  EXPECT_NEAR(Settings(dir / "settings.json").get_float("TotalGameTime"), 7, 0.01);  // on disk
  world->report_application_quit();
  EXPECT_NEAR(settings().get_float("TotalGameTime"), 7, 0.01);

  t->ResetTimer();
  EXPECT_TRUE(logged("Log: Reset Timer"));
  EXPECT_FLOAT_EQ(t->totalTime, 0);

  // Gone with its object, it hears nothing more.
  world->destroy(t->game_object());
  world->step();
  const auto reports = analytics.levels.size();
  switch_to(2);
  world->report_application_quit();
  EXPECT_EQ(analytics.levels.size(), reports);
  EXPECT_NEAR(settings().get_float("TotalGameTime"), 7, 0.01);
}

}  // namespace
