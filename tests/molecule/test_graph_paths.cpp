#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

using TLabels = std::vector<int32_t>;
using TNodes = std::vector<Node>;

// A chain 1-2-...-N with both directions of each bond.
TLists Chain(int N) {
  TLists L(N);
  for (int X = 1; X <= N; ++X) {
    if (X > 1) L[X - 1].push_back(static_cast<Node>(X - 1));
    if (X < N) L[X - 1].push_back(static_cast<Node>(X + 1));
  }
  return L;
}

using TSingleSource =
    std::function<void(const T_GRAPHE_LISTE&, const TArcCost&, Node, TNodeCost&, TNodeInfo&)>;

struct TRoutine {
  const char* Name;
  TSingleSource Run;
};

// Every single-source routine, searching the whole graph from S.
const TRoutine Routines[] = {
    {"DijHeap", [](const T_GRAPHE_LISTE& G, const TArcCost& W, Node S, TNodeCost& V,
                   TNodeInfo& P) { G.DijHeap(W, S, 0, V, P, INT32_MAX); }},
    {"Dijkstra", [](const T_GRAPHE_LISTE& G, const TArcCost& W, Node S, TNodeCost& V,
                    TNodeInfo& P) { G.Dijkstra(W, S, 0, V, P); }},
    {"Bucket", [](const T_GRAPHE_LISTE& G, const TArcCost& W, Node S, TNodeCost& V,
                  TNodeInfo& P) { G.Bucket(W, S, 0, V, P); }},
    {"Bellman",
     [](const T_GRAPHE_LISTE& G, const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P) {
       bool Neg = true;
       G.Bellman(W, S, V, P, Neg);
       EXPECT_FALSE(Neg);
     }},
    {"Fifo", [](const T_GRAPHE_LISTE& G, const TArcCost& W, Node S, TNodeCost& V,
                TNodeInfo& P) { G.Fifo(W, S, V, P); }},
    {"Esopo", [](const T_GRAPHE_LISTE& G, const TArcCost& W, Node S, TNodeCost& V,
                 TNodeInfo& P) { G.Esopo(W, S, V, P); }},
};

// The cost of the cheapest arc from X to Y, INT64_MAX when there is none.
int64_t ArcCost(const T_GRAPHE_LISTE& G, const TArcCost& W, Node X, Node Y) {
  int64_t Best = INT64_MAX;
  for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K)
    if (G.LIRE_SUCC(K) == Y) Best = std::min<int64_t>(Best, W[K]);
  return Best;
}

int64_t PathCost(const T_GRAPHE_LISTE& G, const TArcCost& W, const TNodes& Path) {
  int64_t Sum = 0;
  for (size_t I = 1; I < Path.size(); ++I) Sum += ArcCost(G, W, Path[I - 1], Path[I]);
  return Sum;
}

} // namespace

TEST(GraphPaths, DijHeapStaysWithinItsLimit) {
  auto G = NewGraph(Chain(25));
  auto W = ArcCosts(std::vector<int32_t>(48, 1));
  TNodeCost V;
  TNodeInfo P;
  G->DijHeap(*W, 1, 3, V, P, 20);
  EXPECT_EQ(V[3], 2);
  EXPECT_EQ(P[3], 2);
  G->DijHeap(*W, 1, 22, V, P, 20);
  EXPECT_EQ(V[22], 32767);
  EXPECT_EQ(P[22], 0);
  // Without a target every node within the limit is labelled.
  G->DijHeap(*W, 1, 0, V, P, 20);
  for (Node X = 1; X <= 25; ++X) EXPECT_EQ(V[X], X <= 21 ? X - 1 : 32767) << X;
  // With S = T the search stops after its first step, whose arcs are relaxed.
  G->DijHeap(*W, 5, 5, V, P, 20);
  EXPECT_EQ(Entries(V, 7), (TLabels{32767, 32767, 32767, 1, 0, 1, 32767}));
  EXPECT_EQ(Entries(P, 7), (TNodes{0, 0, 0, 5, 5, 5, 0}));

  // DijHeapFrom is the search without a target and with the limit 20.
  TNodeCost V2;
  TNodeInfo P2;
  G->DijHeapFrom(*W, 1, V2, P2);
  G->DijHeap(*W, 1, 0, V, P, 20);
  EXPECT_EQ(Entries(V2, 25), Entries(V, 25));
  EXPECT_EQ(Entries(P2, 25), Entries(P, 25));
}

