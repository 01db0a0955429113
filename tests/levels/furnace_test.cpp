// The furnace level: ore into the stove, the carried bucket and its standing
// twins, and the pressure tube's nozzle.
#include "../progress/progress_fixture.h"

#include "inventory/item.h"
#include "inventory/item_container.h"
#include "levels/furnace.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/state_machine.h"
#include "platform/render/renderers.h"
#include "progress/object_progress.h"
#include "progress/states.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// One set serves the stove, the tube and the tube's body, so it holds the flags and states of all
// three. Every call builds a new set, and no two machines share one.
std::shared_ptr<AnimationSet> furnace_set() {
  auto set = std::make_shared<AnimationSet>();
  for (const char* name : {"IsOpen", "IsFire", "TwoOre", "IsBroken", "IsNozzleChanged", "IsForcunka", "IsIn", "IsStoveFire"}) {
    AnimParameter p;
    p.name = name;
    p.kind = ParameterKind::Bool;
    set->parameters.push_back(p);
  }
  for (const char* name : {"Idle", "Fire", "Button Turn Right", "Button Turn Back", "Open Door", "Close Door"}) {
    AnimState s;
    s.name = name;
    // Looping keeps a played state from running out before a test reads its name.
    s.loop = true;
    set->states.push_back(s);
  }
  return set;
}

std::shared_ptr<Sprite> picture(const std::string& name) {
  auto s = std::make_shared<Sprite>();
  s->set_name(name);
  return s;
}

// Sets both the object name, which inventory_names() reads, and the item's own _Name. The picture
// is made for this item alone, so comparing sprite pointers tells which nozzle is fitted.
std::shared_ptr<Item> nozzle(const std::string& name) {
  auto i = std::make_shared<Item>();
  i->set_name(name);
  i->_Name = name;
  i->_Sprite = picture(name + " picture");
  return i;
}

// Wires a stove, a carried bucket with three standing twins, and a pressure tube with an
// inventory. Their savers all write through one progress manager, so a test can change an object
// and then check three things together: its live state, its animator or picture, and the text
// saved under its key.
class Furnace : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    world->begin_construction();
    // Comes first because saver() links every saver it creates to this manager.
    progress = world->create_object("Progress", scene)->add_component<SceneProgressManager>();

    GameObject* s = world->create_object("Stove", scene);
    stove_anim = machine(s);
    stove = s->add_component<Stove>();
    stove->_Door.reset(s->add_component<State>());
    stove->_Inner.reset(s->add_component<State>());
    stove->Ores.reset(world->create_object("StoveOres", scene)->add_component<SpriteRenderer>());
    stove->Ore1 = grey;
    stove->Ore2 = blue;
    stove->_DoorsRemember.reset(saver("StoveDoor"));
    stove->_InnerRemember.reset(saver("StoveInner"));

    buckets = world->create_object("Buckets", scene)->add_component<BucketsManager>();
    // The order matters: index 0 is the Player twin, which the bucket test switches on by hand.
    for (const char* zone : {"Player", "Left", "Right"}) {
      auto* b = world->create_object(std::string("Bucket ") + zone, scene)->add_component<Bucket>();
      b->_ZoneName = zone;
      b->_Ore.reset(world->create_object(std::string("BucketOre ") + zone, scene)->add_component<SpriteRenderer>());
      buckets->_Buckets.emplace_back(b);
    }

    GameObject* p = world->create_object("PlayerBucket", scene);
    bucket = p->add_component<PlayerBucket>();
    bucket->_BucketState.reset(p->add_component<State>());
    bucket->_OreState.reset(p->add_component<State>());
    bucket->_BucketManager.reset(buckets);
    carried = world->create_object("CarriedOre", scene)->add_component<SpriteRenderer>();
    bucket->_Ores.emplace_back(carried);
    bucket->_Stove.reset(stove);
    bucket->_OreSprite1 = grey;
    bucket->_OreSprite2 = blue;
    bucket->_ZoneRemember.reset(saver("BucketZone"));
    bucket->_OreRemember.reset(saver("BucketOre"));
    bucket->_AddEvent.add_listener([this] { ++added; });
    bucket->_RemoveEvent.add_listener([this] { ++removed; });

    GameObject* t = world->create_object("Tube", scene);
    tube_anim = machine(t);
    tube = t->add_component<PressureSystem>();
    // The tube drives two animators, its own and this one on a separate body. The tests check
    // both, since not every flag change reaches both.
    tube->_TubeAnimator.reset(machine(world->create_object("TubeBody", scene)));
    tube->_PressureState.reset(t->add_component<State>());
    tube->_CorrectNozzle = right;
    tube->_NozzleSaver.reset(saver("Nozzle"));
    tube->_NozzleImage.reset(world->create_object("NozzleImage", scene)->add_component<SpriteRenderer>());
    inventory = world->create_object("Inventory", scene)->add_component<PlayerInventory>();
    tube->_PlayerInventory.reset(inventory);
    world->end_construction();
    // One frame runs before the test body, so tests begin with a world already in motion rather
    // than one just built.
    world->step();
  }

  StateMachine* machine(GameObject* o) {
    auto* m = o->add_component<StateMachine>();
    m->controller = furnace_set();
    return m;
  }
  // The name is also the key under which the state is saved, so stored("StoveDoor") reads what the
  // saver made here wrote.
  ObjectProgressManager* saver(const std::string& name) {
    auto* m = world->create_object(name, scene)->add_component<ObjectProgressManager>();
    m->SceneProgressManager_.reset(progress);
    m->_ObjectName = name;
    return m;
  }
  std::string stored(const std::string& key) {
    SceneSaveData* record = game->ScenesData().find(5);
    const SaveText* v = record && record->ObjectStates ? record->ObjectStates->find(key) : nullptr;
    return v && *v ? **v : std::string("<none>");
  }
  std::vector<std::string> inventory_names() {
    std::vector<std::string> n;
    for (auto& i : inventory->Items()) n.push_back(i->name());
    return n;
  }

  // These are initialised with the fixture object itself, so they already exist when SetUp hands
  // them to the stove, the bucket and the tube.
  std::shared_ptr<Sprite> grey = picture("grey"), blue = picture("blue");
  std::shared_ptr<Item> right = nozzle("RightNozzle"), wrong = nozzle("WrongNozzle");
  SceneProgressManager* progress = nullptr;
  Stove* stove = nullptr;
  StateMachine* stove_anim = nullptr;
  BucketsManager* buckets = nullptr;
  PlayerBucket* bucket = nullptr;
  SpriteRenderer* carried = nullptr;
  PressureSystem* tube = nullptr;
  StateMachine* tube_anim = nullptr;
  PlayerInventory* inventory = nullptr;
  int added = 0, removed = 0;
};

