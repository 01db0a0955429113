/*
 * Lays out way-points in a small world, requests routes from the point system, and compares the
 * names along the path and the logged errors with what the layout demands. A path test usually
 * places and connects points, steps the world so that they store their lengths, and then edits the
 * graph between requests, since each request must see the latest state. Other tests cover the
 * choice of facing, events, groups of points, the path object and the names that content uses. The
 * last test plays random scenes against the slow search in literal_path.h, on a model read back
 * from the components.
 */
#include <gtest/gtest.h>

#include <random>

#include "graph_fixture.h"
#include "literal_path.h"
#include "random_graphs.h"

using namespace lantern;
using navtest::GraphTest;

namespace {

// Point of a scene graph -> model id, through the objects' names ("P<id>").
int id_of(const MapPoint* p) { return p ? std::stoi(p->point_name().substr(1)) : -1; }

}  // namespace

// A request from a point to itself is answered without needing the list, so the unlisted point
// logs no error here, unlike in a search that has to leave it.
TEST_F(GraphTest, StartEqualsGoalIsOnePointEvenOutsideTheGraph) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* loose = point("Loose", 5, 5, nullptr, false);
  EXPECT_EQ(names(sys->GetPath(a, a)), "A");
  EXPECT_EQ(names(sys->GetPath(loose, loose)), "Loose");
  EXPECT_TRUE(errors.empty());
}

TEST_F(GraphTest, OneWayConnectionFallsBackOnTheWayBack) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  a->Add(b);
  w.step();
  EXPECT_EQ(names(sys->GetPath(a, b)), "A B");
  // B has no connections, so B is the only point reached and therefore also the nearest to the
  // goal.
  EXPECT_EQ(names(sys->GetPath(b, a)), "B");
}

TEST_F(GraphTest, GoalBehindAnInactivePointEndsAtTheNearestReachedPoint) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  MapPoint* c = point("C", 2, 0);
  // D is there for the fallback: it lies about 1.8 from C, while A lies 2 away.
  MapPoint* d = point("D", 0.5f, 1);
  link(a, b);
  link(b, c);
  link(a, d);
  w.step();
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  b->game_object()->set_active(false);
  // With B closed, A and D are the points reached. The path leads to D, the nearer of the two to
  // C, instead of coming back empty.
  EXPECT_EQ(names(sys->GetPath(a, c)), "A D");
  EXPECT_TRUE(errors.empty());
}

TEST_F(GraphTest, EqualRoutesFollowTheOrderPointsAreSettledIn) {
  // S -> A -> X and S -> B -> X are both 3 long; B is listed before A, but A
  // is nearer to S, is taken first and claims X; B's equal route never
  // replaces it.
  MapPoint* s = point("S", 0, 0);
  MapPoint* b = point("B", 2, 0);
  MapPoint* a = point("A", 0, 1);
  MapPoint* x = point("X", 2, 1);
  s->Add(a);
  s->Add(b);
  a->Add(x);
  b->Add(x);
  // Equal first legs: the earlier listed point goes first, whatever the
  // connection order.
  MapPoint* t = point("T", 10, 0);
  MapPoint* q = point("Q", 11, 0);
  MapPoint* r = point("R", 10, 1);
  MapPoint* y = point("Y", 11, 1);
  t->Add(q);
  t->Add(r);
  q->Add(y);
  r->Add(y);
  sys->RemovePoint(q);
  // Adding appends, so the list now runs S, B, A, X, T, R, Y, Q.
  sys->AddPoint(q);  // now listed after R
  w.step();
  // A is settled at 1 and offers X a length of 3; B follows at 2 and offers 3 as well, which is
  // not shorter.
  EXPECT_EQ(names(sys->GetPath(s, x)), "S A X");
  // Q and R both lie 1 from T. R is settled first and gives Y the length 2 before Q can offer the
  // same.
  EXPECT_EQ(names(sys->GetPath(t, y)), "T R Y");
}

