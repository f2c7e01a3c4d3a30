// Searches of the forward star: breadth-first and depth-first numberings, the arcs of all
// shortest paths in arcs, all simple paths up to a length, circuits, components, the
// two-colouring test, topological layers and the reverse graph.
#include <memory>
#include <vector>

#include "U_GRAPHES.h"
#include "urandom.h"

namespace pardel {

namespace {
// Rows of a NodeMatrix and entries of a node list: 1..MaxNode.
constexpr int MaxEntries = MaxNode;

// The process-wide generator's seed, written back when the scope ends, also through an
// error: the arc hash reseeds the generator.
struct TSeedKeeper {
  int32_t Seed = RandSeed();
  ~TSeedKeeper() { SetRandSeed(Seed); }
};

// Breadth first from S: every node Y that Reached denies, met on an arc from X, is given to
// Reach(X, Y) and queued.
template <class TReached, class TReach>
void Spread(const T_GRAPHE_LISTE& G, Node S, TReached Reached, TReach Reach) {
  // S is neither tested nor passed to Reach, so the caller must mark it first; otherwise an arc
  // back to S would queue it again.
  T_PILE_FILE Queue;
  Queue.EnQueue(S);
  while (!Queue.SetIsEmpty()) {
    Node X;
    Queue.DeQueue(X);
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
      const Node Y = G.LIRE_SUCC(K);
      if (Reached(Y)) continue;
      Reach(X, Y);
      Queue.EnQueue(Y);
    }
  }
}

// One step of a depth-first search: X := the top of the stack and Y := the head of its next
// untried arc; false, with X popped, when it has none left.
bool Advance(const T_GRAPHE_LISTE& G, T_PILE_FILE& Stack, THead& Cursor, Node& X, Node& Y) {
  // Cursor[X] is X's next untried arc and must start from ResetCursors. On false, Y is left unset.
  X = Stack.Front();
  if (Cursor[X] == G.LIRE_HEAD(X + 1)) {
    Node Top;
    Stack.Pop(Top);
    return false;
  }
  Y = G.LIRE_SUCC(Cursor[X]++);
  return true;
}
} // namespace

void T_GRAPHE_LISTE::InitLabels(Node S, TNodeCost& V, TNodeInfo& P) const {
  for (Node X = 1; X <= GraphOrder(); ++X) {
    V[X] = NoPath;
    P[X] = 0;
  }
  V[S] = 0;
  P[S] = S;
}

void T_GRAPHE_LISTE::ResetCursors(THead& Cursor) const {
  for (int X = 0; X <= GraphOrder() + 1; ++X) Cursor[X] = LIRE_HEAD(static_cast<Node>(X));
}

// Num gives the order in which nodes are reached, with S as 1, and P gives the breadth-first tree
// with P[S] = S. Unreached nodes keep 0 in both.
void T_GRAPHE_LISTE::BFS(Node S, TNodeInfo& Num, TNodeInfo& P) const {
  CheckGraph("BFS");
  CheckNode(S, "BFS");
  for (Node X = 1; X <= GraphOrder(); ++X) Num[X] = P[X] = 0;
  Node Count = 1;
  P[S] = S;
  Num[S] = 1;
  Spread(
      *this, S, [&](Node Y) { return Num[Y] != 0; },
      [&](Node X, Node Y) {
        Num[Y] = ++Count;
        P[Y] = X;
      });
}

// Num is the depth-first preorder: a newly reached Y is pushed, so the search continues from Y
// before X's other arcs.
void T_GRAPHE_LISTE::DFS(Node S, TNodeInfo& Num, TNodeInfo& P) const {
  CheckGraph("DFS");
  CheckNode(S, "DFS");
  for (Node X = 1; X <= GraphOrder(); ++X) Num[X] = P[X] = 0;
  THead Cursor;
  ResetCursors(Cursor);
  T_PILE_FILE Stack;
  Node Count = 1;
  P[S] = S;
  Num[S] = 1;
  Stack.Push(S);
  while (!Stack.SetIsEmpty()) {
    Node X, Y;
    // When Advance returns false it has popped X; an already numbered Y only uses up its arc.
    if (!Advance(*this, Stack, Cursor, X, Y) || Num[Y] != 0) continue;
    Num[Y] = ++Count;
    P[Y] = X;
    Stack.Push(Y);
  }
}

