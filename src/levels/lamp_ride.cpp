/*
 * Lifts a lamp by random physics forces while its light circle tips away from upright and the
 * player steers against it. GoingUp starts that loop, which ends in _fallEvent past the allowed
 * angle or is stopped by StopUp, Reset or Finish. When not rising, the lamp hangs on a distance
 * joint whose length and anchor are moved in physics steps and which LampRope_36 draws.
 * Separately, the TV raises timed events that Light_36 answers by moving a pen, and DrawingLine_36
 * turns its own object's path into a scrolling trace.
 */
#include "levels/lamp_ride.h"

#include <algorithm>
#include <cmath>

#include "core/event_channels.h"
#include "levels/cup_arm.h"
#include "levels/level_links.h"
#include "platform/anim/state_machine.h"
#include "platform/anim/two_bone_solver.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/distance_joint2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"
#include "progress/states.h"

namespace lantern {

LANTERN_REGISTER(FlyFinish_36) {}

LANTERN_REGISTER(Pers_36) {
  LANTERN_FIELD(_fallSpeed);
  LANTERN_FIELD(_finishEvent);
  LANTERN_FIELD(_groundEvent);
  LANTERN_FIELD(Direction);
  LANTERN_FIELD(_isFalling);
  LANTERN_OP(Reset);
  LANTERN_OP(Fall);
  LANTERN_OP(TurnLeft);
  LANTERN_OP(TurnRight);
  LANTERN_OP(StopTurning);
}

LANTERN_REGISTER(Lamp_36) {
  LANTERN_FIELD(_lightCircle);
  LANTERN_FIELD(_lightAnimator);
  LANTERN_FIELD(_noiseSpeed);
  LANTERN_FIELD(_scaleX);
  LANTERN_FIELD(_scaleY);
  LANTERN_FIELD(_followSpeed);
  LANTERN_FIELD(_changeTime);
  LANTERN_FIELD(_floor);
  LANTERN_FIELD(_ButtonL);
  LANTERN_FIELD(_ButtonR);
  LANTERN_FIELD(_pers);
  LANTERN_FIELD(_endPos);
  LANTERN_FIELD(_startPos);
  LANTERN_FIELD(_gravityScale);
  LANTERN_FIELD(_minForce);
  LANTERN_FIELD(_maxForce);
  LANTERN_FIELD(_rotSpeed);
  LANTERN_FIELD(_extraSpeed);
  LANTERN_FIELD(_maxAngle);
  LANTERN_FIELD(_finishEvent);
  LANTERN_FIELD(_fallEvent);
  LANTERN_FIELD(_electricEvent);
  LANTERN_FIELD(mechanizmState);
  LANTERN_FIELD(_extraSpeedDirection);
  LANTERN_FIELD(_rotateDirection);
  LANTERN_FIELD(IsBoard);
  LANTERN_FIELD(_isAnchorChanged);
  LANTERN_OP(Reset);
  LANTERN_OP(SetBoard);
  LANTERN_OP(GoingUp);
  LANTERN_OP(StopUp);
  LANTERN_OP(TurnLeft);
  LANTERN_OP(TurnRight);
  LANTERN_OP(StopTurning);
  LANTERN_OP(Finish);
  LANTERN_OP(SetDistance);
  LANTERN_OP(SetInstantDistance);
  LANTERN_OP(ChangeConnectedAnchor);
  LANTERN_OP(SetMoved);
}

LANTERN_REGISTER(TV_36) {
  LANTERN_FIELD(_frequences);
  LANTERN_FIELD(_events);
  LANTERN_FIELD(IsAppeared);
  LANTERN_OP(Appear);
  LANTERN_OP(Disappear);
}

LANTERN_REGISTER(Light_36) {
  LANTERN_FIELD(_lineDrawer);
  LANTERN_FIELD(_lineCurve);
  LANTERN_FIELD(_beatDuration);
  LANTERN_FIELD(_frequences);
  LANTERN_FIELD(_sizes);
  LANTERN_FIELD(_animTimes);
  LANTERN_FIELD(_correctMode);
  LANTERN_FIELD(_deltaForIncorrect);
  LANTERN_FIELD(_animator);
  LANTERN_FIELD(_varName);
  LANTERN_FIELD(_animationCurve);
  LANTERN_FIELD(_currentMode);
  LANTERN_FIELD(onClickButton);
  LANTERN_FIELD(onDraw);
  LANTERN_FIELD(firstSet);
  LANTERN_OP(SetMode);
  LANTERN_OP(DoHeartBeat);
}

LANTERN_REGISTER(DrawingLine_36) {
  LANTERN_FIELD(_dotSpamDelay);
  LANTERN_FIELD(_maxDistance);
  LANTERN_FIELD(_moveSpeed);
  LANTERN_FIELD(_color);
}

LANTERN_REGISTER(LampRope_36) {}

LANTERN_REGISTER(MiniBug_36) {
  LANTERN_FIELD(_lid);
  LANTERN_FIELD(_WaitTime);
  LANTERN_FIELD(_DoneEvent);
  LANTERN_FIELD(IsRun);
  LANTERN_OP(TouchLid);
  LANTERN_OP(Run);
  LANTERN_OP(Disable);
}

namespace {

// fmod keeps the sign, so negative results are lifted by a full turn: -30 becomes 330 and 725
// becomes 5.
float wrap360(float deg) {
  deg = std::fmod(deg, 360.0f);
  return deg < 0 ? deg + 360.0f : deg;
}

}  // namespace

// ---- Pers_36 ------------------------------------------------------------------

void Pers_36::awake() {
  _startPos = game_object()->local_position();
  body_.reset(game_object()->get_component<Rigidbody2D>());
}

void Pers_36::on_enable() { game_object()->set_local_position({0, 0, 0}); }

void Pers_36::start() {
  // Collected once, so a solver added later is not switched by Fall and Reset.
  for (TwoBoneSolver* s : game_object()->get_components_in_children<TwoBoneSolver>(true)) solvers_.emplace_back(s);
}

void Pers_36::fixed_update() {
  // Holds the character at its place under the parent on every physics step until Fall lets go.
  if (!_isFalling) game_object()->set_local_position(_startPos);
}

void Pers_36::set_solvers(bool on) {
  for (auto& s : solvers_)
    if (s) s->set_enabled(on);
}

void Pers_36::Fall() {
  _isFalling = true;
  // _fallSpeed is used as a gravity scale, so the fall accelerates rather than running at that
  // speed.
  if (body_) body_->set_gravity_scale(_fallSpeed);
  set_solvers(false);
}

// Undoes Fall; with _isFalling false, the next physics step puts the character back at its start
// position.
void Pers_36::Reset() {
  _isFalling = false;
  if (body_) body_->set_gravity_scale(0);
  set_solvers(true);
}

void Pers_36::set_direction(int d) {
  Direction = d;
  set_param(*this, "Direction", d);
}
void Pers_36::TurnLeft() { set_direction(-1); }
void Pers_36::TurnRight() { set_direction(1); }
void Pers_36::StopTurning() { set_direction(0); }

void Pers_36::on_trigger_enter(Collider2D* other) {
  // The finish is tested first, so an object carrying both markers counts as the finish only.
  if (touches<FlyFinish_36>(other)) _finishEvent.invoke();
  else if (touches<Ground>(other)) _groundEvent.invoke();
}

// ---- Lamp_36 ------------------------------------------------------------------

void Lamp_36::start() {
  body_.reset(game_object()->get_component<Rigidbody2D>());
  joint_.reset(game_object()->get_component<DistanceJoint2D>());
  find_if_missing(*this, _pers);
  // The flicker in update is added to this fixed position, so its offsets never pile up.
  if (_lightCircle) circle_start_ = _lightCircle->local_position();
  start_routine(settle());
}

// Discards any speed the lamp picks up during its first 20 physics steps. At 0.02 seconds a step
// that is 0.4 seconds.
Routine Lamp_36::settle() {
  for (int i = 0; i < 20; ++i) {
    if (body_) body_->set_velocity({0, 0});
    co_await next_physics_step();
  }
}

void Lamp_36::update() {
  if (!_lightCircle) return;
  const float t = static_cast<float>(world().time().time()) * _noiseSpeed;
  // Noise runs from about 0 to 1, so taking off 0.5 centres the offset: a _scaleX of 2 moves the
  // light between about -1 and 1. x and y read different axes of the noise, so they do not simply
  // copy each other.
  const Vec3 p = circle_start_ + Vec3(_scaleX * (perlin_noise(t, 0) - 0.5f), _scaleY * (perlin_noise(0, t) - 0.5f), 0);
  _lightCircle->set_local_position({p.x, p.y, _lightCircle->local_position().z});
}

// Warns with the name of the operation that needed the body; code that can go on without one tests
// body_ directly.
bool Lamp_36::has_body(const char* what) const {
  if (body_) return true;
  log::warning("Lamp_36 {0}: no Rigidbody2D for {1}", game_object()->name(), what);
  return false;
}

float Lamp_36::circle_angle() const { return _lightCircle ? wrap360(_lightCircle->local_euler().z) : 0; }

void Lamp_36::set_circle_angle(float deg) {
  if (!_lightCircle) return;
  const Vec3 e = _lightCircle->local_euler();
  _lightCircle->set_local_euler({e.x, e.y, deg});
}

void Lamp_36::buttons(const char* state) {
  for (auto* b : {&_ButtonL, &_ButtonR})
    if (*b) (*b)->play(state);
}

void Lamp_36::Reset() {
  // The opposite sign to the one used in the ascent, so gravity now pulls the other way.
  if (has_body("Reset")) body_->set_gravity_scale(-_gravityScale);
  if (_pers) {
    _pers->Reset();
    _pers->game_object()->set_active(false);
  }
  set_circle_angle(0);
  // The ascent switches the rope off, so it has to be switched on again here.
  if (present(*this, joint_, "the rope's DistanceJoint2D")) joint_->set_enabled(true);
  StopTurning();
  stop_routine(ascent_);
}

// The ascent is stopped first so that no further force is added; with gravity and speed at zero
// the lamp then hangs still.
void Lamp_36::StopUp() {
  stop_routine(ascent_);
  buttons("Disappear");
  if (has_body("StopUp")) {
    body_->set_gravity_scale(0);
    body_->set_velocity({0, 0});
  }
}

void Lamp_36::SetBoard() {
  IsBoard = true;
  if (_lightAnimator) _lightAnimator->set_bool("IsBoard", true);
}

void Lamp_36::GoingUp() {
  // A second loop beside the first would double both the forces and the turning.
  stop_routine(ascent_);
  ascent_ = start_routine(ascent());
}

Routine Lamp_36::ascent() {
  log::info("Mehanizm STATEL: {0}", mechanizmState ? mechanizmState->Value() : std::string());
  if (body_) {
    body_->set_velocity({0, body_->velocity().y});
    body_->set_gravity_scale(_gravityScale);
    body_->set_velocity({0, 0});
  }
  if (_pers) _pers->game_object()->set_active(true);
  // The joint would otherwise hold the lamp at rope length while the forces push it up.
  if (joint_) joint_->set_enabled(false);
  buttons("Appear");
  for (;;) {
    co_await next_physics_step();
    // A new strength is drawn for every physics step, which makes the climb uneven.
    if (body_) body_->add_force({0, world().random().range(_minForce, _maxForce)});
    float z = circle_angle();
    const float b = 360 - _maxAngle;
    // Points the sway away from upright, so it always makes the tilt worse. With _maxAngle 30, b
    // is 330: at 350, a tilt of -10, a positive direction turns negative, and at 10 a negative one
    // turns positive. Steering across upright therefore flips the sway.
    if ((z > b && _rotateDirection > 0) || (z < b && _rotateDirection < 0)) _rotateDirection = -_rotateDirection;
    // Both speeds are degrees per physics step, not per second. The player can right the lamp only
    // while _extraSpeed is greater than _rotSpeed.
    z = wrap360(z + _rotateDirection * _rotSpeed + _extraSpeed * static_cast<float>(_extraSpeedDirection));
    set_circle_angle(z);
    // Angles are kept from 0 to 360, so the allowed tilt is two ranges. With _maxAngle 30, 25 and
    // 335 go on, while 31 and 329 end the ride.
    if (z > _maxAngle && z < b) {
      if (body_) {
        body_->set_gravity_scale(0);
        body_->set_velocity({0, 0});
      }
      _fallEvent.invoke();
      co_return;
    }
  }
}

void Lamp_36::TurnLeft() {
  if (_pers) _pers->TurnLeft();
  // The sign is the reverse of the character's: left is -1 for its Direction but +1 here, because
  // it raises the angle.
  _extraSpeedDirection = 1;
}
void Lamp_36::TurnRight() {
  if (_pers) _pers->TurnRight();
  _extraSpeedDirection = -1;
}
void Lamp_36::StopTurning() {
  if (_pers) _pers->StopTurning();
  _extraSpeedDirection = 0;
}

void Lamp_36::Finish(float duration) {
  // Ends the ascent first, since both routines write the circle's angle.
  StopUp();
  stop_routine(finish_);
  finish_ = start_routine(turn_upright(duration));
}

Routine Lamp_36::turn_upright(float duration) {
  const float from = circle_angle();
  // Takes the shorter way round: 350 goes up to 360 and 10 goes down to 0. Both ends mean upright.
  const float to = from > 180 ? 360.0f : 0.0f;
  const double t0 = world().time().time();
  for (float t = 0; duration > 0 && t < duration; t = static_cast<float>(world().time().time() - t0)) {
    set_circle_angle(from + (to - from) * (t / duration));
    co_await next_frame();
  }
  // The loop stops short of the exact end, so it is set here; with a duration of 0 or less this is
  // the only step.
  set_circle_angle(to);
  // Any value other than "Normal", or no State at all, leads to _electricEvent.
  if (mechanizmState && mechanizmState->Value() == "Normal") _finishEvent.invoke();
  else _electricEvent.invoke();
}

void Lamp_36::SetDistance(float distance) {
  stop_routine(distance_);
  if (present(*this, joint_, "the rope's DistanceJoint2D")) distance_ = start_routine(change_distance(distance));
}

Routine Lamp_36::change_distance(float target) {
  DistanceJoint2D* joint = joint_.get();
  const float from = joint->distance();
  // Rounded up to whole physics steps. With 0.1 seconds and a step of 0.03 that is 4, so going
  // from 2 to 4 passes 2.5, 3 and 3.5. A time of 0 gives no steps and sets the target at once.
  const int steps = static_cast<int>(std::ceil(std::max(0.0f, _changeTime) / world().time().fixed_delta_time()));
  for (int i = 1; i < steps; ++i) {
    co_await next_physics_step();
    // The raw pointer was taken before the wait, so the handle is tested again before each use.
    if (!joint_) co_return;
    joint->set_distance(from + (target - from) * (static_cast<float>(i) / steps));
  }
  if (steps > 0) co_await next_physics_step();
  if (joint_) joint->set_distance(target);
}

void Lamp_36::SetInstantDistance(float distance) {
  // A change still running would overwrite the new length on its next step.
  stop_routine(distance_);
  if (present(*this, joint_, "the rope's DistanceJoint2D")) joint_->set_distance(distance);
}

// Moves the anchor to kMovedAnchor over the given time; once _isAnchorChanged is set, a further
// call changes nothing.
void Lamp_36::ChangeConnectedAnchor(float duration) {
  stop_routine(anchor_);
  if (present(*this, joint_, "the rope's DistanceJoint2D")) anchor_ = start_routine(move_anchor(duration));
}

Routine Lamp_36::move_anchor(float duration) {
  DistanceJoint2D* joint = joint_.get();
  const Vec2 from = joint->connected_anchor();
  const int steps = static_cast<int>(std::ceil(std::max(0.0f, duration) / world().time().fixed_delta_time()));
  for (int i = 1; i < steps; ++i) {
    co_await next_physics_step();
    if (_isAnchorChanged || !joint_) co_return;  // SetMoved placed it meanwhile
    joint->set_connected_anchor(from + (kMovedAnchor - from) * (static_cast<float>(i) / steps));
  }
  if (_isAnchorChanged || !joint_) co_return;
  joint->set_connected_anchor(kMovedAnchor);
  // Drops the speed gained while the anchor was dragging the lamp along.
  if (body_) body_->set_velocity({0, 0});
  _isAnchorChanged = true;
}

// Reaches the end of ChangeConnectedAnchor in one go and also places the lamp.
void Lamp_36::SetMoved() {
  stop_routine(anchor_);
  if (!present(*this, joint_, "the rope's DistanceJoint2D")) return;
  joint_->set_connected_anchor(kMovedAnchor);
  if (body_) body_->set_velocity({0, 0});
  _isAnchorChanged = true;
  // Puts the lamp one rope length above _startPos: with that point at y = 2 and a length of 3 it
  // stands at y = 5.
  if (present(*this, _startPos, "_startPos"))
    game_object()->set_position(_startPos->position() + Vec3(0, 1, 0) * joint_->distance());
}

// ---- TV_36 --------------------------------------------------------------------

void TV_36::on_enable() {
  // Each frequency gets a routine of its own, so their beats run independently.
  for (std::size_t i = 0; i < _frequences.size(); ++i) start_routine(pulses(i));
}

Routine TV_36::pulses(std::size_t index) {
  const float f = _frequences[index];
  // Written as a negated test so that a value that is not a number ends here too.
  if (!(f > 0)) co_return;  // no pulses at a frequency of 0 or less
  if (index >= _events.size() || !_events[index]) {
    log::warning("TV_36 {0}: no event for frequency {1}", game_object()->name(), index);
    co_return;
  }
  // This copy keeps the event alive for the loop even if the list changes.
  const std::shared_ptr<GameEvent> channel = _events[index];
  for (;;) {
    // A frequency of 2 gives a pulse every 0.5 seconds, the first after one whole period.
    co_await seconds(1.0f / f);
    channel->Invoke();
  }
}

void TV_36::Appear() {
  IsAppeared = true;
  set_param(*this, "IsAppeared", true);
}
void TV_36::Disappear() {
  IsAppeared = false;
  set_param(*this, "IsAppeared", false);
}

// ---- Light_36 -----------------------------------------------------------------

void Light_36::on_enable() {
  if (_lineDrawer) _startPos = _lineDrawer->local_position();
}

void Light_36::on_destroy() {
  // The listener holds a bare pointer to this object, so it has to be removed before the object is
  // gone.
  if (_currentMode >= 0) listen(_currentMode, false);
}

void Light_36::listen(int mode, bool on) {
  // Relies on the caller for a valid index; SetMode checks it before storing the mode.
  const std::shared_ptr<GameEvent>& asset = _frequences[static_cast<std::size_t>(mode)];
  if (!asset) return;
  // The television raises the channel registered under the event's name.
  std::shared_ptr<GameEvent> channel;
  if (EventInstance* registry = EventInstance::Instance()) channel = registry->GetEvent(asset->name());
  // Falls back to the asset itself when nothing is registered under its name. Removal repeats the
  // lookup, so it must find the same channel as the adding did.
  if (!channel) channel = asset;
  if (on) channel->listeners.add(this, "DoHeartBeat", [this] { DoHeartBeat(); });
  else channel->listeners.remove(this, "DoHeartBeat");
}

void Light_36::SetMode(int newMode) {
  const auto fits = [newMode](std::size_t n) { return newMode >= 0 && static_cast<std::size_t>(newMode) < n; };
  // All three lists are checked before anything changes, so a refused mode leaves the current one
  // beating.
  if (!fits(_frequences.size()) || !fits(_sizes.size()) || !fits(_animTimes.size())) {
    refuse(*this, "mode " + std::to_string(newMode) + " has no event, size or animation time");
    return;
  }
  // With firstSet false, the first accepted call picks the starting mode silently; later ones
  // count as button clicks.
  if (firstSet) onClickButton.invoke();
  firstSet = true;
  // Must come before _currentMode is overwritten, or the old channel would keep calling. Choosing
  // the same mode again removes and adds the listener, so it is still there once.
  if (_currentMode >= 0) listen(_currentMode, false);
  _currentMode = newMode;
  listen(_currentMode, true);
}

void Light_36::DoHeartBeat() {
  if (is_destroying() || !is_active_and_enabled() || _currentMode < 0) return;
  // A beat cut off midway leaves the pen raised. Its height goes back to 0 because the next beat
  // measures from where the pen stands, and the offsets would add up.
  if (blip_.running()) {
    stop_routine(blip_);
    if (_lineDrawer) {
      const Vec3 p = _lineDrawer->local_position();
      _lineDrawer->set_local_position({p.x, 0, p.z});
    }
  }
  const auto m = static_cast<std::size_t>(_currentMode);
  const float size = _sizes[m];
  // A size of 0 or less draws no upward beat and raises no onDraw.
  if (size > 0) onDraw.invoke();
  blip_ = start_routine(blip(size, _animTimes[m], _currentMode != _correctMode));
}

Routine Light_36::blip(float size, float scale, bool late) {
  // In a wrong mode the whole beat, animation included, comes later by this delay.
  if (late) co_await seconds(_deltaForIncorrect);
  if (!_lineDrawer) co_return;
  GameObject* pen = _lineDrawer.get();
  const Vec3 from = pen->local_position();
  const double t0 = world().time().time();
  // p is the elapsed share of the beat: 0.1 seconds into a duration of 0.5 it is 0.2. With a
  // duration of 0 or less the loop is skipped and only the end position is set.
  for (float p = 0; _beatDuration > 0 && p <= 1; p = static_cast<float>(world().time().time() - t0) / _beatDuration) {
    Progress(_animationCurve.evaluate(p) * scale);
    pen->set_local_position(from + Vec3(0, _lineCurve.evaluate(p) * size, 0));
    co_await next_frame();
  }
  // The last frame may miss p = 1, so the end is set exactly. _lineCurve has to end at 0 for the
  // pen to come back to its base height.
  pen->set_local_position(from + Vec3(0, _lineCurve.evaluate(1) * size, 0));
}

float Light_36::Progress() { return _animator ? _animator->get_float(_varName) : 0; }
void Light_36::Progress(float v) {
  if (_animator) _animator->set_float(_varName, v);
}

// ---- DrawingLine_36 -----------------------------------------------------------

void DrawingLine_36::on_enable() {
  line_.reset(game_object()->get_component<LineRenderer>());
  if (!present(*this, line_, "its LineRenderer")) return;
  start_routine(drop_points());
  start_routine(drift());
}

// Adds the object's current position again and again; with a delay of 0 or less it does so every
// frame.
Routine DrawingLine_36::drop_points() {
  for (;;) {
    if (!line_) co_return;
    line_->add_position(game_object()->position());
    if (_dotSpamDelay > 0) co_await seconds(_dotSpamDelay);
    else co_await next_frame();
  }
}

// Shifts every stored point left each frame, so even a pen that stays at one x leaves a moving
// trace.
Routine DrawingLine_36::drift() {
  for (;;) {
    co_await next_frame();
    LineRenderer* line = line_.get();
    if (!line) co_return;
    const float pen = game_object()->position().x;
    const float dx = _moveSpeed * world().time().delta_time();
    std::vector<Vec3> kept;
    kept.reserve(line->positions.size());
    for (Vec3 p : line->positions) {
      p.x -= dx;
      // Keeps only points from the pen back to _maxDistance, which also bounds the list. With the
      // pen at x = 10 and a distance of 4, a point at 6.5 stays and one at 5.9 goes.
      if (pen - p.x <= _maxDistance && p.x <= pen) kept.push_back(p);
    }
    line->set_positions(std::move(kept));
    // The colour is written only when it differs from the last one applied.
    if (!(_color == _prevColor)) {
      line->startColor = line->endColor = _color;
      _prevColor = _color;
    }
  }
}

// ---- LampRope_36 ------------------------------------------------------------

void LampRope_36::start() {
  joint_.reset(game_object()->get_component<DistanceJoint2D>());
  line_.reset(game_object()->get_component<LineRenderer>());
  present(*this, joint_, "its DistanceJoint2D");
  present(*this, line_, "its LineRenderer");
}

// Drawn after the frame's updates, so both ends follow where the objects have moved.
void LampRope_36::late_update() {
  DistanceJoint2D* joint = joint_.get();
  LineRenderer* line = line_.get();
  if (!joint || !line) return;
  // While the joint is off, as during the lamp's ascent, the line is emptied so that no old rope
  // stays visible.
  if (!joint->is_active_and_enabled()) {
    line->set_position_count(0);
    return;
  }
  const Vec3 fixed = joint->connected_anchor();
  const Rigidbody2D* other = joint->connected_body();
  line->useWorldSpace = true;
  line->set_position_count(2);
  // The connected anchor is local to the connected body; without such a body it is already a world
  // position and is used as it is.
  line->set_position(0, other ? other->game_object()->transform_point(fixed) : fixed);
  line->set_position(1, game_object()->transform_point(joint->anchor()));
}

// ---- MiniBug_36 ---------------------------------------------------------------

void MiniBug_36::start() { start_routine(wait_then_done()); }

// Raises the event once, _WaitTime seconds after start, whether or not Run or TouchLid was called.
Routine MiniBug_36::wait_then_done() {
  co_await seconds(_WaitTime);
  _DoneEvent.invoke();
}

void MiniBug_36::TouchLid() {
  if (present(*this, _lid, "_lid")) _lid->play("Touched");
}

void MiniBug_36::Run() {
  IsRun = true;
  set_param(*this, "IsRun", true);
}

void MiniBug_36::Disable() { game_object()->set_active(true); }

}  // namespace lantern