TEST(GraphPaths, TiesBetweenEqualLabels) {
  // 1 reaches 3 and 2 (in that list order) at cost 1, and both reach 4 at cost 1: the node
  // taken first gives 4 its predecessor, a later equal label does not replace it.
  auto G = NewGraph({{3, 2}, {4}, {4}, {}});
  auto W = ArcCosts({1, 1, 1, 1});
  const struct {
    const char* Routine;
    Node Pred4;
  } Cases[] = {
      {"DijHeap", 3},  // heap order: 3 was inserted first
      {"Dijkstra", 2}, // the lower-numbered node wins
      {"Bucket", 2},   // the bucket returns the node put there last
      {"Fifo", 3},     {"Esopo", 3},
      {"Bellman", 3}, // node 4 looks at its arcs in by decreasing arc number: from 3 first
  };
  for (const auto& C : Cases)
    for (const TRoutine& R : Routines)
      if (std::string(R.Name) == C.Routine) {
        TNodeCost V;
        TNodeInfo P;
        R.Run(*G, *W, 1, V, P);
        EXPECT_EQ(V[4], 2) << R.Name;
        EXPECT_EQ(P[4], C.Pred4) << R.Name;
      }
}

TEST(GraphPaths, NegativeCircuits) {
  // 1 -> 2 (1), 2 -> 3 (-3), 3 -> 2 (1): the circuit 2-3-2 costs -2.
  auto G = NewGraph({{2}, {3}, {2}});
  auto W = ArcCosts({1, -3, 1});
  TNodeCost V;
  TNodeInfo P;
  bool Neg = false;
  G->Bellman(*W, 1, V, P, Neg);
  EXPECT_TRUE(Neg);
  EXPECT_EQ(Raised([&] { G->Fifo(*W, 1, V, P); }), GraphError("Fifo: circuit de cout negatif"));
  EXPECT_EQ(Raised([&] { G->Esopo(*W, 1, V, P); }), GraphError("Esopo: circuit de cout negatif"));
  // The heap search would take the nodes of the circuit for ever, its labels running down.
  const std::string HeapRefusal = GraphError("DijHeap: circuit de cout negatif");
  EXPECT_EQ(Raised([&] { G->DijHeap(*W, 1, 0, V, P, 20); }), HeapRefusal);
  EXPECT_EQ(Raised([&] { G->DijHeapFrom(*W, 1, V, P); }), HeapRefusal);
  auto VM = std::make_unique<CostMatrix>();
  auto PM = std::make_unique<NodeMatrix>();
  G->Floyd(*W, *VM, *PM, Neg);
  EXPECT_TRUE(Neg);

  // A loop of negative cost at the source, and one that the source cannot reach.
  G = NewGraph({{1, 2}, {}});
  W = ArcCosts({-1, 4});
  EXPECT_EQ(Raised([&] { G->Fifo(*W, 1, V, P); }), GraphError("Fifo: circuit de cout negatif"));
  EXPECT_EQ(Raised([&] { G->DijHeap(*W, 1, 0, V, P, 20); }), HeapRefusal);
  G = NewGraph({{2}, {}, {3}});
  W = ArcCosts({4, -1});
  G->Esopo(*W, 1, V, P);
  EXPECT_EQ(Entries(V, 3), (TLabels{0, 4, 32767}));
  G->Floyd(*W, *VM, *PM, Neg);
  EXPECT_TRUE(Neg);

  // Negative arcs without a negative circuit: every routine that allows them agrees.
  G = NewGraph({{2, 3}, {3}, {4}, {}});
  W = ArcCosts({5, 1, -6, 2});
  for (const char* Name : {"DijHeap", "Bellman", "Fifo", "Esopo"})
    for (const TRoutine& R : Routines)
      if (std::string(R.Name) == Name) {
        R.Run(*G, *W, 1, V, P);
        EXPECT_EQ(Entries(V, 4), (TLabels{0, 5, -1, 1})) << Name;
        EXPECT_EQ(Entries(P, 4), (TNodes{1, 1, 2, 3})) << Name;
      }
  // A simple path made only of the cheapest negative arc still has its label.
  G = NewGraph({{2}, {3}, {}});
  W = ArcCosts({-3, -3});
  G->DijHeap(*W, 1, 0, V, P, 20);
  EXPECT_EQ(Entries(V, 3), (TLabels{0, -3, -6}));
}

