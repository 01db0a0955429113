/*
 * Small components that turn engine callbacks, delays, triggers, dates and object states into
 * events bound by designers. Most follow one path: a lifecycle hook or a designer operation checks
 * a condition and then invokes an event field. Delays and waits run as routines on the component
 * itself, while the object-state check is polled in update(). None of them passes data on to the
 * events it raises.
 */
#include "core/event_components.h"

#include <algorithm>

#include "core/event_channels.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/services/device_clock.h"
#include "platform/services/device_platform.h"
#include "platform/store/log.h"

namespace lantern {

// ---- InitEvent, OnDisableEvent --------------------------------------------------

LANTERN_REGISTER(InitEvent) {
  LANTERN_FIELD(onAwake);
  LANTERN_FIELD(onStart);
  LANTERN_FIELD(onInit);
}

namespace {
// Only what the designer bound counts; listeners added by code do not.
void raise_if_bound(const Event& e) {
  // With no designer binding the event is not invoked at all, so a listener added by code runs
  // only alongside a bound one.
  if (e.has_persistent_listeners()) e.invoke();
}
}  // namespace

void InitEvent::awake() { raise_if_bound(onAwake); }
void InitEvent::start() { raise_if_bound(onStart); }
void InitEvent::on_enable() { raise_if_bound(onInit); }

LANTERN_REGISTER(OnDisableEvent) { LANTERN_FIELD(onDisable); }

void OnDisableEvent::on_disable() { raise_if_bound(onDisable); }

// ---- DelayEvent, DelayEventRandom -------------------------------------------------

LANTERN_REGISTER(DelayEvent) {
  LANTERN_FIELD(delayEvent);
  LANTERN_OP(SetEvent);
}

// Calls do not replace one another: two calls in a row start two routines and raise the event
// twice.
void DelayEvent::SetEvent(float delayInSecond) { start_routine(Delay(delayInSecond)); }

Routine DelayEvent::Delay(float delay) {
  co_await seconds(delay);
  delayEvent.invoke();
}

LANTERN_REGISTER(DelayEventRandom) {
  LANTERN_FIELD(randomFromTime);
  LANTERN_FIELD(randomToTime);
  LANTERN_OP(SetEventRandom);
}

void DelayEventRandom::SetEventRandom() {
  // The bounds are sorted first, so a designer may enter them in either order: 5 and 2 give a
  // delay between 2 and 5 seconds.
  SetEvent(world().random().range(std::min(randomFromTime, randomToTime), std::max(randomFromTime, randomToTime)));
}

// ---- SetEvent, SimpleEvent, SimpleEventAnimation, ClassicEvent ---------------------

LANTERN_REGISTER(SetEvent) { LANTERN_OP(EventInvoke); }

void SetEvent::EventInvoke(std::shared_ptr<GameEvent> gameEvent) {
  // An unset reference in the designer's binding arrives as null; it is reported with the object's
  // path so that the binding can be found.
  if (!gameEvent) {
    log::warning("SetEvent on '{0}': no channel to raise", game_object()->path());
    return;
  }
  gameEvent->Invoke();
}

LANTERN_REGISTER(SimpleEvent) {
  LANTERN_FIELD(_Events);
  LANTERN_OP(Run);
}

void SimpleEvent::Run() { _Events.invoke(); }

LANTERN_REGISTER(SimpleEventAnimation) {
  LANTERN_FIELD(_Events);
  LANTERN_OP(RunEvent);
}

// The argument is ignored; each call raises the same event.
void SimpleEventAnimation::RunEvent(int) { _Events.invoke(); }

LANTERN_REGISTER(ClassicEvent) {
  LANTERN_FIELD(listeners);
  LANTERN_OP(Invoke);
}

void ClassicEvent::Invoke() { listeners.invoke(); }

// ---- TriggerEvents -----------------------------------------------------------------

LANTERN_REGISTER(TriggerEvents) {
  LANTERN_FIELD(_Target);
  LANTERN_FIELD(_Enter);
  LANTERN_FIELD(_Stay);
  LANTERN_FIELD(_Exit);
}

void TriggerEvents::raise_if_target(Event& e, Collider2D* other) {
  const GameObject* target = _Target.get();
  const GameObject* contact = other ? other->game_object() : nullptr;
  // Compares names, not identity, so another object with the target's name also counts. The target
  // must still exist, since its name is read at contact time.
  if (target && contact && contact->name() == target->name()) e.invoke();
}

void TriggerEvents::on_trigger_enter(Collider2D* other) { raise_if_target(_Enter, other); }
void TriggerEvents::on_trigger_stay(Collider2D* other) { raise_if_target(_Stay, other); }
void TriggerEvents::on_trigger_exit(Collider2D* other) { raise_if_target(_Exit, other); }

// ---- PlatformEvent -----------------------------------------------------------------

LANTERN_REGISTER(PlatformEvent) {
  LANTERN_FIELD(windowsEvent);
  LANTERN_FIELD(androidEvent);
  LANTERN_FIELD(iOsEvent);
  LANTERN_FIELD(dublicateAndroidToIos);
  LANTERN_FIELD(runOnEnable);
  LANTERN_OP(RunEvent);
}

void PlatformEvent::RunEvent() {
  // Every platform that is not mobile takes the Windows event.
  if (!is_mobile(device_platform())) {
    windowsEvent.invoke();
    return;
  }
  if (dublicateAndroidToIos) iOsEvent.invoke();
  androidEvent.invoke();
}

void PlatformEvent::on_enable() {
  if (runOnEnable) RunEvent();
}

// ---- DataRangeEvent ----------------------------------------------------------------

LANTERN_REGISTER(DateRange) {
  LANTERN_FIELD(startDay);
  LANTERN_FIELD(startMonth);
  LANTERN_FIELD(endDay);
  LANTERN_FIELD(endMonth);
}

LANTERN_REGISTER(DataRangeEvent) {
  LANTERN_FIELD(dateRange);
  LANTERN_FIELD(dateMatchEvent);
}

// Both end days belong to the range and the year plays no part. From 20 December to 10 January, 5
// January fails from_start but passes to_end, so the last line accepts it; 15 November fails both.
bool DataRangeEvent::IsDateInRange(int day, int month, const DateRange& r) {
  const bool from_start = month > r.startMonth || (month == r.startMonth && day >= r.startDay);
  const bool to_end = month < r.endMonth || (month == r.endMonth && day <= r.endDay);
  if (r.startMonth < r.endMonth) return from_start && to_end;
  // Within a single month the days must be in order: a start day of 20 with an end day of 10
  // matches no date, as it is not read as a range of nearly a year.
  if (r.startMonth == r.endMonth) return month == r.startMonth && r.startDay <= day && day <= r.endDay;
  return from_start || to_end;  // over the new year
}

void DataRangeEvent::on_enable() {
  const device_clock::LocalDate today = device_clock::today();
  if (IsDateInRange(today.day, today.month, dateRange)) dateMatchEvent.invoke();
}

// ---- WaitingEvent ------------------------------------------------------------------

LANTERN_REGISTER(WaitingEvent) {
  LANTERN_FIELD(_SuccessEvent);
  LANTERN_FIELD(_FailEvent);
  LANTERN_FIELD(_WaitTime);
  // StartWaiting is overloaded, so the cast picks the form without parameters for designers to
  // bind.
  t.op("StartWaiting", static_cast<void (WaitingEvent::*)()>(&WaitingEvent::StartWaiting));
}

void WaitingEvent::StartWaiting(std::function<bool()> check) {
  // A new wait replaces the running one, which then raises neither event.
  stop_all_routines();
  // Calling an empty std::function throws, so a missing check becomes one that holds at once.
  if (!check) check = [] { return true; };
  start_routine(Waiting(std::move(check)));
}

void WaitingEvent::StartWaiting() {
  StartWaiting([] { return true; });
}

// Waits without limit for the check to hold, then requires it to keep holding for _WaitTime. With
// a wait of 2 and the check first true at time 10, success comes on the first frame at or after
// 12. If the check turns false at 11, the failure event follows at about 11.5 and the routine ends
// without another try.
Routine WaitingEvent::Waiting(std::function<bool()> check) {
  while (!check()) co_await next_frame();
  const double start = world().time().time();
  const auto elapsed = [&] { return world().time().time() - start; };
  while (elapsed() < _WaitTime && check()) co_await next_frame();
  // Elapsed time decides, and the loop above does not run the check once the time is up, so a
  // check that turns false on that last frame still counts as success.
  if (elapsed() >= _WaitTime) {
    _SuccessEvent.invoke();
    log::info("SuccessEvent Waiting");
    co_return;
  }
  co_await seconds(0.5);
  _FailEvent.invoke();
}

// ---- WaitForObjectsEnabled -----------------------------------------------------------

LANTERN_REGISTER(WaitForObjectsEnabled) {
  LANTERN_FIELD(_TargetObjects);
  LANTERN_FIELD(_TargetState);
  LANTERN_FIELD(_Event);
}

bool WaitForObjectsEnabled::states_match() {
  if (_TargetObjects.size() != _TargetState.size()) {
    // Unpaired entries cannot be judged; never match rather than guess.
    if (!reported_mismatch_)
      log::error("WaitForObjectsEnabled on '{0}': {1} targets but {2} states", game_object()->path(),
                 _TargetObjects.size(), _TargetState.size());
    // Remembered so that a check running on every update logs the mismatch once, not once per
    // frame.
    reported_mismatch_ = true;
    return false;
  }
  for (std::size_t i = 0; i < _TargetObjects.size(); ++i) {
    // A missing or destroyed target fails the match, even where the wanted state is inactive. The
    // object's own flag is compared, so a disabled parent does not matter. Two empty lists match.
    const GameObject* target = _TargetObjects[i].get();
    if (!target || target->active_self() != _TargetState[i].value) return false;
  }
  return true;
}

void WaitForObjectsEnabled::update() {
  // Raised again on every update for as long as the states match, so bound responses must bear
  // repetition.
  if (states_match()) _Event.invoke();
}

// ---- StartObjectInit -------------------------------------------------------------

LANTERN_REGISTER(StartObjectInit) {
  LANTERN_FIELD(Active);
  LANTERN_FIELD(Off);
  LANTERN_OP(SetObject);
}

void StartObjectInit::SetObject() {
  for (const auto& o : Active)
    if (GameObject* g = o.get()) g->set_active(true);
  // Runs after the Active list, so an object in both lists ends up inactive. Empty or destroyed
  // references are skipped in both loops.
  for (const auto& o : Off)
    if (GameObject* g = o.get()) g->set_active(false);
}

}  // namespace lantern
