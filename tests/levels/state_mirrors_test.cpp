// Level objects that mirror story steps into their state machine, and the
// toggles that work on State values.
#include "level_fixture.h"

#include "inventory/item.h"
#include "levels/state_mirrors.h"
#include "navigation/character_helpers.h"
#include "platform/engine/game_object.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

enum class Kind { Bool, Int, Trigger };

// Without an argument the call carries Argument::none(), and its kind is compared with what the
// operation declares, so a forgotten argument fails the row rather than passing as false or 0.
struct Call {
  const char* op;
  Argument arg = Argument::none();
};

// The calls run in order on one fresh object and the value is read once, after the last. Two calls
// in a row thus show that the second undoes or replaces the first.
struct Row {
  const char* member;
  std::vector<Call> calls;
  const char* parameter;
  Kind kind;
  int value;
  // When false, the test requires that the type has no field of that name. Giving such a type a
  // matching field later means changing its rows too.
  bool field = true;  // a field of the parameter's name follows it
};

Call op(const char* name) { return {name}; }
// The literal's type decides the argument's kind: op("SetState", true) passes a bool and
// op("SetState", 4) an int. Writing 1 for true would therefore fail the kind check.
template <class V>
Call op(const char* name, V v) {
  return {name, Argument::of(v)};
}

