// Travelling-salesman heuristics on the cost matrix: nearest neighbour, three insertion
// constructions, and 2-opt descent, simulated annealing and tabu search over 2-opt moves.
// Costs of 32767 or more count as infinite in every selection, and a selection keeps the
// first candidate met; sums run in 64 bits.
#include <algorithm>
#include <array>
#include <vector>

#include "U_GRAPHES.h"
#include "U_GRAPHES_anneal.h"
#include "urandom.h"

namespace pardel {

namespace {
int64_t Arc(const T_GRAPHE_MATRICIEL& G, Node I, Node J) {
  return G.LIRE_A(I, J);
}

// The nearest-neighbour tour from node 1 and its cost. Without a neighbour below 32767 the
// tour goes on to the first free node.
int64_t NearestNeibTour(const T_GRAPHE_MATRICIEL& G, TNodeInfo& Tour) {
  const Node N = G.LIRE_NX();
  std::vector<bool> Used(N + 1, false);
  int64_t Cost = 0;
  Tour[1] = 1;
  for (Node K = 1; K < N; ++K) {
    Node Best = 0, FirstFree = 0;
    int64_t BestCost = NoPath;
    for (Node X = 2; X <= N; ++X) {
      if (Used[X]) continue;
      if (FirstFree == 0) FirstFree = X;
      if (Arc(G, Tour[K], X) < BestCost) {
        Best = X;
        BestCost = Arc(G, Tour[K], X);
      }
    }
    if (Best == 0) Best = FirstFree;
    Used[Best] = true;
    Tour[K + 1] = Best;
    Cost += Arc(G, Tour[K], Best);
  }
  if (N >= 1) Cost += Arc(G, Tour[N], 1);
  Tour[N + 1] = 1;
  return Cost;
}

// The cycle that the insertion constructions grow: Next[x] follows x, 0 outside the cycle.
// Cost is the sum of the insertion costs, that is the tour cost minus A[1, 1].
class TCycle {
public:
  explicit TCycle(const T_GRAPHE_MATRICIEL& G) : G(G), N(G.LIRE_NX()), Next(N + 2, 0) {
    Next[1] = 1;
  }
  Node Order() const { return N; }
  bool Outside(Node X) const { return Next[X] == 0; }
  int64_t InsertCost(Node I, Node Y) const {
    return Arc(G, I, Y) + Arc(G, Y, Next[I]) - Arc(G, I, Next[I]);
  }
  // The cheapest position for Y along the cycle from node 1; node 1 when none is below
  // 32767.
  Node BestPosition(Node Y, int64_t& Best) const {
    Node Pos = 0;
    Best = NoPath;
    Node I = 1;
    do {
      if (InsertCost(I, Y) < Best) {
        Pos = I;
        Best = InsertCost(I, Y);
      }
      I = Next[I];
    } while (I != 1);
    if (Pos == 0) {
      Pos = 1;
      Best = InsertCost(1, Y);
    }
    return Pos;
  }
  void Insert(Node I, Node Y, int64_t C) {
    Next[Y] = Next[I];
    Next[I] = Y;
    Cost += C;
  }
  Node FirstOutside() const {
    for (Node X = 2; X <= N; ++X)
      if (Outside(X)) return X;
    return 0;
  }
  void ToTour(TNodeInfo& Tour) const {
    Tour[1] = 1;
    for (Node K = 1; K <= N; ++K) Tour[K + 1] = Next[Tour[K]];
  }
  int64_t Cost = 0;

private:
  const T_GRAPHE_MATRICIEL& G;
  const Node N;
  std::vector<Node> Next;
};

// Nearest (smallest distance to the cycle) or farthest (largest of the costs to the cycle)
// insertion; each picked node goes to its cheapest position.
int64_t GrowByDistance(const T_GRAPHE_MATRICIEL& G, bool Farthest, TNodeInfo& Tour) {
  TCycle Cycle(G);
  const Node N = Cycle.Order();
  std::vector<int64_t> D(N + 1, 0);
  for (Node X = 2; X <= N; ++X) D[X] = Arc(G, X, 1);
  for (Node Step = 1; Step < N; ++Step) {
    Node Y = 0;
    int64_t Best = Farthest ? 0 : NoPath;
    for (Node X = 2; X <= N; ++X)
      if (Cycle.Outside(X) && (Farthest ? D[X] > Best : D[X] < Best)) {
        Y = X;
        Best = D[X];
      }
    if (Y == 0) Y = Cycle.FirstOutside();
    int64_t C;
    const Node I = Cycle.BestPosition(Y, C);
    Cycle.Insert(I, Y, C);
    for (Node X = 2; X <= N; ++X) {
      if (!Cycle.Outside(X)) continue;
      const int64_t ToY = Arc(G, X, Y);
      if (Farthest ? ToY > D[X] : ToY < D[X]) D[X] = ToY;
    }
  }
  Cycle.ToTour(Tour);
  return Cycle.Cost;
}

// The 2-opt move (i, j): edges (Tour[i], Tour[i+1]) and (Tour[j], Tour[j+1]) become
// (Tour[i], Tour[j]) and (Tour[i+1], Tour[j+1]). Moves have i = 1..n-2 and j = i+2..n, but
// j <= n-1 when i = 1.
Node LastJ(Node I, Node N) {
  return I == 1 ? N - 1 : N;
}

int64_t Gain(const T_GRAPHE_MATRICIEL& G, const TNodeInfo& Tour, Node I, Node J) {
  const Node A = Tour[I], B = Tour[I + 1], C = Tour[J], D = Tour[J + 1];
  return Arc(G, A, C) + Arc(G, B, D) - Arc(G, A, B) - Arc(G, C, D);
}

void ApplyMove(TNodeInfo& Tour, Node I, Node J) {
  for (int L = I + 1, R = J; L < R; ++L, --R) std::swap(Tour[L], Tour[R]);
}

// A 2-opt move drawn at random: i in 1..n-2, then j in its range.
void DrawMove(Node N, Node& I, Node& J) {
  I = static_cast<Node>(1 + Random(N - 2));
  J = static_cast<Node>(I + 2 + Random(I == 1 ? N - I - 2 : N - I - 1));
}

// A tabu entry: the two edges a move creates, each smaller node first, the edge with the
// smaller first node first.
struct TabuMove {
  Node X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const TabuMove&) const = default;
};

class TTabuList {
public:
  static constexpr int Capacity = 51;

