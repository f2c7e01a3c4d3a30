// Simple (symmetric) form of a graph, induced subgraphs, and the conversions between the
// forward star and the cost matrix.
#include <algorithm>

#include "U_GRAPHES.h"
#include "urandom.h"

namespace pardel {

namespace {
// Cells 0..LastHashCell can hold an entry of the hash table.
constexpr ArcNum LastHashCell = 99900;

// Gathers W1..W3 through T_GRAPHE::LoadW, which fills W and sets Count; Equal skips null slots, so
// an array that was not given puts no condition on the costs.
struct TCostArrays {
  TPTArcCost W{};
  CostNb Count = 0;
  TCostArrays(PTArcCost W1, PTArcCost W2, PTArcCost W3) { T_GRAPHE::LoadW(W, W1, W2, W3, Count); }
  // True when arcs K and L carry the same cost in every array in use.
  bool Equal(ArcNum K, ArcNum L) const {
    for (CostNb Q = 1; Q <= Count; ++Q)
      if (W[Q] != nullptr && (*W[Q])[K] != (*W[Q])[L]) return false;
    return true;
  }
};

// Stores every arc but the loops, refusing a second arc between the same ordered pair;
// returns the number of entries.
ArcNum HashArcs(const T_GRAPHE_LISTE& G, T_HashTable& Table) {
  ArcNum Entries = 0;
  for (Node X = 1; X <= G.GraphOrder(); ++X)
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
      const Node Y = G.LIRE_SUCC(K);
      // Loops are neither stored nor counted, so the rebuilt graph has none.
      if (Y == X) continue;
      ArcNum H;
      // HashSearch leaves in H the cell of pair (X, Y); HashCreate records the pair there with its
      // arc position K, which later steps use to reach the arc's costs.
      Table.HashSearch(X, Y, H);
      if (Table.HashFound(X, Y, H)) G.Error("MakeGraphSimple: arcs multiples detectes");
      Table.HashCreate(H, X, Y, K);
      ++Entries;
    }
  return Entries;
}

// Adds the missing reverse of every stored arc, in cell order, with the costs of the arc it
// mirrors; returns the number of entries. A present reverse must carry the same costs.
ArcNum AddReverseArcs(const T_GRAPHE_LISTE& G, T_HashTable& Table, const TCostArrays& Costs,
                      ArcNum Entries) {
  // Reverse entries created during this scan can be met later in it. Their own reverse is the arc
  // they mirror, stored with the same position K, so Equal compares an arc with itself and they
  // pass.
  for (ArcNum C = 0; C <= LastHashCell; ++C) {
    const Node X = Table.LIRE_XNODE(C);
    // Node 0 marks an empty cell, since nodes are numbered from 1.
    if (X == 0) continue;
    const Node Y = Table.LIRE_YNODE(C);
    const ArcNum K = Table.LIRE_ARCPOS(C);
    ArcNum H;
    Table.HashSearch(Y, X, H);
    if (Table.HashFound(Y, X, H)) {
      if (!Costs.Equal(K, Table.LIRE_ARCPOS(H)))
        G.Error("MakeGraphSimple: asymetrie sur (" + T_GRAPHE::EdInt(X) + "," + T_GRAPHE::EdInt(Y) +
                ")");
      continue;
    }
    if (Entries == GraphMaxArcs) G.Error("MakeGraphSimple: trop d'arcs");
    // The reverse reuses position K, so PermuteCosts later gives it the costs of the arc it
    // mirrors.
    Table.HashCreate(H, Y, X, K);
    ++Entries;
  }
  return Entries;
}

// The forward star of the stored entries: each node's arcs in decreasing cell order.
void RebuildFromTable(T_GRAPHE_LISTE& G, const T_HashTable& Table, ArcNum Entries) {
  // Counting sort by tail. Head[X] first holds one past the end of X's block, and each entry moves
  // it down before writing. Degrees 2 and 1 give Head[1] = 3 and Head[2] = 4; after the fill,
  // Head[1] = 1 and Head[2] = 3.
  const Node N = G.GraphOrder();
  std::vector<ArcNum> Degree(N + 1, 0);
  for (ArcNum C = 0; C <= LastHashCell; ++C)
    if (Table.LIRE_XNODE(C) != 0) ++Degree[Table.LIRE_XNODE(C)];
  ArcNum Sum = 1;
  for (Node X = 1; X <= N; ++X) {
    Sum += Degree[X];
    G.ECRIRE_HEAD(X, Sum);
  }
  G.ECRIRE_HEAD(N + 1, Entries + 1);
  G.ECRIRE_M(Entries);
  for (ArcNum C = 0; C <= LastHashCell; ++C) {
    const Node X = Table.LIRE_XNODE(C);
    if (X == 0) continue;
    G.ECRIRE_HEAD(X, G.LIRE_HEAD(X) - 1);
    G.ECRIRE_SUCC(G.LIRE_HEAD(X), Table.LIRE_YNODE(C));
  }
}

// Rewrites each cost array in use for the rebuilt arcs, through the stored arc positions.
void PermuteCosts(const T_GRAPHE_LISTE& G, T_HashTable& Table, const TCostArrays& Costs) {
  // For each rebuilt arc K, the pair (tail, head) leads back to its cell and original arc
  // position, whose cost goes to the work array at K. The work array then replaces the cost array,
  // so each array is read only in its old numbering.
  for (CostNb Q = 1; Q <= Costs.Count; ++Q) {
    if (Costs.W[Q] == nullptr) continue;
    for (Node X = 1; X <= G.GraphOrder(); ++X)
      for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) {
        ArcNum H;
        Table.HashSearch(X, G.LIRE_SUCC(K), H);
        Table.ECRIRE_WWORK(K, (*Costs.W[Q])[Table.LIRE_ARCPOS(H)]);
      }
    *Costs.W[Q] = *Table.ACCEDER_WWORK();
  }
}
} // namespace

