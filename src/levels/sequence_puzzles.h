/*
 * Declares three puzzles and the parts they drive. The door row holds handles to its doors and one
 * lamp object and reports through a State. The figure keeps its poses and stuck pieces as bools
 * and reports through events. The button puzzle looks up its buttons by name and reads their flags
 * at every update. Progress sits in public fields, apart from the private checking_.
 */
#pragma once
// Close-up puzzles solved by the order of moves: the row of sliding doors set
// one after another, the figure whose parts turn once the arrows are out, and
// the buttons whose timing their own animations drive.
#include <string>
#include <vector>

#include "cutscenes/animator_helpers.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class State;
class StatesChecker;

class PuzzleLights_27 : public AnimatorObject {
  LANTERN_TYPE(PuzzleLights_27, AnimatorObject)

 public:
  int ActiveLamp = 0;
  void SetLamp(int newLamp);
};

class PuzzleDoor_27 : public AnimatorObject {
  LANTERN_TYPE(PuzzleDoor_27, AnimatorObject)

 public:
  int State = 0;  // -1 left, 0 middle, 1 right
  // With the default 0 a door counts as correct before any move.
  int _CorrectState = 0;

  bool IsCorrect() const { return State == _CorrectState; }
  void MoveRight();
  void MoveLeft();
  void Reset();
  void Open();

  void start() override;

 private:
  void set(int state);
};

class Puzzle_27 : public Component {
  LANTERN_TYPE(Puzzle_27, Component)

 public:
  Handle<lantern::State> _DoorState;
  Handle<PuzzleLights_27> _Light;
  std::vector<Handle<PuzzleDoor_27>> _Doors;
  // The next door to move, from 0 up to the number of doors; the upper end means the row has no
  // moves left.
  int _doorIndex = 0;

  int _DoorIndex() const { return _doorIndex; }
  // Stores the number alone; the lamp follows when show_lamp next runs.
  void _DoorIndex(int v) { _doorIndex = v; }

  void DoorRight();
  void DoorLeft();
  void Reset();
  // Restore: every door at its target, the row finished.
  void SetDoorsOpen();
  void CheckDoors();

  void start() override;

 private:
  void move(bool right);
  void show_lamp();
};

class Puzzle12 : public AnimatorObject {
  LANTERN_TYPE(Puzzle12, AnimatorObject)

 public:
  // false: turned left.
  bool Telo = false;
  bool Golova = false;
  bool Korona = false;
  // true: stuck in the figure.
  bool IsArrow_1 = true;
  bool IsArrow_2 = true;
  bool IsArrow_3 = true;
  bool IsSword = true;
  // One of these four fires after soled, chosen by whether arrows 1 and 3 are in the figure at
  // that moment.
  Event _arrow1;
  Event _arrow3;
  Event _arrow13;
  Event _noArrow;
  Event soled;
  // Once true, moves and switches are ignored and update does nothing.
  bool isSolved = false;

  void TryMoveBody();
  void TryMoveHead();
  void TryMoveCrown();
  void SwitchArrow1();
  void SwitchArrow2();
  void SwitchArrow3();
  void SwitchSword();

  void start() override;
  void update() override;

 private:
  void attempt(const char* part, bool& pose, bool free, const char* suffix);
  void flip(bool& field, const char* param);
};

// Only carries flags; Puzzle_31 decides when a click counts and what the flags lead to.
class PuzzleButton_31 : public Component {
  LANTERN_TYPE(PuzzleButton_31, Component)

 public:
  std::string _Name;
  bool _IsClicked = false;
  // Starts true so that the first click is accepted.
  bool _IsRefreshed = true;
  bool _IsReady = false;
  bool _IsWaiting = false;

  const std::string& Name() const { return _Name; }
  bool IsClicked() const { return _IsClicked; }
  bool IsRefreshed() const { return _IsRefreshed; }
  bool IsReady() const { return _IsReady; }
  bool IsWaiting() const { return _IsWaiting; }
  void SetWaiting();
  void SetClicked();
  void SetReady(bool ready);
  void Refresh();
};

class Puzzle_31 : public AnimatorObject {
  LANTERN_TYPE(Puzzle_31, AnimatorObject)

 public:
  std::vector<Handle<PuzzleButton_31>> _Buttons;
  bool IsCharged = false;
  bool IsAppeared = false;
  Handle<StatesChecker> _StatesChecker;

  void ClickButton(std::string buttonName);
  void SetReadyButton(std::string buttonName);
  void UnSetReadyButton(std::string buttonName);
  void StartWainitgButton(std::string buttonName);
  void RefreshButton(std::string buttonName);
  void RefreshButtons();
  void Charge();
  void Appear();
  void Disappear();

  void start() override;
  void update() override;

 private:
  PuzzleButton_31* button(const std::string& name);
  // Takes a getter of the button, so one test serves both ready and waiting.
  bool all(bool (PuzzleButton_31::*flag)() const) const;
  // Turns false when a matching rule's event is about to fire, which ends the polling.
  bool checking_ = true;
};

}  // namespace lantern
