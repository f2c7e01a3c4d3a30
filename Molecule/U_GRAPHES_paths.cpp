// Shortest paths from one source (label setting and label correcting), all pairs, and
// longest paths in a layered graph. Labels start at 32767 and change only on a strict
// improvement, so a length of 32767 or more is never recorded.
#include <algorithm>
#include <memory>
#include <vector>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
constexpr int32_t BucketMask = T_BuckSpace::BucketCount - 1;

// True when giving Y the predecessor X would close a circuit of the tree P rooted at S:
// Y is X itself or one of its ancestors. P holds no circuit before, so the walk ends.
bool ClosesCircuit(const TNodeInfo& P, Node S, Node X, Node Y) {
  for (Node Z = X;; Z = P[Z]) {
    if (Z == Y) return true;
    if (Z == S || Z == 0) return false;
  }
}

// A target of 0 stands for none: the search runs to its end.
void CheckTarget(const T_GRAPHE& G, Node T, const char* Routine) {
  if (T != 0) G.CheckNode(T, Routine);
}
} // namespace

int64_t SimplePathFloor(const T_GRAPHE_LISTE& G, const TArcCost& W) {
  G.CheckGraph("SimplePathFloor");
  int32_t Cheapest = 0;
  for (ArcNum K = 1; K <= G.LIRE_M(); ++K) Cheapest = std::min(Cheapest, W[K]);
  return static_cast<int64_t>(std::max(G.GraphOrder() - 1, 0)) * Cheapest;
}

void T_GRAPHE_LISTE::DijHeap(const TArcCost& W, Node S, Node T, TNodeCost& V, TNodeInfo& P,
                             int32_t Lim) const {
  CheckGraph("DijHeap");
  CheckNode(S, "DijHeap");
  CheckTarget(*this, T, "DijHeap");
  const int64_t Floor = SimplePathFloor(*this, W);
  T_Heap Heap;
  InitLabels(S, V, P);
  Heap.HeapInsert(V, S);
  while (!Heap.HeapIsEmpty()) {
    Node X;
    Heap.HeapMin(V, X);
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      const int64_t D = LabelSum(V[X], W[K]);
      if (D >= V[Y] || D > Lim) continue;
      if (D < Floor) Error("DijHeap: circuit de cout negatif");
      V[Y] = LabelOf(D);
      P[Y] = X;
      if (Heap.InHeap(Y))
        Heap.MoveUp(V, Y);
      else
        Heap.HeapInsert(V, Y);
    }
    if (X == T) break;
  }
}

void T_GRAPHE_LISTE::DijHeapFrom(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P) const {
  CheckGraph("DijHeapFrom");
  CheckNode(S, "DijHeapFrom");
  const auto Copy = std::make_unique<TArcCost>(W);
  DijHeap(*Copy, S, 0, V, P, 20);
}

void T_GRAPHE_LISTE::Dijkstra(const TArcCost& W, Node S, Node T, TNodeCost& V, TNodeInfo& P) const {
  CheckGraph("Dijkstra");
  CheckNode(S, "Dijkstra");
  CheckTarget(*this, T, "Dijkstra");
  InitLabels(S, V, P);
  TNodeBool Free{};
  for (Node X = 1; X <= GraphOrder(); ++X) Free[X] = true;
  for (;;) {
    Node X = 0;
    int32_t Best = NoPath;
    for (Node Y = 1; Y <= GraphOrder(); ++Y)
      if (Free[Y] && V[Y] < Best) {
        Best = V[Y];
        X = Y;
      }
    if (X == 0) return;
    Free[X] = false;
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      const int64_t D = LabelSum(V[X], W[K]);
      if (D >= V[Y]) continue;
      V[Y] = LabelOf(D);
      P[Y] = X;
    }
    if (X == T) return;
  }
}

