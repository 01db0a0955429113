/*
 * Moves a craft between stops along ropes and keeps the ropes' physics, the control panel and the
 * published State values in step. SetRope picks a rope of the current stop, makes it live and
 * stores its travel clip; Go queues that clip and hides the panel; ArriveTo takes over the new
 * stop, publishes and shows the panel again. Meanwhile the hook pulls the nearest live segment
 * towards itself in each physics step. After a load, BatiskafIniter_19 replays the stop first and
 * the rope second, because a rope number has meaning only within a stop's list.
 */
#include "levels/bathyscaphe.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cutscenes/timeline_manager.h"
#include "levels/level_links.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/store/log.h"
#include "progress/states.h"

namespace lantern {

LANTERN_REGISTER(RopePart_19) {
  LANTERN_FIELD(_isAttractive);
  LANTERN_FIELD(_Rigidbody);
  t.op("set_IsAttractive", &RopePart_19::SetIsAttractive);
}

LANTERN_REGISTER(Rope_19) {
  LANTERN_FIELD(_Parts);
  LANTERN_FIELD(_isAttractive);
  t.op("set_IsAttractive", &Rope_19::SetIsAttractive);
}

LANTERN_REGISTER(RopeTaker_19) {
  LANTERN_FIELD(_AttractPower);
  LANTERN_FIELD(_Rigidbody);
}

LANTERN_REGISTER(Point_19) {
  LANTERN_FIELD(_Name);
  LANTERN_FIELD(_Ropes);
  LANTERN_FIELD(_RopeClips);
  LANTERN_OP(AttractToRope);
}

LANTERN_REGISTER(BatiskafController_19) {
  LANTERN_FIELD(Rope);
  LANTERN_FIELD(IsAppear);
  LANTERN_FIELD(IsDisappear);
  LANTERN_OP(SetRope);
  LANTERN_OP(Appear);
  LANTERN_OP(Disappear);
  LANTERN_OP(Animated);
}

LANTERN_REGISTER(Batiskaf_19) {
  LANTERN_FIELD(CurrentRope);
  LANTERN_FIELD(_Remote);
  LANTERN_FIELD(_TimelineManager);
  LANTERN_FIELD(_BatiskafState);
  LANTERN_FIELD(_RopeState);
  LANTERN_FIELD(_CurrentPoint);
  LANTERN_FIELD(_RopeTimeline);
  LANTERN_FIELD(_CurrentRopeId);
  t.op("set_CurrentRopeId", &Batiskaf_19::SetCurrentRopeId);
  LANTERN_OP(SetToPoint);
  LANTERN_OP(SetRope);
  LANTERN_OP(Go);
  LANTERN_OP(ArriveTo);
}

LANTERN_REGISTER(BatiskafIniter_19) {
  LANTERN_FIELD(_Batiskaf);
  LANTERN_FIELD(_Remote);
  LANTERN_FIELD(_IsPointInited);
  LANTERN_OP(InitPoint);
  LANTERN_OP(InitRope);
}

// ---- ropes ------------------------------------------------------------------

void RopePart_19::awake() {
  if (!_Rigidbody) _Rigidbody.reset(game_object()->get_component<Rigidbody2D>());
}

void RopePart_19::start() { start_routine(settle()); }

// Applies the flag as it stands after two seconds, so a change made during the wait is kept. The
// starting value needs this step because SetIsAttractive returns early when the value is
// unchanged.
Routine RopePart_19::settle() {
  co_await seconds(2);
  if (present(*this, _Rigidbody, "_Rigidbody")) _Rigidbody->set_simulated(_isAttractive);
}

void RopePart_19::SetIsAttractive(bool v) {
  if (v == _isAttractive) return;
  _isAttractive = v;
  if (present(*this, _Rigidbody, "_Rigidbody")) _Rigidbody->set_simulated(v);
}

void Rope_19::awake() {
  // The children found here replace whatever list was bound before.
  _Parts.clear();
  for (RopePart_19* p : game_object()->get_components_in_children<RopePart_19>(true)) _Parts.emplace_back(p);
}

void Rope_19::SetIsAttractive(bool v) {
  // A call with the value the rope already holds reaches no segment.
  if (v != _isAttractive)
    for (const Handle<RopePart_19>& p : _Parts)
      if (p) p->SetIsAttractive(v);
  _isAttractive = v;
}

// ---- the hook ---------------------------------------------------------------

namespace {

// The collider may sit on a different object from the segment, so the object of its attached body
// is tried second.
RopePart_19* part_of(const Collider2D* c) {
  if (!c) return nullptr;
  if (auto* p = c->game_object()->get_component<RopePart_19>()) return p;
  Rigidbody2D* body = c->attached_rigidbody();
  return body ? body->game_object()->get_component<RopePart_19>() : nullptr;
}

Vec2 flat(Vec3 p) { return {p.x, p.y}; }

}  // namespace

void RopeTaker_19::awake() {
  if (!_Rigidbody) _Rigidbody.reset(game_object()->get_component<Rigidbody2D>());
}

// Keeps the hook upright on every frame, through the body when there is one and through the
// transform otherwise.
void RopeTaker_19::update() {
  if (_Rigidbody) _Rigidbody->set_rotation(0);
  else game_object()->set_local_euler({0, 0, 0});
}

void RopeTaker_19::on_trigger_enter(Collider2D* other) {
  RopePart_19* p = part_of(other);
  if (!p) return;
  // A segment with several colliders can enter more than once but is listed once.
  for (const Handle<RopePart_19>& h : _AttractObjects)
    if (h.get() == p) return;
  _AttractObjects.emplace_back(p);
}

void RopeTaker_19::on_trigger_exit(Collider2D* other) {
  RopePart_19* p = part_of(other);
  // Handles whose segment is gone are dropped on the way. For a collider that belongs to no
  // segment, p is null and only those go.
  std::erase_if(_AttractObjects, [p](const Handle<RopePart_19>& h) { return !h || h.get() == p; });
}

void RopeTaker_19::fixed_update() {
  const Vec2 hook = flat(game_object()->position());
  RopePart_19* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const Handle<RopePart_19>& h : _AttractObjects) {
    // Segments that are not live stay listed, so they can be pulled as soon as their rope is
    // chosen, without entering the area again.
    if (!h || !h->IsAttractive()) continue;
    const Vec2 d = hook - flat(h->game_object()->position());
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    // With equal distances the segment listed first wins.
    if (dist < best) {
      best = dist;
      nearest = h.get();
    }
  }
  // A segment right on the hook has no direction to be pulled in.
  if (!nearest || !(best > 0) || !std::isfinite(best) || !nearest->body()) return;
  const Vec2 d = hook - flat(nearest->game_object()->position());
  // A hook without a body counts as mass 1.
  const float hook_mass = _Rigidbody ? _Rigidbody->mass() : 1.0f;
  // The unit direction times the distance is the offset itself: a spring.
  const float k = _AttractPower * hook_mass * nearest->body()->mass();
  // With power 2, hook mass 1 and segment mass 0.5, k is 1, so an offset of (3, 4) gives a force
  // of (3, 4), of length 5. The segment's own mass is a factor, so heavy and light segments gain
  // the same acceleration at the same offset.
  nearest->body()->add_force(Vec2{d.x * k, d.y * k});
}