TEST_F(GraphTest, UnknownStartLogsAndGivesAnEmptyPath) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* loose = point("Loose", 1, 0, nullptr, false);
  // The connection shows that the error comes from the start not being listed, not from a lack of
  // ways out.
  loose->Add(a);
  w.step();
  EXPECT_TRUE(sys->GetPath(loose, a)->empty());
  EXPECT_EQ(errors, std::vector<std::string>{"Error get Point in AllPoint: Loose"});
  // A missing end gives an empty path object, not a null pointer, so callers can use the result
  // directly.
  EXPECT_TRUE(sys->GetPath(nullptr, a)->empty());
  EXPECT_TRUE(sys->GetPath(a, nullptr)->empty());
}

TEST_F(GraphTest, ConnectionAddedAfterStartIsWalkable) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 3, 4);
  MapPoint* c = point("C", -1, 0);
  a->Add(c);
  w.step();
  // The step has stored A's length to C. The new connection below therefore meets a map that is
  // already filled and would not be computed again merely for being empty.
  ASSERT_FALSE(a->stored_distances().empty());
  // A is 5 from B and C about 5.66, so the fallback stays at A.
  EXPECT_EQ(names(sys->GetPath(a, b)), "A");
  a->Add(b);  // a passage opens
  EXPECT_EQ(names(sys->GetPath(a, b)), "A B");
  ASSERT_TRUE(a->stored_distances().find(b));
  // From (0,0) to (3,4) is 5.
  EXPECT_FLOAT_EQ(*a->stored_distances().find(b), 5.f);
  EXPECT_TRUE(errors.empty());
}

TEST_F(GraphTest, ConnectionWithoutDistanceIsReportedAndSkipped) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  MapPoint* c = point("C", 0, 1);
  a->Add(c);
  w.step();
  // Content rewriting the connection list after the lengths were computed.
  auto* list = static_cast<std::vector<Handle<MapPoint>>*>(
      MapPoint::static_type().field("_ConnectedPoints")->address(MapPoint::static_type().self(*a)));
  // Writing to the list directly goes around Add, so B becomes a connection of A without a stored
  // length.
  list->emplace_back(b);
  // The direct write has to be announced as a change of the graph, which Add and Remove callers
  // need not do.
  MapPoint::touch_graph();
  EXPECT_EQ(names(sys->GetPath(a, b)), "A");  // C is farther from B than A is
  EXPECT_EQ(errors, std::vector<std::string>{"Ключ B (MapPoint) отсутствует в словаре A.Distances"});
}

// There is no world step here, so no point has started and the search itself has to get the
// lengths. It does so point by point, for those it leaves.
TEST_F(GraphTest, DistancesOfPointsNotStartedYetAreComputedOnFirstUse) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  MapPoint* c = point("C", 2, 0);
  link(a, b);
  link(b, c);
  EXPECT_TRUE(a->stored_distances().empty());
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  EXPECT_EQ(a->stored_distances().size(), 1u);
  EXPECT_EQ(b->stored_distances().size(), 2u);
  EXPECT_TRUE(c->stored_distances().empty());  // the goal is never left
  EXPECT_TRUE(errors.empty());
}

TEST_F(GraphTest, SearchesFollowChangesToTheGraph) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  MapPoint* c = point("C", 2, 0);
  // The detour through D is about 4.47 long against 2 through B, so it is taken only when B cannot
  // be used.
  MapPoint* d = point("D", 1, 2);
  link(a, b);
  link(b, c);
  link(a, d);
  link(d, c);
  w.step();
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  // Removes the way from A to B alone; B still leads back to A.
  a->Remove(b);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A D C");
  a->Add(b);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  // Taking a point off the list leaves its connections in place, so adding it again is enough to
  // restore the route.
  sys->RemovePoint(b);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A D C");
  sys->AddPoint(b);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  w.destroy(b->game_object());
  // Destruction takes effect at the end of a frame, hence the step before the next request.
  w.step();
  EXPECT_EQ(names(sys->GetPath(a, c)), "A D C");
  EXPECT_TRUE(errors.empty());
}

