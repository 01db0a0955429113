#pragma once
// The way-point search in its plain, slow form, step by step:
// a table of every listed point in list order, a visited list, a linear scan
// for the next point, the nearest reached point when the goal is out of reach.
// It is the reference the fast search is checked against (tests) and timed
// against (bench). Visited membership is hashed beside the list so that the
// large benchmark graphs finish; the order of every walk is unchanged.
#include <cfloat>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/engine/math.h"

namespace literal {

struct Point {
  std::string name;
  std::string kind = "MapPoint";
  lantern::Vec2 position;
  bool active = true;                            // active in the scene, parents included
  std::vector<int> connected;                    // point ids in designer order; -1 a missing entry
  std::vector<std::pair<int, float>> distances;  // the point's distance map; empty until computed
};

struct Graph {
  std::vector<Point> points;
  std::vector<int> all;  // the listed points: ids, -1 a missing entry; may repeat
};

struct Result {
  std::vector<int> path;
  std::vector<std::string> errors;
  int equal_routes = 0;  // relaxations that met an equally long route
  bool fell_back = false;
};

inline std::string text_of(const Point& p) { return p.name + " (" + p.kind + ")"; }

// The distance accessor: computes the map when it is empty.
inline std::vector<std::pair<int, float>>& distances_of(Graph& g, int id) {
  Point& p = g.points[id];
  if (p.distances.empty()) {
    for (int c : p.connected) {
      if (c < 0) continue;
      const float d = lantern::distance(p.position, g.points[c].position);
      bool found = false;
      for (auto& [k, v] : p.distances)
        if (k == c) {
          v = d;
          found = true;
        }
      if (!found) p.distances.emplace_back(c, d);
    }
  }
  return p.distances;
}

// start, finish: point ids, or -1 for none (an empty path).
inline Result calc_path(Graph& g, int start, int finish) {
  Result r;
  if (start < 0 || finish < 0) return r;

  struct Data {
    int point;
    float distance;
    int prev;
  };
  std::vector<Data> table;
  std::unordered_map<int, std::size_t> where;
  for (int id : g.all) {
    if (id < 0 || where.count(id)) continue;
    where.emplace(id, table.size());
    table.push_back({id, id == start ? 0.f : FLT_MAX, -1});
  }
  std::vector<int> visited;
  std::unordered_set<int> is_visited;

  int current = start;
  while (current >= 0 && current != finish) {
    auto here = where.find(current);
    if (here == where.end()) {
      r.errors.push_back("Error get Point in AllPoint: " + g.points[current].name);
      break;
    }
    const float current_distance = table[here->second].distance;
    const std::vector<int>& connected = g.points[current].connected;
    for (int n : connected) {
      if (n < 0 || !g.points[n].active) continue;
      auto there = where.find(n);
      if (there == where.end()) continue;
      if (is_visited.count(n)) continue;
      const auto& dist = distances_of(g, current);
      const float* edge = nullptr;
      for (auto& [k, v] : dist)
        if (k == n) edge = &v;
      if (!edge) {
        r.errors.push_back("Ключ " + text_of(g.points[n]) + " отсутствует в словаре " + g.points[current].name +
                           ".Distances");
        continue;
      }
      const float candidate = current_distance + *edge;
      Data& entry = table[there->second];
      if (candidate == entry.distance) ++r.equal_routes;
      if (candidate < entry.distance) {
        entry.distance = candidate;
        entry.prev = current;
      }
    }
    visited.push_back(current);
    is_visited.insert(current);

    int next = -1;
    float smallest = FLT_MAX;
    for (const Data& d : table) {
      if (is_visited.count(d.point)) continue;
      if (d.distance < smallest) {
        smallest = d.distance;
        next = d.point;
      }
    }
    current = next;
  }

  auto prev_of = [&](int id) {
    auto it = where.find(id);
    return it == where.end() ? -1 : table[it->second].prev;
  };
  auto walk_back = [&](int from) {
    for (int p = from;; p = prev_of(p)) {
      r.path.insert(r.path.begin(), p);
      if (prev_of(p) < 0) break;
    }
  };
  if (current >= 0 && current == finish) {
    if (prev_of(finish) < 0) r.path.push_back(finish);
    else walk_back(finish);
    return r;
  }
  r.fell_back = true;
  int nearest = -1;
  float best = FLT_MAX;
  for (const Data& d : table) {
    if (d.distance == FLT_MAX) continue;
    const float to_goal = lantern::distance(g.points[d.point].position, g.points[finish].position);
    if (to_goal < best) {
      best = to_goal;
      nearest = d.point;
    }
  }
  if (nearest >= 0) walk_back(nearest);
  return r;
}

}  // namespace literal
