/*
 * Keeps named text values in State components and picks reactions by matching them against
 * patterns. StatesChecker collects the values of its states and tries its patterns in order,
 * taking the event and clip from parallel lists at the matching index. State::SetValue raises the
 * changeState channel; MonitoringStates listens there and looks for a reaction only when the
 * joined values differ from those it last stored.
 */
#include "progress/states.h"

#include <algorithm>
#include <cctype>

#include "core/event_channels.h"
#include "platform/engine/game_object.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(State) {
  t.field("Value", &State::value_);
  t.op("set_Value", &State::SetValue);
}

LANTERN_REGISTER(SwitchableState) {
  LANTERN_FIELD(_AllStates);
  LANTERN_FIELD(_Index);
  LANTERN_OP(NextState);
  LANTERN_OP(SetState);
}

LANTERN_REGISTER(StatesChecker) {
  LANTERN_FIELD(_StatesForCheck);
  LANTERN_FIELD(_TargetValues);
  LANTERN_FIELD(_TargetEvents);
  LANTERN_FIELD(_Clips);
  LANTERN_FIELD(Items);
}

LANTERN_REGISTER(MonitoringStates) {
  t.field("StatesChecker", &MonitoringStates::StatesChecker_);
  LANTERN_OP(OnChangeState);
}


namespace {
std::string lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // plain char can give for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> split_lines(const std::string& s) {
  // Starting with one empty line keeps back() valid. An empty string gives one empty line, and a
  // trailing line feed adds an empty last line.
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '\n') out.emplace_back();
    else out.back() += c;
  }
  return out;
}
}  // namespace

void State::SetValue(const std::string& v) {
  value_ = v;
  // Raised after the value is stored, so listeners read the new one, and raised even if the value
  // did not change.
  EventStatic::changeState(world()).invoke();
}

void SwitchableState::NextState() {
  if (_AllStates.empty()) return;
  // Wraps at the end and recovers from a negative index: with three states, 1 goes to 2, 2 goes to
  // 0 and -5 goes to 0.
  _Index = _Index + 1 >= static_cast<int>(_AllStates.size()) || _Index < 0 ? 0 : _Index + 1;
  value_ = _AllStates[_Index];
}

void SwitchableState::SetState(const std::string& newState) {
  auto it = std::find(_AllStates.begin(), _AllStates.end(), newState);
  if (it == _AllStates.end()) {
    log::info("{0} has not state {1}", game_object() ? game_object()->name() : std::string(), newState);
    return;
  }
  _Index = static_cast<int>(it - _AllStates.begin());
  value_ = newState;
}

// Line k of the pattern tests value k, and the last line names the item, all without regard to
// case. With values Open and Red and item Key, the lines "open", "!blue", "key" match; "!red" as
// the second line would fail.
bool StatesChecker::matches(const std::string& pattern, const std::vector<std::string>& values, const std::string& item) {
  const std::vector<std::string> lines = split_lines(pattern);
  for (std::size_t k = 0; k < values.size() && k < lines.size(); ++k) {
    const std::string v = lower(values[k]);
    const std::string l = lower(lines[k]);
    if (l.starts_with('*')) continue;
    if (l.starts_with('!')) {
      if ("!" + v == l) return false;
    } else if (v != l) {
      return false;
    }
  }
  // Here '*' and '!' have no special meaning; the item line must equal the name.
  return lower(lines.back()) == lower(item);
}

std::vector<std::string> StatesChecker::values() const {
  std::vector<std::string> out;
  out.reserve(_StatesForCheck.size());
  // An unset state adds an empty string instead of being skipped, which keeps value k beside
  // pattern line k.
  for (const auto& s : _StatesForCheck) out.push_back(s ? s->Value() : std::string());
  return out;
}

StatesMatch StatesChecker::GetValues(const Asset* item) const {
  const std::vector<std::string> current = values();
  const std::string item_name = item ? item->name() : "none";
  for (std::size_t i = 0; i < _TargetValues.size(); ++i) {
    if (!matches(_TargetValues[i], current, item_name)) continue;
    StatesMatch m;
    if (i < _TargetEvents.size()) m.event = &_TargetEvents[i];
    if (i < _Clips.size()) m.clip = _Clips[i];
    // A short list leaves that part of the result null, but the match still stands and later
    // patterns are not tried.
    if (i >= _TargetEvents.size() || i >= _Clips.size())
      log::error("StatesChecker {0}: pattern {1} has no event or clip beside it", game_object() ? game_object()->name() : "", i);
    return m;
  }
  return {};
}

std::string StatesChecker::UpdateStates() const {
  std::string out;
  for (const auto& v : values()) out += v + "\n";
  return out;
}

// MonitoringStates

void MonitoringStates::awake() {
  EventStatic::changeState(world()).add(this, "OnChangeState", [this] { OnChangeState(); });
  if (!StatesChecker_) StatesChecker_.reset(game_object()->get_component<StatesChecker>());
}

void MonitoringStates::start() {
  isStart = true;
  OnChangeState();
}

void MonitoringStates::on_destroy() { EventStatic::changeState(world()).remove(this, "OnChangeState"); }

void MonitoringStates::OnChangeState() {
  // Changes raised before start are ignored; start then checks the values as they stand.
  if (!isStart) return;
  StatesChecker* checker = StatesChecker_.get();
  if (!checker) return;
  std::string now = checker->UpdateStates();
  if (now == _LastStates) return;
  // Stored before the event is invoked, since a reaction may set a state and come back here. If
  // the values are then the same, the repeat ends at the comparison above.
  _LastStates = std::move(now);
  if (const Event* e = checker->GetValues(nullptr).event) e->invoke();
}

}  // namespace lantern
