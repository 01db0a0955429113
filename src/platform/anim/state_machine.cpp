/*
 * Runs an animation set on a scene object: each evaluation moves a normalized time on in the
 * current state, sends the events passed, writes the keyed values, calls the behaviours and then
 * looks for a transition. Setters, getters and evaluation go through ready() first, which notices
 * a changed controller and rebuilds the parameter values and the default state from it. Entering a
 * state bumps generation_; code that calls behaviours or event receivers compares it afterwards
 * and stops working on a state that has been left. A trigger stays set until a transition that
 * names it is taken, it is reset, or the values are rebuilt.
 */
#include "platform/anim/state_machine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(StateMachine) {
  LANTERN_FIELD(controller);
  LANTERN_FIELD(speed);
  LANTERN_FIELD(unscaledTime);
  LANTERN_FIELD(keepStateOnDisable);
  LANTERN_OP(Play);
  LANTERN_OP(SetTrigger);
  LANTERN_OP(ResetTrigger);
  LANTERN_OP(Rebind);
}

namespace {
// Words for the kind mismatch message in find(), in the same form as the text its callers pass for
// the kind they wanted.
const char* kind_name(ParameterKind k) {
  switch (k) {
    case ParameterKind::Float: return "float";
    case ParameterKind::Int: return "integer";
    case ParameterKind::Bool: return "bool";
    case ParameterKind::Trigger: return "trigger";
  }
  return "?";
}
// current_state_name() returns a reference, so without a state it needs a string that outlives the
// call.
const std::string kEmpty;
// Events and exit times of more passes than this in one frame are dropped: a
// near-zero length must not stall the frame.
constexpr int kMaxStatePassesPerFrame = 64;

std::string owner_path(const Component& c) { return c.game_object() ? c.game_object()->path() : std::string("?"); }
}  // namespace

// running_ stays empty in the copy, so its first ready() builds values and bindings of its own.
// With bound_ copied as well, both machines would put back the same properties.
StateMachine::StateMachine(const StateMachine& o)
    : Component(o),
      controller(o.controller),
      speed(o.speed),
      unscaledTime(o.unscaledTime),
      keepStateOnDisable(o.keepStateOnDisable) {}

// ---- set-up -----------------------------------------------------------------

bool StateMachine::ready() {
  if (!controller) return false;
  // Comparing the pointers lets a set assigned straight to the field take effect at the next use,
  // without set_animation_set().
  if (running_ != controller) initialise();
  // A set without states leaves state_ at -1, so it counts as not ready and evaluate() never works
  // without a state.
  return state_ >= 0;
}

void StateMachine::initialise() {
  // Must come before the old set is let go: bindings are found by the address of a track inside
  // it, and a new track at a reused address would pick up a stale one.
  restore_bindings();
  // Assigned before enter(), as a behaviour called from there may use a parameter; ready() would
  // otherwise see a difference and initialise again.
  running_ = controller;
  values_.clear();
  // With no current state, the enter() below finds nothing to exit, so behaviours of the old set
  // get no exit call.
  state_ = -1;
  if (!running_) return;
  for (const auto& p : running_->parameters) {
    Value v{p.name, p.kind};
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    // A trigger starts cleared, whatever its defaultBool says.
    v.b = p.kind == ParameterKind::Bool && p.defaultBool;
    values_.push_back(std::move(v));
  }
  const AnimState* def = running_->default_state();
  if (!def) {
    log::warning("State machine on '{0}': animation set '{1}' has no states", owner_path(*this), running_->name());
    return;
  }
  // States are kept by index; the pointer leads into the states vector, so subtracting its start
  // gives it: the third state yields 2.
  enter(static_cast<int>(def - running_->states.data()));
}

void StateMachine::restore_bindings() {
  // Last bound first, so a property bound twice ends on its first original.
  for (auto it = bound_.rbegin(); it != bound_.rend(); ++it) it->binding.restore();
  bound_.clear();
}

