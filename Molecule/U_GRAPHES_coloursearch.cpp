// Searches for colourings with fewer colours: local search and simulated annealing over node
// orders, tabu search over colour changes with a shrinking number of colours, and an exact
// enumeration with a limit on its tree nodes. Their traces are written only when TRACE is on.
#include <algorithm>
#include <bitset>
#include <iostream>
#include <string>
#include <vector>

#include "U_GRAPHES.h"
#include "U_GRAPHES_anneal.h"
#include "unumtext.h"

namespace pardel {

void T_GRAPHE_LISTE::Local(TNodeInfo& Color, Node& NC) const {
  CheckGraph("Local");
  const Node N = GraphOrder();
  TNodeInfo Order{}, Trial{};
  LFOrder(Order);
  SeqColor(Order, Color, NC);
  if constexpr (TRACE) std::cout << "\nNC initial : " << NC << "\n";
  // A pass ends at the first swap of two positions that needs fewer colours.
  for (bool Improved = true; Improved;) {
    Improved = false;
    for (Node I = 1; I < N && !Improved; ++I)
      for (Node J = I + 1; J <= N && !Improved; ++J) {
        std::swap(Order[I], Order[J]);
        Node TrialNC;
        SeqColor(Order, Trial, TrialNC);
        if (TrialNC < NC) {
          Color = Trial;
          NC = TrialNC;
          Improved = true;
          if constexpr (TRACE) std::cout << "Meilleur NC: " << NC << "\n";
        } else {
          std::swap(Order[I], Order[J]);
        }
      }
  }
}

void T_GRAPHE_LISTE::SimAnS(TStringList& Log, int32_t NbSteps, double T0, double Alpha, double Tmin,
                            int32_t Seed, bool UseClock, TNodeInfo& Color, Node& NC,
                            int32_t& Iter) const {
  CheckGraph("SimAnS");
  CheckCooling(*this, "SimAnS", Alpha, Tmin);
  Log.Clear();
  SeedGraphRandom(Seed, UseClock);
  const Node N = GraphOrder();
  TNodeInfo Order{}, Trial{};
  for (Node X = 1; X <= N; ++X) Order[X] = X;
  SeqColor(Order, Color, NC);
  if constexpr (TRACE) Log.Add("NC initial: " + EdInt(NC));
  TNodeInfo Best = Color;
  Node BestNC = NC;
  Iter = 0;
  // One node has no second position to swap with.
  Anneal(
      N < 2 ? 0 : NbSteps, T0, Alpha, Tmin,
      [&](int32_t Step, double Temp) {
        if constexpr (TRACE) Log.Add("Passe: " + EdInt(Step) + ",T: " + FloatToGeneral(Temp, 15));
      },
      [&](double Temp) {
        ++Iter;
        const Node I = static_cast<Node>(1 + Random(N));
        Node J;
        do J = static_cast<Node>(1 + Random(N));
        while (J == I);
        std::swap(Order[I], Order[J]);
        Node TrialNC;
        SeqColor(Order, Trial, TrialNC);
        const int G = TrialNC - NC;
        if (G > 0 && !AcceptWorse(G, Temp)) {
          std::swap(Order[I], Order[J]);
          return;
        }
        Color = Trial;
        NC = TrialNC;
        if (NC < BestNC) {
          if constexpr (TRACE) {
            Log.Add("Meilleur NC:");
            Log.Add(EdInt(NC));
          }
          Best = Color;
          BestNC = NC;
        }
      });
  Color = Best;
  NC = BestNC;
}

namespace {
// The tabu search of TabuCol for K colours: the clash table TClash[x][c] counts the
// successors of x that hold colour c, NClash the arcs (x, y), y > x, inside one colour.
class TTabuCol {
public:
  static constexpr int32_t Capacity = 101;

  TTabuCol(const T_GRAPHE_LISTE& G, int32_t TabuLen, int32_t MaxIter, TNodeInfo& Color,
           int32_t& Iter)
      : G(G), N(G.GraphOrder()), TabuLen(TabuLen), MaxIter(MaxIter), Color(Color), Iter(Iter),
        Clash((N + 1) * (N + 1), 0) {}

  int32_t NClash = 0;

  void PutKColors(Node NewK) {
    K = NewK;
    for (Node X = 1; X <= N; ++X) Color[X] = static_cast<Node>(X % K + 1);
  }

