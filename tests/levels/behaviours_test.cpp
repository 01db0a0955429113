// Level objects that act on their own: random waits, timers, zones the
// character stands in, and positions followed.
#include "level_fixture.h"

#include <map>
#include <set>

#include "inventory/item.h"
#include "inventory/item_container.h"
#include "levels/level_behaviours.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Builds a small scene, lets its clock run and checks what the level objects in it do by
// themselves. Objects are made and wired between begin_construction() and end_construction();
// after that, time passes through step() and run_seconds(), and the checks read results such as
// State values, animator parameters, positions and log lines. Trigger contacts are not left to the
// physics: the box from player_at() is handed straight to the enter, stay and exit handlers.
// Random waits are pinned by equal bounds or checked outside both bounds, and timed checks sit a
// little before and after the expected moment.
class Behaviours : public LevelWorld {
 protected:
  // Writes value_ directly instead of calling SetValue(), so the starting value is in place
  // without a change having been made through the State's own setter.
  State* state(const std::string& name, const std::string& value) {
    auto* s = world->create_object(name, scene)->add_component<State>();
    s->value_ = value;
    return s;
  }
  // A box the character's collider stands for in contact calls.
  BoxCollider2D* player_at(float x) {
    // The box is made on the first call and only moved afterwards, so the enter, stay and exit
    // calls of one test all receive the same collider.
    if (!player) {
      GameObject* o = world->create_object("Pers", scene);
      o->set_tag("Player");
      player = o->add_component<BoxCollider2D>();
      player->set_trigger(true);
    }
    player->game_object()->set_position({x, 0, 0});
    return player;
  }
  // Null until player_at() is first called. The test framework builds a new fixture for each test,
  // so no box carries over from one test to the next.
  BoxCollider2D* player = nullptr;
};

TEST_F(Behaviours, PortalBugWaitsAfterEachVisitAndStopsWhenAccessGoes) {
  world->begin_construction();
  GameObject* o = world->create_object("Bug", scene);
  // The four lists name, in this order, bool, integer and trigger parameters and then states, as
  // the reads in the tests show. "Idle" is also available as a state without being listed.
  StateMachine* anim = machine(o, {{"IsPortal"}, {}, {}, {"Cup"}});
  auto* bug = o->add_component<Bug_32>();
  bug->_PortalState.reset(state("Portal", "Off"));
  // Equal bounds turn the random wait into exactly 1 s: it is still running after 0.8 s and over
  // after 0.8 + 0.4 = 1.2 s.
  bug->_MinWait = bug->_MaxWait = 1;
  world->end_construction();

  world->run_seconds(0.8);
  EXPECT_FALSE(bug->IsPortal);
  world->run_seconds(0.4);
  EXPECT_TRUE(bug->IsPortal);
  EXPECT_TRUE(anim->get_bool("IsPortal"));
  bug->EnterPortal();
  EXPECT_EQ(bug->_PortalState->Value(), "On");
  world->run_seconds(3);  // no new wait while inside
  EXPECT_TRUE(bug->IsPortal);
  bug->ExitPortal();
  EXPECT_EQ(bug->_PortalState->Value(), "Off");
  EXPECT_FALSE(anim->get_bool("IsPortal"));
  // Leaving starts a new 1 s wait. Half a second puts the withdrawal in the middle of it, and the
  // 3 s that follow would be ample for the remaining half if the wait were still alive.
  world->run_seconds(0.5);
  bug->DisablePortalAccess();  // withdrawn during the wait
  world->run_seconds(3);
  EXPECT_FALSE(bug->IsPortal);
}