void T_GRAPHE_LISTE::Bucket(const TArcCost& W, Node S, Node T, TNodeCost& V, TNodeInfo& P) const {
  CheckGraph("Bucket");
  CheckNode(S, "Bucket");
  CheckTarget(*this, T, "Bucket");
  // A cost outside the ring of buckets would put a node into the wrong bucket.
  for (ArcNum K = 1; K <= LIRE_M(); ++K)
    if (W[K] < 0 || W[K] > BucketMask) Error("Bucket: cout d'arc hors de [0,1023]");
  const auto Buckets = std::make_unique<T_BuckSpace>();
  InitLabels(S, V, P);
  Buckets->PushInto(0, S);
  int32_t B = 0;
  for (;;) {
    if (Buckets->LIRE_FIRST(static_cast<BuckNo>(B)) == 0) {
      const int32_t Last = B;
      do B = (B + 1) & BucketMask;
      while (Buckets->LIRE_FIRST(static_cast<BuckNo>(B)) == 0 && B != Last);
      if (B == Last) return;
    }
    Node X;
    Buckets->PopFrom(static_cast<BuckNo>(B), X);
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      const int64_t D = LabelSum(V[X], W[K]);
      if (D >= V[Y]) continue;
      if (P[Y] > 0)
        Buckets->RemoveFrom(static_cast<BuckNo>((int64_t(V[Y]) + B - V[X]) & BucketMask), Y);
      Buckets->PushInto(static_cast<BuckNo>((W[K] + B) & BucketMask), Y);
      V[Y] = LabelOf(D);
      P[Y] = X;
    }
    if (X == T) return;
  }
}

void T_GRAPHE_LISTE::Bellman(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P,
                             bool& NegCircuit) const {
  CheckGraph("Bellman");
  CheckNode(S, "Bellman");
  const auto R = std::make_unique<T_GRAPHE_LISTE>();
  const auto Inv = std::make_unique<TInverse>();
  BuildPreds(*R, Inv.get());
  InitLabels(S, V, P);
  const Node N = GraphOrder();
  bool Changed = false;
  for (Node Pass = 1; Pass <= N && (Pass == 1 || Changed); ++Pass) {
    Changed = false;
    for (Node Y = 1; Y <= N; ++Y)
      for (ArcNum J = R->LIRE_HEAD(Y); J < R->LIRE_HEAD(Y + 1); ++J) {
        const Node X = R->LIRE_SUCC(J);
        const int64_t D = LabelSum(V[X], W[(*Inv)[J]]);
        if (V[X] >= NoPath || D >= V[Y]) continue;
        V[Y] = LabelOf(D);
        P[Y] = X;
        Changed = true;
      }
  }
  NegCircuit = Changed;
}

namespace {
// Label correcting from S; Enter places an improved node into the set, given whether it
// had been labelled before. A reachable circuit of negative cost would improve labels for
// ever: it shows as an improvement that closes a circuit of the tree.
template <class TEnter>
void CorrectLabels(const T_GRAPHE_LISTE& G, const char* Routine, const TArcCost& W, Node S,
                   TNodeCost& V, TNodeInfo& P, TEnter Enter) {
  T_PILE_FILE Set;
  Set.EnQueue(S);
  while (!Set.SetIsEmpty()) {
    Node X;
    Set.DeQueue(X);
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
      const Node Y = G.LIRE_SUCC(K);
      const int64_t D = LabelSum(V[X], W[K]);
      if (D >= V[Y]) continue;
      if (ClosesCircuit(P, S, X, Y)) G.Error(std::string(Routine) + ": circuit de cout negatif");
      const bool Labelled = P[Y] != 0;
      V[Y] = LabelOf(D);
      P[Y] = X;
      Enter(Set, Y, Labelled);
    }
  }
}
} // namespace

void T_GRAPHE_LISTE::Fifo(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P) const {
  CheckGraph("Fifo");
  CheckNode(S, "Fifo");
  InitLabels(S, V, P);
  CorrectLabels(*this, "Fifo", W, S, V, P, [](T_PILE_FILE& Set, Node Y, bool) { Set.EnQueue(Y); });
}