  void ResetTabuList(int32_t TabuLen) {
    Len = TabuLen;
    for (int I = 0; I <= Len; ++I) Entries[I] = TabuMove{};
    Pos = 0;
  }
  static TabuMove CodeMove(Node A, Node B, Node C, Node D) {
    TabuMove M{std::min(A, C), std::max(A, C), std::min(B, D), std::max(B, D)};
    if (M.X2 < M.X1) M = {M.X2, M.Y2, M.X1, M.Y1};
    return M;
  }
  bool MoveIsTabu(const TabuMove& M) const {
    for (int I = 1; I <= Len; ++I)
      if (Entries[I] == M) return true;
    return false;
  }
  void StoreMove(const TabuMove& M) {
    if (++Pos > Len) Pos = 1;
    Entries[Pos] = M;
  }

private:
  std::array<TabuMove, Capacity + 1> Entries{};
  int32_t Len = 0;
  int32_t Pos = 0;
};

TabuMove MoveCode(const TNodeInfo& Tour, Node I, Node J) {
  return TTabuList::CodeMove(Tour[I], Tour[I + 1], Tour[J], Tour[J + 1]);
}

void CopyTour(const TNodeInfo& From, TNodeInfo& To, Node N) {
  std::copy(From.begin() + 1, From.begin() + N + 2, To.begin() + 1);
}
} // namespace

void T_GRAPHE_MATRICIEL::CheckTourRoom(const std::string& Routine) const {
  // A tour takes positions 1..NX+1 of a TNodeInfo, whose last index is MaxNode.
  if (LIRE_NX() >= MaxNode) Error(Routine + ": trop de sommets pour une tournee");
}

void T_GRAPHE_MATRICIEL::NearestNeib(TNodeInfo& Tour, int32_t& Cost) const {
  CheckTourRoom("NearestNeib");
  Cost = Fit32(NearestNeibTour(*this, Tour), "NearestNeib");
}

void T_GRAPHE_MATRICIEL::NearestIns(TNodeInfo& Tour, int32_t& Cost) const {
  CheckTourRoom("NearestIns");
  Cost = Fit32(GrowByDistance(*this, false, Tour), "NearestIns");
}

void T_GRAPHE_MATRICIEL::FarthestIns(TNodeInfo& Tour, int32_t& Cost) const {
  CheckTourRoom("FarthestIns");
  Cost = Fit32(GrowByDistance(*this, true, Tour), "FarthestIns");
}

void T_GRAPHE_MATRICIEL::BestIns(TNodeInfo& Tour, int32_t& Cost) const {
  CheckTourRoom("BestIns");
  TCycle Cycle(*this);
  const Node N = Cycle.Order();
  for (Node Step = 1; Step < N; ++Step) {
    Node BestX = 0, BestI = 0;
    int64_t Best = NoPath;
    for (Node X = 2; X <= N; ++X) {
      if (!Cycle.Outside(X)) continue;
      int64_t C;
      const Node I = Cycle.BestPosition(X, C);
      if (C < Best) {
        BestX = X;
        BestI = I;
        Best = C;
      }
    }
    if (BestX == 0) {
      BestX = Cycle.FirstOutside();
      BestI = 1;
      Best = Cycle.InsertCost(1, BestX);
    }
    Cycle.Insert(BestI, BestX, Best);
  }
  Cycle.ToTour(Tour);
  Cost = Fit32(Cycle.Cost, "BestIns");
}