// Edits that leave the list as long as it was still change the graph.
TEST_F(GraphTest, SwapsOfListedPointsOfEqualCountChangeTheGraph) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  MapPoint* c = point("C", 2, 0);
  MapPoint* d = point("D", 1, 2, nullptr, false);
  link(a, b);
  link(b, c);
  link(a, d);
  link(d, c);
  w.step();
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  // No request falls between these two calls. The list has three entries before and after, so its
  // length alone cannot reveal the change.
  sys->RemovePoint(b);
  sys->AddPoint(d);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A D C");

  // One group of passage points taken out, another of the same size put in.
  auto* left = w.create_object("Left", root);
  auto* right = w.create_object("Right", root);
  auto* gl = left->add_component<PointsHandler>();
  auto* gr = right->add_component<PointsHandler>();
  // E and F stay unlisted and hang below their groups; they enter the graph through the handlers.
  MapPoint* e = point("E", 3, 0, left, false);
  MapPoint* f = point("F", 3, 2, right, false);
  link(c, e);
  link(c, f);
  w.step();
  sys->AddExtra(gl);
  EXPECT_EQ(names(sys->GetPath(a, e)), "A D C E");
  // Again both edits come before the next request: the list holds four points with E and four with
  // F.
  sys->RemovePoints(gl);
  sys->AddExtra(gr);
  EXPECT_EQ(names(sys->GetPath(a, f)), "A D C F");
  EXPECT_TRUE(errors.empty());
}

TEST_F(GraphTest, SearchesSeeActivityChanges) {
  MapPoint* a = point("A", 0, 0);
  auto* bridge = w.create_object("Bridge", root);
  MapPoint* b = point("B", 1, 0, bridge);
  MapPoint* c = point("C", 2, 0);
  link(a, b);
  link(b, c);
  w.step();
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  bridge->set_active(false);
  // B cannot be entered while its parent is inactive, so A is the only point reached.
  EXPECT_EQ(names(sys->GetPath(a, c)), "A");
  bridge->set_active(true);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  // A disabled point component still stands for its object.
  b->set_enabled(false);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  // The disabled component must not hide this change: the object's activity still decides whether
  // B can be entered.
  bridge->set_active(false);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A");
  bridge->set_active(true);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
  // Disabled while its object is inactive, then the object comes back: the
  // point hears neither change.
  b->set_enabled(true);
  bridge->set_active(false);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A");
  b->set_enabled(false);
  bridge->set_active(true);
  EXPECT_EQ(names(sys->GetPath(a, c)), "A B C");
}

TEST_F(GraphTest, NearestPoint) {
  // An empty list gives null, which callers of the nearest-point lookup have to expect.
  EXPECT_EQ(sys->GetNearestPoint({0, 0}), nullptr);
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 2, 0);
  auto* hidden_parent = w.create_object("Hidden", root);
  MapPoint* c = point("C", 5, 0, hidden_parent);
  hidden_parent->set_active(false);
  EXPECT_EQ(sys->GetNearestPoint({1, 0}), a);  // exactly between: the earlier one
  // From 1.1 it is 1.1 to A and 0.9 to B.
  EXPECT_EQ(sys->GetNearestPoint({1.1f, 0}), b);
  EXPECT_EQ(sys->GetNearestPoint({6, 0}), c);  // only the point's own flag counts
  a->game_object()->set_active(false);
  // A would be at distance 0, but its own object is switched off, so the search moves on to B.
  EXPECT_EQ(sys->GetNearestPoint({0, 0}), b);
  b->game_object()->set_active(false);
  c->game_object()->set_active(false);
  // C is the closest to (9,9), so this result shows that distance no longer counts once no point
  // is active.
  EXPECT_EQ(sys->GetNearestPoint({9, 9}), a);  // none active: the first entry
}

