/*
 * Checks how SDF records are read into molecules: the fixed columns of the counts, atom and bond
 * lines, how bond lines become pairs of arcs sharing a record, the errors for short or malformed
 * records, and the data items, charge lines and S-group lines around the connection table.
 * TMoleculeGraphic's reader also takes coordinates, charges, stereo codes and colours, which
 * TMoleculeBase's reader and the string entry point skip. Errors are checked by message through
 * MessageOf and by the failing record line, counted from 0, through LineOfFieldError. A reader is
 * reused after it fails, to show that the next record still reads fully.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MoleculeTestUtil.h"
#include "UnitMoleculeGraphic.h"

using namespace pardel;
using namespace pardel::test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Lists arcs as (source, target) in storage order, each atom's block running from its head to the
// next atom's head.
Pairs Arcs(const TMoleculeBase& Mol) {
  Pairs Result;
  for (int X = 1; X <= Mol.ReadPNX(); ++X)
    for (ArcNum K = Mol.LIRE_HEAD(X); K < Mol.LIRE_HEAD(X + 1); ++K)
      Result.emplace_back(X, Mol.LIRE_SUCC(K));
  return Result;
}

// Runs F and returns the message of an Error it throws, or "no exception" when it returns
// normally. Exceptions of any other type propagate.
template <class Error> std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Error& E) {
    return E.what();
  }
  return "no exception";
}

// The record line (from 0) that the field error leaving F names; -1 when none leaves it.
int LineOfFieldError(const std::function<void()>& F) {
  try {
    F();
  } catch (const ESDFLineError& E) {
    return E.Line;
  }
  return -1;
}

// The three-atom record used by several tests: C, Cl, N with two bonds.
TStringList Chain() {
  return Record("chain", {{1.5, -2.25, "C"}, {0, 0, "Cl", 3}, {-1, 1e-3, "N", 5}},
                {{1, 2, 1, 1}, {3, 2, 2, 6}});
}

} // namespace

TEST(SDFReader, ReadsTheFixedColumns) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  TStringList L = Chain();
  // A full atom line replaces C's, so a z coordinate of 7.0 is read from its own columns.
  L[4] = "    1.5000   -2.2500    7.0000 C   0  0  0  0  0  0  0  0  0  0  0  0";
  CaptureStdout();
  Mol->LoadSDF(L);
  // Known symbols print nothing.
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(Mol->Name, "chain");
  ASSERT_EQ(Mol->ReadPNX(), 3);
  EXPECT_EQ(Mol->GetX(1), 1.5);
  EXPECT_EQ(Mol->GetY(1), -2.25);
  EXPECT_EQ(Mol->GetZ(1), 7.0);
  EXPECT_EQ(Mol->GetY(3), 0.001);
  EXPECT_EQ(Mol->GetS(2), "Cl");
  // The base class's GetZ gives the atomic number, 17 for Cl, while the graphic class's GetZ gives
  // the z coordinate.
  EXPECT_EQ(Mol->TMoleculeBase::GetZ(2), 17);
  EXPECT_EQ(Mol->GetI(2)[0], 3);
  EXPECT_EQ(Mol->GetI(3)[0], 5);
  EXPECT_EQ(Mol->GetW(1), 0.0);
  EXPECT_EQ(Mol->GetBond(1)->I[0], 1); // stereo of bond line 1
  // Arc 3 is 2->3, which holds the record of the second bond line: stereo 6, type 2.
  EXPECT_EQ(Mol->GetBond(3)->I[0], 6);
  EXPECT_EQ(Mol->GetBond(3)->T, 2);
  EXPECT_EQ(Mol->GetBond(3)->S, "=");
}

TEST(SDFReader, ArcsAscendByNeighbourAndShareTheirRecord) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  Mol->LoadSDF(Chain());
  EXPECT_EQ(Arcs(*Mol), (Pairs{{1, 2}, {2, 1}, {2, 3}, {3, 2}}));
  // The sentinel head after atom 3 is 5, one past the four arcs.
  EXPECT_EQ(Mol->LIRE_HEAD(4), 5);
  EXPECT_EQ(Mol->GetBond(1), Mol->GetBond(2));
  EXPECT_EQ(Mol->GetBond(3), Mol->GetBond(4));
  EXPECT_EQ(Mol->GetBond(1)->AtomA, 1);
  EXPECT_EQ(Mol->GetBond(3)->AtomA, 3); // the atom written first on the line
  EXPECT_EQ(Mol->GetBond(3)->AtomB, 2);
}

TEST(SDFReader, BondLinesGiveArcsOnlyInsideTheMolecule) {
  struct RCase {
    std::vector<RTestBond> Bonds;
    Pairs Arcs;
    std::vector<int> Codes; // code of each arc's record
  };
  // The fifth bond field combines with the type into one code: type 4 with 4 gives 27, and type 1
  // with -1 gives 18. Type 5 with 4, type 0 and type 999 fall to 98, and type 50 gives 10.
  const std::vector<RCase> Cases = {
      {{{1, 2, 1}, {2, 1, 2}}, {{1, 2}, {2, 1}}, {2, 2}}, // the later line wins
      {{{2, 2, 1}}, {{2, 2}}, {1}},                       // a loop
      {{{0, 1, 1}, {1, 4, 1}, {-9, 2, 1}, {3, -1, 1}}, {}, {}},
      {{{1, 3, 4, 0, 4}, {2, 3, 1, 0, -1}}, {{1, 3}, {2, 3}, {3, 1}, {3, 2}}, {27, 18, 27, 18}},
      {{{1, 2, 50}, {2, 3, 5, 0, 4}}, {{1, 2}, {2, 1}, {2, 3}, {3, 2}}, {10, 10, 98, 98}},
      {{{1, 2, 0}, {2, 3, 999}}, {{1, 2}, {2, 1}, {2, 3}, {3, 2}}, {98, 98, 98, 98}}};
  for (const RCase& C : Cases) {
    auto Mol = std::make_unique<TMoleculeBase>();
    CaptureStdout();
    Mol->LoadSDF(Record("", {{0, 0, "C"}, {1, 0, "C"}, {2, 0, "C"}}, C.Bonds));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(Arcs(*Mol), C.Arcs);
    // Atom numbers outside 1..3, such as 0, 4, -9 and -1, are dropped without output, so that case
    // has no arcs.
    ASSERT_EQ(Mol->ReadPM(), static_cast<int>(C.Codes.size()));
    for (size_t K = 0; K < C.Codes.size(); ++K) {
      const RBond& B = *Mol->GetBond(static_cast<ArcNum>(K + 1));
      EXPECT_EQ(B.T, C.Codes[K]);
      // Each record's symbol is looked up from its final code.
      EXPECT_EQ(B.S, BONDSYMBOL[B.T]);
    }
  }
}

TEST(SDFReader, ShortBondLineHasNoReactingCentre) {
  auto Mol = std::make_unique<TMoleculeBase>();
  TStringList L = Record("", {{0, 0, "C"}, {1, 0, "O"}}, {});
  L.Lines.insert(L.Lines.begin() + 6, "  1  2  1  0");
  L[3] = CountsLine(2, 1);
  Mol->LoadSDF(L);
  ASSERT_EQ(Mol->ReadPM(), 2);
  EXPECT_EQ(Mol->GetBond(1)->T, 1);
  EXPECT_EQ(Mol->GetBond(1)->S, "-");
}

TEST(SDFReader, EmptyAndV3000RecordsGiveEmptyMolecules) {
  for (const std::string& Counts :
       {CountsLine(0, 0), std::string("  0  0  0     0  0            999 V3000")}) {
    auto Mol = std::make_unique<TMoleculeGraphic>();
    // Loading the chain first shows that the empty record replaces the molecule rather than adding
    // to it.
    Mol->LoadSDF(Chain());
    TStringList L;
    L.Lines = {"empty", "", "", Counts, "M  V30 BEGIN CTAB", "M  END"};
    Mol->LoadSDF(L);
    EXPECT_EQ(Mol->Name, "empty");
    EXPECT_EQ(Mol->ReadPNX(), 0);
    EXPECT_EQ(Mol->ReadPM(), 0);
  }
}

TEST(SDFReader, ShortRecordsRaiseTheListError) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  TStringList Empty;
  // An empty record fails on its first line, index 0.
  EXPECT_EQ(MessageOf<EListError>([&] { Mol->LoadSDF(Empty); }), "List index (0) out of bounds");
  TStringList L = Chain();
  L.Lines.resize(8); // counts, three atoms, one of the two bond lines
  EXPECT_EQ(MessageOf<EListError>([&] { Mol->LoadSDF(L); }), "List index (8) out of bounds");
  EXPECT_EQ(Mol->ReadPNX(), 3); // left partly filled
  // The same object then reads a whole record normally.
  Mol->LoadSDF(Chain());
  EXPECT_EQ(Mol->ReadPM(), 4);
}

// A field that is present but not a number: the reader raises an error naming the record and
// the record line that holds the field, whichever reader runs, and the next record reads
// normally.
TEST(SDFReader, NonNumericFieldsRaiseAnErrorNamingTheRecord) {
  struct RCase {
    int Line;
    size_t Column; // from 1
    std::string Text;
  };
  const std::vector<RCase> Cases = {
      {3, 1, "  x"},       {3, 4, " -1"},         {3, 1, " -2"},         {4, 1, "    1 5000"},
      {4, 11, "   1.0.0"}, {4, 21, "       inf"}, {4, 21, "     0x1p3"}, {4, 37, "  +"},
      {7, 1, "  ?"},       {7, 7, "1.0"},         {7, 10, "  s"},        {7, 19, " 1e"},
      {8, 4, "+-2"}};
  for (const RCase& C : Cases) {
    TStringList L = Chain();
    std::string& Line = L[C.Line];
    Line.replace(C.Column - 1, C.Text.size(), C.Text);
    auto Graphic = std::make_unique<TMoleculeGraphic>();
    // The message names the record by its name line, "chain".
    EXPECT_EQ(MessageOf<EMoleculeError>([&] { Graphic->LoadSDF(L); }),
              "ERROR: reading sdf entry chain")
        << Line;
    EXPECT_EQ(LineOfFieldError([&] { Graphic->LoadSDF(L); }), C.Line) << Line;
    // The reader that just failed reads the unchanged record fully.
    Graphic->LoadSDF(Chain());
    EXPECT_EQ(Graphic->ReadPM(), 4);
  }
  // The base reader reads no coordinates, charges or stereo codes.
  TStringList L = Chain();
  L[4].replace(0, 10, "    1 5000");
  auto Base = std::make_unique<TMoleculeBase>();
  // The base reader skips the coordinates, so the broken x field passes, but it still checks the
  // counts line.
  EXPECT_NO_THROW(Base->LoadSDF(L));
  L[3].replace(0, 3, "  x");
  EXPECT_EQ(MessageOf<EMoleculeError>([&] { Base->LoadSDF(L); }), "ERROR: reading sdf entry chain");
  EXPECT_EQ(LineOfFieldError([&] { Base->LoadSDF(L); }), 3);
}

// A counts line of fewer bonds than the record holds would read a molecule without them;
// the lines that may follow the bond block are read as before.
TEST(SDFReader, BondLinesBeyondTheCountsAreRefused) {
  const struct {
    std::string Counts, After;
    bool Refused;
  } Cases[] = {
      {"  3  1", "", true}, // the second bond line follows the block
      {"  3  0", "", true},
      {"  3  2", "", false},
      {"  3  2", "M  CHG  1   3  -1", false},
      {"  3  2", "A    1", false},
      {"  3  2", "  1 F    2   6   7", false}, // an atom list line
  };
  for (const auto& C : Cases) {
    TStringList L = Record("chain", {{0, 0, "C"}, {1, 0, "C"}, {2, 0, "O"}}, {{1, 2, 1}, {2, 3, 1}},
                           C.After.empty() ? std::vector<std::string>{} : std::vector{C.After});
    // Only the first six columns, the atom and bond counts, change.
    L[3] = C.Counts + L[3].substr(6);
    const std::string Error =
        MessageOf<EMoleculeError>([&] { std::make_unique<TMoleculeBase>()->LoadSDF(L); });
    EXPECT_EQ(Error, C.Refused ? "ERROR: reading sdf entry chain" : "no exception")
        << C.Counts << " / " << C.After;
    // The bond line after the block is the one at fault.
    const int BondLineAfter = 4 + 3 + std::stoi(C.Counts.substr(3));
    EXPECT_EQ(LineOfFieldError([&] { std::make_unique<TMoleculeBase>()->LoadSDF(L); }),
              C.Refused ? BondLineAfter : -1)
        << C.Counts << " / " << C.After;
  }
}

TEST(SDFReader, NumberFieldsAcceptSignsAndExponents) {
  auto Mol = std::make_unique<TMoleculeBase>();
  // Fields are read from a 1-based start column over a width. A start past the end reads 0, and
  // "123456" from column 2 over 3 reads 234.
  EXPECT_EQ(Mol->Int_ReadPos("  +7", 1, 4), 7);
  EXPECT_EQ(Mol->Int_ReadPos("  -7", 1, 4), -7);
  EXPECT_EQ(Mol->Int_ReadPos("12", 5, 3), 0);
  EXPECT_EQ(Mol->Int_ReadPos("123456", 2, 3), 234);
  // Signs, exponents and a leading or trailing point are accepted; an empty field reads 0.
  EXPECT_EQ(Mol->DBL_ReadPos("  +1.5e2 ", 1, 10), 150.0);
  EXPECT_EQ(Mol->DBL_ReadPos("-.5", 1, 10), -0.5);
  EXPECT_EQ(Mol->DBL_ReadPos("3.", 1, 10), 3.0);
  EXPECT_EQ(Mol->DBL_ReadPos("", 1, 10), 0.0);
}

TEST(SDFReader, DepictionAtomsGetCodesColoursAndCharges) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  CaptureStdout();
  // D is not parsed: a warning is printed, the atom keeps atomic number 105, and its charge code
  // becomes 255.
  Mol->LoadSDF(Record("", {{0, 0, "Cl", 3}, {1, 0, "D", -1}, {2, 0, "O"}}, {}));
  EXPECT_EQ(GetCapturedStdout(), "WARNING: unable to parse atom D.\n");
  const AByt& Cl = Mol->GetI(1);
  EXPECT_EQ((std::vector<int>(Cl.begin(), Cl.begin() + 6)),
            (std::vector<int>{3, 0, 127, 0, 255, 10}));
  EXPECT_EQ(Mol->TMoleculeBase::GetZ(2), 105);
  EXPECT_EQ(Mol->GetI(2)[0], 255);
  TFPColor Colour;
  uint8_t Size = 0;
  Mol->GetAtomFont(2, Colour, Size);
  // The unparsed atom's font is black; oxygen's is red at size 10.
  EXPECT_EQ(Colour, colBlack);
  Mol->GetAtomFont(3, Colour, Size);
  EXPECT_EQ(Colour, colRed);
  EXPECT_EQ(Size, 10);
}

// "M  CHG" lines supersede the atom block's charges: the atoms they name get the charge
// code of their charge, every other atom none.
TEST(SDFReader, ChargeLinesSupersedeTheAtomBlock) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  const std::vector<RTestAtom> Atoms = {{0, 0, "C", 3}, {1, 0, "N"},  {2, 0, "O"},
                                        {3, 0, "S"},    {4, 0, "Fe"}, {5, 0, "P", 1}};
  Mol->LoadSDF(Record(
      "", Atoms, {},
      {"M  CHG  3   2   1   3  -1   4   2", "M  CHG  2   5   5   9   1", "M  CHG  1   6  -3"}));
  // Traced: atom 2 at +1 gives 3, atom 3 at -1 gives 5, atom 4 at +2 gives 2, atom 5 at +5 gives 0
  // and atom 6 at -3 gives 7. Atom 1 loses the block's 3, and the pair naming atom 9 changes
  // nothing.
  const std::vector<int> Expected = {0, 3, 5, 2, 0, 7};
  for (int X = 1; X <= 6; ++X) EXPECT_EQ(Mol->GetI(X)[0], Expected[X - 1]) << X;

  // Lines after "M  END" are not property lines; without "M  CHG" the atom block holds.
  TStringList L = Record("", Atoms, {});
  L.Add("M  CHG  1   1  -1");
  Mol->LoadSDF(L);
  EXPECT_EQ(Mol->GetI(1)[0], 3);
  EXPECT_EQ(Mol->GetI(6)[0], 1);

  L = Record("", Atoms, {}, {"M  CHG  1   1   x"});
  // The record's name line is empty, so the message ends after "entry ".
  EXPECT_EQ(MessageOf<EMoleculeError>([&] { Mol->LoadSDF(L); }), "ERROR: reading sdf entry ");
  EXPECT_EQ(LineOfFieldError([&] { Mol->LoadSDF(L); }), 10); // after the counts and 6 atoms
}

TEST(SDFReader, StringEntryPointRunsTheBaseReader) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  // The text form of the chain record goes through the reader that skips coordinates, charges,
  // colours and stereo codes.
  Mol->LoadSDFString(Chain().Text());
  ASSERT_EQ(Mol->ReadPM(), 4);
  EXPECT_EQ(Mol->GetS(2), "Cl");
  EXPECT_EQ(Mol->GetX(1), 0.0);  // no coordinates
  EXPECT_EQ(Mol->GetI(2)[0], 0); // no charge, no colour
  EXPECT_EQ(Mol->GetI(2)[2], 0);
  EXPECT_EQ(Mol->GetBond(1)->I[0], 0); // no stereo
}

TEST(SDFReader, ReadsRecordFilesWithCarriageReturns) {
  TStringList L;
  // The name, symbols and data value compare without a carriage return, so these line ends never
  // reach the parsed fields.
  L.LoadFromFile(std::string(PARDEL_FIXTURES) + "/crlf_record.sdf");
  auto Mol = std::make_unique<TMoleculeGraphic>();
  Mol->LoadSDF(L);
  EXPECT_EQ(Mol->Name, "crlf record");
  ASSERT_EQ(Mol->ReadPNX(), 2);
  EXPECT_EQ(Mol->GetS(1), "Cl");
  EXPECT_EQ(Mol->GetS(2), "C");
  EXPECT_EQ(Mol->GetI(2)[0], 3);
  EXPECT_EQ(Mol->ReadPM(), 2);
  const TStringHashTable Items = Mol->LoadSDFField(L, "MW");
  ASSERT_NE(Items.Find("MW"), nullptr);
  EXPECT_EQ(*Items.Find("MW"), "50.49");
}

TEST(SDFDataItems, HeaderFormsAndValues) {
  struct RCase {
    std::string Header;
    bool Found;
  };
  // A header matches with any spacing between > and <, the name in any case, and an optional
  // number in parentheses or trailing whitespace. Text after >, an unclosed or empty number,
  // another name, a space inside < >, a space before > or a field between > and < prevent a match.
  const std::vector<RCase> Cases = {
      {">  <MW>", true},       {"> <MW>", true},      {"><MW>", true},     {">  <mw>", true},
      {">  <MW>  (1) ", true}, {"> <MW> (12)", true}, {">\t<MW>\t", true}, {">  <MW>x", false},
      {">  <MW> (1", false},   {">  <MW> ()", false}, {">  <MWT>", false}, {">  < MW>", false},
      {" >  <MW>", false},     {">  25  <MW>", false}};
  auto Mol = std::make_unique<TMoleculeBase>();
  for (const RCase& C : Cases) {
    TStringList L = Record("", {}, {});
    // The value is the line right after the header.
    L.Lines.insert(L.Lines.end(), {C.Header, "180.2", "", "$$$$"});
    const TStringHashTable Items = Mol->LoadSDFField(L, "MW");
    EXPECT_EQ(Items.Count(), C.Found ? 1u : 0u) << C.Header;
    const std::string* Value = Items.Find("MW");
    EXPECT_EQ(Value != nullptr ? *Value : "", C.Found ? "180.2" : "") << C.Header;
  }
}

TEST(SDFDataItems, NamesFirstHeadersAndErrors) {
  auto Mol = std::make_unique<TMoleculeBase>();
  TStringList L;
  L.Lines = {">  <ID>", "x",        ">  <MW>", "180.2",   ">  <MW>",
             "999",     "> <logP>", " -1.5 ",  ">  <ID>", "y"};
  // Names are separated by semicolons, and names with no header are left out of the table.
  TStringHashTable Items = Mol->LoadSDFField(L, "MW;logP;ID;absent");
  EXPECT_EQ(Items.Count(), 2u);
  // Only the first MW header counts, so 999 is ignored; values keep their spaces.
  EXPECT_EQ(*Items.Find("MW"), "180.2");
  EXPECT_EQ(*Items.Find("logP"), " -1.5 ");
  EXPECT_EQ(Items.Find("ID"), nullptr); // its first header is line 0
  EXPECT_EQ(Mol->LoadSDFField(L, "").Count(), 0u);

  TStringList Names;
  Names.Lines = {"MW", "MW"};
  // A name listed twice raises the table's duplicate key error.
  EXPECT_EQ(MessageOf<EListError>([&] { Mol->LoadSDFField(L, Names, Items); }),
            "Duplicate key \"MW\"");
  L.Add(">  <last>");
  // A header on the last line has no value line after it, and index 11 is one past the end.
  EXPECT_EQ(MessageOf<EListError>([&] { Mol->LoadSDFField(L, "last", Items); }),
            "List index (11) out of bounds");

  // Splitting keeps spaces and empty pieces, including the one after the final semicolon.
  const TStringList Split = TMoleculeBase::Convert_Dict_List("a; b;;c;");
  EXPECT_EQ(Split.Lines, (std::vector<std::string>{"a", " b", "", "c", ""}));
  const TStringHashTable Keys = TMoleculeBase::Convert_Dict_Hash("a;b");
  EXPECT_EQ(Keys.Count(), 2u);
  // Each name becomes a key with an empty value.
  EXPECT_EQ(*Keys.Find("b"), "");
}

TEST(SDFDataItems, ReadWithTheConnectionTable) {
  auto Mol = std::make_unique<TMoleculeBase>();
  TStringList L = Chain();
  L.Lines.insert(L.Lines.end(), {">  <MW>", "80.5", "$$$$"});
  // One call reads both the connection table and the MW item.
  const TStringHashTable Items = Mol->LoadSDFTStringList(L, "MW");
  EXPECT_EQ(Mol->ReadPM(), 4);
  EXPECT_EQ(*Items.Find("MW"), "80.5");
}

TEST(SDFSGroups, GroupsFromSALToTheNextSAL) {
  const std::string Sal = "M  SAL   1  2   3   4";
  const std::string Sdt = "M  SDT   1 dyncharge";
  const std::string Sed = "M  SED   1 c+1";
  auto Mol = std::make_unique<TMoleculeBase>();
  TStringList L;
  // Each SAL line starts a group with its count and atom numbers; the SDT keyword and SED value
  // that follow belong to it until the next SAL.
  L.Lines = {"name",           Sal,     Sdt, Sed, "M  SAL   2  1   7", "M  SDT   2 dynradical",
             "M  SED   2 r+1", "M  END"};
  const std::vector<RSAL> Groups = Mol->LoadSDFSGroup(L);
  ASSERT_EQ(Groups.size(), 2u);
  EXPECT_EQ(Groups[0].Key, EDynWrd::dyncharge);
  EXPECT_EQ(Groups[0].Count, 2);
  EXPECT_EQ(Groups[0].Atoms[0], 3);
  EXPECT_EQ(Groups[0].Atoms[1], 4);
  EXPECT_EQ(Groups[0].Value, "c+1");
  EXPECT_EQ(Groups[1].Key, EDynWrd::dynradical);
  EXPECT_EQ(Groups[1].Atoms[0], 7);
  // A group of one atom leaves the second slot at 0.
  EXPECT_EQ(Groups[1].Atoms[1], 0);

  L.Lines = {"name", Sal, Sdt, "M  SAL   2  x   7", Sdt, "M  END"};
  // The error names the molecule's own name, NoName, rather than the record's name line, together
  // with the line of the bad count.
  EXPECT_EQ(MessageOf<EMoleculeError>([&] { Mol->LoadSDFSGroup(L); }),
            "ERROR: reading sdf entry NoName");
  EXPECT_EQ(LineOfFieldError([&] { Mol->LoadSDFSGroup(L); }), 3);
  L.Lines = {"name", Sal, Sed, "M  END"};
  EXPECT_TRUE(Mol->LoadSDFSGroup(L).empty()); // no keyword
  L.Lines = {"name", "M  END"};
  EXPECT_TRUE(Mol->LoadSDFSGroup(L).empty());
  L.Lines.clear();
  // An empty list fails on its first line.
  EXPECT_EQ(MessageOf<EListError>([&] { Mol->LoadSDFSGroup(L); }), "List index (0) out of bounds");
}
