// Minimum spanning trees of undirected graphs (Kruskal, Prim) and the minimum arborescence of
// a directed graph by contracting circuits (Chu-Liu and Edmonds).
#include <algorithm>
#include <array>
#include <vector>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
// Kruskal's edges (tail, arc) as a heap on the arc costs, the cheapest at position 1. An entry
// moves down only while a child is strictly cheaper, to the right child only when it is
// strictly cheaper than the left one.
class TEdgeHeap {
public:
  struct TEntry {
    Node X;
    ArcNum K;
  };

  explicit TEdgeHeap(const TArcCost& W) : W(W) {}
  void Append(Node X, ArcNum K) { Entries.push_back({X, K}); }
  size_t Size() const { return Entries.size() - 1; }
  void Order() {
    for (size_t I = Size() / 2; I >= 1; --I) SiftDown(I);
  }
  TEntry TakeMin() {
    const TEntry Min = Entries[1];
    Entries[1] = Entries.back();
    Entries.pop_back();
    if (Size() > 0) SiftDown(1);
    return Min;
  }

private:
  int32_t Cost(const TEntry& E) const { return W[E.K]; }
  void SiftDown(size_t I) {
    const TEntry Moving = Entries[I];
    for (size_t J = 2 * I; J <= Size(); J = 2 * I) {
      if (J < Size() && Cost(Entries[J + 1]) < Cost(Entries[J])) ++J;
      if (!(Cost(Entries[J]) < Cost(Moving))) break;
      Entries[I] = Entries[J];
      I = J;
    }
    Entries[I] = Moving;
  }

  const TArcCost& W;
  std::vector<TEntry> Entries{1}; // entry 0 is unused
};

// Classes of nodes as trees: a root holds minus the size of its class, another node its parent.
class TClasses {
public:
  explicit TClasses(Node N) : Parent(N + 1, -1) {}
  Node Root(Node X) const {
    while (Parent[X] > 0) X = static_cast<Node>(Parent[X]);
    return X;
  }
  // Unites the classes of roots RX and RY; the smaller joins the other, RY's on equal sizes.
  void Unite(Node RX, Node RY) {
    if (-Parent[RX] < -Parent[RY]) std::swap(RX, RY);
    Parent[RX] += Parent[RY];
    Parent[RY] = RX;
  }

private:
  std::vector<int32_t> Parent;
};
} // namespace

void T_GRAPHE_LISTE::Kruskal(const TArcCost& W, int32_t& TotalCost, Node& NbEdges, TNodeInfo& From,
                             TNodeInfo& To) const {
  CheckGraph("Kruskal");
  if (!LIRE_SIMPLE()) Error("Kruskal: graphe non simple");
  const int N = GraphOrder();
  TotalCost = 0;
  NbEdges = 0;
  TClasses Classes(static_cast<Node>(N));
  TEdgeHeap Heap(W);
  for (Node X = 1; X <= N; ++X)
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K)
      if (LIRE_SUCC(K) > X) Heap.Append(X, K);
  Heap.Order();
  int64_t Sum = 0;
  // A graph with loops or missing reverse arcs has fewer than M div 2 entries.
  for (ArcNum Taken = 0; Taken < LIRE_M() / 2 && NbEdges < N - 1 && Heap.Size() > 0; ++Taken) {
    const auto [X, K] = Heap.TakeMin();
    const Node Y = LIRE_SUCC(K);
    const Node RX = Classes.Root(X), RY = Classes.Root(Y);
    if (RX == RY) continue;
    Classes.Unite(RX, RY);
    Sum += W[K];
    ++NbEdges;
    From[NbEdges] = X;
    To[NbEdges] = Y;
  }
  TotalCost = Fit32(Sum, "Kruskal");
}

void T_GRAPHE_LISTE::Prim(const TArcCost& W, int32_t& TotalCost, Node& NbEdges, TNodeInfo& From,
                          TNodeInfo& To) const {
  CheckGraph("Prim");
  if (!LIRE_SIMPLE()) Error("Prim: graphe non simple");
  const int N = GraphOrder();
  TotalCost = 0;
  NbEdges = 0;
  std::vector<Node> Near(MaxNode + 1, 0); // Near[x] = x once x is in the tree
  std::vector<int32_t> Cost(MaxNode + 1, NoPath);
  int64_t Sum = 0;
  Node X = 1;
  for (;;) {
    Near[X] = X;
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      if (Near[Y] != Y && W[K] < Cost[Y]) {
        Cost[Y] = W[K];
        Near[Y] = X;
      }
    }
    Node Next = 0;
    for (Node Y = 2; Y <= N; ++Y)
      if (Near[Y] != Y && Cost[Y] < (Next == 0 ? NoPath : Cost[Next])) Next = Y;
    if (Next == 0) break;
    X = Next;
    Sum += Cost[X];
    ++NbEdges;
    From[NbEdges] = X;
    To[NbEdges] = Near[X];
    if (NbEdges == N - 1) break;
  }
  TotalCost = Fit32(Sum, "Prim");
}

