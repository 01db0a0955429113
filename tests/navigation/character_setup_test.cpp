// Start-up placement, the animation controller and the character's
// companions.
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "core/event_channels.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderers.h"
#include "scenes/scene_manipulator.h"

using namespace lantern;
using navtest::CharacterTest;

// Adds what start-up placement needs: recorded event channels, loadable assets and one start
// entry. The hero is left unplaced, with no current point, until a test calls StartInitPlayer or
// SetToPoint.
class Setup : public CharacterTest {
 protected:
  void SetUp() override {
    // The lambda reads `channels` when it is called, so it can be installed while the map is still
    // empty. The map must be full before EventInstance is added below.
    EventInstance::set_folder_loader(w, [this](std::string_view folder) {
      std::vector<std::shared_ptr<Asset>> out;
      if (folder == "Events")
        for (auto& [name, channel] : channels) out.push_back(channel);
      return out;
    });
    for (const char* n : {"OnPlayerIniter", "TouchOn", "TouchOff", "ButtonOnSceneActivate", "ButtonOnSceneDisactivate"}) {
      auto channel = std::make_shared<GameEvent>();
      channel->set_name(n);
      // `n` is copied as a pointer to a string literal, which outlives the loop. Each raise
      // appends its name, so `raised` keeps the order across channels.
      channel->listeners.add(nullptr, "count", [this, n] { raised.push_back(n); });
      channels[n] = channel;
    }
    w.create_object("Events")->add_component<EventInstance>();

    left = navtest::side("Left", -1, 0);
    right = navtest::side("Right", 1, 0);
    second_set = navtest::hero_set("Hero2");
    // Just these two paths resolve. Any other gives null, which the test with the "Sideways"
    // facing relies on.
    CharacterIniter::set_resource_loader(w, [this](const std::string& path) -> std::shared_ptr<Asset> {
      if (path == "Sides/Left") return left;
      if (path == "AnimControllers/Hero2") return second_set;
      return nullptr;
    });

    a = point("A", 0, 0);
    c = point("C", 4, 2, 1.5f);
    link(a, c);
    initer = hero->add_component<CharacterIniter>();
    auto from_menu = std::make_shared<PlayerStart>();
    from_menu->StartPointName = "A";
    from_menu->StartSide = right;
    // The two lists run in parallel: coming from scene 0 selects entry 0, which is point A facing
    // right.
    initer->_Scenes = {0};
    initer->_PlayerStarts = {from_menu};
    w.step();
  }

  std::map<std::string, std::shared_ptr<GameEvent>> channels;
  std::vector<std::string> raised;
  std::shared_ptr<PlayerSide> left, right;
  std::shared_ptr<AnimationSet> second_set;
  MapPoint *a = nullptr, *c = nullptr;
  CharacterIniter* initer = nullptr;
};

TEST_F(Setup, AfterALoadStartsOnTheSavedPointAndFacing) {
  scenes->LastScene = -1;  // loading a save; the start list has no entry for it
  record().LastPoint = "C";
  record().LastSide = "Left";
  record().Animator = "Hero2";
  // Scene -1 is not in the list {0}, so the template's A and right give way to the record's C and
  // Left. The scale of 1.5 comes from C.
  move->StartInitPlayer();
  EXPECT_EQ(at(), c->position2d());
  EXPECT_EQ(move->CurrentPoint(), c);
  EXPECT_EQ(move->CurrentSide(), left);
  EXPECT_FLOAT_EQ(scale->Scale(), 1.5f);
  EXPECT_EQ(machine->animation_set(), second_set);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "USE ANIM CONTROLLER RESOURCES: Hero2"), warnings.end());
  EXPECT_EQ(raised, (std::vector<std::string>{"OnPlayerIniter"}));
  EXPECT_EQ(anim->StartSide(), left);
  // The state is checked after one more frame. "LeftIdle" is the animation name of the saved side.
  w.step();
  EXPECT_EQ(machine->current_state_name(), "LeftIdle");
  EXPECT_EQ(initer->_PlayerStarts[0]->StartPointName, "A") << "the template is copied, not changed";

  // A saved facing that is not among the resources keeps the template's.
  record().LastSide = "Sideways";
  // Point and facing fall back separately: "Sides/Sideways" loads nothing, so the side stays
  // right, while the point still comes from the record.
  initer->Init(-1);
  EXPECT_EQ(initer->Start()->StartSide, right);
  EXPECT_EQ(initer->Start()->StartPoint.get(), c);
}