// Expected values are read from a fresh object, so a row that ends at a starting value first moves
// away from it: BoxCut sets BoxState to 5 before BoxUp brings it back to 0. A lone BoxUp would
// pass even if it did nothing. A new operation needs a row of its own here, and a trigger or bool
// is written as 1 or 0.
const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {"Mech", {op("Brake")}, "IsBroken", Kind::Bool, 1, false},
      {"Mech", {op("Fix")}, "IsFixed", Kind::Bool, 1, false},
      {"Mech", {op("OpenDoor")}, "IsOpen", Kind::Bool, 1, false},
      {"Mech", {op("OpenDoor"), op("CloseDoor")}, "IsOpen", Kind::Bool, 0, false},
      {"Mech", {op("SetWire")}, "IsWired", Kind::Bool, 1, false},
      {"Mech", {op("SetTube")}, "IsTubed", Kind::Bool, 1, false},
      {"Mech", {op("SetTube")}, "SetTubeTtrigger", Kind::Trigger, 1, false},
      {"Mech", {op("AllDoneEvent")}, "AllDone", Kind::Bool, 1, false},
      {"Mech", {op("CompressorOff", true)}, "IsCompressorWork", Kind::Bool, 1, false},
      {"Mech", {op("CompressorOff", true), op("CompressorOff", false)}, "IsCompressorWork", Kind::Bool, 0, false},
      {"Plate_16", {op("SetState", true)}, "IsOn", Kind::Bool, 1},
      {"Plate_16", {op("SwitchState"), op("SwitchState")}, "IsOn", Kind::Bool, 0},
      {"Plate_16", {op("SetKettle")}, "IsKettle", Kind::Bool, 1},
      {"Plate_16", {op("SetKettleReady")}, "IsKettleReady", Kind::Bool, 1},
      {"Termometer_18", {op("SetBroken")}, "IsBroken", Kind::Bool, 1},
      {"Termometer_18", {op("SetTaken")}, "IsTaken", Kind::Bool, 1},
      {"Termometer_18", {op("SetBooted")}, "IsBooted", Kind::Bool, 1},
      {"Batiskaf_16", {op("Pull")}, "IsPulled", Kind::Bool, 1},
      {"Batiskaf_16", {op("SetRope")}, "IsRoped", Kind::Bool, 1},
      {"Batiskaf_16", {op("Open")}, "IsOpened", Kind::Bool, 1},
      {"LampLocker_34", {op("OpenDoor"), op("CloseDoor")}, "IsOpened", Kind::Bool, 0},
      {"LampLocker_34", {op("OpenDoor")}, "IsOpened", Kind::Bool, 1},
      {"LampLocker_34", {op("SetLamp")}, "IsLamped", Kind::Bool, 1},
      {"Mech_14", {op("SetLightState", 3)}, "LightState", Kind::Int, 3},
      {"Mech_14", {op("SetDoor", true)}, "IsDoorOpened", Kind::Bool, 1},
      {"Mech_14", {op("SetWater", true), op("SetWater", false)}, "WaterOut", Kind::Bool, 0},
      {"Scene_20", {op("PumpCage")}, "CageState", Kind::Int, 1},
      {"Scene_20", {op("RemoveBeast")}, "IsBeastOut", Kind::Bool, 1},
      {"Scene_20", {op("PutPortal")}, "PortalState", Kind::Int, 1},
      {"Scene_20", {op("PutPortal"), op("EnablePortal")}, "PortalState", Kind::Int, 2},
      {"Scene_22", {op("OpenDoor")}, "IsDownDoorOpen", Kind::Bool, 1},
      {"Scene_32", {op("AddLight")}, "IsLight", Kind::Bool, 1, false},
      {"Scene_32", {op("SetBox", true)}, "IsBoxOpened", Kind::Bool, 1, false},
      {"Scene_32", {op("SetPortal", true), op("SetPortal", false)}, "IsPortalOpened", Kind::Bool, 0, false},
      {"Scene_33", {op("FallFloor1")}, "IsFloor1", Kind::Bool, 1},
      {"Scene_33", {op("FallFloor2")}, "IsFloor2", Kind::Bool, 1},
      {"Scene_33", {op("BoxCut"), op("BoxUp")}, "BoxState", Kind::Int, 0},
      {"Scene_33", {op("BoxDown")}, "BoxState", Kind::Int, 1},
      {"Scene_33", {op("BoxLeft")}, "BoxState", Kind::Int, 2},
      {"Scene_33", {op("BoxCharge")}, "BoxState", Kind::Int, 3},
      {"Scene_33", {op("BoxShoot")}, "BoxState", Kind::Int, 4},
      {"Scene_33", {op("BoxCut")}, "BoxState", Kind::Int, 5},
      {"Scene_33", {op("CarriageHarpoon")}, "CarriageState", Kind::Int, 1},
      {"Scene_33", {op("CarriageShoot")}, "CarriageState", Kind::Int, 2},
      {"Scene_36", {op("StablelizeMex")}, "Mex", Kind::Int, 1},
      {"Scene_36", {op("FixMex")}, "Mex", Kind::Int, 2},
      {"Scene_36", {op("MoveLocker")}, "IsLockerReady", Kind::Bool, 1},
      {"Scene_36", {op("MoveAkum")}, "IsAkumMoved", Kind::Bool, 1},
      {"Light_31", {op("SwitchPosition")}, "IsDown", Kind::Bool, 1},
      {"Light_31", {op("SetPos", true), op("SwitchPosition")}, "IsDown", Kind::Bool, 0},
      {"Light_31", {op("SetLamp")}, "IsLamp", Kind::Bool, 1},
      {"BossBeast_21", {op("SetCup", false)}, "IsCup", Kind::Bool, 0},
      {"BossBeast_21", {op("GiveKoffee")}, "IsCoffee", Kind::Bool, 1},
      {"BossBeast_21", {op("FishOut")}, "Fish", Kind::Int, 1},
      {"BossBeast_21", {op("FishAlive")}, "Fish", Kind::Int, 2},
      {"DoubleCoffin_29", {op("OpenA")}, "IsOpenA", Kind::Bool, 1},
      {"DoubleCoffin_29", {op("OpenA"), op("CloseA")}, "IsOpenA", Kind::Bool, 0},
      {"DoubleCoffin_29", {op("OpenB")}, "IsOpenB", Kind::Bool, 1},
      {"DoubleCoffin_29", {op("OpenB"), op("CloseB")}, "IsOpenB", Kind::Bool, 0},
      {"ItemsCoffin_29", {op("OpenDoor")}, "IsDoorOpened", Kind::Bool, 1},
      {"ItemsCoffin_29", {op("SetDoubleDoor")}, "State", Kind::Int, 1},
      {"MechCoffin_29", {op("Open")}, "State", Kind::Int, 1},
      {"MechCoffin_29", {op("GetOut")}, "State", Kind::Int, 2},
      {"MechCoffin_29", {op("StartWork"), op("Open")}, "State", Kind::Int, 1},
      {"MechCoffin_29", {op("SetTube")}, "IsTubed", Kind::Bool, 1},
      {"CentreMecanism_29", {op("SetTube1")}, "IsTube1", Kind::Bool, 1},
      {"CentreMecanism_29", {op("SetTube2")}, "IsTube2", Kind::Bool, 1},
      {"CentreMecanism_29", {op("SetTube3"), op("SetTube3")}, "IsTube3", Kind::Bool, 1},
      {"CentreMecanism_29", {op("GetFishOut")}, "IsFishOut", Kind::Bool, 1},
      {"CentreMecanism_29", {op("StartFishWorking")}, "IsFishWorking", Kind::Bool, 1},
      {"CentreMecanism_29", {op("GetMechOut")}, "State", Kind::Int, 1},
      {"CentreMecanism_29", {op("SetGoldCup")}, "State", Kind::Int, 2},
      {"CentreMecanism_29", {op("SetDome")}, "State", Kind::Int, 3},
      {"CentreMecanism_29", {op("SetTubes")}, "State", Kind::Int, 4},
      {"CentreMecanism_29", {op("StartWorking"), op("StartWorking")}, "State", Kind::Int, 5},
      {"CentreMecanism_29", {op("StartWorking"), op("SetGoldCup")}, "State", Kind::Int, 2},
      {"BrokenBike_24", {op("OilOut")}, "State", Kind::Int, 1},
      {"BrokenBike_24", {op("HeatIce")}, "State", Kind::Int, 2},
      {"BrokenBike_24", {op("OilIn")}, "State", Kind::Int, 3},
      {"BrokenBike_24", {op("TakeLeg")}, "State", Kind::Int, 4},
      {"Bugs_27", {op("Fear")}, "State", Kind::Int, 1},
      {"Bugs_27", {op("OneGone")}, "State", Kind::Int, 2},
      {"Bugs_27", {op("OnDoor")}, "State", Kind::Int, 3},
      {"Bugs_27", {op("DoorAlone"), op("Fear")}, "State", Kind::Int, 1},
      {"BoothDoor_27", {op("SetState", true)}, "IsOpened", Kind::Bool, 1},
      {"BoothDoor_27", {op("SetLocker")}, "IsLocked", Kind::Bool, 1},
      {"EnergyField_27", {op("Disable")}, "IsOff", Kind::Bool, 1},
      {"EnergyField_27", {op("SetSmall"), op("SetBiggest")}, "State", Kind::Int, 0},
      {"EnergyField_27", {op("SetBig")}, "State", Kind::Int, 1},
      {"EnergyField_27", {op("SetSmall")}, "State", Kind::Int, 2},
      {"EnergyField_27", {op("SetSmallest")}, "State", Kind::Int, 3},
      {"PuzzleInner_27", {op("Unlock")}, "IsLocked", Kind::Bool, 0},
      {"PuzzleInner_27", {op("Unlock"), op("Lock")}, "IsLocked", Kind::Bool, 1},
      {"PuzzleInner_27", {op("NoBug")}, "InnerState", Kind::Int, 1},
      {"PuzzleInner_27", {op("HalfBug")}, "InnerState", Kind::Int, 2},
      {"PuzzleInner_27", {op("FullBug")}, "InnerState", Kind::Int, 3},
      {"PuzzleInner_27", {op("FullBug"), op("Empty")}, "InnerState", Kind::Int, 0},
      {"Pers_22", {op("RunRight")}, "State", Kind::Int, 1},
      {"Pers_22", {op("RunAway")}, "State", Kind::Int, 2},
      {"BigBug_36", {op("SetDead")}, "State", Kind::Int, 1},
      {"BigBug_36", {op("RemoveTv")}, "State", Kind::Int, 2},
      {"LampController_36", {op("SetState", 4)}, "State", Kind::Int, 4},
      {"Lamp_37", {op("SetCrashed")}, "State", Kind::Int, 1},
      {"Lamp_37", {op("SetUsed")}, "State", Kind::Int, 2},
      {"Bum_37", {op("Wholed")}, "State", Kind::Int, 1},
      {"Bum_37", {op("Sucked")}, "State", Kind::Int, 2},
      {"ButtonController_37", {op("SetButton1", true)}, "Button_1", Kind::Bool, 1},
      {"ButtonController_37", {op("SetButton2", true)}, "Button_2", Kind::Bool, 1},
      {"ButtonController_37", {op("SetButton3", true)}, "Button_3", Kind::Bool, 1},
      {"ButtonController_37", {op("SetButton4", true)}, "Button_4", Kind::Bool, 1},
      {"ButtonController_37", {op("SetButton5", true), op("SetButton5", false)}, "Button_5", Kind::Bool, 0},
      {"Octopus_37", {op("Appear")}, "IsAppear", Kind::Bool, 1},
      {"Dam", {op("SetLever", 2)}, "Lever", Kind::Int, 2},
      {"Dam", {op("Fall")}, "IsFalling", Kind::Bool, 1},
      {"Puzzle_14", {op("SetDoor", true)}, "IsDoorOpened", Kind::Bool, 1},
      {"Puzzle_14", {op("SetDoor", false)}, "IsDoorOpenedTrigger", Kind::Trigger, 1, false},
      {"Puzzle_14", {op("SetThermometer", 2)}, "Thermometer", Kind::Int, 2},
      {"Mech_32", {op("SetGas", true)}, "Gas", Kind::Bool, 1},
      {"Mech_32", {op("SetGold")}, "Gold", Kind::Int, 1},
      {"Mech_32", {op("WarnGold")}, "Gold", Kind::Int, 2},
      {"Mech_32", {op("SuckGold")}, "Gold", Kind::Int, 3},
      {"Bum12", {op("SetRight")}, "IsLeft", Kind::Bool, 0},
      {"Bum12", {op("SetRight"), op("SetLeft")}, "IsLeft", Kind::Bool, 1},
      {"Bum12", {op("StartRight")}, "IsLeft", Kind::Bool, 0},
      {"Bum12", {op("SetLeft")}, "StartRightBool", Kind::Bool, 0},
      {"Bum12", {op("SetCat")}, "IsCatted", Kind::Bool, 1},
      {"Bug13", {op("SetFear", true)}, "IsFeared", Kind::Bool, 1},
      {"Bug13", {op("SetTrap")}, "IsTrapped", Kind::Bool, 1},
      {"Bug13", {op("SetGrove", true)}, "IsGroveOpened", Kind::Bool, 1},
  };
  return r;
}