TEST_F(GraphTest, PreviousPointCheckTurnsStraightBack) {
  MapPoint* c = point("C", 0, 0);
  MapPoint* p = point("P", 1, 0);
  MapPoint* x = point("X", 2, 0);
  MapPoint* q = point("Q", 0, 1);
  link(c, p);
  link(p, x);
  link(c, q);
  w.step();
  // The arguments are start, previous point and goal. The route from C to X runs through P, the
  // previous point, so the path begins at index 1 and the walker heads for P without first
  // returning to C.
  auto back = sys->GetPath(c, p, x);
  EXPECT_EQ(names(back), "C P X");
  EXPECT_EQ(back->Index(), 1);
  EXPECT_EQ(back->CurrentPoint(), p);
  // The route is the same, but its second point is P and not the previous point Q, so walking
  // starts at index 0.
  auto on = sys->GetPath(c, q, x);
  EXPECT_EQ(on->Index(), 0);
  EXPECT_EQ(on->CurrentPoint(), c);
  // The goal given as a place: the nearest point to it.
  EXPECT_EQ(sys->GetPath(c, p, Vec2{2.2f, 0.1f})->Index(), 1);
  // (0.1, 0.9) is nearest to Q, which becomes the start.
  EXPECT_EQ(names(sys->GetPath(Vec2{0.1f, 0.9f}, x)), "Q C P X");
  EXPECT_EQ(names(sys->GetPath(q, Vec2{1.9f, 0})), "Q C P X");
  EXPECT_EQ(sys->GetPath(Vec2{-0.1f, 0}, p, x)->Index(), 1);
}

TEST(MapPointSides, FacingChoice) {
  auto side = [](float x, float y) {
    auto s = std::make_shared<PlayerSide>();
    s->MoveVector = {x, y};
    return s;
  };
  MapPoint m;
  // The order matters: when several sides fit equally well, the first one is expected.
  m._PreferedSides = {side(0, 1), side(1, 0), side(1, 1)};
  struct Case {
    Vec2 move;
    int want;
  };
  // The answers are those of the nearest MoveVector. (0.5, 0) is 0.5 from (1,0) and about 1.12
  // from the other two, so side 1 wins. (0.5, 0.5) is equally far from all three, which gives side
  // 0, and (1, 0.5) lies 0.5 from both side 1 and side 2, which gives side 1.
  for (Case c : {Case{{1, 0}, 1}, Case{{1, 1}, 2}, Case{{0.5f, 0}, 1}, Case{{0.5f, 0.5f}, 0}, Case{{0, 1}, 0},
                 Case{{1, 0.5f}, 1}})
    EXPECT_EQ(m.GetPlayerSide(c.move), m._PreferedSides[c.want]) << c.move.x << "," << c.move.y;
  MapPoint none;
  // With no preferred sides there is nothing to choose from, and callers get null.
  EXPECT_EQ(none.GetPlayerSide({1, 0}), nullptr);
}

TEST_F(GraphTest, WalkSideLaterPairsWin) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  auto left = std::make_shared<PlayerSide>();
  auto right = std::make_shared<PlayerSide>();
  // Two pairs share the key B; the map built from them keeps the value of the later pair.
  a->_MapPointPlayerSidePairs = {{Handle<MapPoint>(b), left}, {Handle<MapPoint>(b), right}};
  ASSERT_TRUE(a->WalkSide().find(b));
  EXPECT_EQ(*a->WalkSide().find(b), right);
  EXPECT_TRUE(b->WalkSide().empty());
}

