#pragma once
// The scene's way-point graph: which points take part in path finding,
// groups of points designers switch in and out, and the path requests.
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "navigation/map_point.h"
#include "navigation/path.h"
#include "navigation/path_search.h"

namespace lantern {

// A group of points under one scene object.
class PointsHandler : public Component {
  LANTERN_TYPE(PointsHandler, Component)

 public:
  // Filled from this object and its descendants (inactive ones too) whenever
  // it is empty when asked for.
  const std::vector<Handle<MapPoint>>& GetPoints();
  std::size_t size() { return GetPoints().size(); }
  MapPoint* operator[](std::size_t i) { return GetPoints()[i].get(); }

  std::vector<Handle<MapPoint>> Points;
};

// Moves its own object onto a target, e.g. to shift a way-point.
class PointSetter : public Component {
  LANTERN_TYPE(PointSetter, Component)

 public:
  void SetToTarget();
  Handle<GameObject> _Target;
};

class PointSystem : public Component {
  LANTERN_TYPE(PointSystem, Component)

 public:
  using PathPtr = std::shared_ptr<PathCharackter::Path>;

  PointSystem();
  PointSystem(const PointSystem& o);
  ~PointSystem() override;

  void start() override;

  void AddPointsEmiddetly();
  void AddPoints(PointsHandler* extraPoints);
  void AddExtra(PointsHandler* extraHandler);
  void RemovePoints(PointsHandler* extraPoints);
  void AddPoint(MapPoint* newPoint);
  void RemovePoint(MapPoint* point);
  bool CheckPoint(const MapPoint* point);
  MapPoint* GetPointByName(std::string_view name) const;
  // The active point nearest to `position`; the first entry when none is
  // active, null for an empty graph.
  MapPoint* GetNearestPoint(Vec2 position);

  // Path requests. A path is never null; it is empty when the start is
  // unknown.
  PathPtr GetPath(MapPoint* startPoint, MapPoint* finishPoint);
  PathPtr GetPath(MapPoint* startPoint, MapPoint* prevPoint, MapPoint* finishPoint);
  PathPtr GetPath(MapPoint* startPoint, MapPoint* prevPoint, Vec2 finishTarget);
  PathPtr GetPath(MapPoint* startPoint, Vec2 targetPos);
  PathPtr GetPath(Vec2 position, MapPoint* finishPoint);
  PathPtr GetPath(Vec2 position, MapPoint* prevPoint, MapPoint* finishPoint);
  // When the path's second point is the one the character just left, the
  // walk starts there: the character turns straight back.
  static void CheckPrevPoint(PathCharackter::Path* path, const MapPoint* prevPoint);
  PathPtr CalcPath(MapPoint* startPoint, MapPoint* finishPoint);

  void ShowDebugPoint(const std::vector<Handle<MapPoint>>& allPoints) const;

  const std::vector<Handle<MapPoint>>& all_points() const { return _AllPoints; }
  const std::vector<Handle<PointsHandler>>& points_handlers() const { return _PointsHandlers; }
  bool points_added() const { return addPoints; }

  static void describe(TypeBuilder<PointSystem>& t);

 private:
  class Graph;
  Graph& graph();
  void list_changed();

  std::vector<Handle<MapPoint>> _AllPoints;
  std::vector<Handle<PointsHandler>> _PointsHandlers;
  bool addPoints = false;
  std::unique_ptr<Graph> graph_;
};

}  // namespace lantern