void StateMachine::set_animation_set(std::shared_ptr<AnimationSet> set) {
  controller = std::move(set);
  if (controller) controller->validate();
  // Runs for the same set too, which starts it over, and for null, which leaves neither values nor
  // a state.
  initialise();
}

void StateMachine::rebind() {
  // Without a controller this alone makes state() null, and what the curves wrote is still put
  // back below.
  running_.reset();
  if (controller) initialise();
  else restore_bindings();
}

void StateMachine::on_enable() {
  // The first enabling skips this, as nothing was disabled yet, and ready() does the set-up. With
  // keepStateOnDisable a later one goes on in the same state at the same time.
  if (was_disabled_ && !keepStateOnDisable) rebind();
  was_disabled_ = false;
  ready();
}

// Keyed values stay as last written while disabled; the rebind on the next enabling puts them
// back, if there is one.
void StateMachine::on_disable() { was_disabled_ = true; }

// ---- states -----------------------------------------------------------------

const AnimState* StateMachine::state() const {
  if (!running_ || state_ < 0 || state_ >= static_cast<int>(running_->states.size())) return nullptr;
  return &running_->states[static_cast<std::size_t>(state_)];
}

void StateMachine::exit_current() {
  const AnimState* s = state();
  if (!s || s->behaviours.empty()) return;
  // Taken once before the calls, so each behaviour is told the same about the state being left.
  const StateInfo info = current_state();
  const auto gen = generation_;
  for (const auto& b : s->behaviours) {
    if (b) b->on_state_exit(*this, info);
    if (gen != generation_) return;  // a behaviour played another state
  }
}

void StateMachine::enter(int index) {
  // Runs while state_ still names the old state, so queries made by its behaviours describe the
  // one being left.
  exit_current();
  state_ = index;
  ntime_ = 0;
  fresh_ = true;
  // Bumped before the calls below: a behaviour that plays another state bumps it again, and the
  // rest are not told of a state that is already over.
  const auto gen = ++generation_;
  const AnimState* s = state();
  if (!s || s->behaviours.empty()) return;
  const StateInfo info = current_state();
  for (const auto& b : s->behaviours) {
    if (b) b->on_state_enter(*this, info);
    if (gen != generation_) return;
  }
}

bool StateMachine::has_state(std::string_view name) const {
  // Asks the controller rather than running_, so the answer is right before the first set-up as
  // well.
  return controller && controller->find_state(name) != nullptr;
}

const AnimState* StateMachine::state_to_play(std::string_view name) {
  if (!ready()) {
    log::warning("State machine on '{0}': cannot play '{1}' without an animation set", owner_path(*this),
                 std::string(name));
    return nullptr;
  }
  const AnimState* target = running_->find_state(name);
  if (!target) log::warning("State machine on '{0}': no state '{1}'", owner_path(*this), std::string(name));
  return target;
}

void StateMachine::play(std::string_view name) {
  const AnimState* target = state_to_play(name);
  // On first use ready() has just entered the default state, so playing that one by name does not
  // enter it twice.
  if (target && target != state()) enter(static_cast<int>(target - running_->states.data()));
}

void StateMachine::play(std::string_view name, float normalized) {
  const AnimState* target = state_to_play(name);
  if (!target) return;
  enter(static_cast<int>(target - running_->states.data()));
  if (state() == target) {  // a behaviour may have moved on already
    ntime_ = std::max(0.0f, normalized);
    // A start after 0 is not fresh, so events up to that point count as passed: from 0.5 in a 2 s
    // motion an event at 1 s is skipped and one at 1.2 s is still due.
    fresh_ = ntime_ <= 0;
  }
}

// ---- parameters -------------------------------------------------------------

