// K shortest loopless paths (Yen's method with arcs taken out by pricing them at 32767),
// every loopless path of the least cost, and every shortest path from a source.
#include <memory>
#include <string>
#include <vector>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
// Candidate numbers index arrays 0..1000; rows of a NodeMatrix are 1..1000.
constexpr int MaxCandidates = MaxNode + 1;
constexpr int MaxRows = MaxNode;

// The rules that tell Yen and YenEq apart.
struct TYenRules {
  const char* Routine;
  int32_t Lim;     // distance limit of every search
  Node Extra;      // paths sought after the first one
  int32_t MaxCost; // the first path must not cost more
  bool EqualOnly;  // later paths must cost as much as the first, else at most MaxCost
};

using TNodes = std::vector<Node>;

// One call of Yen or YenEq: the saved costs, the log of arcs taken out, the candidates and
// the paths stored. The caller's rows are written only once the search has ended.
class TYenSearch {
public:
  TYenSearch(const T_GRAPHE_LISTE& G, TArcCost& W, const TYenRules& Rules)
      : G(G), W(W), Rules(Rules), Saved(std::make_unique<TArcCost>(W)) {
    CandCost.fill(NoPath);
  }
  TYenSearch(const TYenSearch&) = delete;
  TYenSearch& operator=(const TYenSearch&) = delete;
  // The costs are given back also when an error ends the call.
  ~TYenSearch() { GiveBack(); }

  // Returns the number of paths stored.
  Node Run(Node S, Node T);
  // Path r into row r of Paths, Len[r] and Cost[r], for the stored paths only.
  void Write(NodeMatrix& Paths, TNodeInfo& Len, TNodeCost& Cost) const;

private:
  const T_GRAPHE_LISTE& G;
  TArcCost& W;
  const TYenRules Rules;
  std::unique_ptr<TArcCost> Saved;
  std::vector<ArcNum> Removed;
  std::vector<TNodes> Candidates; // by number; emptied when taken
  TNodeCost CandCost;
  T_Heap Heap;
  TNodeCost V;
  TNodeInfo P;
  std::vector<TNodes> Stored; // nodes from entry 1, as in a row of Paths
  std::vector<int32_t> StoredCost;

  ArcNum FirstArc(Node X, Node Y) const;
  void Remove(Node X, Node Y);
  void RemoveBoth(Node X, Node Y) {
    Remove(X, Y);
    Remove(Y, X);
  }
  void GiveBack();
  void Deviate(const TNodes& Q, size_t I, int64_t RootDist, Node T);
  void AddCandidate(TNodes Path, int64_t Cost);
  void Store(TNodes Path, int32_t Cost);
  bool Accepted(int32_t Candidate, int32_t First) const {
    return Rules.EqualOnly ? Candidate == First : Candidate <= Rules.MaxCost;
  }
};

ArcNum TYenSearch::FirstArc(Node X, Node Y) const {
  for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K)
    if (G.LIRE_SUCC(K) == Y) return K;
  return 0;
}

// Both directions of every arc are taken out: a graph that lacks one cannot be searched.
void TYenSearch::Remove(Node X, Node Y) {
  const ArcNum K = FirstArc(X, Y);
  if (K == 0) G.Error(std::string(Rules.Routine) + ": invalid path through unconnected nodes");
  W[K] = NoPath;
  Removed.push_back(K);
}

void TYenSearch::GiveBack() {
  for (auto It = Removed.rbegin(); It != Removed.rend(); ++It) W[*It] = (*Saved)[*It];
  Removed.clear();
}

void TYenSearch::AddCandidate(TNodes Path, int64_t Cost) {
  for (const TNodes& C : Candidates)
    if (C == Path) return;
  if (Candidates.size() == MaxCandidates)
    G.Error(std::string(Rules.Routine) + ": trop de candidats");
  const Node Number = static_cast<Node>(Candidates.size());
  Candidates.push_back(std::move(Path));
  CandCost[Number] = LabelOf(Cost);
  Heap.HeapInsert(CandCost, Number);
}

void TYenSearch::Store(TNodes Path, int32_t Cost) {
  Path.insert(Path.begin(), 0);
  Stored.push_back(std::move(Path));
  StoredCost.push_back(Cost);
}

// The spur search from Q[I] (from 1; Q[0] unused) with the arcs that would repeat a stored
// path or pass through the root taken out.
void TYenSearch::Deviate(const TNodes& Q, size_t I, int64_t RootDist, Node T) {
  for (const TNodes& R : Stored) {
    if (R.size() <= I + 1 || !std::equal(Q.begin() + 1, Q.begin() + I + 1, R.begin() + 1)) continue;
    RemoveBoth(R[I], R[I + 1]);
  }
  for (size_t Q1 = 1; Q1 < I; ++Q1)
    for (ArcNum K = G.LIRE_HEAD(Q[Q1]); K < G.LIRE_HEAD(Q[Q1] + 1); ++K)
      RemoveBoth(Q[Q1], G.LIRE_SUCC(K));
  G.DijHeap(W, Q[I], T, V, P, Rules.Lim);
  if (V[T] < NoPath) {
    TNodeInfo Spur;
    Node SpurLen;
    G.GetPath(Q[I], T, P, Spur, SpurLen);
    TNodes Path(Q.begin() + 1, Q.begin() + I + 1);
    Path.insert(Path.end(), Spur.begin() + 2, Spur.begin() + SpurLen + 1);
    AddCandidate(std::move(Path), RootDist + V[T]);
  }
  GiveBack();
}

