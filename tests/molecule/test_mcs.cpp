#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GraphTestUtil.h"
#include "UnitMoleculeBase.h"

using namespace pardel;
using namespace pardel::test;

namespace {

using TNodes = std::vector<Node>;
using TBondSpec = std::array<int, 3>; // atom, atom, bond code

// A molecule of the given atom symbols and bonds; both arcs of a bond get the code.
std::unique_ptr<TMoleculeBase> Molecule(const std::vector<std::string>& Symbols,
                                        const std::vector<TBondSpec>& Bonds) {
  auto M = std::make_unique<TMoleculeBase>();
  for (const std::string& S : Symbols) M->AddAtomPt()->S = S;
  for (const auto& [A, B, T] : Bonds) {
    PRBond R1, R2;
    M->AddBondPt(A, B, R1, R2);
    R1->T = R2->T = static_cast<TB>(T);
  }
  return M;
}

struct TMatch {
  Node K;
  TNodes Map1, Map2;
  bool operator==(const TMatch&) const = default;
};

std::ostream& operator<<(std::ostream& O, const TMatch& M) {
  O << "k = " << M.K << ", maps";
  for (Node X : M.Map1) O << ' ' << X;
  O << " /";
  for (Node X : M.Map2) O << ' ' << X;
  return O;
}

TMatch Match(const TMoleculeBase& M1, const TMoleculeBase& M2, bool UseDist) {
  TNodeInfo Map1, Map2;
  const Node K = MCS(M1, M2, UseDist, Map1, Map2);
  return {K, Entries(Map1, K), Entries(Map2, K)};
}

std::string Record(const TMoleculeBase& Mol, const TNodes& Map) {
  TNodeInfo M{};
  std::copy(Map.begin(), Map.end(), M.begin() + 1);
  std::ostringstream Out;
  ResultInSDF(Mol, M, static_cast<Node>(Map.size()), Out);
  return Out.str();
}

std::string FixtureText(const std::string& Name) {
  std::ifstream In(std::string(PARDEL_FIXTURES) + "/" + Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), {}};
}

// The records of a fixture file, each read into a molecule.
std::vector<std::unique_ptr<TMoleculeBase>> ReadRecords(const std::string& Name) {
  TStringList All;
  All.LoadFromFile(std::string(PARDEL_FIXTURES) + "/" + Name);
  std::vector<std::unique_ptr<TMoleculeBase>> Result;
  TStringList One;
  for (const std::string& Line : All.Lines) {
    One.Add(Line);
    if (Line != "$$$$") continue;
    Result.push_back(std::make_unique<TMoleculeBase>());
    Result.back()->LoadSDF(One);
    One.Clear();
  }
  return Result;
}

} // namespace

TEST(MCS, MatchedPairsAndTheResultRule) {
  const struct {
    const char* Case;
    std::vector<std::string> Atoms1;
    std::vector<TBondSpec> Bonds1;
    std::vector<std::string> Atoms2;
    std::vector<TBondSpec> Bonds2;
    TMatch Expected;
  } Cases[] = {
      {"no symbol in common", {"C", "C"}, {{1, 2, 1}}, {"O", "N"}, {{1, 2, 1}}, {0, {}, {}}},
      // Without a dynamic bond no clique counts: vertex 1, atom 1 with the first O of m2.
      {"no dynamic bond",
       {"O", "C", "C"},
       {{1, 2, 1}, {2, 3, 1}},
       {"C", "C", "O"},
       {{3, 1, 1}, {1, 2, 1}},
       {1, {1}, {3}}},
      {"a formed C-O bond on both sides",
       {"N", "C", "O"},
       {{1, 2, 1}, {2, 3, 14}},
       {"C", "O", "S"},
       {{1, 2, 14}, {1, 3, 1}},
       {2, {2, 3}, {1, 2}}},
      {"formed against broken", {"C", "O"}, {{1, 2, 14}}, {"C", "O"}, {{1, 2, 18}}, {1, {1}, {1}}},
  };
  for (const auto& C : Cases) {
    const auto M1 = Molecule(C.Atoms1, C.Bonds1), M2 = Molecule(C.Atoms2, C.Bonds2);
    for (bool UseDist : {false, true}) {
      TNodeInfo Map1, Map2;
      Map1.fill(9);
      Map2.fill(9);
      const Node K = MCS(*M1, *M2, UseDist, Map1, Map2);
      EXPECT_EQ((TMatch{K, Entries(Map1, K), Entries(Map2, K)}), C.Expected) << C.Case;
      // Entries past the result are left as they were.
      EXPECT_EQ(Map1[K + 1], 9) << C.Case;
      EXPECT_EQ(Map2[K + 1], 9) << C.Case;
    }
  }
}

