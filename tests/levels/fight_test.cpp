// The fight level: the creature's walk and its knock-backs, the small
// creature's strikes, the character's waiting, and the rhythm of blows.
#include "level_fixture.h"

#include "cutscenes/timeline_manager.h"
#include "levels/fight.h"
#include "navigation/map_point.h"
#include "navigation/point_system.h"
#include "platform/anim/timeline.h"
#include "platform/physics/collider2d.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Builds a bent path of three linked points, a walker that follows it and a smaller creature with
// a hand, all before each test. The tests call the creatures' methods directly, let frames pass,
// then read state, position and the done counter. Colliders are handed straight to the trigger
// handlers, so no test depends on bodies really overlapping.
class Fight : public LevelWorld {
 protected:
  double frame_seconds() const override { return 0.05; }
  void SetUp() override {
    LevelWorld::SetUp();
    world->begin_construction();
    GameObject* g = world->create_object("Graph", scene);
    graph = g->add_component<PointSystem>();
    // point() hangs its objects under the graph's object, so the graph must exist before this
    // call.
    start = point("Start", 0, 0.5f);
    middle = point("Middle", 2, 0);
    // The scale of 2 given here is what the first test looks for on the creature after Finish.
    end = point("End", 4, 0, 2);
    for (auto [a, b] : {std::pair{start, middle}, std::pair{middle, end}}) {
      a->Add(b);
      b->Add(a);
    }
    GameObject* b = world->create_object("Bum", scene);
    bum_anim = machine(b, {{"IsAttack"}, {"State"}, {}, {"Forward", "Back", "Attack Bug"}});
    bum = b->add_component<Bum_25>();
    bum->_StartPoint.reset(start);
    bum->_EndPoint.reset(end);
    bum->_PointSystem.reset(graph);
    // The path is about 2.06 + 2 units long, so at speed 2 the whole walk takes roughly two
    // seconds. The 4-second runs in the tests leave ample time to arrive and then stand still.
    bum->_ForwardSpeed = 2;
    bum->_BackSpeed = 2;
    bum->_AfterAttackTime = 0.5f;
    bum->_BackstepTime = 0.25f;
    bum->_DoneEvent.add_listener([this] { ++done; });

    GameObject* s = world->create_object("Bug", scene);
    bug_anim = machine(s, {{}, {}, {}, {"Attack", "Die"}});
    bug = s->add_component<Bug_25>();
    bug_body = s->add_component<BoxCollider2D>();
    // The hand hangs under the small creature and the weapon under the walker. Each has its marker
    // component on the same object as its collider, while the small creature's own body collider
    // sits beside Bug_25.
    GameObject* h = world->create_object("Hand", s);
    h->add_component<BugHand_25>();
    hand = h->add_component<BoxCollider2D>();
    GameObject* wpn = world->create_object("Weapon", b);
    wpn->add_component<BumWeapon_25>();
    weapon = wpn->add_component<BoxCollider2D>();
    world->end_construction();
  }
  // Creates a path point under the graph's object and registers it there. Linking it to its
  // neighbours is left to the caller.
  MapPoint* point(const std::string& name, float x, float y, float scale = 1) {
    GameObject* o = world->create_object(name, graph->game_object());
    o->set_position({x, y, 0});
    auto* p = o->add_component<MapPoint>();
    p->targetScale = scale;
    graph->AddPoint(p);
    return p;
  }
  float x() const { return bum->game_object()->position().x; }

  PointSystem* graph = nullptr;
  MapPoint *start = nullptr, *middle = nullptr, *end = nullptr;
  StateMachine *bum_anim = nullptr, *bug_anim = nullptr;
  Bum_25* bum = nullptr;
  Bug_25* bug = nullptr;
  BoxCollider2D *bug_body = nullptr, *hand = nullptr, *weapon = nullptr;
  int done = 0;
};

TEST_F(Fight, TheCreatureWalksToTheEndOnceAndAStepBackReturnsToTheWalk) {
  world->run_frames(1);
  bum->SetUp();
  EXPECT_EQ(bum_anim->get_integer("State"), 2);
  // One frame of 0.05 s at speed 2 covers 0.1, hence the tolerance of 0.11.
  EXPECT_NEAR(x(), start->position2d().x, 0.11);  // placed there, and the walk's first step taken
  EXPECT_EQ(bum_anim->current_state_name(), "Forward");
  world->run_seconds(0.5);
  const float walked = x();
  EXPECT_GT(walked, 0.5f);
  bum->Back();
  EXPECT_EQ(bum->state(), BumState::Backstep);
  EXPECT_EQ(bum_anim->current_state_name(), "Back");
  // The step back lasts 0.25 s, five frames. The sixth frame lets the state return to the walk
  // while the creature is still behind the place where it was hit.
  world->run_seconds(0.3);
  EXPECT_LT(x(), walked);
  EXPECT_EQ(bum->state(), BumState::Forward);
  world->run_seconds(4);
  EXPECT_EQ(bum->game_object()->position().xy(), end->position2d());
  // The walk ends well before the 4 seconds are over, so a count of one also shows that standing
  // at the end does not raise the event again.
  EXPECT_EQ(done, 1);
  bum->Finish();
  EXPECT_EQ(bum_anim->get_integer("State"), 3);
  EXPECT_EQ(bum->game_object()->local_scale().x, 2);
}

