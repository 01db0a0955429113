// The black screen: held still at start, then its fades; the end of "Appear"
// raises its channel and lets a waiting scene switch go on.
#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "core/event_channels.h"
#include "display/black_screen.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "scenes/scene_manipulator.h"

namespace lantern {
namespace {

class BlackScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventInstance::reset_registry();
    EventInstance::set_folder_loader(nullptr);
    dir.write("Resources/Events/AppearDone.json", R"({"type": "GameEvent"})");
    std::string why;
    content = Content::open(dir.root, &why);
    ASSERT_TRUE(content) << why;
    content->attach(world);
    Content::set_current(content.get());
    GameObject* game = world.create_object("Game");
    game->add_component<EventInstance>();
    manipulator = game->add_component<SceneManipulator>();
    GameObject* o = world.create_object("BlackScreen");
    world.begin_construction();
    image = o->add_component<Image>();
    screen = o->add_component<BlackScreen>();
    screen->_startWait = 0.5f;
    screen->_fadeTime = 0.5f;
    screen->appearCompleteEvent = content->asset_as<GameEvent>("Events/AppearDone");
    world.end_construction();
    screen->appearCompleteEvent->listeners.add(nullptr, "count", [this] { ++completed; });
  }
  void TearDown() override {
    Content::set_current(nullptr);
    EventInstance::reset_registry();
    reset_core_links();
  }
  ContentDir dir;
  World world;
  std::unique_ptr<Content> content;
  SceneManipulator* manipulator = nullptr;
  Image* image = nullptr;
  BlackScreen* screen = nullptr;
  int completed = 0;
};

TEST_F(BlackScreenTest, HoldsStillForItsStartWaitThenFadesOut) {
  world.step();
  EXPECT_EQ(screen->Speed, 0);
  EXPECT_EQ(screen->state(), "Disappear");
  EXPECT_FLOAT_EQ(image->color().a, 1);
  world.run_seconds(0.4);
  EXPECT_FLOAT_EQ(image->color().a, 1);  // still held
  world.run_seconds(0.2);
  EXPECT_EQ(screen->Speed, 1);
  world.run_seconds(0.6);
  EXPECT_FLOAT_EQ(image->color().a, 0);
  EXPECT_FALSE(image->raycast_target());  // a clear screen lets taps through
  EXPECT_EQ(completed, 0);
}

TEST_F(BlackScreenTest, AppearCompletesOnceWhenBlackAndReleasesTheWaitingSwitch) {
  world.run_seconds(1.2);
  ASSERT_FLOAT_EQ(image->color().a, 0);
  manipulator->IsReady = false;
  screen->Appear();
  world.run_seconds(0.25);
  EXPECT_GT(image->color().a, 0.2f);
  EXPECT_LT(image->color().a, 0.8f);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(manipulator->IsReady);
  world.run_seconds(0.3);
  EXPECT_FLOAT_EQ(image->color().a, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(manipulator->IsReady);
  world.run_seconds(1);
  EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace lantern
