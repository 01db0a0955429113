/*
 * Registers the animation data types under their field names and offers lookups and a consistency
 * check over a loaded AnimationSet. States and parameters refer to each other by name, so
 * find_state and find_parameter resolve those links, and validate uses the same lookups to report
 * the broken ones. Validation changes nothing in the set; it passes each problem to a reporter,
 * and the overload without arguments logs and counts them.
 */
#include "platform/anim/animation_set.h"

#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(AnimParameter) {
  LANTERN_FIELD(name);
  // The labels stand in the order of the ParameterKind enumerators, as those of mode below do for
  // ConditionMode; keep both sides in step when adding one.
  LANTERN_ENUM_FIELD(kind, {"Float", "Int", "Bool", "Trigger"});
  LANTERN_FIELD(defaultFloat);
  LANTERN_FIELD(defaultInt);
  LANTERN_FIELD(defaultBool);
}

LANTERN_REGISTER(AnimCondition) {
  LANTERN_FIELD(parameter);
  LANTERN_ENUM_FIELD(mode, {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"});
  LANTERN_FIELD(threshold);
}

LANTERN_REGISTER(AnimTransition) {
  LANTERN_FIELD(to);
  LANTERN_FIELD(hasExitTime);
  LANTERN_FIELD(exitTime);
  LANTERN_FIELD(canTransitionToSelf);
  LANTERN_FIELD(conditions);
}

LANTERN_REGISTER(AnimEventKey) {
  LANTERN_FIELD(time);
  LANTERN_FIELD(function);
  LANTERN_FIELD(floatValue);
  LANTERN_FIELD(intValue);
  LANTERN_FIELD(text);
  LANTERN_FIELD(asset);
}

LANTERN_REGISTER(AnimClip) {
  LANTERN_FIELD(length);
  LANTERN_FIELD(loop);
  LANTERN_FIELD(events);
  LANTERN_FIELD(curves);
}

LANTERN_REGISTER(StateBehaviour) {}

LANTERN_REGISTER(BlendMotion) {
  LANTERN_FIELD(clip);
  LANTERN_FIELD(position);
}

LANTERN_REGISTER(AnimState) {
  LANTERN_FIELD(name);
  LANTERN_FIELD(clip);
  LANTERN_FIELD(blendX);
  LANTERN_FIELD(blendY);
  LANTERN_FIELD(motions);
  LANTERN_FIELD(timeParameter);
  LANTERN_FIELD(length);
  LANTERN_FIELD(loop);
  LANTERN_FIELD(speed);
  LANTERN_FIELD(speedParameter);
  LANTERN_FIELD(events);
  LANTERN_FIELD(curves);
  LANTERN_FIELD(behaviours);
  LANTERN_FIELD(transitions);
}

LANTERN_REGISTER(AnimationSet) {
  LANTERN_FIELD(parameters);
  LANTERN_FIELD(states);
  LANTERN_FIELD(anyState);
  LANTERN_FIELD(defaultState);
}

// With duplicate names the first state wins. The pointer refers into the states vector and is
// invalid once that vector is resized.
const AnimState* AnimationSet::find_state(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimParameter* AnimationSet::find_parameter(std::string_view name) const {
  for (const auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

// A default name that matches no state falls back to the first state, so the result is null only
// for a set without states.
const AnimState* AnimationSet::default_state() const {
  if (!defaultState.empty())
    if (const AnimState* s = find_state(defaultState)) return s;
  return states.empty() ? nullptr : &states.front();
}

int AnimationSet::validate() const {
  int problems = 0;
  // The lambda selects the reporter overload, so both forms apply the same checks.
  validate([&](const std::string&, const std::string& message) {
    log::warning("Animation set '{0}': {1}", name(), message);
    ++problems;
  });
  return problems;
}

void AnimationSet::validate(const Reporter& report) const {
  if (!defaultState.empty() && !find_state(defaultState))
    report("defaultState", "default state '" + defaultState + "' does not exist");
  // One transition can give several reports: a missing target with neither exit time nor
  // conditions gives two. The where text is the path to the entry, such as
  // "states[1].transitions[0]".
  auto check = [&](const std::string& where, const std::string& from, const AnimTransition& t) {
    if (!find_state(t.to)) report(where, "transition from '" + from + "' to missing state '" + t.to + "'");
    if (!t.hasExitTime && t.conditions.empty())
      report(where, "transition from '" + from + "' to '" + t.to + "' has neither exit time nor condition");
    for (const auto& c : t.conditions)
      if (!find_parameter(c.parameter))
        report(where, "transition from '" + from + "' tests missing parameter '" + c.parameter + "'");
  };
  for (std::size_t i = 0; i < anyState.size(); ++i) check("anyState[" + std::to_string(i) + "]", "any state", anyState[i]);
  for (std::size_t si = 0; si < states.size(); ++si) {
    const auto& s = states[si];
    const std::string where = "states[" + std::to_string(si) + "]";
    for (std::size_t ti = 0; ti < s.transitions.size(); ++ti)
      check(where + ".transitions[" + std::to_string(ti) + "]", s.name, s.transitions[ti]);
    // An empty name means the state does not use that input. A missing parameter and one of
    // another kind, Int included, give the same report.
    for (const std::string* p : {&s.speedParameter, &s.timeParameter, &s.blendX, &s.blendY}) {
      if (p->empty()) continue;
      const AnimParameter* def = find_parameter(*p);
      if (!def || def->kind != ParameterKind::Float)
        report(where, "state '" + s.name + "' reads '" + *p + "', which is no float parameter");
    }
    // Only blendX is required; motions may be laid out along one axis with blendY left empty.
    if (!s.motions.empty() && s.blendX.empty()) report(where, "state '" + s.name + "' has motions but no blendX parameter");
  }
}

}  // namespace lantern