  void BuildTClash() {
    std::fill(Clash.begin(), Clash.end(), 0);
    NClash = 0;
    for (Node X = 1; X <= N; ++X)
      for (ArcNum A = G.LIRE_HEAD(X); A < G.LIRE_HEAD(X + 1); ++A) {
        const Node Y = G.LIRE_SUCC(A);
        ++TClash(X, Color[Y]);
        if (Y > X && Color[X] == Color[Y]) ++NClash;
      }
  }

  void TabuSearch() {
    ClearTabuList();
    Iter = 0;
    do {
      ++Iter;
      Node X, C;
      int32_t D;
      if (!Explore(X, C, D)) break;
      UpdateTabuList(X, Color[X]);
      Color[X] = C;
      BuildTClash();
      if (TRACE && NClash != D) G.Error("Clash crash");
    } while (Iter != MaxIter && NClash != 0);
    if constexpr (TRACE)
      if (NClash == 0) std::cout << "Reduced to 0 in " << Iter << " iterations\n";
  }

private:
  int32_t& TClash(Node X, Node C) { return Clash[X * (N + 1) + C]; }

  // The recolouring of a conflicting node that leaves the fewest clashes, tabu moves aside.
  bool Explore(Node& BestX, Node& BestC, int32_t& D) {
    D = 99900;
    bool Found = false;
    for (Node X = 1; X <= N; ++X) {
      const int32_t Own = TClash(X, Color[X]);
      if (Own == 0) continue;
      for (Node C = 1; C <= K; ++C) {
        if (C == Color[X]) continue;
        const int32_t After = NClash - Own + TClash(X, C);
        if (After < D && NotTabu(X, C)) {
          D = After;
          BestX = X;
          BestC = C;
          Found = true;
        }
      }
    }
    return Found;
  }

  bool NotTabu(Node X, Node C) const {
    for (int32_t I = 1; I <= TabuLen; ++I)
      if (List[I].first == X && List[I].second == C) return false;
    return true;
  }

  void UpdateTabuList(Node X, Node C) {
    if (++Pos > TabuLen) Pos = 1;
    List[Pos] = {X, C};
  }

  void ClearTabuList() {
    for (int32_t I = 0; I <= TabuLen; ++I) List[I] = {0, 0};
    Pos = 0;
  }

  const T_GRAPHE_LISTE& G;
  const Node N;
  const int32_t TabuLen;
  const int32_t MaxIter;
  TNodeInfo& Color;
  int32_t& Iter;
  std::vector<int32_t> Clash;
  Node K = 1;
  std::array<std::pair<Node, Node>, Capacity + 1> List{};
  int32_t Pos = 0;
};
} // namespace

void T_GRAPHE_LISTE::TabuCol(int32_t TabuLen, int32_t MaxIter, TNodeInfo& Color, Node& NC,
                             int32_t& Iter) const {
  CheckGraph("TabuCol");
  if (TabuLen > TTabuCol::Capacity) Error("TabuCol: liste taboue trop longue");
  // A search without a limit need not end.
  if (MaxIter < 1) Error("TabuCol: MaxIter inferieur a 1");
  Iter = 0;
  DSatur(Color, NC);
  TNodeInfo Best = Color;
  Node K = NC;
  if constexpr (TRACE) std::cout << "Nombre initial de couleurs: " << K << "\n";
  TTabuCol Search(*this, TabuLen, MaxIter, Color, Iter);
  // Down to one colour at most: K = 0 has no colouring to try.
  for (--K; K >= 1; --K) {
    if constexpr (TRACE) std::cout << "Essaie K=" << K;
    Search.PutKColors(K);
    Search.BuildTClash();
    if constexpr (TRACE) std::cout << ", NClash: " << Search.NClash << "\n";
    if (Search.NClash > 0) Search.TabuSearch();
    if (Search.NClash > 0) break;
    Best = Color;
  }
  Color = Best;
  NC = static_cast<Node>(K + 1);
}

namespace {
// The exact enumeration: level k colours node V[k] of the largest-first order from its
// candidate set U[k]; a complete colouring with q colours sends the search back for one with
// fewer. The trace goes to standard output.
class TBacktrack {
public:
  TBacktrack(const T_GRAPHE_LISTE& G, TNodeInfo& Color, Node& NC, int32_t& Nodes)
      : G(G), N(G.GraphOrder()), Color(Color), NC(NC), Nodes(Nodes), U(N + 1), SavedQ(N + 1, 0) {
    G.LFOrder(V);
  }

