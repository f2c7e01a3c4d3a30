// Node colouring: sequential colouring in a given order, the largest-first and smallest-last
// orders, bounds on the number of colours, the checker and DSatur. Neighbours are the
// out-arcs of a node; degrees are out-degrees.
#include <algorithm>
#include <climits>
#include <vector>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
// The distinct colours among the successors of a node, marked with a fresh stamp per node.
class TColourMarks {
public:
  explicit TColourMarks(int N) : Stamp(N + 2, 0) {}
  // Marks the colours of X's successors; returns how many distinct colours 1.. they hold.
  int Mark(const T_GRAPHE_LISTE& G, Node X, const TNodeInfo& Color) {
    ++Current;
    int Distinct = 0;
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
      const Node C = Color[G.LIRE_SUCC(K)];
      if (C >= 1 && Stamp[C] != Current) {
        Stamp[C] = Current;
        ++Distinct;
      }
    }
    return Distinct;
  }
  // The smallest colour from 1 on that the last marked node's successors do not hold.
  Node Free() const {
    Node C = 1;
    while (Stamp[C] == Current) ++C;
    return C;
  }

private:
  std::vector<int> Stamp;
  int Current = 0;
};
} // namespace

void T_GRAPHE_LISTE::SeqColor(const TNodeInfo& Order, TNodeInfo& Color, Node& NC) const {
  CheckGraph("SeqColor");
  const Node N = GraphOrder();
  // A node given twice would leave another one without a colour.
  std::vector<bool> Listed(N + 1, false);
  for (Node K = 1; K <= N; ++K) {
    CheckNode(Order[K], "SeqColor");
    if (Listed[Order[K]]) Error("SeqColor: l'ordre n'est pas une permutation des sommets");
    Listed[Order[K]] = true;
  }
  NC = 0;
  for (Node X = 1; X <= N; ++X) Color[X] = 0;
  TColourMarks Marks(N);
  for (Node K = 1; K <= N; ++K) {
    const Node X = Order[K];
    Marks.Mark(*this, X, Color);
    Color[X] = Marks.Free();
    NC = std::max(NC, Color[X]);
  }
}

void T_GRAPHE_LISTE::FFS(TNodeInfo& Color, Node& NC) const {
  CheckGraph("FFS");
  TNodeInfo Order{};
  for (Node X = 1; X <= GraphOrder(); ++X) Order[X] = X;
  SeqColor(Order, Color, NC);
}

void T_GRAPHE_LISTE::LFS(TNodeInfo& Color, Node& NC) const {
  CheckGraph("LFS");
  TNodeInfo Order{};
  LFOrder(Order);
  SeqColor(Order, Color, NC);
}

void T_GRAPHE_LISTE::SLS(TNodeInfo& Color, Node& NC) const {
  CheckGraph("SLS");
  TNodeInfo Order{}, Deg{};
  SLOrder(Order, Deg);
  SeqColor(Order, Color, NC);
}

// A heapsort on the library's min-heap, which fixes the order among equal degrees.
void T_GRAPHE_LISTE::LFOrder(TNodeInfo& Order) const {
  CheckGraph("LFOrder");
  const Node N = GraphOrder();
  TNodeCost Key{};
  T_Heap Heap;
  for (Node X = 1; X <= N; ++X) {
    Key[X] = Degree(X);
    Heap.ECRIRE_BODY(X, X);
    Heap.ECRIRE_WHERE(X, X);
  }
  Heap.HeapCount = N;
  for (Node I = N / 2; I >= 1; --I) Heap.MoveDown(Key, I);
  for (Node I = N; I >= 2; --I) {
    const Node M = Heap.LIRE_BODY(I);
    Heap.ECRIRE_BODY(I, Heap.LIRE_BODY(1));
    Heap.ECRIRE_BODY(1, M);
    Heap.ECRIRE_WHERE(M, 1);
    --Heap.HeapCount;
    Heap.MoveDown(Key, M);
  }
  for (Node I = 1; I <= N; ++I) Order[I] = Heap.LIRE_BODY(I);
}