StateMachine::Value* StateMachine::find(std::string_view name, ParameterKind kind, const char* what) {
  // Set up first, so that a value set before the first evaluation finds its entry and is not
  // overwritten by the defaults later.
  ready();
  for (auto& v : values_) {
    if (v.name != name) continue;
    if (v.kind == kind) return &v;
    log::warning("State machine on '{0}': parameter '{1}' is a {2}, not a {3}", owner_path(*this),
                 std::string(name), kind_name(v.kind), what);
    return nullptr;
  }
  log::warning("State machine on '{0}': no parameter '{1}'", owner_path(*this), std::string(name));
  return nullptr;
}

// Silent on unknown names, as conditions, speeds and blends use it in every evaluation and would
// flood the log.
const StateMachine::Value* StateMachine::find(std::string_view name) const {
  for (const auto& v : values_)
    if (v.name == name) return &v;
  return nullptr;
}

void StateMachine::set_float(std::string_view name, float v) {
  if (Value* p = find(name, ParameterKind::Float, "float")) p->f = v;
}
void StateMachine::set_integer(std::string_view name, int v) {
  if (Value* p = find(name, ParameterKind::Int, "integer")) p->i = v;
}
void StateMachine::set_bool(std::string_view name, bool v) {
  if (Value* p = find(name, ParameterKind::Bool, "bool")) p->b = v;
}
void StateMachine::set_trigger(std::string_view name) {
  // Triggers share the bool slot, so conditions and get_bool() read both alike.
  if (Value* p = find(name, ParameterKind::Trigger, "trigger")) p->b = true;
}
void StateMachine::reset_trigger(std::string_view name) {
  if (Value* p = find(name, ParameterKind::Trigger, "trigger")) p->b = false;
}

const StateMachine::Value* StateMachine::read(std::string_view name) const {
  // A getter may be the first use of the machine; setting up here lets it see the set's defaults.
  const_cast<StateMachine*>(this)->ready();
  const Value* v = find(name);
  if (!v) log::warning("State machine on '{0}': no parameter '{1}'", owner_path(*this), std::string(name));
  return v;
}

float StateMachine::get_float(std::string_view name) const {
  const Value* v = read(name);
  // Kinds are not converted: an integer parameter read as a float gives 0, and unlike in the
  // setters the mismatch is not logged.
  return v && v->kind == ParameterKind::Float ? v->f : 0.0f;
}
int StateMachine::get_integer(std::string_view name) const {
  const Value* v = read(name);
  return v && v->kind == ParameterKind::Int ? v->i : 0;
}
bool StateMachine::get_bool(std::string_view name) const {
  const Value* v = read(name);
  return v && (v->kind == ParameterKind::Bool || v->kind == ParameterKind::Trigger) && v->b;
}
bool StateMachine::has_parameter(std::string_view name) const {
  return controller && controller->find_parameter(name) != nullptr;
}

// ---- queries ----------------------------------------------------------------

float StateMachine::param_float(const std::string& name) const {
  const Value* v = find(name);
  return v && v->kind == ParameterKind::Float ? v->f : 0.0f;
}

float StateMachine::state_speed() const {
  const AnimState* s = state();
  if (!s) return 0;
  // Speed 2 with the parameter at 0.5 gives 1. A missing or non-float parameter counts as 0, so
  // the state stands still.
  return s->speedParameter.empty() ? s->speed : s->speed * param_float(s->speedParameter);
}

StateMachine::Motion StateMachine::motion() const {
  const AnimState* s = state();
  // The pointers are null here, so code that follows them checks for a state or for the pointer
  // first.
  if (!s) return {};
  const AnimClip* c = s->clip.get();
  if (!s->motions.empty()) {
    const Vec2 at{param_float(s->blendX), s->blendY.empty() ? 0.0f : param_float(s->blendY)};
    const BlendMotion* best = nullptr;
    float best_d = 0;
    for (const auto& m : s->motions) {
      const Vec2 d = m.position - at;
      // Squared distance is enough for comparing. Without a blendY the vertical position of a
      // motion plays no part.
      const float dist = d.x * d.x + (s->blendY.empty() ? 0.0f : d.y * d.y);
      // The nearest motion plays alone, nothing is mixed: at 0.6 between motions at 0 and 1 the
      // distances are 0.36 and 0.16, so the second wins. On a tie the earlier one stays.
      if (!best || dist < best_d) best = &m, best_d = dist;
    }
    // A winner without a clip leaves the state's own clip in place, and without that the state's
    // own events and curves are used.
    if (best->clip) c = best->clip.get();
  }
  if (c) return {c->length, c->loop, &c->events, &c->curves, &c->name()};
  return {s->length, s->loop, &s->events, &s->curves, &s->name};
}

