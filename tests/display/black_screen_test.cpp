// The black screen: held still for its start wait, then the demo's fades; the
// end of "Appear" raises its channel and lets a waiting scene switch go on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../content/content_fixture.h"
#include "../support/content_scene.h"
#include "core/event_channels.h"
#include "display/black_screen.h"
#include "platform/anim/state_machine.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "scenes/scene_manipulator.h"

namespace lantern {
namespace {

// A file that can't be opened yields an empty string, not an error, so the caller has to check the
// result.
std::string demo_file(const std::string& rel) {
  std::ifstream in(std::string(LANTERN_SOURCE_DIR "/content/demo/") + rel, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds a black screen from the demo's animation set, with a scene manipulator for it to release.
// Members are destroyed in reverse order, so the content goes before the world it was opened with,
// and the directory holding its files goes last.
class BlackScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("Resources/Events/AppearDone.json", R"({"type": "GameEvent"})");
    // The demo's own animation set, so its keys and events are what is tested.
    const std::string set = demo_file("Resources/AnimControllers/BlackScreen.json");
    ASSERT_FALSE(set.empty());
    dir.write("Resources/AnimControllers/BlackScreen.json", set);
    content = lantern::testing::open_content(dir.path(), world);
    ASSERT_TRUE(content);
    GameObject* game = world.create_object("Game");
    game->add_component<EventInstance>();
    manipulator = game->add_component<SceneManipulator>();
    GameObject* o = world.create_object("BlackScreen");
    // The controller, start wait and event are set between the two construction calls, so they are
    // in place by the time the object's construction ends.
    world.begin_construction();
    image = o->add_component<Image>();
    machine = o->add_component<StateMachine>();
    machine->controller = content->asset_as<AnimationSet>("AnimControllers/BlackScreen");
    ASSERT_TRUE(machine->controller);
    screen = o->add_component<BlackScreen>();
    // The times in the tests build on this half second: the hold ends at 0.5 s, and the fade comes
    // after it.
    screen->_startWait = 0.5f;
    screen->appearCompleteEvent = content->asset_as<GameEvent>("Events/AppearDone");
    world.end_construction();
    // Counts the raises of the event asset itself, so the tests see what any other listener of the
    // channel would see.
    screen->appearCompleteEvent->listeners.add(nullptr, "count", [this] { ++completed; });
  }
  void TearDown() override {
  }
  void fade_out() {
    // Covers the 0.5 s wait and the whole fade after it. A failed ASSERT returns from this helper
    // only; the calling test goes on.
    world.run_seconds(1.2);
    ASSERT_FLOAT_EQ(image->color().a, 0);
  }
  ContentDir dir;
  World world;
  std::unique_ptr<Content> content;
  SceneManipulator* manipulator = nullptr;
  Image* image = nullptr;
  StateMachine* machine = nullptr;
  BlackScreen* screen = nullptr;
  int completed = 0;
};

TEST_F(BlackScreenTest, HoldsStillForItsStartWaitThenFadesOut) {
  world.step();
  // The hold is done by speed: the machine is already in Disappear, but at speed 0 its time does
  // not advance, so the image stays opaque.
  EXPECT_EQ(screen->Speed, 0);
  EXPECT_EQ(machine->get_float("Speed"), 0);
  EXPECT_EQ(machine->current_state_name(), "Disappear");
  EXPECT_FLOAT_EQ(image->color().a, 1);
  EXPECT_TRUE(image->raycast_target());
  world.run_seconds(0.4);
  EXPECT_FLOAT_EQ(image->color().a, 1);  // still held
  EXPECT_FLOAT_EQ(machine->normalized_time(), 0);
  // Now 0.6 s in, past the 0.5 s wait, so the speed has been let go.
  world.run_seconds(0.2);
  EXPECT_EQ(screen->Speed, 1);
  EXPECT_EQ(machine->get_float("Speed"), 1);
  world.run_seconds(0.2);
  EXPECT_GT(image->color().a, 0);
  EXPECT_LT(image->color().a, 1);
  EXPECT_TRUE(image->raycast_target()) << "a fading screen still catches taps";
  // About 1.2 s in all, by which time the fade has finished. The raycast flag must change at this
  // end and not when the fade begins.
  world.run_seconds(0.4);
  EXPECT_FLOAT_EQ(image->color().a, 0);
  EXPECT_FALSE(image->raycast_target()) << "a clear screen lets taps through";
  EXPECT_EQ(completed, 0);
}

TEST_F(BlackScreenTest, AppearCompletesOnceWhenBlackAndReleasesTheWaitingSwitch) {
  fade_out();
  // Stands in for a scene switch that is waiting for the screen to turn black.
  manipulator->IsReady = false;
  screen->Appear();
  world.run_seconds(0.25);
  EXPECT_EQ(machine->current_state_name(), "Appear");
  EXPECT_GT(image->color().a, 0.2f);
  EXPECT_LT(image->color().a, 0.8f);
  EXPECT_TRUE(image->raycast_target()) << "taps are blocked once a switch has begun";
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(manipulator->IsReady);
  // 0.55 s after Appear, just past the end of the fade that was about half done at 0.25 s. Event
  // and release belong to this end, not to the call.
  world.run_seconds(0.3);
  EXPECT_FLOAT_EQ(image->color().a, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(manipulator->IsReady);
  // The machine rests in the finished state for another second; its end event must not fire again.
  world.run_seconds(1);
  EXPECT_EQ(completed, 1);

  screen->Disappear();
  world.run_seconds(0.6);
  EXPECT_EQ(machine->current_state_name(), "Disappear");
  EXPECT_FLOAT_EQ(image->color().a, 0);
  EXPECT_FALSE(image->raycast_target());
  EXPECT_EQ(completed, 1) << "fading out raises nothing";
}

TEST_F(BlackScreenTest, AppearDuringTheStartWaitWaitsForIt) {
  manipulator->IsReady = false;
  world.step();
  screen->Appear();
  world.run_seconds(0.3);
  // The state changes at once, but the speed is still 0, so Appear stands at its first, clear
  // frame and its end event is not reached.
  EXPECT_EQ(machine->current_state_name(), "Appear");
  EXPECT_FLOAT_EQ(image->color().a, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(manipulator->IsReady);
  // Some 1.1 s in all: the 0.5 s wait, then about half a second of fade, with a little to spare.
  world.run_seconds(0.8);
  EXPECT_FLOAT_EQ(image->color().a, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(manipulator->IsReady);
}

}  // namespace
}  // namespace lantern
