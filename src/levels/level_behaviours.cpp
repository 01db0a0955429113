/*
 * Behaviours for separate level objects, each a component with its own section, sharing little
 * beyond the small helpers at the top. Fields are mostly mirrored into animator parameters through
 * set_param, while the named string values of State objects carry changes that other objects can
 * poll. Anything that takes time runs as a routine: it waits for seconds or a condition, then
 * often tests the situation again, because fields and states can change meanwhile. Where a newer
 * request must win, the older routine is stopped first, so the order of stop and start matters.
 * References that may be unset are tested before use, and the step is then skipped.
 */
#include "levels/level_behaviours.h"

#include <algorithm>
#include <cmath>

#include "cutscenes/timeline_manager.h"
#include "inventory/item.h"
#include "inventory/item_container.h"
#include "levels/level_links.h"
#include "navigation/animation_controller.h"
#include "platform/anim/state_machine.h"
#include "platform/anim/timeline.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "progress/states.h"

namespace lantern {

namespace {

// Matches "Player" anywhere in the tag, so a longer tag such as "PlayerHand" counts too. A null
// collider is not the player.
bool is_player(const Collider2D* c) { return c && c->tag().find("Player") != std::string::npos; }

// Bounds the wrong way round are taken as given the other way.
float wait_between(World& w, float a, float b) { return w.random().range(std::min(a, b), std::max(a, b)); }

void set_state(const Component& self, const Handle<State>& s, const char* field, const char* value) {
  if (present(self, s, field)) s->SetValue(value);
}

// An unset state has no value, so the answer is false whatever is asked; callers need no check of
// their own.
bool has_value(const Handle<State>& s, const char* value) { return s && s->Value() == value; }

}  // namespace

// ---- Bug_32 -----------------------------------------------------------------

LANTERN_REGISTER(Bug_32) {
  LANTERN_FIELD(_PortalState);
  LANTERN_FIELD(_MinWait);
  LANTERN_FIELD(_MaxWait);
  LANTERN_FIELD(_Cup);
  LANTERN_FIELD(IsPortal);
  LANTERN_FIELD(_IsPortalAccessable);
  LANTERN_OP(EnterPortal);
  LANTERN_OP(ExitPortal);
  LANTERN_OP(DisablePortalAccess);
  LANTERN_OP(EnableCup);
  LANTERN_OP(DisableCup);
  LANTERN_OP(CheckCup);
}

void Bug_32::start() { start_routine(visits()); }

// One visit per round: a random wait, then IsPortal goes up and the loop holds until ExitPortal
// clears it. The next wait is therefore counted from the end of a visit, not from its start.
Routine Bug_32::visits() {
  while (_IsPortalAccessable) {
    co_await seconds(wait_between(world(), _MinWait, _MaxWait));
    // Access can be withdrawn during the wait, and without this second test one more visit would
    // still begin.
    if (!_IsPortalAccessable) break;
    IsPortal = true;
    set_param(*this, "IsPortal", true);
    co_await until([this] { return !IsPortal; });
  }
}

void Bug_32::EnterPortal() { set_state(*this, _PortalState, "_PortalState", "On"); }
// Clearing IsPortal is what releases visits() for its next round, so a visit that never gets here
// holds the loop for good.
void Bug_32::ExitPortal() {
  set_state(*this, _PortalState, "_PortalState", "Off");
  IsPortal = false;
  set_param(*this, "IsPortal", false);
}
// A visit already under way is not cut short; visits() ends at its next test of the flag.
void Bug_32::DisablePortalAccess() { _IsPortalAccessable = false; }

// With no animator the answer is false, which update() and CheckCup() take as a reason to show the
// cup.
bool Bug_32::cup_clip() const {
  auto* self = const_cast<Bug_32*>(this);
  StateMachine* a = self->animator();
  return a && a->current_clip() == "Cup";
}

// Brings the cup back as soon as the "Cup" clip is no longer current. A cup hidden by DisableCup
// outside that clip is therefore shown again at the next update.
void Bug_32::update() {
  if (_Cup && !cup_clip() && !_Cup->active_self()) _Cup->set_active(true);
}

void Bug_32::CheckCup() {
  if (!present(*this, _Cup, "_Cup")) return;
  _Cup->set_active(!cup_clip());
}
void Bug_32::EnableCup() {
  if (present(*this, _Cup, "_Cup")) _Cup->set_active(true);
}
void Bug_32::DisableCup() {
  if (present(*this, _Cup, "_Cup")) _Cup->set_active(false);
}

// ---- Tv_32 ------------------------------------------------------------------

LANTERN_REGISTER(Tv_32) {
  LANTERN_FIELD(_Tv);
  LANTERN_FIELD(_MinWait);
  LANTERN_FIELD(_MaxWait);
  LANTERN_OP(StartMonitor);
  LANTERN_OP(StopMonitor);
  LANTERN_OP(SetLags);
  LANTERN_OP(FixLags);
  LANTERN_OP(SetTouched);
  LANTERN_OP(SetUntouched);
}

void Tv_32::start() { StartMonitor(); }

// started_ lets the monitor begin once, whether start() or an outside call comes first; a second
// loop would write "Lagging" on its own timing.
void Tv_32::StartMonitor() {
  if (started_) return;
  started_ = true;
  monitor_ = start_routine(monitor());
}
void Tv_32::StopMonitor() {
  // Set even if nothing has run yet, so a stop that comes before start() also keeps the monitor
  // from starting later.
  started_ = true;
  stop_routine(monitor_);
}

// Alternates between a random wait and a fault: it writes "Lagging" and holds until the value
// reads "Fixed". "Touched" and "Untouched" do not release it.
Routine Tv_32::monitor() {
  if (!present(*this, _Tv, "_Tv")) co_return;
  State* tv = _Tv.get();
  for (;;) {
    co_await seconds(wait_between(world(), _MinWait, _MaxWait));
    // The state can go away during the wait, and tv is a raw pointer, so the handle is tested
    // before tv is used. The condition below also ends on a lost state, which brings the loop back
    // to this test after one more wait.
    if (!_Tv) co_return;
    tv->SetValue("Lagging");
    co_await until([this] { return !_Tv || _Tv->Value() == "Fixed"; });
  }
}

void Tv_32::set(const char* value) { set_state(*this, _Tv, "_Tv", value); }
void Tv_32::SetLags() { set("Lagging"); }
void Tv_32::FixLags() { set("Fixed"); }
void Tv_32::SetTouched() { set("Touched"); }
void Tv_32::SetUntouched() { set("Untouched"); }

// ---- Box_9 ------------------------------------------------------------------

LANTERN_REGISTER(Box_9) {
  LANTERN_FIELD(IsTubeOut);
  LANTERN_FIELD(IsOn);
  LANTERN_FIELD(Boom);
  LANTERN_FIELD(Finish);
  LANTERN_FIELD(_Bug);
  LANTERN_FIELD(_Tube);
  LANTERN_FIELD(boomAudio);
  LANTERN_FIELD(fromRandomBom);
  LANTERN_FIELD(toRandomBom);
  LANTERN_FIELD(listEvent);
  LANTERN_OP(SetTubeOut);
  LANTERN_OP(TurnOn);
  LANTERN_OP(PersIsOutRangeToBoom);
  LANTERN_OP(RandomBoom);
  LANTERN_OP(BoomBox);
  LANTERN_OP(BoomFinish);
  LANTERN_OP(SetTubeToBug);
  LANTERN_OP(SetBug);
}

void Box_9::SetTubeOut() {
  IsTubeOut = true;
  set_param(*this, "IsTubeOut", true);
}
void Box_9::TurnOn() {
  IsOn = true;
  set_param(*this, "IsOn", true);
}
void Box_9::PersIsOutRangeToBoom() {
  log::info("START COUNT TO BOOM");
  start_routine(count_to_boom());
}
Routine Box_9::count_to_boom() {
  co_await seconds(wait_between(world(), fromRandomBom, toRandomBom));
  RandomBoom();
}
void Box_9::RandomBoom() { BoomBox(); }
// The flag and the animator parameter are set before the sound and listEvent, so listeners already
// find Boom true. A missing boomAudio skips only the sound.
void Box_9::BoomBox() {
  Boom = true;
  set_param(*this, "Boom", true);
  if (present(*this, boomAudio, "boomAudio")) boomAudio->play();
  listEvent.invoke();
}
// Puts the box straight into its finished state, without the sound and listEvent that BoomBox()
// gives. Boom is set as well, so the result is the same whether or not the explosion came first.
void Box_9::BoomFinish() {
  Boom = true;
  Finish = true;
  set_param(*this, "Boom", true);
  set_param(*this, "Finish", true);
}
void Box_9::SetTubeToBug() {
  if (present(*this, _Tube, "_Tube")) _Tube->set_enabled(false);
}
void Box_9::SetBug() {
  if (present(*this, _Bug, "_Bug")) _Bug->set_enabled(true);
  set_param(*this, "SetBug", true);
}

// ---- Scene_01 ---------------------------------------------------------------

LANTERN_REGISTER(Scene_01) {
  LANTERN_FIELD(canTry);
  LANTERN_FIELD(friendAnimator);
  LANTERN_FIELD(firstTry);
  LANTERN_FIELD(getPercent);
  LANTERN_FIELD(message);
  LANTERN_FIELD(counterTryHill);
  LANTERN_OP(TryHill);
  LANTERN_OP(ShowCloud);
}

// Works in two phases. Until the first cloud, attempts are counted: with canTry 3, calls one and
// two only update the message and the third shows the cloud. After that firstTry stays true and
// each call is a random draw instead.
void Scene_01::TryHill() {
  ++counterTryHill;
  message = "Try...";
  if (!firstTry) {
    if (counterTryHill >= canTry) {
      counterTryHill = 0;
      firstTry = true;
      ShowCloud();
      message = "SHOW CLOUD AT FIRST TIME!!";
    } else {
      message = "TRY NUMBER: " + std::to_string(counterTryHill);
    }
    return;
  }
  const float value = world().random().value();
  // getPercent is on a 0 to 100 scale while the draw is a fraction: 30 gives 0.3, so a draw of
  // 0.25 shows the cloud and one of 0.3 does not.
  const float threshold = getPercent / 100.0f;
  log::info("RAND: {0} range: {1}", value, threshold);
  if (value < threshold) {
    counterTryHill = 0;
    message = "SHOW CLOUD SECOND RANDOM!";
    ShowCloud();
  }
}

void Scene_01::ShowCloud() {
  if (present(*this, friendAnimator, "friendAnimator")) friendAnimator->set_trigger("ShowCloud");
}

// ---- Kual_37 ----------------------------------------------------------------

LANTERN_REGISTER(Kual_37) {
  LANTERN_FIELD(_DoorButtonState);
  LANTERN_FIELD(_WaitTime);
  LANTERN_OP(SwitchButton);
}

void Kual_37::update() {
  if (switching_started_ || !has_value(_DoorButtonState, "Up")) return;
  // Set before the routine starts, since the state may read "Up" for many frames and each of them
  // would otherwise start another wait.
  switching_started_ = true;
  start_routine(return_up());
}

Routine Kual_37::return_up() {
  co_await seconds(_WaitTime);
  // The button may have gone down by other means during the wait, in which case there is nothing
  // left to play.
  if (has_value(_DoorButtonState, "Up")) play_state(*this, "SetButton");
}

void Kual_37::SwitchButton() { set_state(*this, _DoorButtonState, "_DoorButtonState", "Down"); }

// ---- FieldRemote_27 ---------------------------------------------------------

LANTERN_REGISTER(FieldRemote_27) {
  LANTERN_FIELD(_WaitForRun);
  LANTERN_FIELD(_WaitForLocker);
  LANTERN_FIELD(_EnergyFieldState);
  LANTERN_FIELD(_playerThrowClip);
  LANTERN_FIELD(_lockerState);
  LANTERN_FIELD(_TimelineManager);
  LANTERN_FIELD(ButtonPressed);
  LANTERN_OP(SetButton);
  LANTERN_OP(StartWaitForLocker);
  LANTERN_OP(StopWait);
}

void FieldRemote_27::start() { find_if_missing(*this, _TimelineManager); }

bool FieldRemote_27::sequence_plays() const { return _TimelineManager && _TimelineManager->IsPlaying(); }

// Both waits share the one waiting_ slot, so starting either cancels the other and at most one of
// them can later change the field or queue the clip.
void FieldRemote_27::replace_wait(Routine r) {
  stop_routine(waiting_);
  waiting_ = start_routine(std::move(r));
}

void FieldRemote_27::SetButton(int button) {
  ButtonPressed = button;
  set_param(*this, "ButtonPressed", button);
  // Only button 4 starts a wait. Another button does not stop the routine here, but the changed
  // ButtonPressed makes wait_for_run() finish without effect.
  if (button == 4) replace_wait(wait_for_run());
}

void FieldRemote_27::StartWaitForLocker() { replace_wait(wait_for_locker()); }
void FieldRemote_27::StopWait() { stop_routine(waiting_); }

// Holds while button 4 is still the last one pressed and time remains, and also for as long as a
// sequence plays. With _WaitForRun 5, a press at 10 and a sequence from 14 to 17, the field
// becomes "Biggest" at 17, not at 15.
Routine FieldRemote_27::wait_for_run() {
  const double from = world().time().time();
  co_await until([this, from] {
    const bool in_time = world().time().time() - from < _WaitForRun;
    return !((ButtonPressed == 4 && in_time) || sequence_plays());
  });
  // The wait also ends when another button is pressed, so the button is tested again to tell a
  // timeout from a change of mind.
  if (ButtonPressed == 4) set_state(*this, _EnergyFieldState, "_EnergyFieldState", "Biggest");
}

// Runs out its time and any playing sequence, then decides by the locker as it is at that moment.
// Anything but "Closed", an unset locker state included, queues the throw clip.
Routine FieldRemote_27::wait_for_locker() {
  const double from = world().time().time();
  co_await until([this, from] {
    const bool in_time = world().time().time() - from < _WaitForLocker;
    return !(in_time || sequence_plays());
  });
  if (has_value(_lockerState, "Closed")) {
    set_state(*this, _EnergyFieldState, "_EnergyFieldState", "Biggest");
  } else if (present(*this, _TimelineManager, "_TimelineManager")) {
    _TimelineManager->AddToQueue(_playerThrowClip);
  }
}

// ---- Shooter ----------------------------------------------------------------

LANTERN_REGISTER(Shooter) {
  LANTERN_FIELD(_Shooters);
  LANTERN_FIELD(_MinWait);
  LANTERN_FIELD(_MaxWait);
  LANTERN_FIELD(_LastShootWait);
  LANTERN_FIELD(_IsShooting);
}

// The first round follows the order of _Shooters; later rounds are shuffled by take().
void Shooter::start() {
  _ShootOrder.clear();
  for (auto& s : _Shooters)
    if (s) _ShootOrder.push_back(s.get());
}

// Tells whether any timeline is still playing, which can be so after _IsShooting has gone false.
// An empty list counts as stopped.
bool Shooter::IsStopped() const {
  return std::none_of(_Shooters.begin(), _Shooters.end(), [](const Handle<TimelinePlayer>& s) { return s && s->is_playing(); });
}

// Hands out shooters like cards from a deck: each live one comes up once per round, and an empty
// queue is refilled in random order. The queue is shared by shooting() and last_shot(), so a
// shooter taken by one is used up for the other. Returns null when no live shooter is left.
TimelinePlayer* Shooter::take() {
  // A shooter destroyed since it was queued is dropped.
  const auto gone = [this](TimelinePlayer* p) {
    // Queued pointers are raw, so they are only compared with the live handles here and not
    // dereferenced until one matches.
    return std::none_of(_Shooters.begin(), _Shooters.end(), [p](const Handle<TimelinePlayer>& s) { return s.get() == p; });
  };
  while (!_ShootOrder.empty() && gone(_ShootOrder.front())) _ShootOrder.pop_front();
  if (_ShootOrder.empty()) {
    std::vector<TimelinePlayer*> left;
    for (auto& s : _Shooters)
      if (s) left.push_back(s.get());
    while (!left.empty()) {
      // Picks from those not yet queued and removes the pick, so a round holds no repeats. The
      // index needs the upper bound of range() to be exclusive.
      const int k = world().random().range(0, static_cast<int>(left.size()));
      _ShootOrder.push_back(left[k]);
      left.erase(left.begin() + k);
    }
  }
  if (_ShootOrder.empty()) {
    log::warning("Shooter {0}: no shooters to take", game_object()->name());
    return nullptr;
  }
  TimelinePlayer* next = _ShootOrder.front();
  _ShootOrder.pop_front();
  return next;
}

void Shooter::fire(TimelinePlayer& s) {
  // Rewinds first, so a timeline that stopped part way or is still playing starts over from its
  // beginning.
  s.set_time(0);
  s.play();
}

void Shooter::on_trigger_enter(Collider2D* other) {
  if (!is_player(other) || _IsShooting) return;
  // A loop still in its wait from an earlier visit would see _IsShooting true again and carry on
  // beside the new one. Stopping everything also drops a pending last_shot().
  stop_all_routines();
  _IsShooting = true;
  start_routine(shooting());
}

void Shooter::on_trigger_exit(Collider2D* other) {
  if (!is_player(other)) return;
  // The running loop is not stopped but ends by itself when its current wait is over, without
  // firing again.
  _IsShooting = false;
  start_routine(last_shot());
}

Routine Shooter::shooting() {
  while (_IsShooting) {
    TimelinePlayer* s = take();
    if (!s) co_return;
    fire(*s);
    co_await seconds(wait_between(world(), _MinWait, _MaxWait));
  }
}

// Fires after the player has left only if the next shooter in the queue is the first of _Shooters.
// With A, B and C listed and C next, nothing fires, yet C is spent for this round.
Routine Shooter::last_shot() {
  co_await seconds(_LastShootWait);
  TimelinePlayer* s = take();
  if (s && !_Shooters.empty() && _Shooters.front().get() == s) fire(*s);
}

// ---- LeafSpawnScript --------------------------------------------------------

LANTERN_REGISTER(LeafSpawnScript) {
  LANTERN_FIELD(leafTemplate);
  LANTERN_FIELD(spawnDelay);
  LANTERN_FIELD(torque);
  LANTERN_FIELD(nextSpawnTime);
}

void LeafSpawnScript::update() {
  const double now = world().time().time();
  if (now < nextSpawnTime) return;
  // Counted from now rather than from the missed time, so a long frame gives one leaf and not a
  // burst: with a delay of 2, a spawn at 10.3 sets the next to 12.3. Being set before the checks
  // below, it also spaces out the retries when something is not set.
  nextSpawnTime = now + spawnDelay;
  auto* area = game_object()->get_component<BoxCollider2D>();
  if (!leafTemplate || !area) {
    if (!warned_) log::warning("LeafSpawnScript {0}: {1} is not set", game_object()->name(), area ? "leafTemplate" : "the box area");
    warned_ = true;
    return;
  }
  const Bounds2D box = area->bounds();
  // Leaves start along the top edge of the box, at a random point of its width.
  const float x = world().random().range(box.min.x, box.max.x);
  GameObject* leaf = world().instantiate(*leafTemplate, nullptr, game_object()->scene());
  leaf->set_position({x, box.max.y, 0});
  leaf->set_euler({0, 0, 0});
  leaf->set_active(true);  // templates wait inactive in the scene
  if (auto* body = leaf->get_component<Rigidbody2D>()) body->add_torque(torque, ForceMode2D::Impulse);
}

// ---- Bug_31 -----------------------------------------------------------------

LANTERN_REGISTER(Bug_31) {
  LANTERN_FIELD(IsWatching);
  LANTERN_FIELD(Rotating);
  LANTERN_FIELD(_Collider);
  LANTERN_FIELD(_Anim);
}

void Bug_31::start() {
  if (!_Collider) _Collider.reset(game_object()->get_component<BoxCollider2D>());
  if (!_Anim) _Anim.reset(game_object()->get_component<StateMachine>());
}

void Bug_31::watch(bool on) {
  IsWatching = on;
  if (_Anim) _Anim->set_bool("IsWatching", on);
}

void Bug_31::on_trigger_enter(Collider2D* other) {
  if (is_player(other)) watch(true);
}
void Bug_31::on_trigger_exit(Collider2D* other) {
  if (is_player(other)) watch(false);
}

// Turns the player's place across the collider into a fraction. With the object at 10, offset 1
// and width 4, the left edge is 7, and a player at 9 gives 0.5. The result is not clamped, so a
// player whose centre lies outside the span gives a value below 0 or above 1.
void Bug_31::on_trigger_stay(Collider2D* other) {
  if (!is_player(other) || !_Collider) return;
  const float width = _Collider->size().x;
  if (!(width > 0)) return;  // no span to follow across
  // The offset is subtracted, not added: content is tuned to it.
  const float left = _Collider->game_object()->position().x - _Collider->offset().x - width / 2;
  Rotating = (other->game_object()->position().x - left) / width;
  if (_Anim) _Anim->set_float("Rotating", Rotating);
}

// ---- IPad -------------------------------------------------------------------

LANTERN_REGISTER(IPad) {
  LANTERN_FIELD(_BackSprite);
  LANTERN_FIELD(_MoveSpeed);
  LANTERN_FIELD(_Angles);
  LANTERN_FIELD(IsRight);
  LANTERN_FIELD(IsLeft);
  LANTERN_FIELD(IsOn);
  LANTERN_FIELD(_Direction);
  LANTERN_OP(Move);
  LANTERN_OP(SetDirection);
  LANTERN_OP(SetLeft);
  LANTERN_OP(SetRight);
  LANTERN_OP(SetOn);
  LANTERN_OP(StartPicture);
}

// Makes one step scaled by the frame time, so steady motion needs a call every frame.
void IPad::Move() {
  log::info("IPAD -> MOOVE");
  if (!present(*this, _BackSprite, "_BackSprite")) return;
  const float step = _MoveSpeed * world().time().delta_time();
  const Vec3 at = _BackSprite->local_position();
  const float x = at.x + _Direction.x * step;
  // _Angles holds the lowest and highest local x. A step that would pass a limit is dropped whole,
  // its y part included, rather than cut to fit: with a limit of 3, a step of 0.1 from 2.95 leaves
  // the picture at 2.95.
  if (x < _Angles.x || x > _Angles.y) return;
  _BackSprite->set_local_position({x, at.y + _Direction.y * step, 0});
}

void IPad::SetDirection(int x) { _Direction.x = static_cast<float>(x); }
void IPad::SetLeft(bool value) {
  IsLeft = value;
  set_param(*this, "IsLeft", value);
}
void IPad::SetRight(bool value) {
  IsRight = value;
  set_param(*this, "IsRight", value);
}
void IPad::SetOn() {
  IsOn = true;
  set_param(*this, "IsOn", true);
}

// ---- Mask_27 ----------------------------------------------------------------

LANTERN_REGISTER(Mask_27) {
  LANTERN_FIELD(_MaskSprite);
  LANTERN_FIELD(_SwitchDuration);
  LANTERN_FIELD(_PrevSprite);
  LANTERN_OP(ChangeTo);
}

void Mask_27::start() { _Mask.reset(game_object()->get_component<SpriteMask>()); }

void Mask_27::update() {
  // The sprite is handed on only when it differs from the last one applied. While there is no mask
  // _PrevSprite stays as it is, so the change is not marked as done.
  if (_MaskSprite == _PrevSprite || !_Mask) return;
  _Mask->sprite = _MaskSprite;
  _PrevSprite = _MaskSprite;
}

// The value lives in the animator's "Time" parameter and no copy is kept here; without an animator
// it reads 0 and writes are dropped.
float Mask_27::_Time() {
  StateMachine* a = animator();
  return a ? a->get_float("Time") : 0.0f;
}
void Mask_27::_Time(float v) {
  if (StateMachine* a = animator()) a->set_float("Time", v);
}

void Mask_27::ChangeTo(float target) {
  // Two changes running together would overwrite each other's value each frame. The new one starts
  // from the value reached so far, so there is no jump.
  stop_routine(change_);
  change_ = start_routine(change(target));
}

Routine Mask_27::change(float target) {
  const float from = _Time();
  const double start = world().time().time();
  // A zero or negative duration lands on the target at once.
  for (;;) {
    // Progress comes from the clock, not from a count of frames. Going from 0.2 to 1.0 over 2
    // seconds, half a second in gives k 0.25 and a value of 0.4.
    const float k = _SwitchDuration > 0 ? static_cast<float>((world().time().time() - start) / _SwitchDuration) : 1.0f;
    if (k >= 1) break;
    _Time(from + (target - from) * k);
    co_await next_frame();
  }
  // The loop leaves before writing at k 1 or beyond, so this line is what lands exactly on the
  // target.
  _Time(target);
}

// ---- Cards_37 ---------------------------------------------------------------

LANTERN_REGISTER(Cards_37) {
  LANTERN_FIELD(_StartPos);
  LANTERN_FIELD(_idleAnim);
  LANTERN_FIELD(_finishAnim);
  LANTERN_FIELD(_tearAnim);
  LANTERN_FIELD(_oldCards);
  LANTERN_FIELD(_tearedCards);
  LANTERN_FIELD(_extraItem);
  LANTERN_FIELD(_playerInventory);
  LANTERN_FIELD(_playerAnim);
  LANTERN_FIELD(State);
  LANTERN_OP(NextState);
  LANTERN_OP(TearCard);
  LANTERN_OP(Close);
}

void Cards_37::start() {
  // Takes the animator's value as the starting point, so that NextState() counts on from what is
  // shown.
  if (StateMachine* a = animator()) State = a->get_integer("State");
  find_if_missing(*this, _playerInventory);
  find_if_missing(*this, _playerAnim);
  if (Camera* cam = world().find_object_of_type<Camera>()) {
    // The parent is set first because the position and angles that follow are local and must be
    // read relative to the camera.
    game_object()->set_parent(cam->game_object(), false);
    game_object()->set_local_position(_StartPos);
    game_object()->set_local_euler({0, 0, 0});
  } else {
    log::warning("Cards_37 {0}: no camera to stay on", game_object()->name());
  }
  start_routine(idle_later());
}

Routine Cards_37::idle_later() {
  co_await seconds(2);
  item_anim(_idleAnim, "_idleAnim");
}

void Cards_37::item_anim(const std::shared_ptr<ItemAnimation>& a, const char* field) {
  if (!present(*this, _playerAnim, "_playerAnim")) return;
  if (!a) {
    log::warning("Cards_37 {0}: {1} is not set", game_object()->name(), field);
    return;
  }
  const ItemAnimationData data = a->Data();
  _playerAnim->SetItemAnim(&data);
}

void Cards_37::NextState() {
  // Cycles through 0 to 5; after 5 comes 0.
  State = (State + 1) % 6;
  set_param(*this, "State", State);
}

// The tear animation is asked for even when the inventory is missing; only the exchange of items
// depends on it.
void Cards_37::TearCard() {
  item_anim(_tearAnim, "_tearAnim");
  if (!present(*this, _playerInventory, "_playerInventory")) return;
  _playerInventory->AddItem(_tearedCards);
  _playerInventory->AddItem(_extraItem);
  _playerInventory->RemoveItem(_oldCards);
}

void Cards_37::Close() {
  // Cancels a pending idle_later(), which would otherwise replace the finish animation with the
  // idle one when closing within the first two seconds.
  stop_all_routines();
  item_anim(_finishAnim, "_finishAnim");
}

// ---- Lifetime ---------------------------------------------------------------

LANTERN_REGISTER(Lifetime) { LANTERN_FIELD(seconds); }

// A negative lifetime is treated as 0.
void Lifetime::start() { world().destroy(game_object(), std::max(0.0f, seconds)); }

// ---- Mountain_34 ------------------------------------------------------------

LANTERN_REGISTER(Mountain_34) {
  LANTERN_OP(SetToX);
  LANTERN_OP(SetToY);
}

namespace {
// Copies one world coordinate from the target, x for axis 0 and y for 1, and keeps the other two.
// It is a single copy, so following a moving target takes repeated calls.
void copy_axis(GameObject& self, const GameObject* target, int axis) {
  if (!target) return log::warning("Mountain_34 {0}: no target to follow", self.name());
  Vec3 p = self.position();
  (axis == 0 ? p.x : p.y) = axis == 0 ? target->position().x : target->position().y;
  self.set_position(p);
}
}  // namespace

void Mountain_34::SetToX(GameObject* target) { copy_axis(*game_object(), target, 0); }
void Mountain_34::SetToY(GameObject* target) { copy_axis(*game_object(), target, 1); }

}  // namespace lantern
