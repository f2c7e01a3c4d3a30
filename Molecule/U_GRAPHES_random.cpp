// Random test graphs and cost matrices. Every draw comes from the process-wide generator in
// a fixed order, so a seed reproduces the graph.
#include <cmath>
#include <vector>

#include "U_GRAPHES.h"
#include "U_GRAPHES_anneal.h"
#include "urandom.h"

namespace pardel {

namespace {
// Which arcs (x, y) are candidates.
enum class TKind {
  Bipartite, // x of the first side, y of the second
  Upward,    // x < y: undirected or layered
  NoLoops,   // x <> y
  Loops      // every pair
};

TKind KindOf(Node NY, bool Simple, bool NoLoops, bool Layered) {
  if (NY > 0) return TKind::Bipartite;
  if (Simple || Layered) return TKind::Upward;
  return NoLoops ? TKind::NoLoops : TKind::Loops;
}

// A cost uniform in CMin..CMax; the width of the interval may exceed 32 bits.
int32_t DrawCost(int32_t CMin, int32_t CMax) {
  const uint64_t Range = static_cast<uint64_t>(static_cast<int64_t>(CMax) - CMin + 1);
  return static_cast<int32_t>(CMin + static_cast<int64_t>((RandomU32() * Range) >> 32));
}

struct TRandomTexts {
  const char* Bipartite;
  const char* LayeredSimple;
  const char* LayeredLoops;
  const char* SimpleLoops;
  const char* Probability;
  const char* Interval;
  const char* Nodes;
};

const TRandomTexts GraphTexts = {"RandGraph: graphe biparti mais oriente",
                                 "RandGraph: graphe en couches mais non orienté",
                                 "RandGraph: graphe en couches avec boucles permises",
                                 "RandGraph: graphe simple avec boucles permises",
                                 "RandGraph: probabilité invalide",
                                 "RandGraph: intervalle [CMin,CMax] invalide",
                                 "RandGraph: trop de sommets"};

const TRandomTexts MatrixTexts = {"RandMatrix: graphe biparti mais oriente",
                                  "RandMatrix: graphe en couches mais non oriente",
                                  "RandMatrix: graphe en couches avec boucles permises",
                                  "RandMatrix: graphe simple avec boucles permises",
                                  "RandMatrix: probabilite invalide",
                                  "RandMatrix: intervalle [CMin,CMax] invalide",
                                  "RandMatrix: trop de sommets"};

void CheckFlags(const T_GRAPHE& G, const TRandomTexts& T, Node NY, bool Simple, bool NoLoops,
                bool Layered) {
  if (NY > 0 && !Simple) G.Error(T.Bipartite);
  if (Layered && Simple) G.Error(T.LayeredSimple);
  if (Layered && !NoLoops) G.Error(T.LayeredLoops);
  if (Simple && !NoLoops) G.Error(T.SimpleLoops);
}

// Capacity is the most nodes the graph holds: a list graph keeps Head[n + 1] within the index
// range, so 999; a cost matrix has rows and columns 1..1000, so 1000.
void CheckRequest(const T_GRAPHE& G, const TRandomTexts& T, int32_t CMin, int32_t CMax, Node NX,
                  Node NY, int Capacity) {
  if (CMin > CMax) G.Error(T.Interval);
  if (NX + NY > Capacity) G.Error(T.Nodes);
}

void AddArc(T_GRAPHE_LISTE& G, Node Y) {
  if (G.LIRE_M() == GraphMaxArcs) G.Error("RandGraph: trop d'arcs");
  G.ECRIRE_M(G.LIRE_M() + 1);
  G.ECRIRE_SUCC(G.LIRE_M(), Y);
}

// One draw for each candidate pair, in node order.
void DrawPairs(T_GRAPHE_LISTE& G, TKind Kind, double Prob) {
  const Node NX = G.LIRE_NX();
  for (Node X = 1; X <= NX; ++X) {
    G.ECRIRE_HEAD(X, G.LIRE_M() + 1);
    const Node First = Kind == TKind::Bipartite ? NX + 1 : Kind == TKind::Upward ? X + 1 : 1;
    const Node Last = Kind == TKind::Bipartite ? G.GraphOrder() : NX;
    for (Node Y = First; Y <= Last; ++Y) {
      if (Kind == TKind::NoLoops && Y == X) continue;
      if (RandomReal() < Prob) AddArc(G, Y);
    }
  }
  for (Node X = NX + 1; X <= G.GraphOrder() + 1; ++X) G.ECRIRE_HEAD(X, G.LIRE_M() + 1);
}

// Number of distinct targets that node X may have.
int32_t Room(const T_GRAPHE_LISTE& G, TKind Kind, Node X) {
  switch (Kind) {
  case TKind::Bipartite:
    return G.LIRE_NY();
  case TKind::Upward:
    return G.LIRE_NX() - X;
  case TKind::NoLoops:
    return G.LIRE_NX() - 1;
  case TKind::Loops:
    break;
  }
  return G.LIRE_NX();
}

// The X with S[X-1] <= R < S[X].
Node Bisect(const T_GRAPHE& G, const std::vector<double>& S, double R) {
  int Low = 1, High = static_cast<int>(S.size()) - 1;
  while (Low <= High) {
    const int Mid = (Low + High) / 2;
    if (S[Mid - 1] > R)
      High = Mid - 1;
    else if (S[Mid] <= R)
      Low = Mid + 1;
    else
      return static_cast<Node>(Mid);
  }
  G.Error("RandGraph: recherche dichotomique");
}

// Out-degrees drawn in proportion to the expected ones. A node without room left passes
// its arc on to the next node that has room, so that every node can draw distinct targets.
std::vector<int32_t> DrawDegrees(const T_GRAPHE_LISTE& G, TKind Kind, double Prob) {
  const Node NX = G.LIRE_NX();
  std::vector<double> S(NX + 1, 0.0);
  for (Node X = 1; X <= NX; ++X) S[X] = S[X - 1] + Room(G, Kind, X) * Prob;
  std::vector<int32_t> Degree(NX + 1, 0);
  for (ArcNum K = 1; K <= G.LIRE_M(); ++K) {
    Node X = Bisect(G, S, RandomReal() * S[NX]);
    for (Node Tried = 1; Degree[X] == Room(G, Kind, X); ++Tried) {
      if (Tried == NX) G.Error("RandGraph: trop d'arcs");
      X = static_cast<Node>(X % NX + 1);
    }
    ++Degree[X];
  }
  return Degree;
}

Node DrawTarget(const T_GRAPHE_LISTE& G, TKind Kind, Node X) {
  switch (Kind) {
  case TKind::Bipartite:
    return static_cast<Node>(G.LIRE_NX() + 1 + Random(G.LIRE_NY()));
  case TKind::Upward:
    return static_cast<Node>(X + 1 + Random(G.LIRE_NX() - X));
  case TKind::Loops:
    return static_cast<Node>(1 + Random(G.LIRE_NX()));
  case TKind::NoLoops:
    break;
  }
  const Node Y = static_cast<Node>(1 + Random(G.LIRE_NX() - 1));
  return Y >= X ? Y + 1 : Y;
}

// The expected number of arcs, rounded half to even.
ArcNum ExpectedArcs(const T_GRAPHE_LISTE& G, TKind Kind, double Prob) {
  const double NX = G.LIRE_NX();
  double E = 0;
  switch (Kind) {
  case TKind::Bipartite:
    E = NX * Prob * G.LIRE_NY();
    break;
  case TKind::Upward:
    E = NX * Prob * (NX - 1) * 0.5;
    break;
  case TKind::NoLoops:
    E = NX * Prob * (NX - 1);
    break;
  case TKind::Loops:
    E = NX * Prob * NX;
    break;
  }
  return static_cast<ArcNum>(std::nearbyint(E));
}

// Draws the degrees, then each node's distinct targets; a node's arcs stand in the reverse
// order of their drawing.
void DrawArcCount(T_GRAPHE_LISTE& G, TKind Kind, double Prob) {
  const ArcNum M = ExpectedArcs(G, Kind, Prob);
  if (M > GraphMaxArcs) G.Error("RandGraph: trop d'arcs");
  G.ECRIRE_M(M);
  const std::vector<int32_t> Degree = DrawDegrees(G, Kind, Prob);
  ArcNum Sum = 1;
  for (Node X = 1; X <= G.GraphOrder(); ++X) {
    if (X <= G.LIRE_NX()) Sum += Degree[X];
    G.ECRIRE_HEAD(X, Sum);
  }
  G.ECRIRE_HEAD(G.GraphOrder() + 1, M + 1);
  for (Node X = 1; X <= G.LIRE_NX(); ++X) {
    const ArcNum End = G.LIRE_HEAD(X);
    for (int32_t D = 0; D < Degree[X]; ++D) {
      Node Y;
      auto Drawn = [&] {
        for (ArcNum K = G.LIRE_HEAD(X); K < End; ++K)
          if (G.LIRE_SUCC(K) == Y) return true;
        return false;
      };
      do Y = DrawTarget(G, Kind, X);
      while (Drawn());
      G.ECRIRE_HEAD(X, G.LIRE_HEAD(X) - 1);
      G.ECRIRE_SUCC(G.LIRE_HEAD(X), Y);
    }
  }
}
} // namespace

void T_GRAPHE_LISTE::RandGraph(Node NX, Node NY, bool Simple, bool NoLoops, bool Layered,
                               PTArcCost W, int32_t CMin, int32_t CMax, double Prob, int32_t Seed,
                               bool UseClock) {
  CheckFlags(*this, GraphTexts, NY, Simple, NoLoops, Layered);
  if (Prob <= 0 || Prob > 1) Error(GraphTexts.Probability);
  CheckRequest(*this, GraphTexts, CMin, CMax, NX, NY, GraphMaxNodes);
  SeedGraphRandom(Seed, UseClock);
  ECRIRE_NX(NX);
  ECRIRE_NY(NY);
  ECRIRE_SIMPLE(Simple);
  ECRIRE_M(0);
  const TKind Kind = KindOf(NY, Simple, NoLoops, Layered);
  const Node Nt = NY > 0 ? NY : NX;
  if (NX + NY > 50 && Prob * Nt <= std::sqrt(static_cast<double>(Nt)))
    DrawArcCount(*this, Kind, Prob);
  else
    DrawPairs(*this, Kind, Prob);
  if (W != nullptr)
    for (ArcNum K = 1; K <= LIRE_M(); ++K) (*W)[K] = DrawCost(CMin, CMax);
  if (Simple) MakeGraphSimple(W, nullptr, nullptr);
}

void T_GRAPHE_MATRICIEL::RandMatrix(Node NX, Node NY, bool Simple, bool NoLoops, bool Layered,
                                    int32_t CMin, int32_t CMax, int32_t RNoArc, double Prob,
                                    int32_t Seed, bool UseClock) {
  CheckFlags(*this, MatrixTexts, NY, Simple, NoLoops, Layered);
  if (CMin <= RNoArc && RNoArc <= CMax) Error("RandMatrix: RNoArc dans [CMin,CMax]");
  if (Prob < 0 || Prob > 1) Error(MatrixTexts.Probability);
  CheckRequest(*this, MatrixTexts, CMin, CMax, NX, NY, MaxNode);
  SeedGraphRandom(Seed, UseClock);
  ECRIRE_NX(NX);
  ECRIRE_NY(NY);
  ECRIRE_SIMPLE(Simple);
  ECRIRE_NOARC(RNoArc);
  for (Node I = 1; I <= NX; ++I)
    for (Node J = 1; J <= LastCol(); ++J) ECRIRE_A(I, J, RNoArc);
  const bool Upper = NY == 0 && (Simple || Layered);
  for (Node I = 1; I <= NX; ++I)
    for (Node J = Upper ? I + 1 : 1; J <= LastCol(); ++J)
      if (RandomReal() < Prob) ECRIRE_A(I, J, DrawCost(CMin, CMax));
  if (Upper && Simple)
    for (Node I = 2; I <= NX; ++I)
      for (Node J = 1; J < I; ++J) ECRIRE_A(I, J, LIRE_A(J, I));
  if (NoLoops && NY == 0)
    for (Node I = 1; I <= NX; ++I) ECRIRE_A(I, I, RNoArc);
}

} // namespace pardel
