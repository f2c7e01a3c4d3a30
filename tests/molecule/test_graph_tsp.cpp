#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GraphAlgoTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

using TConstruction = void (T_GRAPHE_MATRICIEL::*)(TNodeInfo&, int32_t&) const;

const struct {
  const char* Name;
  TConstruction Run;
  bool Insertion; // the insertion costs leave A[1, 1] out
} Constructions[] = {
    {"NearestNeib", &T_GRAPHE_MATRICIEL::NearestNeib, false},
    {"NearestIns", &T_GRAPHE_MATRICIEL::NearestIns, true},
    {"FarthestIns", &T_GRAPHE_MATRICIEL::FarthestIns, true},
    {"BestIns", &T_GRAPHE_MATRICIEL::BestIns, true},
    {"TwoOpt", &T_GRAPHE_MATRICIEL::TwoOpt, false},
};

// The cost of Tour after checking that it visits every node once from node 1 back to 1.
int64_t TourCost(const T_GRAPHE_MATRICIEL& G, const TNodeInfo& Tour) {
  const Node N = G.LIRE_NX();
  EXPECT_EQ(Tour[1], 1);
  EXPECT_EQ(Tour[N + 1], 1);
  std::vector<int> Seen(N + 1, 0);
  int64_t Cost = 0;
  for (Node K = 1; K <= N; ++K) {
    EXPECT_TRUE(Tour[K] >= 1 && Tour[K] <= N && ++Seen[Tour[K]] == 1) << "position " << K;
    if (Tour[K] >= 1 && Tour[K] <= N) Cost += G.LIRE_A(Tour[K], Tour[K + 1]);
  }
  return Cost;
}

// Points on a line at the given places; costs are their distances.
std::unique_ptr<T_GRAPHE_MATRICIEL> LineMatrix(const std::vector<int>& At) {
  std::vector<std::vector<int32_t>> Rows;
  for (int P : At) {
    Rows.emplace_back();
    for (int Q : At) Rows.back().push_back(std::abs(P - Q));
  }
  return MatrixOf(Rows);
}

// Sides 1 and diagonals 2.
std::unique_ptr<T_GRAPHE_MATRICIEL> Square() {
  return MatrixOf({{0, 1, 2, 1}, {1, 0, 1, 2}, {2, 1, 0, 1}, {1, 2, 1, 0}});
}

std::unique_ptr<T_GRAPHE_MATRICIEL> RandomSymmetric(Node N, int32_t Seed) {
  auto G = std::make_unique<T_GRAPHE_MATRICIEL>();
  G->RandMatrix(N, 0, true, true, false, 1, 100, 0, 1.0, Seed, false);
  return G;
}

struct TSearch {
  TNodeInfo Tour{};
  int32_t Cost = 0;
  int32_t Iter = -1;
};

TSearch RunSimAn(const T_GRAPHE_MATRICIEL& G, uint8_t Steps, int32_t Seed, double T0 = 100,
                 double Alpha = 0.9, double Tmin = 0.5) {
  TSearch S;
  G.SimAn(Steps, Seed, T0, Alpha, Tmin, false, S.Tour, S.Cost, S.Iter);
  return S;
}

TSearch RunTabu(const T_GRAPHE_MATRICIEL& G, int32_t TabuLen, int32_t MaxIter,
                int32_t MaxNoImprove) {
  TSearch S;
  G.Tabu(TabuLen, MaxIter, MaxNoImprove, S.Tour, S.Cost, S.Iter);
  return S;
}

std::vector<Node> TourOf(const TNodeInfo& Tour, Node N) {
  return Entries(Tour, N + 1);
}

} // namespace

