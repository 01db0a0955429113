// Channels raised by name through the registry, the listener component and
// the callback lists behind both.
#include <gtest/gtest.h>

#include "events_fixture.h"

namespace lantern::testing {

LANTERN_REGISTER(EventsProbe) { t.op("Hit", &EventsProbe::Hit); }

using Journal = std::vector<std::string>;

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class EventChannels : public EventsFixture {};

TEST_F(EventChannels, RaisingBeforeAnyRegistryExistsDoesNothing) {
  auto touch_on = registered("TouchOn");
  int calls = 0;
  // A null receiver is allowed: the callback then belongs to no object.
  touch_on->listeners.add(nullptr, "count", [&] { ++calls; });
  touch_on->Invoke();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(EventInstance::Instance(), nullptr);
  // Raising must not create a registry or load the events folder as a side effect.
  EXPECT_EQ(folder_loads, 0);

  // Once a registry exists the same asset is the registered one and is heard.
  registry_object(world.create_scene("Start"));
  touch_on->Invoke();
  EXPECT_EQ(calls, 1);
}

TEST_F(EventChannels, CopiesInDifferentScenesReachTheSameListeners) {
  // registered() gives the asset that the registry will find, while channel() gives a separate
  // copy with the same name, as a scene would hold.
  auto canonical = registered("TouchOn");
  Scene& start = world.create_scene("Start");
  GameObject* reg = registry_object(start);
  listener(start, channel("TouchOn"), "start");
  Scene& level = world.create_scene("Level 3");
  listener(level, channel("TouchOn"), "level");

  // Registrations sit on the registered channel, not on the scene copies.
  EXPECT_EQ(canonical->listeners.size(), 2u);
  // The object was made in Start but now sits in the persistent scene, which is why unloading
  // Start does not take it away.
  EXPECT_EQ(reg->scene(), &world.persistent_scene());
  EXPECT_EQ(EventInstance::Instance()->listevent, std::vector<std::shared_ptr<GameEvent>>{canonical});

  channel("TouchOn")->Invoke();  // yet another copy
  // Listeners are called in the order they subscribed, whichever scene they are in.
  EXPECT_EQ(journal(), (Journal{"start", "level"}));
  journal().clear();
  // Raising by enum value ends at the same registered channel as raising through a copy.
  EventInstance::Instance()->ScriptInvoke(EventName::TouchOn);
  EXPECT_EQ(journal(), (Journal{"start", "level"}));
}

TEST_F(EventChannels, ListenerOfAnUnregisteredChannelHearsNothing) {
  registry_object(world.create_scene("Start"));
  auto custom = channel("Custom");
  listener(world.create_scene("Level"), custom, "custom");
  EXPECT_EQ(logs, (std::vector<LogLine>{{LogType::Warning, "Game Event with name 'Custom' not found."}}));
  EXPECT_EQ(custom->listeners.size(), 1u);  // subscribed to its own asset
  // The listener does sit in this asset's own list, yet the raise does not reach it: Invoke goes
  // by the name in the registry, and "Custom" is not there.
  custom->Invoke();
  EXPECT_TRUE(journal().empty());
}

TEST_F(EventChannels, DuplicateChannelsReportOnceAndTheFirstWins) {
  auto first = registered("TimeLineEnd");
  auto second = registered("TimeLineEnd");
  registry_object(world.create_scene("Start"));
  EXPECT_EQ(logs, (std::vector<LogLine>{{LogType::Error, "Game Event with name 'TimeLineEnd' already exists."}}));
  // The listener is given the second asset but subscribes to the first, which holds the name in
  // the registry. Raising the second is redirected in the same way, so the response is still
  // heard.
  listener(world.create_scene("Level"), second, "heard");
  EXPECT_EQ(first->listeners.size(), 1u);
  EXPECT_EQ(second->listeners.size(), 0u);
  second->Invoke();
  EXPECT_EQ(journal(), Journal{"heard"});
}

TEST_F(EventChannels, ScriptInvokeOfAMissingChannelWarnsThenErrsAndCallsNobody) {
  registered("TouchOn");
  Scene& start = world.create_scene("Start");
  registry_object(start);
  listener(start, channel("TouchOn"), "touch");
  // Cleared so that the comparison below need not list anything logged during the set-up.
  captured.clear();
  EventInstance::Instance()->ScriptInvoke(EventName::ShowAdsDisclamer);
  EXPECT_EQ(logs, (std::vector<LogLine>{{LogType::Warning, "Game Event with name 'ShowAdsDisclamer' not found."},
                                        {LogType::Error, "Event ShowAdsDisclamer not found by script Invoke"}}));
  EXPECT_TRUE(journal().empty());
}

TEST_F(EventChannels, EveryEventNameHasItsContentAsset) {
  // The walk covers the whole enum, so a name added without its JSON file fails here and is
  // printed.
  for (int i = 0; i < kEventNameCount; ++i) {
    const std::string name = event_name(static_cast<EventName>(i));
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(LANTERN_SOURCE_DIR) / "content/demo/Resources/Events" / (name + ".json")))
        << name;
  }
  EXPECT_STREQ(event_name(static_cast<EventName>(kEventNameCount)), "");
}

