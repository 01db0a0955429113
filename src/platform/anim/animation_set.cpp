#include "platform/anim/animation_set.h"

#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(AnimParameter) {
  t.field("name", &AnimParameter::name);
  t.enum_field("kind", &AnimParameter::kind, {"Float", "Int", "Bool", "Trigger"});
  t.field("defaultFloat", &AnimParameter::defaultFloat);
  t.field("defaultInt", &AnimParameter::defaultInt);
  t.field("defaultBool", &AnimParameter::defaultBool);
}

LANTERN_REGISTER(AnimCondition) {
  t.field("parameter", &AnimCondition::parameter);
  t.enum_field("mode", &AnimCondition::mode, {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"});
  t.field("threshold", &AnimCondition::threshold);
}

LANTERN_REGISTER(AnimTransition) {
  t.field("to", &AnimTransition::to);
  t.field("hasExitTime", &AnimTransition::hasExitTime);
  t.field("exitTime", &AnimTransition::exitTime);
  t.field("canTransitionToSelf", &AnimTransition::canTransitionToSelf);
  t.field("conditions", &AnimTransition::conditions);
}

LANTERN_REGISTER(AnimEventKey) {
  t.field("time", &AnimEventKey::time);
  t.field("function", &AnimEventKey::function);
  t.field("floatValue", &AnimEventKey::floatValue);
  t.field("intValue", &AnimEventKey::intValue);
  t.field("text", &AnimEventKey::text);
  t.field("asset", &AnimEventKey::asset);
}

LANTERN_REGISTER(AnimClip) {
  t.field("length", &AnimClip::length);
  t.field("loop", &AnimClip::loop);
  t.field("events", &AnimClip::events);
  t.field("curves", &AnimClip::curves);
}

LANTERN_REGISTER(StateBehaviour) {}

LANTERN_REGISTER(BlendMotion) {
  t.field("clip", &BlendMotion::clip);
  t.field("position", &BlendMotion::position);
}

LANTERN_REGISTER(AnimState) {
  t.field("name", &AnimState::name);
  t.field("clip", &AnimState::clip);
  t.field("blendX", &AnimState::blendX);
  t.field("blendY", &AnimState::blendY);
  t.field("motions", &AnimState::motions);
  t.field("timeParameter", &AnimState::timeParameter);
  t.field("length", &AnimState::length);
  t.field("loop", &AnimState::loop);
  t.field("speed", &AnimState::speed);
  t.field("speedParameter", &AnimState::speedParameter);
  t.field("events", &AnimState::events);
  t.field("curves", &AnimState::curves);
  t.field("behaviours", &AnimState::behaviours);
  t.field("transitions", &AnimState::transitions);
}

LANTERN_REGISTER(AnimationSet) {
  t.field("parameters", &AnimationSet::parameters);
  t.field("states", &AnimationSet::states);
  t.field("anyState", &AnimationSet::anyState);
  t.field("defaultState", &AnimationSet::defaultState);
}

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

const AnimState* AnimationSet::default_state() const {
  if (!defaultState.empty())
    if (const AnimState* s = find_state(defaultState)) return s;
  return states.empty() ? nullptr : &states.front();
}

int AnimationSet::validate() const {
  int problems = 0;
  validate([&](const std::string&, const std::string& message) {
    log::warning("Animation set '{0}': {1}", name(), message);
    ++problems;
  });
  return problems;
}

void AnimationSet::validate(const Reporter& report) const {
  if (!defaultState.empty() && !find_state(defaultState))
    report("defaultState", "default state '" + defaultState + "' does not exist");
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
    for (const std::string* p : {&s.speedParameter, &s.timeParameter, &s.blendX, &s.blendY}) {
      if (p->empty()) continue;
      const AnimParameter* def = find_parameter(*p);
      if (!def || def->kind != ParameterKind::Float)
        report(where, "state '" + s.name + "' reads '" + *p + "', which is no float parameter");
    }
    if (!s.motions.empty() && s.blendX.empty()) report(where, "state '" + s.name + "' has motions but no blendX parameter");
  }
}

}  // namespace lantern
