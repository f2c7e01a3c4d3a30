/*
 * Checks the molecule store, which numbers atoms from 1 and keeps directed arcs grouped by source
 * atom. LIRE_HEAD(X) is the first arc of atom X, and LIRE_HEAD(X + 1) ends that block; a sentinel
 * head sits one past the last atom. A bond loaded from a record is two arcs that share one bond
 * record. The tests follow record lifetimes through weak pointers as arcs, atoms or the whole
 * molecule are removed, and check how the remaining atoms and arcs are renumbered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MoleculeTestUtil.h"
#include "UnitMoleculeBase.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// Lists every arc as (source, target) in storage order, walking each atom's block from its head up
// to the next atom's head.
std::vector<std::pair<int, int>> Arcs(const TMoleculeBase& Mol) {
  std::vector<std::pair<int, int>> Result;
  for (int X = 1; X <= Mol.ReadPNX(); ++X)
    for (ArcNum K = Mol.LIRE_HEAD(X); K < Mol.LIRE_HEAD(X + 1); ++K)
      Result.emplace_back(X, Mol.LIRE_SUCC(K));
  return Result;
}

using Pairs = std::vector<std::pair<int, int>>;

// The head one past the last atom must point just past the last arc: with three arcs it is 4, so
// the last atom's block ends correctly even when empty.
void ExpectSentinel(const TMoleculeBase& Mol) {
  EXPECT_EQ(Mol.LIRE_HEAD(Mol.ReadPNX() + 1), Mol.ReadPM() + 1);
}

} // namespace

TEST(MoleculeModel, AddAtomsAndBonds) {
  auto Mol = std::make_unique<TMoleculeBase>();
  EXPECT_EQ(Mol->Name, "NoName");
  const PRAtom A = Mol->AddAtomPt();
  EXPECT_EQ(Mol->ReadPNX(), 1);
  EXPECT_EQ(A->S, "XX");
  EXPECT_EQ(A->Z, 105);
  EXPECT_EQ(A->W, 0.0);
  // With one atom and no arcs, that atom's block is empty, so its head and the sentinel are both
  // 1.
  EXPECT_EQ(Mol->LIRE_HEAD(1), 1);
  EXPECT_EQ(Mol->LIRE_HEAD(2), 1);
  EXPECT_EQ(Mol->AddAtomId(), 2);

  ArcNum K1 = 0, K2 = 0;
  // Adding a bond makes two arcs, 1->2 as arc 1 and 2->1 as arc 2, each with its own default
  // record whose AtomA is the arc's source.
  Mol->AddBondId(1, 2, K1, K2);
  EXPECT_EQ(K1, 1);
  EXPECT_EQ(K2, 2);
  EXPECT_NE(Mol->GetBond(1), Mol->GetBond(2)); // one record per arc
  EXPECT_EQ(Mol->GetBond(1)->T, 98);
  EXPECT_EQ(Mol->GetBond(1)->S, "YY");
  EXPECT_EQ(Mol->GetBond(2)->AtomA, 2);

  Mol->AddAtomPt();
  // A directed arc from atom 1 goes into atom 1's block, so the former arc 2 (2->1) moves up to
  // arc 3.
  const PRBond R = Mol->AddBondDir(1, 3);
  EXPECT_EQ(Arcs(*Mol), (Pairs{{1, 2}, {1, 3}, {2, 1}}));
  EXPECT_EQ(Mol->GetBond(2), R);
  EXPECT_EQ(Mol->FindBond(R), 2);
  EXPECT_EQ(Mol->FindBondId(2, 1), 3);
  EXPECT_EQ(Mol->FindBondId(2, 3), NoBondId);
  EXPECT_EQ(Mol->FindBond(2, 3), nullptr);
  ExpectSentinel(*Mol);
}

TEST(MoleculeModel, FindByRecordRaisesWhenAbsent) {
  auto Mol = std::make_unique<TMoleculeBase>();
  Mol->AddAtomPt();
  try {
    Mol->FindAtom(std::make_shared<RAtom>());
    FAIL();
  } catch (const EMoleculeError& E) {
    EXPECT_STREQ(E.what(), "TMoleculeBase - ERROR: Atom not found");
  }
  try {
    Mol->FindBond(std::make_shared<RBond>());
    FAIL();
  } catch (const EMoleculeError& E) {
    EXPECT_STREQ(E.what(), "TMoleculeBase - ERROR: Bond not found");
  }
}

TEST(MoleculeModel, RemoveBondsAndAtoms) {
  auto Mol = std::make_unique<TMoleculeBase>();
  Mol->LoadSDF(Record("chain", {{0, 0, "C"}, {1, 0, "N"}, {2, 0, "O"}, {3, 0, "S"}},
                      {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}}));
  // The weak pointer shows the moment the record shared by 2->3 and 3->2 is released.
  const std::weak_ptr<RBond> Middle = Mol->GetBond(Mol->FindBondId(2, 3));
  // No arc 1->1, although the first arc of the next atom leads to 1.
  EXPECT_FALSE(Mol->RemoveBondDir(1, 1));
  EXPECT_EQ(Mol->ReadPM(), 6);

  // One arc of a shared record goes; the record stays with the other arc.
  EXPECT_TRUE(Mol->RemoveBondDir(2, 3));
  EXPECT_FALSE(Middle.expired());
  EXPECT_EQ(Mol->FindBond(3, 2), Middle.lock());
  // RemoveBond reports false because 2->3 is already gone, yet it still drops 3->2, which releases
  // the record.
  EXPECT_FALSE(Mol->RemoveBond(2, 3)); // only 3->2 was left
  EXPECT_TRUE(Middle.expired());
  EXPECT_EQ(Arcs(*Mol), (Pairs{{1, 2}, {2, 1}, {3, 4}, {4, 3}}));
  ExpectSentinel(*Mol);

  // Removing by arc number takes both arcs of the bond 3-4.
  EXPECT_TRUE(Mol->RemoveBond(Mol->FindBondId(4, 3)));
  EXPECT_EQ(Arcs(*Mol), (Pairs{{1, 2}, {2, 1}}));
}

TEST(MoleculeModel, RemoveAtomRenumbersTheRest) {
  auto Mol = std::make_unique<TMoleculeBase>();
  Mol->LoadSDF(Record("", {{0, 0, "C"}, {1, 0, "N"}, {2, 0, "O"}}, {{1, 2, 1}, {2, 3, 1}}));
  // Both bonds of atom 2 go with it, and O, formerly atom 3, becomes atom 2.
  Mol->RemoveAtom(2);
  EXPECT_EQ(Mol->ReadPNX(), 2);
  EXPECT_EQ(Mol->ReadPM(), 0);
  EXPECT_EQ(Mol->GetS(2), "O");
  EXPECT_EQ(Mol->GetAtom(3), nullptr);
  ExpectSentinel(*Mol);

  Mol->LoadSDF(Record("", {{0, 0, "C"}, {1, 0, "N"}, {2, 0, "O"}, {3, 0, "S"}},
                      {{1, 2, 1}, {3, 4, 2}, {1, 4, 1}}));
  // Atoms 3 and 4 become 2 and 3, and the double bond between them keeps its code under the new
  // numbers.
  Mol->RemoveAtom(2);
  EXPECT_EQ(Arcs(*Mol), (Pairs{{1, 3}, {2, 3}, {3, 1}, {3, 2}}));
  const PRBond R = Mol->FindBond(2, 3);
  ASSERT_NE(R, nullptr);
  // Decrementing the shared record once through each of its two arcs would leave 1 and 2 instead
  // of 2 and 3.
  EXPECT_EQ(R->AtomA, 2); // a shared record is renumbered once
  EXPECT_EQ(R->AtomB, 3);
  EXPECT_EQ(R->T, 2);
}

TEST(MoleculeModel, EveryRecordIsReleasedOnce) {
  auto Mol = std::make_unique<TMoleculeBase>();
  Mol->LoadSDF(Record("ring", {{0, 0, "C"}, {1, 0, "C"}, {1, 1, "C"}},
                      {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {1, 2, 2}, {1, 9, 1}}));
  // Of the five bond lines, the repeated 1-2 replaces the first one and 1-9 names no atom, so
  // three bonds give six arcs.
  ASSERT_EQ(Mol->ReadPM(), 6);
  std::vector<std::weak_ptr<RBond>> Bonds;
  std::vector<std::weak_ptr<RAtom>> Atoms;
  for (ArcNum K = 1; K <= Mol->ReadPM(); ++K) Bonds.push_back(Mol->GetBond(K));
  for (int X = 1; X <= 3; ++X) Atoms.push_back(Mol->GetAtom(X));
  EXPECT_EQ(Mol->GetBond(1).use_count(), 2); // 1->2 and 2->1 share one record

  // Replacing a shared record drops one reference; the other arc keeps it.
  Mol->SetBond(1, nullptr);
  EXPECT_FALSE(Bonds[0].expired());

  // Clear empties the store and restores the default name, and every weak pointer expires.
  Mol->Clear();
  EXPECT_EQ(Mol->ReadPNX(), 0);
  EXPECT_EQ(Mol->ReadPM(), 0);
  EXPECT_EQ(Mol->Name, "NoName");
  for (const auto& B : Bonds) EXPECT_TRUE(B.expired());
  for (const auto& A : Atoms) EXPECT_TRUE(A.expired());
}
