// The character's smaller companions: item animations, idling, following,
// draw-order zones, tint and the turning head.
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "navigation/item_props.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderers.h"

using namespace lantern;
using navtest::CharacterTest;

// Adds nothing to the base fixture; it groups these tests under a suite name of their own.
class Companions : public CharacterTest {};

// Follows one item animation from start to end: movement is paused and the machine switched off,
// the props are exchanged, the animation plays, then the props go and movement returns.
TEST_F(Companions, AnItemAnimationHoldsTheCharacterWhileItPlays) {
  auto* props = hero->add_component<ExtraObjectsAdder>();
  anim->_ObjectsAdder.reset(props);
  GameObject* hand = w.create_object("Hand", hero);
  GameObject* torch = w.create_object("Torch");
  GameObject* rope = w.create_object("Rope");
  props->AddExtraObjects("Hand", {Handle<GameObject>(rope)});  // left over from an earlier animation
  ItemAnimationData data;
  // The paths and the object lists belong together by position: the first list of objects goes to
  // the first path, here the torch to the hand.
  data.ObjectsPath = {"Hand"};
  data.NecesseryObjects = {{Handle<GameObject>(torch)}};
  data.AnimName = "UseTorch";
  data.Side = navtest::side("Right", 1, 0);
  w.step();
  // The data is passed by address and stays in scope until the test ends, well past the end of the
  // animation.
  anim->SetItemAnim(&data);
  EXPECT_TRUE(move->IsPaused());
  EXPECT_FALSE(machine->enabled());
  // Names each prop with its parent, so one comparison covers both which props are held and where
  // they hang.
  auto held = [&] {
    std::vector<std::string> names;
    for (GameObject* o : props->ExtraObjects()) names.push_back(o->parent()->name() + "/" + o->name());
    return names;
  };
  EXPECT_EQ(held(), std::vector<std::string>{"Hand/Torch"}) << "the unneeded prop goes, the needed one comes";
  // The machine comes back on within two frames, already in the requested state.
  w.run_frames(2);
  EXPECT_TRUE(machine->enabled());
  EXPECT_EQ(machine->current_state_name(), "UseTorch");
  w.run_seconds(0.3);
  EXPECT_EQ(held(), std::vector<std::string>{"Hand/Torch"}) << "props stay while it plays";
  // By now more than 0.8 s have passed and the animation is over.
  w.run_seconds(0.5);
  EXPECT_TRUE(held().empty());
  EXPECT_EQ(hand->children().size(), 0u);
  EXPECT_FALSE(move->IsPaused());
  // The character ends up facing the side given in the data, and the idle state matches it.
  EXPECT_EQ(anim->StartSide(), data.Side);
  EXPECT_EQ(machine->current_state_name(), "RightIdle");
}

// Copies are tracked per template: asking for one that is already there adds nothing, and asking
// for one that was removed makes it again.
TEST_F(Companions, ExtraObjectsAreMadeAnewAfterTheyWereCleared) {
  GameObject* player = w.create_object("Character");
  // The hand is nested two levels down and switched off, so a search limited to direct or active
  // children would not find it.
  GameObject* hand = w.create_object("Hand", w.create_object("Arm", player));
  hand->set_active(false);
  auto* adder = player->add_component<ExtraObjectsAdder>();
  GameObject* torch = w.create_object("Torch");
  GameObject* rope = w.create_object("Rope");
  for (GameObject* t : {torch, rope}) t->set_active(false);
  const std::vector<Handle<GameObject>> both{Handle<GameObject>(torch), Handle<GameObject>(rope)};
  w.step();
  EXPECT_EQ(adder->FindChild("Hand"), hand) << "inactive descendants count";

  adder->AddExtraObjects("Hand", both);
  adder->AddExtraObjects("Hand", both);
  ASSERT_EQ(adder->ExtraObjects().size(), 2u);
  // The copy has exactly the template's name, and the copies keep the order of the request.
  EXPECT_EQ(adder->ExtraObjects()[0]->name(), "Torch");
  EXPECT_EQ(adder->ExtraObjects()[0]->parent(), hand);

  adder->ClearAllExtra();
  adder->AddExtraObjects("Hand", both);  // same frame: the old copies are still being destroyed
  w.step();
  // The tracked list and the hand's real children are both counted: the list alone would not
  // reveal old copies still hanging there.
  ASSERT_EQ(adder->ExtraObjects().size(), 2u);
  EXPECT_EQ(hand->child_count(), 2u);

  ItemAnimationData keep;
  keep.NecesseryObjects = {{Handle<GameObject>(torch)}};
  adder->RemoveUnnecessary(keep);
  // The torch was kept and the rope removed, so this call has to restore the rope alone and leave
  // two copies, not three.
  adder->AddExtraObjects("Hand", both);
  w.step();
  EXPECT_EQ(adder->ExtraObjects().size(), 2u);
  EXPECT_EQ(hand->child_count(), 2u);
  // The rope is named by its template, and the copy made from it is what gets removed.
  adder->RemoveExtraObjects({Handle<GameObject>(rope)});
  w.step();
  ASSERT_EQ(adder->ExtraObjects().size(), 1u);
  EXPECT_EQ(hand->child_count(), 1u);
}