// Feeds sequences of ore kinds to the stove, 1 for grey, 2 for blue and 0 for none. For {2, 1, 1,
// 2} the inner state goes from empty to blue, then to both, and stays there for the last two.
TEST_F(Furnace, OreInTheStoveOnlyMovesForward) {
  struct Case {
    std::vector<int> ores;
    InnerState inner;
    bool two;
  };
  const std::vector<Case> cases = {
      {{1}, InnerState::GreyOre, false},
      {{1, 1}, InnerState::GreyOre, false},
      {{2, 2}, InnerState::BlueOre, false},
      {{1, 2}, InnerState::BothOres, true},
      {{2, 1, 1, 2}, InnerState::BothOres, true},
      {{1, 0}, InnerState::GreyOre, false},  // an empty bucket adds nothing
      {{0, 2}, InnerState::BlueOre, false},
      {{0}, InnerState::Empty, false},  // and shows no ore
  };
  for (const Case& c : cases) {
    // Ore can never be taken out through AddOre, so the state and the flag are set back directly.
    // The saved text and the picture are left from the previous case on purpose: the last case
    // follows a blue one, so AddOre(0) has to write Empty and clear the sprite itself.
    stove->_InnerEnum = InnerState::Empty;
    stove_anim->set_bool("TwoOre", false);
    for (int ore : c.ores) stove->AddOre(ore);
    // Names the ore sequence in a failure message, since all cases share the same checks.
    SCOPED_TRACE(::testing::PrintToString(c.ores));
    EXPECT_EQ(stove->Inner(), c.inner);
    EXPECT_EQ(stove->_Inner->Value(), inner_state_name(c.inner));
    EXPECT_EQ(stored("StoveInner"), inner_state_name(c.inner));
    EXPECT_EQ(stove_anim->get_bool("TwoOre"), c.two);
    // With both ores inside, the blue picture is shown, whichever kind came first.
    EXPECT_EQ(stove->Ores->sprite, c.inner == InnerState::Empty     ? nullptr
                                   : c.inner == InnerState::GreyOre ? grey
                                                                    : blue);
  }
}

