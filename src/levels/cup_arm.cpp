/*
 * Drives an arm that grows segment by segment under the player's clicks, folds back and carries a
 * cup, together with an arrow puzzle and the level's exit. Clicks and trigger contacts change the
 * arm's State, and update moves the arm by that State each frame. Segments and their joints lie in
 * two parallel lists whose last entries are the moving ones; folding removes them from the end.
 * Cup and arm share one state object that says where the cup is. The arrow puzzle pushes physics
 * bodies and completes when no arrow overlaps another.
 */
#include "levels/cup_arm.h"

#include <algorithm>
#include <cmath>

#include "display/black_screen.h"
#include "levels/level_links.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"
#include "progress/states.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

// These three carry no registered fields: the trigger handlers below only ask whether the touched
// object has one of them.
LANTERN_REGISTER(CupZone_21) {}
LANTERN_REGISTER(ThrowCupZone_21) {}
LANTERN_REGISTER(Ground) {}

LANTERN_REGISTER(CupHandler_21) {
  LANTERN_FIELD(_Cup);
  LANTERN_FIELD(_Stick);
  LANTERN_FIELD(_Circle);
  LANTERN_FIELD(_CupStartPoint);
  LANTERN_FIELD(_CupPosState);
  LANTERN_FIELD(_clickDuration);
  LANTERN_FIELD(_MaxSticks);
  LANTERN_FIELD(_ElongationSpeed);
  LANTERN_FIELD(_RotationSpeed);
  LANTERN_FIELD(_MaxRotDelta);
  LANTERN_FIELD(state);
  LANTERN_FIELD(_isPaused);
  LANTERN_FIELD(_IsCupHandled);
  LANTERN_ENUM_FIELD(State, {"Start", "Rotating", "Elongation", "RotatingBack", "ElongationBack"});
  LANTERN_FIELD(_MaxDistance);
  LANTERN_OP(OnClick);
  LANTERN_OP(TakeCup);
  LANTERN_OP(ThrowCup);
  LANTERN_OP(Pause);
  LANTERN_OP(Continue);
}

LANTERN_REGISTER(Cup_21) { LANTERN_FIELD(CupPosState); }

LANTERN_REGISTER(CupArrow_21) {
  LANTERN_FIELD(_RightButtonDirection);
  LANTERN_FIELD(_LeftButtonDirection);
  LANTERN_FIELD(_RotDuration);
  LANTERN_FIELD(_RotationCurve);
  LANTERN_FIELD(_Rigidbody);
  LANTERN_FIELD(_CollisionsCount);
  LANTERN_OP(MoveRight);
  LANTERN_OP(MoveLeft);
  LANTERN_OP(Check);
}

LANTERN_REGISTER(CupPuzzle_21) {
  LANTERN_FIELD(_Strength);
  LANTERN_FIELD(_Arrows);
  LANTERN_FIELD(_DoneEvent);
  LANTERN_OP(ClickRight);
  LANTERN_OP(ClickLeft);
  LANTERN_OP(ClickCenter);
}

LANTERN_REGISTER(ExitManager_21) {
  LANTERN_FIELD(_blackScreen);
  LANTERN_FIELD(_connectedScene);
  LANTERN_OP(Exit);
}

const char* cup_handler_state_name(CupHandlerState s) {
  switch (s) {
    case CupHandlerState::Start: return "Start";
    case CupHandlerState::Rotating: return "Rotating";
    case CupHandlerState::Elongation: return "Elongation";
    case CupHandlerState::RotatingBack: return "RotatingBack";
    case CupHandlerState::ElongationBack: return "ElongationBack";
  }
  // Reached only by a value outside the enumeration, such as a bad number cast to it.
  return "Start";
}

namespace {

// The downward direction of an object turned by `deg` about z.
Vec3 down(float deg) {
  // Degrees to radians. An angle of 0 gives (0, -1, 0) and 90 gives (1, 0, 0), matching a
  // counterclockwise turn about z.
  const float r = deg * 3.14159265358979f / 180.0f;
  return {std::sin(r), -std::cos(r), 0};
}

// The copy is placed and turned before it is activated, so a template that waits inactive does not
// wake at its old spot.
GameObject* place_copy(World& w, const GameObject& original, Scene* scene, Vec3 at, float deg) {
  GameObject* o = w.instantiate(original, nullptr, scene);
  o->set_position(at);
  o->set_euler({0, 0, deg});
  o->set_active(true);  // templates may wait inactive in the scene
  return o;
}

}  // namespace

