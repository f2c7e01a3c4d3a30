#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "GraphAlgoTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

struct TTree {
  int32_t Total = -1;
  std::vector<std::pair<int, int>> Edges;
};

TTree RunTree(const T_GRAPHE_LISTE& G, const TArcCost& W, bool UsePrim) {
  TTree T;
  Node Nb = 0;
  TNodeInfo From{}, To{};
  if (UsePrim)
    G.Prim(W, T.Total, Nb, From, To);
  else
    G.Kruskal(W, T.Total, Nb, From, To);
  for (Node I = 1; I <= Nb; ++I) T.Edges.push_back({From[I], To[I]});
  return T;
}

using TEdges = std::vector<std::pair<int, int>>;

} // namespace

TEST(GraphTrees, KruskalAndPrimOnTheExamples) {
  const struct {
    Node N;
    std::vector<TArcSpec> Edges;
    TEdges Kruskal;
    int32_t KruskalTotal;
    TEdges Prim;
    int32_t PrimTotal;
  } Cases[] = {
      // Kruskal reports by increasing cost, smaller end first; Prim the new end first.
      {3, {{1, 2, 1}, {2, 3, 2}, {1, 3, 3}}, {{1, 2}, {2, 3}}, 3, {{2, 1}, {3, 2}}, 3},
      // A forest for Kruskal; Prim spans the component of node 1 only.
      {4, {{1, 2, 5}, {3, 4, 1}}, {{3, 4}, {1, 2}}, 6, {{2, 1}}, 5},
      // Equal lowest costs: Prim adds the lower-numbered node first.
      {3, {{1, 3, 2}, {1, 2, 2}}, {{1, 3}, {1, 2}}, 4, {{2, 1}, {3, 1}}, 4},
      // All costs equal: a spanning tree of n - 1 edges.
      {4,
       {{1, 2, 7}, {2, 3, 7}, {3, 4, 7}, {4, 1, 7}, {1, 3, 7}},
       {{1, 2}, {3, 4}, {2, 3}},
       21,
       {{2, 1}, {3, 1}, {4, 1}},
       21},
  };
  for (const auto& C : Cases) {
    T_GRAPHE_LISTE G;
    auto W = NewGraphArray<TArcCost>();
    BuildEdges(G, C.N, C.Edges, *W);
    const TTree K = RunTree(G, *W, false), P = RunTree(G, *W, true);
    EXPECT_EQ(K.Edges, C.Kruskal);
    EXPECT_EQ(K.Total, C.KruskalTotal);
    EXPECT_EQ(P.Edges, C.Prim);
    EXPECT_EQ(P.Total, C.PrimTotal);
  }
}

TEST(GraphTrees, RefusalsAndDegenerateInput) {
  T_GRAPHE_LISTE G;
  auto W = NewGraphArray<TArcCost>();
  BuildArcs(G, 2, {{1, 2, 1}, {2, 1, 1}}, *W);
  TTree T;
  EXPECT_EQ(Raised([&] { T = RunTree(G, *W, false); }), GraphError("Kruskal: graphe non simple"));
  EXPECT_EQ(Raised([&] { T = RunTree(G, *W, true); }), GraphError("Prim: graphe non simple"));

  // Marked Simple but holding loops: fewer heap entries than M div 2, and the heap runs out.
  BuildArcs(G, 3, {{1, 1, 4}, {1, 1, 4}, {1, 2, 3}, {2, 1, 3}}, *W);
  G.ECRIRE_SIMPLE(true);
  T = RunTree(G, *W, false);
  EXPECT_EQ(T.Edges, (TEdges{{1, 2}}));
  EXPECT_EQ(T.Total, 3);

  // A sum beyond 32 bits is refused instead of wrapping.
  const int32_t Big = std::numeric_limits<int32_t>::max();
  BuildEdges(G, 3, {{1, 2, Big}, {2, 3, Big}}, *W);
  EXPECT_EQ(Raised([&] { T = RunTree(G, *W, false); }),
            GraphError("Kruskal: debordement d'entier"));
}

TEST(GraphTrees, KruskalTotalEqualsPrimOnRandomConnectedGraphs) {
  int Connected = 0;
  for (int32_t Seed = 1; Seed <= 60; ++Seed) {
    T_GRAPHE_LISTE G;
    auto W = NewGraphArray<TArcCost>();
    G.RandGraph(static_cast<Node>(5 + Seed % 20), 0, true, true, false, W.get(), 1, 9, 0.35, Seed,
                false);
    const TTree K = RunTree(G, *W, false), P = RunTree(G, *W, true);
    if (static_cast<int>(K.Edges.size()) != G.GraphOrder() - 1) continue;
    ++Connected;
    EXPECT_EQ(K.Total, P.Total) << "seed " << Seed;
    EXPECT_EQ(P.Edges.size(), K.Edges.size()) << "seed " << Seed;
  }
  EXPECT_GT(Connected, 20);
}