TEST_F(Behaviours, PortalBugShowsTheSeparateCupUnlessItsClipHasOne) {
  world->begin_construction();
  GameObject* o = world->create_object("Bug", scene);
  StateMachine* anim = machine(o, {{"IsPortal"}, {}, {}, {"Cup"}});
  auto* bug = o->add_component<Bug_32>();
  bug->_IsPortalAccessable = false;
  GameObject* cup = world->create_object("Cup", scene);
  bug->_Cup.reset(cup);
  world->end_construction();
  // Hidden by hand after construction, so that the next step has to be what shows it again.
  cup->set_active(false);
  world->step();
  EXPECT_TRUE(cup->active_self());
  anim->play("Cup");
  world->step();
  // The step before this call lets the machine be in "Cup" first. CheckCup() then hides the
  // separate cup at once, and the next step, unlike the one made in the idle state, must not bring
  // it back.
  bug->CheckCup();
  EXPECT_FALSE(cup->active_self());
  world->step();
  EXPECT_FALSE(cup->active_self());  // the clip's own cup stands in
  // Shows the cup directly, without a step, even though the machine was last put in "Cup".
  bug->EnableCup();
  EXPECT_TRUE(cup->active_self());
}

TEST_F(Behaviours, TelevisionLagsAgainOnlyAWaitAfterEachRepair) {
  world->begin_construction();
  auto* tv = world->create_object("Tv", scene)->add_component<Tv_32>();
  tv->_Tv.reset(state("TvState", "Fixed"));
  // A fixed wait of 2 s: 1.9 s is just short of it and 1.9 + 0.3 = 2.2 s just past it.
  tv->_MinWait = tv->_MaxWait = 2;
  world->end_construction();
  world->run_seconds(1.9);
  EXPECT_EQ(tv->_Tv->Value(), "Fixed");
  world->run_seconds(0.3);
  EXPECT_EQ(tv->_Tv->Value(), "Lagging");
  tv->SetTouched();
  // More than two full waits pass, so a wait that restarted without FixLags() would have set
  // "Lagging" over "Touched".
  world->run_seconds(5);
  EXPECT_EQ(tv->_Tv->Value(), "Touched");  // still waits for the repair
  tv->FixLags();
  // The 2 s count from the repair, not from the last lag: "Fixed" holds at 1.8 s and is gone at
  // 2.2 s.
  world->run_seconds(1.8);
  EXPECT_EQ(tv->_Tv->Value(), "Fixed");
  world->run_seconds(0.4);
  EXPECT_EQ(tv->_Tv->Value(), "Lagging");
  // The repair starts another wait, StopMonitor() ends it, and StartMonitor() does not bring it
  // back. 5 s without a lag, against a wait of 2 s, shows this.
  tv->FixLags();
  tv->StopMonitor();
  tv->StartMonitor();  // not started a second time
  world->run_seconds(5);
  EXPECT_EQ(tv->_Tv->Value(), "Fixed");
}

TEST_F(Behaviours, HillShowsTheCloudOnTheThirdTryThenByChance) {
  world->begin_construction();
  GameObject* o = world->create_object("Hill", scene);
  auto* hill = o->add_component<Scene_01>();
  StateMachine* friend_anim = machine(world->create_object("Friend", scene), {{}, {}, {"ShowCloud"}, {}});
  hill->friendAnimator.reset(friend_anim);
  world->end_construction();
  // Reads the trigger and then clears it, so each call tells about the latest TryHill() alone.
  // Without the reset, one shown cloud would count for all later tries.
  const auto cloud = [&] {
    const bool shown = friend_anim->get_bool("ShowCloud");
    friend_anim->reset_trigger("ShowCloud");
    return shown;
  };
  // The first three tries involve no chance: two give only a number, the third shows the cloud,
  // sets firstTry and puts the counter back to 0.
  const std::vector<std::string> first = {"TRY NUMBER: 1", "TRY NUMBER: 2", "SHOW CLOUD AT FIRST TIME!!"};
  for (std::size_t k = 0; k < first.size(); ++k) {
    hill->TryHill();
    EXPECT_EQ(hill->message, first[k]);
    EXPECT_EQ(cloud(), k == 2);
  }
  EXPECT_TRUE(hill->firstTry);
  EXPECT_EQ(hill->counterTryHill, 0);
  EXPECT_FALSE(logged("TRY NUMBER: 1"));  // the message field only

  int shown = 0;
  const int tries = 1000;
  for (int k = 0; k < tries; ++k) {
    hill->TryHill();
    const bool c = cloud();
    shown += c;
    EXPECT_EQ(hill->message, c ? "SHOW CLOUD SECOND RANDOM!" : "Try...");
    if (c) {
      EXPECT_EQ(hill->counterTryHill, 0);
    }
  }
  // The logged range of 0.4 gives about 400 clouds in 1000 tries, with a standard deviation of
  // about 15.5 (the root of 1000 x 0.4 x 0.6). The limits lie 70 away on either side, roughly 4.5
  // deviations, so chance alone hardly ever breaks them.
  EXPECT_GT(shown, 330);
  EXPECT_LT(shown, 470);
  const auto lines = captured.texts();
  // One "RAND: " line is expected per random try, so the total must equal tries; the three
  // scripted tries before the loop must add none. rfind with position 0 tests for a prefix.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("RAND: ", 0) == 0 && l.find(" range: 0.4") != std::string::npos; }),
            tries);
}