// ---- CupHandler_21 ------------------------------------------------------------

void CupHandler_21::start() {
  // Counts as a click, so clicks within the first _clickDuration seconds are dropped.
  _lastClick = world().time().time();
  ready_ = false;
  if (!present(*this, _Stick, "_Stick")) return;
  auto* picture = _Stick->get_component<SpriteRenderer>();
  if (!picture) picture = _Stick->get_component_in_children<SpriteRenderer>(true);
  const Sprite* sprite = picture ? picture->sprite.get() : nullptr;
  // The usable length of a segment is its picture height in world units less 0.2: 220 pixels at
  // 100 per unit give 2.2 - 0.2 = 2.0. A missing picture gives 0.
  _MaxDistance = sprite && sprite->pixelsPerUnit > 0 ? sprite->pixel_size().y / sprite->pixelsPerUnit - 0.2f : 0;
  // Written as a negation so that a NaN is refused too. The length is a divisor in
  // set_newest_length, so ready_ stays false without a positive one and no segment can start.
  if (!(_MaxDistance > 0)) {
    refuse(*this, "the segment picture gives no length; the arm does not start");
    return;
  }
  ready_ = true;
}

void CupHandler_21::update() {
  // Copied before the pause check, so the text follows State even while the arm is paused.
  state = cup_handler_state_name(State);
  if (_isPaused || !ready_) return;
  const float dt = world().time().delta_time();
  switch (State) {
    case CupHandlerState::Elongation: grow(dt); break;
    case CupHandlerState::Rotating: swing(dt); break;
    case CupHandlerState::ElongationBack: shrink(dt); break;
    case CupHandlerState::RotatingBack: turn_back(dt); break;
    case CupHandlerState::Start: break;
  }
}

void CupHandler_21::OnClick() {
  const double now = world().time().time();
  // The interval runs from the last accepted click; a dropped click does not extend it. Clicks
  // during folding are accepted but change nothing except this time.
  if (now - _lastClick < _clickDuration) return;
  _lastClick = now;
  switch (State) {
    case CupHandlerState::Elongation: stop_elongation(); break;
    case CupHandlerState::Rotating: stop_swing(); break;
    case CupHandlerState::Start: start_segment(); break;
    case CupHandlerState::RotatingBack:
    case CupHandlerState::ElongationBack: break;
  }
}

// The new joint and segment start at the head, with its position and angle, so the arm continues
// from where it ended. Both lists grow together, which stop_elongation relies on when it removes a
// pair.
void CupHandler_21::start_segment() {
  if (!ready_ || !present(*this, _Circle, "_Circle")) return;
  GameObject& head = *game_object();
  const Vec3 at = head.position();
  const float deg = head.euler().z;
  GameObject* circle = place_copy(world(), *_Circle, head.scene(), at, deg);
  GameObject* stick = place_copy(world(), *_Stick, head.scene(), at, deg);
  circles_.emplace_back(circle);
  sticks_.emplace_back(stick);
  set_newest_length(0);
  State = CupHandlerState::Elongation;
}

// Scale 1 stands for the full _MaxDistance: with a maximum of 2, a length of 0.5 gives a y scale
// of 0.25. Callers must make sure that sticks_ is not empty.
void CupHandler_21::set_newest_length(float d) {
  GameObject* stick = sticks_.back().get();
  if (!stick) return;
  const Vec3 s = stick->local_scale();
  stick->set_local_scale({s.x, d / _MaxDistance, s.z});
}

float CupHandler_21::newest_angle() const {
  const GameObject* stick = sticks_.back().get();
  // When the segment object is gone, the head's own angle is returned. turn_back then sees no
  // difference and passes on to shrink, which drops the dead entry.
  return stick ? stick->euler().z : game_object()->euler().z;
}

// Puts the head on the free end of the newest segment and gives it the same angle. At angle 0,
// scale 0.5 and maximum 2, the head sits 1 unit below the segment's base.
void CupHandler_21::ride_newest() {
  GameObject* stick = sticks_.back().get();
  if (!stick) return;
  const float deg = stick->euler().z;
  game_object()->set_position(stick->position() + down(deg) * (stick->local_scale().y * _MaxDistance));
  game_object()->set_euler({0, 0, deg});
}