  void Run(int32_t MaxNodes) {
    for (Node X = 1; X <= N; ++X) Color[X] = 0;
    Color[V[1]] = 1;
    NC = static_cast<Node>(N + 1);
    Nodes = 1;
    if constexpr (TRACE) std::cout << "\n";
    // With one colour the search goes back below level 1.
    if (N > 1) do
        Step();
      while (K > 1 && Nodes < MaxNodes);
    // Stopped before its first complete colouring, the search returns the one that its
    // first descent completes, which is the sequential colouring in its order.
    if (Found)
      Color = Best;
    else
      G.SeqColor(V, Color, NC);
    ++Nodes;
  }

private:
  void Step() {
    if (Forward) Deeper();
    if (U[K].none())
      Back();
    else
      ColourLevel();
  }

  void Deeper() {
    ++Nodes;
    SavedQ[K] = Q;
    ++K;
    const Node X = V[K];
    int B = 1;
    for (int L = 1; L < K; ++L) B = std::max(B, Color[V[L]] + 1);
    B = std::min({B, K, G.Degree(X) + 1, NC - 1});
    U[K].reset();
    for (int C = 1; C <= B; ++C) U[K].set(C);
    for (ArcNum A = G.LIRE_HEAD(X); A < G.LIRE_HEAD(X + 1); ++A)
      if (Color[G.LIRE_SUCC(A)] <= B) U[K].reset(Color[G.LIRE_SUCC(A)]);
    if constexpr (TRACE)
      std::cout << "Tree node #" << Nodes << ", V" << K << " = " << X
                << ", U:" << (U[K].none() ? "empty. " : ". ");
  }

  void Back() {
    Color[V[K]] = 0;
    --K;
    Q = SavedQ[K];
    Forward = false;
    if constexpr (TRACE) {
      std::cout << "BACKTRACK to V" << K << "\n";
      T_GRAPHE::Pause("");
    }
  }

  void ColourLevel() {
    int J = 0;
    for (int C = 1; C <= N && J == 0; ++C)
      if (U[K].test(C)) J = C;
    if (J == 0) G.Error("BACKTRACK: cannot find j!");
    U[K].reset(J);
    Color[V[K]] = static_cast<Node>(J);
    if constexpr (TRACE) std::cout << "Give color " << J << ".";
    Q = std::max(Q, J);
    if (K < N) {
      Forward = true;
      if constexpr (TRACE) {
        std::cout << "\n";
        T_GRAPHE::Pause("");
      }
    } else {
      Complete();
    }
  }

  // A colouring with Q colours: keep it and go back to the level before the first node of
  // colour Q, with the colours Q and above taken out of the levels in between.
  void Complete() {
    if constexpr (TRACE) {
      std::cout << Q << " couleurs trouvees au noeud #" << Nodes << "\n";
      std::cout << " " << Q << "-coloring found!\n";
      T_GRAPHE::Pause("");
    }
    Best = Color;
    Found = true;
    int I = 0;
    for (int L = 1; L <= N && I == 0; ++L)
      if (Color[V[L]] == Q) I = L;
    if (I == 0) G.Error("BACKTRACK: cannot find i!");
    for (int L = 2; L < I; ++L) RemoveColours(L);
    for (int L = I + 1; L <= N; ++L) Color[V[L]] = 0;
    NC = static_cast<Node>(Q);
    Q = NC - 1;
    K = I - 1;
    Forward = false;
  }

  void RemoveColours(int L) {
    std::string Removed;
    for (int C = Q; C <= NC - 1; ++C)
      if (U[L].test(C)) {
        U[L].reset(C);
        Removed += T_GRAPHE::EdInt(C);
      }
    if constexpr (TRACE)
      if (!Removed.empty()) std::cout << "Colors removed in S[" << L << "].U:" << Removed << "\n";
  }

  const T_GRAPHE_LISTE& G;
  const Node N;
  TNodeInfo& Color;
  Node& NC;
  int32_t& Nodes;
  TNodeInfo V{};
  std::vector<std::bitset<MaxNode + 1>> U; // candidate colours of each level
  std::vector<int> SavedQ;                 // q when each level was left forward
  TNodeInfo Best{};
  bool Found = false;
  bool Forward = true;
  int K = 1;
  int Q = 1;
};
} // namespace

void T_GRAPHE_LISTE::Backtrack(int32_t MaxNodes, TNodeInfo& Color, Node& NC, int32_t& Nodes) const {
  CheckGraph("Backtrack");
  TBacktrack(*this, Color, NC, Nodes).Run(MaxNodes);
}

} // namespace pardel