StateInfo StateMachine::current_state() const {
  StateInfo info;
  const AnimState* s = state();
  if (!s) return info;
  const Motion m = motion();
  info.name = s->name;
  info.clip = *m.clip;
  info.length = m.length;
  info.loop = m.loop;
  // The speed of the whole machine is not included.
  info.speed = state_speed();
  info.normalized_time = ntime_;
  return info;
}

const std::string& StateMachine::current_state_name() const {
  const AnimState* s = state();
  return s ? s->name : kEmpty;
}

float StateMachine::normalized_time() const { return current_state().normalized_time; }
float StateMachine::state_length() const { return current_state().length; }
std::string StateMachine::current_clip() const {
  const Motion m = motion();
  return m.clip ? *m.clip : std::string();
}

// ---- evaluation -------------------------------------------------------------

void StateMachine::late_update() {
  const Time& t = world().time();
  evaluate(unscaledTime ? t.unscaled_delta_time() : t.delta_time());
}

void StateMachine::evaluate(float dt) {
  if (!ready()) return;
  // Receivers and behaviours may destroy this component or play another state, while s and m still
  // describe the state found at the start. Hence the checks after the calls: without them the
  // curves of a left state would be written over the new one.
  Handle<StateMachine> self(this);
  const auto gen = generation_;
  const AnimState* s = state();
  const Motion m = motion();
  const float prev_n = ntime_;
  const bool was_fresh = fresh_;
  // A time parameter sets the position outright and dt has no part in it. Otherwise 0.1 s at
  // machine speed 2 and state speed 1 adds 0.25 in a 0.8 s motion. Playing backwards stops at 0.
  if (!s->timeParameter.empty()) ntime_ = std::max(0.0f, param_float(s->timeParameter));
  else if (m.length > 0) ntime_ = std::max(0.0f, ntime_ + dt * speed * state_speed() / m.length);
  else ntime_ = 1;  // a motion without length is over at once
  fresh_ = false;
  // Going backwards sends nothing. The first evaluation looks from -1 s, so an event at 0 is due
  // even if dt is 0.
  if (ntime_ > prev_n || was_fresh) fire_events(m, was_fresh ? -1.0f : prev_n * m.length, ntime_ * m.length);
  if (!self || gen != generation_) return;  // an event destroyed us or changed the state
  // Before the behaviours, so that what they set on the same property wins for this frame.
  apply_curves(m);
  if (!s->behaviours.empty()) {
    const StateInfo info = current_state();
    for (const auto& b : s->behaviours) {
      if (b) b->on_state_update(*this, info);
      if (!self || gen != generation_) return;
    }
  }
  // Last, so the state has sent its events and written its values up to now before it is left. The
  // tiny negative start lets an exit time of 0 in a looping state count as crossed in the first
  // evaluation.
  take_transition(was_fresh ? -1e-6f : prev_n, ntime_);
}

