// Life cycle, activation, destruction, copies and search of the engine core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/world.h"

using namespace lantern;

namespace {

// Each test builds objects in a fresh world, drives frames with step, run_frames or run_seconds,
// and then checks two kinds of evidence. The life-cycle hooks and the registered operations of
// Probe append "name.hook" lines to this shared log, so its order is the order of the calls. The
// per-step hooks only bump counters, which keeps frames from flooding the log unless a test
// installs its own on_update. Tests clear the log between phases so that each comparison covers
// just the phase before it.
std::vector<std::string> g_log;

class Probe : public Component {
  LANTERN_TYPE(Probe, Component)

 public:
  // Read when a hook runs, not when the probe is made, so a hook that fires before the name is set
  // logs "p".
  std::string tag_name = "p";
  Handle<GameObject> other;
  Handle<Probe> peer;
  int updates = 0, fixed = 0, lates = 0;
  void awake() override { g_log.push_back(tag_name + ".awake"); }
  void on_enable() override { g_log.push_back(tag_name + ".enable"); }
  void start() override { g_log.push_back(tag_name + ".start"); }
  void update() override {
    ++updates;
    // Calling an empty std::function throws, and most probes never set one.
    if (on_update) on_update(*this);
  }
  void fixed_update() override { ++fixed; }
  void late_update() override { ++lates; }
  void on_disable() override { g_log.push_back(tag_name + ".disable"); }
  void on_destroy() override { g_log.push_back(tag_name + ".destroy"); }
  void Ping() { g_log.push_back(tag_name + ".ping"); }
  void Say(std::string s) { g_log.push_back(tag_name + ".say:" + s); }
  // Receives the probe itself, so one lambda without captures can serve several probes.
  std::function<void(Probe&)> on_update;
};

// The strings "Ping" and "Say" are what the persistent calls and the delayed invoke below use to
// reach these methods.
LANTERN_REGISTER(Probe) {
  t.field("tag_name", &Probe::tag_name);
  t.field("other", &Probe::other);
  t.field("peer", &Probe::peer);
  t.op("Ping", &Probe::Ping);
  t.op("Say", &Probe::Say);
}

// Has no per-step hooks: the world never visits it.
class Quiet : public Component {
  LANTERN_TYPE(Quiet, Component)
};
LANTERN_REGISTER(Quiet) {}

// On an active object outside a construction batch, awake and enable run inside add_component,
// before the name is assigned. Inside a batch, or on an inactive object, the name is in place
// first.
Probe* probe(GameObject* o, const std::string& name) {
  auto* p = o->add_component<Probe>();
  p->tag_name = name;
  return p;
}

class EngineTest : public ::testing::Test {
 protected:
  // The log is global and outlives a test, while gtest builds a new fixture, and so a new World,
  // for each one.
  void SetUp() override { g_log.clear(); }
  World w;
};

}  // namespace

TEST_F(EngineTest, LifeCycleOrderForObjectsMadeInAndOutOfFrames) {
  w.create_scene("Level");
  w.begin_construction();
  auto* a = w.create_object("A");
  probe(a, "a");
  w.end_construction();
  // Batches defer awake; names are set before awake runs.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.awake", "a.enable"}));
  g_log.clear();

  auto* b = w.create_object("B");
  auto* pb = probe(b, "b");  // awake ran before the name was set: only order matters below
  g_log.clear();
  // Neither probe has been through a frame yet, so both start here, in the order they were
  // enabled, and b still gets its first update in the same frame.
  w.step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.start", "b.start"}));
  EXPECT_EQ(pb->updates, 1);
  EXPECT_EQ(pb->lates, 1);

  // An object created during an update starts on the next frame, before its first update.
  g_log.clear();
  Probe* late = nullptr;
  pb->on_update = [&](Probe&) {
    // The hook runs every frame; this keeps it from making a second C.
    if (late) return;
    // The batch lets the name be set before awake, which is why the log reads "c.awake" and not
    // "p.awake".
    w.begin_construction();
    auto* c = w.create_object("C");
    late = probe(c, "c");
    w.end_construction();
  };
  w.step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.awake", "c.enable"}));
  EXPECT_EQ(late->updates, 0);
  w.step();
  EXPECT_EQ(g_log.back(), "c.start");
  EXPECT_EQ(late->updates, 1);

  // Destroying runs disable before destroy, at the end of the frame.
  g_log.clear();
  Handle<GameObject> hc(late->game_object());
  w.destroy(late->game_object());
  EXPECT_TRUE(hc);  // still there until the frame ends
  // The hook of b runs again in this frame. The pointer late stays non-null after C is gone, so no
  // new C appears, and nothing reads through it from here on.
  w.step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.disable", "c.destroy"}));
  EXPECT_FALSE(hc);
}