// ---- stops ------------------------------------------------------------------

void Point_19::AttractToRope(int ropeId) {
  for (std::size_t k = 0; k < _Ropes.size(); ++k)
    if (_Ropes[k]) _Ropes[k]->SetIsAttractive(static_cast<int>(k) == ropeId);
}

int Point_19::GetRopeId(const Rope_19* rope) const {
  // Without this test a null rope would match an empty slot in the list and get that slot's index.
  if (!rope) return -1;
  for (std::size_t k = 0; k < _Ropes.size(); ++k)
    if (_Ropes[k].get() == rope) return static_cast<int>(k);
  return -1;
}

Point_19::RopeInfo Point_19::GetRopeInfo(int ropeId) const {
  RopeInfo info;
  if (ropeId < 0 || ropeId >= static_cast<int>(_Ropes.size())) return info;
  info.rope = _Ropes[ropeId].get();
  // The clip list may be shorter than the rope list; the rope is then returned with a null clip.
  if (ropeId < static_cast<int>(_RopeClips.size())) info.clip = _RopeClips[ropeId];
  return info;
}

// ---- the panel --------------------------------------------------------------

void BatiskafController_19::SetRope(int ropeId) {
  Rope = ropeId;
  set_param(*this, "Rope", ropeId);
}

// The flag and its animator parameter stay set until Animated() clears them.
void BatiskafController_19::Appear() {
  IsAppear = true;
  set_param(*this, "IsAppear", true);
}

void BatiskafController_19::Disappear() {
  IsDisappear = true;
  set_param(*this, "IsDisappear", true);
}

void BatiskafController_19::Animated() {
  IsAppear = IsDisappear = false;
  set_param(*this, "IsAppear", false);
  set_param(*this, "IsDisappear", false);
}

// ---- the craft --------------------------------------------------------------

