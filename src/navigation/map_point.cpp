/*
 * Keeps the way-point graph: links, their lengths, the facing along each link and a point's tint.
 * Lengths, facings and the tint component are looked up on first demand and then kept, so moving a
 * point or editing its rows does not by itself update them. Two counters shared by all points tell
 * holders of derived data that links, lengths or active points may have changed.
 */
#include "navigation/map_point.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace lantern {

namespace {
// Both only grow, so a holder keeps the value it saw and treats any difference as stale.
std::uint64_t epoch = 1;
std::uint64_t activity = 1;
}

LANTERN_REGISTER(ColorSet) { LANTERN_FIELD(color); }

LANTERN_REGISTER(MapPointSidePair) {
  LANTERN_FIELD(Key);
  LANTERN_FIELD(Value);
}

LANTERN_REGISTER(MapPoint) { MapPoint::describe(t); }

void MapPoint::describe(TypeBuilder<MapPoint>& t) {
  LANTERN_FIELD(_PreferedSides);
  LANTERN_FIELD(_ConnectedPoints);
  LANTERN_FIELD(_MapPointPlayerSidePairs);
  LANTERN_FIELD(targetScale);
  LANTERN_OP(Add);
  LANTERN_OP(Remove);
  LANTERN_OP(CreateDistance);
}

LANTERN_REGISTER(ActionMapPoint) { LANTERN_FIELD(_ConnectedEvents); }

std::uint64_t MapPoint::graph_epoch() { return epoch; }
void MapPoint::touch_graph() { ++epoch; }
std::uint64_t MapPoint::activity_epoch() { return activity; }
void MapPoint::on_enable() { ++activity; }
void MapPoint::on_disable() { ++activity; }

MapPoint::MapPoint() { touch_graph(); }
// A copy carries the designer values; what is computed from them is computed
// again for the copy.
MapPoint::MapPoint(const MapPoint& o)
    : Component(o),
      _PreferedSides(o._PreferedSides),
      _MapPointPlayerSidePairs(o._MapPointPlayerSidePairs),
      targetScale(o.targetScale),
      _ConnectedPoints(o._ConnectedPoints) {
  // The default constructor does not run for a copy, so the new point has to be counted here.
  touch_graph();
}
MapPoint::~MapPoint() { touch_graph(); }

void MapPoint::awake() { GetColorSet(); }

void MapPoint::start() {
  if (distances_.empty()) CreateDistance();
}

bool MapPoint::CheckConnection(const MapPoint* point) const {
  return point && std::any_of(_ConnectedPoints.begin(), _ConnectedPoints.end(),
                              [&](const Handle<MapPoint>& h) { return h.get() == point; });
}

void MapPoint::Add(MapPoint* newPoint) {
  if (!newPoint || CheckConnection(newPoint)) return;
  _ConnectedPoints.emplace_back(newPoint);
  // Once lengths are computed they are not computed again, so a connection
  // opened later gets its own; otherwise it could never be walked.
  if (!distances_.empty() && !distances_.contains(newPoint))
    distances_.set(newPoint, distance(position2d(), newPoint->position2d()));
  touch_graph();
}

void MapPoint::Remove(MapPoint* newPoint) {
  auto it = std::find_if(_ConnectedPoints.begin(), _ConnectedPoints.end(),
                         [&](const Handle<MapPoint>& h) { return newPoint && h.get() == newPoint; });
  if (it == _ConnectedPoints.end()) return;
  // The length in distances_ stays behind, so a stored length alone does not prove a connection.
  // Adding the same point again reuses that length.
  _ConnectedPoints.erase(it);
  touch_graph();
}

const PointMap<float>& MapPoint::Distances() {
  // Computing moves the graph epoch on; stored_distances() reads without that effect.
  if (distances_.empty()) CreateDistance();
  return distances_;
}

void MapPoint::CreateDistance() {
  const Vec2 here = position2d();
  // Overwrites the lengths of current connections, so a repeated call picks up moved points: from
  // (0,0) to (3,4) stores 5. Destroyed points are skipped.
  for (auto& h : _ConnectedPoints)
    if (MapPoint* p = h.get()) distances_.set(p, distance(here, p->position2d()));
  touch_graph();
}

const PointMap<std::shared_ptr<PlayerSide>>& MapPoint::WalkSide() {
  if (!isCreatWalkSide) {
    // A flag, not an emptiness test, because a point without rows leaves the map empty for good.
    // If two rows share a key, the later one wins.
    isCreatWalkSide = true;
    for (auto& pair : _MapPointPlayerSidePairs)
      if (MapPoint* p = pair.Key.get()) walk_side_.set(p, pair.Value);
  }
  return walk_side_;
}

// Prefers a side matching both components exactly, then one matching x, then one matching y, then
// the first in the list. For (1,0) with sides A(1,1), B(0,0) and C(1,0), xs is A and C, ys is B
// and C, and C is returned; without C nothing is shared and A wins on x. The result is null when
// the list is empty, and may be null when nothing matches and the first entry is null.
std::shared_ptr<PlayerSide> MapPoint::GetPlayerSide(Vec2 moveVector) const {
  std::vector<std::shared_ptr<PlayerSide>> xs, ys;
  for (auto& s : _PreferedSides) {
    if (!s) continue;
    if (s->MoveVector.x == moveVector.x) xs.push_back(s);
    if (s->MoveVector.y == moveVector.y) ys.push_back(s);
  }
  if (xs.empty() && ys.empty()) return _PreferedSides.empty() ? nullptr : _PreferedSides.front();
  if (!ys.empty()) {
    if (xs.empty()) {
      xs = ys;
    } else {
      std::vector<std::shared_ptr<PlayerSide>> both;
      for (auto& s : xs)
        if (std::find(ys.begin(), ys.end(), s) != ys.end()) both.push_back(s);
      if (!both.empty()) xs = std::move(both);
    }
  }
  return xs.front();
}

ColorSet* MapPoint::GetColorSet() {
  // The flag is set only once there is a scene object, so an earlier call does not fix a null
  // result. After that, the absence of a ColorSet is remembered too.
  if (!isGetColorSet && game_object()) {
    isGetColorSet = true;
    color_set_.reset(game_object()->get_component<ColorSet>());
  }
  return color_set_.get();
}

Vec3 MapPoint::Position() const { return game_object() ? game_object()->position() : Vec3{}; }

std::string MapPoint::point_name() const { return game_object() ? game_object()->name() : std::string("null"); }

std::string MapPoint::text() const { return point_name() + " (" + type().name + ")"; }

std::string text_of(const MapPoint* p) { return p ? p->text() : std::string("null"); }

Event* ActionMapPoint::GetEvent(const MapPoint* point) {
  const auto& c = connected_points();
  // Pairs by index: with three connections and two events, the third connection gives null. The
  // pointer refers into _ConnectedEvents and lasts only until that vector is resized.
  for (std::size_t i = 0; i < c.size(); ++i)
    if (point && c[i].get() == point) return i < _ConnectedEvents.size() ? &_ConnectedEvents[i] : nullptr;
  return nullptr;
}

}  // namespace lantern
