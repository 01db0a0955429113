// The generic event components designers place on scene objects.
#include <gtest/gtest.h>

#include "core/event_components.h"
#include "events_fixture.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/services/device_clock.h"
#include "platform/services/device_platform.h"

namespace lantern::testing {

using Journal = std::vector<std::string>;

class EventComponents : public EventsFixture {
 protected:
  void SetUp() override {
    EventsFixture::SetUp();
    // A fixed frame of 0.1 s makes the times of raises predictable: a wait of 0.5 s ends on the
    // fifth frame.
    world.set_clock(std::make_unique<SimulatedClock>(0.1));
    level = &world.create_scene("Level");
  }
  void TearDown() override {
    // The platform and date overrides live outside the world, so without these resets they would
    // carry over into later tests.
    set_device_platform(std::nullopt);
    device_clock::set_today(std::nullopt);
    EventsFixture::TearDown();
  }
  // Adds a component whose fields `setup` fills before its hooks run.
  template <class T, class F>
  T* place(F&& setup, const std::string& name = "Object") {
    GameObject* o = world.create_object(name, level);
    // Hooks wait while construction is open. Without this bracket they would run before `setup`
    // had filled the fields, and tests of awake and enable would see defaults.
    world.begin_construction();
    T* c = o->add_component<T>();
    setup(*c);
    world.end_construction();
    return c;
  }
  template <class T>
  T* place() {
    return place<T>([](T&) {});
  }
  // Records the scaled time of each raise.
  std::vector<double>& timed(Event& e) {
    // Each vector sits behind its own unique_ptr, so the reference returned here, which the
    // listener also holds, stays valid when times_ grows.
    auto& out = *times_.emplace_back(std::make_unique<std::vector<double>>());
    e.add_listener([this, &out] { out.push_back(world.time().time()); });
    return out;
  }
  // Looks the operation up by name and calls it as a designer call would, so it also checks that
  // the name is registered. The assertion returns from this helper only; the calling test goes on.
  static void call(Object& o, const std::string& op, const Argument& a = Argument::none()) {
    const OperationInfo* info = o.type().op(op);
    ASSERT_NE(info, nullptr) << op;
    info->call(o, a);
  }
  Scene* level = nullptr;

