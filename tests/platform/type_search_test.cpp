// Searches by component type answer from the world's per-type lists; they must
// give exactly what a walk of the hierarchy with casts gives, in its order,
// through every change of the hierarchy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/world.h"

using namespace lantern;

namespace {

class Shape : public Component {
  LANTERN_TYPE(Shape, Component)
};
class Round : public Shape {
  LANTERN_TYPE(Round, Shape)
};
class Plain : public Component {
  LANTERN_TYPE(Plain, Component)
};
// No registry entry of its own: searched by cast.
class Oval : public Round {};

// Looks for a Round from its awake, before the rest of its batch is awake.
class Seeker : public Component {
  LANTERN_TYPE(Seeker, Component)

 public:
  void awake() override { seen = world().find_object_of_type<Round>(); }
  Round* seen = nullptr;
};

}  // namespace

LANTERN_REGISTER_AS(Shape, "SearchTestShape") {}
LANTERN_REGISTER_AS(Round, "SearchTestRound") {}
LANTERN_REGISTER_AS(Plain, "SearchTestPlain") {}
LANTERN_REGISTER_AS(Seeker, "SearchTestSeeker") {}

namespace {

// The search as a plain walk: every visited component, cast.
template <class T>
std::vector<T*> walked(const World& w, bool include_inactive) {
  std::vector<T*> out;
  w.visit_components(include_inactive, [&](Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
    return true;
  });
  return out;
}

template <class T>
void expect_same(const World& w, const std::string& step) {
  for (bool inactive : {false, true}) {
    SCOPED_TRACE(step + (inactive ? " (inactive too)" : ""));
    const std::vector<T*> want = walked<T>(w, inactive);
    EXPECT_EQ(w.find_objects_of_type<T>(inactive), want);
    EXPECT_EQ(w.find_object_of_type<T>(inactive), want.empty() ? nullptr : want.front());
  }
}

void expect_all_same(const World& w, const std::string& step) {
  expect_same<Component>(w, step);
  expect_same<Shape>(w, step);
  expect_same<Round>(w, step);
  expect_same<Plain>(w, step);
  expect_same<Oval>(w, step);
}

TEST(TypeSearch, MatchesTheHierarchyWalkThroughEveryChange) {
  World w;
  Scene& level = w.create_scene("Level");
  GameObject* a = w.create_object("A", &level);
  a->add_component<Round>();
  GameObject* b = w.create_object("B", &level);
  b->add_component<Shape>();
  b->add_component<Oval>();
  GameObject* a1 = w.create_object("A1", a);
  a1->add_component<Plain>();
  a1->add_component<Round>();
  Shape* late_shape = nullptr;
  GameObject* c = nullptr;

  // Each step changes the world; the searches are checked after the step and
  // again after a frame, when the numbering has settled.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"built", [] {}},
      {"child added to the first root after later roots", [&] { w.create_object("A2", a)->add_component<Shape>(); }},
      {"component added to an early object", [&] { late_shape = a->add_component<Shape>(); }},
      {"child moved under a later root", [&] { a1->set_parent(b); }},
      {"moved back to the top", [&] { a1->set_parent(nullptr); }},
      {"component disabled", [&] { late_shape->set_enabled(false); }},
      {"parent deactivated", [&] { a->set_active(false); }},
      {"parent active again", [&] { a->set_active(true); }},
      {"object kept across scene switches", [&] { w.dont_destroy_on_load(a); }},
      {"second scene with a copy", [&] {
         Scene& more = w.create_scene("More");
         c = w.instantiate(*b, nullptr, &more);
       }},
      {"component destroyed", [&] { w.destroy(late_shape); }},
      {"object destroyed", [&] { w.destroy(b); }},
      {"scene unloaded", [&] { w.unload_scene(level); }},
      {"copy destroyed", [&] { w.destroy(c); }},
  };
  for (auto& [name, change] : steps) {
    change();
    expect_all_same(w, name);
    w.step();
    expect_all_same(w, name + ", a frame later");
  }
}

TEST(TypeSearch, FindsComponentsOfABatchBeforeTheyAreAwake) {
  World w;
  w.begin_construction();
  auto* seeker = w.create_object("Seeker")->add_component<Seeker>();
  auto* round = w.create_object("Round")->add_component<Round>();
  w.end_construction();
  EXPECT_EQ(seeker->seen, round);
}

TEST(TypeSearch, ReusedListIsRefilled) {
  World w;
  Round* first = w.create_object("One")->add_component<Round>();
  std::vector<Shape*> found{nullptr, nullptr, nullptr};
  w.find_objects_of_type(found);
  EXPECT_EQ(found, std::vector<Shape*>{first});
  Round* second = w.create_object("Two")->add_component<Round>();
  w.find_objects_of_type(found);
  EXPECT_EQ(found, (std::vector<Shape*>{first, second}));
}

}  // namespace
