/*
 * Keeps the list of way-points open to path finding and answers path requests over it. Handlers
 * bring in their points as groups, and a change to the list marks the cached search graph stale,
 * so the next request rebuilds it before searching. Requests given as positions are first turned
 * into points by GetNearestPoint, and CalcPath then copies the found nodes into a Path. Handler
 * points are added once, at start or earlier if a nearest-point or membership query comes first.
 */
#include "navigation/point_system.h"

#include <algorithm>
#include <cfloat>

#include "platform/engine/game_object.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(PointsHandler) { LANTERN_FIELD(Points); }

LANTERN_REGISTER(PointSetter) {
  LANTERN_FIELD(_Target);
  LANTERN_OP(SetToTarget);
}

LANTERN_REGISTER(PointSystem) { PointSystem::describe(t); }

void PointSystem::describe(TypeBuilder<PointSystem>& t) {
  LANTERN_FIELD(_AllPoints);
  LANTERN_FIELD(_PointsHandlers);
  LANTERN_OP(AddPointsEmiddetly);
  LANTERN_OP(AddPoints);
  LANTERN_OP(AddExtra);
  LANTERN_OP(RemovePoints);
  LANTERN_OP(AddPoint);
  LANTERN_OP(RemovePoint);
}

const std::vector<Handle<MapPoint>>& PointsHandler::GetPoints() {
  // A list that already has entries is kept as it is, so points created under the object later are
  // not picked up until Points is emptied.
  if (Points.empty() && game_object()) {
    for (MapPoint* p : game_object()->get_components_in_children<MapPoint>(true))
      if (std::none_of(Points.begin(), Points.end(), [&](const Handle<MapPoint>& h) { return h.get() == p; }))
        Points.emplace_back(p);
  }
  return Points;
}

void PointSetter::SetToTarget() {
  if (_Target && game_object()) game_object()->set_position(_Target->position());
}

// The search graph of the listed points, rebuilt when a point, a connection
// or the list changes; in between, a request only runs the search.
class PointSystem::Graph final : public nav::SearchHost {
 public:
  // Points bump the epoch when they or their connections change; the list
  // only changes through the system's operations, which mark the graph stale,
  // and the content loader, which fills it before any request.
  bool current(const std::vector<Handle<MapPoint>>& all) const {
    return !stale_ && epoch_ == MapPoint::graph_epoch() && listed_ == all.size();
  }
  void mark_stale() { stale_ = true; }

  void build(const std::vector<Handle<MapPoint>>& all) {
    nodes_.clear();
    objects_.clear();
    index_.clear();
    g_.clear();
    listed_ = all.size();
    for (auto& h : all) {
      MapPoint* p = h.get();
      // Null handles and repeats get no node: a list of A, null, B, A gives A node 0 and B node 1.
      if (p && index_.emplace(p, static_cast<int>(nodes_.size())).second) {
        nodes_.push_back(p);
        objects_.push_back(p->game_object());
      }
    }
    // New nodes start at kAsk, so a search stays right even if the next refresh finds equal epochs
    // and returns early.
    activity_ = 0;
    // Needs the finished index_: a connection may lead to a point further down the list.
    for (MapPoint* p : nodes_) {
      const PointMap<float>& d = p->stored_distances();
      const bool lazy = d.empty();
      g_.add_node(lazy);
      // Connections outside the list are never followed, so they get no edge.
      for (auto& c : p->connected_points()) {
        const int to = node_of(c.get());
        if (to < 0) continue;
        const float* len = lazy ? nullptr : d.find(c.get());
        // The 0 is a filler the search never adds up, as it reads a length only when known is set.
        g_.add_edge(to, len ? *len : 0.f, len != nullptr);
      }
    }
    epoch_ = MapPoint::graph_epoch();
    stale_ = false;
  }

  int node_of(const MapPoint* p) const {
    if (!p) return -1;
    auto it = index_.find(p);
    return it == index_.end() ? -1 : it->second;
  }

  void find(int start, int goal, Vec2 goal_position, PathCharackter::Path& path) {
    refresh_activity();
    search_.find(g_, *this, start, goal, goal_position, out_);
    for (int n : out_) path.AddPointEnd(nodes_[n]);
  }

  // Reading every point's object on each request is slow on large graphs, so
  // the graph remembers "active" for the enabled points on active objects:
  // such a point always hears when that ends. The others are read when asked.
  void refresh_activity() {
    if (activity_ == MapPoint::activity_epoch()) return;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      g_.activity[i] = nodes_[i]->enabled() && objects_[i] && objects_[i]->active_in_hierarchy()
                           ? nav::SearchGraph::kActive
                           : nav::SearchGraph::kAsk;
    activity_ = MapPoint::activity_epoch();
  }