TEST_F(GraphTest, ActionPointEventsGoWithTheirConnections) {
  MapPoint* a = point("A", 1, 0);
  MapPoint* b = point("B", 2, 0);
  MapPoint* c = point("C", 3, 0);
  auto* o = w.create_object("Act", root);
  auto* act = o->add_component<ActionMapPoint>();
  act->Add(a);
  act->Add(b);
  // Leaves one event for two connections: A at position 0 has one, while B at position 1 lies past
  // the end of the event list.
  act->_ConnectedEvents.resize(1);
  // The result is the address of the stored event, not of a copy, so it stays valid only as long
  // as the list is not resized.
  EXPECT_EQ(act->GetEvent(a), &act->_ConnectedEvents[0]);
  EXPECT_EQ(act->GetEvent(b), nullptr);  // one event for two connections
  // C was never connected, so it has no position to look up.
  EXPECT_EQ(act->GetEvent(c), nullptr);
  // The text names the component's actual type, not its base.
  EXPECT_EQ(act->text(), "Act (ActionMapPoint)");
}

TEST_F(GraphTest, HandlersJoinAtStartAndComeAndGo) {
  MapPoint* a = point("A", 0, 0);
  auto* group = w.create_object("Group", root);
  auto* handler = group->add_component<PointsHandler>();
  MapPoint* g1 = point("G1", 1, 0, group, false);
  auto* inner = w.create_object("Inner", group);
  MapPoint* g2 = point("G2", 2, 0, inner, false);
  inner->set_active(false);
  group->set_active(false);
  link(a, g1);
  link(g1, g2);
  // The fixture's own system already lists A. A second one on the same object starts with an empty
  // list and has run no start code, so the lookup below has to trigger the joining.
  auto* second = root->add_component<PointSystem>();  // a fresh system, not started yet
  second->AddPoint(a);
  // Designer content: the handler list (as the loader writes it).
  auto* handlers = static_cast<std::vector<Handle<PointsHandler>>*>(
      PointSystem::static_type().field("_PointsHandlers")->address(PointSystem::static_type().self(*second)));
  handlers->emplace_back(handler);
  EXPECT_TRUE(second->CheckPoint(g2));  // asking adds the handlers first
  // Joining switches the group's object on, although it was inactive before.
  EXPECT_TRUE(group->active_self());
  // A, which was added by hand, plus G1 and G2 from the group. G2 counts even though its parent is
  // inactive.
  EXPECT_EQ(second->all_points().size(), 3u);
  EXPECT_EQ(second->GetPointByName("G2"), g2);  // inactive objects included
  EXPECT_EQ(second->GetPointByName("nope"), nullptr);
  // Undoes the joining completely: the points leave the list, the group's object is switched off
  // and the handler is forgotten.
  second->RemovePoints(handler);
  EXPECT_FALSE(group->active_self());
  EXPECT_FALSE(second->CheckPoint(g1));
  EXPECT_TRUE(second->points_handlers().empty());
  second->AddExtra(handler);
  // Adding the same handler twice must leave one entry.
  second->AddExtra(handler);
  EXPECT_EQ(second->points_handlers().size(), 1u);
  EXPECT_TRUE(second->CheckPoint(g1));
  EXPECT_TRUE(group->active_self());
  w.step();
  // Joining switches on the group's object alone; an inactive object inside it stays as the
  // designer left it.
  EXPECT_FALSE(inner->active_self());
  // G2 is listed but cannot be entered, so the path ends at G1, which is 1 from G2 while A is 2
  // away.
  EXPECT_EQ(names(second->GetPath(a, g2)), "A G1");  // G2's own object stays inactive
}

TEST_F(GraphTest, DebugListing) {
  MapPoint* a = point("A", 0, 0);
  // An empty handle gets a line of its own, so a gap in the list shows up in the log.
  sys->ShowDebugPoint({Handle<MapPoint>(a), Handle<MapPoint>()});
  EXPECT_EQ(infos, (std::vector<std::string>{">>> ALL POINT -> POINT: A", ">>> ALL POINT -> POINT: null"}));
}