class Mirrors : public LevelWorld {
 protected:
  // Builds an object around a type known only by its name. Its state machine gets just the one
  // parameter under test and is added before the component, and the closing step lets the
  // component start.
  Component* place(const char* member, const std::string& parameter, Kind kind) {
    const TypeInfo* type = registry::find(member);
    // Returns before the construction span opens, so an unknown name leaves neither a half-built
    // object nor an open span.
    if (!type) return nullptr;
    world->begin_construction();
    GameObject* o = world->create_object(member, scene);
    AnimNames names;
    (kind == Kind::Bool ? names.bools : kind == Kind::Int ? names.ints : names.triggers).push_back(parameter);
    // Each call replaces anim, so it belongs to the object placed last. A test that places several
    // objects has to read a machine before placing the next or keep its own pointer.
    anim = machine(o, names);
    Component* c = o->add_component(*type);
    world->end_construction();
    world->step();
    return c;
  }
  // The starting text goes straight into the field and not through SetValue, so making a State is
  // not itself a change made by the object under test.
  State* state(const std::string& name, const std::string& value) {
    auto* s = world->create_object(name, scene)->add_component<State>();
    s->value_ = value;
    return s;
  }
  StateMachine* anim = nullptr;
};

TEST_F(Mirrors, EachOperationSetsItsFieldAndTheParameterOfThatName) {
  for (const Row& row : rows()) {
    // Names the row by its last operation, such as "Scene_33.BoxUp -> BoxState", since one loop
    // runs the whole table and a bare line number would not tell which row failed.
    SCOPED_TRACE(std::string(row.member) + "." + row.calls.back().op + " -> " + row.parameter);
    Component* c = place(row.member, row.parameter, row.kind);
    // A missing type ends the whole test, as the lines below use the component. A mere wrong value
    // is only noted, and the remaining rows still run.
    ASSERT_NE(c, nullptr) << "not a registered type";
    const TypeInfo& type = c->type();
    EXPECT_TRUE(type.is_a(AnimatorObject::static_type()));
    for (const Call& call : row.calls) {
      // Operations are found by name through the type's own description, the same description that
      // gives the parameter kind. Renaming a method without its registered name, or the reverse,
      // shows up here as a missing operation.
      const OperationInfo* info = type.op(call.op);
      ASSERT_NE(info, nullptr) << call.op;
      // The kinds are compared before the call, so a row with the wrong argument type stops here
      // and never reaches the operation.
      ASSERT_EQ(info->param, call.arg.kind) << call.op;
      info->call(*c, call.arg);
    }
    // A trigger is read like a bool. The controllers built for these tests have no transitions
    // that could use it up, so a trigger that was set still reads as 1.
    const int got = row.kind == Kind::Int ? anim->get_integer(row.parameter) : anim->get_bool(row.parameter) ? 1 : 0;
    EXPECT_EQ(got, row.value);
    const FieldInfo* field = type.field(row.parameter);
    // Checked in both directions: a row that promises a field fails when the type has none, and a
    // row that denies one fails when it exists.
    EXPECT_EQ(field != nullptr, row.field);
    if (field && row.field) {
      // The field is read through its address, which is taken from what self returns for the
      // component, and interpreted by its kind. The number must equal the parameter's, which
      // proves that the object and its animation agree.
      void* at = field->address(type.self(*c));
      EXPECT_EQ(field->kind == FieldKind::Int ? *static_cast<int*>(at) : *static_cast<bool*>(at) ? 1 : 0, row.value);
    }
    // Removes the object before the next row, so the scene does not fill up with members from
    // earlier rows.
    world->destroy(c->game_object());
  }
}