TEST_F(Behaviours, SelfReturningButtonComesUpOnceUnlessPressedInTime) {
  struct Case {
    double press_after;  // < 0: never pressed
    bool comes_up;
  };
  // Left alone, the button is in "SetButton" by 6 s. Pressed at 4 s, it is still not there 6 s
  // after the press, that is 10 s after the start.
  for (const Case c : {Case{-1, true}, Case{4, false}}) {
    world->begin_construction();
    GameObject* o = world->create_object("Kual", scene);
    StateMachine* anim = machine(o, {{}, {}, {}, {"SetButton"}});
    auto* button = o->add_component<Kual_37>();
    button->_DoorButtonState.reset(state("Door", "Up"));
    world->end_construction();
    if (c.press_after >= 0) {
      world->run_seconds(c.press_after);
      button->SwitchButton();
    }
    world->run_seconds(6);
    EXPECT_EQ(anim->current_state_name() == "SetButton", c.comes_up) << c.press_after;
    // Both the machine and the door go back to their starting values, so a second rise within the
    // next 6 s would be possible if the wait could run again.
    anim->play("Idle");
    button->_DoorButtonState->SetValue("Up");
    world->run_seconds(6);
    EXPECT_EQ(anim->current_state_name(), "Idle");  // once in its life
    // The button goes before the next case builds its own object and door state, so each case
    // starts a fresh life.
    world->destroy(o);
  }
}

TEST_F(Behaviours, RemoteRaisesTheFieldOnlyWhenButtonFourHolds) {
  world->begin_construction();
  GameObject* o = world->create_object("Remote", scene);
  StateMachine* anim = machine(o, {{}, {"ButtonPressed"}, {}, {}});
  auto* remote = o->add_component<FieldRemote_27>();
  remote->_EnergyFieldState.reset(state("Field", "Small"));
  remote->_lockerState.reset(state("Locker", "Opened"));
  world->end_construction();

  remote->SetButton(4);
  EXPECT_EQ(anim->get_integer("ButtonPressed"), 4);
  // Button 4 is held for 5 s and then given up for button 2. By the end 13 s have passed since the
  // first press, longer than the hold needs, so the field staying "Small" shows that the change of
  // button ended the wait.
  world->run_seconds(5);
  remote->SetButton(2);
  world->run_seconds(8);
  EXPECT_EQ(remote->_EnergyFieldState->Value(), "Small");

  remote->SetButton(4);
  // The new press counts from zero. The field is still "Small" at 9.5 s and "Biggest" at 9.5 +
  // 0.75 = 10.25 s, which places the end of the hold between the two.
  world->run_seconds(9.5);
  EXPECT_EQ(remote->_EnergyFieldState->Value(), "Small");
  world->run_seconds(0.75);
  EXPECT_EQ(remote->_EnergyFieldState->Value(), "Biggest");

  remote->_EnergyFieldState->SetValue("Small");
  remote->SetButton(4);
  remote->StartWaitForLocker();  // replaces the run's wait
  remote->_lockerState->SetValue("Closed");
  // With the locker closed the field rises within 3.25 s, far sooner than the hold of button 4
  // alone would allow.
  world->run_seconds(3.25);
  EXPECT_EQ(remote->_EnergyFieldState->Value(), "Biggest");
  remote->_EnergyFieldState->SetValue("Small");
  remote->StartWaitForLocker();
  remote->StopWait();
  // The 12 s outlast both the locker wait and what was left of the earlier press of button 4, so
  // either wait still running would raise the field again.
  world->run_seconds(12);
  EXPECT_EQ(remote->_EnergyFieldState->Value(), "Small");
}