TEST(GraphPaths, FloydKeepsTheLastParallelArc) {
  auto G = NewGraph({{2, 2}, {}});
  auto W = ArcCosts({1, 5});
  auto V = std::make_unique<CostMatrix>();
  auto P = std::make_unique<NodeMatrix>();
  bool Neg = true;
  G->Floyd(*W, *V, *P, Neg);
  EXPECT_FALSE(Neg);
  EXPECT_EQ((*V)[1][2], 5);
  EXPECT_EQ((*V)[2][1], 32767);
  EXPECT_EQ((*P)[1][2], 1);
  EXPECT_EQ((*P)[2][1], 0);
  EXPECT_EQ((*P)[2][2], 2);
}

TEST(GraphPaths, ScheduleGivesEarliestStarts) {
  auto G = NewGraph({{2, 3}, {4}, {4}, {}});
  auto W = ArcCosts({3, 2, 1, 5});
  TNodeCost V;
  TNodeInfo P;
  P.fill(9);
  G->Schedule(*W, 1, 4, V, P);
  EXPECT_EQ(Entries(V, 4), (TLabels{0, 3, 2, 7}));
  EXPECT_EQ(Entries(P, 4), (TNodes{1, 1, 1, 3}));
}

TEST(GraphPaths, Refusals) {
  TNodeCost V;
  TNodeInfo P;
  bool Neg;
  auto W = ArcCosts({1, 1, 1, 1, 1, 1});
  auto Undirected = NewGraph({{2}, {1}}, true);
  auto TwoStarts = NewGraph({{3}, {3}, {}});
  auto TwoEnds = NewGraph({{2, 3}, {}, {}});
  auto Circuit = NewGraph({{2}, {3}, {2, 4}, {}});
  auto Dear = ArcCosts({1, 1024});
  auto Negative = ArcCosts({-1, 1});
  auto Path = NewGraph({{2}, {3}, {}});
  const std::pair<std::function<void()>, std::string> Cases[] = {
      {[&] { Undirected->Bellman(*W, 1, V, P, Neg); }, "BuildPreds: graphe simple"},
      {[&] { Undirected->Schedule(*W, 1, 2, V, P); }, "Schedule: graphe simple interdit"},
      {[&] { TwoStarts->Schedule(*W, 1, 3, V, P); },
       "Schedule: Alpha doit etre seul dans le niveau 1"},
      {[&] { TwoStarts->Schedule(*W, 2, 3, V, P); },
       "Schedule: Alpha doit etre seul dans le niveau 1"},
      {[&] { TwoEnds->Schedule(*W, 1, 3, V, P); },
       "Schedule: Omega doit etre seul dans le dernier niveau"},
      // A circuit leaves the layer order incomplete.
      {[&] { Circuit->Schedule(*W, 1, 4, V, P); }, "Schedule: le graphe contient un circuit"},
      {[&] { Path->Bucket(*Dear, 1, 0, V, P); }, "Bucket: cout d'arc hors de [0,1023]"},
      {[&] { Path->Bucket(*Negative, 1, 0, V, P); }, "Bucket: cout d'arc hors de [0,1023]"},
  };
  for (const auto& [Call, Text] : Cases) EXPECT_EQ(Raised(Call), GraphError(Text));
}

