// The cut-scene queue frame by frame: when clips start and leave the queue,
// when input comes back, and how a level opens.
#include <functional>

#include "cutscene_fixture.h"
#include "cutscenes/timeline_manager.h"

using namespace lantern;
using namespace lantern::testing;

LANTERN_REGISTER(FakeRouting) {}
LANTERN_REGISTER(FakeCharacter) {}

namespace {

std::shared_ptr<TimelineStart> start_of(const std::string& name, std::vector<std::shared_ptr<Timeline>> clips, bool loop = false) {
  auto s = std::make_shared<TimelineStart>();
  s->set_name(name);
  s->_Starts = std::move(clips);
  s->_IsLoop = loop;
  return s;
}

class Queue : public CutsceneFixture {
 protected:
  struct Level {
    TimelineManager* manager = nullptr;
    TimelinePlayer* player = nullptr;
    FakeRouting* routing = nullptr;
    FakeCharacter* character = nullptr;
    TimelineIniter* initer = nullptr;
  };

  // A level whose manager starts with `entry` (an "Empty" one: at once).
  Level level(std::shared_ptr<TimelineStart> entry = nullptr, bool manager_first = false,
              std::function<void(TimelineIniter&)> more = {}) {
    Level l;
    world->begin_construction();
    l.routing = world->create_object("Touch", scene)->add_component<FakeRouting>();
    l.character = world->create_object("Player", scene)->add_component<FakeCharacter>();
    GameObject* o = world->create_object("Timeline", scene);
    if (manager_first) l.manager = o->add_component<TimelineManager>();
    l.player = o->add_component<TimelinePlayer>();
    if (!manager_first) l.manager = o->add_component<TimelineManager>();
    l.initer = o->add_component<TimelineIniter>();
    l.initer->_DefaultClip = entry ? entry : start_of("Empty", {});
    if (more) more(*l.initer);
    world->end_construction();
    return l;
  }

  // Steps until `done` holds; the number of frames it took (-1: never).
  int step_until(const std::function<bool()>& done, int limit = 2000) {
    for (int n = 0; n < limit; ++n) {
      if (done()) return n;
      world->step();
    }
    return -1;
  }
  std::string playing(const Level& l) const {
    return l.player->is_playing() && l.player->get_asset() ? l.player->get_asset()->name() : "";
  }
};

// Whichever of the player and the queue takes its step first.
class QueueOrder : public Queue, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(PlayerOrManagerFirst, QueueOrder, ::testing::Bool());

TEST_P(QueueOrder, ClipLeavesTheFrameAfterItEndsAndInputReturnsOneFrameLater) {
  {
    Level l = level(nullptr, GetParam());
    world->step();
    ASSERT_TRUE(l.manager->isInitManager);
    raised.clear();
    forget_autosave();

    auto a = clip("A", 0.5f);
    l.manager->AddToQueue(a);
    EXPECT_EQ(playing(l), "A");
    EXPECT_FALSE(l.routing->enabled());
    EXPECT_TRUE(game->IsTimeLine);

    ASSERT_GT(step_until([&] { return !l.player->is_playing(); }), 0);
    EXPECT_EQ(l.manager->_ClipQueue.size(), 1u) << "the frame A ends it is still queued";

    world->step();
    EXPECT_TRUE(l.manager->_ClipQueue.empty());
    EXPECT_FALSE(l.routing->enabled());
    EXPECT_TRUE(game->IsTimeLine);
    EXPECT_EQ(count("TouchOn"), 0);
    EXPECT_FALSE(autosaved());

    world->step();
    EXPECT_TRUE(l.routing->enabled());
    EXPECT_FALSE(game->IsTimeLine);
    EXPECT_EQ(count("TouchOn"), 1);
    EXPECT_EQ(count("TimeLineEnd"), 1);
    EXPECT_TRUE(logged(">> TIME LINE MANAGER ->> TOUCH ON"));
    EXPECT_TRUE(autosaved());

    world->run_frames(10);
    EXPECT_EQ(count("TouchOn"), 1);
    EXPECT_EQ(count("TimeLineEnd"), 1);
  }
}

TEST_F(Queue, QueuedClipsFollowFrameByFrameAndARepeatPlaysTwice) {
  Level l = level();
  world->step();
  auto a = clip("A", 0.5f), b = clip("B", 0.25f);
  l.manager->AddToQueue(a);
  l.manager->AddToQueue(b);
  l.manager->AddToQueue(a);
  std::vector<std::string> frames;
  for (int i = 0; i < 13; ++i) {
    world->step();
    frames.push_back(playing(l));
  }
  // A reaches its end in its 4th frame; B starts in the next one (at its
  // time 0), and so on. The second A, started by the queue, shows all four.
  const std::vector<std::string> want = {"A", "A", "A", "", "B", "B", "", "A", "A", "A", "A", "", ""};
  EXPECT_EQ(frames, want);
  EXPECT_EQ(count("TimeLineEnd"), 0) << "A ends in frame 12 and leaves the queue in 13; the end follows in 14";
  world->step();
  EXPECT_EQ(count("TimeLineEnd"), 1);
}

}  // namespace
