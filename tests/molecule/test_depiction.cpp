/*
 * Tests TMoleculeGraphic's depiction data, which keeps font, pen and brush settings as extra bytes
 * in each atom and bond record, at slot indices set by Reset. The file also checks the SDF
 * charge-code table, centring, scaling and extent calculations, and implicit hydrogen counting.
 * Molecules are built from Record, which takes atoms as x, y, symbol and an optional charge code,
 * and bonds as from, to and type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MoleculeTestUtil.h"
#include "UnitMoleculeGraphic.h"

using namespace pardel;
using namespace pardel::test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Reset appends the graphic slots after the base bytes. The font goes to 16, the old ABytSize; the
// atom pen goes to 21, which is 16 + 5; and the bond pen goes to 11, the old BBytSize. Clear
// restores the base layout.
TEST(Depiction, SlotLayout) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  EXPECT_EQ(Mol->APrpSize, 3);
  EXPECT_EQ(Mol->ABytSize, 16);
  EXPECT_EQ(Mol->BPrpSize, 0);
  EXPECT_EQ(Mol->BBytSize, 11);
  EXPECT_EQ(Mol->FontIdx, 0);
  EXPECT_EQ(Mol->AtomPenIdx, 5);
  EXPECT_EQ(Mol->BondPenIdx, 0);
  EXPECT_EQ(Mol->FontSize, 10);
  Mol->Reset();
  EXPECT_EQ(Mol->FontIdx, 16);
  EXPECT_EQ(Mol->AtomPenIdx, 21);
  EXPECT_EQ(Mol->BondPenIdx, 11);
  EXPECT_EQ(Mol->ABytSize, 32);
  Mol->Clear();
  EXPECT_EQ(Mol->FontIdx, 0);
  EXPECT_EQ(Mol->ABytSize, 16);
  EXPECT_EQ(Mol->APrpSize, 3);
}

// Only the high byte of each 16-bit channel is stored, and reading back multiplies by 257. So
// 32639 is stored as 127 and read back as 127 * 257 = 32639, and 255 reads back as 65535.
TEST(Depiction, ColoursKeepTheHighByte) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  Mol->LoadSDF(Record("", {{0, 0, "C"}, {1, 0, "C"}}, {{1, 2, 1}}));
  Mol->SetAtomFont(1, colDkGreen, 12);
  const AByt& I = Mol->GetI(1);
  EXPECT_EQ((std::vector<int>(I.begin() + 1, I.begin() + 6)),
            (std::vector<int>{0, 127, 0, 255, 12}));
  TFPColor C;
  uint8_t Size = 0;
  Mol->GetAtomFont(1, C, Size);
  EXPECT_EQ(C, (TFPColor{0, 32639, 0, 65535}));
  EXPECT_EQ(Size, 12);

  struct RCase {
    TFPPenStyle Pen;
    TFPBrushStyle Brush, BrushRead;
  };
  // bsImage has no stored style code, so it reads back as bsDiagCross.
  const std::vector<RCase> Cases = {
      {TFPPenStyle::psDash, TFPBrushStyle::bsCross, TFPBrushStyle::bsCross},
      {TFPPenStyle::psPattern, TFPBrushStyle::bsDiagCross, TFPBrushStyle::bsDiagCross},
      {TFPPenStyle::psClear, TFPBrushStyle::bsImage, TFPBrushStyle::bsDiagCross}}; // no code
  for (const RCase& Case : Cases) {
    Mol->SetAtomPenAndBrush(2, colDkYellow, Case.Pen, colTeal, Case.Brush);
    Mol->SetBondPenAndBrush(1, colPurple, Case.Pen, colGrey, Case.Brush);
    TFPColor PenC, BrushC;
    TFPPenStyle Pen;
    TFPBrushStyle Brush;
    Mol->GetAtomPenAndBrush(2, PenC, Pen, BrushC, Brush);
    EXPECT_EQ(PenC, (TFPColor{32639, 32639, 0, 65535}));
    EXPECT_EQ(BrushC, (TFPColor{0, 32639, 32639, 65535}));
    EXPECT_EQ(Pen, Case.Pen);
    EXPECT_EQ(Brush, Case.BrushRead);
    // The bond is set through arc 1 and read through arc 2, which is the reverse arc of the same
    // bond.
    Mol->GetBondPenAndBrush(2, PenC, Pen, BrushC, Brush); // the arc 2->1 shares the record
    EXPECT_EQ(PenC, (TFPColor{32639, 0, 32639, 65535}));
    EXPECT_EQ(Pen, Case.Pen);
    EXPECT_EQ(Brush, Case.BrushRead);
  }
  // A style byte of 0 reads back as psSolid.
  Mol->GetI(2)[Mol->AtomPenIdx + 5] = 0; // no style code: solid
  TFPColor PenC, BrushC;
  TFPPenStyle Pen;
  TFPBrushStyle Brush;
  Mol->GetAtomPenAndBrush(2, PenC, Pen, BrushC, Brush);
  EXPECT_EQ(Pen, TFPPenStyle::psSolid);
}

// LoadSDF resets FontSize to 10 and the colour to black, whatever they were before. "D" is not a
// known atom, so its warning is captured and thrown away.
TEST(Depiction, ReadingResetsTheFontDefaults) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  Mol->FontSize = 20;
  Mol->DefaultColor = colRed;
  CaptureStdout();
  Mol->LoadSDF(Record("", {{0, 0, "D"}}, {}));
  GetCapturedStdout();
  TFPColor C;
  uint8_t Size = 0;
  Mol->GetAtomFont(1, C, Size);
  EXPECT_EQ(C, colBlack);
  EXPECT_EQ(Size, 10);
}

// Codes 1 to 3 give +3 down to +1, 4 gives 0, and 5 to 7 give -1 down to -3. Any other code gives
// 0.
TEST(Depiction, ChargeCodes) {
  const std::vector<std::pair<int, int>> Cases = {{0, 0},  {1, 3},  {2, 2},  {3, 1}, {4, 0},
                                                  {5, -1}, {6, -2}, {7, -3}, {8, 0}, {255, 0}};
  for (const auto& [Code, Charge] : Cases)
    EXPECT_EQ(SDFChargeToInt(static_cast<uint8_t>(Code)), Charge) << Code;
}

// An empty molecule has its centre at 0 and zero extents. With atoms at x 0 and 2 the centre is 1,
// so centring on 50 shifts them to 49 and 51. Scaling by 2 about 50 then gives 48 and 52.
TEST(Depiction, CentreScaleAndExtents) {
  auto Mol = std::make_unique<TMoleculeGraphic>();
  double X = 9, Y = 9, Z = 9;
  Mol->GetGeoCenter(X, Y, Z);
  EXPECT_EQ(X, 0.0);
  Mol->Center(50, 50, 0); // nothing to move
  EXPECT_EQ(Mol->DimX(), 0.0);

  Mol->LoadSDF(Record("", {{0, 0, "C"}, {2, 0, "C"}}, {}));
  Mol->Center(50, 50, 0);
  EXPECT_EQ(Mol->GetX(1), 49.0);
  EXPECT_EQ(Mol->GetY(1), 50.0);
  EXPECT_EQ(Mol->GetX(2), 51.0);
  Mol->Scale(2, 2, 2);
  EXPECT_EQ(Mol->GetX(1), 48.0);
  EXPECT_EQ(Mol->GetX(2), 52.0);
  EXPECT_EQ(Mol->GetY(2), 50.0);

  // X spans 1 to 4 and y spans 0 to 2, giving 3 and 2. DimMaxXY also prints both extents.
  Mol->LoadSDF(Record("", {{1, 0, "C"}, {4, 2, "C"}, {2, 0, "C"}}, {}));
  Mol->SetZ(2, 1.0);
  EXPECT_EQ(Mol->DimX(), 3.0);
  EXPECT_EQ(Mol->DimY(), 2.0);
  EXPECT_EQ(Mol->DimZ(), 1.0);
  EXPECT_EQ(Mol->DimMaxXYZ(), 3.0);
  CaptureStdout();
  EXPECT_EQ(Mol->DimMaxXY(), 3.0);
  EXPECT_EQ(GetCapturedStdout(), "dX: 3\ndY: 2\n");
  Mol->LoadSDF(Record("", {{7, 7, "C"}}, {}));
  EXPECT_EQ(Mol->DimX(), 0.0);
}

// Each case checks atom 1's hydrogen count and the valence list HCount prints. A carbon with two
// aromatic bonds keeps 1 hydrogen, with three it keeps none, and with one single bond it keeps 3.
// Nitrogen's charge code 3, which is +1, counts as a bond, so a double bond leaves no hydrogen.
// "*" prints nothing.
TEST(Depiction, ImplicitHydrogens) {
  struct RCase {
    std::vector<RTestAtom> Atoms;
    std::vector<RTestBond> Bonds;
    int Hydrogens; // of atom 1
    std::string Valences;
  };
  const std::vector<RTestAtom> Ring = {{0, 0, "C"}, {1, 0, "C"}, {1, 1, "C"}, {0, 1, "C"}};
  const std::vector<RCase> Cases = {
      {Ring, {{1, 2, 4}, {1, 4, 4}}, 1, "0 4 0 0 0 "},
      {Ring, {{1, 2, 4}, {1, 3, 4}, {1, 4, 4}}, 0, "0 4 0 0 0 "},
      {Ring, {{1, 2, 1}}, 3, "0 4 0 0 0 "},
      {{{0, 0, "N"}, {1, 0, "C"}, {0, 1, "C"}}, {{1, 2, 4}, {1, 3, 4}}, 0, "0 3 5 0 0 "},
      {{{0, 0, "O"}, {1, 0, "C"}, {0, 1, "C"}}, {{1, 2, 4}, {1, 3, 4}}, 0, "0 2 0 0 0 "},
      {{{0, 0, "N", 3}, {1, 0, "C"}}, {{1, 2, 2}}, 0, "0 3 5 0 0 "}, // the charge counts as a bond
      {{{0, 0, "O", 5}, {1, 0, "C"}}, {{1, 2, 1}}, 0, "0 2 0 0 0 "},
      {{{0, 0, "S"}}, {}, 0, "0 2 4 6 0 "},
      {{{0, 0, "*"}, {1, 0, "C"}}, {{1, 2, 1}}, 0, ""}};
  for (const RCase& C : Cases) {
    auto Mol = std::make_unique<TMoleculeGraphic>();
    Mol->LoadSDF(Record("", C.Atoms, C.Bonds));
    CaptureStdout();
    EXPECT_EQ(Mol->HCount(1), C.Hydrogens) << C.Atoms[0].Symbol << ' ' << C.Bonds.size();
    EXPECT_EQ(GetCapturedStdout(), C.Valences);
  }
}