void CupHandler_21::grow(float dt) {
  GameObject* stick = sticks_.empty() ? nullptr : sticks_.back().get();
  if (!stick) return;
  GameObject& head = *game_object();
  const Vec3 base = stick->position();
  const Vec3 moved = head.position() - head.up() * (_ElongationSpeed * dt);
  float d = distance(moved, base);
  // A long frame can overshoot, so the head is set back to exactly the maximum distance along the
  // segment.
  if (d >= _MaxDistance) {
    d = _MaxDistance;
    head.set_position(base + down(stick->euler().z) * d);
  } else {
    head.set_position(moved);
  }
  // Must come before stop_elongation, which may start another segment; the length would then be
  // given to that new one.
  set_newest_length(d);
  if (d >= _MaxDistance) stop_elongation();
}

// Ends the current length change, growing or shrinking, and picks the next State. With _MaxSticks
// at 4, segment 1 leads straight into segment 2, segments 2 and 3 end in a swing, and segment 4
// makes the arm fold.
void CupHandler_21::stop_elongation() {
  if (sticks_.empty()) {
    State = CupHandlerState::Start;
    return;
  }
  // A segment has shrunk to nothing: its pair is removed. If others remain, the head first turns
  // to the angle of the one before, which is then shrunk in turn.
  if (State == CupHandlerState::ElongationBack) {
    if (GameObject* s = sticks_.back().get()) world().destroy(s);
    if (GameObject* c = circles_.back().get()) world().destroy(c);
    sticks_.pop_back();
    circles_.pop_back();
    State = sticks_.empty() ? CupHandlerState::Start : CupHandlerState::RotatingBack;
    return;
  }
  if (State == CupHandlerState::RotatingBack) return;
  const int count = static_cast<int>(sticks_.size());
  // Tested before the first-segment rule, so a maximum of 1 folds at once instead of starting a
  // second segment.
  if (count >= _MaxSticks) {
    fold();
  } else if (count == 1) {
    start_segment();  // the first segment never swings
  } else {
    start_swing();
  }
}

// The swing is centred on the head's angle at this moment and goes towards smaller angles first.
// Starting at 10 with _MaxRotDelta at 30, the segment moves between -20 and 40.
void CupHandler_21::start_swing() {
  swing_start_ = game_object()->euler().z;
  swing_offset_ = 0;
  swing_direction_ = -1;
  State = CupHandlerState::Rotating;
}

void CupHandler_21::swing(float dt) {
  GameObject* stick = sticks_.empty() ? nullptr : sticks_.back().get();
  if (!stick) return;
  const float limit = std::max(0.0f, _MaxRotDelta);
  swing_offset_ += swing_direction_ * _RotationSpeed * dt;
  // The offset is clamped as the direction turns, so a long frame cannot carry the segment beyond
  // the limit or leave it stuck there.
  if (swing_offset_ <= -limit) {
    swing_offset_ = -limit;
    swing_direction_ = 1;
  } else if (swing_offset_ >= limit) {
    swing_offset_ = limit;
    swing_direction_ = -1;
  }
  stick->set_euler({0, 0, swing_start_ + swing_offset_});
  // The segment turns about its base, so the head has to be moved to the new end each frame.
  ride_newest();
}

void CupHandler_21::stop_swing() { start_segment(); }

void CupHandler_21::fold() {
  // Repeated requests are ignored while folding, because going back to ElongationBack during a
  // turn would skip the rest of that turn.
  if (sticks_.empty() || State == CupHandlerState::ElongationBack || State == CupHandlerState::RotatingBack) return;
  if (State == CupHandlerState::Rotating) ride_newest();
  State = CupHandlerState::ElongationBack;
}

