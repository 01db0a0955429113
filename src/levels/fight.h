#pragma once
// The fight level: a large creature walks from a start point to an end point
// and is knocked back by a small one, which its weapon kills; meanwhile the
// creature and the character trade blows in a rhythm of attack and rest for
// as long as both their States read "Fight". Nothing here is saved.
#include <memory>

#include "cutscenes/animator_helpers.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class MapPoint;
class PointSystem;
class State;
class TimelineManager;
class TimelineStart;

enum class BumState : int { Down = 0, Forward = 1, Backstep = 2, Attack = 3, Finished = 4 };

// Markers on the small creature's striking hand and on the large one's weapon.
class BugHand_25 : public Component {
  LANTERN_TYPE(BugHand_25, Component)
};
class BumWeapon_25 : public Component {
  LANTERN_TYPE(BumWeapon_25, Component)
};

class Bum_25 : public AnimatorObject {
  LANTERN_TYPE(Bum_25, AnimatorObject)

 public:
  Handle<MapPoint> _StartPoint;
  Handle<MapPoint> _EndPoint;
  Handle<PointSystem> _PointSystem;
  float _ForwardSpeed = 1;
  float _BackSpeed = 1;
  float _AfterAttackTime = 0.5f;
  float _BackstepTime = 0.5f;
  Event _DoneEvent;
  int State = 0;
  bool IsAttack = false;
  BumState _BumState = BumState::Down;

  BumState state() const { return _BumState; }
  void SetUp();
  void Back();
  void StartAttack();
  void StopAttack();
  void Finish();
  void GoElevator();
  void GoUp();
  void AttackPers();
  void PauseAttack();

  void start() override;
  void on_trigger_enter(Collider2D* other) override;

 private:
  Routine walk_forward();
  Routine walk_back(float seconds);
  void replace_walk(Routine walk);
  void place_on(const MapPoint& point);
  void set_state_param(int v);
  RoutineHandle _Movement;
};

class Bug_25 : public AnimatorObject {
  LANTERN_TYPE(Bug_25, AnimatorObject)

 public:
  float _AttackDelay = 1;
  Event _DieEvent;
  double _LastAttack = 0;

  // One strike per `_AttackDelay` seconds; calls in between are dropped.
  void Attack();
  void Die();

  void on_trigger_enter(Collider2D* other) override;
};

class Pers_25 : public AnimatorObject {
  LANTERN_TYPE(Pers_25, AnimatorObject)

 public:
  Handle<TimelineManager> _timelineManger;
  std::shared_ptr<TimelineStart> _waitTimeline;
  Handle<GameObject> _knifeThrowingWaiter;
  Handle<GameObject> _knifeThrowing;
  int State = 0;
  bool IsAttack = true;

  void StartWaiting();
  // Drops whichever clip of the waiting set is queued, as the set picks one at random.
  void StopWaiting();
  void Attack();
  void StopAttack();
  void Die();
  void FlagTaken();

  void start() override;
};

class Fight_25 : public Component {
  LANTERN_TYPE(Fight_25, Component)

 public:
  Handle<lantern::State> _BumState;
  Handle<lantern::State> _PersState;
  Handle<Bum_25> _Bum;
  Handle<Pers_25> _Pers;
  float _restTimeMin = 0;
  float _restTimeMax = 1;
  float _attackTimeMin = 0;
  float _attackTimeMax = 1;
  bool _isPaused = false;

  // Takes effect after the current rest.
  void Pause();
  void UnPause();

  void start() override;

 private:
  Routine rhythm();
  bool fighting() const;
};

}  // namespace lantern
