#pragma once
// Animation content: clips, and animation sets (the state machines' data:
// parameters, states, transitions). Loaded from the "AnimControllers" (also
// "AnimatorControllers") resource folder; all fields are registry fields.
//
//   { "parameters": [ { "name": "IsMoving", "kind": "Bool" } ],
//     "defaultState": "Stand",
//     "states": [
//       { "name": "Stand", "loop": true,
//         "transitions": [ { "to": "Walk", "conditions": [ { "parameter": "IsMoving", "mode": "If" } ] } ] },
//       { "name": "Walk", "length": 0.8, "loop": true,
//         "events": [ { "time": 0.4, "function": "PlayPesrAudio" } ] } ] }
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/property_track.h"
#include "platform/engine/asset.h"

namespace lantern {

class StateMachine;
struct StateInfo;

enum class ParameterKind { Float, Int, Bool, Trigger };

struct AnimParameter {
  LANTERN_STRUCT(AnimParameter)
  std::string name;
  ParameterKind kind = ParameterKind::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If / IfNot test bools and triggers; Greater / Less floats and integers;
// Equals / NotEqual integers.
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
  LANTERN_STRUCT(AnimCondition)
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

// Taken when all conditions hold and, with hasExitTime, once the state's
// normalized time reaches exitTime (each pass, for looping states with an exit
// time below 1). A transition needs an exit time or at least one condition.
struct AnimTransition {
  LANTERN_STRUCT(AnimTransition)
  std::string to;
  bool hasExitTime = false;
  float exitTime = 1;
  bool canTransitionToSelf = true;  // any-state transitions: also from the target itself
  std::vector<AnimCondition> conditions;
};

// At `time` seconds into each pass of a state, the operation `function` is
// called on the components of the animated object that have it, with the value
// that matches its parameter kind.
struct AnimEventKey {
  LANTERN_STRUCT(AnimEventKey)
  float time = 0;
  std::string function;
  float floatValue = 0;
  int intValue = 0;
  std::string text;
  std::shared_ptr<Asset> asset;
};

// A reusable motion. A state that names a clip takes its length, loop flag,
// events and keyed values from it.
class AnimClip : public Asset {
  LANTERN_TYPE(AnimClip, Asset)

 public:
  float length = 1;
  bool loop = false;
  std::vector<AnimEventKey> events;
  std::vector<PropertyTrack> curves;
};

// Attached to states; told when the state is entered, evaluated and left.
// One instance serves every state machine that uses the state.
class StateBehaviour : public Asset {
  LANTERN_TYPE(StateBehaviour, Asset)

 public:
  virtual void on_state_enter(StateMachine&, const StateInfo&) {}
  virtual void on_state_update(StateMachine&, const StateInfo&) {}
  virtual void on_state_exit(StateMachine&, const StateInfo&) {}
};

// One motion of a state that picks its clip by parameters: the motion whose
// position is nearest to (blendX, blendY) plays. Switching keeps the
// normalized time.
struct BlendMotion {
  LANTERN_STRUCT(BlendMotion)
  std::shared_ptr<AnimClip> clip;
  Vec2 position;
};

struct AnimState {
  LANTERN_STRUCT(AnimState)
  std::string name;
  std::shared_ptr<AnimClip> clip;
  // Picking the clip by parameters (float parameters; blendY may be empty).
  std::string blendX;
  std::string blendY;
  std::vector<BlendMotion> motions;
  // A float parameter that sets the normalized time instead of the clock.
  std::string timeParameter;
  float length = 1;  // seconds of one pass
  bool loop = false;
  float speed = 1;
  std::string speedParameter;  // a float parameter multiplying the speed
  std::vector<AnimEventKey> events;
  std::vector<PropertyTrack> curves;
  std::vector<std::shared_ptr<StateBehaviour>> behaviours;
  std::vector<AnimTransition> transitions;

};

class AnimationSet : public Asset {
  LANTERN_TYPE(AnimationSet, Asset)

 public:
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> anyState;  // checked before the current state's own
  std::string defaultState;              // empty: the first state

  const AnimState* find_state(std::string_view name) const;
  const AnimParameter* find_parameter(std::string_view name) const;
  const AnimState* default_state() const;
  // Logs transitions to missing states, conditions on missing parameters and
  // transitions that could never fire; returns the number of problems.
  int validate() const;
  void validate(const Reporter& report) const override;
};

}  // namespace lantern