void StateMachine::fire_events(const Motion& m, float prev, float cur) {
  const auto& events = *m.events;
  if (events.empty()) return;
  const float len = m.length;
  const bool loop = m.loop && len > 0;
  // (absolute time, event) pairs due in (prev, cur], in time order. The list
  // is this machine's, taken for the call (a handler may make it run again).
  std::vector<std::pair<float, const AnimEventKey*>> due;
  due.swap(due_);
  for (const auto& e : events) {
    if (!loop) {
      if (e.time > prev && e.time <= cur) due.emplace_back(e.time, &e);
      continue;
    }
    const float base = std::fmod(std::max(0.0f, e.time), len);
    const bool at_end = e.time >= len;  // "end of every pass", never at the very start
    float k = prev < base ? 0.0f : std::floor((prev - base) / len) + 1;
    // In a 1 s loop an event at 1.0 has base 0; counting from pass 1 puts it at 1.0, 2.0 and so
    // on.
    if (at_end && k < 1) k = 1;
    // For a 1 s loop, an event at 0.25 and the span 0.75 to 1.5, k starts at 1: 1.25 is due and
    // 2.25 ends the loop.
    for (int n = 0; n < kMaxStatePassesPerFrame; ++n, ++k) {
      const float at = base + k * len;
      if (at > cur) break;
      // The choice of k ensures this already except for rounding near a pass boundary, where it
      // keeps an event from being sent twice.
      if (at > prev) due.emplace_back(at, &e);
    }
  }
  const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (due.size() <= 32) {
    // A few events, mostly in order already: insertion keeps equal times in
    // list order and needs no buffer.
    for (std::size_t i = 1; i < due.size(); ++i)
      for (std::size_t j = i; j > 0 && earlier(due[j], due[j - 1]); --j) std::swap(due[j], due[j - 1]);
  } else {
    // Also keeps equal times in list order, without the quadratic cost of insertion on a long
    // list.
    std::stable_sort(due.begin(), due.end(), earlier);
  }
  Handle<StateMachine> self(this);
  const auto gen = generation_;
  for (const auto& [at, e] : due) {
    send_event(*e);
    if (!self) return;
    // The remaining events belong to a state already left and are dropped.
    if (gen != generation_) break;
  }
  due.clear();
  // Hands the buffer back for the next frame, unless a nested run has left a larger one.
  if (due.capacity() > due_.capacity()) due_.swap(due);
}

void StateMachine::send_event(const AnimEventKey& e) {
  GameObject* go = game_object();
  if (!go || e.function.empty()) return;
  // Handles, as a receiver may add or destroy components; the list is this
  // machine's, taken for the call as a receiver may send events again.
  std::vector<Handle<Component>> receivers;
  receivers.swap(receivers_);
  for (const auto& c : go->components()) receivers.emplace_back(c.get());
  Handle<StateMachine> self(this);
  bool received = false;
  for (auto& h : receivers) {
    Component* c = h.get();
    if (!c) continue;
    const OperationInfo* op = c->type().op(e.function);
    if (!op) continue;
    received = true;
    Argument a;
    // The operation decides which field of the event it gets, whatever else the event carries: a
    // bool operation gets intValue other than 0, a float one floatValue.
    switch (op->param) {
      case Argument::Kind::None: break;
      case Argument::Kind::Bool: a = Argument::of(e.intValue != 0); break;
      case Argument::Kind::Int: a = Argument::of(e.intValue); break;
      case Argument::Kind::Float: a = Argument::of(e.floatValue); break;
      case Argument::Kind::Text: a = Argument::of(e.text); break;
      case Argument::Kind::Asset: a = Argument::of(e.asset); break;
      case Argument::Kind::Object: break;  // events carry no scene object
    }
    op->call(*c, a);
  }
  if (!received)
    log::warning("Animation event '{0}' on '{1}': no component has this operation", e.function, go->path());
  if (!self) return;
  receivers.clear();
  if (receivers.capacity() > receivers_.capacity()) receivers_.swap(receivers);
}

