/*
 * Turns clicks on buttons, swords and dials into small settings, shows them through the animator
 * and fires an event when a setting matches its target. The safe and the ring load their saved
 * text in a short delayed routine and write each accepted change back when a save object is set.
 * The safe and the dials compare right after an input, while the ring polls in update and the
 * board polls in a routine. The swords fire no event: they publish their code through a state and
 * leave the judging to its readers.
 */
#include "levels/combination_puzzles.h"

#include <algorithm>

#include "audio/sound_players.h"
#include "levels/level_links.h"
#include "platform/audio/sound_clip.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"
#include "progress/object_progress.h"
#include "progress/states.h"

namespace lantern {

LANTERN_REGISTER(SafeAnimParams) {
  LANTERN_FIELD(IsOpen);
  LANTERN_FIELD(IsLamped);
  LANTERN_FIELD(LampState);
}

LANTERN_REGISTER(Safe) {
  LANTERN_FIELD(doors);
  LANTERN_FIELD(_CurrentCombination);
  LANTERN_FIELD(_SaveObject);
  LANTERN_FIELD(_Buttons);
  LANTERN_FIELD(_RightCombination);
  LANTERN_FIELD(_OpenEvent);
  LANTERN_FIELD(_Params);
  LANTERN_OP(Init);
  LANTERN_OP(ClickButton);
  LANTERN_OP(UpdateButtons);
  LANTERN_OP(TryOpen);
  LANTERN_OP(AnimOpen);
  LANTERN_OP(SetLamp);
  LANTERN_OP(SetLampState);
  LANTERN_OP(SetNextLampState);
}

LANTERN_REGISTER(MechPuzzle_21) {
  LANTERN_FIELD(_ButtonsState);
  LANTERN_FIELD(_Buttons);
  LANTERN_FIELD(_FinishEvent);
  LANTERN_FIELD(_IsFinished);
  LANTERN_FIELD(_Light);
  LANTERN_OP(Init);
  LANTERN_OP(SwitchButton);
  LANTERN_OP(SetButtons);
  LANTERN_OP(AddConnection);
  LANTERN_OP(RemoveConnection);
  LANTERN_OP(Finish);
}

LANTERN_REGISTER(PuzzleButton_20) {
  LANTERN_FIELD(_AudioPlay);
  LANTERN_FIELD(_TurningOffClip);
  LANTERN_FIELD(_TurningOnClip);
  LANTERN_FIELD(_NearButtons);
  LANTERN_FIELD(_IsUp);
  LANTERN_OP(OnClick);
  LANTERN_OP(SetState);
  LANTERN_OP(SwitchState);
}

LANTERN_REGISTER(Puzzle_20) {
  LANTERN_FIELD(_Buttons);
  LANTERN_FIELD(_IsAimUp);
  LANTERN_FIELD(_DoneEvent);
}

LANTERN_REGISTER(Statue_34) {
  LANTERN_FIELD(_KnifeStates);
  LANTERN_FIELD(_StatueState);
  LANTERN_FIELD(Sword_1);
  LANTERN_FIELD(Sword_2);
  LANTERN_FIELD(Sword_3);
  LANTERN_OP(SetSword1);
  LANTERN_OP(SetSword2);
  LANTERN_OP(SetSword3);
  LANTERN_OP(SwitchSword1);
  LANTERN_OP(SwitchSword2);
  LANTERN_OP(SwitchSword3);
  LANTERN_OP(SetSwords);
}

LANTERN_REGISTER(MusicBox) {
  LANTERN_FIELD(Left);
  LANTERN_FIELD(Right);
  LANTERN_FIELD(_CorrectLeft);
  LANTERN_FIELD(_CorrectRight);
  LANTERN_FIELD(_CompleteEvent);
  LANTERN_OP(TouchLeft);
  LANTERN_OP(TouchRight);
  LANTERN_OP(ResetTouch);
  LANTERN_OP(Check);
}

// ---- Safe ----

void Safe::start() {
  find_if_missing(*this, doors);
  // A saver is never borrowed from the scene: the digits would overwrite
  // another object's saved condition.
  std::string target;
  // The text must read as nine switches and also equal what was read, because TryOpen compares it
  // with _CurrentCombination character by character.
  if (!read_switches(_RightCombination, kButtons, target) || target != _RightCombination)
    log::warning("Safe {0}: _RightCombination \"{1}\" is not nine digits 0 or 1, the safe can never open",
                 game_object()->name(), _RightCombination);
  Init();
}

void Safe::Init() {
  // Stopping the pending routine first means that repeated Init calls leave one restore waiting,
  // not several.
  stop_routine(restoring_);
  restoring_ = start_routine(restore());
}

Routine Safe::restore() {
  co_await seconds(0.1f);
  const std::string saved = _SaveObject ? _SaveObject->State() : std::string();
  // A missing or unreadable save falls back to all nine buttons off. Only the button pictures are
  // refreshed afterwards; the restored combination is not tried against the lock here.
  if (!read_switches(saved, kButtons, _CurrentCombination)) _CurrentCombination = "000000000";
  UpdateButtons();
}

// Picks the motion by the value the button had before the click: AnimBtn(3, 1) plays "GoloKnop3
// Otkl" and AnimBtn(3, 0) plays "GoloKnop3".
void Safe::AnimBtn(int i, int val) {
  const std::string state = "GoloKnop" + std::to_string(i);
  play_state(*this, val == 1 ? state + " Otkl" : state);
}

void Safe::ClickButton(int i) {
  if (i < 1 || i > kButtons) return;
  // The combination is a registered field and may hold fewer than nine characters, so its length
  // is checked before character i - 1 is touched.
  if (static_cast<int>(_CurrentCombination.size()) < i) {
    refuse(*this, "button " + std::to_string(i) + " is past the combination \"" + _CurrentCombination + "\"");
    return;
  }
  // A reference into _CurrentCombination, so assigning to it below edits the text itself. The
  // motion is started from the old value; the pictures, the save and the lock check then all see
  // the new one.
  char& c = _CurrentCombination[i - 1];
  const bool on = c == '1';
  AnimBtn(i, on ? 1 : 0);
  c = on ? '0' : '1';
  UpdateButtons();
  // Saved before TryOpen, so the setting is already stored when the handlers of _OpenEvent run.
  if (present(*this, _SaveObject, "_SaveObject")) _SaveObject->SetState(_CurrentCombination);
  TryOpen();
}

void Safe::UpdateButtons() {
  // Button k shows while character k is '1'. Buttons beyond the end of the text count as off.
  for (std::size_t k = 0; k < _Buttons.size(); ++k)
    if (_Buttons[k]) _Buttons[k]->set_enabled(k < _CurrentCombination.size() && _CurrentCombination[k] == '1');
}

void Safe::TryOpen() {
  if (!present(*this, doors, "doors")) return;
  log::info("TryOPen -> Comb {0}, IsLamp: {1}, door: {2} ", _CurrentCombination, _Params.IsLamped, doors->Value());
  // All three conditions must hold. The event is invoked again by each matching attempt until
  // doors reads "Opened", which is what ends the repetition.
  if (_CurrentCombination == _RightCombination && _Params.IsLamped && doors->Value() != "Opened") _OpenEvent.invoke();
}

void Safe::AnimOpen() {
  // _Params and the animator parameter are set together here and in the two lamp setters.
  // SetNextLampState and TryOpen read _Params, not the animator.
  _Params.IsOpen = true;
  set_param(*this, "IsOpen", true);
}

void Safe::SetLamp() {
  _Params.IsLamped = true;
  set_param(*this, "IsLamped", true);
}

void Safe::SetLampState(int state) {
  _Params.LampState = state;
  set_param(*this, "LampState", state);
}

// Steps 0, 1, 2 and back to 0. A value outside that range, such as -1 or 7, also leads to 0.
void Safe::SetNextLampState() { SetLampState(_Params.LampState >= 2 || _Params.LampState < 0 ? 0 : _Params.LampState + 1); }

// ---- Ring of eight ----

void MechPuzzle_21::start() { Init(); }

void MechPuzzle_21::Init() {
  stop_routine(restoring_);
  restoring_ = start_routine(restore());
}

Routine MechPuzzle_21::restore() {
  co_await seconds(0.1f);
  const std::string saved = _ButtonsState ? _ButtonsState->State() : std::string();
  std::string ring;
  // The fallback to the current _Buttons goes through SetButtons too, so the animator is brought
  // into line and an unreadable save is replaced by the ring in use.
  SetButtons(read_switches(saved, kButtons, ring) ? ring : _Buttons);
}

void MechPuzzle_21::SwitchButton(int button) {
  if (button < 1 || button > kButtons) {
    refuse(*this, "no button " + std::to_string(button) + " on the ring");
    return;
  }
  // The wrap-around below assumes exactly eight characters; a shorter text would be indexed past
  // its end.
  if (_Buttons.size() != kButtons) {
    refuse(*this, "the ring \"" + _Buttons + "\" is not eight long");
    return;
  }
  // Works on a copy, so _Buttons changes only once SetButtons accepts the result. Adding kButtons
  // before the modulo closes the ring: button 1 gives k = -1, 0, 1 and flips places 7, 0 and 1,
  // while button 8 flips 6, 7 and 0. The XOR swaps '0' and '1' and would spoil other characters.
  std::string ring = _Buttons;
  for (int k : {button - 2, button - 1, button})  // zero-based: left neighbour, the button, right neighbour
    ring[(k + kButtons) % kButtons] ^= '0' ^ '1';
  SetButtons(ring);
}

void MechPuzzle_21::SetButton(int button, std::string state) {
  if (button < 1 || button > kButtons || _Buttons.size() != kButtons) {
    refuse(*this, "no button " + std::to_string(button) + " on the ring \"" + _Buttons + "\"");
    return;
  }
  std::string ring = _Buttons;
  ring[button - 1] = state == "1" ? '1' : '0';
  SetButtons(ring);
}

// Restoring, SwitchButton and SetButton all end here. The text is checked before anything is
// touched, so a refused one leaves the parameters, _Buttons and the save as they were.
void MechPuzzle_21::SetButtons(std::string buttonStates) {
  std::string ring;
  if (!read_switches(buttonStates, kButtons, ring)) {
    refuse(*this, "the ring \"" + buttonStates + "\" is not eight long");
    return;
  }
  // Animator parameters are named "1" to "8", one higher than the place in the text.
  for (int k = 1; k <= kButtons; ++k) set_param(*this, std::to_string(k), ring[k - 1] == '1');
  _Buttons = ring;
  if (present(*this, _ButtonsState, "_ButtonsState")) _ButtonsState->SetState(_Buttons);
}

void MechPuzzle_21::update() {
  // Polling catches a full ring however it came about, including one restored from a save.
  // _IsFinished keeps the event from firing every frame while the ring stays full.
  if (_Buttons == "11111111" && !_IsFinished) Finish();
}

void MechPuzzle_21::Finish() {
  _FinishEvent.invoke();
  _IsFinished = true;
}

void MechPuzzle_21::Light(int v) {
  if (v < 0) return;
  _Light = v;
  set_param(*this, "Light", v);
}

void MechPuzzle_21::AddConnection() {
  Light(_Light + 1);
  play_state(*this, "Connected");
}

// At a count of 0 this asks for -1, which Light drops, so the count stays at 0.
void MechPuzzle_21::RemoveConnection() {
  Light(_Light - 1);
  play_state(*this, "Connected");
}

// ---- Neighbour board ----

void PuzzleButton_20::start() {
  set_param(*this, "IsUp", _IsUp);
  // A silent button needs no player.
  if (_TurningOffClip || _TurningOnClip) present(*this, _AudioPlay, "_AudioPlay");
}

void PuzzleButton_20::on_trigger_enter(Collider2D* other) {
  if (!other) return;
  auto* near = other->game_object()->get_component<PuzzleButton_20>();
  if (!near || near == this) return;
  // The list is searched first because a neighbour held twice would be switched twice by one click
  // and end where it began.
  if (std::find(_NearButtons.begin(), _NearButtons.end(), near) == _NearButtons.end()) _NearButtons.emplace_back(near);
}

void PuzzleButton_20::OnClick() {
  // Chosen before the switch, while _IsUp still tells the state being left: a raised button plays
  // the turning-off clip.
  if (_AudioPlay) _AudioPlay->Play(_IsUp ? _TurningOffClip : _TurningOnClip);
  SwitchState();
  // Neighbours get SwitchState rather than OnClick, so the change neither spreads to their own
  // neighbours nor sounds their clips.
  for (auto& near : _NearButtons)
    if (near) near->SwitchState();
}

void PuzzleButton_20::SetState(bool newState) {
  _IsUp = newState;
  set_param(*this, "IsUp", newState);
}

void PuzzleButton_20::SwitchState() { SetState(!_IsUp); }

void Puzzle_20::start() {
  _Buttons.clear();
  for (PuzzleButton_20* b : game_object()->get_components_in_children<PuzzleButton_20>(true)) _Buttons.emplace_back(b);
  // An empty list would satisfy all_of at once and fire the done event, so the routine is not
  // started without buttons.
  if (_Buttons.empty()) {
    log::warning("Puzzle_20 {0}: no PuzzleButton_20 below it, nothing to solve", game_object()->name());
    return;
  }
  start_routine(checking());
}

Routine Puzzle_20::checking() {
  for (;;) {
    co_await seconds(0.1f);
    // Handles that no longer point to a button count as matching, so a removed button cannot block
    // the solution.
    const bool done = std::all_of(_Buttons.begin(), _Buttons.end(),
                                  [this](const Handle<PuzzleButton_20>& b) { return !b || b->IsUp() == _IsAimUp; });
    if (done) break;
  }
  // Reached once per routine, since the loop is left for good; later changes to the buttons are
  // not looked at.
  _DoneEvent.invoke();
}

// ---- Three swords ----

void Statue_34::start() { find_if_missing(*this, _StatueState); }

void Statue_34::KnifeStates(const std::string& v) {
  _KnifeStates = v;
  if (present(*this, _StatueState, "_StatueState")) _StatueState->SetValue(v);
}

// Every index other than 1 and 2 yields Sword_3, so callers must keep to 1..3.
bool& Statue_34::sword(int index) { return index == 1 ? Sword_1 : index == 2 ? Sword_2 : Sword_3; }

// A sword already in the wanted state changes and publishes nothing. The code length is checked
// before the field is written, so a refusal leaves sword, animator and code untouched. With code
// "000", raising sword 2 publishes "010".
void Statue_34::set_sword(int index, bool state) {
  bool& field = sword(index);
  if (field == state) return;
  if (static_cast<int>(_KnifeStates.size()) < index) {
    refuse(*this, "sword " + std::to_string(index) + " is past the code \"" + _KnifeStates + "\"");
    return;
  }
  field = state;
  set_param(*this, "Sword_" + std::to_string(index), state);
  std::string code = _KnifeStates;
  code[index - 1] = state ? '1' : '0';
  KnifeStates(code);
}

void Statue_34::SetSword1(bool state) { set_sword(1, state); }
void Statue_34::SetSword2(bool state) { set_sword(2, state); }
void Statue_34::SetSword3(bool state) { set_sword(3, state); }
void Statue_34::SwitchSword1() { set_sword(1, !Sword_1); }
void Statue_34::SwitchSword2() { set_sword(2, !Sword_2); }
void Statue_34::SwitchSword3() { set_sword(3, !Sword_3); }

void Statue_34::SetSwords(std::string states) {
  if (states.size() < 3) {
    refuse(*this, "the saved swords \"" + states + "\" are fewer than three");
    return;
  }
  // Stored before the loop because set_sword edits and publishes _KnifeStates. For "101" with all
  // swords down, raising sword 1 then publishes "101"; starting from the old "000" it would
  // publish "100" first.
  _KnifeStates = states;
  for (int i = 1; i <= 3; ++i)
    if (states[i - 1] == '1' && !sword(i)) set_sword(i, true);
}

// ---- Two dials ----

void MusicBox::on_enable() {
  Left = 0;
  Right = 0;
}

void MusicBox::TouchLeft() {
  // Each dial has the positions 0 to 3 and returns to 0 after 3. From 0, the default solution
  // takes three left touches and two right ones, in any order.
  Left = (Left + 1) % 4;
  set_param(*this, "Left", Left);
  Check();
}

void MusicBox::TouchRight() {
  log::info("TOCH RIGHT");
  Right = (Right + 1) % 4;
  set_param(*this, "Right", Right);
  Check();
}

// Writes fields and parameters but does not call Check, so a reset never completes the puzzle by
// itself.
void MusicBox::ResetTouch() {
  Left = 0;
  Right = 0;
  set_param(*this, "Left", 0);
  set_param(*this, "Right", 0);
}

void MusicBox::Check() {
  if (Left == _CorrectLeft && Right == _CorrectRight) _CompleteEvent.invoke();
}

}  // namespace lantern
