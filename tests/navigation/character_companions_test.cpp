// The character's smaller companions: item animations, idling, following,
// draw-order zones, tint and the turning head.
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderers.h"

using namespace lantern;
using navtest::CharacterTest;

namespace navtest {

// Stands in for the inventory's props: a journal of what it was asked.
class PropsProbe : public Component, public ExtraObjects {
  LANTERN_TYPE(PropsProbe, Component)

 public:
  void RemoveUnnecessary(const ItemAnimationData&) override { calls.push_back("keep needed"); }
  void AddExtraObjects(const std::string& parentName, const std::vector<Handle<GameObject>>& extra) override {
    calls.push_back("add " + std::to_string(extra.size()) + " to " + parentName);
  }
  void RemoveExtraObjects(const std::vector<Handle<GameObject>>& extra) override {
    calls.push_back("remove " + std::to_string(extra.size()));
  }
  std::vector<std::string> calls;
};
LANTERN_REGISTER(PropsProbe) {}

}  // namespace navtest

class Companions : public CharacterTest {};

TEST_F(Companions, AnItemAnimationHoldsTheCharacterWhileItPlays) {
  auto* props = hero->add_component<navtest::PropsProbe>();
  anim->_ObjectsAdder.reset(props);
  GameObject* torch = w.create_object("Torch");
  ItemAnimationData data;
  data.ObjectsPath = {"Hand"};
  data.NecesseryObjects = {{Handle<GameObject>(torch)}};
  data.AnimName = "UseTorch";
  data.Side = navtest::side("Right", 1, 0);
  w.step();
  anim->SetItemAnim(&data);
  EXPECT_TRUE(move->IsPaused());
  EXPECT_FALSE(machine->enabled());
  EXPECT_EQ(props->calls, (std::vector<std::string>{"keep needed", "add 1 to Hand"}));
  w.run_frames(2);
  EXPECT_TRUE(machine->enabled());
  EXPECT_EQ(machine->current_state_name(), "UseTorch");
  w.run_seconds(0.3);
  EXPECT_EQ(props->calls.size(), 2u) << "props stay while it plays";
  w.run_seconds(0.5);
  EXPECT_EQ(props->calls.back(), "remove 1");
  EXPECT_FALSE(move->IsPaused());
  EXPECT_EQ(anim->StartSide(), data.Side);
  EXPECT_EQ(machine->current_state_name(), "RightIdle");
}

TEST_F(Companions, IdlingStartsTheIdleAnimationAndEndsItASecondLater) {
  auto* afk = visual->add_component<AfkChecker>();
  afk->_WaitTime = 2;
  w.run_seconds(1.5);
  EXPECT_FALSE(machine->get_bool("IsAfk"));
  w.run_seconds(0.7);
  EXPECT_TRUE(machine->get_bool("IsAfk"));
  EXPECT_FALSE(machine->get_bool("IsBack"));
  const int pick = machine->get_integer("RandomAnim");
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
  EXPECT_TRUE(logged("SetToTarget: mypos: (0.00, 0.00, 0.00), target: (1.00, 2.00, 0.00)"));
  EXPECT_TRUE(logged("GO: True"));
  EXPECT_EQ(follower->game_object()->position(), Vec3(1, 2, 0));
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
  twin->set_active(false);
  twin->add_component<ChekPlayePosition>();
  twin->set_active(true);
  EXPECT_TRUE(logged("ENABLE: Twin"));
}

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
  EXPECT_EQ(arch->sortingOrder, 0);
  layer->on_trigger_enter(hero_box);
  EXPECT_EQ(arch->sortingOrder, 9);
  layer->on_trigger_exit(hero_box);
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
  head->SetRotation(-1);
  EXPECT_FLOAT_EQ(head->Rotation(), 0);
  head->SetRotation(1.5f);
  EXPECT_FLOAT_EQ(head->Rotation(), 0.99f);
  head->SetRotation(0);
  head->_IsMoveToStart = true;

  auto* hero_box = hero->add_component<BoxCollider2D>();
  hero->set_position({1, 0, 0});  // three quarters across the box
  head->on_trigger_enter(hero_box);
  head->on_trigger_stay(hero_box);
  w.run_seconds(0.3);
  EXPECT_NEAR(head->Rotation(), 0.3f, 0.03f);
  w.run_seconds(0.6);
  EXPECT_FLOAT_EQ(head->Rotation(), 0.75f);
  head->on_trigger_exit(hero_box);
  EXPECT_FALSE(head->IsPlayerInZone());
  w.run_seconds(1);
  EXPECT_FLOAT_EQ(head->Rotation(), 0) << "turns back when it leaves";
}