Node TYenSearch::Run(Node S, Node T) {
  G.DijHeap(W, S, T, V, P, Rules.Lim);
  // An unreachable target keeps 32767: a cost limit of 32767 or more lets Yen store it as
  // path 1 with no nodes, so that the caller reads its cost; YenEq finds no path.
  if (V[T] > Rules.MaxCost || (Rules.EqualOnly && V[T] >= NoPath)) return 0;
  TNodeInfo First;
  Node FirstLen;
  G.GetPath(S, T, P, First, FirstLen);
  Store(TNodes(First.begin() + 1, First.begin() + FirstLen + 1), V[T]);
  while (Stored.size() <= Rules.Extra) {
    const TNodes Q = Stored.back();
    int64_t RootDist = 0;
    for (size_t I = 1; I + 1 < Q.size(); ++I) {
      if (I > 1) {
        const ArcNum K = FirstArc(Q[I - 1], Q[I]);
        if (K != 0) RootDist += W[K];
      }
      Deviate(Q, I, RootDist, T);
    }
    if (Heap.HeapIsEmpty()) break;
    Node Taken;
    Heap.HeapMin(CandCost, Taken);
    TNodes Path = std::move(Candidates[Taken]);
    Candidates[Taken].clear();
    if (!Accepted(CandCost[Taken], StoredCost.front())) break;
    Store(std::move(Path), CandCost[Taken]);
  }
  return static_cast<Node>(Stored.size());
}

void TYenSearch::Write(NodeMatrix& Paths, TNodeInfo& Len, TNodeCost& Cost) const {
  for (size_t R = 1; R <= Stored.size(); ++R) {
    const TNodes& Path = Stored[R - 1];
    Len[R] = static_cast<Node>(Path.size() - 1);
    std::copy(Path.begin() + 1, Path.end(), Paths[R].begin() + 1);
    Cost[R] = StoredCost[R - 1];
  }
}

// Cost 1 on every arc 1..M.
std::unique_ptr<TArcCost> UnitCosts(ArcNum M) {
  auto W = std::make_unique<TArcCost>();
  for (ArcNum K = 1; K <= M; ++K) (*W)[K] = 1;
  return W;
}

// Yen and YenP once their nodes are checked.
Node KPaths(const T_GRAPHE_LISTE& G, TArcCost& W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len,
            TNodeCost& Cost, Node K, int32_t MaxCost, const char* Routine) {
  if (K > MaxRows - 1) G.Error(std::string(Routine) + ": K trop grand");
  TYenSearch Search(G, W, {Routine, 20, K, MaxCost, false});
  const Node Count = Search.Run(S, T);
  Search.Write(Paths, Len, Cost);
  return Count;
}

// YenEq and YenEqP once their nodes are checked.
void EqualPaths(const T_GRAPHE_LISTE& G, TArcCost& W, Node S, Node T, NodeMatrix& Paths,
                TNodeInfo& Len, TNodeCost& Cost, Node& NbPaths, int32_t Lim, const char* Routine) {
  TYenSearch Search(G, W, {Routine, Lim, 19, Lim, true});
  const Node Count = Search.Run(S, T);
  for (Node X = 0; X <= G.GraphOrder(); ++X) Cost[X] = NoPath;
  Search.Write(Paths, Len, Cost);
  NbPaths = Count;
}
} // namespace

Node T_GRAPHE_LISTE::Yen(TArcCost& W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len,
                         TNodeCost& Cost, Node K, int32_t MaxCost) const {
  CheckGraph("Yen");
  CheckNode(S, "Yen");
  CheckNode(T, "Yen");
  return KPaths(*this, W, S, T, Paths, Len, Cost, K, MaxCost, "Yen");
}

void T_GRAPHE_LISTE::YenEq(TArcCost& W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len,
                           TNodeCost& Cost, Node& NbPaths, int32_t Lim) const {
  CheckGraph("YenEq");
  CheckNode(S, "YenEq");
  CheckNode(T, "YenEq");
  EqualPaths(*this, W, S, T, Paths, Len, Cost, NbPaths, Lim, "YenEq");
}

Node T_GRAPHE_LISTE::YenP(PTArcCost W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len,
                          TNodeCost& Cost, Node K, int32_t MaxCost) const {
  CheckGraph("YenP");
  CheckNode(S, "YenP");
  CheckNode(T, "YenP");
  const auto Units = W == nullptr ? UnitCosts(LIRE_M()) : nullptr;
  return KPaths(*this, W != nullptr ? *W : *Units, S, T, Paths, Len, Cost, K, MaxCost, "YenP");
}