TEST(MCS, TopologicalDistances) {
  // N and C4 are a fragment of their own in m1, but 2 and 3 bonds from C2 in m2.
  const auto M1 = Molecule({"O", "C", "N", "C"}, {{1, 2, 14}, {3, 4, 1}});
  const auto M2 =
      Molecule({"O", "C", "N", "C", "C"}, {{1, 2, 14}, {3, 4, 1}, {2, 5, 1}, {5, 3, 1}});
  EXPECT_EQ(Match(*M1, *M2, false), (TMatch{4, {1, 2, 3, 4}, {1, 2, 3, 4}}));
  EXPECT_EQ(Match(*M1, *M2, true), (TMatch{2, {1, 2}, {1, 2}}));

  // N at the end of a chain from O1-C2: beyond 20 bonds it agrees with an unreachable N.
  for (int Chain : {4, 22}) {
    std::vector<std::string> Atoms{"O"};
    std::vector<TBondSpec> Bonds{{1, 2, 14}};
    for (int I = 0; I < Chain; ++I) Atoms.push_back("C");
    for (int I = 2; I <= Chain; ++I) Bonds.push_back({I, I + 1, 1});
    Atoms.push_back("N");
    const Node N = static_cast<Node>(Atoms.size());
    Bonds.push_back({N - 1, N, 1});
    const auto Long = Molecule(Atoms, Bonds), Short = Molecule({"O", "C", "N"}, {{1, 2, 14}});
    EXPECT_EQ(Match(*Long, *Short, false), (TMatch{3, {1, 2, N}, {1, 2, 3}})) << Chain;
    EXPECT_EQ(Match(*Long, *Short, true),
              Chain > 20 ? (TMatch{3, {1, 2, N}, {1, 2, 3}}) : (TMatch{2, {1, 2}, {1, 2}}))
        << Chain;
  }
}

TEST(MCS, TwoEsterificationsFromARecordFile) {
  const auto Mols = ReadRecords("mcs_esterification.sdf");
  ASSERT_EQ(Mols.size(), 2u);
  // Methyl acetate's six atoms in the ethyl acetate record, numbered from its alcohol.
  const TMatch Expected{6, {1, 2, 3, 4, 5, 6}, {7, 4, 5, 6, 1, 2}};
  EXPECT_EQ(Match(*Mols[0], *Mols[1], false), Expected);
  EXPECT_EQ(Match(*Mols[0], *Mols[1], true), Expected);

  const std::string Text = Record(*Mols[1], Expected.Map2);
  EXPECT_EQ(Text, FixtureText("mcs_esterification_result.sdf"));
  // The molecule written from is unchanged.
  EXPECT_EQ(Mols[1]->LIRE_NX(), 7);
  EXPECT_EQ(Mols[1]->FindBond(4, 1)->T, 14);

  // Read back, the two-digit dynamic types are not bond codes of the reader's table.
  TMoleculeBase Back;
  Back.LoadSDFString(Text);
  ASSERT_EQ(Back.LIRE_NX(), 6);
  const struct {
    int A, B;
    TB T;
  } Bonds[] = {{1, 2, 1}, {2, 3, 2}, {2, 4, 98}, {2, 5, 98}, {5, 6, 1}};
  for (const auto& B : Bonds) EXPECT_EQ(Back.FindBond(B.A, B.B)->T, B.T) << B.A << "-" << B.B;
}