TEST_F(Setup, TheSceneCameFromChoosesTheEntry) {
  record().LastPoint = "C";
  // A listed scene wins over the record: the hero lands on A although the record says C, and the
  // placement then writes its own facing back.
  scenes->LastScene = 0;
  move->StartInitPlayer();
  EXPECT_EQ(at(), a->position2d());
  EXPECT_EQ(move->CurrentSide(), right);
  EXPECT_EQ(record().LastSide, "Right");

  // The copy made for an unlisted scene lapses after 10 seconds; then the
  // record as it is by then counts.
  scenes->LastScene = 3;
  record().LastPoint = "C";
  initer->Init(3);
  EXPECT_EQ(initer->Start()->StartPoint.get(), c);
  // The record changes right after the copy is made. At 9 s the copy still answers C; at 10.1 s it
  // has lapsed and A is read.
  record().LastPoint = "A";
  w.run_seconds(9);
  EXPECT_EQ(initer->Start()->StartPoint.get(), c);
  w.run_seconds(1.1);
  EXPECT_EQ(initer->Start()->StartPoint.get(), a);
}

TEST_F(Setup, EventsAroundThePlacement) {
  auto* events = hero->add_component<CharacterEventInit>();
  events->_Scenes = {0};
  events->_PlayerEventsBefore.resize(1);
  events->_PlayerEvents.resize(1);
  std::vector<std::string> seen;
  // A null current point shows that this event comes before the placement; the listener below
  // expects A to be set already.
  events->_PlayerEventsBefore[0].add_listener([&] { seen.push_back(move->CurrentPoint() ? "placed" : "before"); });
  events->_PlayerEvents[0].add_listener([&] { seen.push_back(move->CurrentPoint() == a ? "after" : "?"); });
  move->StartInitPlayer();
  EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));
  // An id outside the lists raises nothing.
  scenes->LastScene = 5;
  events->InvokeEvent();
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Setup, AStartPointOutsideTheGraphIsAwaitedThenUsedAnyway) {
  MapPoint* late = point("Late", 8, 0);
  // point() has already put it in the graph, so it is taken out again. The object stays in the
  // world and can still be found by its name.
  sys->RemovePoint(late);
  initer->_PlayerStarts[0]->StartPointName = "Late";
  move->StartInitPlayer();
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "!!! POINT NOT EXITS: Late (MapPoint)"), warnings.end());
  w.run_seconds(0.5);
  EXPECT_EQ(move->CurrentPoint(), nullptr);
  sys->AddPoint(late);
  w.run_seconds(0.2);
  // The point joined at 0.5 s, so the attempt logged as 3 falls between 0.5 and 0.7 s.
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Find point at atempt: 3"), warnings.end());
  EXPECT_EQ(at(), late->position2d());
  EXPECT_TRUE(errors.empty());

  // Never there: one error naming the point and the level, then placed.
  sys->RemovePoint(late);
  // Moves the hero away first. It already stands on Late, so the last position check would
  // otherwise pass without any placement.
  move->SetToPoint(a);
  move->StartInitPlayer();
  w.run_seconds(4.5);
  EXPECT_EQ(errors, (std::vector<std::string>{"Init Charackter. Set Point Error: Late. Level: 7."}));
  EXPECT_EQ(at(), late->position2d());
}

TEST_F(Setup, WrongReactionsWithinFiveSecondsPlayTheSecondOne) {
  // Reaction states carry the side's name as a prefix, and hero_set has them for the right side
  // only.
  move->SetCurrentSide(right);
  struct Case {
    double gap;
    const char* second;
  };
  for (const Case k : {Case{4, "RightWrong 2"}, Case{6, "RightWrong 1"}}) {
    // Longer than the five-second window, so the second case starts from "RightWrong 1" again
    // whatever the first one played.
    w.run_seconds(10);
    anim->WrongAction();
    EXPECT_EQ(machine->current_state_name(), "RightWrong 1");
    w.run_seconds(k.gap);
    anim->WrongAction();
    EXPECT_EQ(machine->current_state_name(), k.second) << k.gap;
    EXPECT_FLOAT_EQ(machine->get_float("MovementX"), 0);
    EXPECT_FALSE(machine->get_bool("IsMoving"));
  }
  EXPECT_TRUE(logged("WRONG ANIMATION: RightWrong 2"));
  anim->Fear();
  EXPECT_EQ(machine->current_state_name(), "RightFear");
}

TEST_F(Setup, VelocityReachesTheStateMachineNoSoonerThanTheLeastTime) {
  // Far enough that the walk is still running at both checks: 0.6 s at 6 units per second covers
  // 3.6 of the 20 units.
  MapPoint* far = point("Far", 20, 0);
  link(a, far);
  anim->_MinDeltaTime = 0.5f;
  move->SetToPoint(a);
  anim->Initer();
  walk(far);
  w.run_seconds(0.3);
  ASSERT_FLOAT_EQ(move->Velocity().x, 2);
  // At 0.3 s the movement already reports 2, but the least time of 0.5 s has not passed, so the
  // parameter is still 0. At 0.6 s it has caught up.
  EXPECT_FLOAT_EQ(machine->get_float("MovementX"), 0);
  w.run_seconds(0.3);
  EXPECT_FLOAT_EQ(machine->get_float("MovementX"), 2);
  // 1e-6 is about four float steps at 2, so the two values really differ and the tolerance is what
  // makes them equal.
  EXPECT_TRUE(nearly_equal(Vec2{2, 0}, Vec2{2 + 1e-6f, 0})) << "changes under the tolerance are no change";
}