TEST(GraphPaths, LargeCostsDoNotOverflowTheLabels) {
  // 1 -> 2 costs 10 and 2 -> 3 the largest cost: 10 + INT32_MAX is no path to 3, not a
  // negative label.
  auto G = NewGraph({{2}, {3}, {}});
  auto W = ArcCosts({10, INT32_MAX});
  for (const TRoutine& R : Routines) {
    if (std::string(R.Name) == "Bucket") continue; // its costs lie in 0..1023
    TNodeCost V;
    TNodeInfo P;
    R.Run(*G, *W, 1, V, P);
    EXPECT_EQ(Entries(V, 3), (TLabels{0, 10, 32767})) << R.Name;
    EXPECT_EQ(P[3], 0) << R.Name;
  }
  auto VM = std::make_unique<CostMatrix>();
  auto PM = std::make_unique<NodeMatrix>();
  bool Neg;
  G->Floyd(*W, *VM, *PM, Neg);
  EXPECT_EQ((*VM)[1][3], 32767);
  // The longest path is held at the largest label.
  TNodeCost V;
  TNodeInfo P;
  G->Schedule(*W, 1, 3, V, P);
  EXPECT_EQ(V[3], INT32_MAX);
  EXPECT_EQ(P[3], 2);
  // A very negative cost stays the lowest label rather than wrapping round.
  W = ArcCosts({-10, INT32_MIN});
  G->Fifo(*W, 1, V, P);
  EXPECT_EQ(Entries(V, 3), (TLabels{0, -10, INT32_MIN}));
}

TEST(GraphPaths, AllRoutinesAgreeOnRandomGraphs) {
  auto W = std::make_unique<TArcCost>();
  auto VM = std::make_unique<CostMatrix>();
  auto PM = std::make_unique<NodeMatrix>();
  for (int32_t Seed = 1; Seed <= 100; ++Seed) {
    T_GRAPHE_LISTE G;
    const Node N = static_cast<Node>(2 + Seed % 40);
    G.RandGraph(N, 0, false, false, false, W.get(), 0, 1023, 0.02 + (Seed % 7) * 0.04, Seed, false);
    bool Neg = true;
    G.Floyd(*W, *VM, *PM, Neg);
    ASSERT_FALSE(Neg);
    const Node S = static_cast<Node>(1 + Seed % N);
    for (const TRoutine& R : Routines) {
      TNodeCost V;
      TNodeInfo P;
      R.Run(G, *W, S, V, P);
      for (Node T = 1; T <= N; ++T) {
        ASSERT_EQ(V[T], (*VM)[S][T]) << R.Name << ", seed " << Seed << ", node " << T;
        TNodeInfo Path;
        Node Len;
        G.GetPath(S, T, P, Path, Len);
        ASSERT_EQ(Len == 0, V[T] == 32767) << R.Name << ", seed " << Seed;
        if (Len > 0) {
          ASSERT_EQ(PathCost(G, *W, Entries(Path, Len)), V[T]) << R.Name;
        }
      }
    }
    // Floyd's own paths, read backwards from each target.
    for (Node T = 1; T <= N; ++T) {
      if ((*VM)[S][T] == 32767) continue;
      TNodes Path{T};
      while (Path.front() != S) Path.insert(Path.begin(), (*PM)[S][Path.front()]);
      ASSERT_EQ(PathCost(G, *W, Path), (*VM)[S][T]) << "Floyd, seed " << Seed;
    }
  }
}