void T_GRAPHE_LISTE::SLOrder(TNodeInfo& Order, TNodeInfo& Deg) const {
  CheckGraph("SLOrder");
  const Node N = GraphOrder();
  std::vector<int32_t> Left(N + 1, 0); // arcs to nodes still in the graph
  std::vector<std::vector<Node>> Tails(N + 1);
  for (Node X = 1; X <= N; ++X) {
    Left[X] = Degree(X);
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) Tails[LIRE_SUCC(K)].push_back(X);
  }
  std::vector<bool> Removed(N + 1, false);
  // Built apart and checked whole, so that a degree beyond a Node leaves Order and Deg as
  // they were.
  std::vector<Node> Chosen(N + 1, 0);
  std::vector<ArcNum> Count(N + 1, 0);
  for (Node K = N; K >= 1; --K) {
    // Without a cap on the running minimum, loops and repeated arcs cannot leave a step
    // without a choice.
    Node X = 0;
    for (Node Y = 1; Y <= N; ++Y)
      if (!Removed[Y] && (X == 0 || Left[Y] < Left[X])) X = Y;
    Chosen[K] = X;
    Count[X] = Left[X];
    Removed[X] = true;
    for (Node U : Tails[X]) --Left[U];
  }
  for (Node K = N; K >= 1; --K) DegreeAsNode(Count[Chosen[K]], Chosen[K], "SLOrder");
  for (Node K = 1; K <= N; ++K) {
    Order[K] = Chosen[K];
    Deg[Chosen[K]] = static_cast<Node>(Count[Chosen[K]]);
  }
}

Node T_GRAPHE_LISTE::BS1() const {
  CheckGraph("BS1");
  Node Widest = 1; // the first node of the largest degree
  for (Node X = 2; X <= GraphOrder(); ++X)
    if (Degree(X) > Degree(Widest)) Widest = X;
  return GraphOrder() == 0 ? 1 : DegreeAsNode(Degree(Widest) + 1, Widest, "BS1");
}

Node T_GRAPHE_LISTE::BS2() const {
  CheckGraph("BS2");
  TNodeInfo Order{};
  LFOrder(Order);
  int Bound = 0;
  for (int I = 1; I <= GraphOrder(); ++I)
    Bound = std::max(Bound, std::min(I, Degree(Order[I]) + 1));
  return static_cast<Node>(Bound);
}

Node T_GRAPHE_LISTE::BS3() const {
  CheckGraph("BS3");
  TNodeInfo Order{}, Deg{};
  SLOrder(Order, Deg);
  Node Widest = 0; // the node of the largest degree left, 0 for none
  for (Node I = 1; I <= GraphOrder(); ++I)
    if (Widest == 0 || Deg[Order[I]] > Deg[Widest]) Widest = Order[I];
  return Widest == 0 ? 1 : DegreeAsNode(Deg[Widest] + 1, Widest, "BS3");
}

void T_GRAPHE_LISTE::Check(const TNodeInfo& Color, Node NC) const {
  CheckGraph("CheckColors");
  std::vector<bool> Used(NC + 1, false);
  for (Node X = 1; X <= GraphOrder(); ++X) {
    if (Color[X] < 1 || Color[X] > NC) Error("CheckColors: n° couleur invalide");
    Used[Color[X]] = true;
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K)
      if (Color[LIRE_SUCC(K)] == Color[X]) Error("CheckColors: conflit de couleurs");
  }
  for (Node C = 1; C <= NC; ++C)
    if (!Used[C]) Error("CheckColors: NC invalide");
}

void T_GRAPHE_LISTE::DSatur(TNodeInfo& Color, Node& NC) const {
  CheckGraph("DSatur");
  const Node N = GraphOrder();
  NC = 1;
  for (Node X = 1; X <= N; ++X) Color[X] = 0;
  Node First = 1;
  for (Node X = 2; X <= N; ++X)
    if (Degree(X) > Degree(First)) First = X;
  Color[First] = 1;
  TColourMarks Marks(N);
  for (int Step = 1; Step < N; ++Step) {
    Node Chosen = 0, ChosenColour = 0;
    int ChosenSat = 0;
    for (Node X = 1; X <= N; ++X) {
      if (Color[X] != 0) continue;
      const int Sat = Marks.Mark(*this, X, Color);
      // A chosen node of saturation 0 gives way to every node scanned after it.
      if (Chosen == 0 || ChosenSat == 0 || Sat > ChosenSat ||
          (Sat == ChosenSat && Degree(X) > Degree(Chosen))) {
        Chosen = X;
        ChosenSat = Sat;
        ChosenColour = Marks.Free();
      }
    }
    Color[Chosen] = ChosenColour;
    NC = std::max(NC, ChosenColour);
  }
}

} // namespace pardel