void T_GRAPHE_LISTE::YenEqP(PTArcCost W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len,
                            TNodeCost& Cost, Node& NbPaths, int32_t Lim) const {
  CheckGraph("YenEqP");
  CheckNode(S, "YenEqP");
  CheckNode(T, "YenEqP");
  const auto Units = W == nullptr ? UnitCosts(LIRE_M()) : nullptr;
  EqualPaths(*this, W != nullptr ? *W : *Units, S, T, Paths, Len, Cost, NbPaths, Lim, "YenEqP");
}

namespace {
// Heap search that keeps, in G, every predecessor on a shortest path. A node already taken
// gains further predecessors in G only: taking it again would never end on a circuit of
// cost 0, and its arcs were relaxed with its final label.
void TiedPredecessors(const T_GRAPHE_LISTE& L, PTArcCost W, Node S, TNodeCost& V, TNodeInfo& P,
                      T_GRAPHE_MATRICIEL& G) {
  const int64_t Floor = W == nullptr ? 0 : SimplePathFloor(L, *W);
  T_Heap Heap;
  TNodeBool Taken{};
  Heap.HeapInsert(V, S);
  auto Enter = [&](Node Y) {
    if (Heap.InHeap(Y))
      Heap.MoveUp(V, Y);
    else
      Heap.HeapInsert(V, Y);
  };
  while (!Heap.HeapIsEmpty()) {
    Node X;
    Heap.HeapMin(V, X);
    Taken[X] = true;
    for (ArcNum K = L.LIRE_HEAD(X); K < L.LIRE_HEAD(X + 1); ++K) {
      const Node Y = L.LIRE_SUCC(K);
      const int32_t C = W == nullptr ? 1 : (*W)[K];
      const int64_t D = LabelSum(V[X], C);
      if (D < V[Y]) {
        if (D < Floor) L.Error("DijHeapK: circuit de cout negatif");
        V[Y] = LabelOf(D);
        if (P[Y] != 0)
          for (Node I = 1; I <= G.LIRE_NX(); ++I) G.ECRIRE_A(I, Y, G.LIRE_NOARC());
        P[Y] = X;
        G.ECRIRE_A(X, Y, C);
        Taken[Y] = false;
        Enter(Y);
      } else if (D == V[Y] && Y != X && V[Y] < NoPath) {
        // A loop lies on no path, and 32767 is no path.
        G.ECRIRE_A(X, Y, C);
        if (Taken[Y]) continue;
        P[Y] = X;
        Enter(Y);
      }
    }
  }
}

// Every maximal path of G from S, depth first, successors in increasing node number. A
// path does not come back to a node on it, which only a circuit of cost 0 could offer.
void MaximalPaths(const T_GRAPHE& L, const T_GRAPHE_MATRICIEL& G, Node S, TNodeInfo& Len,
                  NodeMatrix& Paths, Node& NbPaths) {
  const Node N = G.LIRE_NX();
  TNodes Path{S};
  std::vector<bool> Descended{false};
  TNodeBool OnPath{};
  TNodeInfo Tried{}; // the last successor column tried from each node on the path
  OnPath[S] = true;
  NbPaths = 0;
  while (!Path.empty()) {
    const Node U = Path.back();
    Node J = static_cast<Node>(Tried[U] + 1);
    while (J <= N && (G.LIRE_A(U, J) == G.LIRE_NOARC() || OnPath[J])) ++J;
    if (J <= N) {
      Tried[U] = J;
      Descended.back() = true;
      Path.push_back(J);
      Descended.push_back(false);
      OnPath[J] = true;
      continue;
    }
    if (!Descended.back()) {
      if (NbPaths == MaxRows) L.Error("DijHeapK: trop de chemins");
      ++NbPaths;
      Len[NbPaths] = static_cast<Node>(Path.size());
      std::copy(Path.begin(), Path.end(), Paths[NbPaths].begin() + 1);
    }
    Tried[U] = 0;
    OnPath[U] = false;
    Path.pop_back();
    Descended.pop_back();
  }
}
} // namespace

void T_GRAPHE_LISTE::DijHeapK(PTArcCost W, Node S, TNodeCost& V, TNodeInfo& P, TNodeInfo& Len,
                              NodeMatrix& Paths, Node& NbPaths) const {
  CheckGraph("DijHeapK");
  CheckNode(S, "DijHeapK");
  const auto G = std::make_unique<T_GRAPHE_MATRICIEL>();
  G->ECRIRE_NOARC(-1);
  G->ECRIRE_NX(LIRE_NX());
  for (Node I = 1; I <= LIRE_NX(); ++I)
    for (Node J = 1; J <= LIRE_NX(); ++J) G->ECRIRE_A(I, J, -1);
  InitLabels(S, V, P);
  TiedPredecessors(*this, W, S, V, P, *G);
  MaximalPaths(*this, *G, S, Len, Paths, NbPaths);
}

} // namespace pardel
