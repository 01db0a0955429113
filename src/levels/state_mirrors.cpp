/*
 * Keeps level objects in step with their animators: the typical method stores a value in a field
 * and writes it to the parameter of the same name, so scripts can read the field while the picture
 * follows. Numbered stages are written directly, with no check of the order of calls. Some classes
 * reach further and set a shared State, tint through a colour filter, play a sound or switch other
 * objects on. State handles left empty are looked up at start, and an operation that still lacks
 * one warns and is skipped. The toggles near the end read one state to choose the next value.
 */
#include "levels/state_mirrors.h"

#include "contracts/colour_filter.h"
#include "inventory/item.h"
#include "levels/level_links.h"
#include "platform/anim/state_machine.h"
#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/store/log.h"
#include "progress/object_progress.h"
#include "progress/states.h"

namespace lantern {

namespace {

// The field, then the parameter of the same name.
void mirror(AnimatorObject& o, bool& field, const char* param, bool v) {
  // The field is stored even when the object has no animator, because set_param then does nothing.
  field = v;
  set_param(o, param, v);
}

// The type of the field picks the overload: IsOn goes to the animator as a bool, CageState as an
// integer.
void mirror(AnimatorObject& o, int& field, const char* param, int v) {
  field = v;
  set_param(o, param, v);
}

}  // namespace

LANTERN_REGISTER(Mech) {
  LANTERN_OP(Brake);
  LANTERN_OP(Fix);
  LANTERN_OP(OpenDoor);
  LANTERN_OP(CloseDoor);
  LANTERN_OP(SetWire);
  LANTERN_OP(SetTube);
  LANTERN_OP(AllDoneEvent);
  LANTERN_OP(CompressorOff);
  LANTERN_OP(SetWasOpened);
}

// These methods write parameters only, so the animator holds the result and no field here is
// updated.
void Mech::Brake() { set_param(*this, "IsBroken", true); }
void Mech::Fix() { set_param(*this, "IsFixed", true); }
void Mech::OpenDoor() { set_param(*this, "IsOpen", true); }
void Mech::CloseDoor() { set_param(*this, "IsOpen", false); }
void Mech::SetWire() { set_param(*this, "IsWired", true); }
// The bool stays set for later transitions, while the trigger is a single signal. Both strings
// must match the animator's parameter names letter for letter.
void Mech::SetTube() {
  set_param(*this, "IsTubed", true);
  set_trigger(*this, "SetTubeTtrigger");
}
void Mech::AllDoneEvent() { set_param(*this, "AllDone", true); }
// Writes the argument as it comes: false clears IsCompressorWork and true sets it.
void Mech::CompressorOff(bool status) { set_param(*this, "IsCompressorWork", status); }
void Mech::SetWasOpened() { start_routine(was_opened()); }
// Waits a frame first, so the parameter still has its old value when SetWasOpened returns.
Routine Mech::was_opened() {
  co_await next_frame();
  set_param(*this, "IsWasOpened", true);
}

LANTERN_REGISTER(Plate_16) {
  LANTERN_FIELD(IsOn);
  LANTERN_FIELD(IsKettle);
  LANTERN_FIELD(IsKettleReady);
  LANTERN_OP(SetState);
  LANTERN_OP(SwitchState);
  LANTERN_OP(SetKettle);
  LANTERN_OP(SetKettleReady);
}

void Plate_16::SetState(bool newState) { mirror(*this, IsOn, "IsOn", newState); }
// Inverts the field, not the animator's parameter, so it also works on an object without an
// animator.
void Plate_16::SwitchState() { mirror(*this, IsOn, "IsOn", !IsOn); }
// The two kettle flags are independent: ready can be set without the kettle having been put on.
void Plate_16::SetKettle() { mirror(*this, IsKettle, "IsKettle", true); }
void Plate_16::SetKettleReady() { mirror(*this, IsKettleReady, "IsKettleReady", true); }

LANTERN_REGISTER(Termometer_18) {
  LANTERN_FIELD(IsBroken);
  LANTERN_FIELD(IsTaken);
  LANTERN_FIELD(IsBooted);
  LANTERN_OP(SetBroken);
  LANTERN_OP(SetTaken);
  LANTERN_OP(SetBooted);
}

// Three separate flags, so the thermometer can be broken, taken and booted at the same time and in
// whatever order the calls come.
void Termometer_18::SetBroken() { mirror(*this, IsBroken, "IsBroken", true); }
void Termometer_18::SetTaken() { mirror(*this, IsTaken, "IsTaken", true); }
void Termometer_18::SetBooted() { mirror(*this, IsBooted, "IsBooted", true); }

LANTERN_REGISTER(Batiskaf_16) {
  LANTERN_FIELD(IsPulled);
  LANTERN_FIELD(IsRoped);
  LANTERN_FIELD(IsOpened);
  LANTERN_OP(Pull);
  LANTERN_OP(SetRope);
  LANTERN_OP(Open);
}

// No step looks at another: Open does not ask whether the rope is set or the pull is done, so the
// caller keeps the order.
void Batiskaf_16::Pull() { mirror(*this, IsPulled, "IsPulled", true); }
void Batiskaf_16::SetRope() { mirror(*this, IsRoped, "IsRoped", true); }
void Batiskaf_16::Open() { mirror(*this, IsOpened, "IsOpened", true); }

LANTERN_REGISTER(LampLocker_34) {
  LANTERN_FIELD(IsOpened);
  LANTERN_FIELD(IsLamped);
  LANTERN_OP(OpenDoor);
  LANTERN_OP(CloseDoor);
  LANTERN_OP(SetLamp);
}

// The door goes both ways, while SetLamp only puts the lamp in. Closing the door leaves IsLamped
// as it is.
void LampLocker_34::OpenDoor() { mirror(*this, IsOpened, "IsOpened", true); }
void LampLocker_34::CloseDoor() { mirror(*this, IsOpened, "IsOpened", false); }
void LampLocker_34::SetLamp() { mirror(*this, IsLamped, "IsLamped", true); }

LANTERN_REGISTER(Mech_14) {
  LANTERN_FIELD(LightState);
  LANTERN_FIELD(IsDoorOpened);
  LANTERN_FIELD(WaterOut);
  LANTERN_OP(SetLightState);
  LANTERN_OP(SetDoor);
  LANTERN_OP(SetWater);
}

// The number is passed on without a range check, so callers must keep to values the animator
// knows.
void Mech_14::SetLightState(int value) { mirror(*this, LightState, "LightState", value); }
void Mech_14::SetDoor(bool state) { mirror(*this, IsDoorOpened, "IsDoorOpened", state); }
void Mech_14::SetWater(bool state) { mirror(*this, WaterOut, "WaterOut", state); }

LANTERN_REGISTER(Scene_20) {
  LANTERN_FIELD(CageState);
  LANTERN_FIELD(IsBeastOut);
  LANTERN_FIELD(PortalState);
  LANTERN_OP(PumpCage);
  LANTERN_OP(RemoveBeast);
  LANTERN_OP(PutPortal);
  LANTERN_OP(EnablePortal);
}

void Scene_20::PumpCage() { mirror(*this, CageState, "CageState", 1); }
void Scene_20::RemoveBeast() { mirror(*this, IsBeastOut, "IsBeastOut", true); }
// PutPortal writes 1 and EnablePortal 2, neither asking for the current value. PutPortal called
// after EnablePortal would bring the number back from 2 to 1.
void Scene_20::PutPortal() { mirror(*this, PortalState, "PortalState", 1); }
void Scene_20::EnablePortal() { mirror(*this, PortalState, "PortalState", 2); }

LANTERN_REGISTER(Scene_22) {
  LANTERN_FIELD(IsDownDoorOpen);
  LANTERN_OP(OpenDoor);
}

void Scene_22::OpenDoor() { mirror(*this, IsDownDoorOpen, "IsDownDoorOpen", true); }

LANTERN_REGISTER(Scene_32) {
  LANTERN_OP(AddLight);
  LANTERN_OP(SetBox);
  LANTERN_OP(SetPortal);
}

// Goes through set_param alone, so unlike the mirrors nearby no field records the light, the box
// or the portal.
void Scene_32::AddLight() { set_param(*this, "IsLight", true); }
void Scene_32::SetBox(bool state) { set_param(*this, "IsBoxOpened", state); }
void Scene_32::SetPortal(bool state) { set_param(*this, "IsPortalOpened", state); }

LANTERN_REGISTER(Scene_33) {
  LANTERN_FIELD(IsFloor1);
  LANTERN_FIELD(IsFloor2);
  LANTERN_FIELD(BoxState);
  LANTERN_FIELD(CarriageState);
  LANTERN_OP(FallFloor1);
  LANTERN_OP(FallFloor2);
  LANTERN_OP(BoxUp);
  LANTERN_OP(BoxDown);
  LANTERN_OP(BoxLeft);
  LANTERN_OP(BoxCharge);
  LANTERN_OP(BoxShoot);
  LANTERN_OP(BoxCut);
  LANTERN_OP(CarriageHarpoon);
  LANTERN_OP(CarriageShoot);
}

// Each floor has its own flag, so the second can fall before the first, and neither call undoes
// the other.
void Scene_33::FallFloor1() { mirror(*this, IsFloor1, "IsFloor1", true); }
void Scene_33::FallFloor2() { mirror(*this, IsFloor2, "IsFloor2", true); }
// The six box methods share one number from 0 to 5, and the last call wins: BoxCharge then
// BoxShoot leaves 4, and BoxUp goes back to 0.
void Scene_33::BoxUp() { mirror(*this, BoxState, "BoxState", 0); }
void Scene_33::BoxDown() { mirror(*this, BoxState, "BoxState", 1); }
void Scene_33::BoxLeft() { mirror(*this, BoxState, "BoxState", 2); }
void Scene_33::BoxCharge() { mirror(*this, BoxState, "BoxState", 3); }
void Scene_33::BoxShoot() { mirror(*this, BoxState, "BoxState", 4); }
void Scene_33::BoxCut() { mirror(*this, BoxState, "BoxState", 5); }
// The carriage has its own number, so shooting the box (BoxState 4) leaves it alone; CarriageShoot
// is what writes its 2.
void Scene_33::CarriageHarpoon() { mirror(*this, CarriageState, "CarriageState", 1); }
void Scene_33::CarriageShoot() { mirror(*this, CarriageState, "CarriageState", 2); }

LANTERN_REGISTER(Scene_36) {
  LANTERN_FIELD(Mex);
  LANTERN_FIELD(IsLockerReady);
  LANTERN_FIELD(IsAkumMoved);
  LANTERN_OP(StablelizeMex);
  LANTERN_OP(FixMex);
  LANTERN_OP(MoveLocker);
  LANTERN_OP(MoveAkum);
}

void Scene_36::StablelizeMex() { mirror(*this, Mex, "Mex", 1); }
void Scene_36::FixMex() { mirror(*this, Mex, "Mex", 2); }
void Scene_36::MoveLocker() { mirror(*this, IsLockerReady, "IsLockerReady", true); }
void Scene_36::MoveAkum() { mirror(*this, IsAkumMoved, "IsAkumMoved", true); }

LANTERN_REGISTER(Light_31) {
  LANTERN_FIELD(IsDown);
  LANTERN_FIELD(IsLamp);
  LANTERN_OP(SwitchPosition);
  LANTERN_OP(SetPos);
  LANTERN_OP(SetLamp);
}

// Sends the starting position, so a lamp whose field begins as down is shown that way before the
// first call.
void Light_31::start() { set_param(*this, "IsDown", IsDown); }
// Depends on the last position, whereas SetPos gives the same result however often it is called.
void Light_31::SwitchPosition() { mirror(*this, IsDown, "IsDown", !IsDown); }
void Light_31::SetPos(bool pos) { mirror(*this, IsDown, "IsDown", pos); }
void Light_31::SetLamp() { mirror(*this, IsLamp, "IsLamp", true); }

LANTERN_REGISTER(BossBeast_21) {
  LANTERN_FIELD(IsCup);
  LANTERN_FIELD(IsCoffee);
  LANTERN_FIELD(Fish);
  LANTERN_OP(SetCup);
  LANTERN_OP(GiveKoffee);
  LANTERN_OP(FishOut);
  LANTERN_OP(FishAlive);
}

// The cup can be given and taken away through the argument; the coffee is only ever set by its
// method.
void BossBeast_21::SetCup(bool state) { mirror(*this, IsCup, "IsCup", state); }
void BossBeast_21::GiveKoffee() { mirror(*this, IsCoffee, "IsCoffee", true); }
// Fish is one number, so FishAlive replaces the 1 of FishOut with 2 and a test for exactly 1 stops
// holding.
void BossBeast_21::FishOut() { mirror(*this, Fish, "Fish", 1); }
void BossBeast_21::FishAlive() { mirror(*this, Fish, "Fish", 2); }

LANTERN_REGISTER(DoubleCoffin_29) {
  LANTERN_FIELD(IsOpenA);
  LANTERN_FIELD(IsOpenB);
  LANTERN_OP(OpenA);
  LANTERN_OP(CloseA);
  LANTERN_OP(OpenB);
  LANTERN_OP(CloseB);
}

// The two sides have separate flags, so opening A does not close B and both can stand open.
void DoubleCoffin_29::OpenA() { mirror(*this, IsOpenA, "IsOpenA", true); }
void DoubleCoffin_29::CloseA() { mirror(*this, IsOpenA, "IsOpenA", false); }
void DoubleCoffin_29::OpenB() { mirror(*this, IsOpenB, "IsOpenB", true); }
void DoubleCoffin_29::CloseB() { mirror(*this, IsOpenB, "IsOpenB", false); }

LANTERN_REGISTER(ItemsCoffin_29) {
  LANTERN_FIELD(IsDoorOpened);
  LANTERN_FIELD(State);
  LANTERN_OP(OpenDoor);
  LANTERN_OP(SetDoubleDoor);
}

void ItemsCoffin_29::OpenDoor() { mirror(*this, IsDoorOpened, "IsDoorOpened", true); }
void ItemsCoffin_29::SetDoubleDoor() { mirror(*this, State, "State", 1); }

LANTERN_REGISTER(MechCoffin_29) {
  LANTERN_FIELD(State);
  LANTERN_FIELD(IsTubed);
  LANTERN_OP(Open);
  LANTERN_OP(GetOut);
  LANTERN_OP(StartWork);
  LANTERN_OP(SetTube);
}

// State here is the class's own number, not the State type that KettlePreparation reads. The
// stages run 1, 2, 3.
void MechCoffin_29::Open() { mirror(*this, State, "State", 1); }
void MechCoffin_29::GetOut() { mirror(*this, State, "State", 2); }
void MechCoffin_29::StartWork() { mirror(*this, State, "State", 3); }
// Kept apart from State, so the tube can be set at whatever stage the coffin is in.
void MechCoffin_29::SetTube() { mirror(*this, IsTubed, "IsTubed", true); }

LANTERN_REGISTER(CentreMecanism_29) {
  LANTERN_FIELD(IsTube1);
  LANTERN_FIELD(IsTube2);
  LANTERN_FIELD(IsTube3);
  LANTERN_FIELD(IsFishOut);
  LANTERN_FIELD(IsFishWorking);
  LANTERN_FIELD(State);
  LANTERN_OP(SetTube1);
  LANTERN_OP(SetTube2);
  LANTERN_OP(SetTube3);
  LANTERN_OP(GetFishOut);
  LANTERN_OP(StartFishWorking);
  LANTERN_OP(GetMechOut);
  LANTERN_OP(SetGoldCup);
  LANTERN_OP(SetDome);
  LANTERN_OP(SetTubes);
  LANTERN_OP(StartWorking);
}

// These three raise one flag each and leave State alone. SetTubes is a separate call that writes
// stage 4 and does not look at the flags.
void CentreMecanism_29::SetTube1() { mirror(*this, IsTube1, "IsTube1", true); }
void CentreMecanism_29::SetTube2() { mirror(*this, IsTube2, "IsTube2", true); }
void CentreMecanism_29::SetTube3() { mirror(*this, IsTube3, "IsTube3", true); }
void CentreMecanism_29::GetFishOut() { mirror(*this, IsFishOut, "IsFishOut", true); }
void CentreMecanism_29::StartFishWorking() { mirror(*this, IsFishWorking, "IsFishWorking", true); }
// Five stages share one number and each call writes its own without a look at the current one:
// SetDome called at stage 4 takes State back to 3.
void CentreMecanism_29::GetMechOut() { mirror(*this, State, "State", 1); }
void CentreMecanism_29::SetGoldCup() { mirror(*this, State, "State", 2); }
void CentreMecanism_29::SetDome() { mirror(*this, State, "State", 3); }
void CentreMecanism_29::SetTubes() { mirror(*this, State, "State", 4); }
void CentreMecanism_29::StartWorking() { mirror(*this, State, "State", 5); }

LANTERN_REGISTER(BrokenBike_24) {
  LANTERN_FIELD(State);
  LANTERN_OP(OilOut);
  LANTERN_OP(HeatIce);
  LANTERN_OP(OilIn);
  LANTERN_OP(TakeLeg);
}

// OilOut, HeatIce, OilIn and TakeLeg give 1, 2, 3 and 4. The number keeps the latest step only,
// not which earlier ones were done.
void BrokenBike_24::OilOut() { mirror(*this, State, "State", 1); }
void BrokenBike_24::HeatIce() { mirror(*this, State, "State", 2); }
void BrokenBike_24::OilIn() { mirror(*this, State, "State", 3); }
void BrokenBike_24::TakeLeg() { mirror(*this, State, "State", 4); }

LANTERN_REGISTER(Bugs_27) {
  LANTERN_FIELD(State);
  LANTERN_OP(Fear);
  LANTERN_OP(OneGone);
  LANTERN_OP(OnDoor);
  LANTERN_OP(DoorAlone);
}

// A caller may jump straight to DoorAlone and its 4, since no method requires the stage before it.
void Bugs_27::Fear() { mirror(*this, State, "State", 1); }
void Bugs_27::OneGone() { mirror(*this, State, "State", 2); }
void Bugs_27::OnDoor() { mirror(*this, State, "State", 3); }
void Bugs_27::DoorAlone() { mirror(*this, State, "State", 4); }

LANTERN_REGISTER(BoothDoor_27) {
  LANTERN_FIELD(IsOpened);
  LANTERN_FIELD(IsLocked);
  LANTERN_OP(SetState);
  LANTERN_OP(SetLocker);
}

// IsLocked does not stop SetState: the two flags are independent here, so the caller or the
// animator has to link them.
void BoothDoor_27::SetState(bool state) { mirror(*this, IsOpened, "IsOpened", state); }
void BoothDoor_27::SetLocker() { mirror(*this, IsLocked, "IsLocked", true); }

LANTERN_REGISTER(EnergyField_27) {
  LANTERN_FIELD(IsOff);
  LANTERN_FIELD(State);
  LANTERN_OP(Disable);
  LANTERN_OP(SetBiggest);
  LANTERN_OP(SetBig);
  LANTERN_OP(SetSmall);
  LANTERN_OP(SetSmallest);
}

// Has its own flag, so the size in State survives switching the field off.
void EnergyField_27::Disable() { mirror(*this, IsOff, "IsOff", true); }
// The numbers run against the size: 0 is the biggest field and 3 the smallest.
void EnergyField_27::SetBiggest() { mirror(*this, State, "State", 0); }
void EnergyField_27::SetBig() { mirror(*this, State, "State", 1); }
void EnergyField_27::SetSmall() { mirror(*this, State, "State", 2); }
void EnergyField_27::SetSmallest() { mirror(*this, State, "State", 3); }

LANTERN_REGISTER(PuzzleInner_27) {
  LANTERN_FIELD(IsLocked);
  LANTERN_FIELD(InnerState);
  LANTERN_FIELD(_NoBug);
  LANTERN_FIELD(_HalfBug);
  LANTERN_FIELD(_FullBug);
  LANTERN_OP(Lock);
  LANTERN_OP(Unlock);
  LANTERN_OP(Empty);
  LANTERN_OP(NoBug);
  LANTERN_OP(HalfBug);
  LANTERN_OP(FullBug);
  LANTERN_OP(SetItem);
}

// Locking leaves the held item and InnerState alone, and hold() does not ask about the lock.
void PuzzleInner_27::Lock() { mirror(*this, IsLocked, "IsLocked", true); }
void PuzzleInner_27::Unlock() { mirror(*this, IsLocked, "IsLocked", false); }
// Item and number change together here, which keeps held_ in step with InnerState: 0 for nothing,
// 1 for _NoBug, 2 for _HalfBug, 3 for _FullBug. The item comes in by value, so moving it leaves
// the caller's field intact.
void PuzzleInner_27::hold(int rung, std::shared_ptr<Item> item) {
  held_ = std::move(item);
  mirror(*this, InnerState, "InnerState", rung);
}
void PuzzleInner_27::Empty() { hold(0, nullptr); }
void PuzzleInner_27::NoBug() { hold(1, _NoBug); }
void PuzzleInner_27::HalfBug() { hold(2, _HalfBug); }
void PuzzleInner_27::FullBug() { hold(3, _FullBug); }

void PuzzleInner_27::SetItem(std::shared_ptr<Item> newItem) {
  // Compares asset names instead of pointers, so a different object for the same asset still
  // matches. A null on either side is no match, which is why a null or unknown item ends in
  // Empty().
  const auto is = [&](const std::shared_ptr<Item>& own) { return newItem && own && Item::SameAssetName(newItem.get(), own.get()); };
  if (is(_NoBug)) NoBug();
  else if (is(_HalfBug)) HalfBug();
  else if (is(_FullBug)) FullBug();
  else Empty();
}

LANTERN_REGISTER(Bum2_25) {
  LANTERN_FIELD(ExtraAnim);
  LANTERN_OP(UpdateState);
}

// Nothing excludes the current value from the draw, so a call may leave ExtraAnim as it was.
void Bum2_25::UpdateState() { mirror(*this, ExtraAnim, "ExtraAnim", world().random().range(0, 2)); }

LANTERN_REGISTER(Pers_22) {
  LANTERN_FIELD(State);
  LANTERN_OP(RunRight);
  LANTERN_OP(RunAway);
}

// Both directions share State, so RunAway replaces the 1 of RunRight with 2.
void Pers_22::RunRight() { mirror(*this, State, "State", 1); }
void Pers_22::RunAway() { mirror(*this, State, "State", 2); }

LANTERN_REGISTER(BigBug_36) {
  LANTERN_FIELD(State);
  LANTERN_OP(SetDead);
  LANTERN_OP(RemoveTv);
}

// RemoveTv overwrites the 1 with 2, so code that wants to know whether the bug is dead must accept
// both numbers.
void BigBug_36::SetDead() { mirror(*this, State, "State", 1); }
void BigBug_36::RemoveTv() { mirror(*this, State, "State", 2); }

LANTERN_REGISTER(LampController_36) {
  LANTERN_FIELD(State);
  LANTERN_OP(SetState);
}

// Takes the number unchecked; setting the same one again writes the parameter once more.
void LampController_36::SetState(int newState) { mirror(*this, State, "State", newState); }

LANTERN_REGISTER(Lamp_37) {
  LANTERN_FIELD(State);
  LANTERN_OP(SetCrashed);
  LANTERN_OP(SetUsed);
}

// After SetUsed the number is 2 and no longer tells whether the lamp had crashed.
void Lamp_37::SetCrashed() { mirror(*this, State, "State", 1); }
void Lamp_37::SetUsed() { mirror(*this, State, "State", 2); }

LANTERN_REGISTER(Bum_37) {
  LANTERN_FIELD(State);
  LANTERN_OP(Wholed);
  LANTERN_OP(Sucked);
}

void Bum_37::Wholed() { mirror(*this, State, "State", 1); }
void Bum_37::Sucked() { mirror(*this, State, "State", 2); }

LANTERN_REGISTER(ButtonController_37) {
  LANTERN_FIELD(Button_1);
  LANTERN_FIELD(Button_2);
  LANTERN_FIELD(Button_3);
  LANTERN_FIELD(Button_4);
  LANTERN_FIELD(Button_5);
  LANTERN_OP(SetButton1);
  LANTERN_OP(SetButton2);
  LANTERN_OP(SetButton3);
  LANTERN_OP(SetButton4);
  LANTERN_OP(SetButton5);
}

// Five separate bools, so several buttons can be on together and setting one does not release
// another.
void ButtonController_37::SetButton1(bool state) { mirror(*this, Button_1, "Button_1", state); }
void ButtonController_37::SetButton2(bool state) { mirror(*this, Button_2, "Button_2", state); }
void ButtonController_37::SetButton3(bool state) { mirror(*this, Button_3, "Button_3", state); }
void ButtonController_37::SetButton4(bool state) { mirror(*this, Button_4, "Button_4", state); }
void ButtonController_37::SetButton5(bool state) { mirror(*this, Button_5, "Button_5", state); }

LANTERN_REGISTER(Octopus_37) {
  LANTERN_FIELD(IsAppear);
  LANTERN_FIELD(_LightOn);
  LANTERN_FIELD(_LightOff);
  LANTERN_OP(Appear);
  LANTERN_OP(LightOn);
  LANTERN_OP(LightOff);
}

// Looks for a colour filter once: first among this object's own components, then in the loaded
// scenes. LightOn and LightOff use whatever was found here.
void Octopus_37::start() {
  const auto take = [this](Component& c) {
    // Tests for the TintFilter interface, so a component of whatever class that implements it will
    // do.
    if (auto* f = dynamic_cast<TintFilter*>(&c)) {
      filter_ = f;
      // Refers to the same component as filter_ and must be set together with it, because tint()
      // checks this handle before it calls through filter_.
      filter_owner_.reset(&c);
      return false;
    }
    return true;
  };
  // take returns false on a hit, which leaves start at once; otherwise the wider search could
  // replace the object's own filter.
  for (auto& c : game_object()->components())
    if (!take(*c)) return;
  world().visit_components(false, take);
}

void Octopus_37::tint(Color c) {
  // Reported when a tint is asked for and not at start, so an object that never changes its light
  // gives no warning.
  if (!filter_owner_) {
    log::warning("Octopus_37 {0}: no colour filter on the object or in the loaded scenes", game_object()->name());
    return;
  }
  filter_->set_filter_color(c);
}

void Octopus_37::Appear() { mirror(*this, IsAppear, "IsAppear", true); }
void Octopus_37::LightOn() { tint(_LightOn); }
void Octopus_37::LightOff() { tint(_LightOff); }

LANTERN_REGISTER(Dam) {
  LANTERN_FIELD(Lever);
  LANTERN_FIELD(IsFalling);
  LANTERN_OP(SetLever);
  LANTERN_OP(Fall);
}

// The lever takes a number and can move either way, while Fall only sets its flag and does not
// look at the lever.
void Dam::SetLever(int newLever) { mirror(*this, Lever, "Lever", newLever); }
void Dam::Fall() { mirror(*this, IsFalling, "IsFalling", true); }

LANTERN_REGISTER(Puzzle_14) {
  LANTERN_FIELD(IsDoorOpened);
  LANTERN_FIELD(Thermometer);
  LANTERN_OP(SetDoor);
  LANTERN_OP(SetThermometer);
}

void Puzzle_14::SetDoor(bool state) {
  // The bool is written before the trigger, so a transition the trigger starts already sees the
  // new door position. The trigger is set on closing as well as on opening.
  mirror(*this, IsDoorOpened, "IsDoorOpened", state);
  set_trigger(*this, "IsDoorOpenedTrigger");
}
void Puzzle_14::SetThermometer(int state) { mirror(*this, Thermometer, "Thermometer", state); }

LANTERN_REGISTER(Mech_32) {
  LANTERN_FIELD(Gas);
  LANTERN_FIELD(Gold);
  LANTERN_FIELD(_Container);
  LANTERN_FIELD(_Drink);
  LANTERN_OP(SetGas);
  LANTERN_OP(SetGold);
  LANTERN_OP(WarnGold);
  LANTERN_OP(SuckGold);
  LANTERN_OP(AddContainer);
  LANTERN_OP(SetDrink);
}

void Mech_32::SetGas(bool value) { mirror(*this, Gas, "Gas", value); }
// Gold goes 1, 2, 3 for set, warned and sucked; calling SetGold again brings it back to 1.
void Mech_32::SetGold() { mirror(*this, Gold, "Gold", 1); }
void Mech_32::WarnGold() { mirror(*this, Gold, "Gold", 2); }
void Mech_32::SuckGold() { mirror(*this, Gold, "Gold", 3); }
// Switches on another object instead of writing a parameter. Only SetDrink can switch its object
// off again.
void Mech_32::AddContainer() {
  if (present(*this, _Container, "_Container")) _Container->set_active(true);
}
void Mech_32::SetDrink(bool state) {
  if (present(*this, _Drink, "_Drink")) _Drink->set_active(state);
}

LANTERN_REGISTER(Bum12) {
  LANTERN_FIELD(IsLeft);
  LANTERN_FIELD(StartRightBool);
  LANTERN_FIELD(IsCatted);
  LANTERN_OP(SetLeft);
  LANTERN_OP(SetRight);
  LANTERN_OP(StartRight);
  LANTERN_OP(SetCat);
}

void Bum12::SetLeft() {
  log::info(">>>> SET LEFT");
  mirror(*this, IsLeft, "IsLeft", true);
  // Both SetLeft and SetRight clear this flag, so after either call IsLeft alone gives the
  // direction.
  mirror(*this, StartRightBool, "StartRightBool", false);
}

void Bum12::SetRight() {
  log::info(">>>> SET RIGHT");
  mirror(*this, IsLeft, "IsLeft", false);
  mirror(*this, StartRightBool, "StartRightBool", false);
}

// The first call turns right but leaves StartRightBool alone; later ones go through SetRight,
// which clears it. With both fields true, the first call gives IsLeft false and StartRightBool
// true, the second gives false for both.
void Bum12::StartRight() {
  if (started_right_) {
    SetRight();
    return;
  }
  log::info(">>>> START RIGHT");
  mirror(*this, IsLeft, "IsLeft", false);
  // Only StartRight sets this mark, so earlier calls of SetLeft or SetRight do not use up the
  // first start.
  started_right_ = true;
}

void Bum12::SetCat() { mirror(*this, IsCatted, "IsCatted", true); }

LANTERN_REGISTER(Bug13) {
  LANTERN_FIELD(IsFeared);
  LANTERN_FIELD(IsTrapped);
  LANTERN_FIELD(IsGroveOpened);
  LANTERN_FIELD(_BugState);
  LANTERN_FIELD(bugTrappedAudio);
  LANTERN_OP(SetFear);
  LANTERN_OP(SetTrap);
  LANTERN_OP(CheckTrap);
  LANTERN_OP(TrappedAudio);
  LANTERN_OP(SetGrove);
}

void Bug13::start() { find_if_missing(*this, _BugState); }

void Bug13::SetFear(bool value) {
  mirror(*this, IsFeared, "IsFeared", value);
  // Written whether or not the bug is trapped, so "Trapped" is replaced by "Box" or "Out" until
  // CheckTrap runs again.
  if (present(*this, _BugState, "_BugState")) _BugState->SetValue(value ? "Box" : "Out");
}

// Raises the flag only. The shared state follows when CheckTrap is called, and the sound when
// TrappedAudio is.
void Bug13::SetTrap() { mirror(*this, IsTrapped, "IsTrapped", true); }

void Bug13::CheckTrap() {
  // The flag is tested first, so a bug that is not trapped causes no warning about a missing
  // state.
  if (IsTrapped && present(*this, _BugState, "_BugState")) _BugState->SetValue("Trapped");
}

void Bug13::TrappedAudio() {
  if (!IsTrapped) return;
  auto* source = game_object()->get_component<SoundSource>();
  if (!source || !bugTrappedAudio) {
    // One warning covers both cases; if source and clip are both missing, it names the source.
    log::warning("Bug13 {0}: {1} is not set", game_object()->name(), source ? "bugTrappedAudio" : "the sound source");
    return;
  }
  // The clip goes in before play(), which would otherwise start whatever clip the source had.
  source->set_clip(bugTrappedAudio);
  source->play();
}

void Bug13::SetGrove(bool value) { mirror(*this, IsGroveOpened, "IsGroveOpened", value); }

LANTERN_REGISTER(Bug_18) {
  LANTERN_FIELD(_BugState);
  LANTERN_FIELD(_Light);
  LANTERN_OP(Gone);
  LANTERN_OP(CloseLight);
}

void Bug_18::start() {
  find_if_missing(*this, _BugState);
  find_if_missing(*this, _Light);
}

void Bug_18::Gone() {
  if (present(*this, _BugState, "_BugState")) _BugState->SetValue("Gone");
}

void Bug_18::CloseLight() {
  // Acts on _Light directly, so no parameter of this object changes.
  if (present(*this, _Light, "_Light")) _Light->play("Closed");
}

// ---- State toggles ----

LANTERN_REGISTER(Scene_14_Button) {
  LANTERN_FIELD(state);
  LANTERN_FIELD(openState);
  LANTERN_FIELD(closeState);
  LANTERN_OP(ChangeState);
}

// The search goes by type and cannot tell one State from another, so a level with several needs
// the field filled in.
void Scene_14_Button::start() { find_if_missing(*this, state); }

void Scene_14_Button::ChangeState() {
  // Whatever is not openState leads to openState: with "A" as open and "B" as closed, an
  // unexpected "C" becomes "A", and the next call gives "B".
  if (present(*this, state, "state")) state->SetValue(state->Value() == openState ? closeState : openState);
}

LANTERN_REGISTER(Floor) {
  LANTERN_FIELD(_Electro);
  LANTERN_FIELD(_FloorState);
  LANTERN_FIELD(_FloorSaver);
  LANTERN_OP(SwitchState);
}

void Floor::start() {
  find_if_missing(*this, _Electro);
  find_if_missing(*this, _FloorState);
  // No saver is borrowed: it would overwrite another object's condition.
}

void Floor::SwitchState() {
  // Stops at the first missing handle, so a call gives one warning at most here and changes
  // nothing.
  if (!present(*this, _Electro, "_Electro") || !present(*this, _FloorState, "_FloorState")) return;
  // Without power the switch is ignored silently, and the floor keeps its value.
  if (_Electro->Value() != "On") return;
  // Only "Off" leads to "On"; any other value, a default included, is treated as on and becomes
  // "Off".
  const std::string v = _FloorState->Value() == "Off" ? "On" : "Off";
  _FloorState->SetValue(v);
  // Checked after the floor has switched, so a missing saver costs a warning but not the switch
  // itself.
  if (present(*this, _FloorSaver, "_FloorSaver")) _FloorSaver->SetState(v);
}

LANTERN_REGISTER(WaterCheck_14) {
  LANTERN_FIELD(_WaterState);
  LANTERN_FIELD(_Percents);
  LANTERN_OP(Check);
}

void WaterCheck_14::start() { find_if_missing(*this, _WaterState); }

void WaterCheck_14::Check() {
  // Only "Down" lets the check go on, so once the value is "Water Gone" further calls do nothing.
  if (!present(*this, _WaterState, "_WaterState") || _WaterState->Value() != "Down") return;
  // _Percents works as the chance that the water stays: with 30, a roll of 29 keeps it and a roll
  // of 30 or more sets "Water Gone".
  if (world().random().range(0, 100) >= _Percents) _WaterState->SetValue("Water Gone");
}

LANTERN_REGISTER(KettlePreparation) {
  LANTERN_FIELD(_PlateState);
  LANTERN_FIELD(_KettleState);
  LANTERN_OP(WaitForKettle);
}

void KettlePreparation::start() {
  find_if_missing(*this, _PlateState);
  find_if_missing(*this, _KettleState);
}

void KettlePreparation::WaitForKettle() {
  // Reported here because the waiting condition below says nothing about a missing state; it would
  // just stay false.
  if (!present(*this, _PlateState, "_PlateState") || !present(*this, _KettleState, "_KettleState")) return;
  // Local copies let the condition capture the two handles by value instead of this, so changing
  // the fields later does not affect a wait that is already running.
  Handle<State> plate_h = _PlateState, kettle_h = _KettleState;
  StartWaiting([plate_h, kettle_h] {
    // Both values must hold at the same moment. The handles are tested again on every check,
    // before they are used, in case one has become empty during the wait.
    return plate_h && kettle_h && plate_h->Value() == "On" && kettle_h->Value() == "With Koffee";
  });
}

}  // namespace lantern
