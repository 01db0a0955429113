// Timed routines: where waits land, time scale, nesting, stopping.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/world.h"

using namespace lantern;

namespace {

class Host : public Component {
  LANTERN_TYPE(Host, Component)
};
LANTERN_REGISTER(Host) {}

// Reports its disabling, so a test can look at the world in the middle of a teardown.
class Watch : public Component {
  LANTERN_TYPE(Watch, Component)

 public:
  std::function<void()> disabled;
  void on_disable() override {
    if (disabled) disabled();
  }
};
LANTERN_REGISTER(Watch) {}

Routine count_frames(int& n) {
  for (;;) {
    ++n;
    co_await next_frame();
  }
}

struct RoutineTest : ::testing::Test {
  World w;  // 60 fps simulated
  Host* host = w.create_object("Host")->add_component<Host>();
  std::vector<std::int64_t> frames;
  void mark() { frames.push_back(w.time().frame_count()); }
};

}  // namespace

TEST_F(RoutineTest, WaitsLandOnTheRightFrames) {
  auto r = [this]() -> Routine {
    mark();                         // runs at once, frame 0
    co_await next_frame();
    mark();                         // frame 1
    co_await seconds(0.5);          // 30 frames at 60 fps
    mark();                         // frame 31
    co_await seconds(0);            // still waits for the next frame
    mark();                         // frame 32
    co_await next_physics_step();
    mark();
  };
  host->start_routine(r());
  w.run_frames(40);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{0, 1, 31, 32, 33}));
}

TEST_F(RoutineTest, TimeScaleZeroHoldsScaledWaitsButNotRealOnes) {
  bool scaled_done = false, real_done = false;
  // A coroutine lambda keeps its captures in the lambda object: keep it alive.
  auto scaled = [&]() -> Routine {
    co_await seconds(0.2);
    scaled_done = true;
  };
  auto real = [&]() -> Routine {
    co_await real_seconds(0.2);
    real_done = true;
  };
  host->start_routine(scaled());
  host->start_routine(real());
  w.time().set_time_scale(0);
  w.run_frames(60);
  EXPECT_FALSE(scaled_done);
  EXPECT_TRUE(real_done);
  w.time().set_time_scale(1);
  w.run_seconds(0.25);
  EXPECT_TRUE(scaled_done);
}

TEST_F(RoutineTest, NestedRoutinesUntilAndAsync) {
  Async<int> result;
  bool ready = false;
  std::vector<std::string> steps;
  auto child = [&]() -> Routine {
    steps.push_back("child");
    co_await until([&] { return ready; });
    steps.push_back("child-done");
  };
  auto parent = [&]() -> Routine {
    co_await child();
    steps.push_back("parent");
    std::optional<int> v = co_await result;
    steps.push_back("value " + std::to_string(v.value_or(-1)));
  };
  host->start_routine(parent());
  w.run_frames(5);
  EXPECT_EQ(steps, (std::vector<std::string>{"child"}));
  ready = true;
  w.step();
  EXPECT_EQ(steps, (std::vector<std::string>{"child", "child-done", "parent"}));
  result.complete(7);
  w.step();
  EXPECT_EQ(steps.back(), "value 7");
}

TEST_F(RoutineTest, StoppingOneAllAndByDeactivationOrDestruction) {
  int a = 0, b = 0;
  auto counter = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await next_frame();
    }
  };
  RoutineHandle ha = host->start_routine(counter(a));
  RoutineHandle hb = host->start_routine(counter(b));
  w.run_frames(2);
  host->stop_routine(ha);
  EXPECT_FALSE(ha.running());
  EXPECT_TRUE(hb.running());
  w.run_frames(2);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);

  // Deactivating the object ends its routines; they do not come back.
  host->game_object()->set_active(false);
  EXPECT_FALSE(hb.running());
  host->game_object()->set_active(true);
  w.run_frames(2);
  EXPECT_EQ(b, 5);

  // Disabling the component alone does not stop them.
  RoutineHandle hc = host->start_routine(counter(a));
  host->set_enabled(false);
  w.run_frames(2);
  EXPECT_TRUE(hc.running());
  host->stop_all_routines();
  EXPECT_FALSE(hc.running());

  // Destruction ends them; starting on an inactive object is refused.
  RoutineHandle hd = host->start_routine(counter(b));
  w.destroy(host->game_object());
  w.step();
  EXPECT_FALSE(hd.running());
  auto* off = w.create_object("Off");
  off->set_active(false);
  auto* h2 = off->add_component<Host>();
  EXPECT_FALSE(h2->start_routine(counter(a)).running());
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
  int n = 0;
  auto self_stop = [&]() -> Routine {
    ++n;
    host->stop_all_routines();
    co_await next_frame();
    ++n;
  };
  host->start_routine(self_stop());
  w.run_frames(3);
  EXPECT_EQ(n, 1);
}