TEST_F(EngineTest, InactiveObjectsAndDisabledComponentsGetNoSteps) {
  auto* root = w.create_object("Root");
  auto* child = w.create_object("Child", root);
  auto* p = probe(child, "c");
  w.step();
  EXPECT_EQ(p->updates, 1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "c.start"), 1);

  // Drops the one "c.start" from the first frame, so the count of 0 at the end proves that neither
  // reactivation nor re-enabling starts the probe again.
  g_log.clear();
  root->set_active(false);
  // Deactivating a parent changes what the child inherits, not the child's own flag, so the child
  // comes back by itself when the root does.
  EXPECT_FALSE(child->active_in_hierarchy());
  EXPECT_TRUE(child->active_self());
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.disable"}));
  w.run_frames(3);
  EXPECT_EQ(p->updates, 1);
  // Compared with itself rather than a literal, as the number of fixed steps in the first frame is
  // not pinned down in this test.
  const int fixed_before = p->fixed;
  w.run_frames(3);
  EXPECT_EQ(p->fixed, fixed_before);

  root->set_active(true);
  EXPECT_EQ(g_log.back(), "c.enable");
  w.step();
  EXPECT_EQ(p->updates, 2);

  p->set_enabled(false);
  w.run_frames(2);
  EXPECT_EQ(p->updates, 2);
  p->set_enabled(true);
  w.step();
  EXPECT_EQ(p->updates, 3);
  // start ran once only
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "c.start"), 0);
}

TEST_F(EngineTest, ComponentOnInactiveObjectAwakesWhenFirstActivated) {
  auto* o = w.create_object("O");
  // Must come before the probe is added: on an active object awake would run at once, under the
  // name "p".
  o->set_active(false);
  auto* p = probe(o, "x");
  EXPECT_TRUE(g_log.empty());
  o->set_active(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"x.awake", "x.enable"}));
  (void)p;
}

TEST_F(EngineTest, DestroyedHandlesReadMissingAndDelayedDestroyWaits) {
  auto* o = w.create_object("O");
  auto* p = probe(o, "x");
  Handle<Probe> hp(p);
  Handle<GameObject> ho(o);
  w.destroy(o, 0.5f);
  w.run_seconds(0.4);
  EXPECT_TRUE(ho);
  // 0.4 s plus 0.2 s passes the 0.5 s delay. The component goes with its object, so both handles
  // read as missing.
  w.run_seconds(0.2);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hp);
  EXPECT_EQ(hp.get(), nullptr);

  // Destroying one component leaves its object.
  auto* o2 = w.create_object("O2");
  auto* q = probe(o2, "q");
  w.destroy(q);
  w.step();
  EXPECT_EQ(o2->get_component<Probe>(), nullptr);
  EXPECT_EQ(w.find("O2"), o2);
}

TEST_F(EngineTest, OnlyComponentsWithStepHooksAreVisited) {
  auto* o = w.create_object("O");
  o->add_component<Quiet>();
  probe(o, "x");
  EXPECT_EQ(Quiet::static_type().phases, 0);
  // The mask holds one bit for each per-step hook that Probe overrides; Quiet overrides none,
  // hence 0.
  EXPECT_EQ(Probe::static_type().phases, Component::kUpdate | Component::kFixed | Component::kLate);
  // Quiet still counts as live although no step visits it.
  EXPECT_EQ(w.live_component_count(), 2u);
}

TEST_F(EngineTest, FixedStepsFollowScaledTimeThroughTheAccumulator) {
  w.set_clock(std::make_unique<SimulatedClock>(0.05));  // 20 fps
  w.time().set_fixed_delta_time(0.02f);
  auto* p = probe(w.create_object("O"), "x");
  // Each 0.05 s frame holds 2.5 steps of 0.02 s, so the remainder has to carry over. Dropping it
  // would give 2 steps a frame and 20 in all.
  w.run_frames(10);  // 0.5 s: 25 fixed steps
  EXPECT_EQ(p->fixed, 25);
  EXPECT_EQ(w.time().physics_step_count(), 25);
  w.time().set_time_scale(0);
  // With a scale of 0, game time stays at 0.5 s and feeds no fixed steps, while unscaled time runs
  // on to 1.0 s.
  w.run_frames(10);
  EXPECT_EQ(p->fixed, 25);
  EXPECT_NEAR(w.time().time(), 0.5, 1e-6);
  EXPECT_NEAR(w.time().unscaled_time(), 1.0, 1e-6);
  EXPECT_EQ(w.time().delta_time(), 0.0f);
}

