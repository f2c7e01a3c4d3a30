/*
 * Checks how list graphs and cost matrices are made symmetric (simple), cut down to induced
 * subgraphs and converted into each other, plus the small matrix helpers. MakeGraphSimple adds the
 * reverse of each arc with the same costs in each cost array passed, and either succeeds
 * completely or leaves graph, costs and flag unchanged. GraphIsSimple and MakeGraphSimple touch
 * the shared generator used by RandomU32: the tests show GraphIsSimple restores its seed while a
 * refused MakeGraphSimple does not. UnPack and Pack move arcs between the forward-star lists and a
 * matrix whose absent-arc value is chosen by the caller.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GraphAlgoTestUtil.h"
#include "GraphTestUtil.h"
#include "U_GRAPHES.h"
#include "urandom.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// Arc numbers start at 1: {5, 6, 7} gives arc 1 cost 5, arc 2 cost 6, arc 3 cost 7, leaving entry
// 0 unset.
std::unique_ptr<TArcCost> Costs(const std::vector<int32_t>& Values) {
  auto W = std::make_unique<TArcCost>();
  for (size_t K = 0; K < Values.size(); ++K) (*W)[K + 1] = Values[K];
  return W;
}

} // namespace

TEST(GraphSimple, TriangleGetsBothDirectionsInCellOrder) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  // The arcs are 1->2, 2->3 and 3->1.
  BuildGraph(*G, {{2}, {3}, {1}});
  auto W1 = Costs({5, 6, 7});
  auto W3 = Costs({50, 60, 70});
  G->MakeGraphSimple(W1.get(), nullptr, W3.get());
  EXPECT_TRUE(G->LIRE_SIMPLE());
  ASSERT_EQ(G->LIRE_M(), 6);
  // Each node's arcs in decreasing cell order: (1,2) 83320 before (1,3) 25080, (2,1) 43555
  // before (2,3) 30765, (3,1) 55024 before (3,2) 10148.
  EXPECT_EQ(ListsOf(*G), (TLists{{2, 3}, {1, 3}, {1, 2}}));
  // Each reverse carries its arc's cost: (1,3) takes 7 from 3->1 and (2,1) takes 5 from 1->2.
  EXPECT_EQ(CostsOf(*W1, 6), (std::vector<int32_t>{5, 7, 5, 6, 7, 6}));
  EXPECT_EQ(CostsOf(*W3, 6), (std::vector<int32_t>{50, 70, 50, 60, 70, 60}));
  EXPECT_TRUE(G->GraphIsSimple(W1.get(), nullptr, W3.get()));
}

TEST(GraphSimple, LoopsAreDroppedAndPairsKept) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  // Arcs 1->2, 2->1 and the loop 3->3.
  BuildGraph(*G, {{2}, {1}, {3}, {}});
  auto W = Costs({4, 4, 9});
  EXPECT_FALSE(G->GraphIsSimple(W.get(), nullptr, nullptr)); // M = 3: odd
  G->MakeGraphSimple(W.get(), nullptr, nullptr);
  EXPECT_EQ(ListsOf(*G), (TLists{{2}, {1}, {}, {}}));
  // Nodes 3 and 4 end with no arcs, so the heads of 3, 4 and 5 all equal M + 1 = 3.
  EXPECT_EQ(G->LIRE_HEAD(5), 3);
  EXPECT_EQ(CostsOf(*W, 2), (std::vector<int32_t>{4, 4}));
}

TEST(GraphSimple, RefusalsLeaveTheGraphAsItWas) {
  const struct {
    TLists Lists;
    std::vector<int32_t> Costs;
    std::string Make;
    std::string IsSimple; // the result of GraphIsSimple, or its message
  } Cases[] = {
      // (2,1) lies in cell 43555, before (1,2) in 83320.
      {{{2}, {1}}, {5, 7}, GraphError("MakeGraphSimple: asymetrie sur (2,1)"), "false"},
      {{{2, 2}, {}},
       {1, 1},
       GraphError("MakeGraphSimple: arcs multiples detectes"),
       GraphError("GraphIsSimple: arcs multiples detectes")},
  };
  for (const auto& C : Cases) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    BuildGraph(*G, C.Lists);
    auto W = Costs(C.Costs);
    // Seeding 77 just before lets the test see whether the refused call still changed the shared
    // seed.
    SetRandSeed(77);
    EXPECT_EQ(Raised([&] { G->MakeGraphSimple(W.get(), nullptr, nullptr); }), C.Make);
    EXPECT_EQ(ListsOf(*G), C.Lists);
    EXPECT_EQ(CostsOf(*W, 2), C.Costs);
    EXPECT_FALSE(G->LIRE_SIMPLE());
    EXPECT_NE(RandSeed(), 77); // an error does not write the seed back
    std::string Result;
    const std::string Message =
        Raised([&] { Result = G->GraphIsSimple(W.get(), nullptr, nullptr) ? "true" : "false"; });
    // A message replaces the boolean when GraphIsSimple throws, so one comparison covers both
    // outcomes.
    EXPECT_EQ(Message == "no exception" ? Result : Message, C.IsSimple);
  }
}

TEST(GraphSimple, SimpleTestKeepsTheSeed) {
  // Only the first case is symmetric: the second holds a loop 2->2, the third has no reverse arcs.
  const TLists Cases[] = {{{2}, {1}}, {{2}, {1, 2}, {2}}, {{2}, {3}, {}}};
  for (const TLists& Lists : Cases) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    BuildGraph(*G, Lists);
    SetRandSeed(1234);
    RandomU32();
    const int32_t Before = RandSeed();
    const bool Simple = G->GraphIsSimple(nullptr, nullptr, nullptr);
    // Address comparison picks out the first case.
    EXPECT_EQ(Simple, &Lists == &Cases[0]);
    // GraphIsSimple leaves the shared seed where it found it.
    EXPECT_EQ(RandSeed(), Before);
  }
  // With an odd arc count nothing is hashed: the sequence goes on undisturbed.
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  BuildGraph(*G, {{2}, {1, 2}});
  // A std::mt19937 seeded with 1234 is expected to yield the same numbers as the library
  // generator.
  std::mt19937 Reference(1234);
  SetRandSeed(1234);
  EXPECT_EQ(RandomU32(), Reference());
  EXPECT_FALSE(G->GraphIsSimple(nullptr, nullptr, nullptr));
  EXPECT_EQ(RandomU32(), Reference());
}

TEST(GraphSimple, SymmetrisationStopsAtTheArcCapacity) {
  // 99 900 arcs x -> y with x < y: their reverses would pass the capacity.
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  TLists Lists(GraphMaxNodes);
  ArcNum M = 0;
  // M counts the arcs and stops both loops at GraphMaxArcs, filling pairs x < y row by row.
  for (Node X = 1; X <= GraphMaxNodes && M < GraphMaxArcs; ++X)
    for (Node Y = X + 1; Y <= GraphMaxNodes && M < GraphMaxArcs; ++Y, ++M)
      Lists[X - 1].push_back(Y);
  BuildGraph(*G, Lists);
  EXPECT_EQ(Raised([&] { G->MakeGraphSimple(nullptr, nullptr, nullptr); }),
            GraphError("MakeGraphSimple: trop d'arcs"));
  // The refusal leaves the arc count as it was.
  EXPECT_EQ(G->LIRE_M(), GraphMaxArcs);
}

TEST(GraphSubGraph, InducedByDistinctSortedNodes) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  // Arcs in number order: 2->4, 2->1, 4->9, 4->2, 4->3, 9->4, 9->2, costs 10 to 16.
  BuildGraph(*G, {{}, {4, 1}, {}, {9, 2, 3}, {}, {}, {}, {}, {4, 2}});
  G->ECRIRE_SIMPLE(true);
  auto W = Costs({10, 11, 12, 13, 14, 15, 16});
  auto U = std::make_unique<TArcCost>();
  auto L = std::make_unique<TNodeInfo>();
  (*L)[0] = 3; // entry 0 takes no part
  (*L)[1] = 4;
  (*L)[2] = 2;
  (*L)[3] = 4;
  (*L)[4] = 9;
  // The four listed entries 4, 2, 4, 9 reduce to the nodes 2, 4, 9; arcs to 1 and 3 are dropped,
  // keeping costs 10, 12, 13, 15, 16.
  const PTR_T_GRAPHE_LISTE S =
      G->SubGraph(*L, 4, W.get(), nullptr, nullptr, U.get(), nullptr, nullptr);
  EXPECT_EQ(S->LIRE_NX(), 3);
  EXPECT_EQ(S->LIRE_NY(), 0);
  EXPECT_TRUE(S->LIRE_SIMPLE());
  // New nodes 1, 2, 3 are the old 2, 4, 9.
  EXPECT_EQ(ListsOf(*S), (TLists{{2}, {3, 1}, {2, 1}}));
  EXPECT_EQ(CostsOf(*U, S->LIRE_M()), (std::vector<int32_t>{10, 12, 13, 15, 16}));
  (*L)[2] = 10;
  EXPECT_EQ(
      Raised([&] { G->SubGraph(*L, 4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }),
      GraphError("SubGraph: sommet hors du graphe"));
}

TEST(GraphSubGraph, RefusesMoreNodesThanItsListHolds) {
  auto G = NewGraph({{2}, {1}});
  auto L = std::make_unique<TNodeInfo>();
  // Every position names node 1, so the full list still gives a single node.
  L->fill(1);
  auto W = Costs({4, 5});
  auto U = Costs({7, 7});
  // Past the list's positions 1..1000; -1 and INT_MAX arrive as the largest Node.
  for (Node N : {Node(MaxNode + 1), static_cast<Node>(-1), static_cast<Node>(INT_MAX)}) {
    EXPECT_EQ(
        Raised([&] { G->SubGraph(*L, N, W.get(), nullptr, nullptr, U.get(), nullptr, nullptr); }),
        GraphError("SubGraph: trop de sommets"))
        << N;
    // A refusal leaves the output costs untouched.
    EXPECT_EQ(CostsOf(*U, 2), (std::vector<int32_t>{7, 7}));
  }
  // The whole list, node 1 in every position.
  const PTR_T_GRAPHE_LISTE S =
      G->SubGraph(*L, MaxNode, W.get(), nullptr, nullptr, U.get(), nullptr, nullptr);
  EXPECT_EQ(S->LIRE_NX(), 1);
  // Node 1 has no loop, so the one-node subgraph has no arcs.
  EXPECT_EQ(S->LIRE_M(), 0);
}

TEST(GraphConversions, UnPackToACostMatrix) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  // Arcs 1->2 (4), 1->3 (5), 1->2 (6) and the loop 3->3 (7).
  BuildGraph(*G, {{2, 3, 2}, {}, {3}});
  auto W = Costs({4, 5, 6, 7});
  const PTR_T_GRAPHE_MATRICIEL A = G->UnPack(-1, W.get());
  EXPECT_EQ(A->LIRE_NOARC(), -1);
  EXPECT_EQ(A->LIRE_A(1, 2), 6); // the later arc to 2 overwrites the first
  EXPECT_EQ(A->LIRE_A(1, 3), 5);
  EXPECT_EQ(A->LIRE_A(3, 3), 7);
  EXPECT_EQ(A->LIRE_A(2, 1), -1);
  // The two arcs 1->2 share one entry, so 4 arcs give 3 entries.
  EXPECT_EQ(A->MatrixArcs(), 3);

  const PTR_T_GRAPHE_MATRICIEL B = G->UnPack(0, nullptr);
  // Without costs each arc is stored as 1.
  EXPECT_EQ(B->LIRE_A(1, 2), 1);
  EXPECT_EQ(B->LIRE_A(2, 2), 0);
  (*W)[2] = 0;
  EXPECT_EQ(Raised([&] { G->UnPack(0, W.get()); }), GraphError("UnPack: un cout est egal a Empty"));

  // Bipartite: the second side's arcs (the reverses) are not transferred.
  auto H = std::make_unique<T_GRAPHE_LISTE>();
  // The last argument makes nodes 1 and 2 the first side; second-side node 3 becomes column 1.
  BuildGraph(*H, {{3}, {4}, {1}, {2}}, 2);
  const PTR_T_GRAPHE_MATRICIEL C = H->UnPack(0, nullptr);
  EXPECT_EQ(C->LastCol(), 2);
  EXPECT_EQ(C->LIRE_A(1, 1), 1);
  EXPECT_EQ(C->LIRE_A(2, 2), 1);
  EXPECT_EQ(C->LIRE_A(1, 2), 0);
  EXPECT_EQ(C->MatrixArcs(), 2);
}

TEST(GraphConversions, UnPackRefusesAnArcInsideTheFirstSide) {
  // Node 1 of the first side has an arc to node 2 of the same side: no column holds it.
  auto H = std::make_unique<T_GRAPHE_LISTE>();
  BuildGraph(*H, {{3, 2}, {4}, {1}, {2}}, 2);
  EXPECT_EQ(Raised([&] { H->UnPack(0, nullptr); }), GraphError("UnPack: graphe non biparti"));
}

TEST(GraphConversions, PackToAForwardStar) {
  // Bipartite 2 x 3 matrix: entry (1,2) becomes arc 1->4 and (2,3) arc 2->5, since second-side
  // columns follow the 2 rows.
  auto A = MatrixOf({{0, 7, 0}, {0, 0, 8}}, 3, 0, false);
  A->ECRIRE_SIMPLE(true);
  auto W = std::make_unique<TArcCost>();
  const PTR_T_GRAPHE_LISTE G = A->Pack(W.get());
  // The simple flag adds both reverses, 4->1 and 5->2, with the same costs: 4 arcs.
  EXPECT_EQ(G->LIRE_M(), 4);
  EXPECT_TRUE(G->LIRE_SIMPLE());
  EXPECT_EQ(ListsOf(*G), (TLists{{4}, {5}, {}, {1}, {2}}));
  EXPECT_EQ(CostsOf(*W, 4), (std::vector<int32_t>{7, 8, 7, 8}));
  // The head after the last of the 5 nodes is M + 1.
  EXPECT_EQ(G->LIRE_HEAD(6), 5);

  // With absent value -1, both 3 at (1,1) and 0 at (2,1) are arcs.
  auto B = MatrixOf({{3, -1}, {0, -1}}, 0, -1, false);
  const PTR_T_GRAPHE_LISTE H = B->Pack(nullptr);
  EXPECT_EQ(ListsOf(*H), (TLists{{1}, {1}})); // the diagonal entry is a loop
}

TEST(GraphConversions, PackRefusesWhatAListGraphCannotHold) {
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  A->ECRIRE_NOARC(-1);
  A->ECRIRE_NX(500);
  // 500 + 500 nodes exceed what a list graph holds.
  A->ECRIRE_NY(500);
  EXPECT_EQ(Raised([&] { A->Pack(nullptr); }), GraphError("Pack: trop de sommets"));
  A->ECRIRE_NY(0);
  A->ECRIRE_NX(400); // 160 000 entries differ from NoArc
  EXPECT_EQ(Raised([&] { A->Pack(nullptr); }), GraphError("Pack: trop d'arcs"));
}

TEST(GraphMatrixForms, SymmetrisationAndItsConflict) {
  // Entries (1,1)=5, (1,2)=8 and (3,2)=2 have no mirror.
  auto A = MatrixOf({{5, 8, 0}, {0, 0, 0}, {0, 2, 0}}, 0, 0, false);
  EXPECT_FALSE(A->MatrixIsSimple());
  A->MakeMatrixSimple();
  EXPECT_TRUE(A->LIRE_SIMPLE());
  EXPECT_TRUE(A->MatrixIsSimple());
  EXPECT_EQ(A->LIRE_A(2, 1), 8);
  EXPECT_EQ(A->LIRE_A(2, 3), 2);
  // Symmetrisation clears the loop at (1,1).
  EXPECT_EQ(A->LIRE_A(1, 1), 0);

  // Mirroring row 1 writes 6 at (3,1), which already holds 4.
  auto B = MatrixOf({{0, 8, 6}, {0, 0, 0}, {4, 0, 0}}, 0, 0, false);
  EXPECT_EQ(Raised([&] { B->MakeMatrixSimple(); }),
            GraphError("MakeMatrixSimple: conflit de cout ligne3, colonne 1"));
  EXPECT_EQ(B->LIRE_A(2, 1), 8); // the rows before the conflict are mirrored
  EXPECT_FALSE(B->LIRE_SIMPLE());

  auto C = MatrixOf({{1, 2}}, 2, 0, false);
  // A bipartite matrix counts as simple but is not flagged simple.
  EXPECT_TRUE(C->MatrixIsSimple()); // bipartite
  C->MakeMatrixSimple();
  EXPECT_FALSE(C->LIRE_SIMPLE());
}

TEST(GraphMatrixForms, ZeroOneHelpers) {
  auto A = MatrixOf({{1, 0, -1}, {2, -1, 0}, {0, 3, -1}}, 0, -1, false);
  // Column 1 holds 1, 2, 0; column 3 holds -1, 0, -1: two nonzero entries each.
  EXPECT_EQ(A->FindDegreeOfOne(1), 2); // compared with 0, not with NoArc
  EXPECT_EQ(A->FindDegreeOfOne(3), 2);

  const aiarray B = {{1, 0, 2}, {0, 1, 0}};
  // The result is B times A: row {1,0,2} gives {1,0,-1} + 2 x {0,3,-1} = {1,6,-3}.
  EXPECT_EQ(A->MultiplyWithMat1(B), (aiarray{{1, 6, -3}, {2, -1, 0}}));
  // 32-bit products wrap round.
  auto Big = MatrixOf({{65536}}, 0, 0, false);
  // 65536 x 65536 = 2^32 wraps to 0; -65537 x 65536 = -2^32 - 65536 wraps to -65536.
  EXPECT_EQ(Big->MultiplyWithMat1({{65536}, {-65537}}), (aiarray{{0}, {-65536}}));
  EXPECT_EQ(Raised([&] {
              A->MultiplyWithMat1({{1, 0}, {0, 1, 0}});
            }),
            GraphError("MultiplyWithMat1: lignes de B de longueurs differentes"));
  EXPECT_EQ(Raised([&] { A->MultiplyWithMat1({iarray(1001, 0)}); }),
            GraphError("MultiplyWithMat1: lignes de B trop longues"));
  EXPECT_TRUE(A->MultiplyWithMat1({}).empty());

  // The extra entry 9 past the matrix is ignored; the differing (2,2) and the missing third row
  // each give 0.
  EXPECT_EQ(A->CompareWithMat({{1, 0, -1}, {2, -1, 0}, {0, 3, -1, 9}}), 1);
  EXPECT_EQ(A->CompareWithMat({{1, 0, -1}, {2, 5, 0}, {0, 3, -1}}), 0);
  EXPECT_EQ(A->CompareWithMat({{1, 0, -1}, {2, -1}}), 0); // B lacks entries
}

TEST(GraphMatrixForms, FindDegreeOfOneRefusesAColumnOutsideTheMatrix) {
  // A full matrix: column 1001 lies past its last row.
  auto Full = std::make_unique<T_GRAPHE_MATRICIEL>();
  Full->ECRIRE_NX(MaxNode);
  // Column 1 is set in every one of the MaxNode rows.
  for (Node I = 1; I <= MaxNode; ++I) Full->ECRIRE_A(I, 1, 1);
  EXPECT_EQ(Full->FindDegreeOfOne(1), MaxNode);
  // Bipartite: the columns are 1..NY.
  auto Bip = MatrixOf({{1, 0}, {1, 1}, {0, 1}}, 2);
  // Column 2 of the 3 x 2 bipartite matrix holds 0, 1, 1.
  EXPECT_EQ(Bip->FindDegreeOfOne(2), 2);
  // 65 537 would become column 1 as a Node.
  const std::pair<const T_GRAPHE_MATRICIEL*, int32_t> Cases[] = {
      {Full.get(), MaxNode + 1}, {Full.get(), 0},     {Full.get(), -1},
      {Full.get(), INT32_MAX},   {Full.get(), 65537}, {Bip.get(), 3}};
  for (const auto& [A, J] : Cases)
    EXPECT_EQ(Raised([&] { A->FindDegreeOfOne(J); }),
              GraphError("FindDegreeOfOne: sommet hors du graphe"))
        << J;
}
