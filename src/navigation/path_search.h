#pragma once
// Shortest way-point paths over a plain index graph. The point system feeds
// it; it knows nothing of scene objects, so it can be driven and checked on
// its own.
//
// Node i is the i-th distinct point of the graph's point list, and a node's
// edges keep the order of its connection list. Ties are settled the way
// designers see them: a route is only replaced by a strictly shorter one, and
// among points at equal distance the earlier one in the point list is taken
// next. When the goal cannot be reached, the path leads to the reached point
// nearest to it.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace lantern::nav {

struct SearchGraph {
  std::vector<std::uint32_t> row{0};  // node i's edges: [row[i], row[i + 1])
  std::vector<std::int32_t> to;       // neighbour node; -1 when it is not in the graph
  std::vector<float> length;
  std::vector<std::uint8_t> known;    // 0: the point stores no distance for this edge
  std::vector<std::uint8_t> lazy;     // 1: the point's distances are not computed yet
  // Whether a node may be entered, as its host last knew it; kAsk: ask the
  // host during the search (once per search). New nodes start at kAsk.
  enum Activity : std::uint8_t { kInactive = 0, kActive = 1, kAsk = 2 };
  std::vector<std::uint8_t> activity;

  int size() const { return static_cast<int>(lazy.size()); }
  void clear();
  // Nodes are added in order, each followed by its edges.
  void add_node(bool distances_pending);
  void add_edge(int neighbour, float edge_length, bool has_length);
};

// What a search asks of the live points behind the nodes.
class SearchHost {
 public:
  // Asked only for nodes whose activity is kAsk.
  virtual bool active(int node) const = 0;
  virtual Vec2 position(int node) const = 0;
  // Called for a lazy node the first time one of its edges is followed:
  // computes the point's distances, writes them into the node's edges and
  // clears its lazy mark.
  virtual void compute_distances(int node, SearchGraph& g) = 0;
  // An edge that passed every other test but has no stored distance.
  virtual void missing_distance(int node, int edge) = 0;

 protected:
  ~SearchHost() = default;
};

// Keeps its scratch buffers between searches. Edge lengths are distances:
// never negative.
class PathSearch {
 public:
  // `start` must be a node; `goal` is a node, or -1 for a goal outside the
  // graph. Writes the path's nodes, start first, into `out`.
  void find(SearchGraph& g, SearchHost& host, int start, int goal, Vec2 goal_position,
            std::vector<int>& out);

 private:
  void walk_back(int from, std::vector<int>& out) const;

  std::vector<float> dist_;
  std::vector<std::int32_t> prev_;
  enum : std::uint8_t { kDone = 1, kAsk = 2, kActive = 4 };
  std::vector<std::uint8_t> state_;
  std::vector<std::uint64_t> heap_;
};

}  // namespace lantern::nav
