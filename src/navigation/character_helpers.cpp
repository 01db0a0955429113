/*
 * Small scene helpers around the walking character. One swaps it for its timeline characters and
 * back over a few frames; others follow a target, change draw order on trigger contacts or pass on
 * a tint. HeadRotating turns a head toward the player's place in its box, with sound and dust.
 * Work that takes time runs as routines, and flags or routine handles keep two of a kind from
 * running into each other.
 */
#include "navigation/character_helpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "contracts/shooter_state.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "navigation/character_movement.h"
#include "platform/anim/state_machine.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"

namespace lantern {

namespace {
void raise(EventName name) {
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(name);
}

std::string vec_text(Vec3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
}  // namespace

// ---- CharacterSwitcher ----------------------------------------------------------------

LANTERN_REGISTER(CharacterSwitcher) {
  LANTERN_FIELD(_MainCharacter);
  LANTERN_FIELD(_TimelineCharacters);
  LANTERN_OP(SetTimeline);
  LANTERN_OP(SetMain);
}

void CharacterSwitcher::SetTimeline() {
  if (is_active_and_enabled()) start_routine(ToTimeline());
  // Raised at once, not when the swap ends, and even while this component is inactive and no swap
  // starts.
  raise(EventName::TouchOff);
  raise(EventName::ButtonOnSceneDisactivate);
}

void CharacterSwitcher::SetMain() {
  if (is_active_and_enabled()) start_routine(ToMain());
  GameProgressManager* m = GameProgressManager::Manager();
  // During a pause the buttons get no activate event, while touch returns in either case; without
  // a manager the game counts as not paused.
  if (!m || !m->IsPause) raise(EventName::ButtonOnSceneActivate);
  raise(EventName::TouchOn);
}

// A switch cut off by deactivation never frees the switcher on its own.
void CharacterSwitcher::on_disable() { _IsSwitching = false; }

Routine CharacterSwitcher::ToTimeline() {
  while (_IsSwitching) co_await next_frame();
  // Taken after the wait and released at the end, so a swap in the other direction starts only
  // when this one is complete.
  _IsSwitching = true;
  // The timeline characters come up before the main one goes, so the change leaves no frame with
  // neither.
  for (auto& c : _TimelineCharacters)
    if (c) c->set_active(true);
  for (;;) {
    const bool all = std::all_of(_TimelineCharacters.begin(), _TimelineCharacters.end(),
                                 [](const Handle<GameObject>& c) { return !c || c->active_self(); });
    co_await next_frame();
    if (all) break;
  }
  if (GameObject* main = _MainCharacter.get()) {
    main->set_active(false);
    for (auto& child : main->children())
      if (child->compare_tag("Player")) child->set_active(false);
  }
  _IsSwitching = false;
}

Routine CharacterSwitcher::ToMain() {
  while (_IsSwitching) co_await next_frame();
  _IsSwitching = true;
  if (_MainCharacter) _MainCharacter->set_active(true);
  co_await seconds(0.01);
  while (_MainCharacter && !_MainCharacter->active_self()) co_await next_frame();
  for (auto& c : _TimelineCharacters)
    if (c) c->set_active(false);
  _IsSwitching = false;
}

// ---- SideFollower ---------------------------------------------------------------------

LANTERN_REGISTER(SideFollower) {
  LANTERN_FIELD(_Target);
  LANTERN_FIELD(_IsFollow);
  LANTERN_OP(SetToTarget);
  LANTERN_OP(SetTargetFollor);
}

void SideFollower::SetToTarget() {
  GameObject* target = _Target.get();
  log::info("SetToTarget: mypos: {0}, target: {1}", vec_text(game_object()->position()),
            target ? vec_text(target->position()) : std::string("null"));
  log::info("GO: {0}", game_object()->active_self() ? "True" : "False");
  if (target) game_object()->set_position(target->position());
}

void SideFollower::SetTargetFollor() {
  _IsFollow = true;
  if (_Target) game_object()->set_position(_Target->position());
}

void SideFollower::update() {
  if (_IsFollow && _Target) game_object()->set_position(_Target->position());
}

void SideFollower::on_disable() { _IsFollow = false; }

// ---- draw order -----------------------------------------------------------------------

LANTERN_REGISTER(PlayerHider) { LANTERN_FIELD(Layer); }

LANTERN_REGISTER(LayerChecker) {
  LANTERN_FIELD(_AnimationsObject);
  LANTERN_OP(SetMax);
  LANTERN_OP(HideInLayer);
}

void LayerChecker::start() {
  _SpriteRenderers.clear();
  int highest = INT_MIN;
  if (GameObject* o = _AnimationsObject.get())
    for (SpriteRenderer* r : o->get_components_in_children<SpriteRenderer>(true)) {
      _SpriteRenderers.emplace_back(r);
      highest = std::max(highest, r->sortingOrder);
    }
  _StartMaxLayer = _CurrentMaxLayer = highest;
  _LayerHideOrder.clear();
}

// Moves all renderers by one amount, so their order among themselves stays and the highest lands
// on t. With orders 3, 5 and 7 and t = 4, the shift is -3 and they become 0, 2 and 4; SetMax then
// adds the 3 back.
void LayerChecker::HideInLayer(int t) {
  // Without renderers the highest order is INT_MIN; the shift is taken wide.
  const long long shift = static_cast<long long>(t) - _CurrentMaxLayer;
  for (auto& h : _SpriteRenderers)
    if (SpriteRenderer* r = h.get()) r->sortingOrder = static_cast<int>(r->sortingOrder + shift);
  _CurrentMaxLayer = t;
}

void LayerChecker::SetMax() { HideInLayer(_StartMaxLayer); }

void LayerChecker::HideObject(SpriteRenderer* sr) {
  if (sr) sr->sortingOrder = static_cast<int>(sr->sortingOrder + (static_cast<long long>(_StartMaxLayer) - _CurrentMaxLayer));
}

PlayerHider* LayerChecker::hider_of(Collider2D* other) {
  if (!other || tag_contains(other, "Player")) return nullptr;
  return other->game_object()->get_component<PlayerHider>();
}

void LayerChecker::on_trigger_enter(Collider2D* other) {
  PlayerHider* hider = hider_of(other);
  if (!hider) return;
  _LayerHideOrder.push_back(hider->Layer);
  // Sorted so that the front is the lowest layer: in overlapping zones the lowest wins. Duplicates
  // stay, one for each zone entered.
  std::sort(_LayerHideOrder.begin(), _LayerHideOrder.end());
  if (_LayerHideOrder.front() != _CurrentMaxLayer) HideInLayer(_LayerHideOrder.front());
}

void LayerChecker::on_trigger_exit(Collider2D* other) {
  PlayerHider* hider = hider_of(other);
  if (!hider) return;
  auto it = std::find(_LayerHideOrder.begin(), _LayerHideOrder.end(), hider->Layer);
  // Removes one entry only, so leaving one of two zones with the same Layer keeps the other in
  // force. Inside zones of Layer 2 and 4 the highest order is 2; leaving the first moves it to 4,
  // and leaving both restores the start order.
  if (it != _LayerHideOrder.end()) _LayerHideOrder.erase(it);
  if (_LayerHideOrder.empty()) HideInLayer(_StartMaxLayer);
  else if (_LayerHideOrder.front() != _CurrentMaxLayer) HideInLayer(_LayerHideOrder.front());
}

LANTERN_REGISTER(CharackterChangeSpriteLayer) {
  LANTERN_FIELD(spriteChangeLayer);
  LANTERN_FIELD(basicLayer);
  LANTERN_FIELD(enterLayer);
}

bool CharackterChangeSpriteLayer::is_character(Collider2D* other) {
  if (!movement_) movement_.reset(world().find_object_of_type<CharacterMovement>());
  // Compares names, not objects, so a collider on another object with the character's name counts
  // too.
  return other && movement_ && other->game_object()->name() == movement_->game_object()->name();
}

void CharackterChangeSpriteLayer::on_trigger_enter(Collider2D* other) {
  if (is_character(other) && spriteChangeLayer) spriteChangeLayer->sortingOrder = enterLayer;
}

void CharackterChangeSpriteLayer::on_trigger_exit(Collider2D* other) {
  if (is_character(other) && spriteChangeLayer) spriteChangeLayer->sortingOrder = basicLayer;
}

// ---- tint -----------------------------------------------------------------------------

LANTERN_REGISTER(ColorFilterPlayer) {}

LANTERN_REGISTER(ChangeColorPlayer) {}

void ChangeColorPlayer::SetColor(Color color) {
  for (auto& c : game_object()->components())
    if (auto* filter = dynamic_cast<TintFilter*>(c.get())) {
      filter->set_filter_color(color);
      // Only the first filter found takes the color.
      return;
    }
}

// ---- HeadRotating ---------------------------------------------------------------------

LANTERN_REGISTER(HeadRotating) {
  LANTERN_FIELD(Speed);
  LANTERN_FIELD(_TimeBetweenDust);
  LANTERN_FIELD(Shooter);
  LANTERN_FIELD(_IsMoveToStart);
  LANTERN_FIELD(clipStart);
  LANTERN_FIELD(clipMove);
  LANTERN_FIELD(clipEnd);
}

StateMachine* HeadRotating::machine() const { return game_object()->get_component<StateMachine>(); }

void HeadRotating::SetRotation(float r) {
  rotation_ = r < 0 ? 0.f : (r >= 1 ? 0.99f : r);
  if (StateMachine* m = machine()) m->set_float("Rotation", rotation_);
}

void HeadRotating::SetIsDust(bool d) {
  is_dust_ = d;
  if (StateMachine* m = machine()) m->set_bool("IsDust", d);
}

// Without shooting figures in the scene nothing holds the head back.
bool HeadRotating::shooter_stopped() const {
  auto* s = dynamic_cast<ShooterState*>(Shooter.get());
  return !s || s->IsStopped();
}

void HeadRotating::TurnTo(float target) {
  // Must clamp the same way as SetRotation. Turning runs until rotation_ equals target_, and a
  // target left at 1 could never be reached by a rotation held at 0.99.
  target_ = target < 0 ? 0.f : (target >= 1 ? 0.99f : target);
  if (!is_active_and_enabled()) return;
  // A stop still waiting would cut off the sound of the new turn.
  if (stopping_.running()) stop_routine(stopping_);
  // The running turn reads target_ each frame, so it takes the new target without a restart.
  if (turning_.running()) return;
  if (auto* audio = game_object()->get_component<SoundSource>()) {
    audio->clip = clipMove;
    audio->loop = true;
    audio->play();
  }
  turning_ = start_routine(Turning());
}

Routine HeadRotating::Turning() {
  while (rotation_ != target_) {
    const float step = Speed * world().time().delta_time();
    const float d = target_ - rotation_;
    // The last step sets the target itself, so the exact comparison holds. At Speed 0.5 and dt
    // 0.1, a turn from 0 to 0.12 goes 0.05, 0.10, 0.12.
    SetRotation(std::fabs(d) <= step ? target_ : rotation_ + (d > 0 ? step : -step));
    if (rotation_ == target_) break;
    co_await next_frame();
  }
  stopping_ = start_routine(StopSound());
}

Routine HeadRotating::StopSound() {
  co_await seconds(0.2);
  if (auto* audio = game_object()->get_component<SoundSource>()) {
    audio->stop();
    audio->clip = clipEnd;
    audio->loop = false;
    audio->play();
  }
}

Routine HeadRotating::DustCheck() {
  float previous = rotation_;
  // Far in the past, so the first turn raises dust without a wait.
  double last_dust = -1e9;
  while (_IsPlayerInZone) {
    if (world().time().time() - last_dust >= _TimeBetweenDust && rotation_ != previous) {
      last_dust = world().time().time();
      SetIsDust(true);
      co_await seconds(0.5);
      SetIsDust(false);
    }
    previous = rotation_;
    co_await next_frame();
  }
}

void HeadRotating::on_trigger_enter(Collider2D* other) {
  if (!tag_contains(other, "Player")) return;
  _IsPlayerInZone = true;
  if (!dust_.running()) dust_ = start_routine(DustCheck());
}

void HeadRotating::on_trigger_stay(Collider2D* other) {
  if (!tag_contains(other, "Player") || !shooter_stopped()) return;
  const Vec3 at = other->game_object()->position();
  // A position is stored only while the figures are stopped, so a player who stood still through
  // the shooting is still turned to afterwards.
  if (has_last_pos_ && at == last_pos_) return;
  has_last_pos_ = true;
  last_pos_ = at;
  auto* box = game_object()->get_component<BoxCollider2D>();
  if (!box) return;
  const Bounds2D b = box->bounds();
  const float width = b.size().x;
  // The share of the box's width that lies left of the player: a box from 2 to 6 with the player
  // at 3 gives 0.25. The test keeps an empty box from dividing by zero.
  if (width > 0) TurnTo((at.x - b.min.x) / width);
}

void HeadRotating::on_trigger_exit(Collider2D* other) {
  if (!tag_contains(other, "Player")) return;
  _IsPlayerInZone = false;
  // Forgotten, so coming back at the very same spot turns the head again.
  has_last_pos_ = false;
  if (_IsMoveToStart) TurnTo(0);
}

// An exit contact may not come once this is disabled; with the flag cleared, DustCheck does not
// take the player as still inside.
void HeadRotating::on_disable() { _IsPlayerInZone = false; }

// ---- ChekPlayePosition ----------------------------------------------------------------

LANTERN_REGISTER(ChekPlayePosition) {}

void ChekPlayePosition::on_enable() { log::info("ENABLE: {0}", game_object()->name()); }

}  // namespace lantern