TEST_F(EngineTest, FindsByTypeAndName) {
  auto& level = w.create_scene("Level");
  auto* a = w.create_object("A", &level);
  auto* b = w.create_object("B", a);
  probe(b, "b");
  auto* hidden = w.create_object("Hidden", &level);
  probe(hidden, "h");
  hidden->set_active(false);
  auto* keep = w.create_object("Keep", &level);
  probe(keep, "k");
  // Keep is created inside Level, so without this call it would go when Level is unloaded.
  w.dont_destroy_on_load(keep);
  EXPECT_TRUE(keep->survives_scene_switch());

  // Finds b and k; the probe on the inactive Hidden shows up only when true is passed.
  EXPECT_EQ(w.find_objects_of_type<Probe>().size(), 2u);
  EXPECT_EQ(w.find_objects_of_type<Probe>(true).size(), 3u);
  EXPECT_EQ(w.find("B"), b);
  EXPECT_EQ(w.find("A/B"), b);
  EXPECT_EQ(w.find("Hidden"), nullptr);
  EXPECT_EQ(a->find_child("B"), b);

  // Takes A, B and Hidden along, inactive or not, and the searches see the result without another
  // step.
  w.unload_scene(level);
  EXPECT_EQ(w.find_objects_of_type<Probe>(true).size(), 1u);
  EXPECT_EQ(w.find("Keep"), keep);
}

TEST_F(EngineTest, CopiesPointIntoTheCopy) {
  auto* root = w.create_object("Door");
  root->set_local_position({2, 3, 0});
  auto* knob = w.create_object("Knob", root);
  auto* outside = w.create_object("Outside");
  auto* pr = probe(root, "r");
  auto* pk = probe(knob, "k");
  // Both references point inside the tree being copied, so the copy must hold its own Knob and
  // that Knob's probe instead of the originals.
  pr->other = knob;
  pr->peer = pk;
  pk->other = outside;  // outside the copied tree: stays

  auto* copy = w.instantiate(*root);
  EXPECT_EQ(copy->name(), "Door(Clone)");
  EXPECT_EQ(copy->position(), (Vec3{2, 3, 0}));
  auto* cr = copy->get_component<Probe>();
  ASSERT_NE(cr, nullptr);
  GameObject* cknob = copy->find_child("Knob");
  ASSERT_NE(cknob, nullptr);
  EXPECT_EQ(cr->other.get(), cknob);
  EXPECT_EQ(cr->peer.get(), cknob->get_component<Probe>());
  EXPECT_EQ(cknob->get_component<Probe>()->other.get(), outside);
  EXPECT_EQ(cr->tag_name, "r");
}

TEST_F(EngineTest, TransformHierarchy) {
  auto* parent = w.create_object("P");
  parent->set_local_position({10, 0, 0});
  parent->set_local_euler({0, 0, 90});
  parent->set_local_scale({2, 2, 1});
  auto* child = w.create_object("C", parent);
  child->set_local_position({1, 0, 0});
  // The local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees to (0, 2, 0), then moved by
  // the parent to (10, 2, 0).
  EXPECT_NEAR(child->position().x, 10, 1e-5);
  EXPECT_NEAR(child->position().y, 2, 1e-5);
  EXPECT_NEAR(child->euler().z, 90, 1e-4);

  // Sets the world position, so the local one is solved backwards through the parent: (-10, 0, 0)
  // turned back is (0, 10, 0), and halved is (0, 5, 0).
  child->set_position({0, 0, 0});
  EXPECT_NEAR(child->position().x, 0, 1e-5);
  EXPECT_NEAR(child->position().y, 0, 1e-5);

  // Re-parenting keeps the world position.
  const auto v = child->transform_version();
  child->set_parent(nullptr);
  EXPECT_NEAR(child->position().x, 0, 1e-5);
  // The parent's scale is folded into the child, so its world size survives the detaching too.
  EXPECT_EQ(child->lossy_scale(), (Vec3{2, 2, 1}));
  EXPECT_NE(child->transform_version(), v);
}

