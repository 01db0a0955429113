#pragma once
// The lamp ride level: a hanging lamp set free rises, jittering, with the
// character in its light circle, which keeps tipping away from upright while
// the player leans against it; a television that sends pulse trains as game
// events and a light that draws a heartbeat blip on a moving trace at each
// pulse of the mode chosen; and a creature that acts after a wait.
#include <memory>
#include <string>
#include <vector>

#include "cutscenes/animator_helpers.h"
#include "platform/anim/curve.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace lantern {

class DistanceJoint2D;
class GameEvent;
class LineRenderer;
class Rigidbody2D;
class State;
class TwoBoneSolver;

// Marker on the ride's finish area.
class FlyFinish_36 : public Component {
  LANTERN_TYPE(FlyFinish_36, Component)
};

class Pers_36 : public AnimatorObject {
  LANTERN_TYPE(Pers_36, AnimatorObject)

 public:
  float _fallSpeed = 1;
  Event _finishEvent;
  Event _groundEvent;
  Vec3 _startPos;
  int Direction = 0;
  bool _isFalling = false;

  void Reset();
  // Limp: the limb solvers are switched off and gravity takes it.
  void Fall();
  void TurnLeft();
  void TurnRight();
  void StopTurning();

  void awake() override;
  void on_enable() override;
  void start() override;
  void fixed_update() override;
  void on_trigger_enter(Collider2D* other) override;

 private:
  void set_direction(int d);
  void set_solvers(bool on);
  std::vector<Handle<TwoBoneSolver>> solvers_;
  Handle<Rigidbody2D> body_;
};

class Lamp_36 : public Component {
  LANTERN_TYPE(Lamp_36, Component)

 public:
  Handle<GameObject> _lightCircle;
  Handle<StateMachine> _lightAnimator;
  float _noiseSpeed = 1;
  float _scaleX = 1;
  float _scaleY = 1;
  float _followSpeed = 1;
  float _changeTime = 0.5f;
  Handle<Rigidbody2D> _floor;
  Handle<StateMachine> _ButtonL;
  Handle<StateMachine> _ButtonR;
  Handle<Pers_36> _pers;
  Handle<GameObject> _endPos;
  Handle<GameObject> _startPos;
  float _gravityScale = 5;
  float _minForce = 1;
  float _maxForce = 3;
  float _rotSpeed = 0.5f;
  float _extraSpeed = 1;
  float _maxAngle = 75;
  Event _finishEvent;
  Event _fallEvent;
  Event _electricEvent;
  Handle<State> mechanizmState;
  int _extraSpeedDirection = 0;
  float _rotateDirection = -1;
  bool IsBoard = false;
  bool _isAnchorChanged = false;

  // Where ChangeConnectedAnchor and SetMoved fix the rope.
  static constexpr Vec2 kMovedAnchor{0.29f, -3.07f};

  void Reset();
  void SetBoard();
  void GoingUp();
  void StopUp();
  void TurnLeft();
  void TurnRight();
  void StopTurning();
  void Finish(float duration);
  void SetDistance(float distance);
  void SetInstantDistance(float distance);
  void ChangeConnectedAnchor(float duration);
  void SetMoved();

  bool ascending() const { return ascent_.running(); }
  // The circle's angle about z, 0..360.
  float circle_angle() const;

  void start() override;
  void update() override;

 private:
  Routine settle();
  Routine ascent();
  Routine turn_upright(float duration);
  Routine change_distance(float target);
  Routine move_anchor(float duration);
  void set_circle_angle(float deg);
  bool has_body(const char* what) const;
  void buttons(const char* state);
  Handle<Rigidbody2D> body_;
  Handle<DistanceJoint2D> joint_;
  Vec3 circle_start_;
  RoutineHandle ascent_;
  RoutineHandle distance_;
  RoutineHandle anchor_;
  RoutineHandle finish_;
};

// The lamp's rope drawn: its line runs from where the joint is fixed to the
// lamp, refreshed each frame, and is empty while the joint is off (free flight).
class LampRope_36 : public Component {
  LANTERN_TYPE(LampRope_36, Component)

 public:
  void start() override;
  void late_update() override;

 private:
  Handle<DistanceJoint2D> joint_;
  Handle<LineRenderer> line_;
};

// Sends one pulse train per frequency, each as the game event of its index.
class TV_36 : public AnimatorObject {
  LANTERN_TYPE(TV_36, AnimatorObject)

 public:
  std::vector<float> _frequences;
  std::vector<std::shared_ptr<GameEvent>> _events;
  bool IsAppeared = false;

  void Appear();
  void Disappear();

  void on_enable() override;

 private:
  Routine pulses(std::size_t index);
};

class Light_36 : public Component {
  LANTERN_TYPE(Light_36, Component)

 public:
  Handle<GameObject> _lineDrawer;
  Curve _lineCurve;
  float _beatDuration = 1;
  std::vector<std::shared_ptr<GameEvent>> _frequences;
  std::vector<float> _sizes;
  std::vector<float> _animTimes;
  int _correctMode = 0;
  float _deltaForIncorrect = 0;
  Handle<StateMachine> _animator;
  std::string _varName;
  Curve _animationCurve;
  Vec3 _startPos;
  int _currentMode = -1;
  Event onClickButton;
  Event onDraw;
  bool firstSet = false;

  // A mode outside the lists is refused with an error and changes nothing.
  void SetMode(int newMode);
  void DoHeartBeat();
  float Progress();
  void Progress(float v);
  bool blip_running() const { return blip_.running(); }

  void on_enable() override;
  void on_destroy() override;

 private:
  Routine blip(float size, float scale, bool late);
  void listen(int mode, bool on);
  RoutineHandle blip_;
};

// The trace: points dropped at the pen drift left and go beyond a length.
class DrawingLine_36 : public Component {
  LANTERN_TYPE(DrawingLine_36, Component)

 public:
  float _dotSpamDelay = 0.1f;
  float _maxDistance = 1;
  float _moveSpeed = 1;
  Color _color;
  Color _prevColor;

  void on_enable() override;

 private:
  Routine drop_points();
  Routine drift();
  Handle<LineRenderer> line_;
};

class MiniBug_36 : public AnimatorObject {
  LANTERN_TYPE(MiniBug_36, AnimatorObject)

 public:
  Handle<StateMachine> _lid;
  float _WaitTime = 30;
  Event _DoneEvent;
  bool IsRun = false;

  void TouchLid();
  void Run();
  // Activates its own object (content relies on it; on an active one it
  // changes nothing).
  void Disable();

  void start() override;

 private:
  Routine wait_then_done();
};

}  // namespace lantern