TEST_F(Behaviours, ShootersFireInListOrderFirstThenEachOncePerRandomCycle) {
  world->begin_construction();
  GameObject* zone = world->create_object("Zone", scene);
  auto* shooter = zone->add_component<Shooter>();
  // Equal bounds fix the gap between shots at 0.5 s. The clip below lasts 0.25 s, so one figure is
  // done before the next one fires.
  shooter->_MinWait = shooter->_MaxWait = 0.5f;
  shooter->_LastShootWait = 0.25f;
  std::vector<int> shots;
  for (int k = 0; k < 3; ++k) {
    auto* p = world->create_object("Figure" + std::to_string(k), scene)->add_component<TimelinePlayer>();
    p->asset = clip("Shot", 0.25f);
    // k is captured by value, so each listener records its own figure's index, while all of them
    // append to the one list of shots.
    p->played.add_listener([&shots, k] { shots.push_back(k); });
    shooter->_Shooters.emplace_back(p);
  }
  world->end_construction();
  world->step();
  EXPECT_TRUE(shooter->IsStopped());

  shooter->on_trigger_enter(player_at(0));
  EXPECT_TRUE(shooter->_IsShooting);
  EXPECT_FALSE(shooter->IsStopped());
  shooter->on_trigger_enter(player_at(0));  // already shooting: nothing new
  world->run_seconds(4.2);                  // 9 shots at 0.5 s apart
  // Shots fall at 0, 0.5 and so on up to 4.0 s, which makes nine. The assertion stops the test
  // here on a shorter list, as the iterators below would otherwise run past its end.
  ASSERT_EQ(shots.size(), 9u);
  EXPECT_EQ(std::vector<int>(shots.begin(), shots.begin() + 3), (std::vector<int>{0, 1, 2}));
  bool some_cycle_reordered = false;
  for (std::size_t c = 3; c < 9; c += 3) {
    std::vector<int> cycle(shots.begin() + c, shots.begin() + c + 3);
    some_cycle_reordered |= cycle != std::vector<int>{0, 1, 2};
    // Sorting removes the random order, so the comparison tests that each figure fired exactly
    // once in the cycle.
    std::sort(cycle.begin(), cycle.end());
    EXPECT_EQ(cycle, (std::vector<int>{0, 1, 2}));
  }
  (void)some_cycle_reordered;  // a seeded draw may keep the order; each once is the rule

  // Leaving: one last shooter is taken, fired only if it is the list's first.
  shots.clear();
  shooter->on_trigger_exit(player_at(5));
  EXPECT_FALSE(shooter->_IsShooting);
  world->run_seconds(1);
  EXPECT_TRUE(shots.empty() || shots == std::vector<int>{0});
  // The stop is not immediate: 2 s after leaving, the last shot's wait and clip are over and the
  // shooter reports that it has stopped.
  world->run_seconds(1);
  EXPECT_TRUE(shooter->IsStopped());
}