namespace {
// The contraction method. Numbers 1..n are the nodes, n+1.. the pseudo-nodes of contracted
// circuits; Top[v] is the outermost number that holds v, Rep[v] the pseudo-node that v was
// contracted into (v itself while it is not).
class TArborescence {
public:
  TArborescence(const T_GRAPHE_LISTE& G, const TArcCost& W, Node R, TNodeInfo& P)
      : G(G), R(R), P(P), N(G.GraphOrder()), Limit(std::min(2 * N - 2, 999)), Last(N),
        Reduced(W.begin(), W.begin() + G.LIRE_M() + 1), TailOf(G.LIRE_M() + 1) {
    for (int V = 0; V < Numbers; ++V) {
      Rep[V] = Top[V] = static_cast<Node>(V);
      Best[V] = NoPath;
    }
    for (Node X = 1; X <= N; ++X)
      for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) TailOf[K] = X;
  }

  void Run() {
    for (;;) {
      ChooseEntering();
      const int LastBefore = Last;
      ContractCircuits(LastBefore);
      if (Last == LastBefore) break;
      ReduceCosts(LastBefore);
      for (int V = 1; V <= LastBefore; ++V) Top[V] = Rep[Top[V]];
      First = LastBefore + 1;
    }
    Expand();
  }

private:
  static constexpr int Numbers = 1000;

  // The cheapest entering arc of every number from First on.
  void ChooseEntering() {
    for (ArcNum K = 1; K <= G.LIRE_M(); ++K) {
      const Node X = TailOf[K], Y = G.LIRE_SUCC(K);
      if (Y == R) continue;
      const Node CX = Top[X], CY = Top[Y];
      if (CX != CY && CY >= First && Reduced[K] < Best[CY]) {
        Best[CY] = Reduced[K];
        P[CY] = CX;
        EntTail[CY] = X;
        EntHead[CY] = Y;
      }
    }
    // Without an entering arc the walks below would follow unset predecessors.
    for (int V = First; V <= Last; ++V)
      if (Top[V] == V && V != R && Best[V] == NoPath) G.Error("Edmonds: noeud sans arc entrant");
  }

  // Walks back along the entering arcs from every top node; a walk that meets itself has
  // found a circuit, which becomes a new pseudo-node.
  void ContractCircuits(int LastBefore) {
    std::array<int, Numbers> Mark{};
    int Walk = 0;
    for (int V = 1; V <= LastBefore; ++V) {
      if (Top[V] != V || V == R || Mark[V] != 0) continue;
      ++Walk;
      Node W = static_cast<Node>(V);
      while (W != R && Mark[W] == 0) {
        Mark[W] = Walk;
        W = Top[P[W]];
      }
      if (W == R || Mark[W] != Walk) continue;
      if (Last == Limit) G.Error("Edmonds: place insuffisante pour pseudo-noeuds");
      ++Last;
      Node U = W;
      do {
        Rep[U] = static_cast<Node>(Last);
        U = Top[P[U]];
      } while (U != W);
    }
  }

  // Arcs into a new pseudo-node are priced relative to the circuit arc they would replace.
  void ReduceCosts(int LastBefore) {
    for (ArcNum K = 1; K <= G.LIRE_M(); ++K) {
      const Node TX = Top[TailOf[K]], TY = Top[G.LIRE_SUCC(K)];
      if (Rep[TX] != Rep[TY] && Rep[TY] > LastBefore) Reduced[K] -= Best[TY];
    }
  }

  // The arc entering a pseudo-node replaces, at every level, the circuit arc into the node
  // where it enters.
  void Expand() {
    for (int I = Last; I > N; --I) {
      const Node Tail = EntTail[I], Head = EntHead[I];
      Node Y = Head;
      for (;;) {
        P[Y] = Tail;
        EntTail[Y] = Tail;
        EntHead[Y] = Head;
        if (Rep[Y] == Y) break;
        Y = Rep[Y];
      }
    }
  }

  const T_GRAPHE_LISTE& G;
  const Node R;
  TNodeInfo& P;
  const int N;
  const int Limit;
  int First = 1;
  int Last;
  std::vector<int64_t> Reduced; // the reduced cost of each arc
  std::vector<Node> TailOf;
  std::array<Node, Numbers> Rep{}, Top{}, EntTail{}, EntHead{};
  std::array<int64_t, Numbers> Best{};
};
} // namespace

void T_GRAPHE_LISTE::Edmonds(const TArcCost& W, Node r, int32_t& TotalCost, TNodeInfo& P) const {
  CheckGraph("Edmonds");
  CheckNode(r, "Edmonds");
  TArborescence(*this, W, r, P).Run();
  int64_t Sum = 0;
  // P[r] is the caller's value, not an arc of the arborescence.
  for (Node X = 1; X <= GraphOrder(); ++X)
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K)
      if (LIRE_SUCC(K) != r && P[LIRE_SUCC(K)] == X) Sum += W[K];
  TotalCost = Fit32(Sum, "Edmonds");
}

} // namespace pardel
