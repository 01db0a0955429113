// A way-point graph as level designers write it: points, facings, a tint, an
// action point, and a group that joins the graph when the level starts.
#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "../support/content_scene.h"
#include "navigation/point_system.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"

namespace lantern {
namespace {

// Writes two side assets and a scene as JSON, opens the scene in a world and lets one step start
// its components. It then checks the loaded graph by walking it and reading what its points hand
// out. The files have to be on disk before open_scene reads them.
TEST(GraphContent, LoadsAndWalksAsWritten) {
  ContentDir dir;
  dir.write("Resources/Sides/Left.json",
            R"({"type": "PlayerSide", "SideName": "Left", "_AnimName": "WalkLeft", "MoveVector": [-1, 0]})");
  dir.write("Resources/Sides/Right.json",
            R"({"type": "PlayerSide", "SideName": "Right", "_AnimName": "WalkRight", "MoveVector": [1, 0]})");
  // Each leg of the chain A, B, C, D is 2 long. D is missing from _AllPoints and sits in an
  // inactive group, so it can be reached only if the handler named in _PointsHandlers brings it
  // in.
  dir.write("scenes/Main.json", R"({"name": "Main", "index": 1, "objects": [
    {"id": "lamp", "name": "Lamp"},
    {"id": "graph", "name": "Graph", "components": [{"type": "PointSystem",
      "_AllPoints": [{"ref": "a"}, {"ref": "b"}, {"ref": "c"}],
      "_PointsHandlers": [{"ref": "group"}]}],
     "children": [
      {"id": "a", "name": "A", "transform": {"position": [0, 0]}, "components": [
        {"type": "MapPoint", "targetScale": 0.8,
         "_ConnectedPoints": [{"ref": "b"}],
         "_PreferedSides": [{"asset": "Sides/Left"}, {"asset": "Sides/Right"}],
         "_MapPointPlayerSidePairs": [{"Key": {"ref": "b"}, "Value": {"asset": "Sides/Right"}}]},
        {"type": "ColorSet", "color": "#FF000080"}]},
      {"id": "b", "name": "B", "transform": {"position": [2, 0]}, "components": [
        {"type": "ActionMapPoint", "_ConnectedPoints": [{"ref": "a"}, {"ref": "c"}],
         "_ConnectedEvents": [[], [{"target": "lamp", "call": "SetActive", "arg": false}]]}]},
      {"id": "c", "name": "C", "transform": {"position": [2, 2]}, "components": [
        {"type": "MapPoint", "_ConnectedPoints": [{"ref": "b"}, {"ref": "d"}]}]},
      {"id": "group", "name": "Cellar", "active": false, "components": [{"type": "PointsHandler"}], "children": [
        {"id": "d", "name": "D", "transform": {"position": [4, 2]}, "components": [
          {"type": "MapPoint", "_ConnectedPoints": [{"ref": "c"}]}]}]}]}]})");
  World world;
  auto content = lantern::testing::open_scene(dir.path(), world, "Main");
  ASSERT_TRUE(content);
  world.step();

  auto* sys = world.find_object_of_type<PointSystem>();
  ASSERT_TRUE(sys);
  MapPoint* a = sys->GetPointByName("A");
  MapPoint* b = sys->GetPointByName("B");
  MapPoint* d = sys->GetPointByName("D");
  ASSERT_TRUE(a && b && d);
  EXPECT_TRUE(world.find("Graph/Cellar"));  // the group joined at start and is active
  // Three points come from _AllPoints; the fourth is D from the group.
  EXPECT_EQ(sys->all_points().size(), 4u);

  auto path = sys->GetPath(a, d);
  std::vector<std::string> names;
  for (auto& h : path->GetPoints()) names.push_back(h->point_name());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
  // (0,0) to (2,0) to (2,2) to (4,2): three legs of 2.
  EXPECT_FLOAT_EQ(path->CalculateDistance(), 6.f);

  EXPECT_FLOAT_EQ(a->TargetScale(), 0.8f);
  ASSERT_TRUE(a->GetColorSet());
  // The last two hex digits of the tint are its alpha: 80 is 128 out of 255.
  EXPECT_FLOAT_EQ(a->GetColorSet()->color.a, 128.f / 255.f);
  ASSERT_TRUE(a->WalkSide().find(b));
  EXPECT_EQ((*a->WalkSide().find(b))->SideName, "Right");
  EXPECT_EQ(a->GetPlayerSide({1, 0})->AnimationName(), "WalkRight");
  // (0,1) is equally far from (-1,0) and (1,0), so the side listed first is expected.
  EXPECT_EQ(a->GetPlayerSide({0, 1})->SideName, "Left");

  auto* action = dynamic_cast<ActionMapPoint*>(b);
  ASSERT_TRUE(action);
  // Events pair with connections by position: C is the second entry in B's _ConnectedPoints and
  // gets the second list, which switches the lamp off. A gets the first one, an event without
  // listeners rather than a null pointer.
  ASSERT_TRUE(action->GetEvent(sys->GetPointByName("C")));
  action->GetEvent(sys->GetPointByName("C"))->invoke();
  EXPECT_FALSE(world.find("Lamp"));
  EXPECT_FALSE(action->GetEvent(a)->has_persistent_listeners());
}

}  // namespace
}  // namespace lantern
