// Maximum flows (augmenting paths breadth-first, capacity scaling, shortest augmenting paths
// with distance labels), the minimum-cost flow by successive shortest paths, and the flow
// checker. The residual graph is read through the reverse graph: an arc can be used forward
// while its flow is below its capacity and backward while it carries flow.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
// True when K is an arc of U's list entering Y.
bool ArcFromTo(const T_GRAPHE_LISTE& G, ArcNum K, Node U, Node Y) {
  return K >= G.LIRE_HEAD(U) && K < G.LIRE_HEAD(U + 1) && G.LIRE_SUCC(K) == Y;
}
} // namespace

void T_GRAPHE_LISTE::Augment(Node s, Node t, TArcCost& X, const TNodeCost& Delta,
                             const THead& ArcTo, const TNodeInfo& Pred) const {
  CheckGraph("Augment");
  CheckNode(s, "Augment", "source inconnue");
  CheckNode(t, "Augment", "puits inconnu");
  // The caller's labels are followed once before X changes: a chain that never comes back
  // to s, or an arc that does not join its two nodes, would write outside the flow.
  int Steps = 0;
  for (Node Y = t; Y != s; Y = Pred[Y]) {
    const Node U = Pred[Y];
    if (U < 1 || U > GraphOrder() || ++Steps >= static_cast<int>(GraphOrder()))
      Error("Augment: la chaine des predecesseurs n'atteint pas s");
    if (!ArcFromTo(*this, ArcTo[Y], U, Y) && !ArcFromTo(*this, ArcTo[Y], Y, U))
      Error("Augment: arc de ArcTo hors du chemin");
  }
  const int32_t D = Delta[t];
  for (Node Y = t; Y != s; Y = Pred[Y]) {
    const ArcNum K = ArcTo[Y];
    if (LIRE_SUCC(K) == Y)
      X[K] += D;
    else
      X[K] -= D;
  }
}

namespace {
// The state of one flow call: the reverse graph R with its arc correspondence, the flow and
// the labels of the searches.
class TFlow {
public:
  TFlow(const T_GRAPHE_LISTE& G, const TArcCost& Cap, TArcCost& X, Node S, Node T,
        const char* Routine, int32_t& FlowVal)
      : G(G), Cap(Cap), X(X), S(S), T(T), N(G.GraphOrder()), Routine(Routine), FlowVal(FlowVal) {
    G.CheckGraph(Routine);
    G.CheckNode(S, Routine, "source inconnue");
    G.CheckNode(T, Routine, "puits inconnu");
    // From a node to itself any amount could be pushed round again and again.
    if (S == T) G.Error(std::string(Routine) + ": source et puits confondus");
    G.BuildPreds(R, Inv.get());
    FlowVal = 0;
    for (ArcNum K = 1; K <= G.LIRE_M(); ++K) X[K] = 0;
  }

  // Breadth-first labelling from S over the arcs with room at least Threshold; true when T
  // is labelled.
  bool Label(int64_t Threshold) {
    Pred.fill(0);
    Pred[S] = S;
    Delta[S] = NoPath;
    T_PILE_FILE Queue;
    Queue.EnQueue(S);
    while (!Queue.SetIsEmpty() && Pred[T] == 0) {
      Node U;
      Queue.DeQueue(U);
      for (ArcNum K = G.LIRE_HEAD(U); K < G.LIRE_HEAD(U + 1); ++K)
        if (Forward(K) >= Threshold) Reach(Queue, U, G.LIRE_SUCC(K), K, Forward(K));
      for (ArcNum J = R.LIRE_HEAD(U); J < R.LIRE_HEAD(U + 1); ++J)
        if (X[(*Inv)[J]] >= Threshold) Reach(Queue, U, R.LIRE_SUCC(J), (*Inv)[J], X[(*Inv)[J]]);
    }
    return Pred[T] != 0;
  }

  // Pushes Delta[T] along the labelled path.
  void AugmentLabelled() {
    G.Augment(S, T, X, Delta, ArcTo, Pred);
    AddFlow(Delta[T]);
  }

