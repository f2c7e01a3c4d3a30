#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GraphAlgoTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

struct TWalk {
  bool Found = false;
  ArcNum Len = -1;
  std::unique_ptr<TSucc> Nodes = NewGraphArray<TSucc>();
  std::vector<Node> List() const { return {Nodes->begin() + 1, Nodes->begin() + 1 + Len}; }
};

TWalk Chain(const T_GRAPHE_LISTE& G) {
  TWalk W;
  G.EulerChain(W.Found, *W.Nodes, W.Len);
  return W;
}

TWalk Path(const T_GRAPHE_LISTE& G) {
  TWalk W;
  G.EulerPath(W.Found, *W.Nodes, W.Len);
  return W;
}

using TPairs = std::map<std::pair<Node, Node>, int>;

// How often each arc (or, Undirected, each edge with its smaller end first) occurs in the
// graph, and in the walk between consecutive nodes.
TPairs GraphPairs(const T_GRAPHE_LISTE& G, bool Undirected) {
  TPairs P;
  for (Node X = 1; X <= G.GraphOrder(); ++X)
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K)
      if (!Undirected || X < G.LIRE_SUCC(K)) ++P[{X, G.LIRE_SUCC(K)}];
  return P;
}

TPairs WalkPairs(const std::vector<Node>& Walk, bool Undirected) {
  TPairs P;
  for (size_t I = 1; I < Walk.size(); ++I) {
    Node X = Walk[I - 1], Y = Walk[I];
    if (Undirected && Y < X) std::swap(X, Y);
    ++P[{X, Y}];
  }
  return P;
}

} // namespace

TEST(GraphEuler, EulerChainExamples) {
  const struct {
    const char* Graph;
    Node N;
    std::vector<std::pair<Node, Node>> Edges;
    bool Found;
    std::vector<Node> Chain;
  } Cases[] = {
      {"triangle", 3, {{1, 2}, {2, 3}, {3, 1}}, true, {1, 2, 3, 1}},
      {"path", 3, {{1, 2}, {2, 3}}, true, {1, 2, 3}},
      // The walk from 1 returns before the second triangle; its sub-walk is inserted at 3.
      {"bowtie", 5, {{1, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 5}, {5, 3}}, true, {1, 2, 3, 4, 5, 3, 1}},
      {"two triangles", 6, {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}}, false, {1, 2, 3, 1}},
  };
  for (const auto& C : Cases) {
    T_GRAPHE_LISTE G;
    BuildEdges(G, C.N, C.Edges);
    const TWalk W = Chain(G);
    EXPECT_EQ(W.Found, C.Found) << C.Graph;
    EXPECT_EQ(W.List(), C.Chain) << C.Graph;
  }
  // Four odd nodes: an early return leaves the outputs as they were.
  T_GRAPHE_LISTE Star;
  BuildEdges(Star, 5, {{1, 2}, {1, 3}, {1, 4}, {1, 5}});
  TWalk W;
  W.Found = true;
  Star.EulerChain(W.Found, *W.Nodes, W.Len);
  EXPECT_FALSE(W.Found);
  EXPECT_EQ(W.Len, -1);
  Star.ECRIRE_SIMPLE(false);
  EXPECT_EQ(Raised([&] { Chain(Star); }), GraphError("EulerChain: graphe orienté"));
}

