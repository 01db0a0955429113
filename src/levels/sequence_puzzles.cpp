/*
 * Runs three close-up puzzles. In the door row a move turns the door at the current index, steps
 * the index, shows the next lamp and rewrites the door state as "Opened" or "Closed". The figure
 * turns its parts on request, and its update fires the events once all three parts face right. The
 * buttons carry flags set by name, and the update polls these flags until a rule of the states
 * checker matches, or sends the buttons back for another round when all are waiting.
 */
#include "levels/sequence_puzzles.h"

#include <algorithm>

#include "levels/level_links.h"
#include "platform/engine/game_object.h"
#include "platform/store/log.h"
#include "progress/states.h"

namespace lantern {

LANTERN_REGISTER(PuzzleLights_27) {
  LANTERN_FIELD(ActiveLamp);
  LANTERN_OP(SetLamp);
}

LANTERN_REGISTER(PuzzleDoor_27) {
  LANTERN_FIELD(State);
  LANTERN_FIELD(_CorrectState);
  LANTERN_OP(MoveRight);
  LANTERN_OP(MoveLeft);
  LANTERN_OP(Reset);
  LANTERN_OP(Open);
}

LANTERN_REGISTER(Puzzle_27) {
  LANTERN_FIELD(_DoorState);
  LANTERN_FIELD(_Light);
  LANTERN_FIELD(_Doors);
  LANTERN_FIELD(_doorIndex);
  LANTERN_OP(DoorRight);
  LANTERN_OP(DoorLeft);
  LANTERN_OP(Reset);
  LANTERN_OP(SetDoorsOpen);
  LANTERN_OP(CheckDoors);
}

LANTERN_REGISTER(Puzzle12) {
  LANTERN_FIELD(Telo);
  LANTERN_FIELD(Golova);
  LANTERN_FIELD(Korona);
  LANTERN_FIELD(IsArrow_1);
  LANTERN_FIELD(IsArrow_2);
  LANTERN_FIELD(IsArrow_3);
  LANTERN_FIELD(IsSword);
  LANTERN_FIELD(_arrow1);
  LANTERN_FIELD(_arrow3);
  LANTERN_FIELD(_arrow13);
  LANTERN_FIELD(_noArrow);
  LANTERN_FIELD(soled);
  LANTERN_FIELD(isSolved);
  LANTERN_OP(TryMoveBody);
  LANTERN_OP(TryMoveHead);
  LANTERN_OP(TryMoveCrown);
  LANTERN_OP(SwitchArrow1);
  LANTERN_OP(SwitchArrow2);
  LANTERN_OP(SwitchArrow3);
  LANTERN_OP(SwitchSword);
}

LANTERN_REGISTER(PuzzleButton_31) {
  LANTERN_FIELD(_Name);
  LANTERN_FIELD(_IsClicked);
  LANTERN_FIELD(_IsRefreshed);
  LANTERN_FIELD(_IsReady);
  LANTERN_FIELD(_IsWaiting);
  LANTERN_OP(SetWaiting);
  LANTERN_OP(SetClicked);
  LANTERN_OP(SetReady);
  LANTERN_OP(Refresh);
}

LANTERN_REGISTER(Puzzle_31) {
  LANTERN_FIELD(_Buttons);
  LANTERN_FIELD(IsCharged);
  LANTERN_FIELD(IsAppeared);
  LANTERN_FIELD(_StatesChecker);
  LANTERN_OP(ClickButton);
  LANTERN_OP(SetReadyButton);
  LANTERN_OP(UnSetReadyButton);
  LANTERN_OP(StartWainitgButton);
  LANTERN_OP(RefreshButton);
  LANTERN_OP(RefreshButtons);
  LANTERN_OP(Charge);
  LANTERN_OP(Appear);
  LANTERN_OP(Disappear);
}

// ---- Door row ----

void PuzzleLights_27::SetLamp(int newLamp) {
  ActiveLamp = newLamp;
  set_param(*this, "ActiveLamp", newLamp);
}

// Hands the starting position to the animator, which would otherwise hear of it only at the next
// move.
void PuzzleDoor_27::start() { set_param(*this, "State", State); }

void PuzzleDoor_27::set(int state) {
  State = state;
  set_param(*this, "State", state);
}

void PuzzleDoor_27::MoveRight() { set(1); }
void PuzzleDoor_27::MoveLeft() { set(-1); }
void PuzzleDoor_27::Reset() { set(0); }
void PuzzleDoor_27::Open() { set(_CorrectState); }

void Puzzle_27::start() {
  find_if_missing(*this, _DoorState);
  find_if_missing(*this, _Light);
  show_lamp();
}

void Puzzle_27::show_lamp() {
  // Lamps count from 1: index 0 shows lamp 1, and after the last of four doors the number is 5.
  if (present(*this, _Light, "_Light")) _Light->SetLamp(_doorIndex + 1);
}

void Puzzle_27::move(bool right) {
  // The index can be set from outside, so both ends are checked before it is used. At the door
  // count further moves are ignored.
  if (_doorIndex >= static_cast<int>(_Doors.size()) || _doorIndex < 0) return;
  // An empty handle is passed over but still uses up its move, just as CheckDoors counts a missing
  // door as correct.
  if (PuzzleDoor_27* door = _Doors[_doorIndex].get()) right ? door->MoveRight() : door->MoveLeft();
  ++_doorIndex;
  show_lamp();
  CheckDoors();
}

void Puzzle_27::DoorRight() { move(true); }
void Puzzle_27::DoorLeft() { move(false); }

// Runs after every move, not just the last: with targets 1, -1, 1 the row reads "Closed" after
// right and left, and "Opened" after the third move, right. A door with target 0 is correct before
// it is touched.
void Puzzle_27::CheckDoors() {
  const bool open = std::all_of(_Doors.begin(), _Doors.end(), [](const Handle<PuzzleDoor_27>& d) { return !d || d->IsCorrect(); });
  if (present(*this, _DoorState, "_DoorState")) _DoorState->SetValue(open ? "Opened" : "Closed");
}

void Puzzle_27::Reset() {
  for (auto& d : _Doors)
    if (d) d->Reset();
  // Doors and index go back first, because the lamp and the door state are worked out from them.
  _doorIndex = 0;
  show_lamp();
  CheckDoors();
}

void Puzzle_27::SetDoorsOpen() {
  for (auto& d : _Doors)
    if (d) d->Open();
  _doorIndex = static_cast<int>(_Doors.size());
  show_lamp();
  // Without this the restored row stands open while its state still reads
  // its default, and the level's checkers would see it closed.
  CheckDoors();
}

// ---- Figure with arrows ----

void Puzzle12::start() {
  // Parameters and poses are sent from the fields, so the picture starts in agreement with what
  // attempt() and update() read.
  set_param(*this, "IsArrow_1", IsArrow_1);
  set_param(*this, "IsArrow_2", IsArrow_2);
  set_param(*this, "IsArrow_3", IsArrow_3);
  set_param(*this, "IsSword", IsSword);
  play_state(*this, std::string("Telo ") + (Telo ? "Right" : "Left"));
  play_state(*this, std::string("Golova ") + (Golova ? "Right" : "Left"));
  play_state(*this, std::string("Korona ") + (Korona ? "Right" : "Left"));
}

// Plays the turn away from the current pose in either case, but flips the field only when nothing
// holds the part. With Telo false and the sword still in, "Telo Right Start" plays and Telo stays
// false, so the next try plays the same state.
void Puzzle12::attempt(const char* part, bool& pose, bool free, const char* suffix) {
  if (isSolved) return;
  play_state(*this, std::string(part) + (pose ? "Left" : "Right") + suffix);
  if (free) pose = !pose;
}

// The body is held by arrows 1 and 3 and the sword, the head by arrow 2 alone.
void Puzzle12::TryMoveBody() { attempt("Telo ", Telo, !IsArrow_1 && !IsArrow_3 && !IsSword, " Start"); }
void Puzzle12::TryMoveHead() { attempt("Golova ", Golova, !IsArrow_2, " Start"); }
void Puzzle12::TryMoveCrown() { attempt("Korona ", Korona, true, ""); }

// Toggles instead of setting, so a second call puts the piece back.
void Puzzle12::flip(bool& field, const char* param) {
  if (isSolved) return;
  field = !field;
  set_param(*this, param, field);
}

void Puzzle12::SwitchArrow1() { flip(IsArrow_1, "IsArrow_1"); }
void Puzzle12::SwitchArrow2() { flip(IsArrow_2, "IsArrow_2"); }
void Puzzle12::SwitchArrow3() { flip(IsArrow_3, "IsArrow_3"); }
void Puzzle12::SwitchSword() { flip(IsSword, "IsSword"); }

void Puzzle12::update() {
  if (isSolved || !Telo || !Golova || !Korona) return;
  // Set before the events fire, so a handler that calls a move or a switch is refused and the next
  // update returns early.
  isSolved = true;
  soled.invoke();
  set_param(*this, "Solved", true);
  // Arrows 1 and 3 can be switched back in after the body has turned. The pair is tested first, or
  // _arrow1 would win when both are in.
  if (IsArrow_1 && IsArrow_3) _arrow13.invoke();
  else if (IsArrow_1) _arrow1.invoke();
  else if (IsArrow_3) _arrow3.invoke();
  else _noArrow.invoke();
}

// ---- Timed buttons ----

void PuzzleButton_31::SetWaiting() { _IsWaiting = true; }

// Clicked and refreshed change together as opposites, here and in Refresh.
void PuzzleButton_31::SetClicked() {
  _IsClicked = true;
  _IsRefreshed = false;
}

void PuzzleButton_31::SetReady(bool ready) { _IsReady = ready; }

void PuzzleButton_31::Refresh() {
  _IsClicked = false;
  _IsRefreshed = true;
  _IsReady = false;
  _IsWaiting = false;
}

void Puzzle_31::start() {
  // Only its own: another object's checker would raise that object's reactions.
  if (!_StatesChecker) _StatesChecker.reset(game_object()->get_component<StatesChecker>());
  present(*this, _StatesChecker, "_StatesChecker");
}

// The first button with the name wins, so names must be unique. An unknown name logs an error and
// gives null.
PuzzleButton_31* Puzzle_31::button(const std::string& name) {
  for (auto& b : _Buttons)
    if (b && b->Name() == name) return b.get();
  refuse(*this, "no button named \"" + name + "\"");
  return nullptr;
}

void Puzzle_31::ClickButton(std::string buttonName) {
  log::info("{0}", buttonName);
  PuzzleButton_31* b = button(buttonName);
  // A second click is ignored until the button has been refreshed.
  if (!b || !b->IsRefreshed()) return;
  b->SetClicked();
  play_state(*this, b->Name() + " Click");
}

void Puzzle_31::SetReadyButton(std::string buttonName) {
  if (PuzzleButton_31* b = button(buttonName)) b->SetReady(true);
}

void Puzzle_31::UnSetReadyButton(std::string buttonName) {
  if (PuzzleButton_31* b = button(buttonName)) b->SetReady(false);
}

void Puzzle_31::StartWainitgButton(std::string buttonName) {
  if (PuzzleButton_31* b = button(buttonName)) b->SetWaiting();
}

void Puzzle_31::RefreshButton(std::string buttonName) {
  PuzzleButton_31* b = button(buttonName);
  // A button that was not clicked keeps its ready and waiting flags too.
  if (!b || !b->IsClicked()) return;
  b->Refresh();
  play_state(*this, b->Name() + " Refresh");
}

void Puzzle_31::RefreshButtons() {
  for (auto& b : _Buttons)
    if (b) RefreshButton(b->Name());
}

void Puzzle_31::Charge() {
  IsCharged = true;
  set_param(*this, "IsCharged", true);
}

void Puzzle_31::Appear() {
  IsAppeared = true;
  set_param(*this, "IsAppeared", true);
}

void Puzzle_31::Disappear() {
  IsAppeared = false;
  set_param(*this, "IsAppeared", false);
}

bool Puzzle_31::all(bool (PuzzleButton_31::*flag)() const) const {
  // all_of is true for an empty list, so that case is ruled out first. An unset handle also makes
  // the answer false.
  return !_Buttons.empty() &&
         std::all_of(_Buttons.begin(), _Buttons.end(), [flag](const Handle<PuzzleButton_31>& b) { return b && ((*b).*flag)(); });
}

void Puzzle_31::update() {
  if (!checking_) return;
  if (all(&PuzzleButton_31::IsReady)) {
    // Without a matching rule the check goes on: the buttons may still be
    // refreshed and tried again.
    const StatesMatch match = _StatesChecker ? _StatesChecker->GetValues(nullptr) : StatesMatch{};
    if (match.event) {
      // Cleared before the event runs, so later updates do nothing more.
      checking_ = false;
      match.event->invoke();
      return;
    }
  }
  // Also reached when all buttons are ready but no rule matched.
  if (all(&PuzzleButton_31::IsWaiting)) RefreshButtons();
}

}  // namespace lantern