TEST(MCS, WrittenBondTypes) {
  const struct {
    int Code;
    const char* Line;
  } Cases[] = {
      {1, "  1  2  1  0  0  0  0"},  {2, "  1  2  2  0  0  0  0"},  {14, "  1  2 81  0  0  0  4"},
      {15, "  1  2 82  0  0  0  4"}, {16, "  1  2 83  0  0  0  4"}, {17, "  1  2 84  0  0  0  4"},
      {18, "  1  2 18  0  0  0  4"}, {19, "  1  2 28  0  0  0  4"}, {20, "  1  2 38  0  0  0  4"},
      {21, "  1  2 48  0  0  0  4"}, {22, "  1  2 12  0  0  0  8"}, {23, "  1  2 13  0  0  0  8"},
      {24, "  1  2 14  0  0  0  8"}, {25, "  1  2 21  0  0  0  8"}, {26, "  1  2 23  0  0  0  8"},
      {27, "  1  2 24  0  0  0  8"}, {28, "  1  2 31  0  0  0  8"}, {29, "  1  2 32  0  0  0  8"},
      {30, "  1  2 34  0  0  0  8"}, {31, "  1  2 41  0  0  0  8"}, {32, "  1  2 42  0  0  0  8"},
      {33, "  1  2 43  0  0  0  8"}, {98, "  1  2 98  0  0  0  0"},
  };
  for (const auto& C : Cases) {
    const auto M = Molecule({"Cl", "C"}, {{1, 2, C.Code}});
    TStringList Lines;
    Lines.SetText(Record(*M, {1, 2}));
    EXPECT_EQ(Lines.Get(6), C.Line) << C.Code; // after the header, counts and atom lines
  }
  // A symbol of one letter is followed by two blanks, one of two letters by one; atoms not
  // in the map and their bonds are left out.
  const auto M = Molecule({"Cl", "C", "O"}, {{1, 2, 1}, {2, 3, 25}});
  EXPECT_EQ(Record(*M, {3, 2}),
            "\n  MaxCommonSubstructure\n\n"
            "  2  1  0  0  0  0            999 V2000\n"
            "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  3  0  0\n"
            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  2  0  0\n"
            "  1  2 21  0  0  0  8\n"
            "M  END\n\n$$$$\n");
  EXPECT_NE(Record(*M, {1}).find(" Cl  0  0"), std::string::npos);
  EXPECT_EQ(CountOn({true, false, true, true}), 3);
}

TEST(MCS, SearchSizedByTheMolecules) {
  // Two carbons joined by a formed bond against 300 such pairs: 1200 atom pairs.
  const auto Pair = Molecule({"C", "C"}, {{1, 2, 14}});
  std::vector<std::string> Atoms(600, "C");
  std::vector<TBondSpec> Bonds;
  for (int I = 1; I < 600; I += 2) Bonds.push_back({I, I + 1, 14});
  const auto Many = Molecule(Atoms, Bonds);
  EXPECT_EQ(Match(*Pair, *Many, true), (TMatch{2, {1, 2}, {1, 2}}));
  EXPECT_EQ(Match(*Many, *Pair, false), (TMatch{2, {1, 2}, {1, 2}}));

  // 182 carbons each give 33124 pairs, more than the search holds.
  const auto Big = Molecule(std::vector<std::string>(182, "C"), {});
  TNodeInfo Map1, Map2;
  try {
    MCS(*Big, *Big, false, Map1, Map2);
    ADD_FAILURE() << "no exception";
  } catch (const EMoleculeError& E) {
    EXPECT_STREQ(E.what(), "MCS - ERROR: more than 32767 atom pairs");
  }
}
