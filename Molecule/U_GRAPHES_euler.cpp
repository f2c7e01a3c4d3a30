// Euler chains of undirected graphs and Euler paths of directed graphs by Hierholzer's
// method, and the directed postman tour.
#include <vector>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
// The walk as a singly linked list of cells. Hierholzer's method inserts each closed
// sub-walk right after the cell it leaves from, then looks at that cell again.
// TakeArc(x, y) uses up the next arc of x, giving its head y, or returns false.
template <class TTakeArc>
void HierholzerWalk(Node Start, TTakeArc TakeArc, TSucc& Out, ArcNum& Len) {
  std::vector<Node> Cells{Start};
  std::vector<int> Links{-1}; // -1 ends the list
  for (int Current = 0; Current != -1;) {
    Node Y;
    if (!TakeArc(Cells[Current], Y)) {
      Current = Links[Current];
      continue;
    }
    const int First = static_cast<int>(Cells.size());
    int Last = First;
    Cells.push_back(Y);
    Links.push_back(-1);
    for (Node Z; TakeArc(Y, Z); Y = Z) {
      Links[Last] = static_cast<int>(Cells.size());
      Last = Links[Last];
      Cells.push_back(Z);
      Links.push_back(-1);
    }
    Links[Last] = Links[Current];
    Links[Current] = First;
  }
  Len = 0;
  for (int C = 0; C != -1; C = Links[C]) Out[++Len] = Cells[C];
}

// The edges of a Simple graph paired up: each edge takes the next free position in the block
// of each end, and each position knows its twin in the other block.
class TEdgePairs {
public:
  explicit TEdgePairs(const T_GRAPHE_LISTE& G)
      : G(G), Head(G.LIRE_M() + 1, 0), Twin(G.LIRE_M() + 1, 0), Used(G.LIRE_M() + 1, true),
        Cursor(MaxNode + 2, 0) {
    const Node N = G.GraphOrder();
    for (Node X = 1; X <= N; ++X) Cursor[X] = G.LIRE_HEAD(X);
    for (Node X = 1; X <= N; ++X)
      for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
        const Node Y = G.LIRE_SUCC(K);
        // A missing reverse arc would overfill a block; such an edge is left out.
        if (Y <= X || Cursor[X] == G.LIRE_HEAD(X + 1) || Cursor[Y] == G.LIRE_HEAD(Y + 1)) continue;
        const ArcNum P = Cursor[X]++, Q = Cursor[Y]++;
        Head[P] = Y;
        Head[Q] = X;
        Twin[P] = Q;
        Twin[Q] = P;
        Used[P] = Used[Q] = false;
      }
    for (Node X = 1; X <= N; ++X) Cursor[X] = G.LIRE_HEAD(X);
  }

  bool TakeEdge(Node X, Node& Y) {
    while (Cursor[X] < G.LIRE_HEAD(X + 1) && Used[Cursor[X]]) ++Cursor[X];
    if (Cursor[X] == G.LIRE_HEAD(X + 1)) return false;
    const ArcNum P = Cursor[X];
    Used[P] = Used[Twin[P]] = true;
    Y = Head[P];
    return true;
  }

private:
  const T_GRAPHE_LISTE& G;
  std::vector<Node> Head;
  std::vector<ArcNum> Twin;
  std::vector<bool> Used; // positions without an edge count as used
  std::vector<ArcNum> Cursor;
};
} // namespace

void T_GRAPHE_LISTE::EulerChain(bool& Found, TSucc& Chain, ArcNum& Len) const {
  CheckGraph("EulerChain");
  if (!LIRE_SIMPLE()) Error("EulerChain: graphe orienté");
  Found = false;
  Node Start = 0;
  int Odd = 0;
  for (Node X = 1; X <= GraphOrder(); ++X) {
    if (Degree(X) % 2 == 0) continue;
    if (++Odd == 4) return;
    if (Start == 0) Start = X;
  }
  if (Start == 0) Start = 1;
  TEdgePairs Edges(*this);
  HierholzerWalk(
      Start, [&](Node X, Node& Y) { return Edges.TakeEdge(X, Y); }, Chain, Len);
  Found = Len == LIRE_M() / 2 + 1;
}

void T_GRAPHE_LISTE::EulerPath(bool& Found, TSucc& Path, ArcNum& Len) const {
  CheckGraph("EulerPath");
  if (LIRE_SIMPLE()) Error("EulerPath: graphe simple");
  Found = false;
  const Node N = GraphOrder();
  TNodeInfo In{};
  GetInDegrees(In);
  Node Start = 0, End = 0;
  for (Node X = 1; X <= N; ++X) {
    const int D = Degree(X) - In[X];
    if (D == 1 && Start == 0)
      Start = X;
    else if (D == -1 && End == 0)
      End = X;
    else if (D != 0)
      return;
  }
  if (Start == 0) Start = 1;
  std::vector<ArcNum> Cursor(MaxNode + 2, 0);
  for (Node X = 1; X <= N; ++X) Cursor[X] = LIRE_HEAD(X);
  HierholzerWalk(
      Start,
      [&](Node X, Node& Y) {
        if (Cursor[X] >= LIRE_HEAD(X + 1)) return false;
        Y = LIRE_SUCC(Cursor[X]++);
        return true;
      },
      Path, Len);
  Found = Len == LIRE_M() + 1;
}