// Routines resume in the order they were started, whatever each waits on, and
// one started during a frame joins the end of that order.
TEST_F(RoutineTest, ResumeOrderFollowsStartOrderAcrossWaitKinds) {
  std::string log;
  bool go = false;
  RoutineHandle hb;
  auto each_frame = [&](char tag) -> Routine {
    for (;;) {
      log += tag;
      co_await next_frame();
    }
  };
  auto timed = [&](char tag) -> Routine {
    for (;;) {
      log += tag;
      co_await seconds(0);
      log += tag;
      co_await next_frame();
    }
  };
  auto waits_for_go = [&](char tag) -> Routine {
    for (;;) {
      co_await until([p = &go] { return *p; });
      go = false;
      log += tag;
    }
  };
  auto inner = [&]() -> Routine {
    log += 'e';
    co_await next_frame();
  };
  auto nested = [&](char tag) -> Routine {
    for (;;) {
      co_await inner();
      log += tag;
    }
  };
  auto stopper = [&](char tag) -> Routine {
    for (;;) {
      log += tag;
      if (w.time().frame_count() == 3) host->stop_routine(hb);
      co_await next_frame();
    }
  };
  auto starter = [&](char tag) -> Routine {
    for (;;) {
      log += tag;
      go = true;
      if (w.time().frame_count() == 2) host->start_routine(each_frame('F'));
      co_await next_frame();
    }
  };
  host->start_routine(stopper('A'));
  hb = host->start_routine(timed('B'));
  host->start_routine(waits_for_go('D'));
  host->start_routine(starter('C'));
  host->start_routine(nested('E'));
  std::vector<std::string> per_frame{log};
  for (int i = 0; i < 4; ++i) {
    log.clear();
    w.step();
    per_frame.push_back(log);
  }
  // Frame 0 runs each to its first wait. The condition waiter comes before
  // the routine that sets its flag, so it sees the flag a frame later.
  EXPECT_EQ(per_frame, (std::vector<std::string>{"ABCe", "ABDCEe", "ABDCFEe", "ADCEeF", "ADCEeF"}));
}

// An unload takes the scene's trees one at a time: each tree's routines stop
// as it goes, before its hooks run, while the trees still to go keep theirs;
// none of them runs again.
TEST_F(RoutineTest, UnloadStopsEachTreesRoutinesAsThatTreeGoes) {
  Scene& level = w.create_scene("Level");
  GameObject* first = w.create_object("First", &level);
  auto* a = first->add_component<Watch>();
  auto* kid = w.create_object("Kid", first)->add_component<Watch>();
  auto* b = w.create_object("Second", &level)->add_component<Watch>();
  int na = 0, nk = 0, nb = 0, nhost = 0;
  RoutineHandle ha = a->start_routine(count_frames(na));
  RoutineHandle ha2 = a->start_routine(count_frames(na));
  RoutineHandle hk = kid->start_routine(count_frames(nk));
  RoutineHandle hb = b->start_routine(count_frames(nb));
  RoutineHandle hhost = host->start_routine(count_frames(nhost));
  w.run_frames(2);
  std::vector<std::string> seen;
  auto running = [&] {
    std::string r;
    for (auto* h : {&ha, &ha2, &hk, &hb}) r += h->running() ? '1' : '0';
    return r;
  };
  b->disabled = [&] { seen.push_back("Second:" + running()); };
  a->disabled = [&] { seen.push_back("First:" + running()); };
  kid->disabled = [&] { seen.push_back("Kid:" + running()); };
  w.unload_scene(level);  // outside a frame: at once, last root first
  EXPECT_EQ(seen, (std::vector<std::string>{"Second:1110", "First:0000", "Kid:0000"}));
  EXPECT_EQ((std::vector<int>{na, nk, nb}), (std::vector<int>{6, 3, 3}));
  w.run_frames(3);
  EXPECT_EQ((std::vector<int>{na, nk, nb}), (std::vector<int>{6, 3, 3}));
  EXPECT_EQ(nhost, 6);
  EXPECT_TRUE(hhost.running());
  EXPECT_EQ(w.routines().count(), 1u);
}