TEST_F(Behaviours, ShooterWithoutShootersWarnsAndTakesNothing) {
  world->begin_construction();
  auto* shooter = world->create_object("Zone", scene)->add_component<Shooter>();
  world->end_construction();
  shooter->on_trigger_enter(player_at(0));
  world->run_seconds(1);
  // An empty list gives exactly one warning over the whole second and no error, and the shooter
  // never counts as running.
  EXPECT_EQ(captured.of(LogType::Warning).size(), 1u);
  EXPECT_TRUE(shooter->IsStopped());
  EXPECT_EQ(errors(), 0u);
}

TEST_F(Behaviours, LeavesFallFromTheAreasTopSpinningAtTheirDelay) {
  world->begin_construction();
  GameObject* area = world->create_object("Leaves", scene);
  area->set_position({2, 3, 0});
  auto* box = area->add_component<BoxCollider2D>();
  // Centred on (2, 3) and 4 by 2 in size, the area reaches from x = 0 to x = 4 and its top edge is
  // at y = 3 + 1 = 4. The checks on each leaf use these numbers.
  box->set_size({4, 2});
  box->set_trigger(true);
  auto* spawner = area->add_component<LeafSpawnScript>();
  GameObject* leaf = world->create_object("Leaf", scene);
  leaf->add_component<Rigidbody2D>()->set_gravity_scale(0);
  leaf->add_component<BoxCollider2D>()->set_size({0.2f, 0.2f});
  // Longer than the first 1.2 s of running, so no leaf has ended at the first count, and short
  // enough for the earliest one to be gone at the second.
  leaf->add_component<Lifetime>()->seconds = 1.3f;
  leaf->set_active(false);
  spawner->leafTemplate.reset(leaf);
  world->end_construction();
  leaf->set_active(false);
  world->run_seconds(1.2);  // frames of 0.125 s: at 0, 0.5 and 1.0
  std::vector<Rigidbody2D*> leaves;
  // The template carries a Rigidbody2D too, so it is left out by comparing objects.
  for (Rigidbody2D* rb : world->find_objects_of_type<Rigidbody2D>())
    if (rb->game_object() != leaf) leaves.push_back(rb);
  ASSERT_EQ(leaves.size(), 3u);
  for (Rigidbody2D* rb : leaves) {
    const Vec3 p = rb->game_object()->position();
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LE(p.x, 4.0f);
    EXPECT_NEAR(p.y, 4.0f, 1e-3f);  // the top edge; no gravity here
    EXPECT_GT(rb->angular_velocity(), 0.0f);
  }
  world->run_seconds(0.6);  // the first leaf's second is up; two made since
  leaves.clear();
  for (Rigidbody2D* rb : world->find_objects_of_type<Rigidbody2D>())
    if (rb->game_object() != leaf) leaves.push_back(rb);
  EXPECT_EQ(leaves.size(), 3u);
}

TEST_F(Behaviours, WatcherFollowsTheCharacterAcrossItsBox) {
  world->begin_construction();
  GameObject* o = world->create_object("Watcher", scene);
  o->set_position({10, 0, 0});
  auto* box = o->add_component<BoxCollider2D>();
  box->set_size({4, 2});
  box->set_trigger(true);
  // This controller is put together by hand because it needs a float parameter, which none of the
  // lists given to machine() in this file holds.
  StateMachine* anim = o->add_component<StateMachine>();
  anim->controller = std::make_shared<AnimationSet>();
  for (const char* name : {"IsWatching", "Rotating"}) {
    AnimParameter p;
    p.name = name;
    p.kind = std::string(name) == "Rotating" ? ParameterKind::Float : ParameterKind::Bool;
    anim->controller->parameters.push_back(p);
  }
  auto* bug = o->add_component<Bug_31>();
  world->end_construction();
  world->step();

  bug->on_trigger_enter(player_at(8));
  EXPECT_TRUE(anim->get_bool("IsWatching"));
  struct Case {
    float x, rotating;
  };
  // The box is centred on x = 10 and 4 wide, so it spans 8 to 12 and Rotating is (x - 8) / 4: 0 at
  // 8, 0.5 at 10 and 1 at 12.
  for (const Case c : {Case{8, 0}, Case{10, 0.5f}, Case{12, 1}}) {
    bug->on_trigger_stay(player_at(c.x));
    EXPECT_NEAR(anim->get_float("Rotating"), c.rotating, 1e-5f) << c.x;
  }
  // Without a width the share of the way across cannot be computed. The value 1 from x = 12 has to
  // stay, although the character now stands at 9.
  box->set_size({0, 2});
  bug->on_trigger_stay(player_at(9));
  EXPECT_NEAR(bug->Rotating, 1.0f, 1e-5f);  // no width: the last value stays
  bug->on_trigger_exit(player_at(20));
  EXPECT_FALSE(anim->get_bool("IsWatching"));
}