TEST_F(Mirrors, DefaultsAndTheLaterWrites) {
  // These fields start out true, unlike most flags in the table. That is why the row for Unlock
  // can expect 0 after a single call, while the row for Lock has to unlock first.
  auto* beast = static_cast<BossBeast_21*>(place("BossBeast_21", "IsCup", Kind::Bool));
  EXPECT_TRUE(beast->IsCup);
  EXPECT_TRUE(beast->IsCoffee);
  auto* bum = static_cast<Bum12*>(place("Bum12", "IsLeft", Kind::Bool));
  EXPECT_TRUE(bum->IsLeft);
  auto* slot = static_cast<PuzzleInner_27*>(place("PuzzleInner_27", "IsLocked", Kind::Bool));
  EXPECT_TRUE(slot->IsLocked);

  world->begin_construction();
  GameObject* l = world->create_object("Light", scene);
  StateMachine* light_anim = machine(l, {{"IsDown"}, {}, {}, {}});
  // Set inside the construction span, before the light starts. The machine's own bool is never
  // touched by the test, so a true value there can only have come from the light's start.
  l->add_component<Light_31>()->IsDown = true;
  world->end_construction();
  world->step();
  EXPECT_TRUE(light_anim->get_bool("IsDown")) << "the designer's position is shown at start";

  auto* mech = static_cast<Mech*>(place("Mech", "IsWasOpened", Kind::Bool));
  // This write is put off: the parameter is still false right after the call and true after one
  // step. Code that reads it in the same frame sees the old value.
  mech->SetWasOpened();
  EXPECT_FALSE(anim->get_bool("IsWasOpened"));
  world->step();
  EXPECT_TRUE(anim->get_bool("IsWasOpened")) << "a frame later";
}