// Both hash passes read the old arcs, and the rebuild replaces them. PermuteCosts needs the new
// heads while the cost arrays still follow the old numbering. The seed is read first and written
// back last because the hash table changes the generator.
void T_GRAPHE_LISTE::MakeGraphSimple(PTArcCost W1, PTArcCost W2, PTArcCost W3) {
  CheckGraph("MakeGraphSimple");
  T_HashTable Table;
  const TCostArrays Costs(W1, W2, W3);
  const int32_t Seed = RandSeed();
  const ArcNum Entries = AddReverseArcs(*this, Table, Costs, HashArcs(*this, Table));
  RebuildFromTable(*this, Table, Entries);
  ECRIRE_SIMPLE(true);
  PermuteCosts(*this, Table, Costs);
  SetRandSeed(Seed);
}

// A simple graph stores each edge as two opposite arcs, so an odd M is rejected at once. Each arc
// looks for its reverse among the arcs already stored, and a match counts one pair. Parallel arcs
// raise an error, so M / 2 pairs cover every arc: (1,2) and (2,1) give one pair.
bool T_GRAPHE_LISTE::GraphIsSimple(PTArcCost W1, PTArcCost W2, PTArcCost W3) {
  CheckGraph("GraphIsSimple");
  if (LIRE_M() % 2 != 0) return false;
  const TCostArrays Costs(W1, W2, W3);
  T_HashTable Table;
  const int32_t Seed = RandSeed();
  ArcNum Pairs = 0;
  // Every return goes through Result, which writes back the seed.
  auto Result = [&](bool Value) {
    SetRandSeed(Seed);
    return Value;
  };
  for (Node X = 1; X <= GraphOrder(); ++X)
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      const Node Y = LIRE_SUCC(K);
      if (Y == X) return Result(false);
      ArcNum H;
      Table.HashSearch(Y, X, H);
      if (Table.HashFound(Y, X, H)) {
        if (!Costs.Equal(K, Table.LIRE_ARCPOS(H))) return Result(false);
        ++Pairs;
      }
      Table.HashSearch(X, Y, H);
      if (Table.HashFound(X, Y, H)) Error("GraphIsSimple: arcs multiples detectes");
      Table.HashCreate(H, X, Y, K);
    }
  return Result(LIRE_M() / 2 == Pairs);
}