TEST(GraphTsp, ConstructionsOnPointsOfALine) {
  // Nodes at 0, 10, 3, 7 and 1: every tour costs at least 20.
  auto G = LineMatrix({0, 10, 3, 7, 1});
  const struct {
    TConstruction Run;
    std::vector<Node> Tour;
  } Cases[] = {
      {&T_GRAPHE_MATRICIEL::NearestNeib, {1, 5, 3, 4, 2, 1}},
      // Ties between positions keep the first one along the cycle from node 1.
      {&T_GRAPHE_MATRICIEL::NearestIns, {1, 2, 4, 3, 5, 1}},
      {&T_GRAPHE_MATRICIEL::FarthestIns, {1, 5, 3, 4, 2, 1}},
      {&T_GRAPHE_MATRICIEL::BestIns, {1, 2, 4, 3, 5, 1}},
      {&T_GRAPHE_MATRICIEL::TwoOpt, {1, 5, 3, 4, 2, 1}},
  };
  for (const auto& C : Cases) {
    TNodeInfo Tour{};
    int32_t Cost = 0;
    (G.get()->*C.Run)(Tour, Cost);
    EXPECT_EQ(TourOf(Tour, 5), C.Tour);
    EXPECT_EQ(Cost, 20);
  }
}

TEST(GraphTsp, SmallAndFlatMatrices) {
  TNodeInfo Tour{};
  int32_t Cost = 0;
  // The square: nearest neighbour goes round it, and 2-opt finds no better tour.
  auto Sq = Square();
  Sq->NearestNeib(Tour, Cost);
  EXPECT_EQ(TourOf(Tour, 4), (std::vector<Node>{1, 2, 3, 4, 1}));
  EXPECT_EQ(Cost, 4);
  Sq->TwoOpt(Tour, Cost);
  EXPECT_EQ(TourOf(Tour, 4), (std::vector<Node>{1, 2, 3, 4, 1}));
  EXPECT_EQ(Cost, 4);

  // Equal costs everywhere: nearest neighbour visits the nodes in increasing order.
  auto Flat = MatrixOf(
      {{0, 5, 5, 5, 5}, {5, 0, 5, 5, 5}, {5, 5, 0, 5, 5}, {5, 5, 5, 0, 5}, {5, 5, 5, 5, 0}});
  Flat->NearestNeib(Tour, Cost);
  EXPECT_EQ(TourOf(Tour, 5), (std::vector<Node>{1, 2, 3, 4, 5, 1}));

  // Three nodes: every routine gives a tour of the three; no 2-opt move exists.
  auto Three = MatrixOf({{0, 2, 9}, {2, 0, 4}, {9, 4, 0}});
  for (const auto& C : Constructions) {
    (Three.get()->*C.Run)(Tour, Cost);
    EXPECT_EQ(Cost, TourCost(*Three, Tour)) << C.Name;
  }
  const TSearch T = RunTabu(*Three, 5, 10, 10);
  EXPECT_EQ(T.Iter, 0);
  EXPECT_EQ(T.Cost, 15);

  // The insertion costs leave out A[1, 1].
  auto Loop = MatrixOf({{7, 2, 9}, {2, 0, 4}, {9, 4, 0}});
  Loop->NearestIns(Tour, Cost);
  EXPECT_EQ(Cost, TourCost(*Loop, Tour) - 7);
}

