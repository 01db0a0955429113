/*
 * Walks a creature along a point path with one replaceable coroutine and, separately, loops two
 * actors through attack and rest. Trigger contacts and bound operations change _BumState, and
 * those that need movement swap the routine held in _Movement. A walk back runs on into a walk
 * forward, and reaching the end point raises _DoneEvent. The rhythm only sets attack flags and
 * never touches the walk; it ends for good once either State stops reading "Fight".
 */
#include "levels/fight.h"

#include <algorithm>

#include "cutscenes/timeline_manager.h"
#include "levels/level_links.h"
#include "navigation/map_point.h"
#include "navigation/path.h"
#include "navigation/point_system.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/store/log.h"
#include "progress/states.h"

namespace lantern {

LANTERN_REGISTER(BugHand_25) {}
LANTERN_REGISTER(BumWeapon_25) {}

LANTERN_REGISTER(Bum_25) {
  LANTERN_FIELD(_StartPoint);
  LANTERN_FIELD(_EndPoint);
  LANTERN_FIELD(_PointSystem);
  LANTERN_FIELD(_ForwardSpeed);
  LANTERN_FIELD(_BackSpeed);
  LANTERN_FIELD(_AfterAttackTime);
  LANTERN_FIELD(_BackstepTime);
  LANTERN_FIELD(_DoneEvent);
  LANTERN_FIELD(State);
  LANTERN_FIELD(IsAttack);
  // The texts stand in the order of the enumerators, 0 to 4, so a new BumState value needs its
  // text at the same place.
  LANTERN_ENUM_FIELD(_BumState, {"Down", "Forward", "Backstep", "Attack", "Finished"});
  LANTERN_OP(SetUp);
  LANTERN_OP(Back);
  LANTERN_OP(StartAttack);
  LANTERN_OP(StopAttack);
  LANTERN_OP(Finish);
  LANTERN_OP(GoElevator);
  LANTERN_OP(GoUp);
  LANTERN_OP(AttackPers);
  LANTERN_OP(PauseAttack);
}

LANTERN_REGISTER(Bug_25) {
  LANTERN_FIELD(_AttackDelay);
  LANTERN_FIELD(_DieEvent);
  LANTERN_FIELD(_LastAttack);
  LANTERN_OP(Attack);
  LANTERN_OP(Die);
}

LANTERN_REGISTER(Pers_25) {
  LANTERN_FIELD(_timelineManger);
  LANTERN_FIELD(_waitTimeline);
  LANTERN_FIELD(_knifeThrowingWaiter);
  LANTERN_FIELD(_knifeThrowing);
  LANTERN_FIELD(State);
  LANTERN_FIELD(IsAttack);
  LANTERN_OP(StartWaiting);
  LANTERN_OP(StopWaiting);
  LANTERN_OP(Attack);
  LANTERN_OP(StopAttack);
  LANTERN_OP(Die);
  LANTERN_OP(FlagTaken);
}

LANTERN_REGISTER(Fight_25) {
  LANTERN_FIELD(_BumState);
  LANTERN_FIELD(_PersState);
  LANTERN_FIELD(_Bum);
  LANTERN_FIELD(_Pers);
  LANTERN_FIELD(_restTimeMin);
  LANTERN_FIELD(_restTimeMax);
  LANTERN_FIELD(_attackTimeMin);
  LANTERN_FIELD(_attackTimeMax);
  LANTERN_FIELD(_isPaused);
  LANTERN_OP(Pause);
  LANTERN_OP(UnPause);
}

namespace {

// Returns `to` itself once it lies within one step, so the walks can compare positions for exact
// equality. From (0, 0) to (3, 4) the length is 5: a step of 1 gives (0.6, 0.8), a step of 5 or
// more gives (3, 4). The zero-length test keeps a negative step from dividing by zero.
Vec2 step_towards(Vec2 from, Vec2 to, float step) {
  const Vec2 d = to - from;
  const float len = d.length();
  if (len <= step || len == 0) return to;
  return from + d * (step / len);
}

// The bounds are sorted first, so a minimum of 2 with a maximum of 1 draws between 1 and 2.
float between(World& w, float a, float b) { return w.random().range(std::min(a, b), std::max(a, b)); }

// The test is a plain function pointer, so only lambdas without captures can be passed.
bool has(const Collider2D* c, bool (*test)(const GameObject&)) { return c && c->game_object() && test(*c->game_object()); }

}  // namespace

// ---- Bum_25 -----------------------------------------------------------------

void Bum_25::start() {
  find_if_missing(*this, _PointSystem);
}

void Bum_25::set_state_param(int v) {
  State = v;
  set_param(*this, "State", v);
}

// Takes x, y and the scale from the point but keeps the object's own z in both, so its depth does
// not change.
void Bum_25::place_on(const MapPoint& point) {
  GameObject* go = game_object();
  const Vec3 at = point.Position();
  go->set_position({at.x, at.y, go->position().z});
  const float s = point.TargetScale();
  go->set_local_scale({s, s, go->local_scale().z});
}

// The old walk is stopped before the new one starts; two at once would both write the position
// each frame.
void Bum_25::replace_walk(Routine walk) {
  stop_routine(_Movement);
  _Movement = start_routine(std::move(walk));
}

Routine Bum_25::walk_forward() {
  if (!present(*this, _PointSystem, "_PointSystem") || !present(*this, _StartPoint, "_StartPoint") ||
      !present(*this, _EndPoint, "_EndPoint"))
    co_return;
  GameObject* go = game_object();
  PointSystem::PathPtr path = _PointSystem->GetPath(go->position().xy(), _EndPoint.get());
  // Without a path the creature stays where it is and _DoneEvent is not raised, though _BumState
  // still reads Forward.
  if (!path || !path->CurrentPoint()) {
    log::warning("Bum_25 {0}: no path to {1}, it stands", go->name(), _EndPoint->point_name());
    co_return;
  }
  play_state(*this, "Forward");
  for (;;) {
    // The handles are tested again each frame, because a point may go away while the routine
    // waits.
    if (!_EndPoint || !_StartPoint) co_return;
    Vec2 at = go->position().xy();
    if (at == _EndPoint->position2d()) break;
    // The walk assumes that x grows from start to end: left of the start point it is put back on
    // that point.
    if (at.x < _StartPoint->position2d().x) {
      place_on(*_StartPoint);
      at = go->position().xy();
    }
    // A point at or left of the creature counts as passed, so the next one is taken, at most one a
    // frame. At x = 2 with the current point at x = 2 it heads for the next; when there is no
    // next, it keeps to the last one.
    MapPoint* target = path->CurrentPoint();
    if (target && target->position2d().x <= at.x)
      if (MapPoint* next = path->GetNextPoint()) target = next;
    if (!target) co_return;
    const Vec2 to = step_towards(at, target->position2d(), _ForwardSpeed * world().time().delta_time());
    go->set_position({to.x, to.y, go->position().z});
    co_await next_frame();
  }
  // Reached only through the break above, so the early returns end the walk without the event.
  _DoneEvent.invoke();
}

// Walks towards the start point until `seconds` have passed or the point is reached, then goes
// forward again within the same routine. With 0.5 seconds and a speed of 1 it retreats by about
// half a unit.
Routine Bum_25::walk_back(float seconds) {
  if (!present(*this, _PointSystem, "_PointSystem") || !present(*this, _StartPoint, "_StartPoint")) co_return;
  GameObject* go = game_object();
  PointSystem::PathPtr path = _PointSystem->GetPath(go->position().xy(), _StartPoint.get());
  play_state(*this, "Back");
  const double from = world().time().time();
  while (world().time().time() - from < seconds && _StartPoint && go->position().xy() != _StartPoint->position2d()) {
    const Vec2 at = go->position().xy();
    MapPoint* target = path ? path->CurrentPoint() : nullptr;
    // The mirror of the forward test: a point at or right of the creature is already passed.
    if (target && target->position2d().x >= at.x)
      if (MapPoint* next = path->GetNextPoint()) target = next;
    if (!target) break;
    const Vec2 to = step_towards(at, target->position2d(), _BackSpeed * world().time().delta_time());
    go->set_position({to.x, to.y, go->position().z});
    co_await next_frame();
  }
  // Set before the forward walk begins, since Back and StartAttack are accepted only in this
  // state.
  _BumState = BumState::Forward;
  // Awaited rather than handed to replace_walk, which would stop the very routine that is running.
  co_await walk_forward();
}

// Has no state check, so it restarts the walk even after Finish. The creature is placed first
// because walk_forward asks for a path from its current position.
void Bum_25::SetUp() {
  set_state_param(2);
  if (present(*this, _StartPoint, "_StartPoint")) place_on(*_StartPoint);
  _BumState = BumState::Forward;
  replace_walk(walk_forward());
}

// Accepted only while walking forward, so repeated calls cannot lengthen a retreat.
void Bum_25::Back() {
  if (_BumState != BumState::Forward) return;
  _BumState = BumState::Backstep;
  replace_walk(walk_back(_BackstepTime));
}

// Stops the walk without starting another, so the creature stands until StopAttack or a blow from
// the hand.
void Bum_25::StartAttack() {
  if (_BumState != BumState::Forward) return;
  _BumState = BumState::Attack;
  play_state(*this, "Attack Bug");
  stop_routine(_Movement);
}

// Does nothing if a blow has already changed Attack to Backstep; otherwise it would cut that
// retreat short.
void Bum_25::StopAttack() {
  if (_BumState != BumState::Attack) return;
  _BumState = BumState::Forward;
  replace_walk(walk_forward());
}

// Finished makes Back, StartAttack, StopAttack and the trigger handler return at once.
void Bum_25::Finish() {
  _BumState = BumState::Finished;
  if (present(*this, _EndPoint, "_EndPoint")) place_on(*_EndPoint);
  set_state_param(3);
}

void Bum_25::GoElevator() { set_state_param(1); }
void Bum_25::GoUp() { set_state_param(2); }

// This flag belongs to the exchange with the character and is separate from BumState::Attack,
// which halts the walk.
void Bum_25::AttackPers() {
  IsAttack = true;
  set_param(*this, "IsAttack", true);
}

void Bum_25::PauseAttack() {
  IsAttack = false;
  set_param(*this, "IsAttack", false);
}

void Bum_25::on_trigger_enter(Collider2D* other) {
  // Once at the end, a late blow must not start the walk and the end again.
  if (_BumState == BumState::Finished) return;
  const bool hand = has(other, [](const GameObject& o) { return o.get_component<BugHand_25>() != nullptr; });
  const bool bug = has(other, [](const GameObject& o) { return o.get_component<Bug_25>() != nullptr; });
  // The striking hand knocks the creature back in any state that gets this far, while the small
  // creature's body does so only when no attack is under way. A new blow during a retreat starts
  // its time afresh.
  if (!hand && !(bug && _BumState != BumState::Attack)) return;
  _BumState = BumState::Backstep;
  replace_walk(walk_back(_AfterAttackTime));
}

// ---- Bug_25 -----------------------------------------------------------------

void Bug_25::Attack() {
  // A dropped call leaves _LastAttack alone, so frequent calls cannot postpone the next strike.
  // With a delay of 1, after a strike at 10.0 a call at 10.6 is dropped and one at 11.0 strikes.
  const double now = world().time().time();
  if (now - _LastAttack < _AttackDelay) return;
  _LastAttack = now;
  play_state(*this, "Attack");
}

void Bug_25::Die() {
  play_state(*this, "Die");
  _DieEvent.invoke();
}

void Bug_25::on_trigger_enter(Collider2D* other) {
  if (has(other, [](const GameObject& o) { return o.get_component<BumWeapon_25>() != nullptr; })) Die();
}

// ---- Pers_25 ----------------------------------------------------------------

void Pers_25::start() { find_if_missing(*this, _timelineManger); }

void Pers_25::StartWaiting() {
  if (_knifeThrowing) _knifeThrowing->set_active(false);
  if (_knifeThrowingWaiter) _knifeThrowingWaiter->set_active(true);
}

// The queue is cleared only when both the manager and the waiting set exist; the two objects are
// swapped in any case.
void Pers_25::StopWaiting() {
  if (present(*this, _timelineManger, "_timelineManger") && _waitTimeline)
    for (const std::shared_ptr<Timeline>& clip : _waitTimeline->_Starts) _timelineManger->RemoveFromQueue(clip);
  if (_knifeThrowing) _knifeThrowing->set_active(true);
  if (_knifeThrowingWaiter) _knifeThrowingWaiter->set_active(false);
}

void Pers_25::Attack() {
  IsAttack = true;
  set_param(*this, "IsAttack", true);
}

void Pers_25::StopAttack() {
  IsAttack = false;
  set_param(*this, "IsAttack", false);
}

void Pers_25::Die() {
  State = 1;
  set_param(*this, "State", 1);
}

void Pers_25::FlagTaken() {
  State = 2;
  set_param(*this, "State", 2);
}

// ---- Fight_25 ---------------------------------------------------------------

void Fight_25::start() {
  find_if_missing(*this, _Bum);
  find_if_missing(*this, _Pers);
  start_routine(rhythm());
}

void Fight_25::Pause() { _isPaused = true; }
void Fight_25::UnPause() { _isPaused = false; }

// An empty handle counts as not fighting, so losing either State ends the rhythm.
bool Fight_25::fighting() const {
  return _BumState && _PersState && _BumState->Value() == "Fight" && _PersState->Value() == "Fight";
}

Routine Fight_25::rhythm() {
  // Waiting one frame lets a State that is set to "Fight" during this frame's other starts still
  // count.
  co_await next_frame();
  if (!present(*this, _BumState, "_BumState") || !present(*this, _PersState, "_PersState")) co_return;
  for (;;) {
    if (!fighting()) co_return;
    if (_Bum) _Bum->AttackPers();
    if (_Pers) _Pers->Attack();
    // Both lengths are drawn anew each round. The States are checked again after this wait, as the
    // fight may have ended during the attack.
    co_await seconds(between(world(), _attackTimeMin, _attackTimeMax));
    if (!fighting()) co_return;
    if (_Bum) _Bum->PauseAttack();
    if (_Pers) _Pers->StopAttack();
    // The pause is looked at only after this rest, so a Pause that is undone before the rest ends
    // has no effect.
    co_await seconds(between(world(), _restTimeMin, _restTimeMax));
    while (_isPaused) co_await next_frame();
  }
}

}  // namespace lantern
