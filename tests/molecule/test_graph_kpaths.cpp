/*
 * Tests the k-shortest-path routines of T_GRAPHE_LISTE. Yen and YenP store up to K+1 cheapest
 * simple paths between two nodes under a cost limit, YenEq and YenEqP store the paths tied at the
 * cheapest cost, and DijHeapK lists shortest paths from a source. Small fixed graphs check exact
 * paths, costs and limits: the four-node Cycle, and Diamonds, which joins two nodes through
 * parallel two-arc routes. A randomized test compares Yen against AllPathCosts, which enumerates
 * every simple path and prices each step with Cost. The remaining tests pin the errors for missing
 * reverse arcs, negative circuits and full stores, and check that refused calls leave the outputs
 * and the caller's costs as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

using TNodes = std::vector<Node>;

// The cycle 1-2-3-4-1, both directions, heads in increasing order.
const TLists Cycle = {{2, 4}, {1, 3}, {2, 4}, {1, 3}};

// Node 1 and the last node joined through Middle nodes, both directions.
TLists Diamonds(int Middle) {
  // Nodes are 1-based: the Middle nodes are 2..Middle+1 and the sink takes the next number, so
  // Diamonds(3) gives Last = 5 and five lists.
  const Node Last = static_cast<Node>(Middle + 2);
  // L[i] holds the successors of node i+1, so Last entries are needed.
  TLists L(Last);
  for (Node X = 2; X < Last; ++X) {
    L[0].push_back(X);
    // Each middle node X points back to 1 and on to Last, so every middle node adds four arcs:
    // Diamonds(3) has 12 and Diamonds(25) has 100, which matches Ones(12) and Ones(100) below.
    L[X - 1] = {1, Last};
    L[Last - 1].push_back(X);
  }
  return L;
}

// M costs of 1, one for each arc number.
std::unique_ptr<TArcCost> Ones(ArcNum M) {
  return ArcCosts(std::vector<int32_t>(M, 1));
}

// Paths and costs read back from result rows, in row order, so they can be compared with expected
// vectors.
struct TFound {
  std::vector<TNodes> Paths;
  std::vector<int32_t> Costs;
};

// Rows 1..N of a path result.
TFound Rows(const NodeMatrix& Paths, const TNodeInfo& Len, const TNodeCost* Cost, int N) {
  TFound F;
  // Result rows are 1-based, so row 0 is skipped; N is the count that the routine reported.
  for (int R = 1; R <= N; ++R) {
    // Row R is cut to its stored length Len[R].
    F.Paths.push_back(Entries(Paths[R], Len[R]));
    // A null Cost skips the costs, for the YenEq and DijHeapK checks that compare paths only.
    if (Cost != nullptr) F.Costs.push_back((*Cost)[R]);
  }
  return F;
}

// Sums the cost of each step of Path, charging the first arc in the step tail's forward star whose
// successor is the step's head.
int32_t Cost(const T_GRAPHE_LISTE& G, const TArcCost& W, const TNodes& Path) {
  int32_t Sum = 0;
  for (size_t I = 1; I < Path.size(); ++I) {
    // The arcs of node X occupy LIRE_HEAD(X) up to, but not including, LIRE_HEAD(X+1).
    ArcNum K = G.LIRE_HEAD(Path[I - 1]);
    while (K < G.LIRE_HEAD(Path[I - 1] + 1) && G.LIRE_SUCC(K) != Path[I]) ++K;
    // A step with no arc records a test failure that names both nodes.
    EXPECT_LT(K, G.LIRE_HEAD(Path[I - 1] + 1)) << "no arc " << Path[I - 1] << "-" << Path[I];
    Sum += W[K];
  }
  return Sum;
}

// The costs of every simple S-T path, in increasing order.
void AllPathCosts(const T_GRAPHE_LISTE& G, const TArcCost& W, TNodes& Path, Node T,
                  std::vector<int32_t>& Costs) {
  // Depth-first enumeration: Path holds the current prefix from the start, and X is its last node.
  const Node X = Path.back();
  // Reaching T ends the branch, so each path is recorded at its first visit of T and is never
  // extended through it.
  if (X == T) {
    Costs.push_back(Cost(G, W, Path));
    return;
  }
  for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
    const Node Y = G.LIRE_SUCC(K);
    // Nodes already on the prefix are skipped, so only simple paths are followed, and each one
    // yields one cost.
    if (std::find(Path.begin(), Path.end(), Y) != Path.end()) continue;
    Path.push_back(Y);
    AllPathCosts(G, W, Path, T, Costs);
    // Undoes the push so that the caller's Path is unchanged when the call returns.
    Path.pop_back();
  }
}

} // namespace

TEST(GraphKPaths, YenOnACycle) {
  auto G = NewGraph(Cycle, true);
  auto W = Ones(8);
  auto Paths = std::make_unique<NodeMatrix>();
  TNodeInfo Len;
  TNodeCost Costs;
  // Under unit costs both 1-2-3 and 1-4-3 cost 2; K = 1 allows two paths and the limit of 10
  // admits both.
  EXPECT_EQ(G->Yen(*W, 1, 3, *Paths, Len, Costs, 1, 10), 2);
  const TFound F = Rows(*Paths, Len, &Costs, 2);
  EXPECT_EQ(F.Paths, (std::vector<TNodes>{{1, 2, 3}, {1, 4, 3}}));
  EXPECT_EQ(F.Costs, (std::vector<int32_t>{2, 2}));
  // The cost array must come back unchanged after the call.
  EXPECT_EQ(CostsOf(*W, 8), CostsOf(*Ones(8), 8));

  // K = 0 stores path 1 only; a cost limit below the second path's cost stops there too.
  Len.fill(77);
  // With K = 0 only row 1 is written; the 77 left in Len[2] shows that row 2 was not touched.
  EXPECT_EQ(G->Yen(*W, 1, 3, *Paths, Len, Costs, 0, 10), 1);
  EXPECT_EQ(Len[2], 77);
  // Arcs are numbered along the lists (1->2, 1->4, 2->1, 2->3, 3->2, 3->4, 4->1, 4->3), so 1-2-3
  // uses arcs 1 and 4 for a cost of 2, and 1-4-3 uses arcs 2 and 8 for 3 + 3 = 6.
  auto Dear = ArcCosts({1, 3, 1, 1, 1, 3, 3, 3}); // the way round through 4 costs 6
  // A limit of 5 stops before the route costing 6, and a limit of 6 admits it, so the limit is
  // inclusive.
  EXPECT_EQ(G->Yen(*Dear, 1, 3, *Paths, Len, Costs, 5, 5), 1);
  EXPECT_EQ(G->Yen(*Dear, 1, 3, *Paths, Len, Costs, 5, 6), 2);
  EXPECT_EQ(Costs[2], 6);
  // A limit of 1 is below even the cheapest cost of 2, so nothing is stored.
  EXPECT_EQ(G->Yen(*Dear, 1, 3, *Paths, Len, Costs, 5, 1), 0);
}

TEST(GraphKPaths, YenWithoutAPath) {
  // Node 3 is unreachable: below a cost limit of 32767 nothing is stored; from 32767 on,
  // path 1 is stored with no nodes and the cost 32767, so the caller never reads stale rows.
  auto G = NewGraph({{2}, {1}, {}}, true);
  auto W = Ones(2);
  auto Paths = std::make_unique<NodeMatrix>();
  TNodeInfo Len;
  TNodeCost Costs;
  Len.fill(77);
  Costs.fill(77);
  // 32766 is just below the threshold, so Len[1] and Costs[1] keep their 77 fill.
  EXPECT_EQ(G->Yen(*W, 1, 3, *Paths, Len, Costs, 3, 32766), 0);
  EXPECT_EQ(Len[1], 77);
  EXPECT_EQ(Costs[1], 77);
  // The threshold itself and the int32 maximum both give the empty row 1.
  for (int32_t MaxCost : {32767, INT32_MAX}) {
    Len.fill(77);
    Costs.fill(77);
    EXPECT_EQ(G->Yen(*W, 1, 3, *Paths, Len, Costs, 3, MaxCost), 1) << MaxCost;
    EXPECT_EQ(Len[1], 0) << MaxCost;
    EXPECT_EQ(Costs[1], 32767) << MaxCost;
    EXPECT_EQ(Len[2], 77) << MaxCost;
  }
  // NbPaths starts at 9 so that the check sees YenEq overwrite it with 0, even with a limit above
  // 32767.
  Node NbPaths = 9;
  G->YenEq(*W, 1, 3, *Paths, Len, Costs, NbPaths, 40000);
  EXPECT_EQ(NbPaths, 0);
}

TEST(GraphKPaths, YenRefusesAGraphWithoutTheReverseArcs) {
  // 1 -> 2 -> 3 only: the first spur search cannot take out the arc 2 -> 1.
  auto G = NewGraph({{2}, {3}, {}});
  auto W = Ones(2);
  const Node K = G->GraphOrder() + 1;
  using TCall = std::function<void(NodeMatrix&, TNodeInfo&, TNodeCost&)>;
  // Each entry pairs a routine's name, which prefixes its error text, with a call on fresh
  // outputs; YenP gets null costs and YenEqP gets the pointer to W.
  const std::pair<std::string, TCall> Calls[] = {
      {"Yen", [&](auto& P, auto& L, auto& C) { G->Yen(*W, 1, 3, P, L, C, K, 10); }},
      {"YenP", [&](auto& P, auto& L, auto& C) { G->YenP(nullptr, 1, 3, P, L, C, K, 10); }},
      {"YenEq",
       [&](auto& P, auto& L, auto& C) {
         Node NbPaths = 7;
         G->YenEq(*W, 1, 3, P, L, C, NbPaths, 20);
       }},
      {"YenEqP",
       [&](auto& P, auto& L, auto& C) {
         Node NbPaths = 7;
         G->YenEqP(W.get(), 1, 3, P, L, C, NbPaths, 20);
       }},
  };
  for (const auto& [Name, Call] : Calls) {
    auto Paths = std::make_unique<NodeMatrix>();
    (*Paths)[1].fill(7);
    TNodeInfo Len;
    TNodeCost Costs;
    Len.fill(7);
    Costs.fill(7);
    // Captures standard output so the test can check that the refusal prints nothing.
    const TCaptureStdout Out;
    EXPECT_EQ(Raised([&] { Call(*Paths, Len, Costs); }),
              GraphError(Name + ": invalid path through unconnected nodes"));
    EXPECT_EQ(Out.Text(), "") << Name;
    EXPECT_EQ(Entries((*Paths)[1], 3), (TNodes{7, 7, 7})) << Name;
    EXPECT_EQ(Entries(Len, 3), (TNodes{7, 7, 7})) << Name;
    EXPECT_EQ(Entries(Costs, 3), (std::vector<int32_t>{7, 7, 7})) << Name;
    // After the refusal the caller's costs are still all units.
    EXPECT_EQ(CostsOf(*W, 2), CostsOf(*Ones(2), 2)) << Name;
  }
}

TEST(GraphKPaths, YenAgainstEveryPath) {
  auto W = std::make_unique<TArcCost>();
  auto Paths = std::make_unique<NodeMatrix>();
  for (int32_t Seed = 1; Seed <= 80; ++Seed) {
    T_GRAPHE_LISTE G;
    // The 80 seeds give graphs of 3 to 7 nodes.
    const Node N = static_cast<Node>(3 + Seed % 5);
    G.RandGraph(N, 0, true, true, false, W.get(), 1, 3, 0.6, Seed, false);
    // S and T mix the seed differently and may coincide: Seed 6 gives N = 4 and S = T = 3, where
    // the only path is node 3 alone, at cost 0.
    const Node S = static_cast<Node>(1 + Seed % N), T = static_cast<Node>(1 + (Seed / 3) % N);
    TNodes Start{S};
    std::vector<int32_t> Expected;
    // Start holds S alone; the enumeration adds one cost to Expected for each simple path.
    AllPathCosts(G, *W, Start, T, Expected);
    std::sort(Expected.begin(), Expected.end());
    // K runs from 0 to 11 across the seeds, so Yen is asked for 1 to 12 paths.
    const Node K = static_cast<Node>(Seed % 12);
    // A copy of the costs, to check afterwards that Yen gives them back unchanged.
    const auto Saved = std::make_unique<TArcCost>(*W);
    TNodeInfo Len;
    TNodeCost Costs;
    const TCaptureStdout Out;
    const Node Stored = G.Yen(*W, S, T, *Paths, Len, Costs, K, 1000);
    // Yen must store K+1 paths, or every simple path when fewer exist.
    ASSERT_EQ(Stored, std::min<size_t>(K + 1, Expected.size())) << "seed " << Seed;
    const TFound F = Rows(*Paths, Len, &Costs, Stored);
    std::set<TNodes> Distinct(F.Paths.begin(), F.Paths.end());
    // No path may be stored twice.
    ASSERT_EQ(Distinct.size(), F.Paths.size()) << "seed " << Seed;
    for (Node R = 0; R < Stored; ++R) {
      const TNodes& P = F.Paths[R];
      ASSERT_EQ(P.front(), S);
      ASSERT_EQ(P.back(), T);
      ASSERT_EQ(std::set<Node>(P.begin(), P.end()).size(), P.size()) << "seed " << Seed;
      // The stored cost must equal the cost recomputed from the arcs.
      ASSERT_EQ(Cost(G, *W, P), F.Costs[R]) << "seed " << Seed;
      // The R-th stored cost must be the R-th smallest over all simple paths. Tied paths may come
      // in any order, which is why costs, not paths, are compared.
      ASSERT_EQ(F.Costs[R], Expected[R]) << "seed " << Seed << ", path " << R + 1;
    }
    ASSERT_EQ(CostsOf(*W, G.LIRE_M()), CostsOf(*Saved, G.LIRE_M()));
    ASSERT_EQ(Out.Text(), "");
  }
}

TEST(GraphKPaths, YenEqGivesEveryCheapestPath) {
  auto Paths = std::make_unique<NodeMatrix>();
  TNodeInfo Len;
  TNodeCost Costs;
  Node NbPaths;
  auto G = NewGraph(Diamonds(3), true);
  auto W = Ones(12);
  // With unit costs, the three routes 1-X-5 each cost 2.
  G->YenEq(*W, 1, 5, *Paths, Len, Costs, NbPaths, 20);
  ASSERT_EQ(NbPaths, 3);
  const TFound F = Rows(*Paths, Len, &Costs, 3);
  EXPECT_EQ(std::set<TNodes>(F.Paths.begin(), F.Paths.end()),
            (std::set<TNodes>{{1, 2, 5}, {1, 3, 5}, {1, 4, 5}}));
  // Rows past the paths found hold 32767.
  EXPECT_EQ(Entries(Costs, 5), (std::vector<int32_t>{2, 2, 2, 32767, 32767}));
  // A dearer way round is not taken.
  auto Dear = ArcCosts({1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1});
  G->YenEq(*Dear, 1, 5, *Paths, Len, Costs, NbPaths, 20);
  EXPECT_EQ(NbPaths, 2);
  // A limit below the cheapest cost finds nothing.
  G->YenEq(*W, 1, 5, *Paths, Len, Costs, NbPaths, 1);
  EXPECT_EQ(NbPaths, 0);
  // At most 20 paths.
  G = NewGraph(Diamonds(25), true);
  W = Ones(100);
  G->YenEq(*W, 1, 27, *Paths, Len, Costs, NbPaths, 20);
  EXPECT_EQ(NbPaths, 20);
}

TEST(GraphKPaths, UnitCostsThroughANullArray) {
  // A ring of six with a branch, like a substituted benzene.
  auto G = NewGraph({{2, 6, 7}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {1, 5}, {1}}, true);
  auto W = Ones(G->LIRE_M());
  auto Paths = std::make_unique<NodeMatrix>(), PathsP = std::make_unique<NodeMatrix>();
  TNodeInfo Len, LenP;
  TNodeCost Costs, CostsP;
  // From the branch node 7 to the opposite ring node 4 there are two ways round, 7-1-2-3-4 and
  // 7-1-6-5-4, each costing 4. K = 3 asks for four paths, but only these two exist.
  const Node Stored = G->Yen(*W, 7, 4, *Paths, Len, Costs, 3, 20);
  // YenP with a null cost array must match Yen run with unit costs.
  ASSERT_EQ(G->YenP(nullptr, 7, 4, *PathsP, LenP, CostsP, 3, 20), Stored);
  EXPECT_EQ(Rows(*PathsP, LenP, &CostsP, Stored).Paths, Rows(*Paths, Len, &Costs, Stored).Paths);
  EXPECT_EQ(Rows(*PathsP, LenP, &CostsP, Stored).Costs, (std::vector<int32_t>{4, 4}));
  Node NbPaths, NbPathsP;
  G->YenEq(*W, 7, 4, *Paths, Len, Costs, NbPaths, 20);
  G->YenEqP(nullptr, 7, 4, *PathsP, LenP, CostsP, NbPathsP, 20);
  EXPECT_EQ(NbPathsP, NbPaths);
  EXPECT_EQ(Rows(*PathsP, LenP, nullptr, NbPaths).Paths, Rows(*Paths, Len, nullptr, NbPaths).Paths);
}

TEST(GraphKPaths, DijHeapKListsEveryShortestPath) {
  auto Paths = std::make_unique<NodeMatrix>();
  TNodeCost V;
  TNodeInfo P, Len;
  Node NbPaths;
  const struct {
    TLists Lists;
    std::vector<int32_t> Costs; // empty: a null array, cost 1 on every arc
    std::vector<TNodes> Paths;
  } Cases[] = {
      {{{2}, {1, 3}, {2}}, {}, {{1, 2, 3}}},
      {{{2, 3}, {1, 4}, {1, 4}, {2, 3}}, {}, {{1, 2, 4}, {1, 3, 4}}},
      {{{2, 3}, {1, 4}, {1, 4}, {2, 3}}, {1, 1, 1, 1, 1, 1, 1, 1}, {{1, 2, 4}, {1, 3, 4}}},
      {{{}, {1}}, {}, {{1}}},
      // Successors in increasing node number, whatever the list order.
      {{{3, 2}, {4}, {4}, {}}, {}, {{1, 2, 4}, {1, 3, 4}}},
  };
  for (const auto& C : Cases) {
    auto G = NewGraph(C.Lists);
    auto W = ArcCosts(C.Costs);
    // An empty cost list in a case becomes a null pointer, meaning cost 1 on every arc.
    G->DijHeapK(C.Costs.empty() ? nullptr : W.get(), 1, V, P, Len, *Paths, NbPaths);
    // In the fourth case node 1 has no arcs out, so the only path listed is node 1 alone.
    EXPECT_EQ(Rows(*Paths, Len, nullptr, NbPaths).Paths, C.Paths);
  }
}

TEST(GraphKPaths, DijHeapKEndsOnCircuitsOfCostZero) {
  auto Paths = std::make_unique<NodeMatrix>();
  TNodeCost V;
  TNodeInfo P, Len;
  Node NbPaths;
  // 1 <-> 2 at cost 0, a loop of cost 0 at 3, and 2 -> 3 at cost 1.
  auto G = NewGraph({{2}, {1, 3}, {3}});
  // Arc costs in list order: 1->2 is 0, 2->1 is 0, 2->3 is 1, and the loop 3->3 is 0.
  auto W = ArcCosts({0, 0, 1, 0});
  G->DijHeapK(W.get(), 1, V, P, Len, *Paths, NbPaths);
  EXPECT_EQ(Rows(*Paths, Len, nullptr, NbPaths).Paths, (std::vector<TNodes>{{1, 2, 3}}));
  // V holds each node's shortest cost and P its predecessor; the source is its own predecessor, so
  // P[1] = 1.
  EXPECT_EQ(Entries(V, 3), (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(Entries(P, 3), (TNodes{1, 1, 2}));
  // 3 -> 2 at cost 0 ties with 2, which was taken already: the path is kept, and the
  // predecessor of 2 stays the node that labelled it.
  G = NewGraph({{2, 3}, {}, {2}});
  // 1->2 and 1->3 each cost 1 and 3->2 costs 0, so both ways to node 2 cost 1.
  W = ArcCosts({1, 1, 0});
  G->DijHeapK(W.get(), 1, V, P, Len, *Paths, NbPaths);
  EXPECT_EQ(Rows(*Paths, Len, nullptr, NbPaths).Paths, (std::vector<TNodes>{{1, 2}, {1, 3, 2}}));
  EXPECT_EQ(P[2], 1);
}

TEST(GraphKPaths, NegativeCircuitsAreRefused) {
  auto Paths = std::make_unique<NodeMatrix>();
  TNodeCost V, Costs;
  TNodeInfo P, Len;
  Node NbPaths;
  // 1 -> 2 (1), 2 <-> 3 at -3 and 1: the circuit 2-3-2 costs -2.
  auto G = NewGraph({{2}, {3}, {2}});
  // Arc costs: 1->2 is 1, 2->3 is -3, 3->2 is 1.
  auto W = ArcCosts({1, -3, 1});
  EXPECT_EQ(Raised([&] { G->DijHeapK(W.get(), 1, V, P, Len, *Paths, NbPaths); }),
            GraphError("DijHeapK: circuit de cout negatif"));
  // Yen's first search towards a node it never reaches is refused, and the costs are as
  // the caller gave them.
  G = NewGraph({{2}, {3}, {2}, {}});
  // The error text names DijHeap rather than Yen, because it comes from the first shortest-path
  // search inside Yen.
  EXPECT_EQ(Raised([&] { G->Yen(*W, 1, 4, *Paths, Len, Costs, 1, 10); }),
            GraphError("DijHeap: circuit de cout negatif"));
  EXPECT_EQ(CostsOf(*W, 3), (std::vector<int32_t>{1, -3, 1}));
}

TEST(GraphKPaths, FixedCapacitiesAreRefused) {
  auto Paths = std::make_unique<NodeMatrix>();
  TNodeCost V, Costs;
  TNodeInfo P, Len;
  Node NbPaths;
  auto G = NewGraph(LayeredLists({10, 10, 10}));
  G->DijHeapK(nullptr, 1, V, P, Len, *Paths, NbPaths);
  EXPECT_EQ(NbPaths, 1000);
  // The test expects 10 x 10 x 10 = 1000 paths to fit, and a last layer of 11 to be refused.
  G = NewGraph(LayeredLists({10, 10, 11}));
  EXPECT_EQ(Raised([&] { G->DijHeapK(nullptr, 1, V, P, Len, *Paths, NbPaths); }),
            GraphError("DijHeapK: trop de chemins"));

  G = NewGraph(Cycle, true);
  auto W = Ones(8);
  // K = 1000 is refused outright, while K = 999 is accepted and finds the cycle's two paths.
  EXPECT_EQ(Raised([&] { G->Yen(*W, 1, 3, *Paths, Len, Costs, 1000, 10); }),
            GraphError("Yen: K trop grand"));
  EXPECT_EQ(G->Yen(*W, 1, 3, *Paths, Len, Costs, 999, 10), 2);

  // A complete graph offers more candidates than the store holds; the costs are given back.
  TLists Complete(16);
  for (Node X = 1; X <= 16; ++X)
    for (Node Y = 1; Y <= 16; ++Y)
      if (X != Y) Complete[X - 1].push_back(Y);
  G = NewGraph(Complete, true);
  W = Ones(G->LIRE_M());
  // Many tied routes overflow the candidate store; the error still leaves the costs as units.
  EXPECT_EQ(Raised([&] { G->Yen(*W, 1, 2, *Paths, Len, Costs, 999, 100); }),
            GraphError("Yen: trop de candidats"));
  EXPECT_EQ(CostsOf(*W, G->LIRE_M()), CostsOf(*Ones(G->LIRE_M()), G->LIRE_M()));
}
