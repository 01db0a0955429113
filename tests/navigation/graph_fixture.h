/*
 * Sets up a world with one graph object and its point system before each test, lets the test add
 * and connect points through the helpers, and gathers log lines in one capture for the whole test.
 */
#pragma once
// A small world with one point system and helpers to lay out way-points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/point_system.h"
#include "platform/engine/world.h"
#include "../support/log_capture.h"

namespace navtest {

class GraphTest : public ::testing::Test {
 protected:
  GraphTest() {
    root = w.create_object("Graph");
    sys = root->add_component<lantern::PointSystem>();
  }

  lantern::MapPoint* point(const std::string& name, float x, float y, lantern::GameObject* parent = nullptr,
                           bool listed = true) {
    auto* o = w.create_object(name, parent ? parent : root);
    o->set_position({x, y, 0});
    auto* p = o->add_component<lantern::MapPoint>();
    // An unlisted point still exists in the scene and can be connected, but it is not in the
    // system's list.
    if (listed) sys->AddPoint(p);
    return p;
  }
  // Add connects one way, so a two-way passage takes both calls.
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
  // Has to stand before errors and infos, which refer into it: members are initialised in the
  // order of declaration.
  lantern::testing::LogCapture captured;
  const std::vector<std::string>& errors = captured.of(lantern::LogType::Error);
  const std::vector<std::string>& infos = captured.of(lantern::LogType::Info);
};

}  // namespace navtest