TEST_F(EngineTest, PersistentCallsAndRunTimeListeners) {
  auto* o = w.create_object("O");
  probe(o, "x");
  g_log.clear();
  Event e;
  EXPECT_FALSE(e.has_persistent_listeners());
  int heard = 0;
  const int id = e.add_listener([&] { ++heard; });
  EXPECT_FALSE(e.has_persistent_listeners());  // run-time listeners do not count
  e.add_persistent_call({Handle<Object>(o), nullptr, "Probe", "Ping", {}, false});
  e.add_persistent_call({Handle<Object>(o), nullptr, "Probe", "Say", Argument::of("hi"), false});
  // The final true passes on the argument given to invoke, giving "raised"; with false, the call
  // above sends its stored "hi" whatever is raised.
  e.add_persistent_call({Handle<Object>(o), nullptr, "Probe", "Say", {}, true});
  // Names the object's own type rather than a component's. It is added last, so its "x.disable"
  // ends the expected log.
  e.add_persistent_call({Handle<Object>(o), nullptr, "GameObject", "SetActive", Argument::of(false), false});
  EXPECT_TRUE(e.has_persistent_listeners());
  e.invoke(Argument::of("raised"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"x.ping", "x.say:hi", "x.say:raised", "x.disable"}));
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(o->active_self());

  e.remove_listener(id);
  w.destroy(o);
  w.step();
  // Removes the lines logged by the destruction, so anything found below could only come from
  // invoke.
  g_log.clear();
  e.invoke();  // a destroyed target is skipped quietly
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(heard, 1);
}

TEST_F(EngineTest, DelayedInvokeByName) {
  auto* p = probe(w.create_object("O"), "x");
  // Gets "x.start" out of the way before the log is cleared.
  w.step();
  g_log.clear();
  p->invoke("Ping", 0.5f);
  EXPECT_TRUE(p->is_invoking());
  w.run_seconds(0.45);
  EXPECT_TRUE(g_log.empty());
  // 0.45 s plus 0.1 s passes the 0.5 s delay. The call fires once and is then no longer pending.
  w.run_seconds(0.1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"x.ping"}));
  EXPECT_FALSE(p->is_invoking());
  p->invoke("Ping", 0.1f);
  p->cancel_invoke();
  w.run_seconds(0.3);
  EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(EngineTest, StepsFollowTheOrderOfEnablingAcrossStartsAndRemovals) {
  auto logged = [](Probe& p) { g_log.push_back(p.tag_name + ".update"); };
  Probe* d = probe(w.create_object("D"), "d");
  Probe* a = probe(w.create_object("A"), "a");
  Probe* e = probe(w.create_object("E"), "e");
  a->on_update = e->on_update = logged;
  w.step();
  // During one update: a waits for its next enabling behind b, which has not
  // started yet, and e leaves a hole the frame's end closes.
  Probe* b = nullptr;
  d->on_update = [&](Probe&) {
    g_log.push_back("d.update");
    if (b) return;
    // The order begins as d, a, e. Leaving and coming back after b is added puts a at the end, and
    // with e gone the result is d, b, a.
    a->set_enabled(false);
    b = probe(w.create_object("B"), "b");
    b->on_update = logged;
    a->set_enabled(true);
    e->set_enabled(false);
  };
  w.step();
  EXPECT_EQ(b->updates, 0);
  g_log.clear();
  // Only b logs a start, since a had already started and enabling it again does not repeat that.
  w.step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"b.start", "d.update", "b.update", "a.update"}));
  g_log.clear();
  w.step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"d.update", "b.update", "a.update"}));
}

// Hooks that enable components while a pass runs: the newcomers wait for
// their start and the next pass, the rest of this pass runs as before, and
// one disabled within the same pass never runs.
TEST_F(EngineTest, ComponentsEnabledDuringAPassJoinTheNextOne) {
  Probe* spawner = probe(w.create_object("Spawner"), "s");
  Probe* last = probe(w.create_object("Last"), "l");
  w.step();
  std::vector<Probe*> made;
  spawner->on_update = [&](Probe&) {
    if (!made.empty()) return;
    // Enough to outgrow whatever the pass's list had room for.
    for (int i = 0; i < 3000; ++i) made.push_back(probe(w.create_object("M"), "m"));
    // Disabled before its first start, so it must never update, even though it was already waiting
    // to join.
    made[7]->set_enabled(false);
    // Enabled twice within one pass, yet it must join only once: two updates after two frames, not
    // four.
    made[8]->game_object()->set_active(false);
    made[8]->game_object()->set_active(true);
  };
  w.step();
  EXPECT_EQ(last->updates, 2);
  EXPECT_EQ(made.front()->updates + made.back()->updates, 0);
  w.step();
  w.step();
  int sum = 0;
  for (Probe* m : made) sum += m->updates;
  // 3000 were made and one was disabled, so 2999 probes update in each of the two frames, 5998 in
  // all.
  EXPECT_EQ(sum, 2 * 2999);
  EXPECT_EQ(made[7]->updates, 0);
  EXPECT_EQ(made[8]->updates, 2);
  EXPECT_EQ(last->updates, 4);
  EXPECT_EQ(made.back()->lates, 2);
}
