// Designer fields with a setter: content, designer calls, keyed values and
// object copies write them only through the setter.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/anim/state_machine.h"
#include "platform/content/scene_builder.h"
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

using namespace lantern;

namespace {

// A level kept within 0..10 and a watched object whose every change is noted.
class Gauge : public Component {
  LANTERN_TYPE(Gauge, Component)

 public:
  float level() const { return level_; }
  // The clamp stores 42 as 10 and -3 as 0. The counter rises on every call, even when the level
  // stays the same, so tests count calls and not changes.
  void set_level(float v) {
    level_ = std::clamp(v, 0.0f, 10.0f);
    ++level_writes;
  }
  GameObject* watched() const { return watched_.get(); }
  // Logs the path as it is at the time of the call, or "none" for null. A second run of the setter
  // therefore shows up as a second entry.
  void set_watched(GameObject* o) {
    watched_.reset(o);
    watched_log.push_back(o ? o->path() : "none");
  }

  // Writing here directly would skip both the clamp and the count.
  float level_ = 0;
  Handle<GameObject> watched_;
  bool armed = false;
  Event onReady;
  int level_writes = 0;
  std::vector<std::string> watched_log;
};

}  // namespace

LANTERN_REGISTER_AS(Gauge, "PropertyTestGauge") {
  // The third argument is the setter that writes must go through. `armed` below is registered
  // without one.
  t.property("level", &Gauge::level_, &Gauge::set_level);
  t.property("watched", &Gauge::watched_, &Gauge::set_watched);
  LANTERN_PROPERTY(armed);
  LANTERN_FIELD(onReady);
}

namespace {

struct Properties : ::testing::Test {
  World world;
  Scene* scene = &world.create_scene("Main");
  ContentProblems problems;

  // Parses a JSON array and builds it into the fixture's scene. The problems stay in the fixture,
  // so a test can read them after the build.
  BuildResult build(const char* objects) {
    problems.set_quiet(true);
    FieldContext ctx;
    ctx.problems = &problems;
    ctx.file = "scenes/Main.json";
    return build_objects(world, scene, nullptr, nlohmann::ordered_json::parse(objects), ctx);
  }
  Gauge* gauge(const BuildResult& r, const char* id) { return r.ids.at(id)->get_component<Gauge>(); }
};

TEST_F(Properties, ContentSetsAPropertyThroughItsSetterAndOnlyWithAValueThatParsed) {
  // "high" refers to "dial", which comes last in the list, so references have to be resolved after
  // the objects exist.
  auto r = build(R"([
    {"id": "high", "components": [{"type": "PropertyTestGauge", "level": 42, "watched": {"ref": "dial"}}]},
    {"id": "low", "components": [{"type": "PropertyTestGauge", "level": -3}]},
    {"id": "bad", "components": [{"type": "PropertyTestGauge", "level": "full", "watched": {"ref": "nowhere"}}]},
    {"id": "dial", "name": "Dial"}])");
  struct Case {
    const char* id;
    float level;
    int writes;
    std::vector<std::string> watched;
  };
  // Levels outside the range arrive clamped with one write each. For "bad" neither value can be
  // used, so its setters never run: no writes, an empty log and the starting level of 0.
  for (const Case& c : {Case{"high", 10, 1, {"Dial"}}, Case{"low", 0, 1, {}}, Case{"bad", 0, 0, {}}}) {
    Gauge* g = gauge(r, c.id);
    EXPECT_EQ(g->level(), c.level) << c.id;
    EXPECT_EQ(g->level_writes, c.writes) << c.id;
    EXPECT_EQ(g->watched_log, c.watched) << c.id;
  }
  // Both problems come from "bad": first the level given as text, then the reference to an unknown
  // id.
  ASSERT_EQ(problems.all().size(), 2u);
  EXPECT_EQ(problems.all()[0].where, "bad/PropertyTestGauge.level");
  EXPECT_EQ(problems.all()[1].message, "dangling reference 'nowhere'");
}

TEST_F(Properties, DesignerCallsSetPropertiesByTheirSetName) {
  // Gauge has no set_armed method; the property's registration alone makes that call name
  // available.
  auto r = build(R"([
    {"id": "g", "components": [{"type": "PropertyTestGauge", "onReady": [
      {"target": "g", "component": "PropertyTestGauge", "call": "set_level", "arg": 12.5},
      {"target": "g", "component": "PropertyTestGauge", "call": "set_armed", "arg": true},
      {"target": "g", "component": "PropertyTestGauge", "call": "set_watched", "arg": {"ref": "g"}}]}]}])");
  ASSERT_TRUE(problems.empty()) << problems.all().front().line();
  Gauge* g = gauge(r, "g");
  g->onReady.invoke();
  EXPECT_EQ(g->level(), 10) << "through the setter";
  EXPECT_EQ(g->level_writes, 1);
  EXPECT_TRUE(g->armed) << "a property without a setter is written as it is";
  EXPECT_EQ(g->watched_log, std::vector<std::string>{"g"});
}

TEST_F(Properties, KeyedValuesWriteThroughTheSetter) {
  GameObject* o = world.create_object("Meter");
  Gauge* g = o->add_component<Gauge>();
  auto set = std::make_shared<AnimationSet>();
  AnimState rise;
  rise.name = "Rise";
  // The curve climbs from 0 to 20 in one second. At 0.25 s it gives 5; at 0.75 s it gives 15,
  // which the setter cuts to 10.
  rise.curves = {
      {.path = "", .component = "PropertyTestGauge", .property = "level", .curve = Curve::linear(0, 0, 1, 20)}};
  set->states = {rise};
  o->add_component<StateMachine>()->set_animation_set(set);
  world.run_seconds(0.25);
  EXPECT_NEAR(g->level(), 5, 0.5);
  world.run_seconds(0.5);
  EXPECT_EQ(g->level(), 10) << "held at the setter's top";
  // More than ten writes in 0.75 s show that the setter runs again and again while the state
  // plays, not once at its end.
  EXPECT_GT(g->level_writes, 10);
}

TEST_F(Properties, ACopyTellsTheSetterOnlyOfReferencesMovedToTheCopies) {
  GameObject* outside = world.create_object("Lamp");
  GameObject* o = world.create_object("Meter");
  GameObject* needle = world.create_object("Needle", o);
  // The root's gauge watches a child inside the copied tree, while the child's gauge watches an
  // object outside it. Only the first reference has to move to the copy.
  Gauge* inner = o->add_component<Gauge>();
  inner->set_watched(needle);
  Gauge* outer = needle->add_component<Gauge>();
  outer->set_watched(outside);

  GameObject* copy = world.instantiate(*o);
  Gauge* inner_copy = copy->get_component<Gauge>();
  Gauge* outer_copy = copy->find_child("Needle")->get_component<Gauge>();
  EXPECT_EQ(inner_copy->watched(), copy->find_child("Needle"));
  // The log is copied along with the component, so it opens with the original's entry. Pointing
  // the reference at the copied needle then adds the second one.
  EXPECT_EQ(inner_copy->watched_log, (std::vector<std::string>{"Meter/Needle", "Meter(Clone)/Needle"}));
  EXPECT_EQ(outer_copy->watched(), outside);
  EXPECT_EQ(outer_copy->watched_log, std::vector<std::string>{"Lamp"}) << "left alone, no second write";
  // Instantiating must leave the source object's own reference alone.
  EXPECT_EQ(inner->watched(), needle);
}

}  // namespace
