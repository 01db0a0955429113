#pragma once
// A world with an "Events" folder of the test's choosing, a captured log and
// a probe component whose designer operation writes into a journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/event_channels.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "../support/log_capture.h"
#include "platform/store/log.h"

namespace lantern::testing {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class EventsProbe : public Component {
  LANTERN_TYPE(EventsProbe, Component)

 public:
  void Hit(std::string label) { journal().push_back(std::move(label)); }
};

using LogLine = LogCapture::Line;

class EventsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    EventInstance::set_folder_loader(world, [this](std::string_view folder) {
      ++folder_loads;
      return folder == "Events" ? events_folder : std::vector<std::shared_ptr<Asset>>{};
    });
    probe_object_ = world.create_object("Probe", &world.persistent_scene());
    probe_object_->add_component<EventsProbe>();
  }

  static std::shared_ptr<GameEvent> channel(const std::string& name) {
    auto c = std::make_shared<GameEvent>();
    c->set_name(name);
    return c;
  }
  // Puts a channel into the "Events" folder.
  std::shared_ptr<GameEvent> registered(const std::string& name) {
    auto c = channel(name);
    events_folder.push_back(c);
    return c;
  }
  // A designer call that writes `label` into the journal.
  PersistentCall hit(const std::string& label) const {
    PersistentCall c;
    c.target.reset(probe_object_);
    c.component = "EventsProbe";
    c.operation = "Hit";
    c.argument = Argument::of(label);
    return c;
  }
  void bind(Event& e, const std::string& label) const { e.add_persistent_call(hit(label)); }

  GameObject* registry_object(Scene& scene) {
    GameObject* o = world.create_object("Events", &scene);
    o->add_component<EventInstance>();
    return o;
  }
  GameEventListener* listener(Scene& scene, std::shared_ptr<GameEvent> c, const std::string& label) {
    GameObject* o = world.create_object("Listener " + label, &scene);
    world.begin_construction();  // fields are set before the hooks run, as in a scene load
    auto* l = o->add_component<GameEventListener>();
    l->gameEvent = std::move(c);
    bind(l->response, label);
    world.end_construction();
    return l;
  }
  std::vector<LogLine> logs_of(LogType type) const {
    std::vector<LogLine> out;
    for (const auto& l : logs)
      if (l.type == type) out.push_back(l);
    return out;
  }

  LogCapture captured;
  const std::vector<LogLine>& logs = captured.lines();
  World world;
  std::vector<std::shared_ptr<Asset>> events_folder;
  int folder_loads = 0;

 private:
  GameObject* probe_object_ = nullptr;
};

}  // namespace lantern::testing