TEST_F(Mirrors, Bum12StartsRightOnceThenSetsRight) {
  auto* bum = static_cast<Bum12*>(place("Bum12", "IsLeft", Kind::Bool));
  // The first call logs both the start and the set, the second logs neither. Without that guard
  // the counts below would be 2, and the start would play again for a character already on the
  // right.
  bum->StartRight();
  bum->StartRight();
  const auto info = captured.of(LogType::Info);
  EXPECT_EQ(std::count(info.begin(), info.end(), ">>>> START RIGHT"), 1);
  EXPECT_EQ(std::count(info.begin(), info.end(), ">>>> SET RIGHT"), 1);
  bum->SetLeft();
  EXPECT_TRUE(logged(">>>> SET LEFT"));
  EXPECT_TRUE(anim->get_bool("IsLeft"));
}

TEST_F(Mirrors, TheSlotHoldsOnlyItsOwnThreeItems) {
  // Makes a new item each time and gives the name in both places that carry one, so a comparison
  // by either finds it.
  auto item = [](const std::string& name) {
    auto i = std::make_shared<Item>();
    i->set_name(name);
    i->_Name = name;
    return i;
  };
  auto* slot = static_cast<PuzzleInner_27*>(place("PuzzleInner_27", "InnerState", Kind::Int));
  // The three items the slot knows are separate objects from those handed over below, though their
  // names agree. A match therefore has to rest on the name and not on the pointer.
  slot->_NoBug = item("Jar");
  slot->_HalfBug = item("JarHalf");
  slot->_FullBug = item("JarFull");
  struct Case {
    std::shared_ptr<Item> given;
    int rung;
    const char* held;
  };
  // The order matters: a foreign item follows the half jar and nothing at all follows the full
  // one, so each has to bring the slot from a filled rung back to 0. The rungs are 1 for the empty
  // jar, 2 for the half and 3 for the full.
  for (const Case& c : std::vector<Case>{{item("JarHalf"), 2, "JarHalf"}, {item("Spoon"), 0, ""}, {item("JarFull"), 3, "JarFull"},
                                         {nullptr, 0, ""}, {item("Jar"), 1, "Jar"}}) {
    slot->SetItem(c.given);
    EXPECT_EQ(anim->get_integer("InnerState"), c.rung);
    EXPECT_EQ(slot->PuttedItem() ? slot->PuttedItem()->name() : std::string(), c.held);
  }
}

