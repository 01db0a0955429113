#pragma once
// Level objects whose script only turns story steps into parameters of their
// own state machine: each operation sets a field and the parameter of the same
// name, and the animation content does the rest. Integer parameters such as
// "State" are ladders: an operation moves to one fixed rung, the last call
// wins. Restores call the same operations, so each is idempotent. Last, the
// plain toggles that work on State values.
#include <memory>

#include "core/event_components.h"
#include "cutscenes/animator_helpers.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

class Item;
class ObjectProgressManager;
class SoundClip;
class State;
class TintFilter;

// Writes parameters only, keeps no fields.
class Mech : public AnimatorObject {
  LANTERN_TYPE(Mech, AnimatorObject)

 public:
  void Brake();
  void Fix();
  void OpenDoor();
  void CloseDoor();
  void SetWire();
  void SetTube();
  void AllDoneEvent();
  void CompressorOff(bool status);
  // "IsWasOpened" a frame later.
  void SetWasOpened();

 private:
  Routine was_opened();
};

class Plate_16 : public AnimatorObject {
  LANTERN_TYPE(Plate_16, AnimatorObject)

 public:
  bool IsOn = false;
  bool IsKettle = false;
  bool IsKettleReady = false;
  void SetState(bool newState);
  void SwitchState();
  void SetKettle();
  void SetKettleReady();
};

class Termometer_18 : public AnimatorObject {
  LANTERN_TYPE(Termometer_18, AnimatorObject)

 public:
  bool IsBroken = false;
  bool IsTaken = false;
  bool IsBooted = false;
  void SetBroken();
  void SetTaken();
  void SetBooted();
};

class Batiskaf_16 : public AnimatorObject {
  LANTERN_TYPE(Batiskaf_16, AnimatorObject)

 public:
  bool IsPulled = false;
  bool IsRoped = false;
  bool IsOpened = false;
  void Pull();
  void SetRope();
  void Open();
};

class LampLocker_34 : public AnimatorObject {
  LANTERN_TYPE(LampLocker_34, AnimatorObject)

 public:
  bool IsOpened = false;
  bool IsLamped = false;
  void OpenDoor();
  void CloseDoor();
  void SetLamp();
};

class Mech_14 : public AnimatorObject {
  LANTERN_TYPE(Mech_14, AnimatorObject)

 public:
  int LightState = 0;
  bool IsDoorOpened = false;
  bool WaterOut = false;
  void SetLightState(int value);
  void SetDoor(bool state);
  void SetWater(bool state);
};

class Scene_20 : public AnimatorObject {
  LANTERN_TYPE(Scene_20, AnimatorObject)

 public:
  int CageState = 0;
  bool IsBeastOut = false;
  int PortalState = 0;
  void PumpCage();
  void RemoveBeast();
  void PutPortal();
  void EnablePortal();
};

class Scene_22 : public AnimatorObject {
  LANTERN_TYPE(Scene_22, AnimatorObject)

 public:
  bool IsDownDoorOpen = false;
  void OpenDoor();
};

// Writes parameters only, keeps no fields.
class Scene_32 : public AnimatorObject {
  LANTERN_TYPE(Scene_32, AnimatorObject)

 public:
  void AddLight();
  void SetBox(bool state);
  void SetPortal(bool state);
};

class Scene_33 : public AnimatorObject {
  LANTERN_TYPE(Scene_33, AnimatorObject)

 public:
  bool IsFloor1 = false;
  bool IsFloor2 = false;
  int BoxState = 0;
  int CarriageState = 0;
  void FallFloor1();
  void FallFloor2();
  void BoxUp();
  void BoxDown();
  void BoxLeft();
  void BoxCharge();
  void BoxShoot();
  void BoxCut();
  void CarriageHarpoon();
  void CarriageShoot();
};

class Scene_36 : public AnimatorObject {
  LANTERN_TYPE(Scene_36, AnimatorObject)

 public:
  int Mex = 0;
  bool IsLockerReady = false;
  bool IsAkumMoved = false;
  void StablelizeMex();
  void FixMex();
  void MoveLocker();
  void MoveAkum();
};

class Light_31 : public AnimatorObject {
  LANTERN_TYPE(Light_31, AnimatorObject)

 public:
  bool IsDown = false;
  bool IsLamp = false;
  void SwitchPosition();
  void SetPos(bool pos);
  void SetLamp();
  void start() override;
};

class BossBeast_21 : public AnimatorObject {
  LANTERN_TYPE(BossBeast_21, AnimatorObject)

