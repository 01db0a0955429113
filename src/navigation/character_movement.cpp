/*
 * Walks the character along paths of map points, places it at start-up, and lets it walk to
 * objects and use them. Move, move_and_interact and MoveWrong set a path and start MovingCommon,
 * which goes leg by leg, updating position, scale, tint, speed and side, and then runs a finish
 * action. The methods share current_point_, prev_point_ and velocity_, where a zero velocity_
 * means standing still. A walk that is cut off never reaches its finish action, so stopping it
 * must also give back the pointer routing it held. Changes of point and side are written to the
 * player record as they happen.
 */
#include "navigation/character_movement.h"

#include <algorithm>
#include <cmath>

#include "contracts/key_wallet.h"
#include "contracts/pointer_routing.h"
#include "contracts/scene_switching.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "navigation/animation_controller.h"
#include "navigation/character_helpers.h"
#include "navigation/character_initer.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/store/log.h"

namespace lantern {

bool tag_contains(const Collider2D* c, std::string_view what) {
  return c && c->tag().find(what) != std::string::npos;
}

namespace {
constexpr float kTolerance = 9.99999944e-11f;  // squared, as vectors compare

// Never overshoots: from (0,0) to (3,4) with a max_delta of 1 gives (0.6,0.8), and with 5 or more
// gives the goal itself.
Vec2 move_towards(Vec2 from, Vec2 to, float max_delta) {
  const Vec2 d = to - from;
  const float len = d.length();
  if (len <= max_delta || len == 0) return to;
  return from + d / len * max_delta;
}

// A step's share of the top speed, coarsened: the animation only tells
// walking (±2) from a slight drift.
float coarse(float input, float per_step, float threshold) {
  // With a per_step of 0.1 and a threshold of 0.25, an input of 0.03 gives 0.3 and so 2, while
  // 0.02 stays 0.2. When per_step is zero only the sign of the input counts, which avoids the
  // division.
  float raw = 0;
  if (per_step != 0) raw = input / per_step;
  else if (input != 0) raw = input > 0 ? 2.f : -2.f;
  if (std::fabs(raw) >= threshold) return raw > 0 ? 2.f : -2.f;
  return raw;
}

Color lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// The tolerance applies to the squared distance, so points closer than about 0.00001 count as
// equal.
bool nearly_equal(Vec2 a, Vec2 b) {
  const Vec2 d = a - b;
  return d.x * d.x + d.y * d.y < kTolerance;
}

bool nearly_equal(Color a, Color b) {
  const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
  return r * r + g * g + bl * bl + al * al < kTolerance;
}

// ---- ScaleChanger -------------------------------------------------------------

LANTERN_REGISTER(ScaleChanger) {
  LANTERN_FIELD(_StartScale);
  LANTERN_OP(ScaleToTarget);
}

void ScaleChanger::SetScale(float s) {
  // Captured once: a mirrored character has a negative x of its own, which
  // must not count as "not captured yet".
  if (!captured_) {
    captured_ = true;
    // A negative x in the configured scale means the object's own scale is taken as the base;
    // otherwise the configured one is used.
    if (_StartScale.x < 0 && game_object()) _StartScale = game_object()->local_scale();
  }
  scale_ = s;
  if (game_object()) game_object()->set_local_scale(_StartScale * s);
}

void ScaleChanger::SetTargetScale(float t) {
  target_ = t;
  // Keeps the whole change still to make, which CalcNewScale hands out in shares, so this must be
  // called at the start of each leg.
  max_delta_scale_ = t - scale_;
}

// Going from scale 1 to 0.5 over a distance of 10, a step of 2 adds 0.2 * -0.5 and gives 0.9.
// maxDistance must not be zero; the walk only calls this on legs longer than 0.1.
float ScaleChanger::CalcNewScale(float maxDistance, float deltaPos) {
  SetScale(scale_ + deltaPos / maxDistance * max_delta_scale_);
  return scale_;
}

LANTERN_REGISTER(PerspectiveSlower) { LANTERN_FIELD(TargetSpeed); }

// ---- CharacterMovement ------------------------------------------------------------

LANTERN_REGISTER(CharacterMovement) {
  LANTERN_FIELD(_ValueIniter);
  LANTERN_FIELD(_IsTeleporting);
  t.field("StartSpeed", &CharacterMovement::StartSpeed_);
  LANTERN_FIELD(TouchController);
  t.field("AnimController", &CharacterMovement::AnimController_);
  t.field("CameraDirection", &CharacterMovement::CameraDirection_);
  t.op("Move", static_cast<void (CharacterMovement::*)(MapPoint*)>(&CharacterMovement::Move));
  LANTERN_OP(MoveImmidetly);
  // The bound object is cast across to the interface; one that doesn't offer it becomes null,
  // which MoveToInteractive ignores.
  t.op("MoveToInteractive", Argument::Kind::Object, [](CharacterMovement& m, const Argument& a) {
    m.MoveToInteractive(dynamic_cast<InteractTarget*>(a.object.get()));
  });
  LANTERN_OP(SetToPoint);
  LANTERN_OP(StopAndSetPoint);
  LANTERN_OP(SetToPointOnPause);
  LANTERN_OP(SetToPointTimeLine);
  LANTERN_OP(ChangeSide);
  LANTERN_OP(Pause);
  LANTERN_OP(Continue);
  LANTERN_OP(Stop);
  LANTERN_OP(StartInitPlayer);
  LANTERN_OP(SetIniter);
  LANTERN_OP(Init);
}

// Copies only the configured fields. Path, points, speeds and running routines belong to one
// character's walk and are not carried over to a clone.
CharacterMovement::CharacterMovement(const CharacterMovement& o)
    : Component(o),
      _ValueIniter(o._ValueIniter),
      _IsTeleporting(o._IsTeleporting),
      StartSpeed_(o.StartSpeed_),
      TouchController(o.TouchController),
      AnimController_(o.AnimController_),
      CameraDirection_(o.CameraDirection_) {}

void CharacterMovement::awake() {
  color_filter_.reset(world().find_object_of_type<ColorFilterPlayer>(true));
  // A controller set in the scene data wins; the search through the children is only for when none
  // was set.
  if (!AnimController_) AnimController_.reset(game_object()->get_component_in_children<AnimationController>(true));
}

void CharacterMovement::start() {
  max_speed_ = StartSpeed_;
  speed_ = StartSpeed_;
}

bool CharacterMovement::object_active() const { return game_object() && game_object()->active_in_hierarchy(); }

Vec3 CharacterMovement::position() const { return game_object()->position(); }

PointSystem* CharacterMovement::PointSys() {
  // The handle is filled on first use and looked up again whenever it is empty, so callers must
  // still expect null.
  if (!point_system_) point_system_.reset(world().find_object_of_type<PointSystem>());
  return point_system_.get();
}

ScaleChanger* CharacterMovement::Scaler() {
  if (!scale_changer_) scale_changer_.reset(game_object()->get_component<ScaleChanger>());
  return scale_changer_.get();
}

Component* CharacterMovement::Routing() {
  if (!TouchController) TouchController.reset(world().get<PointerRouting>().routing_component());
  return TouchController.get();
}

TintFilter* CharacterMovement::ColorFilter() const { return color_filter_.get(); }
CharacterIniter* CharacterMovement::ValueIniter() const { return _ValueIniter.get(); }
AnimationController* CharacterMovement::AnimController() const { return AnimController_.get(); }

GameProgressManager* CharacterMovement::Progress() {
  if (!progress_manager_) progress_manager_.reset(GameProgressManager::Manager());
  return progress_manager_.get();
}

CharacterEventInit* CharacterMovement::EventInit() {
  if (!event_init_ && !event_init_none_ && _ValueIniter) {
    event_init_.reset(_ValueIniter->game_object()->get_component<CharacterEventInit>());
    // Remembers a failed search so that it isn't repeated on each call. SetIniter clears the flag,
    // because another initer may have the component.
    event_init_none_ = !event_init_;
  }
  return event_init_.get();
}

void CharacterMovement::SetCurrentPoint(MapPoint* point) {
  current_point_.reset(point);
  if (!point) return;
  // CharacterIniter::Init reads this name back to place the character after a load. Clearing the
  // current point leaves the last recorded name alone.
  if (GameProgressManager* m = Progress()) m->PlayerData().LastPoint = point->point_name();
}

void CharacterMovement::SetCurrentSide(std::shared_ptr<PlayerSide> side) {
  current_side_ = std::move(side);
  if (!current_side_) return;
  if (GameProgressManager* m = Progress()) m->PlayerData().LastSide = current_side_->SideName;
}

// ---- walking --------------------------------------------------------------------

void CharacterMovement::SetPath(PathPtr newPath) {
  // Must come before the current point is replaced, since begin_leg looks up the side for the pair
  // from prev_point_ to current_point_. A null path leaves no current point, and MovingCommon then
  // falls back to the nearest one.
  prev_point_ = current_point_;
  current_path_ = std::move(newPath);
  SetCurrentPoint(current_path_ ? current_path_->CurrentPoint() : nullptr);
}

void CharacterMovement::stop_walk() {
  if (moving_.running()) stop_routine(moving_);
  moving_ = {};
  release_routing();
}

void CharacterMovement::release_routing() {
  // routing_held_ is set only while a walk started by MoveToInteractive keeps routing switched
  // off, so routing that something else disabled is not touched.
  if (Component* routing = routing_held_.get()) routing->set_enabled(true);
  routing_held_.reset();
}

void CharacterMovement::Move(PathPtr path) {
  if (!object_active()) return;
  // While a timeline plays it owns the character, so ordinary moves are dropped.
  if (GameProgressManager* m = Progress(); m && m->IsTimeLine) return;
  SetPath(path);
  stop_walk();
  if (_IsTeleporting) {
    // A path from outside the graph has no end to jump to: the character
    // keeps its place and takes the nearest point, as a walk would.
    if (path && !path->empty()) SetToPoint(path->LastPoint());
    else if (PointSystem* sys = PointSys()) SetCurrentPoint(sys->GetNearestPoint(position().xy()));
    return;
  }
  moving_ = start_routine(MovingCommon(current_path_, nullptr));
}

void CharacterMovement::Move(MapPoint* point) {
  if (!object_active()) return;
  log::info(">>> TEST: {0}", text_of(point));
  PointSystem* sys = PointSys();
  if (!sys || !point) return;
  // The path starts from the graph points the character was last at, not from its exact position.
  Move(sys->GetPath(current_point_.get(), prev_point_.get(), point->position2d()));
}

void CharacterMovement::MoveImmidetly(MapPoint* point) {
  if (!object_active()) return;
  start_routine(MoveImmidetlyRoutine(Handle<MapPoint>(point)));
}

Routine CharacterMovement::MoveImmidetlyRoutine(Handle<MapPoint> point) {
  for (;;) {
    PointSystem* sys = PointSys();
    const bool known = sys && point && sys->CheckPoint(point.get());
    // Even a known point waits this quarter second, and an unknown one is checked again after it.
    // The point may be destroyed meanwhile, hence the second test of the handle below.
    co_await seconds(0.25);
    if (known && point) {
      if ((sys = PointSys())) Move(sys->GetPath(current_point_.get(), prev_point_.get(), point.get()));
      co_return;
    }
  }
}

void CharacterMovement::MoveAndInteract(PathPtr path, InteractTarget* target) {
  move_and_interact(std::move(path), target, false);
}

CharacterMovement::Outcome CharacterMovement::move_and_interact(PathPtr path, InteractTarget* target,
                                                                bool holds_routing) {
  // Refused tells the caller that no interaction will follow, Interacted that it has already
  // happened, and Walking that it is left to the finish action. The later refusals come after the
  // old walk has been stopped and the new path set.
  GameProgressManager* m = Progress();
  if (!object_active() || !target) return Outcome::Refused;
  if (m && m->IsTimeLine && !m->IsTouch) return Outcome::Refused;
  // A negative balance only raises the reminder; the walk goes on.
  if (m && m->IsAds && world().get<KeyWallet>().Count() < 0) world().get<KeyWallet>().RaiseDebt();

  // Whether the character stood still is read before its walk is stopped;
  // the stop itself leaves it standing, so the walking animation ends.
  const bool still = nearly_equal(velocity_, {});
  // Ends every routine of this component, pending placements included, so moving_ and the held
  // routing are cleared by hand instead of through stop_walk.
  stop_all_routines();
  moving_ = {};
  release_routing();
  velocity_ = {};

  if (!path) {
    target->Interact();
    return Outcome::Interacted;
  }
  SetPath(path);
  if (_IsTeleporting) {
    if (!path->empty()) SetToPoint(path->LastPoint());
    else if (PointSystem* sys = PointSys()) SetCurrentPoint(sys->GetNearestPoint(position().xy()));
    target->Interact();
    return Outcome::Interacted;
  }
  // SetPath has just made the path's first point the current one, so this asks whether that is
  // already the target's point. A target without a way-point is used on the spot if the character
  // stood still.
  if (still && (!target->IsPointed() || current_point_.get() == target->Point())) {
    target->Interact();
    return Outcome::Interacted;
  }
  if (m && (m->IsBlockInventar)) return Outcome::Refused;
  if (is_paused_) return Outcome::Refused;

  Object* as_object = dynamic_cast<Object*>(target);
  // The walk lasts many frames and the target may be destroyed during it. The handle detects that
  // for engine objects; a target that isn't one is taken as still there.
  HandleBase life(as_object);
  moving_ = start_routine(MovingCommon(current_path_, [this, target, life, holds_routing, as_object] {
    const bool interacts = (!as_object || life.get_object()) &&
                           (!target->IsPointed() || (current_point_.get() == target->Point() && nearly_equal(velocity_, {})));
    if (holds_routing && !interacts) release_routing();
    // Cleared before Interact(), which now decides when routing comes back. Otherwise a later
    // stop_walk would switch it on too early.
    routing_held_.reset();
    if (interacts) target->Interact();
  }));
  return Outcome::Walking;
}

void CharacterMovement::MoveToInteractive(InteractTarget* target) {
  if (!target) return;
  // An earlier walk may still hold routing; it is given back before this call takes it for itself.
  release_routing();
  Component* routing = Routing();
  if (routing) routing->set_enabled(false);
  PointSystem* sys = PointSys();
  PathPtr path;
  if (sys) {
    MapPoint* goal = target->Point();
    // The walk aims at the target's way-point, or at the target object's own position when it has
    // none.
    Vec2 at = goal ? goal->position2d() : Vec2{};
    if (!goal)
      if (auto* o = dynamic_cast<Component*>(target); o && o->game_object()) at = o->game_object()->position().xy();
    path = sys->GetPath(current_point_.get(), prev_point_.get(), at);
  }
  // Switching routing back on is left to the interaction; when none follows
  // (refused, blocked, a walk that ends short or is cut off) it comes back here.
  const Outcome outcome = move_and_interact(path, target, routing != nullptr);
  // The finish action can't have run yet, because MovingCommon waits for a frame before anything
  // else, so routing_held_ is set in time for it.
  if (!routing) return;
  if (outcome == Outcome::Refused) routing->set_enabled(true);
  else if (outcome == Outcome::Walking) routing_held_.reset(routing);
}

void CharacterMovement::MoveWrong(PathPtr path) {
  // With a path the character walks it and plays the wrong action at its end; with none it plays
  // it at once. When teleporting with a path it only jumps to the end.
  if (moving_.running()) {
    log::info("Wrong 1");
    stop_walk();
  }
  if (path && !_IsTeleporting) {
    log::info("Wrong 2");
    SetPath(path);
    moving_ = start_routine(MovingCommon(current_path_, [this] {
      if (AnimationController* a = AnimController_.get()) a->WrongAction();
    }));
  }
  if (_IsTeleporting) {
    log::info("Wrong 3");
    // The jump goes to the end of the path just given, not of an older one.
    if (path && !path->empty()) {
      SetPath(path);
      SetToPoint(path->LastPoint());
    }
  }
  if (!path) {
    log::info("Wrong 4");
    if (AnimationController* a = AnimController_.get()) a->WrongAction();
  }
}

void CharacterMovement::begin_leg() {
  change_side_ = {};
  MapPoint* from = prev_point_.get();
  MapPoint* to = current_point_.get();
  if (from && to && from != to) {
    // A side set for this pair of points overrides the measured direction. No entry, or an empty
    // one, gives zero, which makes MovingCommon use the actual step.
    const auto* side = from->WalkSide().find(to);
    change_side_ = side && *side ? (*side)->MoveVector : Vec2{};
  }
  if (color_filter_ && to) {
    ColorSet* set = to->GetColorSet();
    // A point without a colour set blends towards the default colour. Starting from beet_color_,
    // the tint reached so far, avoids a jump when a walk was cut off halfway.
    new_color_ = set ? set->color : Color{};
    old_color_ = beet_color_;
  }
}

Routine CharacterMovement::MovingCommon(PathPtr path, std::function<void()> finishAction) {
  // Runs before the first wait, so the side and colours are those of the points as SetPath left
  // them.
  begin_leg();
  co_await next_frame();
  if (!current_point_) {
    co_await next_frame();
    if (PointSystem* sys = PointSys()) SetCurrentPoint(sys->GetNearestPoint(position().xy()));
    // The finish action is skipped on this way out, and Stop() gives back any routing the walk
    // held.
    Stop();
    co_return;
  }
  ScaleChanger* scaler = Scaler();
  while (MapPoint* target = current_point_.get()) {
    // Measured once per leg: scale and tint advance by each step's share of this length.
    const float maxDistance = distance(position().xy(), target->position2d());
    if (scaler) scaler->SetTargetScale(target->TargetScale());
    float progress = 0;
    // Within 0.1 of the point counts as arrived, and the position is then set to it exactly. The
    // leg also ends when something else changes the current point.
    while (current_point_.get() == target && distance(position().xy(), target->position2d()) > 0.1f) {
      while (is_paused_) co_await next_frame();
      // The pause may have lasted many frames, and the target may have been replaced or destroyed
      // in that time.
      if (current_point_.get() != target) break;
      const Vec2 goal = target->position2d();
      // The loop resumes on physics steps, so the fixed step length is the right time base.
      const float dt = world().time().fixed_delta_time();
      const Vec3 old = position();
      // Each axis moves at its own speed. With the goal (3,4) away, speed (2,1) and dt 0.1, x
      // gains 0.6 * 0.2 = 0.12 and y gains 0.8 * 0.1 = 0.08.
      const Vec3 next{move_towards(old.xy(), goal, speed_.x * dt).x, move_towards(old.xy(), goal, speed_.y * dt).y, 0};
      const Vec3 step = next - old;
      const Vec2 input = nearly_equal(change_side_, {}) ? step.xy() : change_side_;
      // velocity_ doesn't move the character; it is a coarse direction that also tells walking
      // from standing. With dt * speed_.x at 0.04, a side vector x of 1 gives 25 and so 2.
      velocity_ = {coarse(input.x, dt * speed_.x, 0.25f), coarse(input.y, dt * speed_.y, 0.1f)};
      progress += step.length();
      if (TintFilter* filter = ColorFilter(); filter && !nearly_equal(old_color_, new_color_)) {
        // After 2 of 8 units the tint is a quarter of the way from the old colour to the new.
        beet_color_ = lerp(old_color_, new_color_, maxDistance > 0 ? progress / maxDistance : 1.f);
        filter->set_filter_color(beet_color_);
      }
      game_object()->set_position(old + step);
      const float scale = scaler ? scaler->CalcNewScale(maxDistance, step.length()) : 1.f;
      // Speed follows size, so at scale 0.5 a top speed of 2 becomes 1.
      speed_ = max_speed_ * scale;
      if (!nearly_equal(max_speed_, StartSpeed_)) {
        const float r = std::fabs(next.x - goal.x), t = std::fabs(next.y - goal.y);
        if (r != 0 || t != 0) {
          // With a changed top speed both axes share one value, weighted by the distance left on
          // each. For max_speed_ (2,1), 3 left in x, 1 in y and scale 1, that is (6 + 1) / 4 =
          // 1.75.
          const float s = scale * (max_speed_.x * r + max_speed_.y * t) / (r + t);
          speed_ = {s, s};
        }
      }
      co_await next_physics_step();
    }
    if (current_point_.get() != target) break;  // the point went away
    // Arrival.
    game_object()->set_position(target->Position());
    // Must be set before begin_leg below, which takes the next leg as running from prev_point_ to
    // current_point_.
    prev_point_.reset(target);
    if (scaler) scaler->ScaleToTarget();
    // Halving turns the walking value of 2 into 1 for the side lookup. If no step was needed
    // velocity_ may be zero, and the character keeps its side.
    if (!nearly_equal(velocity_, {})) SetCurrentSide(target->GetPlayerSide(velocity_ * 0.5f));
    SetCurrentPoint(path ? path->GetNextPoint() : nullptr);
    if (current_point_) begin_leg();
    // The event depends on where the character goes next, so it is asked for after the path has
    // advanced; at the end of the path the next point is null.
    if (auto* action = dynamic_cast<ActionMapPoint*>(target))
      if (Event* e = action->GetEvent(current_point_.get())) {
        e->invoke();
        co_await next_frame();
      }
    co_await next_frame();
  }
  co_await next_frame();
  change_side_ = {};
  // After the last leg current_point_ is empty, so prev_point_ is emptied too and the current
  // point is read back from the path.
  prev_point_ = current_point_;
  SetCurrentPoint(path ? path->CurrentPoint() : nullptr);
  // Must be zero before the finish action, which uses a target with a way-point only if the
  // character stands still.
  velocity_ = {};
  co_await next_frame();
  if (finishAction) finishAction();
}

// ---- placing ----------------------------------------------------------------------

void CharacterMovement::SetToPoint(MapPoint* point) {
  if (!point) return;
  // Both points become the same, so begin_leg finds no pair and sets no side for it.
  prev_point_.reset(point);
  SetCurrentPoint(point);
  if (ScaleChanger* s = Scaler()) {
    s->SetTargetScale(point->TargetScale());
    s->ScaleToTarget();
  }
  game_object()->set_position(point->Position());
}

void CharacterMovement::StopAndSetPoint(MapPoint* point) {
  Stop();
  // The walk stops at once, but the placement waits for the next frame and for any pause to end.
  // The handle turns null if the point is destroyed meanwhile, and SetToPoint ignores that.
  if (object_active()) start_routine(SetWhenUnpaused(Handle<MapPoint>(point)));
}

Routine CharacterMovement::SetWhenUnpaused(Handle<MapPoint> point) {
  co_await next_frame();
  while (is_paused_) co_await next_frame();
  SetToPoint(point.get());
}

void CharacterMovement::SetToPointOnPause(MapPoint* point) {
  log::info("SET TO POINT ON PAUSE VOID: {0}", text_of(point));
  // Set here, so the routine usually places the character after one frame. If the pause is lifted
  // within that frame, it waits for the next one.
  is_paused_ = true;
  if (object_active()) start_routine(SetWhenPaused(Handle<MapPoint>(point)));
}

Routine CharacterMovement::SetWhenPaused(Handle<MapPoint> point) {
  co_await next_frame();
  while (!is_paused_) co_await next_frame();
  SetToPoint(point.get());
}

void CharacterMovement::SetToPointTimeLine(GameObject* target) {
  // A walking character has no settled point to hand on, so the call does nothing until it stands
  // still.
  if (!nearly_equal(velocity_, {})) return;
  MapPoint* here = current_point_.get();
  if (!here) return;
  if (ScaleChanger* s = Scaler()) {
    s->SetTargetScale(here->TargetScale());
    s->ScaleToTarget();
  }
  // The given object is moved, not the character; the scale change above applies to the
  // character's own scaler.
  if (target) target->set_position(here->Position());
}

void CharacterMovement::ChangeSide(std::shared_ptr<PlayerSide> playerSide) {
  if (!playerSide) return;
  // Lasts only until the next leg begins or the walk ends, as both set it anew.
  change_side_ = playerSide->MoveVector;
}

// ---- control ----------------------------------------------------------------------

void CharacterMovement::Pause() {
  // The walk routine stays alive and waits in its pause loop. Clearing velocity_ makes the
  // character count as standing, and the first step after the pause sets it again.
  is_paused_ = true;
  velocity_ = {};
}

void CharacterMovement::Stop() {
  // The current point is kept, so the next path can start from it. The finish action of the
  // stopped walk doesn't run.
  stop_walk();
  current_path_.reset();
  velocity_ = {};
}

// ---- start-up placement ---------------------------------------------------------------

void CharacterMovement::StartInitPlayer() {
  // Remembered even if no initer is found, so that a later SetIniter does the placement.
  start_init_ = true;
  if (!_ValueIniter) _ValueIniter.reset(game_object()->get_component<CharacterIniter>());
  if (!_ValueIniter) return;
  Init();
}

void CharacterMovement::SetIniter(CharacterIniter* initer) {
  _ValueIniter.reset(initer);
  // The cached event component belonged to the old initer's object.
  event_init_.reset();
  event_init_none_ = false;
  if (start_init_) Init();
}

void CharacterMovement::Init() {
  if (object_active()) start_routine(Placement());
}

Routine CharacterMovement::Placement() {
  // Raised before the entry is asked for, so a bound ChangeStart can still replace it before it is
  // chosen.
  if (CharacterEventInit* e = EventInit()) e->InvokeEventBefore();
  std::shared_ptr<PlayerStart> entry = _ValueIniter ? _ValueIniter->Start() : nullptr;
  // Without a named start point the character stays where it is, and neither the save nor the
  // later events happen.
  if (!entry || !entry->StartPoint || entry->StartPoint->point_name().empty()) co_return;
  Handle<MapPoint> point = entry->StartPoint;
  PointSystem* sys = PointSys();
  if (!sys || !sys->CheckPoint(point.get())) {
    log::warning("!!! POINT NOT EXITS: {0}", text_of(point.get()));
    bool found = false;
    // Points may register late, so this polls up to 20 times at 0.2 seconds, about 4 seconds in
    // all.
    for (int attempt = 1; attempt <= 20 && !found; ++attempt) {
      co_await real_seconds(0.2);
      sys = PointSys();
      if (point && sys && sys->CheckPoint(point.get())) {
        log::warning("Find point at atempt: {0}", attempt);
        found = true;
      }
    }
    // Failure is only logged: if the point still exists, the character is placed on it even though
    // the point system doesn't know it.
    if (!found) {
      GameProgressManager* m = Progress();
      const int fallback = m ? m->ProgressData()->LastScene : -1;
      const int level = world().get<SceneSwitching>().current_scene_id().value_or(fallback);
      log::error("Init Charackter. Set Point Error: {0}. Level: {1}.", point ? point->point_name() : "null", level);
    }
  }
  if (!point) co_return;
  // Point and side go into the player record first, so that AutoSave stores the new place.
  // Listeners are told last, when the character is already placed and turned.
  SetToPoint(point.get());
  SetCurrentSide(entry->StartSide);
  if (AnimationController* a = AnimController_.get()) a->Initer();
  if (GameProgressManager* m = Progress()) m->AutoSave();
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(EventName::OnPlayerIniter);
  if (CharacterEventInit* e = EventInit()) e->InvokeEvent();
}

// ---- contacts ---------------------------------------------------------------------

void CharacterMovement::on_trigger_enter(Collider2D* other) {
  if (!tag_contains(other, "PerspectiveSlower")) return;
  // Only the top speed changes here; a walk picks it up when it next works out speed_, at the end
  // of a step.
  if (auto* zone = other->game_object()->get_component<PerspectiveSlower>()) max_speed_ = zone->TargetSpeed;
}

void CharacterMovement::on_trigger_exit(Collider2D* other) {
  if (tag_contains(other, "PerspectiveSlower")) max_speed_ = StartSpeed_;
}

}  // namespace lantern
