#pragma once
// Way-points: the places the character may stand on and walk between. A
// point's scene object gives its name (kept in the save data) and position.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "navigation/player_side.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class MapPoint;

// The character's tint while it stands on the point of the same object.
class ColorSet : public Component {
  LANTERN_TYPE(ColorSet, Component)

 public:
  Color color;
};

// A designer-edited row: while walking from the owning point to `Key`, face
// `Value`.
struct MapPointSidePair {
  LANTERN_STRUCT(MapPointSidePair)
  Handle<MapPoint> Key;
  std::shared_ptr<PlayerSide> Value;
};

// A small map keyed by point identity: a destroyed point never matches, even
// if a new point later takes its address. Later writes to a key overwrite.
template <class V>
class PointMap {
 public:
  const V* find(const MapPoint* p) const {
    for (auto& [k, v] : items_)
      if (p && k.get() == p) return &v;
    return nullptr;
  }
  bool contains(const MapPoint* p) const { return find(p) != nullptr; }
  void set(MapPoint* p, V v) {
    for (auto& [k, old] : items_)
      if (k.get() == p) {
        old = std::move(v);
        return;
      }
    items_.emplace_back(Handle<MapPoint>(p), std::move(v));
  }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  void clear() { items_.clear(); }
  const std::vector<std::pair<Handle<MapPoint>, V>>& items() const { return items_; }

 private:
  std::vector<std::pair<Handle<MapPoint>, V>> items_;
};

class MapPoint : public Component {
  LANTERN_TYPE(MapPoint, Component)

 public:
  MapPoint();
  MapPoint(const MapPoint& o);
  ~MapPoint() override;

  void awake() override;
  void start() override;
  void on_enable() override;
  void on_disable() override;

  // The connections in designer order; edges are one-way.
  const std::vector<Handle<MapPoint>>& connected_points() const { return _ConnectedPoints; }
  std::vector<Handle<MapPoint>> GetConnected() const { return _ConnectedPoints; }
  bool CheckConnection(const MapPoint* point) const;
  void Add(MapPoint* newPoint);
  void Remove(MapPoint* newPoint);

  // Edge lengths, computed when first asked for while empty.
  const PointMap<float>& Distances();
  // The stored lengths as they are, without computing them.
  const PointMap<float>& stored_distances() const { return distances_; }
  void CreateDistance();

  const PointMap<std::shared_ptr<PlayerSide>>& WalkSide();
  std::shared_ptr<PlayerSide> GetPlayerSide(Vec2 moveVector) const;

  ColorSet* GetColorSet();
  float TargetScale() const { return targetScale; }
  Vec3 Position() const;
  Vec2 position2d() const { return Position().xy(); }
  // The scene object's name; "null" for a point without one.
  std::string point_name() const;
  // How logs show the point: its name and its kind.
  std::string text() const;

  // Designer fields.
  std::vector<std::shared_ptr<PlayerSide>> _PreferedSides;
  std::vector<MapPointSidePair> _MapPointPlayerSidePairs;
  float targetScale = 1;

  static void describe(TypeBuilder<MapPoint>& t);

  // Changes whenever any point's connections or distances change, or a point
  // comes or goes; path graphs built from the points compare it.
  static std::uint64_t graph_epoch();
  static void touch_graph();
  // Changes whenever an enabled point's object turns active or inactive.
  static std::uint64_t activity_epoch();

 private:
  std::vector<Handle<MapPoint>> _ConnectedPoints;
  PointMap<float> distances_;
  PointMap<std::shared_ptr<PlayerSide>> walk_side_;
  bool isCreatWalkSide = false;
  Handle<ColorSet> color_set_;
  bool isGetColorSet = false;
};

// Raises an event when the character leaves it towards a connected point.
class ActionMapPoint : public MapPoint {
  LANTERN_TYPE(ActionMapPoint, MapPoint)

 public:
  // Entry i goes with connection i.
  std::vector<Event> _ConnectedEvents;
  // The event for leaving towards `point`, or null when there is none.
  Event* GetEvent(const MapPoint* point);
};

// Way-point text for logs ("null" for none).
std::string text_of(const MapPoint* p);

}  // namespace lantern