namespace {

struct TArbo {
  int32_t Total = 0;
  TNodeInfo P{};
};

TArbo RunEdmonds(const T_GRAPHE_LISTE& G, const TArcCost& W, Node R) {
  TArbo A;
  G.Edmonds(W, R, A.Total, A.P);
  return A;
}

// The least total cost over all choices of one entering arc per node other than R that
// reach R from every node; -1 when there is none.
int64_t BruteForceArborescence(const T_GRAPHE_LISTE& G, const TArcCost& W, Node R) {
  const Node N = G.GraphOrder();
  const std::vector<Node> Tail = TailsOf(G);
  std::vector<std::vector<ArcNum>> Into(N + 1);
  for (ArcNum K = 1; K <= G.LIRE_M(); ++K)
    if (G.LIRE_SUCC(K) != Tail[K]) Into[G.LIRE_SUCC(K)].push_back(K);
  std::vector<ArcNum> Chosen(N + 1, 0);
  int64_t Best = -1;
  std::function<void(Node)> Choose = [&](Node Y) {
    if (Y > N) {
      int64_t Sum = 0;
      for (Node X = 1; X <= N; ++X) {
        if (X == R) continue;
        Node Z = X;
        for (int Steps = 0; Z != R && Steps <= N; ++Steps) Z = Tail[Chosen[Z]];
        if (Z != R) return;
        Sum += W[Chosen[X]];
      }
      if (Best < 0 || Sum < Best) Best = Sum;
      return;
    }
    if (Y == R) return Choose(Y + 1);
    for (ArcNum K : Into[Y]) {
      Chosen[Y] = K;
      Choose(Y + 1);
    }
  };
  Choose(1);
  return Best;
}

} // namespace

TEST(GraphTrees, EdmondsOnTheExamples) {
  T_GRAPHE_LISTE G;
  auto W = NewGraphArray<TArcCost>();
  // The circuit 2-3 is contracted; the cheapest way into it is 1->2 at reduced cost 4.
  BuildArcs(G, 3, {{1, 2, 5}, {1, 3, 10}, {2, 3, 1}, {3, 2, 1}}, *W);
  TArbo A = RunEdmonds(G, *W, 1);
  EXPECT_EQ(Entries(A.P, 3), (std::vector<Node>{0, 1, 2}));
  EXPECT_EQ(A.Total, 6);

  // Already an arborescence: its own arcs. The caller's P[r] is kept and not counted.
  BuildArcs(G, 4, {{2, 1, 3}, {2, 3, 4}, {3, 4, 5}, {1, 2, 9}}, *W);
  A.P[2] = 1;
  G.Edmonds(*W, 2, A.Total, A.P);
  EXPECT_EQ(Entries(A.P, 4), (std::vector<Node>{2, 1, 2, 3}));
  EXPECT_EQ(A.Total, 12);

  // Circuits inside circuits: 2-3 first, then the pseudo-node with 4.
  BuildArcs(G, 4, {{1, 2, 20}, {1, 4, 30}, {2, 3, 1}, {3, 2, 1}, {3, 4, 2}, {4, 2, 2}, {4, 3, 9}},
            *W);
  A = RunEdmonds(G, *W, 1);
  EXPECT_EQ(A.Total, BruteForceArborescence(G, *W, 1));
  EXPECT_EQ(Entries(A.P, 4), (std::vector<Node>{0, 1, 2, 3}));
}

TEST(GraphTrees, EdmondsRefusesNodesWithoutAWayIn) {
  T_GRAPHE_LISTE G;
  auto W = NewGraphArray<TArcCost>();
  const std::string Message = GraphError("Edmonds: noeud sans arc entrant");
  // Node 3 has no entering arc.
  BuildArcs(G, 3, {{1, 2, 1}, {3, 2, 1}}, *W);
  EXPECT_EQ(Raised([&] { RunEdmonds(G, *W, 1); }), Message);
  // The circuit 2-3 cannot be entered from the root.
  BuildArcs(G, 3, {{2, 3, 1}, {3, 2, 1}}, *W);
  EXPECT_EQ(Raised([&] { RunEdmonds(G, *W, 1); }), Message);
}

TEST(GraphTrees, EdmondsEqualsBruteForceOnRandomGraphs) {
  int Solved = 0;
  for (int32_t Seed = 1; Seed <= 150; ++Seed) {
    T_GRAPHE_LISTE G;
    auto W = NewGraphArray<TArcCost>();
    const Node N = static_cast<Node>(3 + Seed % 4);
    G.RandGraph(N, 0, false, true, false, W.get(), 1, 20, 0.5, Seed, false);
    const Node R = static_cast<Node>(1 + Seed % N);
    const int64_t Best = BruteForceArborescence(G, *W, R);
    TArbo A;
    const std::string Outcome = Raised([&] { A = RunEdmonds(G, *W, R); });
    if (Best < 0) {
      EXPECT_EQ(Outcome, GraphError("Edmonds: noeud sans arc entrant")) << "seed " << Seed;
      continue;
    }
    ++Solved;
    ASSERT_EQ(Outcome, "no exception") << "seed " << Seed;
    EXPECT_EQ(A.Total, Best) << "seed " << Seed;
    // P is an arborescence of existing arcs whose costs sum to the total.
    const std::vector<Node> Tail = TailsOf(G);
    int64_t Sum = 0;
    for (Node Y = 1; Y <= N; ++Y) {
      if (Y == R) continue;
      for (ArcNum K = 1; K <= G.LIRE_M(); ++K)
        if (G.LIRE_SUCC(K) == Y && Tail[K] == A.P[Y]) Sum += (*W)[K];
      Node Z = Y;
      for (int Steps = 0; Z != R && Steps <= N; ++Steps) Z = A.P[Z];
      EXPECT_EQ(Z, R) << "seed " << Seed << ", node " << Y;
    }
    EXPECT_EQ(Sum, Best) << "seed " << Seed;
  }
  EXPECT_GT(Solved, 50);
}
