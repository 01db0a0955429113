#pragma once
// The telescopic arm level: an arm of straight segments built by timed taps
// that takes a golden cup from a creature and drops it over a throw zone;
// arrow switches pushed together by impulses and checked for overlaps; and
// an exit back to the scene the player came from.
#include <string>
#include <vector>

#include "cutscenes/animator_helpers.h"
#include "platform/anim/curve.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace lantern {

class BlackScreen;
class Rigidbody2D;
class State;

enum class CupHandlerState : int { Start = 0, Rotating = 1, Elongation = 2, RotatingBack = 3, ElongationBack = 4 };
const char* cup_handler_state_name(CupHandlerState s);

// Markers on trigger areas: where the cup is taken, where it is thrown, the ground.
class CupZone_21 : public Component {
  LANTERN_TYPE(CupZone_21, Component)
};
class ThrowCupZone_21 : public Component {
  LANTERN_TYPE(ThrowCupZone_21, Component)
};
class Ground : public Component {
  LANTERN_TYPE(Ground, Component)
};

// On the arm's head, which carries a trigger area.
class CupHandler_21 : public AnimatorObject {
  LANTERN_TYPE(CupHandler_21, AnimatorObject)

 public:
  Handle<GameObject> _Cup;
  Handle<GameObject> _Stick;   // a segment's picture, its pivot at the top
  Handle<GameObject> _Circle;  // a joint's picture
  Handle<GameObject> _CupStartPoint;
  Handle<::lantern::State> _CupPosState;
  float _clickDuration = 3;
  int _MaxSticks = 5;
  float _ElongationSpeed = 1;
  float _RotationSpeed = 30;
  float _MaxRotDelta = 45;
  std::string state;  // for inspection, refreshed every frame
  bool _isPaused = false;
  double _lastClick = 0;
  bool _IsCupHandled = false;
  CupHandlerState State = CupHandlerState::Start;
  float _MaxDistance = 0;

  void OnClick();
  // The ends of the "Take Cup" and "Throw Cup" animations.
  void TakeCup();
  void ThrowCup();
  void Pause();
  void Continue();

  std::size_t segment_count() const { return sticks_.size(); }
  // False when the segment picture gives no length: the arm does not start.
  bool ready() const { return ready_; }

  void start() override;
  void update() override;
  void on_trigger_enter(Collider2D* other) override;

 private:
  void start_segment();
  void stop_elongation();
  void start_swing();
  void stop_swing();
  void fold();
  void grow(float dt);
  void swing(float dt);
  void shrink(float dt);
  void turn_back(float dt);
  // The head sits at the tip of the newest segment, turned as it is.
  void ride_newest();
  float newest_angle() const;
  void set_newest_length(float d);

  std::vector<Handle<GameObject>> circles_;
  std::vector<Handle<GameObject>> sticks_;
  bool ready_ = false;
  float swing_start_ = 0;
  float swing_offset_ = 0;
  float swing_direction_ = -1;
};

// The golden cup that falls from the arm.
class Cup_21 : public Component {
  LANTERN_TYPE(Cup_21, Component)

 public:
  Handle<State> CupPosState;
  void on_trigger_enter(Collider2D* other) override;
};

class CupArrow_21 : public AnimatorObject {
  LANTERN_TYPE(CupArrow_21, AnimatorObject)

 public:
  Vec2 _RightButtonDirection{1, 0};
  Vec2 _LeftButtonDirection{-1, 0};
  float _RotDuration = 0.5f;
  Curve _RotationCurve;
  Handle<Rigidbody2D> _Rigidbody;
  int _CollisionsCount = 0;

  void MoveRight(float strength);
  void MoveLeft(float strength);
  // True when no other arrow overlaps; else it wiggles and answers false.
  bool Check();

  void start() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

 private:
  void push(Vec2 direction, float strength);
  Routine wiggle();
  void offset_to(float offset);
  RoutineHandle wiggle_;
  float offset_ = 0;
};

class CupPuzzle_21 : public Component {
  LANTERN_TYPE(CupPuzzle_21, Component)

 public:
  float _Strength = 1;
  std::vector<Handle<CupArrow_21>> _Arrows;
  Event _DoneEvent;

  void ClickRight();
  void ClickLeft();
  void ClickCenter();
};

class ExitManager_21 : public Component {
  LANTERN_TYPE(ExitManager_21, Component)

 public:
  Handle<BlackScreen> _blackScreen;
  int _connectedScene = -1;

  void Exit();
  void start() override;
};

}  // namespace lantern
