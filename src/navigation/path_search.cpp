/*
 * Runs Dijkstra's algorithm over a graph stored as flat edge arrays. The graph is filled node by
 * node, each node's edges straight after it, and find then settles nodes from the start outwards,
 * taking the cheapest from a binary heap. The host is consulted on the way for activity, pending
 * distances and positions. The loop leaves predecessor links behind, and walk_back turns them into
 * a route.
 */
#include "navigation/path_search.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <functional>

namespace lantern::nav {

void SearchGraph::clear() {
  row.assign(1, 0);
  to.clear();
  length.clear();
  known.clear();
  lazy.clear();
  activity.clear();
}

void SearchGraph::add_node(bool distances_pending) {
  lazy.push_back(distances_pending ? 1 : 0);
  activity.push_back(kAsk);
  // Opens an empty edge range whose end add_edge then pushes along, so edges go to the newest
  // node. Two edges on node 0 and one on node 1 give row {0, 2, 3}.
  row.push_back(static_cast<std::uint32_t>(to.size()));
}

void SearchGraph::add_edge(int neighbour, float edge_length, bool has_length) {
  to.push_back(neighbour);
  length.push_back(edge_length);
  known.push_back(has_length ? 1 : 0);
  row.back() = static_cast<std::uint32_t>(to.size());
}

namespace {
// Distances are never negative, so their bit patterns order like the values;
// the node in the low half makes earlier nodes win equal distances.
std::uint64_t key(float d, int node) {
  // With std::greater the heap yields the smallest key: 1.0 at node 7 comes before 2.0 at node 3,
  // and equal distances fall to the lower node.
  return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(d)) << 32) |
         static_cast<std::uint32_t>(node);
}
}  // namespace

void PathSearch::walk_back(int from, std::vector<int>& out) const {
  for (int n = from; n >= 0; n = prev_[n]) out.push_back(n);
  std::reverse(out.begin(), out.end());
}

void PathSearch::find(SearchGraph& g, SearchHost& host, int start, int goal, Vec2 goal_position,
                      std::vector<int>& out) {
  out.clear();
  const int n = g.size();
  if (start < 0 || start >= n) return;
  if (start == goal) {
    out.push_back(start);
    return;
  }
  dist_.assign(n, FLT_MAX);
  prev_.assign(n, -1);
  // A point's activity cannot change during a search: what the graph does not
  // know is asked once.
  static constexpr std::uint8_t kFrom[3] = {0, kActive, kAsk};
  state_.resize(n);
  for (int i = 0; i < n; ++i) state_[i] = kFrom[g.activity[i]];
  heap_.clear();
  const auto later = std::greater<std::uint64_t>();

  dist_[start] = 0;
  int cur = start;
  while (cur >= 0 && cur != goal) {
    const float here = dist_[cur];
    for (std::uint32_t e = g.row[cur]; e < g.row[cur + 1]; ++e) {
      const int to = g.to[e];
      if (to < 0) continue;
      std::uint8_t st = state_[to];
      if (st & kDone) continue;
      if (st & kAsk) state_[to] = st = static_cast<std::uint8_t>((host.active(to) ? kActive : 0));
      if (!(st & kActive)) continue;
      // Must precede the known and length reads below, which a lazy node has not filled yet.
      if (g.lazy[cur]) host.compute_distances(cur, g);
      if (!g.known[e]) {
        host.missing_distance(cur, static_cast<int>(e));
        continue;
      }
      const float cand = here + g.length[e];
      if (cand < dist_[to]) {
        dist_[to] = cand;
        prev_[to] = cur;
        heap_.push_back(key(cand, to));
        std::push_heap(heap_.begin(), heap_.end(), later);
      }
    }
    state_[cur] |= kDone;
    cur = -1;
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      const std::uint64_t k = heap_.back();
      heap_.pop_back();
      const int node = static_cast<int>(k & 0xffffffffu);
      // Stale entries: the node was settled, or reached again more cheaply.
      if ((state_[node] & kDone) || std::bit_cast<std::uint32_t>(dist_[node]) != (k >> 32)) continue;
      cur = node;
      break;
    }
  }

  // A valid node here is the goal; -1 means the heap ran dry first, as it does for a goal of -1.
  if (cur >= 0) {
    walk_back(cur, out);
    return;
  }
  int best = -1;
  float best_distance = FLT_MAX;
  for (int i = 0; i < n; ++i) {
    // FLT_MAX marks nodes never reached. The start has 0, so it competes too.
    if (dist_[i] == FLT_MAX) continue;
    const float d = distance(host.position(i), goal_position);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  if (best >= 0) walk_back(best, out);
}

}  // namespace lantern::nav
