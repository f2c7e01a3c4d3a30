/*
 * Tests the conversions between text codes and integer codes for atoms, bonds, stereo keywords and
 * dynamic annotations. A lookup that fails returns a dedicated unknown code and prints a warning
 * to standard output. Both the returned code and the exact printed text are checked, so the
 * warning wording and its trailing period or newline are part of what the tests pin down. The last
 * test compares two bond tables that map a bond line's type and reacting centre to a code, and
 * checks that TBToInt inverts the converters' table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UnitMoleculeBase.h"
#include "unitAtomAndBondType.h"

using namespace pardel;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// One lookup case: the input text, the code expected back, and the exact standard output expected,
// which is empty when the lookup should not warn.
struct RLookup {
  std::string Text;
  int Code;
  std::string Output; // what the call writes to standard output
};

// Captures standard output separately around each call, so each warning is tied to the one input
// that caused it. The input is quoted in the failure message so that an empty string still shows
// up.
void ExpectLookups(const std::function<int(const std::string&)>& Lookup,
                   const std::vector<RLookup>& Cases) {
  for (const RLookup& C : Cases) {
    // Each CaptureStdout is paired with one GetCapturedStdout before the next capture starts.
    CaptureStdout();
    const int Code = Lookup(C.Text);
    EXPECT_EQ(GetCapturedStdout(), C.Output) << '"' << C.Text << '"';
    EXPECT_EQ(Code, C.Code) << '"' << C.Text << '"';
  }
}

} // namespace

// Matching is case sensitive, so "CL" fails even though "Cl" exists, and "D" is not accepted. "*"
// takes code 104, just after Lr at 103. Every failure, including the empty string, returns 105
// with a warning.
TEST(AtomCodes, FirstMatchOrUnknownWithWarning) {
  ExpectLookups([](const std::string& S) { return AtomSymbolToInt(S); },
                {{"C", 6, ""},
                 {"H", 1, ""},
                 {"Lr", 103, ""},
                 {"*", 104, ""},
                 {"XX", 105, "WARNING: unable to parse atom XX.\n"},
                 {"CL", 105, "WARNING: unable to parse atom CL.\n"},
                 {"D", 105, "WARNING: unable to parse atom D.\n"},
                 {"", 105, "WARNING: unable to parse atom .\n"}});
}

// A single capture covers several calls, so the order of the expected warnings matters. The weight
// lookup for "Q" fails with the parse warning and returns -10, and only then does symbol 105 print
// the unknown-atom warning.
TEST(AtomCodes, SymbolsAndWeightsByCode) {
  EXPECT_EQ(ATOMSYMBOL[12], "Mg");
  EXPECT_EQ(ATOMSYMBOL[54], "Xe");
  EXPECT_EQ(ATOMSYMBOL[92], "U");
  EXPECT_EQ(IntToWeight(12), 24.3);
  EXPECT_EQ(IntToWeight(52), 127.6);
  EXPECT_EQ(IntToWeight(104), -1.0);
  EXPECT_EQ(IntToWeight(105), -10.0);
  CaptureStdout();
  EXPECT_EQ(AtomSymbolToWeight("Cl"), 35.453);
  EXPECT_EQ(AtomSymbolToWeight("Q"), -10.0);
  EXPECT_EQ(IntToAtomSymbol(17), "Cl");
  EXPECT_EQ(IntToAtomSymbol(105), "XX");
  EXPECT_EQ(GetCapturedStdout(),
            "WARNING: unable to parse atom Q.\nWARNING: an unknown atom was found.\n");
}

// For bonds the unknown code is 98, and its warning reads "impossible to parse" rather than
// "unable to parse".
TEST(BondCodes, FirstMatchOrUnknownWithWarning) {
  ExpectLookups([](const std::string& S) { return BondSymbolToInt(S); },
                {{"-", 1, ""},
                 {"c", 14, ""},
                 {"h>1", 55, ""},
                 {"u>z", 65, ""},
                 {"e>z", 77, ""},
                 {"a>s", 97, ""},
                 {"YY", 98, "WARNING: impossible to parse bond YY.\n"},
                 {"", 98, "WARNING: impossible to parse bond .\n"}});
  // Code 18 also prints as "c", but "c" looks up to 14, so text-to-code returns the first matching
  // code. The unknown-bond warning has no final period.
  CaptureStdout();
  EXPECT_EQ(IntToBondSymbol(18), "c");
  EXPECT_EQ(IntToBondSymbol(98), "YY");
  EXPECT_EQ(GetCapturedStdout(), "WARNING: an unknown bond was found\n");
}

// An empty stereo text is valid and maps to 0. An unknown dynamic atom text such as "dXX" maps to
// 15 without printing anything.
TEST(StereoAndDynamicCodes, LookupsAndWarnings) {
  ExpectLookups([](const std::string& S) { return AtomStereoToInt(S); },
                {{"", 0, ""},
                 {"m", 3, ""},
                 {"n>u", 9, ""},
                 {"a>s", 50, ""},
                 {"ss", 51, "WARNING: unable to parse stereo key word ss.\n"}});
  ExpectLookups([](const std::string& S) { return DynAtomSymbolToInt(S); },
                {{"", 0, ""}, {"c+1", 1, ""}, {"i-3", 14, ""}, {"dXX", 15, ""}});
  // An unknown keyword maps to UNK, which is 9, and prints nothing on lookup.
  ExpectLookups([](const std::string& S) { return static_cast<int>(StringToEDynWrd(S)); },
                {{"extrabond", 0, ""}, {"dyncharge", 5, ""}, {"dynatom", 8, ""}, {"UNK", 9, ""}});
  // Converting codes back to text warns on the unknown values, even though UNK still has its own
  // name.
  CaptureStdout();
  EXPECT_EQ(IntToAtomStereo(51), "ss");
  EXPECT_EQ(EDynWrdToString(EDynWrd::dynisotope), "dynisotope");
  EXPECT_EQ(EDynWrdToString(EDynWrd::UNK), "UNK");
  EXPECT_EQ(GetCapturedStdout(), "WARNING: an unknown stereo keyword was found.\n"
                                 "WARNING: an unknown keyword was found.\n");
}

// The annotation is kept only when its kind matches the keyword. "c+1" survives under dyncharge
// but not under dynatom, and "r+1" is dropped under dyncharge.
TEST(DynamicCodes, AnnotationKeepsMatchingValuesOnly) {
  const std::vector<std::vector<std::string>> Cases = {
      {"dyncharge", "c+1", "c+1"}, {"dynradical", "r-1", "r-1"}, {"dynisotope", "i+2", "i+2"},
      {"dyncharge", "r+1", ""},    {"dynatom", "c+1", ""},       {"dyncharge", "", ""}};
  for (const auto& C : Cases) EXPECT_EQ(DynAtmAnnotation(C[0], C[1]), C[2]) << C[0] << C[1];
}

// Both bond-code tables of a bond line's type and reacting centre: the converters' and the
// molecule readers' (which differ at type 1 with rc 4 and 8).
TEST(BondCodes, BondLineTablesAndInverse) {
  // Free is the result of the converters' IntToTB and Reader the result of TMoleculeBase::IntToTB.
  // Warns applies only to the free function, because the reader's version is expected never to
  // print.
  struct RCase {
    int Type, Rc, Free, Reader;
    bool Warns;
  };
  // The two tables differ only at type 1: with rc 4 the converters give 25 and the reader gives
  // 14, and with rc 8 it is the other way round. Rc 2 leaves type 1 as a plain 1. A combination
  // outside the table, such as 5 with rc 4, or 50 with rc 4, gives 98.
  const std::vector<RCase> Cases = {
      {1, 0, 1, 1, false},    {2, 0, 2, 2, false},    {50, 0, 10, 10, false},
      {60, 0, 11, 11, false}, {80, 0, 13, 13, false}, {12, 0, 12, 12, false},
      {1, -1, 18, 18, false}, {1, 4, 25, 14, false},  {1, 8, 14, 25, false},
      {1, 1, 31, 31, false},  {1, 12, 28, 28, false}, {2, 4, 15, 15, false},
      {2, 8, 22, 22, false},  {3, 12, 16, 16, false}, {4, 1, 17, 17, false},
      {4, 4, 27, 27, false},  {4, -1, 21, 21, false}, {1, 2, 1, 1, false},
      {97, 0, 97, 97, false}, {98, 0, 98, 98, false}, // the unknown code is still a code
      {5, 4, 98, 98, true},   {0, 0, 98, 98, true},   {99, 0, 98, 98, true},
      {258, 0, 98, 98, true}, {-1, 0, 98, 98, true},  {50, 4, 98, 98, true}};
  for (const RCase& C : Cases) {
    CaptureStdout();
    EXPECT_EQ(IntToTB(C.Type, C.Rc), C.Free) << C.Type << ' ' << C.Rc;
    const std::string Warning = GetCapturedStdout();
    EXPECT_EQ(Warning, C.Warns ? "WARNING: problem parsing column " + std::to_string(C.Type) +
                                     " and " + std::to_string(C.Rc) + ".\n"
                               : "");
    CaptureStdout();
    EXPECT_EQ(TMoleculeBase::IntToTB(C.Type, C.Rc), C.Reader) << C.Type << ' ' << C.Rc;
    EXPECT_EQ(GetCapturedStdout(), "");
  }
  CaptureStdout();
  // IntToS performs the same combination check, so (5, 4) becomes "YY" with the same column
  // warning.
  EXPECT_EQ(IntToS(5, 4), "YY");
  EXPECT_EQ(GetCapturedStdout(), "WARNING: problem parsing column 5 and 4.\n");
  EXPECT_EQ(IntToS(50, 0), ".");

  // TBToInt inverts the converters' table.
  for (int T = 10; T <= 33; ++T) {
    // The -7 sentinels show whether TBToInt writes both outputs. Every code from 10 to 33 must
    // survive the round trip through the converters' IntToTB.
    int32_t Type = -7, Rc = -7;
    TBToInt(static_cast<TB>(T), Type, Rc);
    EXPECT_EQ(IntToTB(Type, Rc), T) << T;
  }
  int32_t Type = -7, Rc = -7;
  TBToInt(33, Type, Rc);
  EXPECT_EQ(Type, 3);
  EXPECT_EQ(Rc, 1);
  Type = Rc = -7;
  // For the unknown code 98, TBToInt prints a warning that says "bound" and leaves both outputs
  // untouched.
  CaptureStdout();
  TBToInt(98, Type, Rc);
  EXPECT_EQ(GetCapturedStdout(), "WARNING: an unknown bound was found.\n");
  EXPECT_EQ(Type, -7);
  EXPECT_EQ(Rc, -7);
}