void Batiskaf_19::start() {
  find_if_missing(*this, _Remote);
  find_if_missing(*this, _TimelineManager);
  // A rope bound in the scene is live from the start, before any stop has been set.
  if (CurrentRope) CurrentRope->SetIsAttractive(true);
}

// Plays the state that carries the stop's name, so the animator needs one state per stop. The rope
// and the published values are left to the caller.
void Batiskaf_19::SetToPoint(Point_19* point) {
  if (!point) {
    refuse(*this, "no stop to be placed at");
    return;
  }
  _CurrentPoint.reset(point);
  play_state(*this, point->Name());
}

void Batiskaf_19::SetRope(int ropeId) {
  // The old rope is released before CurrentRope changes, because AttractToRope below reaches only
  // the ropes of the current stop.
  if (CurrentRope) CurrentRope->SetIsAttractive(false);
  Point_19* point = _CurrentPoint.get();
  const int count = point ? static_cast<int>(point->Ropes().size()) : 3;
  // At a stop with 2 ropes, id 2 becomes 0. Before any stop the count is taken as 3, so 2 is kept
  // and 3 becomes 0.
  _CurrentRopeId = ropeId >= 0 && ropeId < count ? ropeId : 0;
  if (!point) return;
  const Point_19::RopeInfo info = point->GetRopeInfo(_CurrentRopeId);
  // A stop without ropes clears both the rope and the clip, so Go() refuses until another choice
  // is made.
  CurrentRope.reset(info.rope);
  _RopeTimeline = info.clip;
  if (!info.rope) log::warning("Batiskaf_19 {0}: the stop {1} has no ropes", game_object()->name(), point->Name());
  point->AttractToRope(_CurrentRopeId);
}

void Batiskaf_19::Go() {
  if (!_RopeTimeline) {
    log::warning("Batiskaf_19 {0}: rope {1} has no travel clip here", game_object()->name(), _CurrentRopeId);
    return;
  }
  if (!present(*this, _TimelineManager, "_TimelineManager")) return;
  // The panel is hidden only once the clip is queued; a refused start leaves it on screen.
  _TimelineManager->AddToQueue(_RopeTimeline);
  if (present(*this, _Remote, "_Remote")) _Remote->Disappear();
}

void Batiskaf_19::Publish() {
  // Before the first stop there is no name to publish, so this value is left as it was. The rope
  // number below goes out as text.
  if (present(*this, _BatiskafState, "_BatiskafState") && _CurrentPoint) _BatiskafState->SetValue(_CurrentPoint->Name());
  if (present(*this, _RopeState, "_RopeState")) _RopeState->SetValue(std::to_string(_CurrentRopeId));
}

void Batiskaf_19::ArriveTo(Point_19* point) {
  if (!point) {
    refuse(*this, "arrived at no stop");
    return;
  }
  // The same rope can have different numbers at its two stops: listed as 2 at the old one and 0 at
  // the new, it becomes 0. The lookup has to precede SetRope, which replaces CurrentRope. An
  // unlisted rope gives -1, which SetRope turns into 0.
  const int id = point->GetRopeId(CurrentRope.get());
  // The stop is set first because SetRope reads its rope list from _CurrentPoint.
  SetToPoint(point);
  SetRope(id);
  Publish();
  if (present(*this, _Remote, "_Remote")) _Remote->Appear();
}

// ---- restore ----------------------------------------------------------------

void BatiskafIniter_19::awake() {
  find_if_missing(*this, _Batiskaf);
  find_if_missing(*this, _Remote);
}

void BatiskafIniter_19::InitPoint(Point_19* point) {
  if (!present(*this, _Batiskaf, "_Batiskaf")) return;
  _Batiskaf->SetToPoint(point);
  // For a null stop the flag stays false, so a waiting rope keeps waiting.
  if (!point) return;
  _IsPointInited = true;
  // Checkers read the restored stop at once, not after the next arrival.
  _Batiskaf->Publish();
}

void BatiskafIniter_19::InitRope(int ropeId) {
  // A newer request replaces the one still waiting, so the last rope number wins.
  stop_routine(pending_);
  pending_ = start_routine(rope_after_point(ropeId));
}

// Waits frame by frame for the stop, which lets InitPoint and InitRope come in either order. If
// the stop is already known there is no wait.
Routine BatiskafIniter_19::rope_after_point(int ropeId) {
  while (!_IsPointInited) co_await next_frame();
  if (!present(*this, _Batiskaf, "_Batiskaf")) co_return;
  _Batiskaf->SetRope(ropeId);
  // Published after SetRope, so the value carries the corrected number rather than the requested
  // one.
  _Batiskaf->Publish();
  if (present(*this, _Remote, "_Remote")) _Remote->Appear();
}

}  // namespace lantern