TEST_F(EventChannels, RegistryIsFilledOnceAndASecondRegistryDestroysItsObject) {
  registered("TouchOn");
  Scene& start = world.create_scene("Start");
  GameObject* first = registry_object(start);
  Scene& level = world.create_scene("Level");
  GameObject* second = registry_object(level);
  // A handle can still be asked about an object after its destruction, which the raw pointer
  // cannot.
  Handle<GameObject> second_handle(second);
  // The surplus object goes away with the frame, so a step has to pass before the handle reads as
  // empty.
  world.step();
  EXPECT_FALSE(second_handle);
  EXPECT_EQ(EventInstance::Instance(), first->get_component<EventInstance>());
  // The second registry must give way without loading the folder again.
  EXPECT_EQ(folder_loads, 1);
  // Both scenes are unloaded, including the one the first registry was made in.
  world.unload_scene(level);
  world.unload_scene(start);
  EXPECT_EQ(EventInstance::Instance(), first->get_component<EventInstance>());  // survives scene switches
}

TEST_F(EventChannels, ListenerMadeBeforeTheRegistryInOneSceneLoadFindsIt) {
  auto canonical = registered("OnPlayerIniter");
  Scene& start = world.create_scene("Start");
  // Hooks are held back until end_construction, as in a scene load, so the listener is enabled
  // while the registry's object exists but is not awake.
  world.begin_construction();
  GameObject* lo = world.create_object("Listener", &start);
  auto* l = lo->add_component<GameEventListener>();
  l->gameEvent = channel("OnPlayerIniter");
  bind(l->response, "placed");
  registry_object(start);  // not yet awake when the listener is enabled
  world.end_construction();
  // `gameEvent` keeps the copy that was assigned; `_gameEvent` holds the registered channel it was
  // resolved to.
  EXPECT_EQ(l->_gameEvent, canonical);
  // The listener and the registry itself both need the events, but the folder is read once.
  EXPECT_EQ(folder_loads, 1);
  EventInstance::Instance()->ScriptInvoke(EventName::OnPlayerIniter);
  EXPECT_EQ(journal(), Journal{"placed"});
}

TEST_F(EventChannels, ListenerUnsubscribesWhenDisabledOrDestroyedAndKeepsItsChannel) {
  auto canonical = registered("TouchOff");
  registry_object(world.create_scene("Start"));
  Scene& level = world.create_scene("Level");
  GameEventListener* l = listener(level, channel("TouchOff"), "off");

  l->set_enabled(false);
  canonical->Invoke();
  EXPECT_TRUE(journal().empty());

  // Resolved once: a different registered object later does not move it.
  EventInstance::registry(world).events["TouchOff"] = channel("TouchOff");
  l->set_enabled(true);
  EXPECT_EQ(l->_gameEvent, canonical);
  // Calls the list directly. Invoke() would look the name up and find the replacement just put
  // into the registry, not this channel.
  canonical->listeners.invoke();
  EXPECT_EQ(journal(), Journal{"off"});  // once: re-enabling did not double the registration

  world.destroy(l->game_object());
  world.step();
  // Destroying the listener's object must also take its registration off the channel, or the list
  // would keep a dead entry.
  EXPECT_EQ(canonical->listeners.size(), 0u);
}

