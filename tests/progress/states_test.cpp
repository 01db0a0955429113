// Run-time states and the pattern match that picks a reaction.
#include "progress_fixture.h"
#include "interaction/interactable_object_states.h"
#include "inventory/item.h"
#include "progress/states.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// A pattern holds one line for each state value and a last line for the item, compared without
// regard to case. A leading ! reverses a line, and a leading * accepts whatever stands there. In
// the third row "!on" accepts "off", "*" accepts "y" and "key" accepts "KEY", so the whole pattern
// matches.
TEST(StatesPattern, Table) {
  struct Case {
    const char* pattern;
    std::vector<std::string> values;
    const char* item;
    bool match;
  };
  const Case cases[] = {
      {"on\n*\nnone", {"On", "x"}, "none", true},
      {"on\n*\nnone", {"On", "x"}, "Key", false},
      {"!on\n*\nkey", {"off", "y"}, "KEY", true},
      {"!on\n*\nkey", {"ON", "y"}, "key", false},
      {"*whatever\nOPEN\nnone", {"a", "open"}, "none", true},
      {"on\nopen\nnone", {"on", "shut"}, "none", false},
      // Lines are compared for as many states as there are: with one line
      // too few the item line meets the second state.
      {"on\nnone", {"on", "x"}, "none", false},
      {"on\nnone", {"on", "none"}, "none", true},
      // A trailing line feed leaves an empty item line, which no item names.
      {"on\n*\nnone\n", {"on", "x"}, "none", false},
      {"none", {}, "none", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatesChecker::matches(c.pattern, c.values, c.item), c.match) << c.pattern << " / " << c.item;
}

class States : public GameWorld {
 protected:
  State* state(const std::string& name, const std::string& value) {
    auto* s = world->create_object(name, scene)->add_component<State>();
    // Written straight to the field and not through SetValue, which is the call that raises
    // changeState.
    s->value_ = value;
    return s;
  }
};

TEST_F(States, FirstMatchingPatternPicksTheReactionAndClipBesideIt) {
  GameObject* o = world->create_object("Lock", scene);
  auto* checker = o->add_component<StatesChecker>();
  State* power = state("Power", "On");
  checker->_StatesForCheck = {Handle<State>(power)};
  // Patterns, events and clips belong together by index, and the first match wins. With Power at
  // "On", the key fails index 0 and matches 1; no item fails 0 and 1 and matches 2; the rope fails
  // all three.
  checker->_TargetValues = {"off\nnone", "on\nkey", "*\nnone"};
  checker->_TargetEvents.resize(3);
  std::vector<int> hits;
  // The index is captured by value, so each listener records its own position.
  for (int i = 0; i < 3; ++i) checker->_TargetEvents[i].add_listener([&hits, i] { hits.push_back(i); });
  auto key_clip = std::make_shared<Timeline>(), any_clip = std::make_shared<Timeline>();
  checker->_Clips = {nullptr, key_clip, any_clip};

  auto key = std::make_shared<Item>();
  key->set_name("Key");
  StatesMatch with_key = checker->GetValues(key.get());
  ASSERT_TRUE(with_key.event);
  with_key.event->invoke();
  EXPECT_EQ(with_key.clip, key_clip);
  StatesMatch bare = checker->GetValues(nullptr);
  ASSERT_TRUE(bare.event);
  bare.event->invoke();
  EXPECT_EQ(bare.clip, any_clip);
  // GetValues only hands the event back: these two hits come from the invoke calls above.
  EXPECT_EQ(hits, (std::vector<int>{1, 2}));
  auto rope = std::make_shared<Item>();
  rope->set_name("Rope");
  EXPECT_FALSE(checker->GetValues(rope.get()).event);
  // The snapshot keeps the value's own case and ends it with a line feed, although matching
  // ignores case.
  EXPECT_EQ(checker->UpdateStates(), "On\n");

  // As a tappable object: accepted only when both halves exist.
  auto* tappable = o->add_component<InteractableObjectStates>();
  world->step();
  EXPECT_TRUE(tappable->Check(key));
  EXPECT_EQ(tappable->_TimelineAsset, key_clip);
  // "off\nnone" now matches first and its clip is null, so Check refuses. The search does not go
  // on to "*\nnone", which would match too and has a clip.
  power->value_ = "Off";
  EXPECT_FALSE(tappable->Check(nullptr)) << "the matching pattern has no clip";
  EXPECT_FALSE(tappable->Check(rope));
}

TEST_F(States, MonitoringRaisesOncePerChange) {
  GameObject* o = world->create_object("Lamp", scene);
  State* light = state("Light", "off");
  world->begin_construction();
  auto* checker = o->add_component<StatesChecker>();
  checker->_StatesForCheck = {Handle<State>(light)};
  checker->_TargetValues = {"on\nnone", "off\nnone"};
  checker->_TargetEvents.resize(2);
  checker->_Clips.resize(2);
  std::vector<std::string> seen;
  checker->_TargetEvents[0].add_listener([&] { seen.push_back("on"); });
  checker->_TargetEvents[1].add_listener([&] { seen.push_back("off"); });
  auto* monitor = o->add_component<MonitoringStates>();
  world->end_construction();
  // The light changes before the first step, so that step reports "on" and the initial "off" is
  // never seen.
  light->SetValue("on");
  EXPECT_TRUE(seen.empty()) << "nothing before start";
  world->step();
  EXPECT_EQ(seen, std::vector<std::string>{"on"});
  light->SetValue("on");
  light->SetValue("on");
  EXPECT_EQ(seen.size(), 1u);
  // The reaction comes inside SetValue, with no step in between.
  light->SetValue("off");
  EXPECT_EQ(seen, (std::vector<std::string>{"on", "off"}));
  EXPECT_EQ(monitor->_LastStates, "off\n");
  // The light sits on an object of its own and outlives the lamp. If the monitor were still told,
  // the next change would match pattern 0 and make a third entry.
  world->destroy(o);
  world->step();
  light->SetValue("on");  // the destroyed monitor is no longer told
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(States, SwitchableStateCyclesAndRefusesUnknownNamesWithoutNotifying) {
  auto* s = world->create_object("Switch", scene)->add_component<SwitchableState>();
  s->_AllStates = {"a", "b", "c"};
  // Starting at "b", NextState goes to "c" at index 2, then wraps round to "a" at index 0.
  s->_Index = 1;
  int notified = 0;
  EventStatic::changeState(*world).add(nullptr, "count", [&] { ++notified; });
  s->NextState();
  EXPECT_EQ(s->Value(), "c");
  s->NextState();
  EXPECT_EQ(s->Value(), "a");
  EXPECT_EQ(s->_Index, 0);
  s->SetState("b");
  EXPECT_EQ(s->_Index, 1);
  s->SetState("z");
  EXPECT_EQ(s->Value(), "b");
  EXPECT_TRUE(logged("Switch has not state z"));
  EXPECT_EQ(notified, 0);
  // SetValue takes a name that is not in _AllStates and raises changeState; NextState and SetState
  // above left the count at 0.
  s->SetValue("q");
  EXPECT_EQ(notified, 1);
}

}  // namespace