// Lists every arc on some shortest path from S, counted in arcs. Entry 1 is (S, S) and is included
// in NbArcs. The hash rejects parallel arcs and finds reverses. The keeper restores the seed even
// on an error.
void T_GRAPHE_LISTE::BFSPath(Node S, Node& NbArcs, TNodeInfo& From, TNodeInfo& To,
                             TNodeCost& Dist) const {
  CheckGraph("BFSPath");
  CheckNode(S, "BFSPath");
  const TSeedKeeper Keeper;
  T_HashTable Table;
  for (Node X = 1; X <= GraphOrder(); ++X)
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      ArcNum H;
      Table.HashSearch(X, LIRE_SUCC(K), H);
      if (Table.HashFound(X, LIRE_SUCC(K), H)) Error("BFSPath: arcs multiples detectes");
      Table.HashCreate(H, X, LIRE_SUCC(K), K);
    }
  std::vector<bool> Used(MaxArcNum + 1, false);
  for (int X = 0; X <= MaxNode; ++X) Dist[X] = From[X] = To[X] = 0;
  TNodeInfo Num{};
  NbArcs = 1;
  From[1] = To[1] = S;
  Num[S] = 1;
  Node Count = 1;
  T_PILE_FILE Queue;
  Queue.EnQueue(S);
  while (!Queue.SetIsEmpty()) {
    Node X;
    Queue.DeQueue(X);
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      if (Num[Y] == 0) {
        Num[Y] = ++Count;
        Queue.EnQueue(Y);
        Dist[Y] = Dist[X] + 1;
      }
      // Breadth first, Dist[Y] is at most Dist[X] + 1, so an arc is kept exactly when it reaches
      // the next level. From S = 1, arcs (1,2), (1,3), (2,4) and (3,4) give Dist 1, 1, 2 and are
      // all kept.
      if (Used[K] || Dist[X] + 1 > Dist[Y]) continue;
      if (NbArcs == MaxEntries) Error("BFSPath: trop d'arcs");
      ++NbArcs;
      From[NbArcs] = X;
      To[NbArcs] = Y;
      Used[K] = true;
      ArcNum H;
      Table.HashSearch(Y, X, H);
      if (Table.HashFound(Y, X, H)) Used[Table.LIRE_ARCPOS(H)] = true;
    }
  }
}

// Enumerates the simple paths from S to T depth first; Paths[p][1..Len[p]] runs from S to T.
// Depth[Y] != 0 means Y is on the current path. Popping a node unmarks it and rewinds its cursor,
// so later paths may use it again.
void T_GRAPHE_LISTE::DFSAllPath(Node S, Node T, Node& NbPaths, TNodeInfo& Len, NodeMatrix& Paths,
                                Node MaxLen) const {
  CheckGraph("DFSAllPath");
  CheckNode(S, "DFSAllPath");
  CheckNode(T, "DFSAllPath");
  TNodeInfo Depth{}, Pred{};
  for (Node X = 1; X <= GraphOrder(); ++X) Len[X] = 0;
  THead Cursor;
  ResetCursors(Cursor);
  NbPaths = 0;
  Depth[S] = 1;
  Pred[S] = S;
  Node D = 1;
  T_PILE_FILE Stack;
  Stack.Push(S);
  while (!Stack.SetIsEmpty()) {
    const Node X = Stack.Front();
    // T is never extended. D counts the path's nodes, so no path exceeds MaxLen nodes.
    if (Cursor[X] < LIRE_HEAD(X + 1) && X != T && D < MaxLen) {
      const Node Y = LIRE_SUCC(Cursor[X]++);
      if (Depth[Y] != 0) continue;
      Depth[Y] = ++D;
      Pred[Y] = X;
      Stack.Push(Y);
      continue;
    }
    if (X == T) {
      if (NbPaths == MaxEntries) Error("DFSAllPath: trop de chemins");
      ++NbPaths;
      Len[NbPaths] = Depth[T];
      // Walks back through Pred from T, filling positions Depth[T] down to 1.
      for (Node Y = T, C = Depth[T]; C >= 1; Y = Pred[Y], --C) Paths[NbPaths][C] = Y;
    }
    Node Top;
    Stack.Pop(Top);
    Depth[X] = Pred[X] = 0;
    Cursor[X] = LIRE_HEAD(X);
    --D;
  }
}