namespace {
// Appends an arc to Y; a graph that already holds 99 900 arcs raises Overflow instead.
void AppendArc(T_GRAPHE_LISTE& G, Node Y, const char* Overflow) {
  if (G.LIRE_M() == GraphMaxArcs) G.Error(Overflow);
  G.ECRIRE_M(G.LIRE_M() + 1);
  G.ECRIRE_SUCC(G.LIRE_M(), Y);
}

// Closes the forward star of nodes 1..N after the last arc appended.
void CloseHeads(T_GRAPHE_LISTE& G, Node From, Node N) {
  for (int X = From; X <= N + 1; ++X) G.ECRIRE_HEAD(static_cast<Node>(X), G.LIRE_M() + 1);
}

// The flow network that balances the graph: every arc with unlimited capacity at its cost,
// the nodes with more arcs out than in to t, s to the nodes with more arcs in than out.
void BuildBalancing(const T_GRAPHE_LISTE& G, const TArcCost& W, const std::vector<int32_t>& E,
                    T_GRAPHE_LISTE& R, TArcCost& Cap, TArcCost& Cost) {
  const Node NX = G.LIRE_NX();
  // s and t and the sentinel Head[t+1] must stay inside the graph's capacity.
  if (NX + 2 > GraphMaxNodes) G.Error("DirectedCPP: trop de sommets");
  const Node S = NX + 1, T = NX + 2;
  R.ECRIRE_NX(T);
  R.ECRIRE_NY(0);
  R.ECRIRE_SIMPLE(false);
  R.ECRIRE_M(0);
  auto Add = [&](Node Y, int32_t Capacity, int32_t ArcCost) {
    AppendArc(R, Y, "DirectedCPP: trop d'arcs");
    Cap[R.LIRE_M()] = Capacity;
    Cost[R.LIRE_M()] = ArcCost;
  };
  for (Node X = 1; X <= NX; ++X) {
    R.ECRIRE_HEAD(X, R.LIRE_M() + 1);
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) Add(G.LIRE_SUCC(K), 32767, W[K]);
    if (E[X] < 0) Add(T, -E[X], 0);
  }
  R.ECRIRE_HEAD(S, R.LIRE_M() + 1);
  for (Node X = 1; X <= NX; ++X)
    if (E[X] > 0) Add(X, E[X], 0);
  CloseHeads(R, T, T);
}

// The graph made Eulerian: each arc of the network between nodes of the graph once, and
// once more for every unit of flow on it.
void BuildRepeated(const T_GRAPHE_LISTE& R, const TArcCost& X, Node NX, T_GRAPHE_LISTE& H) {
  H.ECRIRE_NX(NX);
  H.ECRIRE_NY(0);
  H.ECRIRE_SIMPLE(false);
  H.ECRIRE_M(0);
  for (Node U = 1; U <= NX; ++U) {
    H.ECRIRE_HEAD(U, H.LIRE_M() + 1);
    for (ArcNum K = R.LIRE_HEAD(U); K < R.LIRE_HEAD(U + 1); ++K) {
      if (R.LIRE_SUCC(K) == NX + 2) continue;
      for (int32_t Copy = 0; Copy <= X[K]; ++Copy)
        AppendArc(H, R.LIRE_SUCC(K), "Postman: trop d'arcs");
    }
  }
  CloseHeads(H, NX + 1, NX);
}
} // namespace

void T_GRAPHE_LISTE::Postman(const TArcCost& W, TSucc& Tour, ArcNum& Len,
                             int32_t& TotalCost) const {
  CheckGraph("Postman");
  TotalCost = 0;
  if (LIRE_SIMPLE()) Error("Postman: graphe simple");
  Node NbComp;
  TNodeInfo SCC{};
  AllSCC(NbComp, SCC);
  if (NbComp > 1) Error("Postman: graphe non fortement connexe");
  const Node NX = LIRE_NX();
  TNodeInfo In{};
  GetInDegrees(In);
  std::vector<int32_t> E(NX + 1, 0);
  int64_t Total = 0;
  int32_t F = 0;
  for (Node X = 1; X <= NX; ++X) {
    E[X] = In[X] - Degree(X);
    if (E[X] > 0) F += E[X];
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) Total += W[K];
  }
  bool Found;
  if (F == 0) {
    EulerPath(Found, Tour, Len);
    TotalCost = Fit32(Total, "Postman");
    return;
  }
  T_GRAPHE_LISTE R, H;
  auto Cap = NewGraphArray<TArcCost>(), Cost = NewGraphArray<TArcCost>(),
       X = NewGraphArray<TArcCost>();
  BuildBalancing(*this, W, E, R, *Cap, *Cost);
  int32_t Flow, FlowCost;
  R.Busacker(*Cap, *Cost, NX + 1, NX + 2, F, Flow, FlowCost, *X);
  Total += FlowCost;
  BuildRepeated(R, *X, NX, H);
  H.EulerPath(Found, Tour, Len);
  TotalCost = Fit32(Total, "Postman");
}

} // namespace pardel
