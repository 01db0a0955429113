#pragma once
// Small components that drive an object's animation state machine: state
// numbers, flag parameters, random variations, timed triggers, and state
// behaviours that act when a state is left. Level scripts derive from
// AnimatorObject.
#include <memory>
#include <queue>
#include <string>

#include "platform/anim/animation_set.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class GameEvent;

class AnimatorObject : public Component {
  LANTERN_TYPE(AnimatorObject, Component)

 public:
  Handle<StateMachine> _anim;
  // The state machine on the same object, taken on first use and kept.
  StateMachine* animator();
};

class BasicAnimationControl : public AnimatorObject {
  LANTERN_TYPE(BasicAnimationControl, AnimatorObject)

 public:
  static constexpr const char* AppearAlpha = "AppearAlpha";
  static constexpr const char* DisappearAlpha = "DisappearAlpha";
  void TriggerAppearAlpha();
  void TriggerDisappearAlpha();
};

// A state number written to the integer parameter "State".
class AnimatorStateController : public Component {
  LANTERN_TYPE(AnimatorStateController, Component)

 public:
  int _State = 0;
  int _PrevState = 1;
  Handle<StateMachine> _Animator;

  int State() const { return _State; }
  // Keeps the old value as the previous one; the state machine is not told.
  void SetStateProperty(int v);
  void SetState(int newState);
  void NextState();
  void SetPrevious();
  // While at 0, only remembers `state` as the one SetPrevious returns to.
  void SetActiveState(int state);

 private:
  void write();
};

class AnimBoolParam : public Component {
  LANTERN_TYPE(AnimBoolParam, Component)

 public:
  Handle<StateMachine> _Anim;
  std::string _Name;
  bool _Value = false;
  Event onBoolEnable;
  Event onBoolDisable;

  void SwitchBool();
  void SetValue(bool newVal);
  void UpdateBool();

  void on_enable() override;

 private:
  StateMachine* anim();
  void apply();
};

// Variations chosen by the integer parameter "Rand" (0: none).
class RandomAnimation : public Component {
  LANTERN_TYPE(RandomAnimation, Component)

 public:
  float randomFromTime = 0;
  float randomToTime = 0;
  int animationCount = 0;
  bool isPeriodStart = false;
  bool isAutoStart = false;
  int countRandom = 0;
  float delayBeforeStart = 0;
  Handle<StateMachine> animator;
  int count = 0;
  int lastRnd = 0;
  std::queue<bool> playRandomAnimationQueue;
  bool isInitialized = false;
  bool isFirst = false;

  void PlayRandomAnimation();
  void ResetRandom();
  void DelayNumerator(float delayInSecond);

  void start() override;

 private:
  Routine delayed(float delay);
};

// After `delayBeforeStart`, fires at random intervals between `fromRange` and
// `toRange` seconds, `loopCount` times (0: endless) while the object is active.
class RandomLoop : public Component {
  LANTERN_TYPE(RandomLoop, Component)

 public:
  float delayBeforeStart = 0;
  float fromRange = 0;
  float toRange = 0;
  int loopCount = 0;  // 0: endless
  Handle<StateMachine> animator;
  int count = 0;

 protected:
  // `waits_for_state`: each firing counts once the state it started has run
  // its length.
  explicit RandomLoop(bool waits_for_state) : waits_for_state_(waits_for_state) {}
  void begin();
  virtual void fire(StateMachine& machine) = 0;

 private:
  Routine loop();
  bool waits_for_state_;
};

// Plays the state `animclipString`.
class RandomLoopAnimation : public RandomLoop {
  LANTERN_TYPE(RandomLoopAnimation, RandomLoop)

 public:
  RandomLoopAnimation() : RandomLoop(true) {}
  std::string animclipString;

  void start() override { begin(); }

 private:
  void fire(StateMachine& machine) override;
};

// Sets the trigger `triggerName`.
class RandomLoopTrigger : public RandomLoop {
  LANTERN_TYPE(RandomLoopTrigger, RandomLoop)

 public:
  RandomLoopTrigger() : RandomLoop(false) {}
  std::string triggerName;

  void on_enable() override { begin(); }

 private:
  void fire(StateMachine& machine) override;
};

// Raises channels from animation events.
class AnimationTriggerEvents : public Component {
  LANTERN_TYPE(AnimationTriggerEvents, Component)

 public:
  void InvokeEvent(std::shared_ptr<GameEvent> events);
};

// Deactivates the state machine's object when the state is left.
class StateMachineDeactiveObject : public StateBehaviour {
  LANTERN_TYPE(StateMachineDeactiveObject, StateBehaviour)

 public:
  void on_state_exit(StateMachine& machine, const StateInfo& state) override;
};

class StateMachineEventAfterAnimation : public StateBehaviour {
  LANTERN_TYPE(StateMachineEventAfterAnimation, StateBehaviour)

 public:
  Event OnStateExitEvents;
  void on_state_exit(StateMachine& machine, const StateInfo& state) override;
};

}  // namespace lantern