TEST(GraphEuler, EulerPathExamples) {
  const struct {
    const char* Graph;
    TLists Lists;
    bool Found;
    std::vector<Node> Path;
  } Cases[] = {
      {"circuit", {{2}, {3}, {1}}, true, {1, 2, 3, 1}},
      // From 1 the walk comes back to 1 first; the circuit through 3 is inserted at 2.
      {"two circuits", {{2}, {1, 3}, {2}}, true, {1, 2, 3, 2, 1}},
      {"open path", {{3}, {1}, {}}, true, {2, 1, 3}},
  };
  for (const auto& C : Cases) {
    T_GRAPHE_LISTE G;
    BuildGraph(G, C.Lists);
    const TWalk W = Path(G);
    EXPECT_EQ(W.Found, C.Found) << C.Graph;
    EXPECT_EQ(W.List(), C.Path) << C.Graph;
  }
  // Node 1 has two arcs more out than in.
  T_GRAPHE_LISTE G;
  BuildGraph(G, {{2, 3}, {}, {}});
  const TWalk W = Path(G);
  EXPECT_FALSE(W.Found);
  EXPECT_EQ(W.Len, -1);
  G.ECRIRE_SIMPLE(true);
  EXPECT_EQ(Raised([&] { Path(G); }), GraphError("EulerPath: graphe simple"));
}

TEST(GraphEuler, WalksUseEveryEdgeOnceOnRandomGraphs) {
  int Eulerian = 0;
  for (int32_t Seed = 1; Seed <= 80; ++Seed) {
    T_GRAPHE_LISTE G;
    const Node N = static_cast<Node>(3 + Seed % 8);
    G.RandGraph(N, 0, true, true, false, nullptr, 0, 0, 0.5, Seed, false);
    const TWalk W = Chain(G);
    if (W.Len < 0) continue; // four or more odd nodes
    EXPECT_EQ(W.Found, WalkPairs(W.List(), true) == GraphPairs(G, true)) << "seed " << Seed;
    Eulerian += W.Found;
    for (auto [Pair, Count] : WalkPairs(W.List(), true))
      EXPECT_LE(Count, GraphPairs(G, true)[Pair]) << "seed " << Seed;
  }
  EXPECT_GT(Eulerian, 10);
  // Directed: circuits laid over each other are Eulerian.
  std::mt19937 Draw(5);
  for (int Round = 0; Round < 30; ++Round) {
    const Node N = static_cast<Node>(3 + Draw() % 8);
    TLists Lists(N);
    for (int Circuit = 0; Circuit < 3; ++Circuit) {
      std::vector<Node> Order(N);
      for (Node X = 0; X < N; ++X) Order[X] = X + 1;
      std::shuffle(Order.begin(), Order.end(), Draw);
      const size_t Len = 2 + Draw() % (N - 1);
      for (size_t I = 0; I < Len; ++I) Lists[Order[I] - 1].push_back(Order[(I + 1) % Len]);
    }
    T_GRAPHE_LISTE G;
    BuildGraph(G, Lists);
    const TWalk W = Path(G);
    if (W.Len < 0) continue;
    EXPECT_EQ(W.Found, WalkPairs(W.List(), false) == GraphPairs(G, false)) << "round " << Round;
  }
}

namespace {

struct TTour {
  TWalk Walk;
  int32_t Cost = -1;
};

TTour Postman(const T_GRAPHE_LISTE& G, const TArcCost& W) {
  TTour T;
  G.Postman(W, *T.Walk.Nodes, T.Walk.Len, T.Cost);
  return T;
}

} // namespace

TEST(GraphEuler, PostmanExamples) {
  T_GRAPHE_LISTE G;
  auto W = NewGraphArray<TArcCost>();
  // Eulerian already: every arc once.
  BuildArcs(G, 3, {{1, 2, 1}, {2, 3, 2}, {3, 1, 3}}, *W);
  TTour T = Postman(G, *W);
  EXPECT_EQ(T.Walk.List(), (std::vector<Node>{1, 2, 3, 1}));
  EXPECT_EQ(T.Cost, 6);
  // Nodes 1 and 2 are unbalanced; repeating 1->2 is the cheapest way to balance them.
  BuildArcs(G, 3, {{1, 2, 1}, {2, 1, 1}, {2, 3, 1}, {3, 1, 1}}, *W);
  T = Postman(G, *W);
  EXPECT_EQ(T.Walk.List(), (std::vector<Node>{1, 2, 1, 2, 3, 1}));
  EXPECT_EQ(T.Cost, 5);

  BuildArcs(G, 3, {{1, 2, 1}, {2, 1, 1}, {2, 3, 1}}, *W);
  EXPECT_EQ(Raised([&] { Postman(G, *W); }), GraphError("Postman: graphe non fortement connexe"));
  BuildArcs(G, 2, {{1, 2, 1}, {2, 1, 1}}, *W);
  G.ECRIRE_SIMPLE(true);
  EXPECT_EQ(Raised([&] { Postman(G, *W); }), GraphError("Postman: graphe simple"));
}

