/*
 * Implements the graph classes' checks and utilities. Every refusal goes through Error, with
 * messages built as "<Routine>: <text>". CheckGraph first checks the node count and then, for
 * lists, each invariant in turn. CheckNodeLists runs a fast test of one node's lists and falls
 * back to CheckGraph and CheckNode only on failure, so it reports the same first fault. The
 * degree, successor, loop and arc-count queries read the forward star or the matrix directly.
 */
#include "U_GRAPHES.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>

namespace pardel {

void T_GRAPHE::Error(const std::string& Message) {
  throw E_EXCEPTION_U_GRAPHES("Unite: U_GRAPHES, Message : " + Message);
}

void T_GRAPHE::CheckNode(Node X, const char* Routine, const char* What) const {
  // n is NX + NY, so nodes on the second side of a bipartite graph are accepted.
  if (X < 1 || X > GraphOrder()) Error(std::string(Routine) + ": " + What);
}

void T_GRAPHE::RefuseValue(int32_t Value, int32_t Largest, const char* Setter, const char* What) {
  // Example: RefuseValue(1200, 1000, "ECRIRE_NX", "NX") raises "ECRIRE_NX: NX 1200 hors de
  // 0..1000".
  Error(std::string(Setter) + ": " + What + " " + EdInt(Value) + " hors de 0.." + EdInt(Largest));
}

// Each side fits the setters: the sum, taken in int, could still pass the arrays.
void T_GRAPHE::CheckGraph(const char* Routine) const {
  if (FNX + FNY > MaxOrder()) Error(std::string(Routine) + ": trop de sommets");
}

void T_GRAPHE_LISTE::CheckGraph(const char* Routine) const {
  // The base check runs first, so N is within MaxOrder before any head is read.
  T_GRAPHE::CheckGraph(Routine);
  auto Refuse = [Routine](const std::string& What) { Error(std::string(Routine) + ": " + What); };
  const Node N = GraphOrder();
  // Any other heads are accepted here, which lets a new graph with zero heads pass.
  if (N == 0 && FM == 0) return;
  if (LIRE_HEAD(1) != 1) Refuse("Head[1] different de 1");
  // Example of sound lists: N = 2, M = 3, heads 1, 3, 4 (node 1 has arcs 1..2, node 2 has arc 3).
  for (Node X = 1; X <= N; ++X)
    if (LIRE_HEAD(X + 1) < LIRE_HEAD(X)) Refuse("Head decroissant au sommet " + EdInt(X));
  if (LIRE_HEAD(N + 1) != FM + 1) Refuse("Head[n+1] different de M+1");
  for (ArcNum K = 1; K <= FM; ++K)
    if (LIRE_SUCC(K) < 1 || LIRE_SUCC(K) > N)
      Refuse("successeur hors du graphe a l'arc " + EdInt(K));
}

int32_t T_GRAPHE::Fit32(int64_t Value, const char* Routine) const {
  if (Value < INT32_MIN || Value > INT32_MAX)
    Error(std::string(Routine) + ": debordement d'entier");
  return static_cast<int32_t>(Value);
}

std::string T_GRAPHE::EdInt(int32_t Value) {
  return std::to_string(Value);
}

std::string T_GRAPHE::StringOf(uint8_t Count, char Ch) {
  return std::string(Count, Ch);
}

uint8_t T_GRAPHE::MaxCostLen(const TArcCost* W, ArcNum M) {
  if (M > MaxArcNum) Error("MaxCostLen: trop d'arcs");
  size_t Longest = 0;
  // The width counts the sign: a cost of -120 gives 4.
  for (ArcNum K = 1; K <= M; ++K) Longest = std::max(Longest, EdInt((*W)[K]).size());
  return static_cast<uint8_t>(Longest);
}

void T_GRAPHE::LoadW(TPTArcCost& T, PTArcCost W1, PTArcCost W2, PTArcCost W3, CostNb& Count) {
  T[1] = W1;
  T[2] = W2;
  T[3] = W3;
  Count = 0;
  // Example: only W2 non-null gives Count = 2. A null after a non-null does not lower Count.
  for (CostNb Q = 1; Q <= 3; ++Q)
    if (T[Q] != nullptr) Count = Q;
}

double T_GRAPHE::Chrono() {
  using namespace std::chrono;
  const auto Now = system_clock::now();
  const std::time_t Seconds = system_clock::to_time_t(Now);
  std::tm Local{};
  // localtime_r supplies tm_gmtoff, the local offset from UTC in seconds, which turns the epoch
  // count into local time.
  localtime_r(&Seconds, &Local);
  const double Millis =
      static_cast<double>(duration_cast<milliseconds>(Now.time_since_epoch()).count() % 1000);
  const double LocalSeconds = static_cast<double>(Seconds + Local.tm_gmtoff) + Millis / 1000.0;
  // Example: local midnight at the start of the second day of 1970 gives 86400 seconds, that is
  // 25570.0.
  return 25569.0 + LocalSeconds / 86400.0; // 1970-01-01 is day 25569
}

void T_GRAPHE::Compare(const TNodeCost& A, const TNodeCost& B, Node N) const {
  if (N > MaxNode) Error("Compare: trop de sommets");
  for (Node I = 1; I <= N; ++I)
    if (A[I] != B[I]) Error("Compare: A et B different a l'indice " + EdInt(I) + "\a");
}

void T_GRAPHE::GetPath(Node S, Node T, const TNodeInfo& P, TNodeInfo& Path, Node& Len) const {
  CheckGraph("GetPath");
  CheckNode(S, "GetPath");
  CheckNode(T, "GetPath");
  // P[S] = S is how a search from S marks its root, so any other value means P came from another
  // search.
  if (P[S] != S) Error("GetPath: la derniere BFS/DFS n'est pas partie de s");
  if (P[T] == 0) {
    Len = 0;
    return;
  }
  T_PILE_FILE Set;
  // A path has at most n nodes: a longer walk is a chain that never reaches S.
  int Steps = 0;
  // The walk runs from T back to S. Push puts each node at the front, so S comes out first.
  // Example: P[T] = A and P[A] = S push T, A, then S and pop S, A, T.
  for (Node X = T; X != S; X = P[X]) {
    // Push ignores a node already in the set, so the step limit is what stops a predecessor cycle.
    if (X == 0 || X > GraphOrder() || ++Steps >= static_cast<int>(GraphOrder()))
      Error("GetPath: la chaine des predecesseurs n'atteint pas s");
    Set.Push(X);
  }
  Set.Push(S);
  Len = 0;
  while (!Set.SetIsEmpty()) Set.Pop(Path[++Len]);
}

// Lists that pass these tests are the ones a sound graph gives X, and reading them stays within
// the arrays. Only lists that fail them pay for the whole check, which names the first fault.
void T_GRAPHE_LISTE::CheckNodeLists(Node X, const char* Routine) const {
  const Node N = GraphOrder();
  // Short-circuit evaluation reads X's heads only after X is known to be a node 1..N.
  bool Sound = N <= MaxOrder() && X >= 1 && X <= N && LIRE_HEAD(1) == 1 &&
               LIRE_HEAD(N + 1) == FM + 1 && LIRE_HEAD(X) >= 1 &&
               LIRE_HEAD(X) <= LIRE_HEAD(X + 1) && LIRE_HEAD(X + 1) <= FM + 1;
  if (Sound) // a node outside the graph has no head to start from
    for (ArcNum K = LIRE_HEAD(X); Sound && K < LIRE_HEAD(X + 1); ++K)
      Sound = LIRE_SUCC(K) >= 1 && LIRE_SUCC(K) <= N;
  if (Sound) return;
  // These raise the first fault of the whole graph, or of X when only X is out of range.
  CheckGraph(Routine);
  CheckNode(X, Routine);
}

// Repeated arcs can give a node more arcs than a node array has places.
void T_GRAPHE_LISTE::CheckFitsNodeArray(Node X, const char* Routine) const {
  // Example: 1200 repeated arcs from X exceed the 1000 places of an output array.
  if (LIRE_HEAD(X + 1) - LIRE_HEAD(X) > MaxNode)
    Error(std::string(Routine) + ": trop d'arcs au sommet " + EdInt(X));
}

ArcNum T_GRAPHE_LISTE::OutDeg(Node X) const {
  CheckNodeLists(X, "OutDeg");
  return Degree(X);
}

ArcNum T_GRAPHE_LISTE::MaxDegree() const {
  ArcNum Best = 0;
  // No check is made here, and an empty graph gives 0.
  for (Node X = 1; X <= GraphOrder(); ++X) Best = std::max(Best, Degree(X));
  return Best;
}

ArcNum T_GRAPHE_LISTE::MaxOutDeg() const {
  CheckGraph("MaxOutDeg");
  return MaxDegree();
}

Node T_GRAPHE_LISTE::DegreeAsNode(ArcNum Count, Node X, const char* Routine) const {
  // Degrees are counted as ArcNum, which can exceed what a Node holds.
  if (Count > std::numeric_limits<Node>::max())
    Error(std::string(Routine) + ": trop d'arcs au sommet " + EdInt(X));
  return static_cast<Node>(Count);
}

void T_GRAPHE_LISTE::GetInDegrees(TNodeInfo& D) const {
  CheckGraph("GetInDegrees");
  std::vector<ArcNum> In(GraphOrder() + 1, 0);
  for (ArcNum K = 1; K <= FM; ++K) ++In[LIRE_SUCC(K)];
  for (Node X = 1; X <= GraphOrder(); ++X) DegreeAsNode(In[X], X, "GetInDegrees"); // D kept
  for (Node X = 1; X <= GraphOrder(); ++X) D[X] = static_cast<Node>(In[X]);
}

void T_GRAPHE_LISTE::GetSucc(Node X, TNodeInfo& S, Node& D) const {
  CheckNodeLists(X, "GetSucc");
  CheckFitsNodeArray(X, "GetSucc");
  // S is cleared over 0..n, so entries past D read 0.
  for (Node I = 0; I <= GraphOrder(); ++I) S[I] = 0;
  D = 0;
  for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) S[++D] = LIRE_SUCC(K);
}