TEST_F(EventChannels, ListenerWithoutAChannelWarnsAndStaysQuiet) {
  registry_object(world.create_scene("Start"));
  GameEventListener* l = listener(world.create_scene("Level"), nullptr, "none");
  EXPECT_EQ(l->_gameEvent, nullptr);
  ASSERT_EQ(logs_of(LogType::Warning).size(), 1u);
  // Raised by hand because there is no channel to do it. The response has a bound call, yet it
  // must not run.
  l->OnEventRaised();
  EXPECT_TRUE(journal().empty());
}

TEST_F(EventChannels, ARaiseInsideARaiseNests) {
  auto a = registered("ButtonOnSceneActivate");
  auto b = registered("TouchOn");
  Scene& start = world.create_scene("Start");
  registry_object(start);
  GameEventListener* raiser = listener(start, channel("ButtonOnSceneActivate"), "a1");
  PersistentCall raise_b;
  raise_b.asset_target = channel("TouchOn");  // a designer call on a scene copy of the asset
  raise_b.operation = "Invoke";
  // This call is added behind the "a1" entry that listener() bound, so the response notes "a1"
  // first and then raises TouchOn.
  raiser->response.add_persistent_call(raise_b);
  listener(start, channel("ButtonOnSceneActivate"), "a2");
  listener(start, channel("TouchOn"), "b");
  a->Invoke();
  // The inner raise runs to its end before the outer one goes on to its next listener, so "b"
  // comes between "a1" and "a2".
  EXPECT_EQ(journal(), (Journal{"a1", "b", "a2"}));
}

TEST(CallbackList, PairsAreAddedAndRemovedOneRegistrationAtATime) {
  CallbackList list;
  Journal j;
  World w;
  Object* r = w.create_object("Receiver");
  list.add(r, "Run", [&] { j.push_back("run"); });
  list.add(r, "Run", [&] { j.push_back("run"); });
  list.add(r, "Other", [&] { j.push_back("other"); });
  list.invoke();
  EXPECT_EQ(j, (Journal{"run", "run", "other"}));
  // Receiver and name must both match, and one call removes one entry: of the two "Run"
  // registrations one stays.
  EXPECT_TRUE(list.remove(r, "Run"));
  EXPECT_FALSE(list.remove(nullptr, "Run"));  // another receiver
  j.clear();
  list.invoke();
  EXPECT_EQ(j, (Journal{"run", "other"}));
}

TEST(CallbackList, ChangesDuringARaiseAndDestroyedReceivers) {
  CallbackList list;
  Journal j;
  World w;
  GameObject* doomed = w.create_object("Doomed");
  // Changes the list while it is being walked: it removes an entry still to come and adds a new
  // one at the end.
  list.add(nullptr, "first", [&] {
    j.push_back("first");
    list.remove(nullptr, "second");
    list.add(nullptr, "late", [&] { j.push_back("late"); });
  });
  list.add(nullptr, "second", [&] { j.push_back("second"); });
  list.add(doomed, "doomed", [&] { j.push_back("doomed"); });
  w.destroy(doomed);
  w.step();
  list.invoke();
  EXPECT_EQ(j, Journal{"first"});  // removed one skipped, added one waits, dead receiver dropped
  // "first" and "late" remain; "second" was removed and the entry of the destroyed receiver was
  // dropped.
  EXPECT_EQ(list.size(), 2u);
  j.clear();
  list.invoke();
  // "first" adds another "late" during this raise as well, but that one waits in turn, so "late"
  // is heard once.
  EXPECT_EQ(j, (Journal{"first", "late"}));
}

}  // namespace lantern::testing
