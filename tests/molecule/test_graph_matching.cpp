/*
 * Checks the bipartite matching and assignment routines of the graph library against fixed
 * examples and independent references. BipMatch results are compared with the maximum flow of a
 * unit-capacity network built here and solved by Fulkerson. Each returned Mate array is checked
 * for mutual pairs that are joined by an arc. Assignment results on cost matrices are compared
 * with an exhaustive search over every partial pairing. MakeNetwork is checked for the layout of
 * the network it derives from a matrix and for the node and arc counts it refuses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GraphAlgoTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

struct TMatching {
  Node Count = 0;
  TNodeInfo Mate{};
};

TMatching Match(const T_GRAPHE_LISTE& G) {
  TMatching M;
  G.BipMatch(M.Count, M.Mate);
  return M;
}

// The maximum flow of the matching network: s to every X node, the edges X to Y, every Y
// node to t, all of capacity 1.
int32_t MatchingFlow(const T_GRAPHE_LISTE& G) {
  const Node NX = G.LIRE_NX(), N = G.GraphOrder();
  const Node S = N + 1, T = N + 2;
  // The network numbers s = n + 1 and t = n + 2 after the graph's nodes. The three loops append
  // arcs grouped by tail in increasing node order: X nodes, then Y nodes, then s. Only arcs
  // leaving the X side are copied, so arcs out of Y nodes never enter the network.
  std::vector<TArcSpec> Arcs;
  for (Node X = 1; X <= NX; ++X)
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K)
      Arcs.push_back({X, G.LIRE_SUCC(K), 1});
  for (Node Y = NX + 1; Y <= N; ++Y) Arcs.push_back({Y, T, 1});
  for (Node X = 1; X <= NX; ++X) Arcs.push_back({S, X, 1});
  T_GRAPHE_LISTE Net;
  auto Cap = NewGraphArray<TArcCost>(), Flow = NewGraphArray<TArcCost>();
  BuildArcs(Net, T, Arcs, *Cap);
  int32_t Value;
  // With every capacity at 1, each X node and each Y node carries at most one unit, so the flow
  // value equals the size of a maximum matching.
  Net.Fulkerson(*Cap, S, T, Value, *Flow);
  return Value;
}

// A valid matching: partners are mutual and joined by an arc from the X side.
void ExpectMatching(const T_GRAPHE_LISTE& G, const TNodeInfo& Mate, Node Count) {
  Node Pairs = 0;
  for (Node X = 1; X <= G.LIRE_NX(); ++X) {
    if (Mate[X] == 0) continue;
    ++Pairs;
    // The mate of a mate must lead back to X, so a pair recorded on only one side fails here.
    EXPECT_EQ(Mate[Mate[X]], X);
    bool Joined = false;
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K)
      Joined |= G.LIRE_SUCC(K) == Mate[X];
    EXPECT_TRUE(Joined) << X << "-" << Mate[X];
  }
  // Only X nodes are counted, so each pair is counted once.
  EXPECT_EQ(Pairs, Count);
}

struct TAssigned {
  Node Count = 0;
  // Cost starts at -1 so that an unset cost differs from every expected sum, none of which is
  // negative.
  int32_t Cost = -1;
  TNodeInfo Mate{};
};

TAssigned Assign(const T_GRAPHE_MATRICIEL& M) {
  TAssigned A;
  M.Assignment(A.Count, A.Cost, A.Mate);
  return A;
}

// The most pairs the matrix allows, and the least cost among them, by trying every choice.
std::pair<int, int64_t> BruteForceAssignment(const T_GRAPHE_MATRICIEL& M) {
  const Node NX = M.LIRE_NX(), NY = M.LIRE_NY();
  std::vector<bool> Used(NY + 1, false);
  // Best starts at no pairs and cost 0, which is the answer for a matrix without edges, since the
  // all-free leaf then never beats it.
  std::pair<int, int64_t> Best{0, 0};
  // Each X is either left free (the first call) or paired with an unused column J that holds an
  // edge. J is a column index 1..NY, not a node number. When two choices give the same pair count,
  // the lower cost wins. The time grows exponentially with NX, which is acceptable for the
  // matrices of at most 5 x 5 given to it.
  std::function<void(Node, int, int64_t)> Try = [&](Node X, int Pairs, int64_t Cost) {
    if (X > NX) {
      if (Pairs > Best.first || (Pairs == Best.first && Cost < Best.second)) Best = {Pairs, Cost};
      return;
    }
    Try(static_cast<Node>(X + 1), Pairs, Cost);
    for (Node J = 1; J <= NY; ++J)
      if (!Used[J] && M.LIRE_A(X, J) != M.LIRE_NOARC()) {
        Used[J] = true;
        Try(static_cast<Node>(X + 1), Pairs + 1, Cost + M.LIRE_A(X, J));
        Used[J] = false;
      }
  };
  Try(1, 0, 0);
  return Best;
}

} // namespace

TEST(GraphMatching, BipMatchExamples) {
  const struct {
    const char* Graph;
    TLists Lists;
    Node NY;
    Node Count;
    std::vector<Node> Mate;
  } Cases[] = {
      // The greedy start leaves 2 free; one phase augments along 2-3, 3-1, 1-4.
      {"augmenting", {{3, 4}, {3}, {}, {}}, 2, 2, {4, 3, 2, 1}},
      {"greedy", {{3}, {4}, {}, {}}, 2, 2, {3, 4, 1, 2}},
      {"node without arcs", {{4}, {}, {4, 5}, {}, {}}, 2, 2, {4, 0, 5, 1, 3}},
      // Arcs out of the Y side are never used.
      {"both directions", {{3}, {3}, {1, 2}, {}}, 2, 1, {3, 0, 1, 0}},
  };
  // Mate lists nodes 1..n, with Y nodes numbered after X. In "node without arcs", X nodes are 1..3
  // and Y nodes are 4 and 5: this gives pairs 1-4 and 3-5, and node 2 stays 0.
  for (const auto& C : Cases) {
    T_GRAPHE_LISTE G;
    BuildGraph(G, C.Lists, C.NY);
    const TMatching M = Match(G);
    EXPECT_EQ(M.Count, C.Count) << C.Graph;
    EXPECT_EQ(Entries(M.Mate, G.GraphOrder()), C.Mate) << C.Graph;
  }
  T_GRAPHE_LISTE G;
  // Without a Y count the graph has no second side, and BipMatch refuses it.
  BuildGraph(G, {{2}, {}});
  EXPECT_EQ(Raised([&] { Match(G); }), GraphError("BipMatch: graphe non biparti"));
}

TEST(GraphMatching, BipMatchEqualsTheMaximumFlowOfItsNetwork) {
  for (int32_t Seed = 1; Seed <= 40; ++Seed) {
    T_GRAPHE_LISTE G;
    // Sizes cycle with the seed: seed 10 gives NX = 3 + 1 = 4, NY = 2 + 3 = 5 and density 0.2.
    const Node NX = static_cast<Node>(3 + Seed % 9), NY = static_cast<Node>(2 + Seed % 7);
    G.RandGraph(NX, NY, true, true, false, nullptr, 0, 0, 0.1 + 0.01 * Seed, Seed, false);
    const TMatching M = Match(G);
    EXPECT_EQ(M.Count, MatchingFlow(G)) << "seed " << Seed;
    ExpectMatching(G, M.Mate, M.Count);
  }
}

TEST(GraphMatching, MakeNetworkLayout) {
  // Rows 1..2, columns 1..2 for nodes 3 and 4; 9 marks the missing edge 2-3.
  const auto M = MatrixOf({{7, 8}, {9, 6}}, 2, 9);
  T_GRAPHE_LISTE Net;
  auto Cap = NewGraphArray<TArcCost>(), W = NewGraphArray<TArcCost>();
  Node S = 0, T = 0;
  Net.MakeNetwork(*M, *Cap, *W, S, T);
  // s and t are numbered after the four matrix nodes, and every node is placed on the first side.
  // Arcs are listed per tail: the edge arcs 1-3, 1-4 and 2-4, then 3-t and 4-t, then s-1 and s-2.
  EXPECT_EQ(S, 5);
  EXPECT_EQ(T, 6);
  EXPECT_EQ(Net.LIRE_NX(), 6);
  EXPECT_EQ(Net.LIRE_NY(), 0);
  EXPECT_FALSE(Net.LIRE_SIMPLE());
  EXPECT_EQ(ListsOf(Net), (TLists{{3, 4}, {4}, {6}, {6}, {1, 2}, {}}));
  // Edge arcs 1..3 get capacity 32767 and the matrix cost. Arcs at s and t get capacity 1 and cost
  // 0, so each node still carries at most one unit.
  EXPECT_EQ(CostsOf(*Cap, 7), (std::vector<int32_t>{32767, 32767, 32767, 1, 1, 1, 1}));
  EXPECT_EQ(CostsOf(*W, 7), (std::vector<int32_t>{7, 8, 6, 0, 0, 0, 0}));
}

TEST(GraphMatching, MakeNetworkRefusesWhatWouldNotFit) {
  T_GRAPHE_LISTE Net;
  auto Cap = NewGraphArray<TArcCost>(), W = NewGraphArray<TArcCost>();
  Node S, T;
  // With NoArc at -1, the cells left unwritten count as edges, and the arc counts below rely on
  // this.
  T_GRAPHE_MATRICIEL M;
  M.ECRIRE_NX(500);
  M.ECRIRE_NY(498);
  M.ECRIRE_NOARC(-1);
  // 500 + 498 matrix nodes plus s and t make 1000 nodes, which is refused.
  EXPECT_EQ(Raised([&] { Net.MakeNetwork(M, *Cap, *W, S, T); }),
            GraphError("MakeNetwork: trop de sommets"));
  // 400 x 250 edges but the last 749, and 650 arcs to s and t: one arc beyond 99 900.
  M.ECRIRE_NX(400);
  M.ECRIRE_NY(250);
  // Cell / 250 and Cell % 250 walk back from the bottom-right corner: rows 400 and 399 in full,
  // then row 398 from column 250 down to column 2. Of 100 000 cells this leaves 99 251 edges, and
  // adding 650 gives 99 901.
  for (int Cell = 0; Cell < 749; ++Cell)
    M.ECRIRE_A(static_cast<Node>(400 - Cell / 250), static_cast<Node>(250 - Cell % 250), -1);
  EXPECT_EQ(Raised([&] { Net.MakeNetwork(M, *Cap, *W, S, T); }),
            GraphError("MakeNetwork: trop d'arcs"));
  // Removing cell (1, 1) brings the total to exactly 99 900, which is accepted and becomes the arc
  // count.
  M.ECRIRE_A(1, 1, -1);
  EXPECT_EQ(Raised([&] { Net.MakeNetwork(M, *Cap, *W, S, T); }), "no exception");
  EXPECT_EQ(Net.LIRE_M(), 99900);
}

TEST(GraphMatching, AssignmentExamples) {
  const struct {
    const char* Matrix;
    std::vector<std::vector<int32_t>> Rows;
    Node NY;
    Node Count;
    int32_t Cost;
    std::vector<Node> Mate;
  } Cases[] = {
      // 1-3 and 2-4 (1 + 3) are cheaper than 1-4 and 2-3 (5 + 2).
      {"2 x 2", {{1, 5}, {2, 3}}, 2, 2, 4, {3, 4, 1, 2}},
      {"2 x 3", {{4, 1, 6}, {2, 8, 9}}, 3, 2, 3, {4, 3, 2, 1, 0}},
      // Node 2 has no edge (0 is NoArc).
      {"a row without edges", {{3, 1}, {0, 0}}, 2, 1, 1, {4, 0, 0, 1}},
      {"a row without edges among three", {{3, 1}, {0, 0}, {2, 4}}, 2, 2, 3, {5, 0, 4, 3, 1}},
  };
  // In "2 x 3", columns 1..3 are nodes 3..5. Row 1 takes column 2 (cost 1) and row 2 takes column
  // 1 (cost 2), for a total of 3 and mates 4 and 3.
  for (const auto& C : Cases) {
    const auto M = MatrixOf(C.Rows, C.NY);
    const TAssigned A = Assign(*M);
    EXPECT_EQ(A.Count, C.Count) << C.Matrix;
    EXPECT_EQ(A.Cost, C.Cost) << C.Matrix;
    EXPECT_EQ(Entries(A.Mate, M->GraphOrder()), C.Mate) << C.Matrix;
  }
  // With no column count the matrix has no second side, so Assignment refuses it, as BipMatch
  // does.
  const auto Square = MatrixOf({{1, 2}, {3, 4}});
  EXPECT_EQ(Raised([&] { Assign(*Square); }), GraphError("Assignment: graphe non biparti"));
}

TEST(GraphMatching, AssignmentEqualsBruteForce) {
  // The fixed seed makes every round reproducible.
  std::mt19937 Draw(11);
  for (int Round = 0; Round < 60; ++Round) {
    const Node NX = static_cast<Node>(1 + Draw() % 5), NY = static_cast<Node>(1 + Draw() % 5);
    std::vector<std::vector<int32_t>> Rows(NX, std::vector<int32_t>(NY));
    for (auto& Row : Rows)
      for (auto& A : Row) A = Draw() % 4 == 0 ? -1 : static_cast<int32_t>(Draw() % 30);
    const auto M = MatrixOf(Rows, NY, -1);
    const TAssigned A = Assign(*M);
    const auto [Pairs, Cost] = BruteForceAssignment(*M);
    EXPECT_EQ(A.Count, Pairs) << "round " << Round;
    EXPECT_EQ(A.Cost, Cost) << "round " << Round;
    int64_t Sum = 0;
    Node Matched = 0;
    for (Node X = 1; X <= NX; ++X) {
      if (A.Mate[X] == 0) continue;
      ++Matched;
      EXPECT_EQ(A.Mate[A.Mate[X]], X);
      // Mate holds node numbers, and subtracting NX gives the column: with NX = 3, mate 5 reads
      // column 2.
      ASSERT_NE(M->LIRE_A(X, A.Mate[X] - NX), -1);
      Sum += M->LIRE_A(X, A.Mate[X] - NX);
    }
    EXPECT_EQ(Matched, A.Count);
    EXPECT_EQ(Sum, A.Cost);
  }
}
