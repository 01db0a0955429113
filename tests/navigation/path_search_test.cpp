// The fast search against the reference on random graphs: equal paths and
// equal logged errors, in the same order.
#include <gtest/gtest.h>

#include <random>

#include "literal_path.h"
#include "navigation/path_search.h"
#include "random_graphs.h"

using namespace lantern;

namespace {

// Feeds a model graph to the search the way the point system feeds its
// scene points.
class ModelHost final : public nav::SearchHost {
 public:
  // Numbers the listed points densely in list order, skipping missing entries and repeats: a list
  // of 4, -1, 2, 4 makes P4 node 0 and P2 node 1. This is also the order of the reference's table,
  // so ties are settled alike. All numbers must be given out before the second loop, because an
  // edge may lead to a point listed later.
  explicit ModelHost(literal::Graph& m) : m_(m), node_of_(m.points.size(), -1) {
    for (int id : m.all)
      if (id >= 0 && node_of_[id] < 0) {
        node_of_[id] = static_cast<int>(point_of_.size());
        point_of_.push_back(id);
      }
    for (int id : point_of_) {
      const auto& d = m.points[id].distances;
      // An empty map marks the node lazy: its edges go in with length 0 and not known, until
      // compute_distances fills them.
      const bool lazy = d.empty();
      g_.add_node(lazy);
      for (int c : m.points[id].connected) {
        // Edges to unlisted points are left out; the reference passes over them without an error
        // too.
        if (c < 0 || node_of_[c] < 0) continue;
        const float* len = lazy ? nullptr : find(d, c);
        g_.add_edge(node_of_[c], len ? *len : 0.f, len != nullptr);
      }
    }
  }

  literal::Result path(int start, int finish) {
    literal::Result r;
    errors_ = &r.errors;
    if (start < 0 || finish < 0) return r;
    // Answered before the list is consulted, so a point outside the list still gives a path of
    // itself, as in the reference.
    if (start == finish) {
      r.path.push_back(start);
      return r;
    }
    if (node_of_[start] < 0) {
      r.errors.push_back("Error get Point in AllPoint: " + m_.points[start].name);
      return r;
    }
    std::vector<int> nodes;
    // An unlisted goal goes in as node -1. Its position is passed separately, so the nearest
    // reached point can still be found.
    search_.find(g_, *this, node_of_[start], node_of_[finish], m_.points[finish].position, nodes);
    for (int n : nodes) r.path.push_back(point_of_[n]);
    return r;
  }

  bool active(int node) const override { return m_.points[point_of_[node]].active; }
  Vec2 position(int node) const override { return m_.points[point_of_[node]].position; }
  // Fills the model's own map through the reference's accessor, then copies the lengths to the
  // node's edges, which occupy row[node] up to but not including row[node + 1]. The map stays
  // filled, so later requests build on it as they do on the reference side.
  void compute_distances(int node, nav::SearchGraph& g) override {
    const auto& d = literal::distances_of(m_, point_of_[node]);
    for (auto e = g.row[node]; e < g.row[node + 1]; ++e) {
      const float* len = find(d, point_of_[g.to[e]]);
      g.known[e] = len != nullptr;
      g.length[e] = len ? *len : 0.f;
    }
    g.lazy[node] = 0;
  }
  // The text has to equal the reference's message exactly, since the error lists are compared as
  // strings.
  void missing_distance(int node, int edge) override {
    errors_->push_back("Ключ " + literal::text_of(m_.points[point_of_[g_.to[edge]]]) + " отсутствует в словаре " +
                       m_.points[point_of_[node]].name + ".Distances");
  }

 private:
  static const float* find(const std::vector<std::pair<int, float>>& d, int id) {
    for (auto& [k, v] : d)
      if (k == id) return &v;
    return nullptr;
  }

  literal::Graph& m_;
  std::vector<int> node_of_;
  std::vector<int> point_of_;
  nav::SearchGraph g_;
  nav::PathSearch search_;
  std::vector<std::string>* errors_ = nullptr;
};

std::string show(const std::vector<int>& path) {
  std::string s;
  for (int p : path) s += "P" + std::to_string(p) + " ";
  return s;
}

}  // namespace