TEST_F(Fight, OperationsOutOfTheirStateDoNothing) {
  world->run_frames(1);
  bum->SetUp();
  bum->StopAttack();  // walking: no effect
  EXPECT_EQ(bum->state(), BumState::Forward);
  bum->StartAttack();
  EXPECT_EQ(bum->state(), BumState::Attack);
  EXPECT_EQ(bum_anim->current_state_name(), "Attack Bug");
  // The position is compared exactly afterwards, so even a single frame of walking during the
  // attack would fail the test.
  const float at = x();
  world->run_seconds(0.5);
  EXPECT_EQ(x(), at);  // the walk stopped
  bum->Back();         // attacking: no effect
  EXPECT_EQ(bum->state(), BumState::Attack);
  bum->StopAttack();
  EXPECT_EQ(bum->state(), BumState::Forward);
  world->run_seconds(0.3);
  EXPECT_GT(x(), at);
}

TEST_F(Fight, KnockBacksFollowTheHandAlwaysTheBodyUnlessAttackingAndNeverOnceFinished) {
  world->run_frames(1);
  struct Case {
    bool attacking;
    bool by_hand;
    bool knocked;
  };
  // The body knocks the creature back while it walks but not while it attacks; the hand does so in
  // both states.
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}, Case{false, true, true}}) {
    // SetUp puts the creature back on its walk, whatever state the previous case left it in;
    // otherwise a leftover Backstep would pass for a new knock-back.
    bum->SetUp();
    world->run_seconds(0.3);
    if (c.attacking) bum->StartAttack();
    bum->on_trigger_enter(c.by_hand ? hand : bug_body);
    EXPECT_EQ(bum->state() == BumState::Backstep, c.knocked) << c.attacking << c.by_hand;
  }
  bum->SetUp();
  world->run_seconds(4);
  bum->Finish();
  // None of the four short cases above reaches the end, so the one event comes from this full
  // walk. The checks below mean nothing unless it was finished, hence the assert.
  ASSERT_EQ(done, 1);
  bum->on_trigger_enter(hand);
  world->run_seconds(2);
  EXPECT_EQ(bum->state(), BumState::Finished);
  EXPECT_EQ(done, 1);
}

TEST_F(Fight, TheSmallCreatureStrikesOncePerDelayAndDiesOnTheWeapon) {
  bug->_AttackDelay = 1;
  int died = 0;
  bug->_DieEvent.add_listener([&] { ++died; });
  // The delay also has to pass before the very first strike, so the test waits slightly longer
  // than 1 s.
  world->run_seconds(1.1);
  bug->Attack();
  EXPECT_EQ(bug_anim->current_state_name(), "Attack");
  // Without going back to Idle, the Attack state left from the first strike would look the same as
  // a second strike.
  bug_anim->play("Idle");
  world->run_seconds(0.5);
  bug->Attack();  // too soon
  EXPECT_EQ(bug_anim->current_state_name(), "Idle");
  // This is 1.1 s after the first strike but only 0.6 s after the refused one, so a refused
  // attempt must not restart the delay.
  world->run_seconds(0.6);
  bug->Attack();
  EXPECT_EQ(bug_anim->current_state_name(), "Attack");
  bug->on_trigger_enter(hand);  // not the weapon
  EXPECT_EQ(died, 0);
  bug->on_trigger_enter(weapon);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(bug_anim->current_state_name(), "Die");
}

TEST_F(Fight, AnEmptyPathLeavesTheCreatureStandingWithAWarning) {
  world->run_frames(1);
  // The points leave the graph, but the creature still holds its start reference, which is why
  // SetUp can place it there.
  graph->RemovePoint(start);
  graph->RemovePoint(middle);
  graph->RemovePoint(end);
  bum->SetUp();
  world->run_seconds(1);
  EXPECT_EQ(bum->game_object()->position().xy(), start->position2d());
  // One second is twenty frames, so exactly one warning means it is not repeated every frame.
  EXPECT_EQ(captured.of(LogType::Warning).size(), 1u);
  EXPECT_EQ(done, 0);
}

