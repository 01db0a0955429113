#pragma once
// Random way-point graphs for the differential tests: small integer grids so
// that equal-length routes and shared positions are common, with inactive
// points, one-way and dangling connections, unlisted and repeated entries,
// and distance maps that are missing entries or not computed yet.
#include <algorithm>
#include <random>

#include "literal_path.h"

namespace testgraphs {

struct Options {
  bool missing_distances = true;  // drop entries from computed maps
  bool lazy_points = true;        // leave some maps uncomputed
};

inline literal::Graph random_graph(std::mt19937& rng, Options opt = {}) {
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  literal::Graph g;
  const int n = pick(1, 28);
  const int grid = pick(2, 6);
  for (int i = 0; i < n; ++i) {
    literal::Point p;
    p.name = "P" + std::to_string(i);
    p.position = {static_cast<float>(pick(0, grid)), static_cast<float>(pick(0, grid))};
    p.active = !chance(0.15);
    g.points.push_back(std::move(p));
  }
  const double two_way = std::uniform_real_distribution<double>(0, 1)(rng);
  for (int i = 0; i < n; ++i) {
    const int degree = pick(0, 5);
    for (int k = 0; k < degree; ++k) {
      int to = chance(0.04) ? -1 : pick(0, n - 1);
      g.points[i].connected.push_back(to);
      if (to >= 0 && to != i && chance(two_way)) g.points[to].connected.push_back(i);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (opt.lazy_points && chance(0.15)) continue;
    literal::distances_of(g, i);
    if (opt.missing_distances && chance(0.2))
      std::erase_if(g.points[i].distances, [&](auto&) { return chance(0.3); });
  }
  for (int i = 0; i < n; ++i)
    if (!chance(0.1)) g.all.push_back(i);
  std::shuffle(g.all.begin(), g.all.end(), rng);
  if (chance(0.1)) g.all.insert(g.all.begin() + pick(0, static_cast<int>(g.all.size())), -1);
  if (!g.all.empty() && chance(0.1)) g.all.push_back(g.all[pick(0, static_cast<int>(g.all.size()) - 1)]);
  return g;
}

}  // namespace testgraphs
