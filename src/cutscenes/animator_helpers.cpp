/*
 * Drives StateMachine parameters and playback from bound operations, timers and object enabling. A
 * machine that is not set is looked for on the component's own object, and by AnimBoolParam also
 * on its parents. RandomAnimation works in a cycle: PlayRandomAnimation sets a variation number,
 * ResetRandom puts it back to 0 and may schedule the next play. RandomLoop runs a routine that
 * waits, calls the subclass's fire() and counts the rounds.
 */
#include "cutscenes/animator_helpers.h"

#include <algorithm>

#include "core/event_channels.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(AnimatorObject) { LANTERN_FIELD(_anim); }

LANTERN_REGISTER(BasicAnimationControl) {
  LANTERN_OP(TriggerAppearAlpha);
  LANTERN_OP(TriggerDisappearAlpha);
}

LANTERN_REGISTER(AnimatorStateController) {
  LANTERN_FIELD(_State);
  LANTERN_FIELD(_PrevState);
  LANTERN_FIELD(_Animator);
  t.op("set_State", &AnimatorStateController::SetStateProperty);
  LANTERN_OP(SetState);
  LANTERN_OP(NextState);
  LANTERN_OP(SetPrevious);
  LANTERN_OP(SetActiveState);
}

LANTERN_REGISTER(AnimBoolParam) {
  LANTERN_FIELD(_Anim);
  LANTERN_FIELD(_Name);
  LANTERN_FIELD(_Value);
  LANTERN_FIELD(onBoolEnable);
  LANTERN_FIELD(onBoolDisable);
  LANTERN_OP(SwitchBool);
  LANTERN_OP(SetValue);
  LANTERN_OP(UpdateBool);
}

LANTERN_REGISTER(RandomAnimation) {
  LANTERN_FIELD(randomFromTime);
  LANTERN_FIELD(randomToTime);
  LANTERN_FIELD(animationCount);
  LANTERN_FIELD(isPeriodStart);
  LANTERN_FIELD(isAutoStart);
  LANTERN_FIELD(countRandom);
  LANTERN_FIELD(delayBeforeStart);
  LANTERN_FIELD(animator);
  LANTERN_OP(PlayRandomAnimation);
  LANTERN_OP(ResetRandom);
  LANTERN_OP(DelayNumerator);
}

LANTERN_REGISTER(RandomLoop) {
  LANTERN_FIELD(delayBeforeStart);
  LANTERN_FIELD(fromRange);
  LANTERN_FIELD(toRange);
  LANTERN_FIELD(loopCount);
  LANTERN_FIELD(animator);
}

LANTERN_REGISTER(RandomLoopAnimation) { LANTERN_FIELD(animclipString); }

LANTERN_REGISTER(RandomLoopTrigger) { LANTERN_FIELD(triggerName); }

LANTERN_REGISTER(AnimationTriggerEvents) { LANTERN_OP(InvokeEvent); }

LANTERN_REGISTER(StateMachineDeactiveObject) {}

LANTERN_REGISTER(StateMachineEventAfterAnimation) {
  LANTERN_FIELD(OnStateExitEvents);
}

namespace {
// Keeps a handle that is already set and stores what it finds, so the lookup repeats only while
// the handle is empty. May return null.
StateMachine* own(Handle<StateMachine>& h, const Component& c) {
  if (!h) h.reset(c.game_object()->get_component<StateMachine>());
  return h.get();
}
}  // namespace

StateMachine* AnimatorObject::animator() { return own(_anim, *this); }

void BasicAnimationControl::TriggerAppearAlpha() {
  if (StateMachine* a = animator()) a->set_trigger(AppearAlpha);
}

void BasicAnimationControl::TriggerDisappearAlpha() {
  if (StateMachine* a = animator()) a->set_trigger(DisappearAlpha);
}

// AnimatorStateController

void AnimatorStateController::write() {
  if (StateMachine* a = own(_Animator, *this)) a->set_integer("State", _State);
}

// Changes the two fields only; the machine gets the value at the next write(). From state 2,
// setting 5 leaves _State 5 and _PrevState 2, and SetPrevious() then swaps them.
void AnimatorStateController::SetStateProperty(int v) {
  _PrevState = _State;
  _State = v;
}

void AnimatorStateController::SetState(int newState) {
  SetStateProperty(newState);
  write();
}

void AnimatorStateController::NextState() { SetState(_State + 1); }

void AnimatorStateController::SetPrevious() {
  std::swap(_State, _PrevState);
  write();
}

void AnimatorStateController::SetActiveState(int state) {
  // In state 0 the request is only remembered, so a later SetPrevious() enters it; the machine is
  // left alone.
  if (_State == 0) {
    _PrevState = state;
    return;
  }
  _State = state;
  write();
}

// AnimBoolParam