void T_GRAPHE_MATRICIEL::TwoOpt(TNodeInfo& Tour, int32_t& Cost) const {
  if (!LIRE_SIMPLE()) Error("TwoOpt: graphe orienté");
  CheckTourRoom("TwoOpt");
  const Node N = LIRE_NX();
  int64_t Total = NearestNeibTour(*this, Tour);
  for (;;) {
    Node BestI = 0, BestJ = 0;
    int64_t Best = 0;
    for (Node I = 1; I + 2 <= N; ++I)
      for (Node J = I + 2; J <= LastJ(I, N); ++J)
        if (Gain(*this, Tour, I, J) < Best) {
          Best = Gain(*this, Tour, I, J);
          BestI = I;
          BestJ = J;
        }
    if (BestI == 0) break;
    ApplyMove(Tour, BestI, BestJ);
    Total += Best;
  }
  Cost = Fit32(Total, "TwoOpt");
}

void T_GRAPHE_MATRICIEL::SimAn(uint8_t NbSteps, int32_t Seed, double T0, double Alpha, double Tmin,
                               bool UseClock, TNodeInfo& Tour, int32_t& Cost, int32_t& Iter) const {
  if (!LIRE_SIMPLE()) Error("SimAn: graphe oriente");
  CheckTourRoom("SimAn");
  CheckCooling(*this, "SimAn", Alpha, Tmin);
  SeedGraphRandom(Seed, UseClock);
  const Node N = LIRE_NX();
  for (Node K = 1; K <= N; ++K) Tour[K] = K;
  Tour[N + 1] = 1;
  int64_t Total = 0;
  for (Node K = 1; K <= N; ++K) Total += Arc(*this, Tour[K], Tour[K + 1]);
  TNodeInfo Best = Tour;
  int64_t BestTotal = Total;
  Iter = 0;
  // Below four nodes there is no move to draw: the start tour is the only one.
  Anneal(
      N < 4 ? 0 : NbSteps, T0, Alpha, Tmin, [](int32_t, double) {},
      [&](double Temp) {
        ++Iter;
        Node I, J;
        DrawMove(N, I, J);
        const int64_t G = Gain(*this, Tour, I, J);
        if (G > 0 && !AcceptWorse(static_cast<double>(G), Temp)) return;
        ApplyMove(Tour, I, J);
        Total += G;
        if (Total < BestTotal) {
          CopyTour(Tour, Best, N);
          BestTotal = Total;
        }
      });
  CopyTour(Best, Tour, N);
  Cost = Fit32(BestTotal, "SimAn");
}

void T_GRAPHE_MATRICIEL::Tabu(int32_t TabuLen, int32_t MaxIter, int32_t MaxNoImprove,
                              TNodeInfo& Tour, int32_t& Cost, int32_t& Iter) const {
  if (!LIRE_SIMPLE()) Error("Tabu: graphe oriente");
  CheckTourRoom("Tabu");
  if (TabuLen > TTabuList::Capacity) Error("Tabu: liste taboue trop longue");
  // With neither limit the search need not end.
  if (MaxIter < 1 && MaxNoImprove < 1) Error("Tabu: MaxIter et MaxNoImprove inferieurs a 1");
  const Node N = LIRE_NX();
  int64_t Total = NearestNeibTour(*this, Tour);
  TNodeInfo Best = Tour;
  int64_t BestTotal = Total;
  Iter = 0;
  int32_t NoImprove = 0;
  TTabuList List;
  List.ResetTabuList(TabuLen);
  for (;;) {
    Node BestI = 0, BestJ = 0;
    int64_t Chosen = NoPath;
    for (Node I = 1; I + 2 <= N; ++I)
      for (Node J = I + 2; J <= LastJ(I, N); ++J)
        if (!List.MoveIsTabu(MoveCode(Tour, I, J)) && Gain(*this, Tour, I, J) < Chosen) {
          Chosen = Gain(*this, Tour, I, J);
          BestI = I;
          BestJ = J;
        }
    if (BestI == 0) break;
    ++Iter;
    List.StoreMove(MoveCode(Tour, BestI, BestJ));
    ApplyMove(Tour, BestI, BestJ);
    Total += Chosen;
    if (Total < BestTotal) {
      CopyTour(Tour, Best, N);
      BestTotal = Total;
      NoImprove = 0;
    } else {
      ++NoImprove;
    }
    if (Iter == MaxIter || NoImprove == MaxNoImprove) break;
  }
  CopyTour(Best, Tour, N);
  Cost = Fit32(BestTotal, "Tabu");
}

} // namespace pardel
