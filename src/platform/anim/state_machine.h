#pragma once
// The animation state machine of a scene object: runs an AnimationSet, keeps
// its parameter values, plays states, takes transitions, fires animation
// events and drives keyed values. It evaluates once per frame after the
// per-frame steps and routines, so values set during the frame count at once.
// Unknown parameter and state names are logged and ignored.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_set.h"
#include "platform/engine/component.h"

namespace lantern {

// A snapshot of the state now playing.
struct StateInfo {
  std::string name;
  std::string clip;            // see AnimState::clip_name
  float normalized_time = 0;   // passes played: 0.5 half way through the first
  float length = 0;            // seconds of one pass at speed 1
  bool loop = false;
  float speed = 1;             // the state's speed times its speed parameter
  bool is(std::string_view n) const { return name == n; }
};

class StateMachine : public Component {
  LANTERN_TYPE(StateMachine, Component)

 public:
  // Designer fields.
  std::shared_ptr<AnimationSet> controller;
  float speed = 1;              // playback speed of the whole machine
  bool unscaledTime = false;    // advance with real instead of game time
  bool keepStateOnDisable = false;  // else re-enabling starts over from the defaults

  StateMachine() = default;
  // A copy takes the designer values only; it starts over on its own.
  StateMachine(const StateMachine& o);

  const std::shared_ptr<AnimationSet>& animation_set() const { return controller; }
  // Swaps the animation set: keyed values go back to where they were, the
  // parameters take the new set's defaults and its default state plays.
  void set_animation_set(std::shared_ptr<AnimationSet> set);
  bool has_animation_set() const { return controller != nullptr; }

  // Plays a state from its start; a state that is already playing goes on.
  void play(std::string_view state);
  // Plays a state from the given normalized time, also when already playing.
  void play(std::string_view state, float normalized_time);
  bool has_state(std::string_view state) const;

  void set_float(std::string_view name, float v);
  void set_integer(std::string_view name, int v);
  void set_bool(std::string_view name, bool v);
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  float get_float(std::string_view name) const;
  int get_integer(std::string_view name) const;
  bool get_bool(std::string_view name) const;  // also reads a trigger
  bool has_parameter(std::string_view name) const;

  StateInfo current_state() const;
  const std::string& current_state_name() const;
  float normalized_time() const;
  float state_length() const;
  // The clip now playing (empty without an animation set).
  std::string current_clip() const;

  float get_speed() const { return speed; }
  void set_speed(float s) { speed = s; }

  // Back to the default bindings: keyed values restored, parameters at their
  // defaults, the default state from its start.
  void rebind();

  // One evaluation over `dt` seconds (the frame's step calls it).
  void evaluate(float dt);

  void on_enable() override;
  void on_disable() override;
  void late_update() override;

  // Designer-call wrappers (one text argument).
  void Play(std::string state) { play(state); }
  void SetTrigger(std::string name) { set_trigger(name); }
  void ResetTrigger(std::string name) { reset_trigger(name); }
  void Rebind() { rebind(); }

 private:
  struct Value {
    std::string name;
    ParameterKind kind;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  // What plays now in the current state.
  struct Motion {
    float length = 0;
    bool loop = false;
    const std::vector<AnimEventKey>* events = nullptr;
    const std::vector<PropertyTrack>* curves = nullptr;
    const std::string* clip = nullptr;
  };
  struct Bound {
    const PropertyTrack* track;
    PropertyBinding binding;
  };

  bool ready();
  void initialise();
  void restore_bindings();
  const AnimState* state() const;
  void enter(int index);
  void exit_current();
  Value* find(std::string_view name, ParameterKind kind, const char* what);
  const Value* find(std::string_view name) const;
  const Value* read(std::string_view name) const;  // logs unknown names
  const AnimState* state_to_play(std::string_view name);  // logs unknown names
  bool condition_holds(const AnimCondition& c) const;
  bool exit_time_reached(const AnimTransition& t, float prev_n, float cur_n) const;
  bool take_transition(float prev_n, float cur_n);
  Motion motion() const;
  float param_float(const std::string& name) const;
  void fire_events(const Motion& m, float prev, float cur);
  void send_event(const AnimEventKey& e);
  void apply_curves(const Motion& m);
  float state_speed() const;

  std::shared_ptr<AnimationSet> running_;  // the set the values below belong to
  std::vector<Value> values_;
  std::vector<Bound> bound_;
  int state_ = -1;
  float ntime_ = 0;       // normalized time in the state
  bool fresh_ = false;    // entered and not yet evaluated: events at 0 still due
  bool was_disabled_ = false;
  std::uint64_t generation_ = 0;  // bumped on every state change
  // Kept between frames so a steady frame allocates nothing.
  std::vector<std::pair<float, const AnimEventKey*>> due_;
  std::vector<Handle<Component>> receivers_;
};

}  // namespace lantern