TEST(GraphEuler, PostmanLimits) {
  auto W = NewGraphArray<TArcCost>();
  // 998 nodes: the network's s and t would not fit.
  TLists Ring(998);
  for (Node X = 1; X <= 998; ++X) Ring[X - 1] = {static_cast<Node>(X % 998 + 1)};
  Ring[0].push_back(3);
  T_GRAPHE_LISTE G;
  BuildGraph(G, Ring);
  EXPECT_EQ(Raised([&] { Postman(G, *W); }), GraphError("DirectedCPP: trop de sommets"));
  // 1 -> 2 fifty thousand times and 2 -> 1 twice: with the repetitions that balance them,
  // 100 000 arcs.
  TLists Heavy{std::vector<Node>(50000, 2), {1, 1}};
  BuildGraph(G, Heavy);
  for (ArcNum K = 1; K <= G.LIRE_M(); ++K) (*W)[K] = 1;
  EXPECT_EQ(Raised([&] { Postman(G, *W); }), GraphError("Postman: trop d'arcs"));
}

TEST(GraphEuler, PostmanToursOnRandomStronglyConnectedGraphs) {
  std::mt19937 Draw(21);
  for (int Round = 0; Round < 30; ++Round) {
    const Node N = static_cast<Node>(3 + Draw() % 10);
    // A circuit through every node, then arcs drawn at random, no pair twice.
    std::vector<TArcSpec> Arcs;
    std::set<std::pair<Node, Node>> Pairs;
    auto Add = [&](Node X, Node Y) {
      if (X != Y && Pairs.insert({X, Y}).second) Arcs.push_back({X, Y, 0});
    };
    for (Node X = 1; X <= N; ++X) Add(X, static_cast<Node>(X % N + 1));
    for (int Extra = 0; Extra < N; ++Extra)
      Add(static_cast<Node>(1 + Draw() % N), static_cast<Node>(1 + Draw() % N));
    for (auto& A : Arcs) A.Cost = static_cast<int32_t>(1 + Draw() % 9);
    std::stable_sort(Arcs.begin(), Arcs.end(), [](auto& A, auto& B) { return A.X < B.X; });
    T_GRAPHE_LISTE G;
    auto W = NewGraphArray<TArcCost>();
    BuildArcs(G, N, Arcs, *W);
    const TTour T = Postman(G, *W);
    const std::vector<Node> Walk = T.Walk.List();
    ASSERT_GE(Walk.size(), 2u);
    EXPECT_EQ(Walk.front(), Walk.back()) << "round " << Round;
    // Every step is an arc, every arc is used, and the cost is the steps' cost.
    std::map<std::pair<Node, Node>, int32_t> CostOf;
    for (Node X = 1; X <= N; ++X)
      for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K)
        CostOf[{X, G.LIRE_SUCC(K)}] = (*W)[K];
    int64_t Sum = 0;
    TPairs Used = WalkPairs(Walk, false);
    for (auto [Pair, Count] : Used) {
      ASSERT_TRUE(CostOf.count(Pair)) << "round " << Round;
      Sum += int64_t{Count} * CostOf[Pair];
    }
    for (auto [Pair, Count] : GraphPairs(G, false)) EXPECT_GE(Used[Pair], Count);
    EXPECT_EQ(T.Cost, Sum) << "round " << Round;
  }
}
