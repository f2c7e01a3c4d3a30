/*
 * Exercises the random generators of list graphs and cost matrices: refused arguments, the exact
 * order of draws, arc counts, seeding, cost ranges, and round trips through the text formats. Rand
 * turns a TRandArgs into a RandGraph call with clock seeding off, so each test names only the
 * fields it changes. TReference rebuilds the expected draws on a std::mt19937 seeded with the same
 * value, which holds only while the library draws in the order these tests assume. ExpectValidArcs
 * checks the structure of any drawn list graph.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"
#include "urandom.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// The defaults describe a directed 10-node graph without loops, costs 1..9 and arc probability
// 0.5; cases override fields with designated initializers, which must keep the declaration order.
struct TRandArgs {
  Node NX = 10, NY = 0;
  bool Simple = false, NoLoops = true, Layered = false;
  int32_t CMin = 1, CMax = 9;
  double Prob = 0.5;
  int32_t Seed = 1;
};

// The last argument false turns clock seeding off, so the same TRandArgs always reproduce the same
// graph; when W is null the caller reads only the arc lists.
void Rand(T_GRAPHE_LISTE& G, const TRandArgs& A, PTArcCost W = nullptr) {
  G.RandGraph(A.NX, A.NY, A.Simple, A.NoLoops, A.Layered, W, A.CMin, A.CMax, A.Prob, A.Seed, false);
}

// The library's draw rules, on a generator of its own: reals g / 2^32, integers g * m / 2^32.
struct TReference {
  // Seeded with the cast seed, so its draws match the library's only if the library also seeds a
  // std::mt19937 with that value.
  std::mt19937 Gen;
  explicit TReference(int32_t Seed) : Gen(static_cast<uint32_t>(Seed)) {}
  // Dividing a 32-bit draw by 2^32 gives a real in [0,1); a draw of 2^31 gives exactly 0.5.
  double Real() { return Gen() / 4294967296.0; }
  // The 64-bit product keeps the whole value before the shift: Below(26) maps a draw of 2^31 to
  // 13, and every result lies in 0..M-1 for M up to 2^32.
  int32_t Below(int64_t M) { return static_cast<int32_t>((uint64_t(Gen()) * M) >> 32); }
};

// Every node's targets are distinct and allowed by the kind of graph.
void ExpectValidArcs(const T_GRAPHE_LISTE& G, bool Upward) {
  // An ASSERT failing inside this void helper returns from the helper only; the calling test goes
  // on.
  for (Node X = 1; X <= G.GraphOrder(); ++X) {
    std::set<Node> Seen;
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
      const Node Y = G.LIRE_SUCC(K);
      // A second insert of the same target fails, which catches parallel arcs.
      ASSERT_TRUE(Seen.insert(Y).second) << X << "->" << Y;
      ASSERT_NE(Y, X);
      ASSERT_GE(Y, 1);
      ASSERT_LE(Y, G.GraphOrder());
      // Layered graphs must point only to higher-numbered nodes.
      if (Upward) {
        ASSERT_GT(Y, X);
      }
    }
  }
}

} // namespace

// Each case breaks one rule and is run on both generators; an empty Matrix text means RandMatrix
// accepts the arguments, as it does for probability 0 and for 600 + 400 nodes.
TEST(GraphRandom, RefusedArguments) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  const struct {
    TRandArgs Args;
    std::string Graph, Matrix;
  } Cases[] = {
      {{.NY = 3},
       "RandGraph: graphe biparti mais oriente",
       "RandMatrix: graphe biparti mais oriente"},
      {{.Simple = true, .Layered = true},
       "RandGraph: graphe en couches mais non orienté",
       "RandMatrix: graphe en couches mais non oriente"},
      {{.NoLoops = false, .Layered = true},
       "RandGraph: graphe en couches avec boucles permises",
       "RandMatrix: graphe en couches avec boucles permises"},
      {{.Simple = true, .NoLoops = false},
       "RandGraph: graphe simple avec boucles permises",
       "RandMatrix: graphe simple avec boucles permises"},
      {{.Prob = 0}, "RandGraph: probabilité invalide", ""},
      {{.Prob = -0.1}, "RandGraph: probabilité invalide", "RandMatrix: probabilite invalide"},
      {{.Prob = 1.5}, "RandGraph: probabilité invalide", "RandMatrix: probabilite invalide"},
      {{.CMin = 3, .CMax = 2},
       "RandGraph: intervalle [CMin,CMax] invalide",
       "RandMatrix: intervalle [CMin,CMax] invalide"},
      // a list graph holds 999 nodes, a cost matrix 1000
      {{.NX = 600, .NY = 400, .Simple = true}, "RandGraph: trop de sommets", ""},
      {{.NX = 600, .NY = 401, .Simple = true},
       "RandGraph: trop de sommets",
       "RandMatrix: trop de sommets"},
      {{.NX = 999, .Prob = 1}, "RandGraph: trop d'arcs", ""},
  };
  for (const auto& C : Cases) {
    const TRandArgs& R = C.Args;
    // Raised yields the error text, or "no exception" when the call returns normally.
    EXPECT_EQ(Raised([&] { Rand(*G, R); }), GraphError(C.Graph));
    // An absent-arc value of 0 lies outside the costs 1..9.
    EXPECT_EQ(Raised([&] {
                A->RandMatrix(R.NX, R.NY, R.Simple, R.NoLoops, R.Layered, R.CMin, R.CMax, 0, R.Prob,
                              R.Seed, false);
              }),
              C.Matrix.empty() ? "no exception" : GraphError(C.Matrix));
  }
  // An absent-arc value of 5 lies inside the costs 1..9, so an absent entry would look like an
  // arc.
  EXPECT_EQ(Raised([&] { A->RandMatrix(5, 0, false, true, false, 1, 9, 5, 0.5, 1, false); }),
            GraphError("RandMatrix: RNoArc dans [CMin,CMax]"));
}

TEST(GraphRandom, PairMethodDrawsInCandidateOrder) {
  // Directed without loops, 10 nodes: one draw per pair x <> y, then one cost per arc.
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  auto W = std::make_unique<TArcCost>();
  // Costs -5..20 span 26 values, so each cost is -5 + Below(26).
  Rand(*G, {.CMin = -5, .CMax = 20, .Seed = 42}, W.get());
  TReference R(42);
  TLists Expected(10);
  for (Node X = 1; X <= 10; ++X)
    for (Node Y = 1; Y <= 10; ++Y)
      if (Y != X && R.Real() < 0.5) Expected[X - 1].push_back(Y);
  EXPECT_EQ(ListsOf(*G), Expected);
  std::vector<int32_t> Costs;
  // Costs are drawn only after every arc, in arc-number order.
  for (ArcNum K = 1; K <= G->LIRE_M(); ++K) Costs.push_back(-5 + R.Below(26));
  EXPECT_EQ(CostsOf(*W, G->LIRE_M()), Costs);
}

TEST(GraphRandom, CompleteGraphs) {
  TLists Complete(10);
  for (Node X = 1; X <= 10; ++X)
    for (Node Y = 1; Y <= 10; ++Y)
      if (Y != X) Complete[X - 1].push_back(Y);
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  Rand(*G, {.Prob = 1});
  EXPECT_EQ(ListsOf(*G), Complete);
  // A complete directed graph is not flagged simple.
  EXPECT_FALSE(G->LIRE_SIMPLE());
  Rand(*G, {.Simple = true, .Prob = 1});
  EXPECT_TRUE(G->LIRE_SIMPLE());
  // Simple means both directions of each of the 45 pairs: 2 x 45 = 90 arcs.
  EXPECT_EQ(G->LIRE_M(), 90);
  // Sorting ignores the order of each list, which differs from the directed draw.
  EXPECT_EQ(SortedLists(ListsOf(*G)), Complete);
}

TEST(GraphRandom, ArcCountMethodGivesTheExpectedNumberOfArcs) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  for (int32_t Seed : {1, 2, 3}) {
    Rand(*G, {.NX = 100, .Prob = 0.05, .Seed = Seed});
    // The count is the same for every seed; only the targets differ.
    EXPECT_EQ(G->LIRE_M(), 495); // 100 x 0.05 x 99
    ExpectValidArcs(*G, false);
  }
  // 50 nodes are too few for it: the pair method's count varies with the seed.
  std::set<ArcNum> Counts;
  for (int32_t Seed : {1, 2, 3, 4}) {
    Rand(*G, {.NX = 50, .Prob = 0.05, .Seed = Seed});
    Counts.insert(G->LIRE_M());
  }
  EXPECT_GT(Counts.size(), 1u);
  // Rounded half to even: 51 x 0.14 x 50 x 0.5 = 178.5.
  Rand(*G, {.NX = 51, .Layered = true, .Prob = 0.14, .Seed = 7});
  EXPECT_EQ(G->LIRE_M(), 178);
}

TEST(GraphRandom, NodeWithoutRoomPassesItsArcsOn) {
  // With this seed node 50 of 51 draws a second arc but has one possible target only.
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  Rand(*G, {.NX = 51, .Layered = true, .Prob = 0.14, .Seed = 24});
  EXPECT_EQ(G->LIRE_M(), 178);
  EXPECT_EQ(G->OutDeg(50), 1);
  ExpectValidArcs(*G, true);
  // The simple graph holds each of the 178 drawn arcs in both directions: 356.
  Rand(*G, {.NX = 51, .Simple = true, .Prob = 0.14, .Seed = 24});
  EXPECT_EQ(G->LIRE_M(), 356);
  EXPECT_TRUE(G->GraphIsSimple(nullptr, nullptr, nullptr));
}

TEST(GraphRandom, SameSeedSameGraph) {
  const TRandArgs Cases[] = {
      {.NX = 30, .Prob = 0.3, .Seed = 5},
      {.NX = 120, .Simple = true, .Prob = 0.04, .Seed = 6},
      {.NX = 40, .NY = 30, .Simple = true, .Prob = 0.2, .Seed = 8},
      {.NX = 20, .NoLoops = false, .Prob = 0.3, .Seed = 9},
  };
  for (const TRandArgs& A : Cases) {
    auto G1 = std::make_unique<T_GRAPHE_LISTE>();
    auto G2 = std::make_unique<T_GRAPHE_LISTE>();
    auto W1 = std::make_unique<TArcCost>();
    auto W2 = std::make_unique<TArcCost>();
    Rand(*G1, A, W1.get());
    // Disturbing the global generator between the two calls shows that RandGraph reseeds from
    // A.Seed rather than continuing the sequence.
    SetRandSeed(999); // a different generator state in between
    RandomU32();
    Rand(*G2, A, W2.get());
    EXPECT_EQ(ListsOf(*G1), ListsOf(*G2));
    EXPECT_EQ(CostsOf(*W1, G1->LIRE_M()), CostsOf(*W2, G2->LIRE_M()));
    EXPECT_GT(G1->LIRE_M(), 0);
    if (A.Simple) {
      EXPECT_TRUE(G1->GraphIsSimple(W1.get(), nullptr, nullptr));
      // In a bipartite graph every arc from the first side leads to a node numbered above NX.
      if (A.NY > 0) {
        for (Node X = 1; X <= A.NX; ++X)
          for (ArcNum K = G1->LIRE_HEAD(X); K < G1->LIRE_HEAD(X + 1); ++K)
            ASSERT_GT(G1->LIRE_SUCC(K), A.NX);
      }
    }
    TRandArgs Other = A;
    Other.Seed += 100;
    // A seed 100 higher must give other lists.
    Rand(*G2, Other);
    EXPECT_NE(ListsOf(*G1), ListsOf(*G2));
  }
}

TEST(GraphRandom, ClockSeeding) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  const int32_t Before = static_cast<int32_t>(std::time(nullptr));
  // The seed argument 1 is passed, but with clock seeding on the stored seed follows the clock.
  G->RandGraph(10, 0, false, true, false, nullptr, 1, 9, 0.5, 1, true);
  const int32_t After = static_cast<int32_t>(std::time(nullptr));
  // The stored seed is the bitwise complement of the time, so ~RandSeed() must lie between the two
  // readings.
  EXPECT_GE(~RandSeed(), Before);
  EXPECT_LE(~RandSeed(), After);
}

TEST(GraphRandom, FullWidthCostInterval) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  auto W = std::make_unique<TArcCost>();
  // The interval spans 2^32 values, more than an int32_t holds; with Prob 1 all 90 arcs of a
  // complete 10-node graph get a cost and both signs should appear.
  Rand(*G, {.CMin = INT32_MIN, .CMax = INT32_MAX, .Prob = 1}, W.get());
  const std::vector<int32_t> Costs = CostsOf(*W, 90);
  EXPECT_LT(*std::min_element(Costs.begin(), Costs.end()), 0);
  EXPECT_GT(*std::max_element(Costs.begin(), Costs.end()), 0);
}

TEST(GraphRandom, Matrices) {
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  // Probability 0 is accepted by RandMatrix and leaves every entry equal to the absent-arc value
  // 0.
  A->RandMatrix(6, 0, false, false, false, 1, 9, 0, 0, 3, false);
  EXPECT_EQ(A->LIRE_NOARC(), 0);
  EXPECT_EQ(A->MatrixArcs(), 0);

  // One draw per entry, row by row, and one cost draw right after each kept entry.
  A->RandMatrix(5, 4, true, true, false, 10, 99, -1, 0.6, 11, false);
  TReference R(11);
  for (Node I = 1; I <= 5; ++I)
    for (Node J = 1; J <= 4; ++J) {
      // The cost is drawn only when the entry is kept, right after its own draw.
      const int32_t Expected = R.Real() < 0.6 ? 10 + R.Below(90) : -1;
      ASSERT_EQ(A->LIRE_A(I, J), Expected) << I << "," << J;
    }

  A->RandMatrix(8, 0, true, true, false, 1, 9, 0, 0.5, 12, false);
  EXPECT_TRUE(A->MatrixIsSimple());
  EXPECT_GT(A->MatrixArcs(), 0);
  // Layered with Prob 1: exactly the entries above the diagonal hold arcs.
  A->RandMatrix(8, 0, false, true, true, 1, 9, 0, 1, 12, false);
  for (Node I = 1; I <= 8; ++I)
    for (Node J = 1; J <= 8; ++J) ASSERT_EQ(A->LIRE_A(I, J) != 0, J > I);
  A->RandMatrix(8, 0, false, true, false, 1, 9, 0, 1, 12, false);
  EXPECT_EQ(A->MatrixArcs(), 56); // the diagonal draws are discarded
}

// A cost matrix has rows and columns 1..1000: a matrix of 1000 nodes is drawn whole.
TEST(GraphRandom, MatrixOfAThousandNodes) {
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  // Loops are allowed and Prob is 1, so every one of the 1000 x 1000 entries holds an arc.
  A->RandMatrix(1000, 0, false, false, false, 1, 9, 0, 1, 13, false);
  EXPECT_EQ(A->LIRE_NX(), 1000);
  EXPECT_EQ(A->MatrixArcs(), 1000 * 1000);
  EXPECT_GE(A->LIRE_A(1000, 1000), 1);
  EXPECT_LE(A->LIRE_A(1000, 1000), 9);
  EXPECT_EQ(Raised([&] { A->RandMatrix(1001, 0, false, false, false, 1, 9, 0, 1, 13, false); }),
            GraphError("RandMatrix: trop de sommets"));
}

TEST(GraphRandom, RoundTripsThroughBothFileFormats) {
  TScratchDir Dir;
  const TRandArgs Cases[] = {
      {.NX = 40, .CMin = 0, .CMax = 4000, .Prob = 0.2, .Seed = 21},
      {.NX = 60, .Simple = true, .CMin = 0, .CMax = 50, .Prob = 0.1, .Seed = 22},
      {.NX = 12, .NY = 9, .Simple = true, .CMin = 1, .CMax = 9, .Prob = 0.4, .Seed = 23},
  };
  TPromptRecorder Quiet;
  for (const TRandArgs& A : Cases) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    auto W = std::make_unique<TArcCost>();
    auto W2 = std::make_unique<TArcCost>();
    Rand(*G, A, W.get());
    // Second costs -W - 1 can never equal the first: 0 becomes -1, 4000 becomes -4001.
    for (ArcNum K = 1; K <= G->LIRE_M(); ++K) (*W2)[K] = -(*W)[K] - 1;
    std::ostringstream F;
    G->WriteGraph(F, W.get(), W2.get(), nullptr, nullptr, "random", 80, 20);
    auto H = std::make_unique<T_GRAPHE_LISTE>();
    auto V = std::make_unique<TArcCost>();
    auto V2 = std::make_unique<TArcCost>();
    // Dir.Write stores the text and returns the path that ReadGraph opens.
    H->ReadGraph(Dir.Write("r.gra", F.str()), V.get(), V2.get(), nullptr);
    EXPECT_EQ(ListsOf(*H), ListsOf(*G));
    EXPECT_EQ(H->LIRE_NY(), A.NY);
    EXPECT_EQ(H->LIRE_SIMPLE(), A.Simple);
    EXPECT_EQ(CostsOf(*V, H->LIRE_M()), CostsOf(*W, G->LIRE_M()));
    EXPECT_EQ(CostsOf(*V2, H->LIRE_M()), CostsOf(*W2, G->LIRE_M()));

    // The same arcs as a matrix, written and read back.
    const PTR_T_GRAPHE_MATRICIEL M = G->UnPack(-1, W.get());
    std::ostringstream FM;
    M->WriteMatrix(FM, "* matrix", 255, 0);
    auto N = std::make_unique<T_GRAPHE_MATRICIEL>();
    N->ReadMatrix(Dir.Write("r.mat", FM.str()));
    EXPECT_EQ(N->LIRE_NOARC(), -1);
    EXPECT_EQ(N->LIRE_SIMPLE(), A.Simple);
    // LastCol bounds the columns, which is NY for the bipartite case.
    for (Node I = 1; I <= M->LIRE_NX(); ++I)
      for (Node J = 1; J <= M->LastCol(); ++J) ASSERT_EQ(N->LIRE_A(I, J), M->LIRE_A(I, J));
  }
}