TEST(PathSearchDifferential, SamePathsAndErrorsAsTheReference) {
  // The constant seed makes a failing graph number reproducible.
  std::mt19937 rng(20261223);
  int searches = 0, fallbacks = 0, with_errors = 0, ties = 0, lazy_graphs = 0, unknown_starts = 0, empty = 0;
  for (int graph = 0; graph < 1500; ++graph) {
    literal::Graph model = testgraphs::random_graph(rng);
    // Adds one for each point that has connections but no stored lengths, so a single graph can
    // add several.
    for (auto& p : model.points) lazy_graphs += p.distances.empty() && !p.connected.empty();
    const int n = static_cast<int>(model.points.size());
    // Several requests on the same graph, so lazily computed maps carry over
    // from one search to the next on both sides.
    literal::Graph mine = model;
    // The host keeps a reference to its graph, and both searches fill in missing lengths as they
    // go. A copy of its own keeps one side from using lengths the other has computed.
    ModelHost host(mine);
    // Six requests on each of 1500 graphs give exactly the 9000 searches required below. The sixth
    // asks for the way from a point to itself.
    for (int q = 0; q < 6; ++q) {
      const int start = std::uniform_int_distribution<int>(0, n - 1)(rng);
      const int finish = q == 5 ? start : std::uniform_int_distribution<int>(0, n - 1)(rng);
      const literal::Result want = literal::calc_path(model, start, finish);
      const literal::Result got = host.path(start, finish);
      ASSERT_EQ(show(got.path), show(want.path)) << "graph " << graph << " from P" << start << " to P" << finish;
      ASSERT_EQ(got.errors, want.errors) << "graph " << graph << " from P" << start << " to P" << finish;
      ++searches;
      fallbacks += want.fell_back;
      with_errors += !want.errors.empty();
      ties += want.equal_routes > 0;
      empty += want.path.empty();
      // rfind from position 0 tests for a prefix; the check for an empty list must come first, as
      // errors[0] needs an entry.
      unknown_starts += !want.errors.empty() && want.errors[0].rfind("Error get Point", 0) == 0;
    }
  }
  // The generator must keep producing every kind of case it is there for.
  EXPECT_GE(searches, 9000);
  EXPECT_GE(fallbacks, 1000);
  EXPECT_GE(with_errors, 500);
  EXPECT_GE(ties, 500);
  EXPECT_GE(lazy_graphs, 500);
  EXPECT_GE(unknown_starts, 100);
  EXPECT_GE(empty, 100);
}

TEST(PathSearch, ShorterRouteReplacesAndEqualOneDoesNot) {
  // 0 -> 1 -> 3 and 0 -> 2 -> 3, both of length 2; 1 is listed first.
  nav::SearchGraph g;
  // add_edge attaches to the node added last, so edge 0 is 0 -> 2 and edge 1 is 0 -> 1. Node 3 has
  // no edges.
  g.add_node(false);
  g.add_edge(2, 1, true);
  g.add_edge(1, 1, true);
  g.add_node(false);
  g.add_edge(3, 1, true);
  g.add_node(false);
  g.add_edge(3, 1, true);
  g.add_node(false);
  struct Host final : nav::SearchHost {
    bool active(int) const override { return true; }
    Vec2 position(int) const override { return {}; }
    void compute_distances(int, nav::SearchGraph&) override {}
    void missing_distance(int, int) override { ADD_FAILURE(); }
  } host;
  nav::PathSearch s;
  std::vector<int> out;
  s.find(g, host, 0, 3, {}, out);
  // Nodes 1 and 2 both lie at 1. The lower number is settled first, although the edge to 2 was
  // added first, and the second offer of 2 for node 3 is not shorter.
  EXPECT_EQ(out, (std::vector<int>{0, 1, 3}));
  // Node 3 is now offered 1.5 through 2, which the route of 2 through 1 cannot beat.
  g.length[0] = 0.5f;  // 0 -> 2 shorter now: 2 is settled first and claims 3
  s.find(g, host, 0, 3, {}, out);
  EXPECT_EQ(out, (std::vector<int>{0, 2, 3}));
}

TEST(PathSearch, KnownActivityIsTrustedAndTheRestAskedOncePerSearch) {
  // 0 -> 1 -> 2 of length 2, and 0 -> 2 of length 5: through 1 when 1 may be entered.
  nav::SearchGraph g;
  g.add_node(false);
  g.add_edge(1, 1, true);
  g.add_edge(2, 5, true);
  g.add_node(false);
  g.add_edge(2, 1, true);
  g.add_edge(0, 1, true);
  g.add_node(false);
  g.add_edge(1, 1, true);
  struct Host final : nav::SearchHost {
    bool answer = true;
    mutable int asked = 0;
    // Counts the question, then answers it; the counter is mutable because the interface method is
    // const.
    bool active(int) const override { return ++asked, answer; }
    Vec2 position(int) const override { return {}; }
    void compute_distances(int, nav::SearchGraph&) override {}
    // Every edge in this graph has a known length, so a call here is a failure in itself.
    void missing_distance(int, int) override { ADD_FAILURE(); }
  };
  using A = nav::SearchGraph::Activity;
  // In the first two rows the host says the opposite of the stored activity, so a search that
  // asked it anyway would show in both the path and the count.
  const struct {
    A one;
    bool host_says;
    std::vector<int> path;
    int asked;
  } cases[] = {
      {A::kActive, false, {0, 1, 2}, 0},
      {A::kInactive, true, {0, 2}, 0},
      {A::kAsk, true, {0, 1, 2}, 1},
      {A::kAsk, false, {0, 2}, 1},
  };
  // One search object serves all cases, so anything left over from an earlier run would show up in
  // a later one.
  nav::PathSearch s;
  for (const auto& c : cases) {
    // Start and goal are marked active, which leaves node 1 as the one node the host could be
    // asked about.
    g.activity = {A::kActive, c.one, A::kActive};
    Host host;
    host.answer = c.host_says;
    std::vector<int> out;
    s.find(g, host, 0, 2, {}, out);
    EXPECT_EQ(out, c.path) << int(c.one) << " " << c.host_says;
    EXPECT_EQ(host.asked, c.asked) << int(c.one) << " " << c.host_says;
  }
}