// With a wait of 2 s, the checks at 1.5 s and 2.2 s lie on either side of the start. The flag then
// drops again about a second later.
TEST_F(Companions, IdlingStartsTheIdleAnimationAndEndsItASecondLater) {
  auto* afk = visual->add_component<AfkChecker>();
  afk->_WaitTime = 2;
  w.run_seconds(1.5);
  EXPECT_FALSE(machine->get_bool("IsAfk"));
  w.run_seconds(0.7);
  EXPECT_TRUE(machine->get_bool("IsAfk"));
  EXPECT_FALSE(machine->get_bool("IsBack"));
  const int pick = machine->get_integer("RandomAnim");
  // The pick is random, so only its range is checked, from 0 to 100 inclusive.
  EXPECT_GE(pick, 0);
  EXPECT_LE(pick, 100);
  w.run_seconds(1.1);
  EXPECT_FALSE(machine->get_bool("IsAfk"));
}

TEST_F(Companions, FollowingLogsAndMoves) {
  GameObject* target = w.create_object("Target");
  target->set_position({1, 2, 0});
  auto* follower = w.create_object("Follower")->add_component<SideFollower>();
  follower->_Target.reset(target);
  follower->SetToTarget();
  // The logged position is still the origin, so the line is written before the move.
  EXPECT_TRUE(logged("SetToTarget: mypos: (0.00, 0.00, 0.00), target: (1.00, 2.00, 0.00)"));
  EXPECT_TRUE(logged("GO: True"));
  EXPECT_EQ(follower->game_object()->position(), Vec3(1, 2, 0));
  // SetToTarget moves once; from here on the follower catches up with the target in each frame.
  follower->SetTargetFollor();
  target->set_position({3, 3, 0});
  w.step();
  EXPECT_EQ(follower->game_object()->position(), Vec3(3, 3, 0));
  follower->set_enabled(false);
  follower->set_enabled(true);
  target->set_position({5, 5, 0});
  w.step();
  EXPECT_EQ(follower->game_object()->position(), Vec3(3, 3, 0)) << "disabling ends the following";

  GameObject* twin = w.create_object("Twin");
  // The component is added while the object is inactive, so the activation that follows is what
  // makes it report.
  twin->set_active(false);
  twin->add_component<ChekPlayePosition>();
  twin->set_active(true);
  EXPECT_TRUE(logged("ENABLE: Twin"));
}

// The trigger handlers are called directly with a collider, so no physics step is needed.
TEST_F(Companions, SpriteLayerZoneAndTint) {
  auto* hero_box = hero->add_component<BoxCollider2D>();
  GameObject* zone = w.create_object("Arch");
  auto* arch = zone->add_component<SpriteRenderer>();
  auto* layer = zone->add_component<CharackterChangeSpriteLayer>();
  layer->spriteChangeLayer.reset(arch);
  layer->basicLayer = 2;
  layer->enterLayer = 9;
  auto* stranger = w.create_object("Cat")->add_component<BoxCollider2D>();
  layer->on_trigger_enter(stranger);
  // The stranger's collider leaves the order at its initial 0; only the character's box changes
  // it.
  EXPECT_EQ(arch->sortingOrder, 0);
  layer->on_trigger_enter(hero_box);
  EXPECT_EQ(arch->sortingOrder, 9);
  layer->on_trigger_exit(hero_box);
  // Leaving sets basicLayer, which is 2, and does not restore the 0 that was there before
  // entering.
  EXPECT_EQ(arch->sortingOrder, 2);

  auto* changer = hero->add_component<ChangeColorPlayer>();
  changer->SetColor({0.5f, 0.5f, 1, 1});
  EXPECT_EQ(tint->FilterColor, (Color{0.5f, 0.5f, 1, 1}));
}

TEST_F(Companions, TheHeadTurnsAfterTheCharacterWithinItsZone) {
  GameObject* o = w.create_object("Head");
  auto* box = o->add_component<BoxCollider2D>();
  box->set_size({4, 2});
  box->set_trigger(true);
  auto* head = o->add_component<HeadRotating>();
  // Values are held between 0 and 0.99, so a full 1 is not reached.
  head->SetRotation(-1);
  EXPECT_FLOAT_EQ(head->Rotation(), 0);
  head->SetRotation(1.5f);
  EXPECT_FLOAT_EQ(head->Rotation(), 0.99f);
  head->SetRotation(0);
  // Lets the head go back to 0 once the character has left the zone.
  head->_IsMoveToStart = true;

  auto* hero_box = hero->add_component<BoxCollider2D>();
  // The box is 4 wide and centred on 0, so it spans -2 to 2. At x = 1 the character is (1 + 2) / 4
  // = 0.75 of the way across, and this is the rotation the head aims for.
  hero->set_position({1, 0, 0});  // three quarters across the box
  head->on_trigger_enter(hero_box);
  head->on_trigger_stay(hero_box);
  w.run_seconds(0.3);
  // The head turns by about 1 a second, which gives 0.3 after 0.3 s; the tolerance allows for a
  // frame more or less.
  EXPECT_NEAR(head->Rotation(), 0.3f, 0.03f);
  w.run_seconds(0.6);
  // After 0.9 s the rate alone would give 0.9, so the head has stopped at its target of 0.75.
  EXPECT_FLOAT_EQ(head->Rotation(), 0.75f);
  head->on_trigger_exit(hero_box);
  EXPECT_FALSE(head->IsPlayerInZone());
  w.run_seconds(1);
  EXPECT_FLOAT_EQ(head->Rotation(), 0) << "turns back when it leaves";
}