// Sets up two animated figures driven by one Fight_25, which switches their IsAttack flags in
// turn.
class Rhythm : public LevelWorld {
 protected:
  double frame_seconds() const override { return 0.05; }
  void SetUp() override {
    LevelWorld::SetUp();
    world->begin_construction();
    GameObject* b = world->create_object("Bum", scene);
    bum_anim = machine(b, {{"IsAttack"}, {"State"}, {}, {}});
    bum = b->add_component<Bum_25>();
    GameObject* p = world->create_object("Pers", scene);
    pers_anim = machine(p, {{"IsAttack"}, {"State"}, {}, {}});
    pers = p->add_component<Pers_25>();
    GameObject* f = world->create_object("Fight", scene);
    fight = f->add_component<Fight_25>();
    fight->_BumState.reset(f->add_component<State>());
    fight->_PersState.reset(world->create_object("PersState", scene)->add_component<State>());
    fight->_BumState->value_ = fight->_PersState->value_ = "Fight";
    // With the lowest and highest lengths equal, the phases are fixed: attack from 0 to 1 s, rest
    // from 1 to 2 s, and so on.
    fight->_attackTimeMin = fight->_attackTimeMax = 1;
    fight->_restTimeMin = fight->_restTimeMax = 1;
    world->end_construction();
  }
  bool attacking() const { return bum_anim->get_bool("IsAttack") && pers_anim->get_bool("IsAttack"); }
  // Not the opposite of attacking(): if just one figure has its flag set, both functions return
  // false, so a half-done switch fails either check.
  bool resting() const { return !bum_anim->get_bool("IsAttack") && !pers_anim->get_bool("IsAttack"); }

  StateMachine *bum_anim = nullptr, *pers_anim = nullptr;
  Bum_25* bum = nullptr;
  Pers_25* pers = nullptr;
  Fight_25* fight = nullptr;
};

TEST_F(Rhythm, AttackAndRestAlternateAndPauseWaitsAfterTheRest) {
  world->run_seconds(0.5);
  EXPECT_TRUE(attacking());
  world->run_seconds(1);  // 1.0 .. 2.0: rest
  EXPECT_TRUE(resting());
  // Called at 1.5 s, halfway through the rest. Unpaused, the next attack would have begun at 2 s.
  fight->Pause();
  world->run_seconds(3);  // the rest ends, the next attack waits
  EXPECT_TRUE(resting());
  fight->UnPause();
  world->run_seconds(0.2);
  EXPECT_TRUE(attacking());
}

TEST_F(Rhythm, LeavingTheFightStateEndsTheRhythmForGood) {
  world->run_seconds(0.5);
  EXPECT_TRUE(attacking());
  fight->_PersState->SetValue("Dead");
  world->run_seconds(1);  // the check before the rest ends it: no rest phase
  EXPECT_TRUE(attacking());
  fight->_PersState->SetValue("Fight");
  // The ended rhythm leaves both flags set, so they are cleared by hand. The 4 seconds that follow
  // would hold two full rounds, and any new attack phase among them would have to set the flags
  // again.
  pers->StopAttack();
  bum->PauseAttack();
  world->run_seconds(4);
  EXPECT_TRUE(resting());
}

TEST_F(Rhythm, StopWaitingDropsWhicheverWaitingClipIsQueued) {
  world->begin_construction();
  GameObject* d = world->create_object("Director", scene);
  d->add_component<TimelinePlayer>();
  auto* timelines = d->add_component<TimelineManager>();
  GameObject* waiter = world->create_object("Waiter", scene);
  GameObject* thrower = world->create_object("Thrower", scene);
  world->end_construction();
  auto set = std::make_shared<TimelineStart>();
  for (const char* name : {"IdleA", "IdleB", "IdleC"}) {
    auto clip = std::make_shared<Timeline>();
    clip->set_name(name);
    clip->duration = 5;
    set->_Starts.push_back(clip);
  }
  // This clip is not in the waiting set, so it must survive StopWaiting even though it stands
  // ahead of the waiting clip in the queue.
  auto busy = std::make_shared<Timeline>();
  busy->duration = 5;
  pers->_timelineManger.reset(timelines);
  pers->_waitTimeline = set;
  pers->_knifeThrowingWaiter.reset(waiter);
  pers->_knifeThrowing.reset(thrower);
  timelines->AddToQueue(busy);
  timelines->AddToQueue(set->_Starts[2]);  // as a random pick may queue
  ASSERT_EQ(timelines->_ClipQueue.size(), 2u);
  pers->StartWaiting();
  EXPECT_TRUE(waiter->active_self());
  EXPECT_FALSE(thrower->active_self());
  pers->StopWaiting();
  ASSERT_EQ(timelines->_ClipQueue.size(), 1u);
  EXPECT_EQ(timelines->_ClipQueue[0]->Asset, busy);
  EXPECT_FALSE(waiter->active_self());
  EXPECT_TRUE(thrower->active_self());
}

}  // namespace