 public:
  bool IsCup = true;
  bool IsCoffee = true;
  int Fish = 0;
  void SetCup(bool state);
  void GiveKoffee();
  void FishOut();
  void FishAlive();
};

class DoubleCoffin_29 : public AnimatorObject {
  LANTERN_TYPE(DoubleCoffin_29, AnimatorObject)

 public:
  bool IsOpenA = false;
  bool IsOpenB = false;
  void OpenA();
  void CloseA();
  void OpenB();
  void CloseB();
};

class ItemsCoffin_29 : public AnimatorObject {
  LANTERN_TYPE(ItemsCoffin_29, AnimatorObject)

 public:
  bool IsDoorOpened = false;
  int State = 0;
  void OpenDoor();
  void SetDoubleDoor();
};

class MechCoffin_29 : public AnimatorObject {
  LANTERN_TYPE(MechCoffin_29, AnimatorObject)

 public:
  int State = 0;
  bool IsTubed = false;
  void Open();
  void GetOut();
  void StartWork();
  void SetTube();
};

class CentreMecanism_29 : public AnimatorObject {
  LANTERN_TYPE(CentreMecanism_29, AnimatorObject)

 public:
  // Latches: nothing sets them back.
  bool IsTube1 = false;
  bool IsTube2 = false;
  bool IsTube3 = false;
  bool IsFishOut = false;
  bool IsFishWorking = false;
  // The ladder; it enforces no order.
  int State = 0;
  void SetTube1();
  void SetTube2();
  void SetTube3();
  void GetFishOut();
  void StartFishWorking();
  void GetMechOut();
  void SetGoldCup();
  void SetDome();
  void SetTubes();
  void StartWorking();
};

class BrokenBike_24 : public AnimatorObject {
  LANTERN_TYPE(BrokenBike_24, AnimatorObject)

 public:
  int State = 0;
  void OilOut();
  void HeatIce();
  void OilIn();
  void TakeLeg();
};

class Bugs_27 : public AnimatorObject {
  LANTERN_TYPE(Bugs_27, AnimatorObject)

 public:
  int State = 0;
  void Fear();
  void OneGone();
  void OnDoor();
  void DoorAlone();
};

class BoothDoor_27 : public AnimatorObject {
  LANTERN_TYPE(BoothDoor_27, AnimatorObject)

 public:
  bool IsOpened = false;
  bool IsLocked = false;
  void SetState(bool state);
  void SetLocker();
};

class EnergyField_27 : public AnimatorObject {
  LANTERN_TYPE(EnergyField_27, AnimatorObject)

 public:
  bool IsOff = false;
  int State = 0;
  void Disable();
  void SetBiggest();
  void SetBig();
  void SetSmall();
  void SetSmallest();
};

// An item slot: "InnerState" names which of its three items it holds.
class PuzzleInner_27 : public AnimatorObject {
  LANTERN_TYPE(PuzzleInner_27, AnimatorObject)

 public:
  bool IsLocked = true;
  int InnerState = 0;
  std::shared_ptr<Item> _NoBug;
  std::shared_ptr<Item> _HalfBug;
  std::shared_ptr<Item> _FullBug;

  const std::shared_ptr<Item>& PuttedItem() const { return held_; }
  void Lock();
  void Unlock();
  void Empty();
  void NoBug();
  void HalfBug();
  void FullBug();
  // Any other item (or none) empties the slot.
  void SetItem(std::shared_ptr<Item> newItem);

 private:
  void hold(int rung, std::shared_ptr<Item> item);
  std::shared_ptr<Item> held_;
};

class Bum2_25 : public AnimatorObject {
  LANTERN_TYPE(Bum2_25, AnimatorObject)

 public:
  int ExtraAnim = 0;
  // An idle variant, 0 or 1, from the world's seeded random source.
  void UpdateState();
};

class Pers_22 : public AnimatorObject {
  LANTERN_TYPE(Pers_22, AnimatorObject)

 public:
  int State = 0;
  void RunRight();
  void RunAway();
};

class BigBug_36 : public AnimatorObject {
  LANTERN_TYPE(BigBug_36, AnimatorObject)

 public:
  int State = 0;
  void SetDead();
  void RemoveTv();
};

class LampController_36 : public AnimatorObject {
  LANTERN_TYPE(LampController_36, AnimatorObject)

 public:
  int State = 0;
  void SetState(int newState);
};