TEST_F(GraphTest, PathOperations) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 3, 4);
  MapPoint* c = point("C", 3, 0);
  auto list = std::make_shared<PathCharackter::Path::List>();
  // The path keeps this shared list and edits it in place; the test holds on to it to change it
  // from outside later.
  PathCharackter::Path p(list);
  EXPECT_EQ(p.CurrentPoint(), nullptr);
  EXPECT_EQ(p.LastPoint(), nullptr);
  EXPECT_EQ(p.GetNextPoint(), nullptr);
  p.AddPointEnd(b);
  p.AddPointStart(a);
  p.AddPointEnd(c);
  EXPECT_EQ(list->size(), 3u);  // shared, not copied
  // A to B is 5 and B to C is 4.
  EXPECT_FLOAT_EQ(p.CalculateDistance(), 9.f);
  // The index starts at A, the front of the list. Each call moves on by one; at the end the call
  // returns null and the index stays on the last point, 2.
  EXPECT_EQ(p.GetNextPoint(), b);
  EXPECT_EQ(p.GetNextPoint(), c);
  EXPECT_EQ(p.GetNextPoint(), nullptr);
  EXPECT_EQ(p.Index(), 2);
  // A copy gets a list of its own and starts again at index 0, so shrinking and clearing the
  // original below leaves its three points untouched.
  PathCharackter::Path copy(p);
  EXPECT_EQ(copy.Index(), 0);
  EXPECT_TRUE(copy.ContainsPoint(c));
  list->resize(1);  // shrunk under the index
  // Index 2 now lies past the single entry left, and the answer must be null rather than a read
  // beyond the end.
  EXPECT_EQ(p.CurrentPoint(), nullptr);
  p.ClearPath();
  EXPECT_EQ(p.Index(), 0);
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(copy.size(), 3u);
}

// Scene and asset files refer to fields and operations by these strings, so renaming one in the
// code would break existing content. The spellings have to be kept as they are.
TEST(NavigationTypes, DesignerFieldsAndOperationsByName) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> fields = {
      {"MapPoint", {"_PreferedSides", "_ConnectedPoints", "_MapPointPlayerSidePairs", "targetScale"}},
      {"ActionMapPoint", {"_ConnectedEvents", "_ConnectedPoints"}},
      {"ColorSet", {"color"}},
      {"PlayerSide", {"SideName", "_AnimName", "MoveVector"}},
      {"MapPointSidePair", {"Key", "Value"}},
      {"PointsHandler", {"Points"}},
      {"PointSystem", {"_AllPoints", "_PointsHandlers"}},
      {"PointSetter", {"_Target"}},
  };
  for (auto& [type, names] : fields) {
    const TypeInfo* t = registry::find(type);
    ASSERT_NE(t, nullptr) << type;
    for (auto& f : names) EXPECT_NE(t->field(f), nullptr) << type << "." << f;
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> ops = {
      {"MapPoint", {"Add", "Remove", "CreateDistance"}},
      {"PointSystem", {"AddPointsEmiddetly", "AddPoints", "AddExtra", "RemovePoints", "AddPoint", "RemovePoint"}},
      {"PointSetter", {"SetToTarget"}},
  };
  for (auto& [type, names] : ops)
    for (auto& o : names) EXPECT_NE(registry::find(type)->op(o), nullptr) << type << "." << o;
  // The element type of the connection list must refer back to MapPoint, so that a reference in a
  // scene can be resolved to the right component.
  EXPECT_EQ(registry::find("MapPoint")->field("_ConnectedPoints")->element->ref_type(), registry::find("MapPoint"));
}