void T_GRAPHE_LISTE::Esopo(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P) const {
  CheckGraph("Esopo");
  CheckNode(S, "Esopo");
  InitLabels(S, V, P);
  CorrectLabels(*this, "Esopo", W, S, V, P, [](T_PILE_FILE& Set, Node Y, bool Labelled) {
    if (Labelled)
      Set.Push(Y);
    else
      Set.EnQueue(Y);
  });
}

namespace {
// Floyd's first steps: no path between distinct nodes, the empty path on each node, then
// the arcs. False when a loop of negative cost was met.
bool FloydArcs(const T_GRAPHE_LISTE& G, const TArcCost& W, CostMatrix& V, NodeMatrix& P) {
  const Node N = G.GraphOrder();
  for (Node I = 1; I <= N; ++I)
    for (Node J = 1; J <= N; ++J) {
      V[I][J] = I == J ? 0 : NoPath;
      P[I][J] = I == J ? I : 0;
    }
  for (Node X = 1; X <= N; ++X)
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
      const Node Y = G.LIRE_SUCC(K);
      if (X != Y) {
        V[X][Y] = W[K];
        P[X][Y] = X;
      } else if (W[K] < 0) {
        return false;
      }
    }
  return true;
}
} // namespace

void T_GRAPHE_LISTE::Floyd(const TArcCost& W, CostMatrix& V, NodeMatrix& P,
                           bool& NegCircuit) const {
  CheckGraph("Floyd");
  NegCircuit = true;
  if (!FloydArcs(*this, W, V, P)) return;
  const Node N = GraphOrder();
  for (Node K = 1; K <= N; ++K)
    for (Node I = 1; I <= N; ++I) {
      if (V[I][K] >= NoPath) continue;
      if (V[K][I] < NoPath && LabelSum(V[I][K], V[K][I]) < 0) return;
      auto& VI = V[I];
      const auto& VK = V[K];
      for (Node J = 1; J <= N; ++J) {
        if (VK[J] >= NoPath) continue;
        const int64_t D = LabelSum(VI[K], VK[J]);
        if (D >= VI[J]) continue;
        VI[J] = LabelOf(D);
        P[I][J] = P[K][J];
      }
    }
  NegCircuit = false;
}

void T_GRAPHE_LISTE::Schedule(const TArcCost& W, Node Alpha, Node Omega, TNodeCost& V,
                              TNodeInfo& P) const {
  CheckGraph("Schedule");
  CheckNode(Alpha, "Schedule");
  CheckNode(Omega, "Schedule");
  if (LIRE_SIMPLE()) Error("Schedule: graphe simple interdit");
  TNodeInfo Layer{}, Order{};
  Node NL;
  GetLayers(NL, Layer, Order);
  const Node N = LIRE_NX();
  // With a circuit the layer order is incomplete, and Alpha and Omega cannot be checked.
  if (NL == 0 && N > 0) Error("Schedule: le graphe contient un circuit");
  if (Order[1] != Alpha || (N >= 2 && Layer[Order[2]] == 1))
    Error("Schedule: Alpha doit etre seul dans le niveau 1");
  if (Order[N] != Omega || (N >= 2 && Layer[Order[N - 1]] == NL))
    Error("Schedule: Omega doit etre seul dans le dernier niveau");
  for (Node X = 1; X <= N; ++X) {
    V[X] = -NoPath;
    P[X] = 0;
  }
  V[Alpha] = 0;
  P[Alpha] = Alpha;
  for (Node I = 1; I <= N; ++I) {
    const Node X = Order[I];
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      const int64_t D = LabelSum(V[X], W[K]);
      if (D <= V[Y]) continue;
      V[Y] = LabelOf(D);
      P[Y] = X;
    }
  }
}

} // namespace pardel