// Runs depth first from each unseen node in 1..NX; an arc to a node still on the stack closes a
// circuit. Circuit starts at that node and follows the arcs: 1→2→3→1 gives 1, 2, 3. Len is 0 when
// none is found.
void T_GRAPHE_LISTE::GetCircuit(TNodeInfo& Circuit, Node& Len) const {
  CheckGraph("GetCircuit");
  if (LIRE_SIMPLE()) Error("GetCircuit: graphe non oriente");
  TNodeBool Seen{};
  THead Cursor;
  T_PILE_FILE Stack;
  Node Closing = 0; // the node the closing arc enters
  for (Node R = 1; R <= LIRE_NX() && Closing == 0; ++R) {
    if (Seen[R]) continue;
    Stack.Clear();
    Stack.Push(R);
    Seen[R] = true;
    ResetCursors(Cursor);
    while (Closing == 0 && !Stack.SetIsEmpty()) {
      Node X, Y;
      if (!Advance(*this, Stack, Cursor, X, Y)) continue;
      if (!Seen[Y]) {
        Seen[Y] = true;
        Stack.Push(Y);
      } else if (Stack.InSet(Y)) {
        Closing = Y;
      }
    }
  }
  Len = 0;
  if (Closing == 0) return;
  // The stack holds the circuit from its top (the closing arc's tail) down to Closing.
  std::vector<Node> Popped;
  Node X;
  do {
    Stack.Pop(X);
    Popped.push_back(X);
  } while (X != Closing);
  for (auto It = Popped.rbegin(); It != Popped.rend(); ++It) Circuit[++Len] = *It;
}

// Components are numbered in the order of their smallest node. The start node is labelled before
// Spread, as Spread requires.
void T_GRAPHE_LISTE::AllCC(Node& NbComp, TNodeInfo& CC) const {
  CheckGraph("AllCC");
  if (!LIRE_SIMPLE()) Error("AllCC: graphe non simple");
  NbComp = 0;
  for (Node X = 1; X <= GraphOrder(); ++X) CC[X] = 0;
  for (Node X = 1; X <= GraphOrder(); ++X) {
    if (CC[X] != 0) continue;
    CC[X] = ++NbComp;
    Spread(
        *this, X, [&](Node Z) { return CC[Z] != 0; }, [&](Node, Node Z) { CC[Z] = NbComp; });
  }
}

// Tarjan's method without recursion. Search holds the depth-first path and Components the nodes
// not yet assigned. Low is the smallest number reached through the subtree and arcs to unassigned
// nodes. A finished node whose Low equals its Number pops its component, and its Low then passes
// to its parent.
void T_GRAPHE_LISTE::AllSCC(Node& NbComp, TNodeInfo& SCC) const {
  CheckGraph("AllSCC");
  TNodeInfo Number{}, Low{};
  THead Cursor;
  T_PILE_FILE Components, Search;
  Node Count = 0;
  NbComp = 0;
  auto Discover = [&](Node X) {
    Number[X] = Low[X] = ++Count;
    Components.Push(X);
    Search.Push(X);
  };
  for (Node X = 1; X <= GraphOrder(); ++X) {
    if (Number[X] != 0) continue;
    Discover(X);
    ResetCursors(Cursor);
    while (!Search.SetIsEmpty()) {
      const Node U = Search.Front();
      if (Cursor[U] < LIRE_HEAD(U + 1)) {
        const Node V = LIRE_SUCC(Cursor[U]++);
        if (Number[V] == 0)
          Discover(V);
        else if (Number[V] < Number[U] && Components.InSet(V))
          Low[U] = std::min(Low[U], Number[V]);
        continue;
      }
      if (Low[U] == Number[U]) {
        ++NbComp;
        Node Y;
        do {
          Components.Pop(Y);
          SCC[Y] = NbComp;
        } while (Y != U);
      }
      Node Top;
      Search.Pop(Top);
      if (!Search.SetIsEmpty()) {
        const Node Parent = Search.Front();
        Low[Parent] = std::min(Low[Parent], Low[U]);
      }
    }
  }
}

