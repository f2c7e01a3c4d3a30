/*
 * Checks the graph containers and shared utilities of the graph library. These are the
 * forward-star list graph with its arc heads and successors, the cost matrix with its two sides
 * and NoArc value, and static helpers for cost arrays, comparisons, errors and the clock. Each
 * test builds a small graph and reads it back through the public queries. It pins down which array
 * entries get written, which are left alone, and which node or count arguments raise an error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;

using namespace pardel::test;

TEST(GraphList, NewGraphIsEmpty) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  EXPECT_EQ(G->LIRE_NX(), 0);
  EXPECT_EQ(G->LIRE_NY(), 0);
  EXPECT_EQ(G->LIRE_M(), 0);
  EXPECT_FALSE(G->LIRE_SIMPLE());
  EXPECT_EQ(G->GraphOrder(), 0);
  EXPECT_EQ(G->MaxOutDeg(), 0);
  EXPECT_EQ(G->GraphLoops(), 0);
  // On an empty graph every head entry is 0, including those past the node count.
  for (Node X = 0; X <= MaxNode; ++X) ASSERT_EQ(G->LIRE_HEAD(X), 0);
}

TEST(GraphList, QueriesFollowArcOrder) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  // Node 2 has two loops, node 5 one; node 4 has no arcs; everything else enters node 3.
  BuildGraph(*G, {{3, 3}, {2, 3, 2}, {3}, {}, {5, 3}});
  // Arcs are numbered in list order: node 1 holds arcs 1-2, node 2 arcs 3-5, node 3 arc 6, and
  // node 5 arcs 7-8.
  EXPECT_EQ(G->OutDeg(2), 3);
  EXPECT_EQ(G->OutDeg(4), 0);
  EXPECT_EQ(G->MaxOutDeg(), 3);
  // GraphLoops counts nodes that have a loop, not loop arcs: the four loop arcs here give 3.
  EXPECT_EQ(G->GraphLoops(), 3); // nodes 2, 3 and 5

  auto SP = NewGraphArray<TNodeInfo>();
  TNodeInfo& S = *SP;
  // Filling with 77 shows which entries GetSucc writes. It clears entries 0..n (n = 5) and keeps
  // the successors in arc order, duplicates included.
  S.fill(77);
  Node D = 9;
  G->GetSucc(2, S, D);
  ASSERT_EQ(D, 3);
  EXPECT_EQ(S[0], 0);
  EXPECT_EQ((std::vector<Node>{S[1], S[2], S[3]}), (std::vector<Node>{2, 3, 2}));
  EXPECT_EQ(S[4], 0);
  EXPECT_EQ(S[5], 0);
  EXPECT_EQ(S[6], 77); // beyond n: left as it was

  G->GetSucc(4, S, D);
  EXPECT_EQ(D, 0);
  for (Node X = 0; X <= 5; ++X) EXPECT_EQ(S[X], 0);

  auto ArcsP = NewGraphArray<THead>();
  THead& Arcs = *ArcsP;
  // Node 5's arcs are 7 and 8, stored from index 1.
  G->GetOutArc(5, Arcs, D);
  ASSERT_EQ(D, 2);
  EXPECT_EQ(Arcs[1], 7);
  EXPECT_EQ(Arcs[2], 8);
}

TEST(GraphList, OutDegOfEveryNodeAndOfNoOther) {
  // Bipartite: the listings and colourings ask for the degrees of the second side too.
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  // Nodes 3 and 4 form the Y side (NY = 2), yet their arcs still count toward the degrees.
  BuildGraph(*G, {{3, 4}, {4}, {1}, {1, 2}}, 2);
  EXPECT_EQ((std::vector<ArcNum>{G->OutDeg(1), G->OutDeg(2), G->OutDeg(3), G->OutDeg(4)}),
            (std::vector<ArcNum>{2, 1, 1, 2}));
  EXPECT_EQ(G->MaxOutDeg(), 2);
  // 0 and n + 1 = 5 lie inside the arrays but outside the graph. MaxNode reaches the end of the
  // arrays and MaxNode + 1 lies past it.
  for (Node X : {Node(0), Node(5), Node(MaxNode), Node(MaxNode + 1)})
    EXPECT_EQ(Raised([&] { G->OutDeg(X); }), GraphError("OutDeg: sommet hors du graphe")) << X;
}

TEST(GraphList, InDegreesCountEveryArc) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  BuildGraph(*G, {{3, 3}, {3}, {3}, {}});
  auto DP = NewGraphArray<TNodeInfo>();
  TNodeInfo& D = *DP;
  D.fill(55);
  // Only entries 1..n are written, so 55 stays at 0 and at n + 1 = 5. Node 3 receives all four
  // arcs, with the two parallel 1 -> 3 arcs counted separately.
  G->GetInDegrees(D);
  EXPECT_EQ(D[0], 55);
  EXPECT_EQ(D[1], 0);
  EXPECT_EQ(D[2], 0);
  EXPECT_EQ(D[3], G->LIRE_M());
  EXPECT_EQ(D[4], 0);
  EXPECT_EQ(D[5], 55);
}

TEST(GraphList, HoldsTheFullCapacity) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  std::vector<std::vector<Node>> Lists(GraphMaxNodes);
  for (Node X = 1; X <= GraphMaxNodes; ++X)
    for (int J = 0; J < 100; ++J) Lists[X - 1].push_back(static_cast<Node>(X % 999 + 1));
  BuildGraph(*G, Lists);
  EXPECT_EQ(G->LIRE_M(), GraphMaxNodes * 100);
  // Heads are 1-based: the entry after the last node is one past the last arc.
  EXPECT_EQ(G->LIRE_HEAD(1000), G->LIRE_M() + 1);
  EXPECT_EQ(G->OutDeg(999), 100);
  EXPECT_EQ(G->LIRE_SUCC(G->LIRE_M()), 1);
}

TEST(GraphMatrix, LastColAndArcsOfABipartiteGraph) {
  auto G = std::make_unique<T_GRAPHE_MATRICIEL>();
  EXPECT_EQ(G->LIRE_NOARC(), 0);
  // A new matrix reports NoArc 0 and holds 0 even at row and column 1000.
  EXPECT_EQ(G->LIRE_A(1000, 1000), 0);
  G->ECRIRE_NOARC(-1);
  for (Node I = 0; I <= 10; ++I)
    for (Node J = 0; J <= 10; ++J) G->ECRIRE_A(I, J, -1);
  G->ECRIRE_NX(3);
  G->ECRIRE_NY(5);
  G->ECRIRE_A(1, 5, 7);
  G->ECRIRE_A(3, 1, 0);
  G->ECRIRE_A(2, 2, 4);
  G->ECRIRE_A(4, 1, 9); // row 4 is outside the first side
  G->ECRIRE_A(1, 6, 9); // column 6 is outside the second side
  // LastCol is NY on a bipartite matrix and NX when NY is 0, as the two checks show.
  EXPECT_EQ(G->LastCol(), 5);
  // Only rows 1..3 and columns 1..5 are counted, giving cells (1,5), (2,2) and (3,1). Cell (3,1)
  // counts because its 0 differs from NoArc -1.
  EXPECT_EQ(G->MatrixArcs(), 3);
  EXPECT_EQ(G->GraphLoops(), 0);
  G->ECRIRE_NY(0);
  EXPECT_EQ(G->LastCol(), 3);
  // With NY = 0 the matrix is square, and cell (2, 2) = 4 becomes a loop.
  EXPECT_EQ(G->GraphLoops(), 1);
}

TEST(GraphUtilities, LoadWCountsUpToTheLastArray) {
  auto P = std::make_unique<TArcCost>();
  const std::vector<std::pair<std::vector<PTArcCost>, CostNb>> Cases = {
      {{nullptr, P.get(), nullptr}, 2},
      {{nullptr, nullptr, nullptr}, 0},
      {{P.get(), nullptr, P.get()}, 3},
      {{P.get(), nullptr, nullptr}, 1}};
  // Count is the position of the last non-null pointer, with any nulls before it included, so {P,
  // null, P} gives 3. The pointers are copied into T[1..3] as they are, nulls included.
  for (const auto& [W, Expected] : Cases) {
    TPTArcCost T{};
    // The initial 99 shows that Count is overwritten even when every pointer is null.
    CostNb Count = 99;
    T_GRAPHE::LoadW(T, W[0], W[1], W[2], Count);
    EXPECT_EQ(Count, Expected);
    EXPECT_EQ(T[1], W[0]);
    EXPECT_EQ(T[2], W[1]);
    EXPECT_EQ(T[3], W[2]);
  }
}

TEST(GraphUtilities, MaxCostLenCountsTheSign) {
  auto W = std::make_unique<TArcCost>();
  (*W)[1] = 5;
  (*W)[2] = -120;
  (*W)[3] = 7;
  (*W)[4] = 123456;
  // Over the first three costs the widest is -120, four characters with its sign. The 123456 at
  // index 4 lies past the count.
  EXPECT_EQ(T_GRAPHE::MaxCostLen(W.get(), 3), 4);
  EXPECT_EQ(T_GRAPHE::MaxCostLen(W.get(), 0), 0);
}

TEST(GraphUtilities, ErrorsCarryTheUnitPrefix) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  auto A = std::make_unique<TNodeCost>();
  auto B = std::make_unique<TNodeCost>();
  (*A)[4] = 1;
  (*A)[6] = 1;
  (*B)[9] = 5; // beyond n
  // A and B first differ at index 4, where A holds 1 and B holds 0. Index 6 also differs, but the
  // message names only index 4, and B[9] lies past the count of 8.
  EXPECT_EQ(Raised([&] { G->Compare(*A, *B, 8); }),
            GraphError("Compare: A et B different a l'indice 4\a"));
  EXPECT_NO_THROW(G->Compare(*A, *A, 1000));
  // Up to index 3 both arrays hold only zeros, so no error is raised.
  EXPECT_NO_THROW(G->Compare(*A, *B, 3));
  EXPECT_EQ(Raised([&] { G->Error("BFS: source invalide"); }), GraphError("BFS: source invalide"));
}

TEST(GraphUtilities, CountsPastTheArraysAreRefused) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  auto A = NewGraphArray<TNodeCost>();
  EXPECT_EQ(Raised([&] { G->Compare(*A, *A, MaxNode + 1); }),
            GraphError("Compare: trop de sommets"));
  auto W = NewGraphArray<TArcCost>();
  EXPECT_EQ(Raised([&] { T_GRAPHE::MaxCostLen(W.get(), MaxArcNum + 1); }),
            GraphError("MaxCostLen: trop d'arcs"));
  // MaxArcNum itself is accepted, and the width of the fresh array comes out as 1.
  EXPECT_EQ(T_GRAPHE::MaxCostLen(W.get(), MaxArcNum), 1);
}

TEST(GraphUtilities, ChronoIsTodayInDays) {
  const double Now = T_GRAPHE::Chrono();
  // Days since 1899-12-30: 2024-01-01 is day 45292.
  EXPECT_GT(Now, 45292.0);
  EXPECT_LT(Now, 45292.0 + 365.0 * 50);
}