  // Leaves enabled() out: a disabled point on an active object can still be walked through, it is
  // just asked about in each search that touches it.
  bool active(int node) const override { return objects_[node] && objects_[node]->active_in_hierarchy(); }
  Vec2 position(int node) const override { return nodes_[node]->position2d(); }

  void compute_distances(int node, nav::SearchGraph& g) override {
    // Distances() may move the epoch by storing its results, so the comparison has to come first.
    // If the graph was already out of date, epoch_ keeps its old value and the next request
    // rebuilds.
    const bool was_current = epoch_ == MapPoint::graph_epoch();
    const PointMap<float>& d = nodes_[node]->Distances();
    for (std::uint32_t e = g.row[node]; e < g.row[node + 1]; ++e) {
      const float* len = d.find(nodes_[g.to[e]]);
      g.known[e] = len ? 1 : 0;
      g.length[e] = len ? *len : 0.f;
    }
    g.lazy[node] = 0;
    // Only this point changed, and its edges now say so.
    if (was_current) epoch_ = MapPoint::graph_epoch();
  }

  void missing_distance(int node, int edge) override {
    log::error("Ключ {0} отсутствует в словаре {1}.Distances", text_of(nodes_[g_.to[edge]]),
               nodes_[node]->point_name());
  }

 private:
  std::uint64_t epoch_ = 0;
  std::uint64_t activity_ = 0;
  std::size_t listed_ = 0;
  bool stale_ = true;
  std::vector<MapPoint*> nodes_;
  std::vector<const GameObject*> objects_;
  std::unordered_map<const MapPoint*, int> index_;
  nav::SearchGraph g_;
  nav::PathSearch search_;
  std::vector<int> out_;
};

PointSystem::PointSystem() = default;
// The copy starts without a graph and builds its own on the first request. With addPoints at false
// it also adds its handlers' points itself; those already copied in _AllPoints are turned away by
// AddPoint.
PointSystem::PointSystem(const PointSystem& o)
    : Component(o), _AllPoints(o._AllPoints), _PointsHandlers(o._PointsHandlers), addPoints(false) {}
// Defined here because unique_ptr needs the complete Graph type to delete it.
PointSystem::~PointSystem() = default;

PointSystem::Graph& PointSystem::graph() {
  if (!graph_) graph_ = std::make_unique<Graph>();
  // Checked on each request, so several list changes in a row cost one rebuild.
  if (!graph_->current(_AllPoints)) graph_->build(_AllPoints);
  return *graph_;
}

void PointSystem::start() {
  if (!addPoints) AddPointsEmiddetly();
}

void PointSystem::AddPointsEmiddetly() {
  if (addPoints) return;
  // Set before the loop, so a call arriving while handlers are being added returns at once. The
  // loop runs over a copy, which a change to the handler list cannot upset.
  addPoints = true;
  const auto handlers = _PointsHandlers;
  for (auto& h : handlers) AddPoints(h.get());
}

void PointSystem::AddPoints(PointsHandler* extraPoints) {
  if (!extraPoints) return;
  if (extraPoints->game_object()) extraPoints->game_object()->set_active(true);
  const auto points = extraPoints->GetPoints();
  for (auto& p : points) AddPoint(p.get());
}

// A handler known already is not listed twice, yet its points are added again, which restores ones
// taken out singly by RemovePoint.
void PointSystem::AddExtra(PointsHandler* extraHandler) {
  if (!extraHandler) return;
  if (std::none_of(_PointsHandlers.begin(), _PointsHandlers.end(),
                   [&](const Handle<PointsHandler>& h) { return h.get() == extraHandler; }))
    _PointsHandlers.emplace_back(extraHandler);
  AddPoints(extraHandler);
}

// The object is switched off only if the handler was registered; its points leave the list either
// way. Taking the handler out before start also keeps AddPointsEmiddetly from adding it.
void PointSystem::RemovePoints(PointsHandler* extraPoints) {
  if (!extraPoints) return;
  auto it = std::find_if(_PointsHandlers.begin(), _PointsHandlers.end(),
                         [&](const Handle<PointsHandler>& h) { return h.get() == extraPoints; });
  if (it != _PointsHandlers.end()) {
    if (extraPoints->game_object()) extraPoints->game_object()->set_active(false);
    _PointsHandlers.erase(it);
  }
  const auto points = extraPoints->GetPoints();
  for (auto& p : points) RemovePoint(p.get());
}