TEST_F(Mirrors, RandomIdleAndColourFilterAndObjects) {
  auto* bum = static_cast<Bum2_25*>(place("Bum2_25", "ExtraAnim", Kind::Int));
  int seen[2] = {0, 0};
  // The value is drawn at random, so both have to turn up within 40 draws. At even odds the chance
  // that one never does is 2 in 2 to the power of 40, small enough not to fail by accident.
  for (int i = 0; i < 40; ++i) {
    bum->UpdateState();
    ASSERT_TRUE(bum->ExtraAnim == 0 || bum->ExtraAnim == 1);
    EXPECT_EQ(anim->get_integer("ExtraAnim"), bum->ExtraAnim);
    ++seen[bum->ExtraAnim];
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);

  world->begin_construction();
  GameObject* o = world->create_object("Octopus", scene);
  // The octopus is given no reference to this filter, so it has to find the one on its own object.
  auto* filter = o->add_component<ColorFilterPlayer>();
  auto* octopus = o->add_component<Octopus_37>();
  // The two colours differ in each of red, green and blue, so a call that picked the wrong one
  // could not pass.
  octopus->_LightOn = {1, 0.9f, 0.6f, 1};
  octopus->_LightOff = {0.2f, 0.2f, 0.4f, 1};
  world->end_construction();
  world->step();
  octopus->LightOff();
  EXPECT_EQ(filter->FilterColor, octopus->_LightOff);
  octopus->LightOn();
  EXPECT_EQ(filter->FilterColor, octopus->_LightOn);

  auto* mech = static_cast<Mech_32*>(place("Mech_32", "Gas", Kind::Bool));
  GameObject* container = world->create_object("Container", scene);
  // Starts hidden, so that its being active afterwards is the work of AddContainer.
  container->set_active(false);
  mech->_Container.reset(container);
  mech->AddContainer();
  EXPECT_TRUE(container->active_self());
  // The drink was never assigned. The call has to name the missing field in the log and carry on,
  // not fail on the empty reference.
  mech->SetDrink(true);
  EXPECT_TRUE(logged("Mech_32 Mech_32: _Drink is not set"));
}

