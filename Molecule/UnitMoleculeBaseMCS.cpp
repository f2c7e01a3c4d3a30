// Maximum common substructure of two molecules: the compatibility graph of their atom
// pairs, a branch-and-bound clique search, and the record of the matched part.
#include <algorithm>
#include <ostream>
#include <string>

#include "UnitMoleculeBase.h"

namespace pardel {

namespace {
// The compatibility graph is two dense square matrices over its vertices.
constexpr int32_t MaxPairs = 32767;
constexpr int32_t DistanceLimit = 20;

int32_t CalcCompatibilityGraphSize(const TMoleculeBase& M1, const TMoleculeBase& M2) {
  int32_t N = 0;
  for (int I = 1; I <= M1.LIRE_NX(); ++I)
    for (int J = 1; J <= M2.LIRE_NX(); ++J)
      if (M1.GetS(I) == M2.GetS(J)) ++N;
  return N;
}

// Distances in bonds between every two atoms, 32767 beyond the limit or when unreachable.
// A search from each atom gives the same labels as one search per target, since a taken
// label is final.
std::vector<TNodeCost> BondDistances(const TMoleculeBase& M, const TArcCost& Ones) {
  std::vector<TNodeCost> D(M.LIRE_NX() + 1);
  TNodeInfo P;
  for (Node A = 1; A <= M.LIRE_NX(); ++A) M.DijHeap(Ones, A, 0, D[A], P, DistanceLimit);
  return D;
}

struct TCompatibilityGraph {
  std::vector<Node> Atom1{0}, Atom2{0}; // the pair of each vertex
  AAoB Compatible, Dynamic;
};

// Vertices a < b are compatible when their atoms differ on both sides, agree in distance
// and are bonded alike (both not, or by bonds of one code); joined in Dynamic when that
// code is 14 or more.
void MakeCompatibilityGraph(const TMoleculeBase& M1, const TMoleculeBase& M2, bool UseDist,
                            int32_t N, TCompatibilityGraph& G) {
  for (Node I = 1; I <= M1.LIRE_NX(); ++I)
    for (Node J = 1; J <= M2.LIRE_NX(); ++J)
      if (M1.GetS(I) == M2.GetS(J)) {
        G.Atom1.push_back(I);
        G.Atom2.push_back(J);
      }
  G.Compatible.assign(N + 1, std::vector<bool>(N + 1, false));
  G.Dynamic.assign(N + 1, std::vector<bool>(N + 1, false));
  std::vector<TNodeCost> D1, D2;
  if (UseDist) {
    auto Ones = std::make_unique<TArcCost>();
    std::fill(Ones->begin(), Ones->end(), 1);
    D1 = BondDistances(M1, *Ones);
    D2 = BondDistances(M2, *Ones);
  }
  for (int32_t A = 1; A <= N; ++A)
    for (int32_t B = A + 1; B <= N; ++B) {
      const Node IA = G.Atom1[A], JA = G.Atom2[A], IB = G.Atom1[B], JB = G.Atom2[B];
      const bool Agree = !UseDist || D1[IA][IB] == D2[JA][JB];
      if (IA == IB || JA == JB || !Agree) continue;
      const PRBond B1 = M1.FindBond(IA, IB), B2 = M2.FindBond(JA, JB);
      if (B1 == nullptr && B2 == nullptr) {
        G.Compatible[A][B] = G.Compatible[B][A] = true;
      } else if (B1 != nullptr && B2 != nullptr && B1->T == B2->T) {
        G.Compatible[A][B] = G.Compatible[B][A] = true;
        if (B1->T >= 14) G.Dynamic[A][B] = G.Dynamic[B][A] = true;
      }
    }
}

bool HasDynamicPair(const iarray& Clique, int32_t Size, const AAoB& Dynamic) {
  for (int32_t A = 1; A <= Size; ++A)
    for (int32_t B = A + 1; B <= Size; ++B)
      if (Dynamic[Clique[A]][Clique[B]]) return true;
  return false;
}
} // namespace

void RecursiveSearchClique(iarray Current, int32_t Size, iarray Candidates, int32_t Count,
                           const AAoB& Compatible, const AAoB& Dynamic, iarray& Best,
                           int32_t& BestSize) {
  if (Count == 0) {
    if (Size > BestSize && HasDynamicPair(Current, Size, Dynamic)) {
      BestSize = Size;
      Best = Current;
    }
    return;
  }
  ++Size;
  Current.resize(Size + 1);
  for (int32_t T = 1; T <= Count; ++T) {
    const int32_t W = Candidates[T];
    Current[Size] = W;
    iarray Next{0};
    for (int32_t U = T + 1; U <= Count; ++U)
      if (Compatible[W][Candidates[U]]) Next.push_back(Candidates[U]);
    const int32_t Length = static_cast<int32_t>(Next.size()) - 1;
    if (Size + Length > BestSize)
      RecursiveSearchClique(Current, Size, Next, Length, Compatible, Dynamic, Best, BestSize);
  }
}

int32_t SearchClique(const AAoB& Compatible, const AAoB& Dynamic, int32_t N, iarray& Clique) {
  int32_t Best = 1;
  Clique = {0, 1};
  for (int32_t I = 1; I <= N; ++I) {
    iarray Candidates{0};
    for (int32_t J = I + 1; J <= N; ++J) {
      if (!Compatible[I][J]) continue;
      Candidates.push_back(J);
      const int32_t Count = static_cast<int32_t>(Candidates.size()) - 1;
      if (1 + Count > Best)
        RecursiveSearchClique({0, I}, 1, Candidates, Count, Compatible, Dynamic, Clique, Best);
    }
  }
  return Best;
}

Node MCS(const TMoleculeBase& M1, const TMoleculeBase& M2, bool UseDist, TNodeInfo& Map1,
         TNodeInfo& Map2) {
  const int32_t N = CalcCompatibilityGraphSize(M1, M2);
  if (N == 0) return 0;
  if (N > MaxPairs) throw EMoleculeError("MCS - ERROR: more than 32767 atom pairs");
  TCompatibilityGraph G;
  MakeCompatibilityGraph(M1, M2, UseDist, N, G);
  iarray Clique;
  const int32_t K = SearchClique(G.Compatible, G.Dynamic, N, Clique);
  if (K == 1) {
    Map1[1] = G.Atom1[1];
    Map2[1] = G.Atom2[1];
    return 1;
  }
  for (int32_t I = 1; I <= K; ++I) {
    Map1[I] = G.Atom1[Clique[I]];
    Map2[I] = G.Atom2[Clique[I]];
  }
  return static_cast<Node>(K);
}

namespace {
struct TWrittenBond {
  int32_t Type, Centre;
};

// The bond type and reacting-centre value written for a bond code: the dynamic codes as
// two-digit types "order before, order after" (8 for no bond).
TWrittenBond WrittenBond(TB T) {
  static constexpr int32_t Types[] = {81, 82, 83, 84, 18, 28, 38, 48, 12, 13,
                                      14, 21, 23, 24, 31, 32, 34, 41, 42, 43};
  if (T < 14 || T > 33) return {T, 0};
  return {Types[T - 14], T <= 21 ? 4 : 8};
}

// An integer right-aligned in 3 columns, wider when it needs more.
std::string Int3(int Value) {
  const std::string S = std::to_string(Value);
  return S.size() >= 3 ? S : std::string(3 - S.size(), ' ') + S;
}
} // namespace

void ResultInSDF(const TMoleculeBase& Mol, const TNodeInfo& Map, Node N, std::ostream& F) {
  int Bonds = 0;
  for (Node I = 1; I <= N; ++I)
    for (Node J = I + 1; J <= N; ++J)
      if (Mol.FindBond(Map[I], Map[J]) != nullptr) ++Bonds;
  F << "\n  MaxCommonSubstructure\n\n";
  F << Int3(N) << Int3(Bonds) << "  0  0  0  0            999 V2000\n";
  for (Node I = 1; I <= N; ++I) {
    std::string Symbol = Mol.GetS(Map[I]);
    if (Symbol.size() < 3) Symbol.resize(3, ' ');
    F << "    0.0000    0.0000    0.0000 " << Symbol << " 0  0  0  0  0  0  0  0  0" << Int3(Map[I])
      << "  0  0\n";
  }
  for (Node I = 1; I <= N; ++I)
    for (Node J = I + 1; J <= N; ++J) {
      const PRBond B = Mol.FindBond(Map[I], Map[J]);
      if (B == nullptr) continue;
      const TWrittenBond W = WrittenBond(B->T);
      F << Int3(I) << Int3(J) << Int3(W.Type) << "  0  0  0" << Int3(W.Centre) << "\n";
    }
  F << "M  END\n\n$$$$\n";
}

int32_t CountOn(const std::vector<bool>& Bits) {
  return static_cast<int32_t>(std::count(Bits.begin(), Bits.end(), true));
}

} // namespace pardel
