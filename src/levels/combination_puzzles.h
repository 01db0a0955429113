#pragma once
// Close-up puzzles of switches whose combined setting must reach a target:
// the nine-button safe, the ring of eight, the neighbour board, the three
// swords and the two dials. Settings that survive a save are texts of "0" and
// "1", first switch first, written through ObjectProgressManager; each
// solution is a designer-bound event the level turns into its next step.
#include <memory>
#include <string>
#include <vector>

#include "cutscenes/animator_helpers.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class AudioPlay;
class ObjectProgressManager;
class SoundClip;
class SpriteRenderer;
class State;

struct SafeAnimParams {
  LANTERN_STRUCT(SafeAnimParams)
  bool IsOpen = false;
  bool IsLamped = false;  // the lamp has been fitted
  int LampState = 0;      // 0..2
};

class Safe : public AnimatorObject {
  LANTERN_TYPE(Safe, AnimatorObject)

 public:
  static constexpr int kButtons = 9;

  Handle<State> doors;
  std::string _CurrentCombination = "000000000";
  Handle<ObjectProgressManager> _SaveObject;
  std::vector<Handle<SpriteRenderer>> _Buttons;
  std::string _RightCombination;
  Event _OpenEvent;
  SafeAnimParams _Params;

  // Reads the saved combination again, 0.1 s of game time from now.
  void Init();
  void ClickButton(int i);
  // The button's motion: switching off when `val` is 1, else switching on.
  void AnimBtn(int i, int val);
  void UpdateButtons();
  void TryOpen();
  void AnimOpen();
  void SetLamp();
  void SetLampState(int state);
  void SetNextLampState();

  void start() override;

 private:
  Routine restore();
  RoutineHandle restoring_;
};

class MechPuzzle_21 : public AnimatorObject {
  LANTERN_TYPE(MechPuzzle_21, AnimatorObject)

 public:
  static constexpr int kButtons = 8;

  Handle<ObjectProgressManager> _ButtonsState;
  std::string _Buttons = "00000000";
  Event _FinishEvent;
  bool _IsFinished = false;
  int _Light = 0;

  int Light() const { return _Light; }
  // Below 0 is refused: value and parameter stay.
  void Light(int v);

  void Init();
  void SwitchButton(int button);
  void SetButton(int button, std::string state);
  void SetButtons(std::string buttonStates);
  void AddConnection();
  void RemoveConnection();
  void Finish();

  void start() override;
  void update() override;

 private:
  Routine restore();
  RoutineHandle restoring_;
};

class PuzzleButton_20 : public AnimatorObject {
  LANTERN_TYPE(PuzzleButton_20, AnimatorObject)

 public:
  // The object whose audio player sounds the click.
  Handle<AudioPlay> _AudioPlay;
  std::shared_ptr<SoundClip> _TurningOffClip;
  std::shared_ptr<SoundClip> _TurningOnClip;
  std::vector<Handle<PuzzleButton_20>> _NearButtons;
  bool _IsUp = false;

  bool IsUp() const { return _IsUp; }
  void OnClick();
  void SetState(bool newState);
  void SwitchState();

  void start() override;
  // A touching button becomes a neighbour, so the layout decides them.
  void on_trigger_enter(Collider2D* other) override;
};

class Puzzle_20 : public Component {
  LANTERN_TYPE(Puzzle_20, Component)

 public:
  std::vector<Handle<PuzzleButton_20>> _Buttons;
  bool _IsAimUp = true;
  Event _DoneEvent;

  void start() override;

 private:
  Routine checking();
};

class Statue_34 : public AnimatorObject {
  LANTERN_TYPE(Statue_34, AnimatorObject)

 public:
  std::string _KnifeStates = "000";
  Handle<State> _StatueState;
  bool Sword_1 = false;
  bool Sword_2 = false;
  bool Sword_3 = false;

  const std::string& KnifeStates() const { return _KnifeStates; }
  // Also publishes the code through `_StatueState`.
  void KnifeStates(const std::string& v);

  void SetSword1(bool state);
  void SetSword2(bool state);
  void SetSword3(bool state);
  void SwitchSword1();
  void SwitchSword2();
  void SwitchSword3();
  // Restore: raises the swords the text marks, never lowers one.
  void SetSwords(std::string states);

  void start() override;

 private:
  void set_sword(int index, bool state);
  bool& sword(int index);
};

class MusicBox : public AnimatorObject {
  LANTERN_TYPE(MusicBox, AnimatorObject)

 public:
  int Left = 0;
  int Right = 0;
  int _CorrectLeft = 3;
  int _CorrectRight = 2;
  Event _CompleteEvent;

  void TouchLeft();
  void TouchRight();
  void ResetTouch();
  void Check();

  // The state machine starts over from its defaults when re-enabled with its
  // object, so the dials start over too, without writing the parameters.
  void on_enable() override;
};

}  // namespace lantern
