// Way-point paths on grid-like graphs of 100, 1,000 and 10,000 points with
// about four two-way connections each, from one corner to the far one: the
// point system's GetPath, its search core alone, the reference search, and
// Boost's Dijkstra (adjacency list and compressed rows) on the same graph.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cmath>
#include <map>
#include <memory>
#include <random>

#include "../tests/navigation/literal_path.h"
#include "navigation/path_search.h"
#include "navigation/point_system.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

using namespace lantern;

namespace {

// Jittered grid, each point linked both ways to its right and upper
// neighbours; lengths computed as the points compute them.
literal::Graph make_graph(int n) {
  // Seeded with the size, so a given n yields the same graph in each run and the rows stay
  // comparable.
  std::mt19937 rng(n);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  // Rounded up so that all points fit: 100 gives 10, 1,000 gives 32 and 10,000 gives 100. With
  // 1,000 the top row holds only 8 points, so the last point, 999, lies in column 7 and not in the
  // right-hand corner.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  literal::Graph g;
  for (int i = 0; i < n; ++i) {
    literal::Point p;
    p.name = "P" + std::to_string(i);
    p.position = {static_cast<float>(i % side) + jitter(rng), static_cast<float>(i / side) + jitter(rng)};
    g.points.push_back(std::move(p));
    g.all.push_back(i);
  }
  for (int i = 0; i < n; ++i) {
    // -1 stands for no right neighbour at the end of a row, and the range test below drops it
    // along with upper neighbours past the top. With side 10, point 9 links only to 19, and point
    // 95 only to 96. Links go from the lower index to the higher, so no pair is added twice.
    for (int j : {i % side + 1 < side ? i + 1 : -1, i + side})
      if (j >= 0 && j < n) {
        g.points[i].connected.push_back(j);
        g.points[j].connected.push_back(i);
      }
  }
  // Runs after all links are in place, because the benchmarks read distances[k] as the length of
  // the link connected[k].
  for (int i = 0; i < n; ++i) literal::distances_of(g, i);
  return g;
}

const literal::Graph& graph(int n) {
  // Each size is built once and shared by the benchmarks. A map keeps its elements in place when
  // others are added, so the returned references stay valid.
  static std::map<int, literal::Graph> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, make_graph(n)).first;
  return it->second;
}

const int kSizes[] = {100, 1000, 10000};

void BM_PointSystem(benchmark::State& state) {
  const literal::Graph& m = graph(static_cast<int>(state.range(0)));
  log::set_console(false);
  World w;
  auto* root = w.create_object("Graph");
  auto* sys = root->add_component<PointSystem>();
  std::vector<MapPoint*> pts;
  for (auto& p : m.points) {
    auto* o = w.create_object(p.name, root);
    o->set_position({p.position.x, p.position.y, 0});
    pts.push_back(o->add_component<MapPoint>());
    sys->AddPoint(pts.back());
  }
  // Links are made in a second pass because a point may connect to one with a higher index, which
  // must exist by then. The index in pts is the index in the model.
  for (std::size_t i = 0; i < m.points.size(); ++i)
    for (int c : m.points[i].connected) pts[i]->Add(pts[c]);
  // One frame runs before timing, so start-up work of the new components stays out of the measured
  // calls.
  w.step();
  std::size_t length = 0;
  for (auto _ : state) {
    auto path = sys->GetPath(pts.front(), pts.back());
    length = path->size();
    benchmark::DoNotOptimize(path);
  }
  state.counters["path"] = static_cast<double>(length);
}

// Answers the search from plain arrays instead of live objects, so BM_SearchCore measures the
// search without a World. The two distance callbacks do nothing because the lengths are put into
// the search graph beforehand.
class ModelHost final : public nav::SearchHost {
 public:
  explicit ModelHost(const literal::Graph& m) : m_(m) {
    for (auto& p : m.points) {
      active_.push_back(p.active);
      position_.push_back(p.position);
    }
  }
  bool active(int node) const override { return active_[node]; }
  Vec2 position(int node) const override { return position_[node]; }
  void compute_distances(int, nav::SearchGraph&) override {}
  void missing_distance(int, int) override {}

 private:
  const literal::Graph& m_;
  std::vector<std::uint8_t> active_;
  std::vector<Vec2> position_;
};

