#pragma once
// A walk through the way-point graph: its points from start to goal and the
// position of the point being walked to.
#include <cstdint>
#include <memory>
#include <vector>

#include "navigation/map_point.h"

namespace lantern::PathCharackter {

class Path {
 public:
  using List = std::vector<Handle<MapPoint>>;

  Path();
  // Shares the list with the caller.
  explicit Path(std::shared_ptr<List> points);
  // Copies the other path's points; the index starts over.
  explicit Path(const Path& other);
  Path& operator=(const Path&) = delete;

  const std::shared_ptr<List>& Points() const { return points_; }
  std::int32_t Index() const { return _Index; }

  // Null when there is no point at the index.
  MapPoint* CurrentPoint() const;
  // Null for an empty path.
  MapPoint* LastPoint() const;
  // Advances to the next point and returns it; null (index kept) at the end.
  MapPoint* GetNextPoint();
  void ResetPath() { _Index = 0; }
  void ClearPath();
  void AddPointStart(MapPoint* point);
  void AddPointEnd(MapPoint* point);
  bool ContainsPoint(const MapPoint* point) const;
  List GetPoints() const;
  std::size_t size() const { return points_ ? points_->size() : 0; }
  bool empty() const { return size() == 0; }
  // Sum of the 2D distances between consecutive points.
  float CalculateDistance() const;
  void PrintPoints() const {}

 private:
  std::shared_ptr<List> points_;
  std::int32_t _Index = 0;
};

}  // namespace lantern::PathCharackter