TEST_F(Mirrors, BugsWriteTheirStates) {
  auto* bug = static_cast<Bug13*>(place("Bug13", "IsTrapped", Kind::Bool));
  State* where = state("BugWhere", "Out");
  // The reference is set after the bug has started, which is enough because its State is first
  // needed when an operation writes to it.
  bug->_BugState.reset(where);
  bug->SetFear(true);
  EXPECT_EQ(where->Value(), "Box");
  // Fear put the bug in the box, but CheckTrap writes nothing until SetTrap has raised IsTrapped.
  // Called again after that, the same check changes "Box" to "Trapped".
  bug->CheckTrap();
  EXPECT_EQ(where->Value(), "Box") << "not trapped yet";
  bug->SetTrap();
  bug->CheckTrap();
  EXPECT_EQ(where->Value(), "Trapped");
  // Ending the fear writes "Out" whatever stood there before, so it replaces "Trapped" as well.
  // Calls made in another order would end on a different text.
  bug->SetFear(false);
  EXPECT_EQ(where->Value(), "Out");

  world->begin_construction();
  GameObject* lamp = world->create_object("Lamp", scene);
  // The lamp's controller needs a state called "Closed", as that is what CloseLight plays on it.
  StateMachine* lamp_anim = machine(lamp, {{}, {}, {}, {"Closed"}});
  auto* gone = world->create_object("Bug", scene)->add_component<Bug_18>();
  gone->_BugState.reset(where);
  gone->_Light.reset(lamp_anim);
  world->end_construction();
  world->step();
  // This bug has no state machine of its own and works on the lamp's through _Light, so treating
  // it as one of the mirrored types in the table would be wrong.
  EXPECT_FALSE(gone->type().is_a(AnimatorObject::static_type()));
  gone->Gone();
  gone->CloseLight();
  EXPECT_EQ(where->Value(), "Gone");
  EXPECT_EQ(lamp_anim->current_state_name(), "Closed");
}

// Shares the State helper of the mirrors; the objects here are built by hand because they depend
// on several States and savers rather than one parameter.
class Toggles : public Mirrors {};

TEST_F(Toggles, TheFloorSwitchesOnlyUnderPower) {
  world->begin_construction();
  auto* floor = world->create_object("Floor", scene)->add_component<Floor>();
  State* power = state("Power", "Off");
  floor->_Electro.reset(power);
  floor->_FloorState.reset(state("FloorState", "Off"));
  floor->_FloorSaver.reset(saver("Floor"));
  world->end_construction();
  world->step();
  // Without power the switch must do nothing at all, neither to the State nor to the record. The
  // entry reads "" because the saver is there but was given no text.
  floor->SwitchState();
  EXPECT_EQ(floor->_FloorState->Value(), "Off");
  EXPECT_EQ(stored("Floor"), "") << "nothing saved without power";
  power->SetValue("On");
  // Once powered, each switch turns the State over and saves the new text in the same call: first
  // "On", then "Off". No frame has to pass in between.
  floor->SwitchState();
  EXPECT_EQ(floor->_FloorState->Value(), "On");
  EXPECT_EQ(stored("Floor"), "On");
  floor->SwitchState();
  EXPECT_EQ(stored("Floor"), "Off");
}