TEST_F(Furnace, FiringNeedsBothOresAndHappensOnce) {
  stove->AddOre(1);
  stove->TryFire();
  // The attempt is followed by a frame before the animator's current state is read.
  world->step();
  EXPECT_EQ(stove_anim->current_state_name(), "Fire") << "a failed attempt still plays";
  EXPECT_EQ(stove->Inner(), InnerState::GreyOre);
  EXPECT_FALSE(stove_anim->get_bool("IsFire"));

  // Back to Idle, so that what follows comes from the second attempt and not from the first one's
  // Fire state.
  stove_anim->play("Idle");
  stove->AddOre(2);
  stove->TryFire();
  world->step();
  EXPECT_EQ(stove->Inner(), InnerState::Fire);
  EXPECT_EQ(stored("StoveInner"), "Fire");
  EXPECT_TRUE(stove_anim->get_bool("IsFire"));
  EXPECT_TRUE(stove_anim->get_bool("TwoOre"));

  // The same reset again. This time Idle has to last, because a stove already burning must not
  // even play the failed attempt.
  stove_anim->play("Idle");
  world->step();
  stove->TryFire();
  world->step();
  EXPECT_EQ(stove_anim->current_state_name(), "Idle") << "a burning stove does nothing";
  // Fire is the last inner state, and more ore does not take it back to an ore state.
  stove->AddOre(1);
  EXPECT_EQ(stove->Inner(), InnerState::Fire);

  // The doors work independently of the fire: one call has to reach the state object, the saved
  // text and the animator flag.
  stove->SetDoors(true);
  EXPECT_EQ(stove->_Door->Value(), "Opened");
  EXPECT_EQ(stored("StoveDoor"), "Opened");
  EXPECT_TRUE(stove_anim->get_bool("IsOpen"));
}

TEST_F(Furnace, ThrowingEmptiesEveryBucketPicture) {
  // One call has to update the number, the saved text, the carried picture and all three standing
  // twins, so that whichever twin is shown later has the right ore.
  bucket->SetOre(2);
  EXPECT_EQ(bucket->_OreState->Value(), "2");
  EXPECT_EQ(stored("BucketOre"), "2");
  EXPECT_EQ(carried->sprite, blue);
  for (auto& b : buckets->_Buckets) EXPECT_EQ(b->_Ore->sprite, blue);
  // The ore goes to the stove first and the bucket's number then drops to 0, which clears every
  // picture and is saved as well.
  bucket->ThrowOre();
  EXPECT_EQ(stove->Inner(), InnerState::BlueOre);
  EXPECT_EQ(bucket->_OreNum, 0);
  EXPECT_EQ(stored("BucketOre"), "0");
  EXPECT_EQ(carried->sprite, nullptr);
  for (auto& b : buckets->_Buckets) EXPECT_EQ(b->_Ore->sprite, nullptr);
  // The second throw hands over 0, which adds nothing to the stove, as in the ore table above.
  bucket->ThrowOre();
  EXPECT_EQ(stove->Inner(), InnerState::BlueOre) << "throwing an empty bucket keeps one kind";
}

TEST_F(Furnace, TakingAndLeavingTheBucket) {
  bucket->_BucketZone = "Left";
  // The bucket has not been taken yet, so Remove must neither raise its event nor save the zone
  // just set.
  bucket->Remove();
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(stored("BucketZone"), "") << "nothing saved while not carried";

  bucket->Take();
  // Taking a bucket already carried must not raise the event again, which the count of one checks.
  bucket->Take();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(bucket->_BucketState->Value(), "Player");
  EXPECT_EQ(stored("BucketZone"), "Player");
  EXPECT_EQ(buckets->Zone, "Player");
  EXPECT_TRUE(carried->game_object()->active_self());
  // Exactly the twins whose zone matches are active, so the check covers both switching one on and
  // switching the others off.
  for (auto& b : buckets->_Buckets) EXPECT_EQ(b->game_object()->active_self(), b->Zone() == "Player");

  bucket->_BucketZone = "Right";
  // Leaving the bucket swaps the pictures: the carried ore is hidden and the twin in the Right
  // zone appears.
  bucket->Remove();
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(bucket->_IsHandled);
  EXPECT_FALSE(carried->game_object()->active_self());
  EXPECT_EQ(bucket->_BucketState->Value(), "Right");
  EXPECT_EQ(stored("BucketZone"), "Right");
  for (auto& b : buckets->_Buckets) EXPECT_EQ(b->game_object()->active_self(), b->Zone() == "Right");

  // The zone already shown: nothing moves, even a bucket switched on by hand.
  buckets->_Buckets[0]->game_object()->set_active(true);
  // Applying the zone again would switch the Player twin off, so its staying on shows that the
  // call returned early.
  buckets->SetBucket("Right");
  EXPECT_TRUE(buckets->_Buckets[0]->game_object()->active_self());
}

// Check saves the target zone and raises the remove event at once, yet the bucket still counts as
// carried. Until the carrying ends, the saved zone is Left while the live state is Player, so the
// two must not be assumed equal.
TEST_F(Furnace, SendingTheBucketBackKeepsItCarriedUntilTheSequenceEnds) {
  bucket->Check(nullptr);
  EXPECT_EQ(removed, 0);
  bucket->Take();
  bucket->_BucketZone = "Left";
  bucket->Check(nullptr);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(stored("BucketZone"), "Left");
  EXPECT_TRUE(bucket->_IsHandled);
  EXPECT_EQ(bucket->_BucketState->Value(), "Player");
  EXPECT_TRUE(logged("SET BACKET TARGET: Left"));
}