void BM_SearchCore(benchmark::State& state) {
  const literal::Graph& m = graph(static_cast<int>(state.range(0)));
  nav::SearchGraph g;
  for (auto& p : m.points) {
    // add_edge names only the target, so the edges must follow the node they leave, before the
    // next node is added. A target may be a node that comes later.
    g.add_node(false);
    for (std::size_t k = 0; k < p.connected.size(); ++k) g.add_edge(p.connected[k], p.distances[k].second, true);
  }
  // Known to the graph, as the point system keeps it.
  for (std::size_t i = 0; i < m.points.size(); ++i)
    g.activity[i] = m.points[i].active ? nav::SearchGraph::kActive : nav::SearchGraph::kInactive;
  ModelHost host(m);
  // The search object and the output vector outlive the iterations, so storage they have grown can
  // be used again.
  nav::PathSearch search;
  std::vector<int> out;
  const int goal = g.size() - 1;
  for (auto _ : state) {
    search.find(g, host, 0, goal, m.points[goal].position, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["path"] = static_cast<double>(out.size());
}

void BM_Reference(benchmark::State& state) {
  // A copy, unlike the references taken elsewhere, so nothing calc_path does to its graph can
  // reach the cached one.
  literal::Graph m = graph(static_cast<int>(state.range(0)));
  const int goal = static_cast<int>(m.points.size()) - 1;
  std::size_t length = 0;
  for (auto _ : state) {
    auto r = literal::calc_path(m, 0, goal);
    length = r.path.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["path"] = static_cast<double>(length);
}

// Shared by both Boost graph types, which differ only in storage and weight map. Dijkstra has no
// stopping point here: it settles all vertices reachable from 0, although only the path to n - 1
// is read afterwards.
template <class G, class Weights>
void run_boost(benchmark::State& state, const G& bg, Weights weights, int n) {
  std::vector<int> pred(n);
  std::vector<float> dist(n);
  std::vector<int> path;
  const auto index = boost::get(boost::vertex_index, bg);
  for (auto _ : state) {
    boost::dijkstra_shortest_paths(bg, 0,
                                   boost::weight_map(weights)
                                       .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                                       .distance_map(boost::make_iterator_property_map(dist.begin(), index)));
    path.clear();
    // Walks back from the goal, so the path lies goal first. Boost leaves a vertex it did not
    // reach as its own predecessor, which ends the walk; an unreachable goal would give a path of
    // size 1. On the 10 by 10 grid the corners are 18 links apart at least, so the counter is 19
    // or more.
    for (int v = n - 1; v != 0 && pred[v] != v; v = pred[v]) path.push_back(v);
    path.push_back(0);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["path"] = static_cast<double>(path.size());
}

void BM_BoostAdjacencyList(benchmark::State& state) {
  const literal::Graph& m = graph(static_cast<int>(state.range(0)));
  using G = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                  boost::property<boost::edge_weight_t, float>>;
  const int n = static_cast<int>(m.points.size());
  // Vertices are stored in a vector, so the point indices serve directly as vertex descriptors.
  // The graph is directed, and a two-way link goes in as two edges because both points list it.
  G bg(n);
  for (int i = 0; i < n; ++i)
    for (std::size_t k = 0; k < m.points[i].connected.size(); ++k)
      boost::add_edge(i, m.points[i].connected[k], m.points[i].distances[k].second, bg);
  run_boost(state, bg, boost::get(boost::edge_weight, bg), n);
}

struct Weight {
  float weight;
};

void BM_BoostCompressedRows(benchmark::State& state) {
  const literal::Graph& m = graph(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(m.points.size());
  // Edges and weights run in parallel: weights[e] belongs to edges[e], so both must be filled in
  // the same order.
  std::vector<std::pair<int, int>> edges;
  std::vector<Weight> weights;
  for (int i = 0; i < n; ++i)
    for (std::size_t k = 0; k < m.points[i].connected.size(); ++k) {
      edges.emplace_back(i, m.points[i].connected[k]);
      weights.push_back({m.points[i].distances[k].second});
    }
  using G = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Weight>;
  // This constructor goes over the edges more than once and groups them by source itself, so it
  // needs ranges that can be read again, as vectors can.
  G bg(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), weights.begin(), n);
  run_boost(state, bg, boost::get(&Weight::weight, bg), n);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_PointSystem)->Apply(sizes);
BENCHMARK(BM_SearchCore)->Apply(sizes);
BENCHMARK(BM_BoostAdjacencyList)->Apply(sizes);
BENCHMARK(BM_BoostCompressedRows)->Apply(sizes);
// The reference is quadratic: a fixed small count keeps the short runs short.
BENCHMARK(BM_Reference)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
// One iteration is forced here, since ten times the points means about a hundred times the work of
// the row for 1,000.
BENCHMARK(BM_Reference)->Arg(10000)->Iterations(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
