/*
 * Steps an index along an ordered list of way-points. A path built from a given list shares it
 * with the other holders and sees their changes, while a copied path gets its own list.
 */
#include "navigation/path.h"

#include <algorithm>

namespace lantern::PathCharackter {

Path::Path() : points_(std::make_shared<List>()) {}
Path::Path(std::shared_ptr<List> points) : points_(std::move(points)) {}
// The index is not carried over, so the copy does not resume where the other path stood.
Path::Path(const Path& other) : points_(std::make_shared<List>(other.GetPoints())) {}

MapPoint* Path::CurrentPoint() const {
  // The list is shared and may have shrunk under the index.
  if (!points_ || _Index < 0 || static_cast<std::size_t>(_Index) >= points_->size()) return nullptr;
  return (*points_)[_Index].get();
}

MapPoint* Path::LastPoint() const { return empty() ? nullptr : points_->back().get(); }

MapPoint* Path::GetNextPoint() {
  // At the end the index stays put, so CurrentPoint() still gives the last point: with three
  // points and index 2, 2 + 1 reaches the size.
  if (empty() || static_cast<std::size_t>(_Index) + 1 >= points_->size()) return nullptr;
  ++_Index;
  return (*points_)[_Index].get();
}

void Path::ClearPath() {
  _Index = 0;
  if (points_) points_->clear();
}

void Path::AddPointStart(MapPoint* point) {
  if (!points_) points_ = std::make_shared<List>();
  // The index is not shifted, so it now names the point before the one it named.
  points_->insert(points_->begin(), Handle<MapPoint>(point));
}

void Path::AddPointEnd(MapPoint* point) {
  if (!points_) points_ = std::make_shared<List>();
  points_->emplace_back(point);
}

bool Path::ContainsPoint(const MapPoint* point) const {
  return points_ && std::any_of(points_->begin(), points_->end(),
                                [&](const Handle<MapPoint>& h) { return h.get() == point; });
}

Path::List Path::GetPoints() const { return points_ ? *points_ : List{}; }

float Path::CalculateDistance() const {
  float sum = 0;
  for (std::size_t i = 1; i < size(); ++i) {
    const MapPoint* a = (*points_)[i - 1].get();
    const MapPoint* b = (*points_)[i].get();
    // A destroyed point drops both segments touching it; its neighbours are not joined directly.
    if (a && b) sum += distance(a->position2d(), b->position2d());
  }
  return sum;
}

}  // namespace lantern::PathCharackter