// Gives each breadth-first tree sides 1 and 2 (3 - Side[Y] is the other side). The search stops at
// the first arc joining equal sides, leaving Side partly filled.
void T_GRAPHE_LISTE::Bipartite(bool& IsBip, TNodeInfo& Side) const {
  CheckGraph("Bipartite");
  if (!LIRE_SIMPLE()) Error("Bipartite: graphe non simple");
  IsBip = true;
  for (Node X = 1; X <= GraphOrder(); ++X) Side[X] = 0;
  T_PILE_FILE Queue;
  for (Node X = 1; X <= GraphOrder() && IsBip; ++X) {
    if (Side[X] != 0) continue;
    Side[X] = 1;
    Queue.EnQueue(X);
    while (IsBip && !Queue.SetIsEmpty()) {
      Node Y;
      Queue.DeQueue(Y);
      for (ArcNum K = LIRE_HEAD(Y); K < LIRE_HEAD(Y + 1); ++K) {
        const Node Z = LIRE_SUCC(K);
        if (Side[Z] == Side[Y]) {
          IsBip = false;
        } else if (Side[Z] == 0) {
          Side[Z] = static_cast<Node>(3 - Side[Y]);
          Queue.EnQueue(Z);
        }
      }
    }
  }
}

// Layer 1 holds the nodes without entering arcs. Each round takes exactly the nodes queued before
// it began. If a node is left unplaced, a circuit remains and NL becomes 0.
void T_GRAPHE_LISTE::GetLayers(Node& NL, TNodeInfo& Layer, TNodeInfo& Order) const {
  CheckGraph("GetLayers");
  if (LIRE_SIMPLE()) Error("GetLayers: graphe simple");
  TNodeInfo InDeg{};
  GetInDegrees(InDeg);
  NL = 0;
  T_PILE_FILE Queue;
  for (Node X = 1; X <= LIRE_NX(); ++X) {
    Layer[X] = 0;
    if (InDeg[X] == 0) Queue.EnQueue(X);
  }
  Node Placed = 0;
  while (!Queue.SetIsEmpty()) {
    ++NL;
    for (Node Count = Queue.CardOfSet(); Count > 0; --Count) {
      Node X;
      Queue.DeQueue(X);
      Layer[X] = NL;
      Order[++Placed] = X;
      for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K)
        if (--InDeg[LIRE_SUCC(K)] == 0) Queue.EnQueue(LIRE_SUCC(K));
    }
  }
  if (Placed < LIRE_NX()) NL = 0;
}

// R has an arc Y to X for each arc X to Y, and Inv[k] is the arc that R's arc k reverses. Heads
// are built as in a counting sort: in-degrees 0 and 2 give Head[1] = 1 and Head[2] = 3, and
// Head[2] becomes 1 after the fill.
void T_GRAPHE_LISTE::BuildPreds(T_GRAPHE_LISTE& R, PTInverse Inv) const {
  CheckGraph("BuildPreds");
  if (LIRE_SIMPLE()) Error("BuildPreds: graphe simple");
  const Node N = GraphOrder();
  R.ECRIRE_NX(LIRE_NX());
  R.ECRIRE_NY(LIRE_NY());
  R.ECRIRE_SIMPLE(LIRE_SIMPLE());
  R.ECRIRE_M(LIRE_M());
  TNodeInfo InDeg{};
  GetInDegrees(InDeg);
  R.ECRIRE_HEAD(0, 1);
  for (Node X = 1; X <= N; ++X) R.ECRIRE_HEAD(X, R.LIRE_HEAD(X - 1) + InDeg[X]);
  R.ECRIRE_HEAD(N + 1, LIRE_M() + 1);
  for (Node X = 1; X <= N; ++X)
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      R.ECRIRE_HEAD(Y, R.LIRE_HEAD(Y) - 1);
      R.ECRIRE_SUCC(R.LIRE_HEAD(Y), X);
      if (Inv != nullptr) (*Inv)[R.LIRE_HEAD(Y)] = K;
    }
}

} // namespace pardel