TEST_F(Behaviours, SlidingPictureStopsAtItsBoundsAndMovesBackInside) {
  world->begin_construction();
  auto* pad = world->create_object("IPad", scene)->add_component<IPad>();
  GameObject* picture = world->create_object("Picture", scene);
  pad->_BackSprite.reset(picture);
  pad->_Angles = {-1, 1};
  pad->_MoveSpeed = 4;
  pad->_Direction = {0, 0.5f};
  world->end_construction();
  world->step();  // frames of 0.125 s: 0.5 in x per move
  pad->SetDirection(1);
  // With speed 4 and a 0.125 s frame each move adds 0.5, and the third would reach 1.5, beyond the
  // upper bound of 1. Move() is called by hand with no step in between.
  const std::vector<float> right = {0.5f, 1.0f, 1.0f};
  for (float x : right) {
    pad->Move();
    EXPECT_NEAR(picture->local_position().x, x, 1e-5f);
  }
  // Each accepted move adds 0.5 x 0.5 = 0.25 to y. Two accepted moves give 0.5; the third, refused
  // in x, must leave y alone as well.
  EXPECT_NEAR(picture->local_position().y, 0.5f, 1e-5f);  // y moved only with x
  pad->SetDirection(-1);
  // Standing exactly on the bound does not lock the picture: a move that leads back inside is
  // accepted.
  pad->Move();
  EXPECT_NEAR(picture->local_position().x, 0.5f, 1e-5f);
  EXPECT_TRUE(logged("IPAD -> MOOVE"));
}

TEST_F(Behaviours, MaskMovesTimeLinearlyAndSwapsItsPicture) {
  world->begin_construction();
  GameObject* o = world->create_object("Mask", scene);
  StateMachine* anim = o->add_component<StateMachine>();
  anim->controller = std::make_shared<AnimationSet>();
  AnimParameter time;
  time.name = "Time";
  time.kind = ParameterKind::Float;
  anim->controller->parameters.push_back(time);
  auto* mask_view = o->add_component<SpriteMask>();
  auto* mask = o->add_component<Mask_27>();
  mask->_SwitchDuration = 1;
  world->end_construction();
  world->step();

  mask->ChangeTo(1);
  world->run_seconds(0.5);
  // Halfway through a linear change of 1 s the value is 0.5; the tolerance of 0.13 allows for one
  // frame of 0.125 s.
  EXPECT_NEAR(mask->_Time(), 0.5f, 0.13f);
  mask->ChangeTo(0);  // replaces the running change
  // Longer than the 1 s change, so the value must have arrived at 0. The earlier change, if still
  // running, would have pulled it towards 1.
  world->run_seconds(1.25);
  EXPECT_NEAR(mask->_Time(), 0.0f, 1e-6f);
  // A duration of zero or less sets the target at once, with no step needed.
  for (float d : {0.0f, -1.0f}) {
    mask->_SwitchDuration = d;
    mask->ChangeTo(0.75f);
    EXPECT_FLOAT_EQ(mask->_Time(), 0.75f);
    // Back to 0, so the second pass cannot succeed on the 0.75 left by the first.
    mask->_Time(0);
  }
  mask->_MaskSprite = std::make_shared<Sprite>();
  // One step hands the new sprite to the SpriteMask and remembers it in _PrevSprite.
  world->step();
  EXPECT_EQ(mask_view->sprite, mask->_MaskSprite);
  EXPECT_EQ(mask->_PrevSprite, mask->_MaskSprite);
}