 private:
  std::vector<std::unique_ptr<std::vector<double>>> times_;
};

TEST_F(EventComponents, InitEventRaisesOnlyWhatTheDesignerBound) {
  struct Case {
    bool bind_awake, bind_start, bind_init;
    Journal first_frame, after_reenable;
  };
  // In the first row awake and init come with the placing and start with the first step. Enabling
  // the component again brings back init alone, since awake and start happen once.
  const Case cases[] = {
      {true, true, true, {"awake", "init", "start"}, {"init"}},
      {false, true, false, {"start"}, {}},
      {false, false, true, {"init"}, {"init"}},
      {false, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    journal().clear();
    int runtime_calls = 0;
    auto* e = place<InitEvent>([&](InitEvent& ie) {
      if (c.bind_awake) bind(ie.onAwake, "awake");
      if (c.bind_start) bind(ie.onStart, "start");
      if (c.bind_init) bind(ie.onInit, "init");
      // One code listener goes on each event, bound or not, so the count equals the number of
      // events that really fired.
      for (Event* ev : {&ie.onAwake, &ie.onStart, &ie.onInit}) ev->add_listener([&] { ++runtime_calls; });
    });
    world.step();
    EXPECT_EQ(journal(), c.first_frame);
    // Code listeners come along only where a designer call made the event fire.
    EXPECT_EQ(runtime_calls, static_cast<int>(c.first_frame.size()));
    journal().clear();
    // Switching off and on within one frame makes a single new enabling, so a bound init is
    // expected once.
    e->set_enabled(false);
    e->set_enabled(true);
    world.step();
    EXPECT_EQ(journal(), c.after_reenable);
  }
}

// The bound component is disabled through its object and the unbound one directly. The latter has
// a code listener, but without a designer call its event is not raised.
TEST_F(EventComponents, OnDisableEventNeedsABoundListener) {
  auto* bound = place<OnDisableEvent>([&](OnDisableEvent& d) { bind(d.onDisable, "bound"); });
  int runtime = 0;
  auto* unbound = place<OnDisableEvent>([&](OnDisableEvent& d) { d.onDisable.add_listener([&] { ++runtime; }); });
  bound->game_object()->set_active(false);
  unbound->set_enabled(false);
  EXPECT_EQ(journal(), Journal{"bound"});
  EXPECT_EQ(runtime, 0);
}

TEST_F(EventComponents, DelayEventWaitsScaledTimeAndEachCallWaitsOnItsOwn) {
  auto* d = place<DelayEvent>();
  auto& raised = timed(d->delayEvent);
  // Both waits start in the same frame and neither replaces the other. They end at 0.2 and 0.5 s,
  // so the later call is raised first.
  call(*d, "SetEvent", Argument::of(0.5f));
  d->SetEvent(0.2f);
  world.run_seconds(1.0);
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_NEAR(raised[0], 0.2, 1e-6);
  EXPECT_NEAR(raised[1], 0.5, 1e-6);

  // Half speed: half a second of game time takes a whole second of frames.
  world.time().set_time_scale(0.5f);
  // At half speed a frame of 0.1 s adds 0.05 s of game time. The wait of 0.5 s therefore takes ten
  // frames, which is 1.0 s of unscaled time.
  const double real_start = world.time().unscaled_time();
  d->SetEvent(0.5f);
  while (raised.size() < 3 && world.time().frame_count() < 1000) world.step();
  EXPECT_NEAR(world.time().unscaled_time() - real_start, 1.0, 1e-6);
}

TEST_F(EventComponents, DelayEventRandomDrawsBetweenTheBoundsInEitherOrder) {
  auto* d = place<DelayEventRandom>([](DelayEventRandom& r) {
    r.randomFromTime = 3;  // reversed on purpose
    r.randomToTime = 1;
  });
  auto& raised = timed(d->delayEvent);
  for (int i = 0; i < 20; ++i) call(*d, "SetEventRandom");
  // The longest possible wait is 3 s and ends by 3.1 s at the latest, so 3.2 s is enough for all
  // twenty.
  world.run_seconds(3.2);
  ASSERT_EQ(raised.size(), 20u);
  for (double t : raised) {
    EXPECT_GE(t, 1.0 - 1e-6);
    EXPECT_LE(t, 3.1 + 1e-6);  // a wait ends on the first frame at or after its time
  }
  // Raises are noted in time order, so last minus first is the spread of the draws. With frames of
  // 0.1 s, any value above 0.05 means at least two different frames.
  EXPECT_GT(raised.back() - raised.front(), 0.05);  // drawn, not fixed
}

TEST_F(EventComponents, SetEventRaisesTheGivenChannel) {
  registered("AppearScreen");
  registry_object(*level);
  listener(*level, channel("AppearScreen"), "appeared");
  auto* s = place<SetEvent>();
  // The operation takes a plain Asset pointer, so the channel is passed as its base type. It is
  // one more copy, and the raise still finds the listener through the registry.
  call(*s, "EventInvoke", Argument::of(std::shared_ptr<Asset>(channel("AppearScreen"))));
  EXPECT_EQ(journal(), Journal{"appeared"});
  captured.clear();
  // A null asset is answered with one warning and raises nothing.
  call(*s, "EventInvoke", Argument::of(std::shared_ptr<Asset>()));
  EXPECT_EQ(logs_of(LogType::Warning).size(), 1u);
}

TEST_F(EventComponents, SimpleEventsAndClassicEventRaiseTheirEvents) {
  auto* simple = place<SimpleEvent>([&](SimpleEvent& s) { bind(s._Events, "simple"); });
  auto* anim = place<SimpleEventAnimation>([&](SimpleEventAnimation& s) { bind(s._Events, "anim"); });
  // ClassicEvent is no component: it is made on the stack without an object or a world, and its
  // operation is still found by name.
  ClassicEvent classic;
  bind(classic.listeners, "classic");
  call(*simple, "Run");
  // The number passed along does not change what is raised.
  call(*anim, "RunEvent", Argument::of(7));
  call(classic, "Invoke");
  EXPECT_EQ(journal(), (Journal{"simple", "anim", "classic"}));
}

TEST_F(EventComponents, TriggerEventsReactToObjectsNamedLikeTheTarget) {
  // The fixture's frame of 0.1 s would fit several physics steps, and enter and stay could then
  // not be told apart by frame.
  world.set_clock(std::make_unique<SimulatedClock>(0.02));  // one physics step a frame
  // A kinematic walker, moved by code as the character is.
  auto walker = [&](const std::string& name, Vec3 at) {
    GameObject* o = world.create_object(name, level);
    o->set_position(at);
    o->add_component<BoxCollider2D>()->set_size({1, 1});
    o->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
    return o;
  };
  // All three start clear of the zone, so no contact exists until the test moves one of them in.
  GameObject* player = walker("Player", {10, 0, 0});
  GameObject* namesake = walker("Player", {20, 0, 0});
  GameObject* crate = walker("Crate", {-10, 0, 0});
  auto* zone = place<TriggerEvents>(
      [&](TriggerEvents& te) {
        // The collider is added while construction is still open, so it is in place when the
        // zone's hooks first run.
        te.game_object()->add_component<BoxCollider2D>()->set_trigger(true);
        te.game_object()->get_component<BoxCollider2D>()->set_size({2, 2});
        // The handle points at one player, but what is compared is its name, as the namesake shows
        // further down.
        te._Target.reset(player);
        bind(te._Enter, "enter");
        bind(te._Stay, "stay");
        bind(te._Exit, "exit");
      },
      "Zone");
  // Waits for physics steps and not frames, so a frame that runs no step does not upset the count.
  auto steps = [&](int n) {
    const auto target = world.time().physics_step_count() + n;
    while (world.time().physics_step_count() < target) world.step();
  };

  crate->set_position({0, 0, 0});
  steps(2);
  EXPECT_TRUE(journal().empty());  // contacts with other objects are not heard
  crate->set_position({-10, 0, 0});
  // At x 0.5 the player's box of one unit overlaps the zone's box of two. The first step raises
  // enter and the second stay; moving away raises exit in the one step after.
  player->set_position({0.5f, 0, 0});
  steps(2);
  player->set_position({10, 0, 0});
  steps(1);
  EXPECT_EQ(journal(), (Journal{"enter", "stay", "exit"}));

  journal().clear();
  namesake->set_position({0, 0, 0});  // the same name is enough
  steps(1);
  EXPECT_EQ(journal(), Journal{"enter"});

  world.destroy(player);  // at the end of the frame: its steps still hear the namesake
  // This step may still hear the namesake, so the journal is cleared after it. The next step must
  // be silent although the namesake is still inside.
  steps(1);
  journal().clear();
  steps(1);
  zone->on_trigger_stay(namesake->get_component<BoxCollider2D>());  // no target left: nothing matches
  // A null collider has to be accepted too.
  zone->on_trigger_enter(nullptr);
  EXPECT_TRUE(journal().empty());
}

TEST_F(EventComponents, PlatformEventRaisesThePlatformsEvents) {
  struct Case {
    DevicePlatform platform;
    bool duplicate;
    Journal raised;
  };
  // Desktop ignores the duplicate flag. Android and iOS behave alike: the android event alone
  // without the flag, and the ios event followed by the android one with it.
  const Case cases[] = {
      {DevicePlatform::Desktop, false, {"windows"}},
      {DevicePlatform::Desktop, true, {"windows"}},
      {DevicePlatform::Android, false, {"android"}},
      {DevicePlatform::Android, true, {"ios", "android"}},
      {DevicePlatform::IOS, false, {"android"}},
      {DevicePlatform::IOS, true, {"ios", "android"}},
  };
  for (const Case& c : cases) {
    set_device_platform(c.platform);
    // Without runOnEnable, placing the component raises nothing and RunEvent does the work. With
    // it, placing raises the events and RunEvent raises them a second time.
    for (bool on_enable : {false, true}) {
      journal().clear();
      auto* p = place<PlatformEvent>([&](PlatformEvent& pe) {
        bind(pe.windowsEvent, "windows");
        bind(pe.androidEvent, "android");
        bind(pe.iOsEvent, "ios");
        pe.dublicateAndroidToIos = c.duplicate;
        pe.runOnEnable = on_enable;
      });
      EXPECT_EQ(journal(), on_enable ? c.raised : Journal{}) << static_cast<int>(c.platform) << c.duplicate;
      journal().clear();
      call(*p, "RunEvent");
      EXPECT_EQ(journal(), c.raised);
    }
  }
}

TEST(DataRangeEvent, DateRangesAreInclusiveAndMayRunOverTheNewYear) {
  struct Case {
    DateRange range;
    int day, month;
    bool in;
  };
  // The numbers are start day, start month, end day, end month, so winter runs from 20 December to
  // 10 January. The other three stay within one year, one_day with equal ends and june inside a
  // single month.
  const DateRange winter{20, 12, 10, 1}, one_day{5, 3, 5, 3}, spring{10, 2, 20, 4}, june{1, 6, 15, 6};
  // The day number counts only in the first and last month of a range: 1 March is inside spring
  // although 1 is below its start day of 10. For winter, 31 December and 5 January are inside,
  // while 15 June is not.
  const Case cases[] = {
      {winter, 31, 12, true}, {winter, 5, 1, true},   {winter, 15, 1, false}, {winter, 20, 12, true},
      {winter, 19, 12, false}, {winter, 10, 1, true}, {winter, 11, 1, false}, {winter, 15, 6, false},
      {winter, 1, 1, true},
      {one_day, 5, 3, true},  {one_day, 4, 3, false}, {one_day, 6, 3, false}, {one_day, 5, 4, false},
      {spring, 10, 2, true},  {spring, 9, 2, false},  {spring, 1, 3, true},   {spring, 20, 4, true},
      {spring, 21, 4, false}, {spring, 15, 1, false}, {spring, 15, 5, false},
      {june, 1, 6, true},     {june, 15, 6, true},    {june, 16, 6, false},   {june, 10, 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataRangeEvent::IsDateInRange(c.day, c.month, c.range), c.in)
        << c.day << "." << c.month << " in " << c.range.startDay << "." << c.range.startMonth << "-"
        << c.range.endDay << "." << c.range.endMonth;
  }
}

TEST_F(EventComponents, DataRangeEventChecksTheDeviceDateOnEachEnabling) {
  device_clock::set_today(device_clock::LocalDate{2026, 12, 31});
  auto* d = place<DataRangeEvent>([&](DataRangeEvent& e) {
    e.dateRange = DateRange{20, 12, 10, 1};
    bind(e.dateMatchEvent, "festive");
  });
  EXPECT_EQ(journal(), Journal{"festive"});
  // Changing the date raises nothing by itself; the check comes with the next enabling. 15 January
  // is past the end of the range and adds no entry, while 5 January below adds the second.
  device_clock::set_today(device_clock::LocalDate{2027, 1, 15});
  d->set_enabled(false);
  d->set_enabled(true);
  EXPECT_EQ(journal(), Journal{"festive"});
  device_clock::set_today(device_clock::LocalDate{2027, 1, 5});
  d->set_enabled(false);
  d->set_enabled(true);
  EXPECT_EQ(journal(), (Journal{"festive", "festive"}));
}

TEST(DeviceClock, ReadsTheLocalDateUnlessFixed) {
  const device_clock::LocalDate now = device_clock::today();
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  // A fixed floor, so a machine whose clock is set before 2024 fails here.
  EXPECT_GE(now.year, 2024);
  device_clock::set_today(device_clock::LocalDate{2030, 2, 28});
  EXPECT_EQ(device_clock::today().day, 28);
  // This test has no fixture to undo the override, so it does so itself.
  device_clock::set_today(std::nullopt);
  // Just the year is compared, because the day could turn between the two readings.
  EXPECT_EQ(device_clock::today().year, now.year);
}

TEST_F(EventComponents, WaitingEventWithNoWaitSucceedsInTheFirstFrame) {
  auto* w = place<WaitingEvent>([&](WaitingEvent& e) {
    bind(e._SuccessEvent, "success");
    bind(e._FailEvent, "fail");
  });
  // With no wait time set, success is raised inside the call itself, before any step.
  call(*w, "StartWaiting");
  EXPECT_EQ(journal(), Journal{"success"});
  EXPECT_EQ(logs, (std::vector<LogLine>{{LogType::Info, "SuccessEvent Waiting"}}));
  // Two more seconds show that the finished wait does not raise again.
  world.run_seconds(2);
  EXPECT_EQ(journal(), Journal{"success"});
}

// A check that has not yet come true does not count as a failure. The wait time starts running
// once it does.
TEST_F(EventComponents, WaitingEventHoldsWhileTheCheckKeepsTrue) {
  auto* w = place<WaitingEvent>([&](WaitingEvent& e) { e._WaitTime = 1; });
  auto& success = timed(w->_SuccessEvent);
  auto& fail = timed(w->_FailEvent);
  // The check comes true at 0.5 s and stays so: success one second later.
  w->StartWaiting([&] { return world.time().time() >= 0.5 - 1e-9; });
  world.run_seconds(3);
  ASSERT_EQ(success.size(), 1u);
  // 0.5 s until the check comes true plus 1 s of holding. The tolerance covers rounding in the
  // summed frames of 0.1 s.
  EXPECT_NEAR(success[0], 1.5, 1e-6);
  EXPECT_TRUE(fail.empty());
}

TEST_F(EventComponents, WaitingEventFailsHalfASecondAfterTheCheckTurnsFalse) {
  auto* w = place<WaitingEvent>([&](WaitingEvent& e) { e._WaitTime = 1; });
  auto& success = timed(w->_SuccessEvent);
  auto& fail = timed(w->_FailEvent);
  bool holding = true;
  w->StartWaiting([&] { return holding; });
  world.run_seconds(0.3);
  holding = false;
  world.run_seconds(2);
  ASSERT_EQ(fail.size(), 1u);
  // The check was still true at 0.3 s, the frame at 0.4 s finds it false, and the failure follows
  // half a second later, at 0.9 s.
  EXPECT_NEAR(fail[0], 0.4 + 0.5, 1e-6);  // noticed on the next frame's check
  EXPECT_TRUE(success.empty());
}

TEST_F(EventComponents, StartingAWaitStopsTheRunningOne) {
  auto* w = place<WaitingEvent>([&](WaitingEvent& e) { e._WaitTime = 1; });
  auto& success = timed(w->_SuccessEvent);
  w->StartWaiting();
  world.run_seconds(0.6);
  w->StartWaiting();
  world.run_seconds(3);
  ASSERT_EQ(success.size(), 1u);
  // The second start at 0.6 s begins a full second anew, hence 1.6 s. Had the first wait gone on,
  // there would be another raise at 1.0 s.
  EXPECT_NEAR(success[0], 1.6, 1e-6);
}

TEST_F(EventComponents, WaitingEventCanRestartFromItsOwnFailure) {
  auto* w = place<WaitingEvent>([&](WaitingEvent& e) { e._WaitTime = 0.5f; });
  bool holding = false;
  int fails = 0;
  // The new wait starts inside the raise of the old one's failure, so anything the component reset
  // after that raise would hit the new wait.
  w->_FailEvent.add_listener([&] {
    ++fails;
    w->StartWaiting([&] { return holding; });
  });
  auto& success = timed(w->_SuccessEvent);
  int checks = 0;
  w->StartWaiting([&] { return ++checks == 1; });  // true once, then false: fails
  world.run_seconds(1);
  // The restarted wait has a check that has not been true yet, so it keeps waiting and does not
  // fail a second time.
  EXPECT_EQ(fails, 1);
  holding = true;
  // Now the check holds, and the wait of 0.5 s fits into this second with room to spare.
  world.run_seconds(1);
  EXPECT_EQ(success.size(), 1u);
}

TEST_F(EventComponents, WaitForObjectsEnabledComparesOwnActiveFlagsEachFrame) {
  int empty_raises = 0;
  // This one lists no objects, so nothing can contradict its condition and it raises on every
  // frame.
  place<WaitForObjectsEnabled>([&](WaitForObjectsEnabled& w) { w._Event.add_listener([&] { ++empty_raises; }); });
  GameObject* parent = world.create_object("Parent", level);
  GameObject* lamp = world.create_object("Lamp", parent);
  GameObject* door = world.create_object("Door", level);
  int raises = 0;
  place<WaitForObjectsEnabled>([&](WaitForObjectsEnabled& w) {
    w._TargetObjects = {Handle<GameObject>(lamp), Handle<GameObject>(door)};
    // States pair with objects by position: the lamp must be active and the door inactive.
    w._TargetState = {true, false};
    w._Event.add_listener([&] { ++raises; });
  });
  // The door is still active here, so one of the two pairs does not match.
  world.run_frames(2);
  EXPECT_EQ(raises, 0);
  door->set_active(false);
  parent->set_active(false);  // the lamp's own flag still says active
  world.run_frames(3);
  // The event repeats on each frame the states match, so three frames give three raises.
  EXPECT_EQ(raises, 3);
  door->set_active(true);
  world.run_frames(2);
  EXPECT_EQ(raises, 3);
  // The component without objects ran through all frames of the test: 2 + 3 + 2 = 7.
  EXPECT_EQ(empty_raises, 7);
}

TEST_F(EventComponents, WaitForObjectsEnabledWithUnpairedStatesNeverRaises) {
  GameObject* lamp = world.create_object("Lamp", level);
  int raises = 0;
  place<WaitForObjectsEnabled>([&](WaitForObjectsEnabled& w) {
    // One object is listed and no state for it, so the two lists differ in length.
    w._TargetObjects = {Handle<GameObject>(lamp)};
    w._Event.add_listener([&] { ++raises; });
  });
  world.run_frames(3);
  EXPECT_EQ(raises, 0);
  // The mismatch is reported once, not on each of the three frames.
  EXPECT_EQ(logs_of(LogType::Error).size(), 1u);
}

TEST_F(EventComponents, StartObjectInitActivatesThenDeactivates) {
  GameObject* a = world.create_object("A", level);
  GameObject* both = world.create_object("Both", level);
  GameObject* off = world.create_object("Off", level);
  GameObject* gone = world.create_object("Gone", level);
  a->set_active(false);
  both->set_active(false);
  auto* s = place<StartObjectInit>([&](StartObjectInit& si) {
    // The list also holds an object that is destroyed before the call and an empty handle; both
    // must be passed over without stopping the rest.
    si.Active = {Handle<GameObject>(a), Handle<GameObject>(gone), Handle<GameObject>(both), {}};
    // "Both" stands in the two lists. Off is applied after Active, so it ends up inactive.
    si.Off = {Handle<GameObject>(both), Handle<GameObject>(off)};
  });
  // The step completes the destruction, so the handle in the Active list is already dead when
  // SetObject runs.
  world.destroy(gone);
  world.step();
  call(*s, "SetObject");
  EXPECT_TRUE(a->active_self());
  EXPECT_FALSE(both->active_self());
  EXPECT_FALSE(off->active_self());
  auto* empty = place<StartObjectInit>();
  call(*empty, "SetObject");  // both lists absent: nothing to do
}

}  // namespace lantern::testing
