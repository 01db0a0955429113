// The content loader fills assets through the registry alone. A small filler
// of the same kind shows that the animation content is fully declared: nested
// rows, lists and enums by name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/state_machine.h"
#include "platform/anim/timeline.h"
#include "platform/engine/world.h"

using namespace lantern;
using nlohmann::json;

namespace {

// Declared ahead because the two functions call each other: a struct fills its fields, and a field
// may itself be a struct or a list of them.
void fill(const FieldInfo& f, void* addr, const json& v);

// Looks up each JSON key among the declared fields of the type, so a member missing from the
// registry fails here by name. The failed assertion ends only this call; callers carry on with a
// partly filled object.
void fill_struct(const TypeInfo& t, void* self, const json& obj) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const FieldInfo* f = t.field(it.key());
    ASSERT_NE(f, nullptr) << t.name << " has no field " << it.key();
    fill(*f, f->address(self), it.value());
  }
}

// Writes one value into the storage at addr. The casts are unchecked, so addr must point to an
// object of exactly the type that f.kind stands for.
void fill(const FieldInfo& f, void* addr, const json& v) {
  switch (f.kind) {
    case FieldKind::Bool: *static_cast<bool*>(addr) = v.get<bool>(); break;
    case FieldKind::Int: *static_cast<int*>(addr) = v.get<int>(); break;
    case FieldKind::Float: *static_cast<float*>(addr) = v.get<float>(); break;
    case FieldKind::Text: *static_cast<std::string*>(addr) = v.get<std::string>(); break;
    case FieldKind::Vec2: *static_cast<Vec2*>(addr) = {v[0].get<float>(), v[1].get<float>()}; break;
    // The position of the name in enum_names becomes the stored value, so the third name stores 2.
    // That holds only while the names are listed in the order of the enumerators, starting from 0
    // without gaps, and the enum has the size of an int.
    case FieldKind::Enum: {
      auto it = std::find(f.enum_names.begin(), f.enum_names.end(), v.get<std::string>());
      ASSERT_NE(it, f.enum_names.end()) << f.name << ": " << v;
      *static_cast<int*>(addr) = static_cast<int>(it - f.enum_names.begin());
      break;
    }
    case FieldKind::Struct: fill_struct(*f.ref_type, addr, v); break;
    case FieldKind::List:
      // Resized before any element is filled, because list_at() gives addresses inside the list
      // and a later resize could move them. A "tracks" list of three rows becomes three elements,
      // each then filled as a struct.
      f.list_resize(addr, v.size());
      for (std::size_t i = 0; i < v.size(); ++i) fill(*f.element, f.list_at(addr, i), v[i]);
      break;
    // A kind without a case here stops the test instead of being skipped unnoticed.
    default: FAIL() << "field " << f.name << " of an unexpected kind in this fixture";
  }
}

template <class T>
std::shared_ptr<T> load(const char* type, const json& j) {
  // EXPECT with an early return is used because ASSERT cannot appear in a function that returns a
  // value. Callers must check the result for null.
  const TypeInfo* t = registry::find(type);
  EXPECT_NE(t, nullptr) << type;
  if (!t) return nullptr;
  // create() hands over ownership through a base type, and the shared pointer takes it on. The
  // cast is unchecked, so T must be the type registered under this name.
  std::shared_ptr<T> a(static_cast<T*>(t->create().release()));
  fill_struct(*t, t->self(*a), j);
  return a;
}

}  // namespace

// Loads a set with nested transitions, conditions and events, then runs it, which shows that the
// values work and not merely that they were stored.
TEST(ContentFields, AnimationSetFromJson) {
  auto set = load<AnimationSet>("AnimationSet", json::parse(R"({
    "parameters": [ { "name": "IsMoving", "kind": "Bool" }, { "name": "Fear", "kind": "Trigger" } ],
    "defaultState": "Stand",
    "anyState": [ { "to": "Fear", "conditions": [ { "parameter": "Fear", "mode": "If" } ] } ],
    "states": [
      { "name": "Stand", "loop": true,
        "transitions": [ { "to": "Walk", "conditions": [ { "parameter": "IsMoving", "mode": "If" } ] } ] },
      { "name": "Walk", "length": 0.8, "loop": true,
        "events": [ { "time": 0.4, "function": "PlayPesrAudio" } ],
        "transitions": [ { "to": "Stand", "conditions": [ { "parameter": "IsMoving", "mode": "IfNot" } ] } ] },
      { "name": "Fear", "length": 1.5,
        "transitions": [ { "to": "Stand", "hasExitTime": true, "exitTime": 1 } ] } ] })"));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->validate(), 0);
  World w;
  auto* sm = w.create_object("Hero")->add_component<StateMachine>();
  sm->set_animation_set(set);
  sm->set_bool("IsMoving", true);
  // Parameters only take effect when the world steps, so each change is followed by one before the
  // state is read.
  w.step();
  EXPECT_EQ(sm->current_state_name(), "Walk");
  EXPECT_FLOAT_EQ(sm->state_length(), 0.8f);
  // Fear is entered from Walk, which has no transition to it, so the move must come from the
  // anyState list.
  sm->set_trigger("Fear");
  w.step();
  EXPECT_EQ(sm->current_state_name(), "Fear");
}

// Covers what the animation set does not: several kinds of track in one list, and a curve nested
// three levels deep.
TEST(ContentFields, TimelineFromJson) {
  auto t = load<Timeline>("Timeline", json::parse(R"({
    "duration": 2,
    "tracks": [
      { "name": "Door", "kind": "Activation", "postPlayback": "LeaveAsIs",
        "clips": [ { "start": 0.5, "duration": 1 } ] },
      { "name": "Cues", "kind": "Signal", "signals": [ { "time": 1.5, "signal": "Open", "emitOnce": true } ] },
      { "name": "Hero", "kind": "Animation", "clips": [ { "start": 0, "duration": 2, "state": "Wave" } ],
        "curves": [ { "component": "Transform", "property": "localPosition.y",
                      "curve": { "keys": [ { "time": 0, "value": 0 }, { "time": 2, "value": 1 } ] } } ] } ] })"));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->tracks.size(), 3u);
  EXPECT_EQ(t->tracks[0].kind, TrackKind::Activation);
  EXPECT_EQ(t->tracks[0].postPlayback, PostPlayback::LeaveAsIs);
  EXPECT_TRUE(t->tracks[1].signals[0].emitOnce);
  EXPECT_EQ(t->tracks[2].clips[0].state, "Wave");
  // Halfway between the keys (0, 0) and (2, 1) the curve gives 0.5.
  EXPECT_FLOAT_EQ(t->tracks[2].curves[0].curve.evaluate(1), 0.5f);
  EXPECT_FLOAT_EQ(t->length(), 2);
}