TEST(GraphTsp, SelectionsWithoutACandidateBelow32767TakeTheFirstFreeNode) {
  // Off the diagonal every cost is at least 32767, or every distance is 0 for the farthest.
  const auto Blocked = MatrixOf({{0, 40000, 32767, 40000, 50000},
                                 {40000, 0, 40000, 32767, 40000},
                                 {32767, 40000, 0, 40000, 40000},
                                 {40000, 32767, 40000, 0, 40000},
                                 {50000, 40000, 40000, 40000, 0}});
  const auto Zero = MatrixOf({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  for (const auto* G : {Blocked.get(), Zero.get()})
    for (const auto& C : Constructions) {
      TNodeInfo Tour{};
      int32_t Cost = 0;
      (G->*C.Run)(Tour, Cost);
      EXPECT_EQ(Cost, TourCost(*G, Tour)) << C.Name;
    }
  TNodeInfo Tour{};
  int32_t Cost = 0;
  Blocked->NearestNeib(Tour, Cost);
  EXPECT_EQ(TourOf(Tour, 5), (std::vector<Node>{1, 2, 3, 4, 5, 1}));
}

TEST(GraphTsp, Refusals) {
  auto Directed = Square();
  Directed->ECRIRE_SIMPLE(false);
  auto Sq = Square();
  const int32_t Big = std::numeric_limits<int32_t>::max();
  auto Huge = MatrixOf({{0, Big, Big}, {Big, 0, Big}, {Big, Big, 0}});
  // A tour of every node of a full-size matrix would end one position past the tour array.
  auto Full = RandomSymmetric(MaxNode, 5);
  TSearch S;
  const struct {
    std::function<void()> Call;
    std::string Message;
  } Cases[] = {
      {[&] { Directed->TwoOpt(S.Tour, S.Cost); }, "TwoOpt: graphe orienté"},
      {[&] { S = RunSimAn(*Directed, 1, 1); }, "SimAn: graphe oriente"},
      {[&] { S = RunTabu(*Directed, 5, 10, 10); }, "Tabu: graphe oriente"},
      {[&] { S = RunTabu(*Sq, 52, 10, 10); }, "Tabu: liste taboue trop longue"},
      // Parameters with which a search would never end.
      {[&] { S = RunTabu(*Sq, 5, 0, 0); }, "Tabu: MaxIter et MaxNoImprove inferieurs a 1"},
      {[&] { S = RunSimAn(*Sq, 1, 1, 10, 1.0, 1); }, "SimAn: Alpha doit etre inferieur a 1"},
      {[&] { S = RunSimAn(*Sq, 1, 1, 10, 0.5, 0); }, "SimAn: Tmin doit etre positif"},
      // A sum beyond 32 bits is refused instead of wrapping.
      {[&] { Huge->NearestNeib(S.Tour, S.Cost); }, "NearestNeib: debordement d'entier"},
      {[&] { Huge->BestIns(S.Tour, S.Cost); }, "BestIns: debordement d'entier"},
      {[&] { Full->NearestNeib(S.Tour, S.Cost); }, "NearestNeib: trop de sommets pour une tournee"},
      {[&] { Full->NearestIns(S.Tour, S.Cost); }, "NearestIns: trop de sommets pour une tournee"},
      {[&] { Full->FarthestIns(S.Tour, S.Cost); }, "FarthestIns: trop de sommets pour une tournee"},
      {[&] { Full->BestIns(S.Tour, S.Cost); }, "BestIns: trop de sommets pour une tournee"},
      {[&] { Full->TwoOpt(S.Tour, S.Cost); }, "TwoOpt: trop de sommets pour une tournee"},
      {[&] { S = RunSimAn(*Full, 1, 1); }, "SimAn: trop de sommets pour une tournee"},
      {[&] { S = RunTabu(*Full, 5, 10, 10); }, "Tabu: trop de sommets pour une tournee"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Raised(C.Call), GraphError(C.Message));

  // One node fewer leaves room for the closing position.
  auto Largest = RandomSymmetric(MaxNode - 1, 5);
  Largest->NearestNeib(S.Tour, S.Cost);
  EXPECT_EQ(S.Tour[1], 1);
  EXPECT_EQ(S.Tour[MaxNode], 1);
}

TEST(GraphTsp, SimulatedAnnealingSteps) {
  auto G = RandomSymmetric(12, 5);
  // Temperatures 8, 4, 2, 1 in the first step and 4, 2, 1 in the second.
  EXPECT_EQ(RunSimAn(*G, 2, 3, 8, 0.5, 1).Iter, 7);
  EXPECT_EQ(RunSimAn(*G, 0, 3).Iter, 0);
  // The same seed gives the same search; the best tour is never worse than the start.
  const TSearch A = RunSimAn(*G, 20, 77), B = RunSimAn(*G, 20, 77);
  EXPECT_EQ(TourOf(A.Tour, 12), TourOf(B.Tour, 12));
  EXPECT_EQ(A.Cost, B.Cost);
  EXPECT_EQ(A.Iter, B.Iter);
  EXPECT_EQ(A.Cost, TourCost(*G, A.Tour));
  TNodeInfo Start{};
  for (Node K = 1; K <= 12; ++K) Start[K] = K;
  Start[13] = 1;
  EXPECT_LE(A.Cost, TourCost(*G, Start));
  // Below four nodes there is no move: the start tour comes back without iterations.
  auto Three = MatrixOf({{0, 2, 9}, {2, 0, 4}, {9, 4, 0}});
  const TSearch C = RunSimAn(*Three, 5, 1);
  EXPECT_EQ(TourOf(C.Tour, 3), (std::vector<Node>{1, 2, 3, 1}));
  EXPECT_EQ(C.Cost, 15);
  EXPECT_EQ(C.Iter, 0);
}

TEST(GraphTsp, TabuListAndLimits) {
  // On the square every move worsens the tour or undoes the last one; a list of two entries
  // forbids both moves of the third iteration.
  auto Sq = Square();
  const struct {
    int32_t TabuLen, MaxIter, MaxNoImprove, Iter;
  } Cases[] = {
      {0, 100, 100, 100}, {1, 100, 100, 100}, {2, 100, 100, 2}, {51, 100, 100, 2},
      {0, 1, 100, 1},     {0, 100, 5, 5},     {-3, 9, 0, 9},
  };
  for (const auto& C : Cases) {
    const TSearch T = RunTabu(*Sq, C.TabuLen, C.MaxIter, C.MaxNoImprove);
    EXPECT_EQ(T.Iter, C.Iter) << "TabuLen " << C.TabuLen;
    EXPECT_EQ(TourOf(T.Tour, 4), (std::vector<Node>{1, 2, 3, 4, 1}));
    EXPECT_EQ(T.Cost, 4);
  }
}

TEST(GraphTsp, RandomMatricesGiveValidToursAndLocalOptima) {
  for (int32_t Seed = 1; Seed <= 25; ++Seed) {
    const Node N = static_cast<Node>(4 + Seed % 17);
    auto G = RandomSymmetric(N, Seed);
    int32_t Nearest = 0;
    for (const auto& C : Constructions) {
      TNodeInfo Tour{};
      int32_t Cost = 0;
      (G.get()->*C.Run)(Tour, Cost);
      EXPECT_EQ(Cost, TourCost(*G, Tour) - (C.Insertion ? G->LIRE_A(1, 1) : 0))
          << C.Name << ", seed " << Seed;
      if (C.Run == &T_GRAPHE_MATRICIEL::NearestNeib) Nearest = Cost;
      if (C.Run != &T_GRAPHE_MATRICIEL::TwoOpt) continue;
      EXPECT_LE(Cost, Nearest);
      // No 2-opt move of the range improves the result.
      for (Node I = 1; I + 2 <= N; ++I)
        for (Node J = I + 2; J <= (I == 1 ? N - 1 : N); ++J)
          EXPECT_GE(G->LIRE_A(Tour[I], Tour[J]) + G->LIRE_A(Tour[I + 1], Tour[J + 1]) -
                        G->LIRE_A(Tour[I], Tour[I + 1]) - G->LIRE_A(Tour[J], Tour[J + 1]),
                    0);
    }
    const TSearch T = RunTabu(*G, 7, 50, 20);
    EXPECT_EQ(T.Cost, TourCost(*G, T.Tour));
    EXPECT_LE(T.Cost, Nearest);
    const TSearch S = RunSimAn(*G, 5, Seed);
    EXPECT_EQ(S.Cost, TourCost(*G, S.Tour));
  }
}