  void AddFlow(int64_t Amount) { FlowVal = G.Fit32(FlowVal + Amount, Routine); }
  // The room left on arc K used forward.
  int64_t Forward(ArcNum K) const { return static_cast<int64_t>(Cap[K]) - X[K]; }

  const T_GRAPHE_LISTE& G;
  const TArcCost& Cap;
  TArcCost& X;
  const Node S, T;
  const Node N;
  const char* Routine;
  int32_t& FlowVal;
  T_GRAPHE_LISTE R;
  std::unique_ptr<TInverse> Inv = NewGraphArray<TInverse>();
  TNodeInfo Pred{};
  THead ArcTo{};
  TNodeCost Delta{};

private:
  void Reach(T_PILE_FILE& Queue, Node U, Node Y, ArcNum K, int64_t Room) {
    if (Pred[Y] != 0) return;
    Pred[Y] = U;
    ArcTo[Y] = K;
    Delta[Y] = static_cast<int32_t>(std::min<int64_t>(Delta[U], Room));
    Queue.EnQueue(Y);
  }
};
} // namespace

void T_GRAPHE_LISTE::Fulkerson(const TArcCost& Cap, Node s, Node t, int32_t& FlowVal,
                               TArcCost& X) const {
  TFlow Flow(*this, Cap, X, s, t, "Fulkerson", FlowVal);
  while (Flow.Label(1)) Flow.AugmentLabelled();
}

void T_GRAPHE_LISTE::Scaling(const TArcCost& Cap, Node s, Node t, int32_t& FlowVal,
                             TArcCost& X) const {
  TFlow Flow(*this, Cap, X, s, t, "Scaling", FlowVal);
  int32_t Cmax = -32767;
  for (ArcNum K = 1; K <= LIRE_M(); ++K) Cmax = std::max(Cmax, Cap[K]);
  // The largest power of two not above Cmax; none below a capacity of 1, where a
  // threshold of 0 would let empty paths be pushed for ever.
  int64_t Threshold = 1;
  while (Threshold <= Cmax) Threshold *= 2;
  for (Threshold /= 2; Threshold > 0; Threshold /= 2)
    while (Flow.Label(Threshold)) Flow.AugmentLabelled();
}

namespace {
// Shortest augmenting paths: D[x] is the distance in arcs from x to t in the residual
// graph, advanced along arcs with D[y] + 1 = D[x] and raised on a retreat.
class TAhuja : public TFlow {
public:
  using TFlow::TFlow;

  void Run() {
    for (Node X = 1; X <= N; ++X) {
      CurF[X] = G.LIRE_HEAD(X);
      CurB[X] = R.LIRE_HEAD(X);
    }
    ExactLabels();
    Node U = S;
    Pred[S] = S;
    while (!Stop && D[S] < N) {
      if (Advance(U)) {
        if (U == T) {
          AugmentPath();
          U = S;
        }
      } else {
        Retreat(U);
      }
    }
  }

private:
  static constexpr int32_t Unreached = 999;

  // Breadth-first from t over the reverse graph; capacities are not looked at.
  void ExactLabels() {
    for (Node X = 1; X <= N; ++X) D[X] = Unreached;
    D[T] = 0;
    T_PILE_FILE Queue;
    Queue.EnQueue(T);
    while (!Queue.SetIsEmpty()) {
      Node X;
      Queue.DeQueue(X);
      for (ArcNum J = R.LIRE_HEAD(X); J < R.LIRE_HEAD(X + 1); ++J) {
        const Node Y = R.LIRE_SUCC(J);
        if (Y != T && D[Y] == Unreached) {
          D[Y] = D[X] + 1;
          Queue.EnQueue(Y);
        }
      }
    }
    for (Node X = 1; X <= N; ++X) ++Count[D[X]];
  }