TEST_F(GraphTest, DesignerCallsReshapeTheGraph) {
  MapPoint* a = point("A", 0, 0);
  MapPoint* b = point("B", 1, 0);
  // The step lets A start before the designer's call connects it, as a call made during play
  // would.
  w.step();
  // The call is put together from names: the target is the object, while component and operation
  // are looked up as strings, and the argument carries the point to connect.
  PersistentCall call;
  call.target.reset(a->game_object());
  call.component = "MapPoint";
  call.operation = "Add";
  call.argument = Argument::of(static_cast<Object*>(b));
  ASSERT_TRUE(run_persistent_call(call, Argument::none()));
  EXPECT_EQ(names(sys->GetPath(a, b)), "A B");
  auto* target = w.create_object("Target", root);
  target->set_position({7, 1, 0});
  // The setter sits on B's own object, which is the one that takes over the target's position.
  auto* setter = b->game_object()->add_component<PointSetter>();
  setter->_Target.reset(target);
  setter->SetToTarget();
  EXPECT_EQ(b->Position(), (Vec3{7, 1, 0}));
}

// The whole scene path: points as components, lengths computed at start or on
// first use, connections opened and closed by designer calls, points
// destroyed, hidden under inactive parents, left out of the list or taken
// out and put in between requests. Each request is checked against the
// reference run on the same graph.
TEST(PointSystemDifferential, SameAsTheReferenceOnScenePoints) {
  std::mt19937 rng(7321);
  lantern::testing::LogCapture captured;
  // Refers into the capture, so it shows the current errors after every clear.
  const std::vector<std::string>& errors = captured.of(LogType::Error);
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  int lazy_points = 0, late_adds = 0, fallbacks = 0, destroyed = 0, toggles = 0, edits = 0;
  for (int graph = 0; graph < 300; ++graph) {
    const literal::Graph shape = testgraphs::random_graph(rng, {false, false});
    const int n = static_cast<int>(shape.points.size());
    World w;
    auto* root = w.create_object("Graph");
    auto* sys = root->add_component<PointSystem>();
    auto* hidden = w.create_object("Hidden", root);
    hidden->set_active(false);
    std::vector<MapPoint*> pts;
    // In about half of the graphs, up to a third of the points are made after the first step: with
    // 9 points, late_from lies between 6 and 9.
    const int late_from = chance(0.5) ? n - std::uniform_int_distribution<int>(0, n / 3)(rng) : n;
    // Appends to pts, so it has to be called with rising ids; only then is pts[i] the point named
    // P<i>.
    auto make = [&](int i) {
      const auto& s = shape.points[i];
      // An inactive point is hidden either by its parent or by its own flag, so both ways of being
      // inactive occur.
      const bool under_hidden = !s.active && chance(0.5);
      auto* o = w.create_object(s.name, under_hidden ? hidden : root);
      // Some points get a depth of 4. The model works with position2d, so lengths that included
      // the depth would differ.
      o->set_position({s.position.x, s.position.y, chance(0.3) ? 4.f : 0.f});
      pts.push_back(o->add_component<MapPoint>());
      if (!s.active && !under_hidden) o->set_active(false);
    };
    for (int i = 0; i < late_from; ++i) make(i);
    // Passes over points that are not made yet or were destroyed, so pts may be shorter than the
    // shape here.
    auto connect = [&](int i) {
      for (int c : shape.points[i].connected)
        if (c >= 0 && c < static_cast<int>(pts.size()) && pts[c]) pts[i]->Add(pts[c]);
    };
    for (int i = 0; i < late_from; ++i)
      if (chance(0.8)) connect(i);
    if (late_from > 0 && chance(0.2)) {
      const int victim = std::uniform_int_distribution<int>(0, late_from - 1)(rng);
      w.destroy(pts[victim]->game_object());  // at the end of the next frame
      // Cleared at once, so that nothing below uses the point after the step has destroyed it.
      // Other points may still hold a connection to it.
      pts[victim] = nullptr;
      ++destroyed;
    }
    w.step();  // the active points compute their lengths
    for (int i = late_from; i < n; ++i) make(i);  // these have not started
    for (int i = 0; i < n; ++i)
      if (pts[i] && (i >= late_from || chance(0.2))) {
        // Counts the points that existed before the step and get their connections after it; the
        // ones made late are not counted.
        late_adds += i < late_from;
        connect(i);
      }
    for (int i = 0; i < n; ++i)
      if (pts[i] && !shape.points[i].connected.empty() && chance(0.1)) {
        const int c = shape.points[i].connected.front();
        if (c >= 0 && pts[c]) pts[i]->Remove(pts[c]);
      }
    for (int id : shape.all)
      if (id >= 0 && pts[id]) sys->AddPoint(pts[id]);
    // The same graph, read back from the components.
    literal::Graph model;
    // Read only after all the edits above, with the stored lengths as they are. Where a map is
    // still empty, the reference computes it on first use, as the scene does.
    for (int i = 0; i < n; ++i) {
      literal::Point p;
      p.name = shape.points[i].name;
      if (MapPoint* m = pts[i]) {
        p.position = m->position2d();
        p.active = m->game_object()->active_in_hierarchy();
        // A connection whose point is gone is kept as -1, so the model's list has the same gaps as
        // the component's.
        for (auto& c : m->connected_points()) p.connected.push_back(c ? id_of(c.get()) : -1);
        for (auto& [k, v] : m->stored_distances().items())
          if (k) p.distances.emplace_back(id_of(k.get()), v);
        lazy_points += p.distances.empty() && !p.connected.empty();
      }
      model.points.push_back(std::move(p));
    }
    for (auto& h : sys->all_points()) model.all.push_back(h ? id_of(h.get()) : -1);

    for (int q = 0; q < 5; ++q) {
      if (q > 0 && chance(0.5)) {  // objects switched on and off between requests
        // One time in five the shared parent is switched, which changes all the points below it
        // together.
        GameObject* o = chance(0.2) ? hidden : nullptr;
        const int i = std::uniform_int_distribution<int>(0, n - 1)(rng);
        if (!o && pts[i]) o = pts[i]->game_object();
        if (o) o->set_active(!o->active_self());
        // Every point is read again, since switching the parent can change more than the one that
        // was picked.
        for (int k = 0; k < n; ++k)
          if (pts[k]) model.points[k].active = pts[k]->game_object()->active_in_hierarchy();
        ++toggles;
      }
      if (q > 0 && chance(0.4)) {  // one point out of the list, another in: often the same count
        const int out = std::uniform_int_distribution<int>(0, n - 1)(rng);
        const int in = std::uniform_int_distribution<int>(0, n - 1)(rng);
        if (pts[out]) sys->RemovePoint(pts[out]);
        if (pts[in] && in != out) sys->AddPoint(pts[in]);
        // Read back instead of edited alongside, because the order of the list decides ties and
        // has to match exactly.
        model.all.clear();
        for (auto& h : sys->all_points()) model.all.push_back(h ? id_of(h.get()) : -1);
        ++edits;
      }
      const int start = std::uniform_int_distribution<int>(0, n - 1)(rng);
      const int finish = std::uniform_int_distribution<int>(0, n - 1)(rng);
      // Destroyed points cannot be asked for; the changes made above stay in force for the next
      // request.
      if (!pts[start] || !pts[finish]) continue;
      const literal::Result want = literal::calc_path(model, start, finish);
      // Cleared just before the request, so the errors compared below belong to this search alone.
      captured.clear();
      auto got = sys->GetPath(pts[start], pts[finish]);
      std::vector<int> ids;
      for (auto& h : got->GetPoints()) ids.push_back(id_of(h.get()));
      ASSERT_EQ(ids, want.path) << "graph " << graph << " P" << start << " -> P" << finish;
      ASSERT_EQ(errors, want.errors) << "graph " << graph << " P" << start << " -> P" << finish;
      fallbacks += want.fell_back;
    }
  }
  // These floors make the test fail if the random scenes stop producing one of the situations,
  // instead of passing without having tried it.
  EXPECT_GE(lazy_points, 100);
  EXPECT_GE(late_adds, 100);
  EXPECT_GE(fallbacks, 200);
  EXPECT_GE(destroyed, 30);
  EXPECT_GE(toggles, 300);
  EXPECT_GE(edits, 300);
}