void StateMachine::apply_curves(const Motion& m) {
  const auto& curves = *m.curves;
  if (curves.empty() || !game_object()) return;
  const float len = std::max(m.length, 0.0f);
  // On a 2 s loop a normalized time of 2.25 reads the curves at 0.5 s. Without looping the last
  // value is held once the pass is over.
  const float t = m.loop ? (ntime_ - std::floor(ntime_)) * len : std::min(ntime_, 1.0f) * len;
  for (const auto& track : curves) {
    // Bindings outlive state changes, so a property stays as last written when the next state has
    // no curve for it, and its original remains the value found before this track's first write.
    auto it = std::find_if(bound_.begin(), bound_.end(), [&](const Bound& b) { return b.track == &track; });
    if (it == bound_.end()) {
      // An unusable track is kept as an invalid binding, so it is logged once and not in every
      // frame.
      bound_.push_back({&track, PropertyBinding::bind(*game_object(), track)});
      it = bound_.end() - 1;
    }
    it->binding.set(track.curve.evaluate(t));
  }
}

bool StateMachine::condition_holds(const AnimCondition& c) const {
  const Value* v = find(c.parameter);
  // An unknown parameter fails every mode, IfNot included, and so does a mode that does not fit
  // the kind.
  if (!v) return false;
  switch (v->kind) {
    case ParameterKind::Bool:
    case ParameterKind::Trigger:
      if (c.mode == ConditionMode::If) return v->b;
      if (c.mode == ConditionMode::IfNot) return !v->b;
      return false;
    case ParameterKind::Float:
      if (c.mode == ConditionMode::Greater) return v->f > c.threshold;
      if (c.mode == ConditionMode::Less) return v->f < c.threshold;
      return false;
    case ParameterKind::Int:
      switch (c.mode) {
        case ConditionMode::Greater: return static_cast<float>(v->i) > c.threshold;
        case ConditionMode::Less: return static_cast<float>(v->i) < c.threshold;
        // Equality rounds the threshold, so 2.9999 matches 3; Greater and Less compare with it as
        // it stands.
        case ConditionMode::Equals: return v->i == static_cast<int>(std::lround(c.threshold));
        case ConditionMode::NotEqual: return v->i != static_cast<int>(std::lround(c.threshold));
        default: return false;
      }
  }
  return false;
}

bool StateMachine::exit_time_reached(const AnimTransition& t, float prev_n, float cur_n) const {
  if (motion().loop && t.exitTime < 1) {
    // Once per pass, when the pass crosses the exit time.
    const float k = std::floor(prev_n - t.exitTime) + 1;
    // With exit time 0.75, a step from 0.5 to 0.8 gives k = 0 and holds. The next step from 0.8
    // gives k = 1 and waits for 1.75.
    return t.exitTime + k <= cur_n;
  }
  // Stays true once reached, so a condition that comes true later still lets the transition go. In
  // the looping case above it has to hold in the very evaluation that crosses.
  return cur_n >= t.exitTime;
}

bool StateMachine::take_transition(float prev_n, float cur_n) {
  auto try_one = [&](const AnimTransition& t, bool any_state) {
    // Nothing would hold such a transition back, so it is ignored instead of being taken at once.
    if (!t.hasExitTime && t.conditions.empty()) return false;
    // Every check but the target's is on numbers: they go first, as most
    // transitions fail them every frame.
    if (t.hasExitTime && !exit_time_reached(t, prev_n, cur_n)) return false;
    for (const auto& c : t.conditions)
      if (!condition_holds(c)) return false;
    const AnimState* target = running_->find_state(t.to);
    if (!target || (any_state && !t.canTransitionToSelf && target == state())) return false;
    // Triggers are spent only once the target is certain, and before enter(), so one that a
    // behaviour sets again while entering is kept.
    for (const auto& c : t.conditions)
      for (auto& v : values_)
        if (v.name == c.parameter && v.kind == ParameterKind::Trigger) v.b = false;
    enter(static_cast<int>(target - running_->states.data()));
    return true;
  };
  // Transitions from any state go before the state's own, and in both lists the first that holds
  // wins, so one evaluation takes at most one.
  for (const auto& t : running_->anyState)
    if (try_one(t, true)) return true;
  const AnimState* s = state();
  for (const auto& t : s->transitions)
    if (try_one(t, false)) return true;
  return false;
}

}  // namespace lantern