PTR_T_GRAPHE_LISTE T_GRAPHE_LISTE::SubGraph(const TNodeInfo& L, Node N, PTArcCost W1, PTArcCost W2,
                                            PTArcCost W3, PTArcCost U1, PTArcCost U2,
                                            PTArcCost U3) const {
  CheckGraph("SubGraph");
  // The list holds positions 1..MaxNode.
  if (N > MaxNode) Error("SubGraph: trop de sommets");
  std::vector<Node> Nodes(L.begin() + 1, L.begin() + 1 + N);
  for (Node X : Nodes) CheckNode(X, "SubGraph");
  std::sort(Nodes.begin(), Nodes.end());
  Nodes.erase(std::unique(Nodes.begin(), Nodes.end()), Nodes.end());
  const std::pair<PTArcCost, PTArcCost> Pairs[] = {{W1, U1}, {W2, U2}, {W3, U3}};

  auto G = std::make_unique<T_GRAPHE_LISTE>();
  if (LIRE_SIMPLE()) G->ECRIRE_SIMPLE(true);
  const Node D = static_cast<Node>(Nodes.size());
  G->ECRIRE_NX(D);
  ArcNum M = 0;
  for (Node I = 1; I <= D; ++I) {
    const Node X = Nodes[I - 1];
    G->ECRIRE_HEAD(I, M + 1);
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
      // The binary search in the sorted list both tests membership and gives the head's new
      // number.
      const auto J = std::lower_bound(Nodes.begin(), Nodes.end(), LIRE_SUCC(K));
      if (J == Nodes.end() || *J != LIRE_SUCC(K)) continue;
      G->ECRIRE_SUCC(++M, static_cast<Node>(J - Nodes.begin() + 1));
      for (const auto& [W, U] : Pairs)
        if (W != nullptr && U != nullptr) (*U)[M] = (*W)[K];
    }
  }
  G->ECRIRE_HEAD(D + 1, M + 1);
  G->ECRIRE_M(M);
  return G;
}

// Rows are the first NX nodes. Columns are node numbers, or for a bipartite graph the second side
// shifted down by NX. A cost equal to Empty would read as no arc. Arcs out of the second side are
// not read.
PTR_T_GRAPHE_MATRICIEL T_GRAPHE_LISTE::UnPack(int32_t Empty, PTArcCost W) const {
  CheckGraph("UnPack");
  auto G = std::make_unique<T_GRAPHE_MATRICIEL>();
  G->ECRIRE_NX(LIRE_NX());
  G->ECRIRE_NY(LIRE_NY());
  G->ECRIRE_SIMPLE(LIRE_SIMPLE());
  G->ECRIRE_NOARC(Empty);
  for (Node I = 1; I <= G->LIRE_NX(); ++I)
    for (Node J = 1; J <= G->LastCol(); ++J) G->ECRIRE_A(I, J, Empty);
  const Node Shift = LIRE_NY() > 0 ? LIRE_NX() : 0;
  for (Node I = 1; I <= LIRE_NX(); ++I)
    for (ArcNum K = LIRE_HEAD(I); K < LIRE_HEAD(I + 1); ++K) {
      const int32_t Value = W == nullptr ? 1 : (*W)[K];
      if (Value == Empty) Error("UnPack: un cout est egal a Empty");
      // An arc inside the first side would land before column 1.
      if (LIRE_SUCC(K) <= Shift) Error("UnPack: graphe non biparti");
      G->ECRIRE_A(I, static_cast<Node>(LIRE_SUCC(K) - Shift), Value);
    }
  return G;
}

namespace {
// Appends arc (to Y, cost V) to the list graph built by Pack.
void PackArc(const T_GRAPHE_MATRICIEL& A, T_GRAPHE_LISTE& G, PTArcCost W, Node Y, int32_t V) {
  // The count is checked before the append, so M never passes GraphMaxArcs.
  if (G.LIRE_M() == GraphMaxArcs) A.Error("Pack: trop d'arcs");
  G.ECRIRE_M(G.LIRE_M() + 1);
  G.ECRIRE_SUCC(G.LIRE_M(), Y);
  if (W != nullptr) (*W)[G.LIRE_M()] = V;
}
} // namespace

// For a bipartite matrix, column J also gives node NX + J an arc back to each row with an entry,
// at the same cost, so both sides get their arcs.
PTR_T_GRAPHE_LISTE T_GRAPHE_MATRICIEL::Pack(PTArcCost W) const {
  CheckGraph("Pack");
  if (GraphOrder() > GraphMaxNodes) Error("Pack: trop de sommets");
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  G->ECRIRE_NX(LIRE_NX());
  G->ECRIRE_NY(LIRE_NY());
  G->ECRIRE_SIMPLE(LIRE_SIMPLE());
  const Node Shift = LIRE_NY() > 0 ? LIRE_NX() : 0;
  for (Node I = 1; I <= LIRE_NX(); ++I) {
    G->ECRIRE_HEAD(I, G->LIRE_M() + 1);
    for (Node J = 1; J <= LastCol(); ++J)
      if (LIRE_A(I, J) != LIRE_NOARC()) PackArc(*this, *G, W, J + Shift, LIRE_A(I, J));
  }
  for (Node J = 1; J <= LIRE_NY(); ++J) {
    G->ECRIRE_HEAD(LIRE_NX() + J, G->LIRE_M() + 1);
    for (Node I = 1; I <= LIRE_NX(); ++I)
      if (LIRE_A(I, J) != LIRE_NOARC()) PackArc(*this, *G, W, I, LIRE_A(I, J));
  }
  G->ECRIRE_HEAD(GraphOrder() + 1, G->LIRE_M() + 1);
  return G;
}