StateMachine* AnimBoolParam::anim() {
  // The search starts at the component's own object and climbs, so the nearest machine wins.
  if (!_Anim)
    for (GameObject* o = game_object(); o && !_Anim; o = o->parent()) _Anim.reset(o->get_component<StateMachine>());
  return _Anim.get();
}

void AnimBoolParam::apply() {
  if (StateMachine* a = anim()) a->set_bool(_Name, _Value);
  if (_Value) onBoolEnable.invoke();
  else onBoolDisable.invoke();
}

void AnimBoolParam::on_enable() { apply(); }
void AnimBoolParam::UpdateBool() { apply(); }

void AnimBoolParam::SwitchBool() {
  _Value = !_Value;
  apply();
}

void AnimBoolParam::SetValue(bool newVal) {
  _Value = newVal;
  StateMachine* a = anim();
  // The new value is kept in either case; with no machine, or one on an inactive object, it waits
  // for the next apply(), for example from on_enable().
  if (a && a->game_object()->active_in_hierarchy()) apply();
}

// RandomAnimation

void RandomAnimation::start() {
  own(animator, *this);
  isInitialized = true;
  // However many calls came before start(), they lead to one play here. isInitialized must already
  // be true, or that call would only queue itself again.
  if (!playRandomAnimationQueue.empty()) {
    playRandomAnimationQueue = {};
    PlayRandomAnimation();
  }
  if (isAutoStart) PlayRandomAnimation();
}

void RandomAnimation::PlayRandomAnimation() {
  if (!isInitialized) {
    playRandomAnimationQueue.push(true);
    return;
  }
  // isFirst is set before the delay starts, so the delayed call passes this test and plays instead
  // of waiting again.
  if (!isFirst && delayBeforeStart > 0) {
    isFirst = true;
    DelayNumerator(delayBeforeStart);
    return;
  }
  if (animationCount < 1) {
    log::warning("RandomAnimation {0}: no variations to play", game_object()->name());
    return;
  }
  // With a single variation the repeat is allowed; the no-repeat draw could
  // never end.
  int r = world().random().range(1, animationCount + 1);
  while (animationCount > 1 && r == lastRnd) r = world().random().range(1, animationCount + 1);
  // With animationCount 3 and lastRnd 2, the draw above repeats until it gives 1 or 3.
  if (StateMachine* a = animator.get()) a->set_integer("Rand", r);
  lastRnd = r;
  isFirst = true;
}

void RandomAnimation::ResetRandom() {
  if (StateMachine* a = animator.get()) a->set_integer("Rand", 0);
  // With countRandom 3 the first two calls may schedule another play and the third stops here; 0
  // sets no limit.
  if (countRandom > 0 && ++count >= countRandom) return;
  if (isPeriodStart) DelayNumerator(world().random().range(std::min(randomToTime, randomFromTime), std::max(randomToTime, randomFromTime)));
}

void RandomAnimation::DelayNumerator(float delayInSecond) { start_routine(delayed(delayInSecond)); }

Routine RandomAnimation::delayed(float delay) {
  co_await seconds(delay);
  PlayRandomAnimation();
}

// Looping variants

void RandomLoop::begin() {
  if (own(animator, *this)) start_routine(loop());
}

Routine RandomLoop::loop() {
  co_await seconds(delayBeforeStart);
  for (;;) {
    // count goes up after each full round, so a loopCount of 2 gives two firings before the
    // routine ends here; 0 sets no limit.
    if (loopCount != 0 && count >= loopCount) co_return;
    co_await seconds(world().random().range(std::min(fromRange, toRange), std::max(fromRange, toRange)));
    // Fetched again after each wait, as the machine may have been destroyed in the meantime.
    StateMachine* a = animator.get();
    if (!a) co_return;
    fire(*a);
    if (waits_for_state_) {
      // One frame lets the machine act on fire() before the length of its current state is read.
      co_await next_frame();
      if (!(a = animator.get())) co_return;
      const float length = a->state_length();
      if (length == 1.0f) co_return;
      co_await seconds(length);
    }
    ++count;
  }
}

void RandomLoopAnimation::fire(StateMachine& machine) { machine.play(animclipString); }

void RandomLoopTrigger::fire(StateMachine& machine) { machine.set_trigger(triggerName); }

void AnimationTriggerEvents::InvokeEvent(std::shared_ptr<GameEvent> events) {
  if (events) events->Invoke();
}

void StateMachineDeactiveObject::on_state_exit(StateMachine& machine, const StateInfo&) {
  machine.game_object()->set_active(false);
  log::info("STATE EXIT");
}

void StateMachineEventAfterAnimation::on_state_exit(StateMachine&, const StateInfo&) {
  OnStateExitEvents.invoke();
  log::info("StateMachineBehaviour: EXIT");
}

}  // namespace lantern