TEST_F(Furnace, WrongNozzleBreaksTheTubeAndComesBackWhenSwapped) {
  inventory->AddItem(wrong);
  inventory->AddItem(right);
  std::vector<std::string> nozzle_at_save;
  // Reads the saved state at the very moment of each inventory change, which records the order of
  // the two and not just the final result.
  auto note = [&] { nozzle_at_save.push_back(stored("Nozzle")); };
  // The listeners are added after the two items, so filling the inventory is not recorded.
  inventory->onAdding.add_listener(note);
  inventory->onRemove.add_listener(note);

  // No nozzle was fitted before, so nothing comes back and the inventory changes once, by losing
  // the wrong nozzle.
  tube->ChangeNozzle(wrong);
  EXPECT_EQ(tube->_PressureState->Value(), "Broken");
  EXPECT_EQ(stored("Nozzle"), "Broken");
  EXPECT_EQ(tube->_NozzleImage->sprite, wrong->GetSprite());
  EXPECT_TRUE(tube_anim->get_bool("IsBroken"));
  EXPECT_TRUE(tube->_TubeAnimator->get_bool("IsBroken"));
  EXPECT_TRUE(tube_anim->get_bool("IsNozzleChanged"));
  EXPECT_TRUE(tube_anim->get_bool("IsForcunka"));
  EXPECT_EQ(inventory_names(), std::vector<std::string>{"RightNozzle"});

  // Here the inventory changes twice: the wrong nozzle returns and the right one leaves. Together
  // with the first swap this makes the three entries checked below, the last two already Working.
  tube->ChangeNozzle(right);
  EXPECT_EQ(tube->_PressureState->Value(), "Working");
  EXPECT_EQ(stored("Nozzle"), "Working");
  EXPECT_FALSE(tube_anim->get_bool("IsBroken"));
  EXPECT_FALSE(tube->_TubeAnimator->get_bool("IsBroken"));
  EXPECT_EQ(inventory_names(), std::vector<std::string>{"WrongNozzle"});
  // Each inventory change (which autosaves) already sees the fitted nozzle's state.
  EXPECT_EQ(nozzle_at_save, (std::vector<std::string>{"Broken", "Working", "Working"}));

  // Clears the flag on the tube's own animator alone; the body keeps it, so the two animators
  // differ from here on.
  tube->StopSwitchingNozzle();
  EXPECT_FALSE(tube_anim->get_bool("IsNozzleChanged"));
  EXPECT_TRUE(tube->_TubeAnimator->get_bool("IsNozzleChanged"));
}

// The door, the button and their states are attached here and not in SetUp, so the nozzle test
// runs with these references unset.
TEST_F(Furnace, ValveButtonAndTubeDoors) {
  GameObject* door = world->create_object("TubeDoor", scene);
  tube->_Door.reset(door);
  tube->_ButtonState.reset(tube->game_object()->add_component<State>());
  tube->_DoorState.reset(tube->game_object()->add_component<State>());
  tube->_ButtonSaver.reset(saver("Button"));

  tube->SetButtonRight();
  world->step();
  EXPECT_TRUE(tube_anim->get_bool("IsIn"));
  EXPECT_TRUE(tube->_TubeAnimator->get_bool("IsIn"));
  EXPECT_EQ(tube->_ButtonState->Value(), "Horizontal");
  EXPECT_EQ(stored("Button"), "Horizontal");
  // The turn is played on the tube's own animator, while the IsIn flag goes to both.
  EXPECT_EQ(tube_anim->current_state_name(), "Button Turn Right");
  tube->SetButtonLeft();
  world->step();
  EXPECT_FALSE(tube->_TubeAnimator->get_bool("IsIn"));
  EXPECT_EQ(stored("Button"), "Vertical");
  EXPECT_EQ(tube_anim->current_state_name(), "Button Turn Back");

  tube->OpenDoors();
  EXPECT_EQ(tube->_DoorState->Value(), "Opened");
  tube->CloseDoors();
  EXPECT_EQ(tube->_DoorState->Value(), "Closed");
  // Opening and closing change the state text, whereas disabling and enabling switch the door
  // object itself off and on.
  tube->DisableDoors();
  EXPECT_FALSE(door->active_self());
  tube->EnableDoors();
  EXPECT_TRUE(door->active_self());
  tube->SetStove(true);
  EXPECT_TRUE(tube_anim->get_bool("IsStoveFire"));
  EXPECT_TRUE(tube->_TubeAnimator->get_bool("IsStoveFire"));
}

}  // namespace
