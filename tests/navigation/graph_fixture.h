#pragma once
// A small world with one point system and helpers to lay out way-points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/point_system.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace navtest {

class GraphTest : public ::testing::Test {
 protected:
  GraphTest() {
    lantern::log::set_console(false);
    listener_ = lantern::log::add_listener([this](const std::string& text, const std::string&, lantern::LogType t) {
      if (t == lantern::LogType::Error) errors.push_back(text);
      else infos.push_back(text);
    });
    root = w.create_object("Graph");
    sys = root->add_component<lantern::PointSystem>();
  }
  ~GraphTest() override {
    lantern::log::remove_listener(listener_);
    lantern::log::set_console(true);
  }

  lantern::MapPoint* point(const std::string& name, float x, float y, lantern::GameObject* parent = nullptr,
                           bool listed = true) {
    auto* o = w.create_object(name, parent ? parent : root);
    o->set_position({x, y, 0});
    auto* p = o->add_component<lantern::MapPoint>();
    if (listed) sys->AddPoint(p);
    return p;
  }
  static void link(lantern::MapPoint* a, lantern::MapPoint* b) {
    a->Add(b);
    b->Add(a);
  }
  static std::string names(const lantern::PointSystem::PathPtr& path) {
    std::string s;
    for (auto& h : path->GetPoints()) s += (s.empty() ? "" : " ") + (h ? h->point_name() : std::string("null"));
    return s;
  }

  lantern::World w;
  lantern::GameObject* root = nullptr;
  lantern::PointSystem* sys = nullptr;
  std::vector<std::string> errors;
  std::vector<std::string> infos;

 private:
  int listener_ = 0;
};

}  // namespace navtest