// A bipartite matrix passes without a check. Otherwise the matrix must be symmetric with NoArc on
// the diagonal.
bool T_GRAPHE_MATRICIEL::MatrixIsSimple() const {
  CheckGraph("MatrixIsSimple");
  if (LIRE_NY() > 0) return true;
  for (Node I = 2; I <= LIRE_NX(); ++I)
    for (Node J = 1; J < I; ++J)
      if (LIRE_A(I, J) != LIRE_A(J, I)) return false;
  for (Node I = 1; I <= LIRE_NX(); ++I)
    if (LIRE_A(I, I) != LIRE_NOARC()) return false;
  return true;
}

// Merges both directions. An empty lower cell takes the upper value, two different present values
// raise an error, and the upper cell then copies the lower one: A(1,2) = 5 with A(2,1) = NoArc
// gives 5 in both. A bipartite matrix is left unchanged and unmarked.
void T_GRAPHE_MATRICIEL::MakeMatrixSimple() {
  CheckGraph("MakeMatrixSimple");
  if (LIRE_NY() != 0) return;
  for (Node I = 2; I <= LIRE_NX(); ++I)
    for (Node J = 1; J < I; ++J) {
      if (LIRE_A(I, J) == LIRE_NOARC())
        ECRIRE_A(I, J, LIRE_A(J, I));
      else if (LIRE_A(J, I) != LIRE_NOARC() && LIRE_A(J, I) != LIRE_A(I, J))
        Error("MakeMatrixSimple: conflit de cout ligne" + EdInt(I) + ", colonne " + EdInt(J));
      ECRIRE_A(J, I, LIRE_A(I, J));
    }
  for (Node I = 1; I <= LIRE_NX(); ++I) ECRIRE_A(I, I, LIRE_NOARC());
  ECRIRE_SIMPLE(true);
}

// Counts the rows whose entry in column J differs from 0.
int32_t T_GRAPHE_MATRICIEL::FindDegreeOfOne(int32_t J) const {
  CheckGraph("FindDegreeOfOne");
  if (J < 1 || J > LastCol()) Error("FindDegreeOfOne: sommet hors du graphe");
  int32_t Count = 0;
  for (Node I = 1; I <= LIRE_NX(); ++I)
    if (LIRE_A(I, static_cast<Node>(J)) != 0) ++Count;
  return Count;
}

// R[a][e] is the sum over k of B[a][k] times A(k+1, e+1), so all rows of B need one length. That
// length is at most MaxNode, since it indexes matrix rows.
aiarray T_GRAPHE_MATRICIEL::MultiplyWithMat1(const aiarray& B) const {
  CheckGraph("MultiplyWithMat1");
  if (B.empty()) return {};
  const size_t Columns = B.back().size();
  for (const iarray& Row : B)
    if (Row.size() != Columns) Error("MultiplyWithMat1: lignes de B de longueurs differentes");
  if (Columns > MaxNode) Error("MultiplyWithMat1: lignes de B trop longues");
  aiarray R(B.size(), iarray(LIRE_NX()));
  for (size_t A = 0; A < B.size(); ++A)
    for (Node E = 0; E < LIRE_NX(); ++E) {
      // 32-bit arithmetic that wraps round on overflow.
      uint32_t Sum = 0;
      for (size_t K = 0; K < Columns; ++K)
        Sum += static_cast<uint32_t>(B[A][K]) *
               static_cast<uint32_t>(LIRE_A(static_cast<Node>(K + 1), E + 1));
      R[A][E] = static_cast<int32_t>(Sum);
    }
  return R;
}

// Returns 1 only when every position of the NX by NX matrix matches B; extra rows or columns of B
// are ignored. The break leaves only the inner loop, which cannot restore the result.
int32_t T_GRAPHE_MATRICIEL::CompareWithMat(const aiarray& B) const {
  CheckGraph("CompareWithMat");
  int32_t Result = 1;
  for (Node I = 1; I <= LIRE_NX(); ++I)
    for (Node J = 1; J <= LIRE_NX(); ++J) {
      // An entry that B lacks is a difference.
      if (B.size() < I || B[I - 1].size() < J || B[I - 1][J - 1] != LIRE_A(I, J)) {
        Result = 0;
        break;
      }
    }
  return Result;
}

} // namespace pardel