void CupHandler_21::shrink(float dt) {
  GameObject* stick = sticks_.empty() ? nullptr : sticks_.back().get();
  // The segment object is gone but its entry remains; stop_elongation removes the entry so that
  // folding can go on.
  if (!stick) {
    stop_elongation();
    return;
  }
  GameObject& head = *game_object();
  const Vec3 base = stick->position();
  const Vec3 to_base = base - head.position();
  const float d = to_base.length();
  // Folding runs at three times the growing speed. With speed 2 and a frame of 0.1 s the step is
  // 0.6, so a length of 2.0 goes to 1.4, 0.8 and 0.2, and the next frame ends it.
  const float step = 3 * _ElongationSpeed * dt;
  // Catches the last partial step, and also a distance of 0, which would otherwise be divided by
  // below.
  if (d <= step) {
    head.set_position(base);
    set_newest_length(0);
    stop_elongation();
    return;
  }
  head.set_position(head.position() + to_base * (step / d));
  set_newest_length(d - step);
}

void CupHandler_21::turn_back(float dt) {
  const float target = newest_angle();
  const float current = game_object()->euler().z;
  // Within 0.1 degrees the head takes the exact angle and shrinking begins. Until then it turns at
  // 18 times _RotationSpeed: speed 10 and a frame of 0.02 s give 3.6 degrees.
  if (std::fabs(delta_angle(current, target)) <= 0.1f) {
    game_object()->set_euler({0, 0, target});
    State = CupHandlerState::ElongationBack;
    return;
  }
  game_object()->set_euler({0, 0, move_towards_angle(current, target, _RotationSpeed * 18 * dt)});
}

void CupHandler_21::TakeCup() {
  if (present(*this, _CupPosState, "_CupPosState")) _CupPosState->SetValue("Taken");
  _IsCupHandled = true;
  // Arriving after the arm folded (it hit the ground meanwhile), the cup is
  // only recorded: there is no growing segment left to stop.
  if (State == CupHandlerState::Elongation && !sticks_.empty()) stop_elongation();
}

void CupHandler_21::ThrowCup() {
  // Cleared before the checks, so the arm no longer counts as holding the cup even if no copy can
  // be made.
  _IsCupHandled = false;
  if (!present(*this, _Cup, "_Cup") || !present(*this, _CupStartPoint, "_CupStartPoint")) return;
  GameObject* cup = place_copy(world(), *_Cup, game_object()->scene(), _CupStartPoint->position(), _CupStartPoint->euler().z);
  // The thrown copy gets the arm's own state handle, so its landing is recorded where the arm
  // looks for the cup.
  if (auto* c = cup->get_component<Cup_21>()) c->CupPosState = _CupPosState;
}

// Only the motion in update stops. State, angles and lengths are kept, so Continue resumes from
// the same pose.
void CupHandler_21::Pause() { _isPaused = true; }
void CupHandler_21::Continue() { _isPaused = false; }

void CupHandler_21::on_trigger_enter(Collider2D* other) {
  // The cup is taken only by an arm that grows or swings; a folding or resting one passes through
  // the zone without effect.
  const bool moving = State == CupHandlerState::Rotating || State == CupHandlerState::Elongation;
  // At most one branch runs per contact. The zone branches only start animator states, while the
  // record of the cup is changed in TakeCup and ThrowCup.
  if (touches<CupZone_21>(other) && _CupPosState && _CupPosState->Value() == "Bug") {
    if (moving) play_state(*this, "Take Cup");
  } else if (touches<ThrowCupZone_21>(other) && _IsCupHandled) {
    play_state(*this, "Throw Cup");
  } else if (touches<Ground>(other)) {
    fold();
  }
}

// ---- Cup_21 -------------------------------------------------------------------

void Cup_21::on_trigger_enter(Collider2D* other) {
  // The destruction check keeps further ground contacts of a cup already being removed from
  // writing the state again.
  if (!touches<Ground>(other) || game_object()->is_destroying()) return;
  if (present(*this, CupPosState, "CupPosState")) CupPosState->SetValue("Ground");
  world().destroy(game_object());
}

// ---- arrows -------------------------------------------------------------------

void CupArrow_21::start() {
  // A body set by the designer is kept; otherwise the one on the same object is used.
  if (!_Rigidbody) _Rigidbody.reset(game_object()->get_component<Rigidbody2D>());
}

void CupArrow_21::push(Vec2 direction, float strength) {
  if (present(*this, _Rigidbody, "_Rigidbody")) _Rigidbody->add_force(direction * strength, ForceMode2D::Impulse);
}

void CupArrow_21::MoveRight(float strength) { push(_RightButtonDirection, strength); }
void CupArrow_21::MoveLeft(float strength) { push(_LeftButtonDirection, strength); }