void T_GRAPHE_LISTE::GetOutArc(Node X, THead& S, Node& D) const {
  CheckNodeLists(X, "GetOutArc");
  CheckFitsNodeArray(X, "GetOutArc");
  for (Node I = 0; I <= GraphOrder(); ++I) S[I] = 0;
  D = 0;
  // The arc numbers are stored, not their end nodes.
  for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) S[++D] = K;
}

Node T_GRAPHE_LISTE::GraphLoops() const {
  CheckGraph("GraphLoops");
  Node Count = 0;
  for (Node X = 1; X <= GraphOrder(); ++X)
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K)
      if (LIRE_SUCC(K) == X) {
        ++Count;
        // A node is counted once, however many loops it has.
        break;
      }
  return Count;
}

Node T_GRAPHE_MATRICIEL::GraphLoops() const {
  CheckGraph("GraphLoops");
  // In a bipartite matrix, rows and columns are different nodes, so no entry is a loop.
  if (LIRE_NY() > 0) return 0;
  Node Count = 0;
  for (Node I = 1; I <= LIRE_NX(); ++I)
    if (LIRE_A(I, I) != FNoArc) ++Count;
  return Count;
}

ArcNum T_GRAPHE_MATRICIEL::MatrixArcs() const {
  CheckGraph("MatrixArcs");
  ArcNum Count = 0;
  for (Node I = 1; I <= LIRE_NX(); ++I)
    for (Node J = 1; J <= LastCol(); ++J)
      if (LIRE_A(I, J) != FNoArc) ++Count;
  return Count;
}

} // namespace pardel