TEST_F(Setup, OverlappingOccludersDrawTheCharacterAtTheLowestLayer) {
  auto* body = w.create_object("Body", visual)->add_component<SpriteRenderer>();
  auto* head = w.create_object("Head", visual)->add_component<SpriteRenderer>();
  body->sortingOrder = 8;
  head->sortingOrder = 10;
  auto* layers = hero->add_component<LayerChecker>();
  layers->_AnimationsObject.reset(visual);
  // The orders 8 and 10 must be set before this frame; they are what the last two checks expect
  // back.
  w.step();
  auto occluder = [&](int layer) {
    GameObject* o = w.create_object("Occluder");
    auto* box = o->add_component<BoxCollider2D>();
    o->add_component<PlayerHider>()->Layer = layer;
    return box;
  };
  Collider2D* five = occluder(5);
  Collider2D* three = occluder(3);
  // The trigger callbacks are called directly, so the occluders need no position or real overlap
  // with the hero.
  layers->on_trigger_enter(five);
  layers->on_trigger_enter(three);
  // The highest order, 10, drops to the lowest layer, 3. The body moves by the same 7, from 8 to
  // 1, and stays two below the head.
  EXPECT_EQ(head->sortingOrder, 3);
  EXPECT_EQ(body->sortingOrder, 1);
  // A prop taken up meanwhile moves by the start's highest order less the current one.
  auto* prop = w.create_object("Prop", visual)->add_component<SpriteRenderer>();
  prop->sortingOrder = 4;
  layers->HideObject(prop);
  // The start's highest order is 10 and the current one is 3, so the prop goes from 4 to 4 + 7 =
  // 11.
  EXPECT_EQ(prop->sortingOrder, 11);
  layers->on_trigger_exit(three);
  // Layer 5 still covers the hero, so the order rises to that layer and not yet to the original
  // 10.
  EXPECT_EQ(head->sortingOrder, 5);
  layers->on_trigger_exit(five);
  EXPECT_EQ(head->sortingOrder, 10);
  EXPECT_EQ(body->sortingOrder, 8);
}

TEST_F(Setup, SwitchingToTheCutSceneDoublesAndBack) {
  GameObject* main = w.create_object("Main");
  // A tagged child of the main character. Its own active flag is checked below, not just the one
  // it would inherit from its parent.
  GameObject* shadow = w.create_object("Shadow", main);
  shadow->set_tag("Player");
  GameObject* twin = w.create_object("Twin");
  twin->set_active(false);
  auto* switcher = w.create_object("Switcher")->add_component<CharacterSwitcher>();
  switcher->_MainCharacter.reset(main);
  switcher->_TimelineCharacters = {Handle<GameObject>(twin)};
  switcher->SetTimeline();
  EXPECT_EQ(raised, (std::vector<std::string>{"TouchOff", "ButtonOnSceneDisactivate"}));
  EXPECT_TRUE(twin->active_self());
  EXPECT_TRUE(main->active_self()) << "the double shows first";
  // The main character goes off one frame after the double comes on, so there is no frame with
  // neither of them shown.
  w.step();
  EXPECT_FALSE(main->active_self());
  EXPECT_FALSE(shadow->active_self());
  // A second request waits for the running one.
  raised.clear();
  switcher->SetTimeline();
  switcher->SetMain();
  // Checked before any frame has run: both requests raise their events at once, and only the swap
  // itself waits its turn. The way back raises its pair with touch last, where the way in has it
  // first.
  EXPECT_EQ(raised, (std::vector<std::string>{"TouchOff", "ButtonOnSceneDisactivate", "ButtonOnSceneActivate", "TouchOn"}));
  // Five frames are enough for the running switch and the waiting one to finish, which leaves the
  // main character shown.
  w.run_frames(5);
  EXPECT_TRUE(main->active_self());
  EXPECT_FALSE(twin->active_self());
  EXPECT_FALSE(switcher->IsSwitching());
}

TEST_F(Setup, TheSceneSwitchersPreviousSceneChoosesTheEntry) {
  scenes->LastScene = -1;  // as after loading a save
  record().LastPoint = "C";
  move->StartInitPlayer();
  EXPECT_EQ(move->CurrentPoint(), c);
  scenes->LastScene = 0;
  // The id is read through the world and not passed in by the test. Scene 0 is listed, so entry A
  // is chosen although the record still says C.
  initer->Init(previous_scene_id(w));
  EXPECT_EQ(initer->Start()->StartPoint.get(), a);
}