  // Moves U on along an admissible arc, forward arcs first.
  bool Advance(Node& U) {
    ArcNum& F = CurF[U];
    while (F < G.LIRE_HEAD(U + 1) && !(Forward(F) > 0 && D[G.LIRE_SUCC(F)] + 1 == D[U])) ++F;
    if (F < G.LIRE_HEAD(U + 1)) return MoveTo(U, G.LIRE_SUCC(F));
    ArcNum& B = CurB[U];
    while (B < R.LIRE_HEAD(U + 1) && !(X[(*Inv)[B]] > 0 && D[R.LIRE_SUCC(B)] + 1 == D[U])) ++B;
    if (B < R.LIRE_HEAD(U + 1)) return MoveTo(U, R.LIRE_SUCC(B));
    return false;
  }

  bool MoveTo(Node& U, Node Y) {
    Pred[Y] = U;
    U = Y;
    return true;
  }

  // U's label becomes one more than the least label of its residual neighbours; an emptied
  // label level cuts every remaining node off from t.
  void Retreat(Node& U) {
    int32_t Least = INT32_MAX;
    for (ArcNum K = G.LIRE_HEAD(U); K < G.LIRE_HEAD(U + 1); ++K)
      if (Forward(K) > 0) Least = std::min(Least, D[G.LIRE_SUCC(K)]);
    for (ArcNum J = R.LIRE_HEAD(U); J < R.LIRE_HEAD(U + 1); ++J)
      if (X[(*Inv)[J]] > 0) Least = std::min(Least, D[R.LIRE_SUCC(J)]);
    if (Least == INT32_MAX) Least = Unreached;
    CurF[U] = G.LIRE_HEAD(U);
    CurB[U] = R.LIRE_HEAD(U);
    if (--Count[D[U]] == 0) Stop = true;
    D[U] = Least + 1;
    ++Count[D[U]];
    U = Pred[U];
  }

  // The arc that leaves a node of the path: its current forward arc while that lies in its
  // list, else the arc of the graph behind its current backward arc.
  bool LeavesForward(Node U) const { return CurF[U] < G.LIRE_HEAD(U + 1); }
  ArcNum ArcFrom(Node U) const { return LeavesForward(U) ? CurF[U] : (*Inv)[CurB[U]]; }

  void AugmentPath() {
    int64_t Amount = NoPath;
    for (Node Y = T; Y != S; Y = Pred[Y]) {
      const Node U = Pred[Y];
      Amount = std::min(Amount, LeavesForward(U) ? Forward(ArcFrom(U)) : X[ArcFrom(U)]);
    }
    for (Node Y = T; Y != S; Y = Pred[Y]) {
      const Node U = Pred[Y];
      X[ArcFrom(U)] += static_cast<int32_t>(LeavesForward(U) ? Amount : -Amount);
    }
    AddFlow(Amount);
  }

  THead CurF{}, CurB{};
  TNodeCost D{};
  // Labels above 999 come from retreats only, each node reaching one at most once.
  std::vector<int32_t> Count = std::vector<int32_t>(2 * MaxNode + 2, 0);
  bool Stop = false;
};
} // namespace

void T_GRAPHE_LISTE::Ahuja(const TArcCost& Cap, Node s, Node t, int32_t& FlowVal,
                           TArcCost& X) const {
  TAhuja(*this, Cap, X, s, t, "Ahuja", FlowVal).Run();
}

namespace {
// Successive shortest paths: each search is a label-correcting pass from s over the residual
// graph, a backward use costing minus the arc's cost.
class TBusacker : public TFlow {
public:
  TBusacker(const T_GRAPHE_LISTE& G, const TArcCost& Cap, const TArcCost& W, TArcCost& X, Node S,
            Node T, int32_t& FlowVal, int32_t& CostVal)
      : TFlow(G, Cap, X, S, T, "Busacker", FlowVal), W(W), CostVal(CostVal),
        Dist(MaxNode + 1, NoPath) {
    CostVal = 0;
  }

