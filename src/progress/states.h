#pragma once
// Run-time named states (never saved), the pattern matcher that picks a
// reaction from their values and a dragged item, and the components that act
// on a match.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/timeline.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class State : public Component {
  LANTERN_TYPE(State, Component)

 public:
  const std::string& Value() const { return value_; }
  // Notifies EventStatic.changeState.
  void SetValue(const std::string& v);

  std::string value_;  // designer field "Value"
};

class SwitchableState : public State {
  LANTERN_TYPE(SwitchableState, State)

 public:
  std::vector<std::string> _AllStates;
  int _Index = 0;

  // Neither of these notifies changeState.
  void NextState();
  void SetState(const std::string& newState);
};

// The reaction a match selects: pointers into the checker's lists (null for
// none), valid while the checker is.
struct StatesMatch {
  const Event* event = nullptr;
  std::shared_ptr<Timeline> clip;
};

class StatesChecker : public Component {
  LANTERN_TYPE(StatesChecker, Component)

 public:
  std::vector<Handle<State>> _StatesForCheck;
  std::vector<std::string> _TargetValues;
  std::vector<Event> _TargetEvents;
  std::vector<std::shared_ptr<Timeline>> _Clips;
  std::vector<std::shared_ptr<Asset>> Items;  // not read by code

  // The first pattern that matches the current values and `item` (its asset
  // name; none counts as "none").
  StatesMatch GetValues(const Asset* item) const;
  // The values, each followed by a line feed.
  std::string UpdateStates() const;
  // One pattern against given values and an item name.
  static bool matches(const std::string& pattern, const std::vector<std::string>& values, const std::string& item);

 private:
  std::vector<std::string> values() const;
};

// Raises the no-item reaction of its checker whenever the states change.
class MonitoringStates : public Component {
  LANTERN_TYPE(MonitoringStates, Component)

 public:
  std::string _LastStates;
  Handle<StatesChecker> StatesChecker_;
  bool isStart = false;

  void OnChangeState();

  void awake() override;
  void start() override;
  void on_destroy() override;
};


}  // namespace lantern