TEST_F(Behaviours, CardsCycleTheirStateAndTearIntoTheInventory) {
  world->begin_construction();
  GameObject* o = world->create_object("Cards", scene);
  StateMachine* anim = machine(o, {{}, {"State"}, {}, {}});
  auto* cards = o->add_component<Cards_37>();
  auto* inventory = world->create_object("Inventory", scene)->add_component<PlayerInventory>();
  const auto item = [](const std::string& name) {
    auto i = std::make_shared<Item>();
    i->set_name(name);
    i->_Name = name;
    return i;
  };
  cards->_oldCards = item("Cards");
  cards->_tearedCards = item("TornCards");
  cards->_extraItem = item("Key");
  world->end_construction();
  // Only the old cards are held at the start. Tearing must take them out and put the torn cards
  // and the extra item in.
  inventory->AddItem(cards->_oldCards);
  world->step();
  EXPECT_EQ(cards->_playerInventory.get(), inventory);  // found in the scene

  std::vector<int> states;
  for (int k = 0; k < 7; ++k) {
    cards->NextState();
    states.push_back(anim->get_integer("State"));
  }
  // Six states numbered 0 to 5: the first call goes from 0 to 1, the sixth wraps back to 0 and the
  // seventh gives 1 again.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
  cards->TearCard();
  std::set<std::string> held;
  // Names are gathered in a set, so the order in which the inventory holds its items does not
  // matter.
  for (const auto& i : inventory->Items()) held.insert(i->name());
  EXPECT_EQ(held, (std::set<std::string>{"TornCards", "Key"}));
}

TEST_F(Behaviours, FollowerCopiesOneCoordinateOfItsTarget) {
  world->begin_construction();
  GameObject* hill = world->create_object("Hill", scene);
  hill->set_position({1, 2, 3});
  auto* follow = hill->add_component<Mountain_34>();
  GameObject* target = world->create_object("Target", scene);
  target->set_position({7, 8, 9});
  world->end_construction();
  // Takes effect at once, without a step. Only x changes, from 1 to 7, and the second call then
  // builds on that result, leaving z at 3 throughout.
  follow->SetToX(target);
  EXPECT_EQ(hill->position(), (Vec3{7, 2, 3}));
  follow->SetToY(target);
  EXPECT_EQ(hill->position(), (Vec3{7, 8, 3}));
}

TEST_F(Behaviours, BoxCountsDownToItsBoomAfterTheCharacterLeaves) {
  world->begin_construction();
  GameObject* o = world->create_object("Box", scene);
  StateMachine* anim = machine(o, {{"Boom", "Finish", "IsTubeOut", "IsOn", "SetBug"}, {}, {}, {}});
  auto* box = o->add_component<Box_9>();
  // The countdown is drawn between 1 and 2 s, so no draw can end by 0.9 s and every draw has ended
  // by 0.9 + 1.25 = 2.15 s.
  box->fromRandomBom = 1;
  box->toRandomBom = 2;
  int booms = 0;
  box->listEvent.add_listener([&] { ++booms; });
  world->end_construction();
  box->PersIsOutRangeToBoom();
  EXPECT_TRUE(logged("START COUNT TO BOOM"));
  world->run_seconds(0.9);
  EXPECT_EQ(booms, 0);
  world->run_seconds(1.25);
  EXPECT_EQ(booms, 1);
  EXPECT_TRUE(anim->get_bool("Boom"));
  // The boom alone does not finish the box; "Finish" is set by the separate BoomFinish() call.
  EXPECT_FALSE(anim->get_bool("Finish"));
  box->BoomFinish();
  EXPECT_TRUE(anim->get_bool("Finish"));
}

}  // namespace