TEST_F(Toggles, TheButtonAlternatesItsTwoTexts) {
  auto* button = world->create_object("Button", scene)->add_component<Scene_14_Button>();
  // Begins with a text that is neither of the two. Anything other than the open text leads to
  // "Open", so "Ajar" opens first, and from then on the two alternate.
  button->state.reset(state("Hatch", "Ajar"));
  button->openState = "Open";
  button->closeState = "Shut";
  for (const char* expected : {"Open", "Shut", "Open"}) {
    button->ChangeState();
    EXPECT_EQ(button->state->Value(), expected);
  }
}

TEST_F(Toggles, TheWaterGoesWithTheOtherPercents) {
  struct Case {
    int percents;
    const char* after;
  };
  // _Percents is the chance that the water stays, so the water goes with the rest: 100 keeps it
  // for certain and 0 removes it for certain. A value such as 30 would let it go in about 70
  // checks of 100.
  auto* check = world->create_object("Water", scene)->add_component<WaterCheck_14>();
  check->_WaterState.reset(state("Water", "Down"));
  for (const Case& c : std::vector<Case>{{100, "Down"}, {0, "Water Gone"}}) {
    check->_Percents = c.percents;
    // Each check draws anew, so it is repeated to make a result that is merely likely fail. The
    // State goes back to "Down" before every draw, as a check acts on no other text.
    for (int i = 0; i < 50; ++i) {
      check->_WaterState->value_ = "Down";
      check->Check();
      ASSERT_EQ(check->_WaterState->Value(), c.after) << c.percents;
    }
  }
  // _Percents is still 0 from the last case, which would remove the water for certain if it were
  // down. Its staying "Up" thus shows the guard and not luck.
  check->_WaterState->value_ = "Up";
  check->Check();
  EXPECT_EQ(check->_WaterState->Value(), "Up") << "only while the water is down";
}

TEST_F(Toggles, TheKettleWaitsForThePlateAndTheCoffee) {
  world->begin_construction();
  auto* kettle = world->create_object("Kettle", scene)->add_component<KettlePreparation>();
  State* plate = state("Plate", "Off");
  State* content = state("KettleContent", "Empty");
  kettle->_PlateState.reset(plate);
  kettle->_KettleState.reset(content);
  int ready = 0;
  kettle->_SuccessEvent.add_listener([&] { ++ready; });
  world->end_construction();
  world->step();
  // The wait begins before either condition holds and has to outlast both. With the plate on and
  // the kettle still empty nothing happens, and the event comes only after the content changes
  // too.
  kettle->WaitForKettle();
  plate->SetValue("On");
  world->run_frames(3);
  EXPECT_EQ(ready, 0);
  content->SetValue("With Koffee");
  // More frames run than the wait should need, so an event raised again on each frame would push
  // the count above 1.
  world->run_frames(3);
  EXPECT_EQ(ready, 1);
}

TEST_F(Toggles, AMissingCollaboratorIsNamedAndTheOperationSkipped) {
  auto* floor = world->create_object("LoneFloor", scene)->add_component<Floor>();
  world->step();
  // The floor has none of its three references. The power is looked at first, so that is the one
  // named, and the message gives the type, the object and the field.
  floor->SwitchState();
  EXPECT_TRUE(logged("Floor LoneFloor: _Electro is not set"));
  // No saver was made under this name, so the record has no such entry at all, in contrast to the
  // empty text of the unpowered floor.
  EXPECT_EQ(stored("Floor"), "<none>");
}

}  // namespace