namespace {
// A collider may sit on a child object, so the arrow is looked for on the object of its attached
// body when there is one. The arrow's own colliders do not count.
bool is_other_arrow(const CupArrow_21& self, const Collider2D* other) {
  if (!other) return false;
  const GameObject* o = other->game_object();
  if (const Rigidbody2D* body = other->attached_rigidbody()) o = body->game_object();
  const auto* arrow = o ? o->get_component<CupArrow_21>() : nullptr;
  return arrow && arrow != &self;
}
}  // namespace

void CupArrow_21::on_trigger_enter(Collider2D* other) {
  // Counts touching colliders, not arrows, so enter and exit must use the same test to stay
  // balanced. The exit handler stops at 0.
  if (is_other_arrow(*this, other)) ++_CollisionsCount;
}
void CupArrow_21::on_trigger_exit(Collider2D* other) {
  if (is_other_arrow(*this, other)) _CollisionsCount = std::max(0, _CollisionsCount - 1);
}

// True means that nothing overlaps. Otherwise the arrow restarts its wiggle to show the conflict
// and reports false.
bool CupArrow_21::Check() {
  if (_CollisionsCount <= 0) return true;
  stop_routine(wiggle_);
  wiggle_ = start_routine(wiggle());
  return false;
}

void CupArrow_21::offset_to(float offset) {
  if (!_Rigidbody) return;
  // Takes out the offset applied last and adds the new one, so turning caused by physics is kept.
  // A rotation of 30 with offsets 5 and then 3 becomes 35 and then 33.
  _Rigidbody->set_rotation(_Rigidbody->rotation() - offset_ + offset);
  offset_ = offset;
}

Routine CupArrow_21::wiggle() {
  // A wiggle cut short by the next one starts from the body's own rotation.
  offset_ = 0;
  const float duration = std::max(0.0f, _RotDuration);
  const double from = world().time().time();
  for (float t = 0; t < duration; t = static_cast<float>(world().time().time() - from)) {
    offset_to(_RotationCurve.evaluate(t));
    co_await next_frame();
  }
  // The last frame rarely falls on the exact end, so the curve is evaluated once more there.
  // Whatever value it ends on stays in the body's rotation. A duration of 0 comes straight here.
  offset_to(_RotationCurve.evaluate(duration));
  offset_ = 0;
}

void CupPuzzle_21::ClickRight() {
  for (auto& a : _Arrows)
    if (a) a->MoveRight(_Strength);
}

void CupPuzzle_21::ClickLeft() {
  for (auto& a : _Arrows)
    if (a) a->MoveLeft(_Strength);
}

void CupPuzzle_21::ClickCenter() {
  // Missing arrows are passed over and do not count against the solution.
  bool all = true;
  for (auto& a : _Arrows)
    if (a && !a->Check()) all = false;  // every arrow is asked, so each overlapping one wiggles
  if (all) _DoneEvent.invoke();
}

// ---- ExitManager_21 -------------------------------------------------------------

void ExitManager_21::start() {
  find_if_missing(*this, _blackScreen);
  SceneManipulator* m = SceneManipulator::Manipulator();
  // Without a manipulator, _connectedScene keeps the value it already had.
  if (!m) return;
  // After a resume there is no previous scene (-1): the level's own entry names
  // where it was entered from.
  if (m->GetSceneReferenceByIdScene(m->Last())) {
    _connectedScene = m->Last();
  } else if (const auto& entry = m->CurrentSceneReference()) {
    _connectedScene = entry->prevScene;
  }
}

void ExitManager_21::Exit() {
  SceneManipulator* m = SceneManipulator::Manipulator();
  // Also true when there is no manipulator, so the later conditions, which read through m, are
  // skipped by short-circuit.
  const bool busy = !m || m->Loading.running();
  if (!busy) m->LoadFromScene(_connectedScene);
  // The request is judged by its effect: a load must be running and must lead to the wanted scene.
  // Only then does the black screen appear, so a failed exit does not leave the level hidden.
  if (busy || !m->Loading.running() || m->Next() != _connectedScene) {
    refuse(*this, "no switch to scene " + std::to_string(_connectedScene) + " was started");
    return;
  }
  if (present(*this, _blackScreen, "_blackScreen")) _blackScreen->Appear();
}

}  // namespace lantern