class Lamp_37 : public AnimatorObject {
  LANTERN_TYPE(Lamp_37, AnimatorObject)

 public:
  int State = 0;
  void SetCrashed();
  void SetUsed();
};

class Bum_37 : public AnimatorObject {
  LANTERN_TYPE(Bum_37, AnimatorObject)

 public:
  int State = 0;
  void Wholed();
  void Sucked();
};

class ButtonController_37 : public AnimatorObject {
  LANTERN_TYPE(ButtonController_37, AnimatorObject)

 public:
  bool Button_1 = false;
  bool Button_2 = false;
  bool Button_3 = false;
  bool Button_4 = false;
  bool Button_5 = false;
  void SetButton1(bool state);
  void SetButton2(bool state);
  void SetButton3(bool state);
  void SetButton4(bool state);
  void SetButton5(bool state);
};

class Octopus_37 : public AnimatorObject {
  LANTERN_TYPE(Octopus_37, AnimatorObject)

 public:
  bool IsAppear = false;
  Color _LightOn;
  Color _LightOff;
  void Appear();
  void LightOn();
  void LightOff();
  // The colour filter on the same object, else the first in the loaded scenes.
  void start() override;

 private:
  void tint(Color c);
  TintFilter* filter_ = nullptr;
  Handle<Component> filter_owner_;  // the filter's component, so a destroyed one is not used
};

class Dam : public AnimatorObject {
  LANTERN_TYPE(Dam, AnimatorObject)

 public:
  int Lever = 0;
  bool IsFalling = false;
  void SetLever(int newLever);
  void Fall();
};

class Puzzle_14 : public AnimatorObject {
  LANTERN_TYPE(Puzzle_14, AnimatorObject)

 public:
  bool IsDoorOpened = false;
  int Thermometer = 0;
  void SetDoor(bool state);
  void SetThermometer(int state);
};

class Mech_32 : public AnimatorObject {
  LANTERN_TYPE(Mech_32, AnimatorObject)

 public:
  bool Gas = false;
  int Gold = 0;
  Handle<GameObject> _Container;
  Handle<GameObject> _Drink;
  void SetGas(bool value);
  void SetGold();
  void WarnGold();
  void SuckGold();
  void AddContainer();
  void SetDrink(bool state);
};

class Bum12 : public AnimatorObject {
  LANTERN_TYPE(Bum12, AnimatorObject)

 public:
  bool IsLeft = true;
  bool StartRightBool = false;
  bool IsCatted = false;
  void SetLeft();
  void SetRight();
  // The first call starts the walk right; later ones act as SetRight.
  void StartRight();
  void SetCat();

 private:
  bool started_right_ = false;
};

class Bug13 : public AnimatorObject {
  LANTERN_TYPE(Bug13, AnimatorObject)

 public:
  bool IsFeared = false;
  bool IsTrapped = false;
  bool IsGroveOpened = false;
  Handle<State> _BugState;
  std::shared_ptr<SoundClip> bugTrappedAudio;
  void SetFear(bool value);
  void SetTrap();
  void CheckTrap();
  // Through the sound source on the same object.
  void TrappedAudio();
  void SetGrove(bool value);
  void start() override;
};

class Bug_18 : public Component {
  LANTERN_TYPE(Bug_18, Component)

 public:
  Handle<State> _BugState;
  Handle<StateMachine> _Light;
  void Gone();
  void CloseLight();
  void start() override;
};

class Scene_14_Button : public Component {
  LANTERN_TYPE(Scene_14_Button, Component)

 public:
  Handle<State> state;
  std::string openState;
  std::string closeState;
  void ChangeState();
  void start() override;
};

// Switches only under power.
class Floor : public Component {
  LANTERN_TYPE(Floor, Component)

 public:
  Handle<State> _Electro;
  Handle<State> _FloorState;
  Handle<ObjectProgressManager> _FloorSaver;
  void SwitchState();
  void start() override;
};

// The water is gone with a chance of (100 - _Percents) % per check.
class WaterCheck_14 : public Component {
  LANTERN_TYPE(WaterCheck_14, Component)

 public:
  Handle<State> _WaterState;
  int _Percents = 0;
  void Check();
  void start() override;
};

// Waits for the plate to be on with the kettle full of coffee.
class KettlePreparation : public WaitingEvent {
  LANTERN_TYPE(KettlePreparation, WaitingEvent)

 public:
  Handle<State> _PlateState;
  Handle<State> _KettleState;
  void WaitForKettle();
  void start() override;
};

}  // namespace lantern
