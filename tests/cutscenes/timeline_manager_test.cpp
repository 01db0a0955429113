// The cut-scene queue frame by frame: when clips start and leave the queue,
// when input comes back, and how a level opens.
#include <functional>

#include "cutscene_fixture.h"
#include "cutscenes/timeline_manager.h"
#include "interaction/interactable_object.h"
#include "navigation/character_initer.h"
#include "navigation/character_movement.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// The loop flag belongs to the start, not to the clip, so a test can queue the same clip looping
// or plain. For a level's entry the name counts too: "Empty" opens the level without a cut-scene.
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
    TouchController* routing = nullptr;
    // When the character's placement began (it raises its "before" event).
    struct Placement {
      int count = 0;
      double at = -1;
    };
    // Shared with the listener below because the Level is returned by value and the event can come
    // long after; a pointer into the local variable would dangle by then.
    std::shared_ptr<Placement> character = std::make_shared<Placement>();
    TimelineIniter* initer = nullptr;
  };

  // A level whose manager starts with `entry` (an "Empty" one: at once).
  Level level(std::shared_ptr<TimelineStart> entry = nullptr, bool manager_first = false,
              std::function<void(TimelineIniter&)> more = {}) {
    Level l;
    // Everything up to end_construction is wired before the components come alive, so the manager
    // finds its player, its initer and the entry clip on its first look.
    world->begin_construction();
    l.routing = world->create_object("Touch", scene)->add_component<TouchController>();
    GameObject* player = world->create_object("Player", scene);
    player->add_component<CharacterMovement>();
    player->add_component<CharacterIniter>();
    auto* events = player->add_component<CharacterEventInit>();
    // The "before" event is tied to the previous scene as it stands now, so a test that wants
    // another LastScene must set it before calling level().
    events->_Scenes = {scenes->LastScene};
    events->_PlayerEventsBefore.resize(1);
    events->_PlayerEventsBefore[0].add_listener([placement = l.character, this] {
      ++placement->count;
      placement->at = world->time().time();
    });
    GameObject* o = world->create_object("Timeline", scene);
    // The order in which the two components are added decides which of them takes its step first;
    // QueueOrder runs its test both ways.
    if (manager_first) l.manager = o->add_component<TimelineManager>();
    l.player = o->add_component<TimelinePlayer>();
    if (!manager_first) l.manager = o->add_component<TimelineManager>();
    l.initer = o->add_component<TimelineIniter>();
    l.initer->_DefaultClip = entry ? entry : start_of("Empty", {});
    // Runs while construction is still open, so changes to the initer are in place when the
    // manager picks its entry.
    if (more) more(*l.initer);
    world->end_construction();
    return l;
  }

  // Steps until `done` holds; the number of frames it took (-1: never).
  int step_until(const std::function<bool()>& done, int limit = 2000) {
    for (int n = 0; n < limit; ++n) {
      // Tested before stepping, so a condition that already holds gives 0 and no frame passes.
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

// Tells three frames apart: in the first the clip has ended but is still queued, in the second it
// is gone while input stays off, and in the third input, flag, events and autosave all follow
// together. The order of player and manager must not shift any of this.
TEST_P(QueueOrder, ClipLeavesTheFrameAfterItEndsAndInputReturnsOneFrameLater) {
  {
    Level l = level(nullptr, GetParam());
    world->step();
    ASSERT_TRUE(l.manager->isInitManager);
    // Opening the level has already raised its own TouchOn, so the record is cleared to count only
    // what clip A causes.
    raised.clear();
    forget_autosave();

    auto a = clip("A", 0.5f);
    // On an idle queue the clip starts inside the call and input goes off at once; no step is
    // needed.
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

    // Further idle frames must not raise the end again: it belongs to the run that finished, not
    // to an empty queue.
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
  // The same clip object is queued twice, so the end of the first A must take out one entry, not
  // each one that matches.
  l.manager->AddToQueue(a);
  std::vector<std::string> frames;
  // Frames here last 0.125 s, so A takes four and B two. The first A started inside AddToQueue,
  // before any recorded frame, and shows three times before its end; clips started by the queue
  // also show their frame at time 0. That makes 4 + 3 + 5 frames and one more in which the last A
  // leaves.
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

TEST_F(Queue, LoopingIdleHoldsTheQueueUntilRemovedThenFinishesItsPass) {
  Level l = level();
  world->step();
  auto idle = clip("Idle", 0.5f), b = clip("B", 0.25f);
  l.manager->AddToQueue(start_of("IdleSet", {idle}, true));
  EXPECT_EQ(playing(l), "Idle");
  EXPECT_TRUE(l.routing->enabled()) << "a looping clip leaves input on";
  l.manager->AddToQueue(b);
  // Twenty frames are 2.5 s, or five passes of the loop, so B had plenty of chances to start too
  // early.
  world->run_frames(20);
  EXPECT_EQ(playing(l), "Idle") << "B waits behind the loop";

  // Remove half way through a pass: the pass finishes, then B follows.
  ASSERT_EQ(step_until([&] { return l.player->time() > 0.2 && l.player->time() < 0.3; }) >= 0, true);
  // Removing the clip that is playing does not cut it off: the loop ends, and the current pass
  // runs to its end. From 0.25 s that takes two frames of 0.125 s to reach 0.5 s.
  l.manager->RemoveFromQueue(idle);
  const int left = step_until([&] { return !l.player->is_playing(); });
  EXPECT_EQ(left, 2) << "0.25 s of the pass remain";
  world->step();
  EXPECT_EQ(playing(l), "B");
  EXPECT_FALSE(l.routing->enabled());
}

TEST_F(Queue, ForwardClipInterruptsALoopWhichThenStartsOver) {
  Level l = level();
  world->step();
  auto idle = clip("Idle", 1.0f), f = clip("F", 0.25f);
  l.manager->AddToQueue(start_of("IdleSet", {idle}, true));
  // Three frames bring the loop to 0.375 s, so that the later check for time 0 can tell a fresh
  // start from a resumed one.
  world->run_frames(3);
  // A forward clip plays at once instead of waiting, yet the loop keeps its place in the queue,
  // which is how it can come back after F.
  l.manager->AddForward(f);
  EXPECT_EQ(playing(l), "F");
  EXPECT_FALSE(l.routing->enabled());
  ASSERT_EQ(l.manager->_ClipQueue.size(), 2u);
  EXPECT_EQ(l.manager->_ClipQueue.front()->Asset, idle) << "the interrupted loop stays at the head";

  step_until([&] { return !l.player->is_playing(); });
  world->step();
  EXPECT_EQ(playing(l), "Idle");
  EXPECT_DOUBLE_EQ(l.player->time(), 0.0);
  EXPECT_EQ(l.player->wrap_mode(), WrapMode::Loop);
  EXPECT_TRUE(l.routing->enabled());
  EXPECT_EQ(l.manager->_ClipQueue.size(), 1u);
  // Thirty frames are 3.75 s, more than three passes, which shows that the loop mode was restored
  // with the clip. No end is raised, because the queue was never empty.
  world->run_frames(30);
  EXPECT_EQ(playing(l), "Idle") << "and loops on";
  EXPECT_EQ(count("TimeLineEnd"), 0);
}

TEST_F(Queue, EndingTheOnlyLoopingClipStillEndsTheRun) {
  Level l = level();
  world->step();
  raised.clear();
  auto idle = clip("Idle", 0.5f);
  l.manager->AddToQueue(start_of("IdleSet", {idle}, true));
  world->run_frames(2);
  EXPECT_TRUE(game->IsTimeLine);
  l.manager->RemoveFromQueue(idle);
  // The queue is empty while the clip still finishes its pass, so an empty queue alone does not
  // mean that the run is over; the end has to wait for the player.
  EXPECT_TRUE(l.manager->_ClipQueue.empty());
  step_until([&] { return !l.player->is_playing(); });
  world->run_frames(2);
  EXPECT_FALSE(game->IsTimeLine);
  EXPECT_EQ(count("TimeLineEnd"), 1);
  // Input was never off during the loop, so there is nothing to hand back.
  EXPECT_TRUE(l.routing->enabled());
  EXPECT_EQ(count("TouchOn"), 0);
  world->run_frames(5);
  EXPECT_EQ(count("TimeLineEnd"), 1);
}

TEST_F(Queue, ClipQueuedByAReactionToTheEndPlaysOn) {
  Level l = level();
  world->step();
  auto idle = clip("Idle", 0.5f);
  // The listener queues a new loop while the end is still being raised. The manager must not
  // finish its clean-up over the new clip, or the loop would be stopped or a second end raised.
  EventInstance::Instance()->GetEvent("TimeLineEnd")->listeners.add(nullptr, "idle", [&] {
    l.manager->AddToQueue(start_of("IdleSet", {idle}, true));
  });
  l.manager->AddToQueue(clip("A", 0.25f));
  // A 0.25 s clip ends in frame 2, leaves the queue in frame 3 and raises the end in frame 4; the
  // fifth frame shows that the end is not repeated.
  world->run_frames(5);
  EXPECT_EQ(count("TimeLineEnd"), 1);
  world->run_frames(20);
  EXPECT_EQ(playing(l), "Idle");
  EXPECT_EQ(count("TimeLineEnd"), 1);
}

TEST_F(Queue, NextWhileIdleChangesNothing) {
  Level l = level();
  world->run_frames(2);
  raised.clear();
  // With nothing queued, Next must not pass for the end of a run: no event is raised and input
  // stays on.
  l.manager->Next();
  world->run_frames(3);
  EXPECT_TRUE(l.routing->enabled());
  EXPECT_FALSE(game->IsTimeLine);
  EXPECT_TRUE(raised.empty());
  // Removing what is not queued, or nothing, changes nothing either.
  l.manager->RemoveFromQueue(clip("Stranger", 1));
  l.manager->RemoveFromQueue(nullptr);
  EXPECT_TRUE(l.manager->_ClipQueue.empty());
}

TEST_F(Queue, DrainingWhilePausedEndsWithoutHandingInputBack) {
  Level l = level();
  world->step();
  raised.clear();
  forget_autosave();
  l.manager->AddToQueue(clip("A", 0.25f));
  // Only the game's flag is set and the manager itself is not paused, so the clip plays out and
  // the queue drains. TimeLineEnd is still raised, but input and autosave are held back because
  // the game is paused.
  game->IsPause = true;
  world->run_frames(6);
  EXPECT_FALSE(game->IsTimeLine);
  EXPECT_EQ(count("TimeLineEnd"), 1);
  EXPECT_EQ(count("TouchOn"), 0);
  EXPECT_FALSE(l.routing->enabled());
  EXPECT_FALSE(autosaved());
}

TEST_F(Queue, PauseFreezesTheQueue) {
  Level l = level();
  world->step();
  l.manager->AddToQueue(clip("A", 0.25f));
  l.manager->AddToQueue(clip("B", 0.25f));
  // Paused before the first step, A stands at time 0. Ten frames would outlast both clips; after
  // Resume, A needs two frames and B starts in the third.
  l.manager->Pause();
  world->run_frames(10);
  EXPECT_EQ(l.player->state(), PlayState::Paused);
  EXPECT_EQ(l.manager->_ClipQueue.size(), 2u);
  l.manager->Resume();
  world->run_frames(3);
  EXPECT_EQ(playing(l), "B");
}

TEST_F(Queue, ManagerWithoutIniterWaitsForSetIniter) {
  world->begin_construction();
  world->create_object("Touch", scene)->add_component<TouchController>();
  GameObject* o = world->create_object("Timeline", scene);
  o->add_component<TimelinePlayer>();
  auto* manager = o->add_component<TimelineManager>();
  world->end_construction();
  world->run_frames(3);
  EXPECT_FALSE(manager->isInitManager);
  auto* initer = world->create_object("Initer", scene)->add_component<TimelineIniter>();
  // The default clip must be set before SetIniter, which opens the level within the call: the
  // flags and events below are checked without a step.
  initer->_DefaultClip = start_of("Empty", {});
  manager->SetIniter(initer);
  EXPECT_TRUE(logged("SET INITER TIMELINE MANAGER"));
  EXPECT_TRUE(manager->isSetIniter);
  EXPECT_TRUE(manager->isInitManager);
  EXPECT_EQ(count("TouchOn"), 1);
  EXPECT_EQ(count("ButtonOnSceneActivate"), 1);
}

TEST_F(Queue, EmptyEntryHandsInputBackAtOnce) {
  // Set beforehand, so that finding it false shows that the manager cleared it. All of this
  // happens while the level is built, before any frame runs.
  game->IsTimeLine = true;
  Level l = level();
  EXPECT_FALSE(game->IsTimeLine);
  EXPECT_EQ(count("TouchOn"), 1);
  EXPECT_EQ(count("ButtonOnSceneActivate"), 1);
  EXPECT_EQ(l.character->count, 1);
  EXPECT_TRUE(l.manager->isInitManager);
  EXPECT_FALSE(l.player->is_playing());
}

TEST_F(Queue, IniterChoosesByThePreviousScene) {
  auto four = start_of("From4", {clip("Four", 1)}), seven = start_of("From7", {clip("Seven", 1)});
  auto fallback = start_of("Default", {clip("Default", 1)});
  TimelineIniter initer;
  initer._DefaultClip = fallback;
  initer._Scenes = {4, 7};
  // Scenes and starts are paired by position: scene 7 is second in the list and so gets the second
  // start. A scene that is not listed, -1 included, gets the default.
  initer._Starts = {four, seven};
  struct Case {
    int previous;
    std::shared_ptr<TimelineStart> want;
  };
  for (const Case& c : {Case{7, seven}, Case{4, four}, Case{5, fallback}, Case{-1, fallback}})
    EXPECT_EQ(initer.GetStart(c.previous), c.want) << c.previous;
  auto replaced = start_of("Replaced", {clip("Replaced", 1)});
  // ChangeStart replaces the start of a listed scene but adds none, so 9 still falls back to the
  // default.
  initer.ChangeStart(7, replaced);
  initer.ChangeStart(9, replaced);  // not listed: nothing
  EXPECT_EQ(initer.GetStart(7), replaced);
  EXPECT_EQ(initer.GetStart(9), fallback);
}

// Entry cut-scenes run on 0.05 s frames so that their waits land near the
// promised times.
class Entry : public Queue, public ::testing::WithParamInterface<std::pair<float, double>> {
 protected:
  // The 0.35 s entry wait is exactly seven of these frames; with 0.125 s frames it would slip to
  // 0.375 s.
  double frame_seconds() const override { return 0.05; }
};
// Each pair is a clip length and the time at which the cut-scene flag clears. For 10 s that is
// 0.35 + 10 - 1 = 9.35, a second before the clip ends; for 3 s it is 0.35 + 3 = 3.35, with nothing
// taken off.
INSTANTIATE_TEST_SUITE_P(Lengths, Entry, ::testing::Values(std::pair{10.0f, 9.35}, std::pair{3.0f, 3.35}));

TEST_P(Entry, InputReturnsAfterTheEntryCutSceneChosenByThePreviousScene) {
  const float length = GetParam().first;
  const double cleared = GetParam().second;
  scenes->LastScene = 7;
  game->IsTimeLine = true;
  // The default and the start for scene 4 both hold a clip named "Wrong", so a bad choice shows up
  // in the name of the playing clip.
  Level l = level(start_of("Default", {clip("Wrong", 1)}), false, [&](TimelineIniter& i) {
    i._Scenes = {4, 7};
    i._Starts = {start_of("From4", {clip("Wrong", 1)}), start_of("From7", {clip("Arrival", length)})};
  });
  world->run_seconds(0.3);
  EXPECT_FALSE(l.player->is_playing()) << "the entry waits 0.35 s";
  world->run_seconds(0.1);
  EXPECT_EQ(playing(l), "Arrival");
  EXPECT_FALSE(l.routing->enabled());
  // Stops 0.1 s before the flag should clear, then 0.05 s after it: for the 10 s clip at 9.25 s
  // and 9.40 s. The character must be placed between the two, within about one frame of the
  // expected time.
  world->run_seconds(cleared - 0.1 - world->time().time());
  EXPECT_TRUE(game->IsTimeLine);
  EXPECT_EQ(l.character->count, 0);
  world->run_seconds(0.15);
  EXPECT_FALSE(game->IsTimeLine);
  EXPECT_EQ(l.character->count, 1);
  EXPECT_NEAR(l.character->at, cleared, 0.06);
  EXPECT_EQ(count("TouchOn"), 0) << "input returns once the clip has left the queue";

  // Runs to 0.2 s past the clip's end, 10.55 s for the long one, which covers the frame that
  // empties the queue and the one that returns input.
  world->run_seconds(length + 0.35 - world->time().time() + 0.2);
  EXPECT_EQ(count("TouchOn"), 1);
  EXPECT_EQ(count("TimeLineEnd"), 1);
  EXPECT_TRUE(l.routing->enabled());
  // This event belongs to the "Empty" entry; a level opened by a clip does not raise it.
  EXPECT_EQ(count("ButtonOnSceneActivate"), 0);
}

}  // namespace

TEST_F(Queue, AnInteractiveObjectAppendsItsCutSceneToTheQueue) {
  Level l = level();
  world->step();
  GameObject* door = world->create_object("Door", scene);
  auto* obj = door->add_component<InteractableObject>();
  obj->_TimelineManager.reset(l.manager);
  obj->_TimelineAsset = clip("Open", 0.5f);
  // The queue is idle, so the appended clip starts inside this call, and the checks need no step.
  obj->Interact();
  EXPECT_EQ(playing(l), "Open");
  EXPECT_TRUE(game->IsTimeLine);
}