  void Run(int32_t F) {
    do {
      Search();
      if (Pred[T] == 0) break;
      Delta[T] = G.Fit32(std::min<int64_t>(static_cast<int64_t>(F) - FlowVal, Delta[T]), Routine);
      G.Augment(S, T, X, Delta, ArcTo, Pred);
      CostVal = G.Fit32(CostVal + static_cast<int64_t>(Delta[T]) * Dist[T], Routine);
      AddFlow(Delta[T]);
    } while (FlowVal != F);
  }

private:
  void Search() {
    for (Node U = 1; U <= N; ++U) {
      Pred[U] = 0;
      Dist[U] = NoPath;
    }
    Dist[S] = 0;
    Pred[S] = S;
    Delta[S] = NoPath;
    std::vector<int32_t> Appended(N + 1, 0);
    T_PILE_FILE Queue;
    Queue.EnQueue(S);
    while (!Queue.SetIsEmpty()) {
      Node U;
      Queue.DeQueue(U);
      for (ArcNum K = G.LIRE_HEAD(U); K < G.LIRE_HEAD(U + 1); ++K)
        if (Forward(K) > 0)
          Relax(Queue, Appended, U, G.LIRE_SUCC(K), K, Dist[U] + W[K], Forward(K));
      for (ArcNum J = R.LIRE_HEAD(U); J < R.LIRE_HEAD(U + 1); ++J) {
        const ArcNum K = (*Inv)[J];
        if (X[K] > 0) Relax(Queue, Appended, U, R.LIRE_SUCC(J), K, Dist[U] - W[K], X[K]);
      }
    }
  }

  // Without a circuit of negative cost no node joins the queue n times in one search.
  void Relax(T_PILE_FILE& Queue, std::vector<int32_t>& Appended, Node U, Node Y, ArcNum K,
             int64_t Length, int64_t Room) {
    if (!(Length < Dist[Y])) return;
    Dist[Y] = Length;
    Pred[Y] = U;
    ArcTo[Y] = K;
    Delta[Y] = static_cast<int32_t>(std::min<int64_t>(Delta[U], Room));
    if (Queue.InSet(Y)) return;
    if (++Appended[Y] > N) G.Error("Busacker: circuit de cout negatif");
    Queue.EnQueue(Y);
  }

  const TArcCost& W;
  int32_t& CostVal;
  std::vector<int64_t> Dist;
};
} // namespace

void T_GRAPHE_LISTE::Busacker(const TArcCost& Cap, const TArcCost& W, Node s, Node t, int32_t F,
                              int32_t& FlowVal, int32_t& CostVal, TArcCost& X) const {
  TBusacker(*this, Cap, W, X, s, t, FlowVal, CostVal).Run(F);
}

void T_GRAPHE_LISTE::CheckFlow(const TArcCost& Cap, Node s, Node t, int32_t F,
                               const TArcCost& X) const {
  CheckGraph("CheckFlow");
  CheckNode(s, "CheckFlow", "source inconnue");
  CheckNode(t, "CheckFlow", "puits inconnu");
  for (ArcNum K = 1; K <= LIRE_M(); ++K) {
    if (X[K] < 0) Error("CheckFlow: flot negatif sur un arc");
    if (X[K] > Cap[K]) Error("CheckFlow: flot excedant capacite en " + EdInt(K));
  }
  std::vector<int64_t> In(MaxNode + 1, 0), Out(MaxNode + 1, 0);
  for (Node U = 1; U <= GraphOrder(); ++U)
    for (ArcNum K = LIRE_HEAD(U); K < LIRE_HEAD(U + 1); ++K) {
      Out[U] += X[K];
      In[LIRE_SUCC(K)] += X[K];
    }
  for (Node U = 1; U <= GraphOrder(); ++U)
    if (U != s && U != t && In[U] != Out[U])
      Error("CheckFlow : Node " + EdInt(U) + ". In=" + std::to_string(In[U]) +
            ". Out=" + std::to_string(Out[U]));
  if (Out[s] != F) Error("CheckFlow: flot de s <> F");
  if (In[t] != F) Error("CheckFlow: flot vers t <> F");
}

} // namespace pardel
