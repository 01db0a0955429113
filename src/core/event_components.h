#pragma once
// Small components level designers place to turn life-cycle moments, timers,
// trigger contacts, dates and object states into designer-bound events.
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace lantern {

class GameEvent;
class GameObject;

// Raises its events at creation, start and each enabling; only events the
// designer bound something to are raised.
class InitEvent : public Component {
  LANTERN_TYPE(InitEvent, Component)

 public:
  Event onAwake, onStart, onInit;

  void awake() override;
  void start() override;
  void on_enable() override;
};

class OnDisableEvent : public Component {
  LANTERN_TYPE(OnDisableEvent, Component)

 public:
  Event onDisable;

  void on_disable() override;
};

// Raises `delayEvent` after a delay of scaled game time; each call waits on
// its own.
class DelayEvent : public Component {
  LANTERN_TYPE(DelayEvent, Component)

 public:
  Event delayEvent;

  void SetEvent(float delayInSecond);

 private:
  Routine Delay(float seconds);
};

class DelayEventRandom : public DelayEvent {
  LANTERN_TYPE(DelayEventRandom, DelayEvent)

 public:
  float randomFromTime = 0;
  float randomToTime = 0;

  // A delay drawn uniformly between the two bounds (in either order).
  void SetEventRandom();
};

class SetEvent : public Component {
  LANTERN_TYPE(SetEvent, Component)

 public:
  void EventInvoke(std::shared_ptr<GameEvent> gameEvent);
};

class SimpleEvent : public Component {
  LANTERN_TYPE(SimpleEvent, Component)

 public:
  Event _Events;

  void Run();
};

// For animation events, which pass a number.
class SimpleEventAnimation : public Component {
  LANTERN_TYPE(SimpleEventAnimation, Component)

 public:
  Event _Events;

  void RunEvent(int ignored);
};

class ClassicEvent : public Asset {
  LANTERN_TYPE(ClassicEvent, Asset)

 public:
  Event listeners;

  void Invoke();
};

// Reacts to trigger contacts with objects named like `_Target`.
class TriggerEvents : public Component {
  LANTERN_TYPE(TriggerEvents, Component)

 public:
  Handle<GameObject> _Target;
  Event _Enter, _Stay, _Exit;

  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_stay(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

 private:
  void raise_if_target(Event& e, Collider2D* other);
};

// Raises the event of the platform the game runs on.
class PlatformEvent : public Component {
  LANTERN_TYPE(PlatformEvent, Component)

 public:
  Event windowsEvent, androidEvent, iOsEvent;
  bool dublicateAndroidToIos = false;
  bool runOnEnable = false;

  void RunEvent();
  void on_enable() override;
};

// Day and month bounds, both inclusive; a range may run over the new year.
struct DateRange {
  LANTERN_STRUCT(DateRange)
  int startDay = 1;
  int startMonth = 1;
  int endDay = 31;
  int endMonth = 12;
};

class DataRangeEvent : public Component {
  LANTERN_TYPE(DataRangeEvent, Component)

 public:
  DateRange dateRange;
  Event dateMatchEvent;

  static bool IsDateInRange(int day, int month, const DateRange& range);
  void on_enable() override;
};

// Waits until `check` holds, then for `_WaitTime` seconds while it keeps
// holding: success if it held throughout, else failure half a second later.
class WaitingEvent : public Component {
  LANTERN_TYPE(WaitingEvent, Component)

 public:
  Event _SuccessEvent, _FailEvent;
  float _WaitTime = 0;

  void StartWaiting(std::function<bool()> check);
  void StartWaiting();

 private:
  Routine Waiting(std::function<bool()> check);
};

// Raises `_Event` in every frame in which each target's own active flag is
// its `_TargetState` entry.
class WaitForObjectsEnabled : public Component {
  LANTERN_TYPE(WaitForObjectsEnabled, Component)

 public:
  std::vector<Handle<GameObject>> _TargetObjects;
  std::vector<Flag> _TargetState;
  Event _Event;

  void update() override;

 private:
  bool states_match();
  bool reported_mismatch_ = false;
};

class StartObjectInit : public Component {
  LANTERN_TYPE(StartObjectInit, Component)

 public:
  std::vector<Handle<GameObject>> Active;
  std::vector<Handle<GameObject>> Off;

  void SetObject();
};

}  // namespace lantern
