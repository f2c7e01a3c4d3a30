/*
 * Keeps the molecule's adjacency lists and its record arrays in step: arcs are stored grouped by
 * source atom, HEAD(X) is the position of X's first arc and HEAD(X+1) one past its last, and each
 * arc position K has a target SUCC(K) and a bond record at the same index. Adding or removing an
 * arc shifts both the targets and the records and moves the heads of every later atom. Removing an
 * atom first drops its arcs and then closes the gap in the heads, targets, bond records and atom
 * array.
 */
#include "UnitMoleculeBase.h"

#include <unordered_set>

namespace pardel {

void TStringHashTable::Add(const std::string& Key, const std::string& Value) {
  // emplace leaves an existing entry untouched, so a duplicate key keeps its first value and
  // raises instead.
  if (!FItems.emplace(Key, Value).second) throw EListError("Duplicate key \"" + Key + "\"");
}

const std::string* TStringHashTable::Find(const std::string& Key) const {
  const auto It = FItems.find(Key);
  return It == FItems.end() ? nullptr : &It->second;
}

void TMoleculeBase::Clear() {
  Name = "NoName";
  APrpSize = BPrpSize = ABytSize = BBytSize = 0;
  DisposeAtmSet();
  DisposeBndSet();
  ECRIRE_M(0);
  ECRIRE_NX(0);
  ECRIRE_NY(0);
}

void TMoleculeBase::DisposeAtmSet() {
  // Starts at 0, so a record stored at node 0 is released too.
  for (int X = 0; X <= LIRE_NX(); ++X) (*FAtmSet)[X].reset();
}

// A record shared by several arcs goes with the last reference to it.
void TMoleculeBase::DisposeBndSet() {
  for (ArcNum K = 0; K <= LIRE_M(); ++K) (*FBndSet)[K].reset();
}

void TMoleculeBase::SetS(int X, const std::string& S) {
  GetAtom(X)->S = S.substr(0, TSMaxLength);
}

PRAtom TMoleculeBase::NewAtomRecord() const {
  auto R = std::make_shared<RAtom>();
  R->P.assign(APrpSize, 0.0);
  R->I.assign(ABytSize, 0);
  return R;
}

PRBond TMoleculeBase::NewBondRecord() const {
  auto R = std::make_shared<RBond>();
  R->P.assign(BPrpSize, 0.0);
  R->I.assign(BBytSize, 0);
  return R;
}

PRAtom TMoleculeBase::AddAtomPt() {
  if (GraphOrder() >= GraphMaxNodes) throw EMoleculeError("TMoleculeBase - ERROR: too many atoms");
  const Node X = static_cast<Node>(LIRE_NX() + 1);
  ECRIRE_NX(X);
  // The new atom's range starts at M+1 and, with the next head also at M+1, is empty.
  ECRIRE_HEAD(X, LIRE_M() + 1);
  PRAtom R = NewAtomRecord();
  R->S = "XX";
  SetAtom(X, R);
  ECRIRE_HEAD(GraphOrder() + 1, LIRE_M() + 1);
  return R;
}

int TMoleculeBase::AddAtomId() {
  return FindAtom(AddAtomPt());
}

PRBond TMoleculeBase::AddBondDir(int U, int V) {
  if (LIRE_M() >= GraphMaxArcs) throw EMoleculeError("TMoleculeBase - ERROR: too many bonds");
  PRBond R = NewBondRecord();
  R->AtomA = U;
  R->AtomB = V;
  R->S = "YY";
  const ArcNum M = LIRE_M() + 1;
  ECRIRE_M(M);
  // H is one past U's last arc, so the new arc ends U's group. Example: node 1 holds arcs 1..2,
  // node 2 holds 3..4, M=4: H=3, arcs 3..4 move to 4..5, HEAD(2)=4, HEAD(3)=6, and arc 3 becomes
  // U->V.
  const ArcNum H = LIRE_HEAD(U + 1);
  // Shifting from the top down keeps each arc from being overwritten before it moves.
  for (ArcNum K = M; K > H; --K) {
    ECRIRE_SUCC(K, LIRE_SUCC(K - 1));
    (*FBndSet)[K] = std::move((*FBndSet)[K - 1]);
  }
  for (int X = U + 1; X <= LIRE_NX() + 1; ++X) ECRIRE_HEAD(X, LIRE_HEAD(X) + 1);
  ECRIRE_SUCC(H, static_cast<Node>(V));
  SetBond(H, R);
  return R;
}

void TMoleculeBase::AddBondPt(int U, int V, PRBond& R1, PRBond& R2) {
  R1 = AddBondDir(U, V);
  R2 = AddBondDir(V, U);
}

void TMoleculeBase::AddBondId(int U, int V, ArcNum& K1, ArcNum& K2) {
  PRBond R1, R2;
  AddBondPt(U, V, R1, R2);
  K1 = FindBond(R1);
  K2 = FindBond(R2);
}

int TMoleculeBase::FindAtom(const PRAtom& R) const {
  // Compares pointers, so a record shared by both arcs of a bond gives its first arc.
  for (int X = 1; X <= LIRE_NX(); ++X)
    if (GetAtom(X) == R) return X;
  throw EMoleculeError("TMoleculeBase - ERROR: Atom not found");
}

ArcNum TMoleculeBase::FindBond(const PRBond& R) const {
  for (ArcNum K = 1; K <= LIRE_M(); ++K)
    if (GetBond(K) == R) return K;
  throw EMoleculeError("TMoleculeBase - ERROR: Bond not found");
}

PRBond TMoleculeBase::FindBond(int U, int V) const {
  const ArcNum K = FindBondId(U, V);
  return K == NoBondId ? nullptr : GetBond(K);
}

ArcNum TMoleculeBase::FindBondId(int U, int V) const {
  for (ArcNum K = LIRE_HEAD(U); K < LIRE_HEAD(U + 1); ++K)
    if (LIRE_SUCC(K) == V) return K;
  return NoBondId;
}

bool TMoleculeBase::RemoveBondDir(int U, int V) {
  const ArcNum Last = GraphOrder() + 1;
  const ArcNum K = FindBondId(U, V);
  if (K != NoBondId) {
    const ArcNum M = LIRE_M();
    for (ArcNum J = K; J < M; ++J) {
      ECRIRE_SUCC(J, LIRE_SUCC(J + 1));
      (*FBndSet)[J] = std::move((*FBndSet)[J + 1]);
    }
    ECRIRE_SUCC(M, 0);
    (*FBndSet)[M].reset();
    for (ArcNum X = U + 1; X <= Last; ++X) ECRIRE_HEAD(static_cast<Node>(X), LIRE_HEAD(X) - 1);
    ECRIRE_M(M - 1);
  }
  // Runs even when nothing is removed, so the head after the last atom always ends up at M+1.
  ECRIRE_HEAD(static_cast<Node>(Last), LIRE_M() + 1);
  return K != NoBondId;
}

bool TMoleculeBase::RemoveBondDir(PRBond R) {
  return RemoveBondDir(R->AtomA, R->AtomB);
}

bool TMoleculeBase::RemoveBond(int U, int V) {
  const bool Forward = RemoveBondDir(U, V);
  const bool Backward = RemoveBondDir(V, U);
  // True only when both directions existed; either missing arc does not stop the other from being
  // removed.
  return Forward && Backward;
}

bool TMoleculeBase::RemoveBond(ArcNum K) {
  const PRBond R = GetBond(K);
  return R != nullptr && RemoveBond(R->AtomB, R->AtomA);
}

void TMoleculeBase::RemoveAtom(int X) {
  while (OutDeg(static_cast<Node>(X)) > 0) RemoveBond(X, LIRE_SUCC(LIRE_HEAD(X)));
  RenumberAfterAtom(X);
  const int N = LIRE_NX();
  for (int I = X; I < N; ++I) (*FAtmSet)[I] = std::move((*FAtmSet)[I + 1]);
  (*FAtmSet)[N].reset();
  ECRIRE_HEAD(static_cast<Node>(GraphOrder() + 1), LIRE_M() + 1);
  ECRIRE_NX(static_cast<Node>(N - 1));
}

// Closes the gap that atom X (now without arcs) leaves in the heads, the arcs' head nodes
// and the atom numbers of the bond records.
void TMoleculeBase::RenumberAfterAtom(int X) {
  // X has no arcs now, so HEAD(X) equals HEAD(X+1) and copying each head down drops X's empty
  // range.
  for (int I = X; I <= LIRE_NX(); ++I) ECRIRE_HEAD(static_cast<Node>(I), LIRE_HEAD(I + 1));
  std::unordered_set<const RBond*> Done;
  for (ArcNum K = 1; K <= LIRE_M(); ++K) {
    if (LIRE_SUCC(K) > X) ECRIRE_SUCC(K, static_cast<Node>(LIRE_SUCC(K) - 1));
    RBond* R = GetBond(K).get();
    // A record held by both arcs of a bond is renumbered once only; without the set its atoms
    // would drop by two.
    if (R == nullptr || !Done.insert(R).second) continue;
    if (R->AtomA > X) --R->AtomA;
    if (R->AtomB > X) --R->AtomB;
  }
}

} // namespace pardel