void PointSystem::AddPoint(MapPoint* newPoint) {
  if (!newPoint) return;
  if (std::any_of(_AllPoints.begin(), _AllPoints.end(), [&](const Handle<MapPoint>& h) { return h.get() == newPoint; }))
    return;
  _AllPoints.emplace_back(newPoint);
  list_changed();
}

void PointSystem::RemovePoint(MapPoint* point) {
  if (!point) return;
  // erase_if returns how many entries went, so removing an unlisted point does not cost a rebuild.
  if (std::erase_if(_AllPoints, [&](const Handle<MapPoint>& h) { return h.get() == point; })) list_changed();
}

void PointSystem::list_changed() {
  if (graph_) graph_->mark_stale();
}

bool PointSystem::CheckPoint(const MapPoint* point) {
  if (!addPoints) AddPointsEmiddetly();
  return point && std::any_of(_AllPoints.begin(), _AllPoints.end(),
                              [&](const Handle<MapPoint>& h) { return h.get() == point; });
}

// Searches the objects below this one, inactive included, not _AllPoints; the result may therefore
// be a point that CalcPath rejects as a start.
MapPoint* PointSystem::GetPointByName(std::string_view name) const {
  if (!game_object()) return nullptr;
  for (MapPoint* p : game_object()->get_components_in_children<MapPoint>(true))
    if (p->game_object()->name() == name) return p;
  return nullptr;
}

MapPoint* PointSystem::GetNearestPoint(Vec2 position) {
  if (!addPoints) AddPointsEmiddetly();
  if (_AllPoints.empty()) return nullptr;
  MapPoint* candidate = _AllPoints.front().get();
  float best = FLT_MAX;
  for (auto& h : _AllPoints) {
    MapPoint* p = h.get();
    if (!p || !p->game_object() || !p->game_object()->active_self()) continue;
    const float d = distance(p->position2d(), position);
    if (d < best) {
      best = d;
      candidate = p;
    }
  }
  return candidate;
}

// An identical start and finish give a one-point path without a graph lookup, even for an unlisted
// point. An unlisted finish becomes goal -1, so the search covers everything reachable and the
// path ends at the reached point nearest to it.
PointSystem::PathPtr PointSystem::CalcPath(MapPoint* startPoint, MapPoint* finishPoint) {
  auto path = std::make_shared<PathCharackter::Path>();
  if (!startPoint || !finishPoint) return path;
  if (startPoint == finishPoint) {
    path->AddPointEnd(startPoint);
    return path;
  }
  Graph& g = graph();
  const int start = g.node_of(startPoint);
  if (start < 0) {
    log::error("Error get Point in AllPoint: {0}", startPoint->point_name());
    return path;
  }
  g.find(start, g.node_of(finishPoint), finishPoint->position2d(), *path);
  return path;
}

void PointSystem::CheckPrevPoint(PathCharackter::Path* path, const MapPoint* prevPoint) {
  // GetNextPoint moves the index to 1, and only a mismatch sets it back. For a path A, B, C with B
  // just left, the walk starts at B; with another previous point it starts at A.
  if (path && path->GetNextPoint() != prevPoint) path->ResetPath();
}

PointSystem::PathPtr PointSystem::GetPath(MapPoint* startPoint, MapPoint* finishPoint) {
  return CalcPath(startPoint, finishPoint);
}

PointSystem::PathPtr PointSystem::GetPath(MapPoint* startPoint, MapPoint* prevPoint, MapPoint* finishPoint) {
  auto path = CalcPath(startPoint, finishPoint);
  CheckPrevPoint(path.get(), prevPoint);
  return path;
}

PointSystem::PathPtr PointSystem::GetPath(MapPoint* startPoint, MapPoint* prevPoint, Vec2 finishTarget) {
  // An empty graph yields a null nearest point, which CalcPath answers with an empty path.
  return GetPath(startPoint, prevPoint, GetNearestPoint(finishTarget));
}

PointSystem::PathPtr PointSystem::GetPath(MapPoint* startPoint, Vec2 targetPos) {
  return CalcPath(startPoint, GetNearestPoint(targetPos));
}

PointSystem::PathPtr PointSystem::GetPath(Vec2 position, MapPoint* finishPoint) {
  return CalcPath(GetNearestPoint(position), finishPoint);
}

PointSystem::PathPtr PointSystem::GetPath(Vec2 position, MapPoint* prevPoint, MapPoint* finishPoint) {
  return GetPath(GetNearestPoint(position), prevPoint, finishPoint);
}

void PointSystem::ShowDebugPoint(const std::vector<Handle<MapPoint>>& allPoints) const {
  for (auto& h : allPoints) log::info(">>> ALL POINT -> POINT: {0}", h ? h->point_name() : std::string("null"));
}

}  // namespace lantern
