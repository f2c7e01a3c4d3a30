#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MoleculeTestUtil.h"
#include "UnitMolDraw.h"

using namespace pardel;
using namespace pardel::test;

namespace {

template <class T> std::vector<T> Only(const TVPage& Page) {
  std::vector<T> Result;
  for (const TVEntity& E : Page.Entities())
    if (const T* P = std::get_if<T>(&E)) Result.push_back(*P);
  return Result;
}

// A line as the drawer adds it: a path of two points.
struct RLine {
  double X1, Y1, X2, Y2;
  TFPColor Color = colBlack;
  double Width = 1.0;
  TFPPenStyle Style = TFPPenStyle::psSolid;
};

void ExpectLines(const TVPage& Page, const std::vector<RLine>& Expected) {
  const std::vector<TVPath> Paths = Only<TVPath>(Page);
  ASSERT_EQ(Paths.size(), Expected.size());
  for (size_t I = 0; I < Paths.size(); ++I) {
    const TVPath& P = Paths[I];
    const RLine& E = Expected[I];
    ASSERT_EQ(P.Points.size(), 2u) << I;
    EXPECT_NEAR(P.Points[0].X, E.X1, 1e-9) << I;
    EXPECT_NEAR(P.Points[0].Y, E.Y1, 1e-9) << I;
    EXPECT_NEAR(P.Points[1].X, E.X2, 1e-9) << I;
    EXPECT_NEAR(P.Points[1].Y, E.Y2, 1e-9) << I;
    EXPECT_EQ(P.Pen.Color, E.Color) << I;
    EXPECT_EQ(P.Pen.Width, E.Width) << I;
    EXPECT_EQ(P.Pen.Style, E.Style) << I;
    EXPECT_EQ(P.Brush.Style, TFPBrushStyle::bsClear) << I;
  }
}

std::unique_ptr<TMol2DVec> Drawer(double Width = 422, double Height = 400) {
  auto D = std::make_unique<TMol2DVec>();
  D->SetWidth(Width);
  D->SetHeight(Height);
  return D;
}

const auto Dot = TFPPenStyle::psDot;

} // namespace

TEST(MolDraw, DoubleAndTripleBondsFollowTheNormal) {
  auto D = Drawer();
  D->DrawDoubleBond(0, 0, 10, 0); // normal (0, 1)
  ExpectLines(D->GetPage(), {{0, 3, 10, 3}, {0, -3, 10, -3}});
  D->ClearPage();
  D->DrawDoubleBond(0, 0, 0, 10); // normal (1, 0)
  ExpectLines(D->GetPage(), {{3, 0, 3, 10}, {-3, 0, -3, 10}});
  D->ClearPage();
  D->DrawDoubleBond(0, 0, 4, 3); // normal (-0.6, 0.8)
  ExpectLines(D->GetPage(), {{-1.8, 2.4, 2.2, 5.4}, {1.8, -2.4, 5.8, 0.6}});
  D->ClearPage();
  D->DrawTripleBond(0, 0, 10, 0);
  ExpectLines(D->GetPage(), {{0, 0, 10, 0}, {0, 2, 10, 2}, {0, -2, 10, -2}});
  D->ClearPage();
  D->DrawAromaticBond(0, 0, 10, 0);
  ExpectLines(D->GetPage(), {{0, 0, 10, 0, colBlack, 1, Dot}});
}

TEST(MolDraw, ReactionMarksOverTheMiddleHalf) {
  auto D = Drawer();
  D->DrawBondD(0, 0, 8, 0, 14);
  D->DrawBondD(8, 4, 0, 0, 18);
  D->DrawBondD(0, 0, 0, 8, 2);
  ExpectLines(D->GetPage(), {{0, 0, 8, 0},
                             {2, 0, 6, 0, colGreen, 3},
                             {8, 4, 0, 0},
                             {6, 3, 2, 1, colRed, 3},
                             {0, 0, 0, 8},
                             {0, 2, 0, 6, colBlack, 3}});
}

// The D styles by code, on a horizontal bond from (0, 0) to (8, 0): which lines are drawn,
// by their offset, and which get a green or red middle mark or a dotted pen.
TEST(MolDraw, ReactionStylesByCode) {
  const RLine Axis{0, 0, 8, 0}, Up3{0, 3, 8, 3}, Down3{0, -3, 8, -3};
  const RLine Up2{0, 2, 8, 2}, Down2{0, -2, 8, -2};
  const auto Mark = [](const RLine& L, TFPColor C) { return RLine{2, L.Y1, 6, L.Y2, C, 3}; };
  const auto Dotted = [](const RLine& L, TFPColor C) {
    return RLine{L.X1, L.Y1, L.X2, L.Y2, C, 1, TFPPenStyle::psDot};
  };
  struct RCase {
    std::string Style;
    int Code;
    std::vector<RLine> Lines;
  };
  const std::vector<RCase> Cases = {
      {"double", 15, {Up3, Mark(Up3, colGreen), Down3, Mark(Down3, colGreen)}},
      {"double", 19, {Up3, Mark(Up3, colRed), Down3, Mark(Down3, colRed)}},
      {"double", 22, {Up3, Mark(Up3, colGreen), Down3}},
      {"double", 25, {Up3, Mark(Up3, colRed), Down3}},
      {"double", 2, {Up3, Down3}},
      {"triple",
       16,
       {Axis, Mark(Axis, colGreen), Up2, Mark(Up2, colGreen), Down2, Mark(Down2, colGreen)}},
      {"triple", 28, {Axis, Up2, Mark(Up2, colRed), Down2, Mark(Down2, colRed)}},
      {"triple", 26, {Axis, Up2, Mark(Up2, colGreen), Down2}},
      {"aromatic", 17, {Dotted(Up3, colGreen), Axis, Mark(Axis, colGreen)}},
      {"aromatic", 21, {Dotted(Up3, colRed), Axis, Mark(Axis, colRed)}},
      {"aromatic", 27, {Up3, Mark(Up3, colRed), Dotted(Up3, colGreen), Axis}},
      {"aromatic", 30, {Dotted(Up3, colGreen), Axis, Down3, Mark(Down3, colRed)}},
      {"aromatic", 33, {Dotted(Up3, colRed), Axis, Down3, Mark(Down3, colGreen)}},
      {"aromatic", 4, {Dotted(Up3, colBlack), Axis}}};
  for (const RCase& C : Cases) {
    SCOPED_TRACE(C.Style + " " + std::to_string(C.Code));
    auto D = Drawer();
    if (C.Style == "double") D->DrawDoubleBondD(0, 0, 8, 0, C.Code);
    if (C.Style == "triple") D->DrawTripleBondD(0, 0, 8, 0, C.Code);
    if (C.Style == "aromatic") {
      // A lone bond: the dotted line stays on the side of the normal.
      D->Mol.LoadSDF(Record("", {{0, 0, "C"}, {8, 0, "C"}}, {{1, 2, 4}}));
      RBond& B = *D->Mol.GetBond(1);
      B.T = static_cast<TB>(C.Code);
      D->DrawAromaticBondD(B);
    }
    ExpectLines(D->GetPage(), C.Lines);
  }
}

TEST(MolDraw, WedgesNarrowAtTheFirstAtom) {
  auto D = Drawer();
  D->DrawBondWedge(0, 0, 10, 0, colGrey);
  const std::vector<TVPath> Paths = Only<TVPath>(D->GetPage());
  ASSERT_EQ(Paths.size(), 1u);
  const std::vector<TVPoint>& P = Paths[0].Points;
  ASSERT_EQ(P.size(), 4u);
  const std::vector<TVPoint> Expected = {{0, 0}, {10, 3}, {10, -3}, {0, 0}};
  for (size_t I = 0; I < 4; ++I) {
    EXPECT_NEAR(P[I].X, Expected[I].X, 1e-12);
    EXPECT_NEAR(P[I].Y, Expected[I].Y, 1e-12);
  }
  EXPECT_EQ(Paths[0].Pen.Color, colBlack);
  EXPECT_EQ(Paths[0].Brush.Color, colGrey);
  EXPECT_EQ(Paths[0].Brush.Style, TFPBrushStyle::bsSolid);
}

TEST(MolDraw, StereoCodesOfSingleBondsGiveWedges) {
  const std::vector<std::pair<int, TFPColor>> Wedges = {{1, colBlack}, {6, colWhite}, {4, colGrey}};
  for (const auto& [Stereo, Colour] : Wedges) {
    auto D = Drawer();
    D->DrawMol(Record("", {{0, 0, "C"}, {1, 0, "C"}}, {{2, 1, 1, Stereo}}));
    const std::vector<TVPath> Paths = Only<TVPath>(D->GetPage());
    ASSERT_EQ(Paths.size(), 4u); // per arc: the line, then the wedge
    EXPECT_EQ(Paths[1].Brush.Color, Colour);
    EXPECT_EQ(Paths[1].Points.size(), 4u);
    EXPECT_EQ(Paths[1].Points[0].X, D->Mol.GetX(2)); // narrow end at the first atom
  }
  auto D = Drawer();
  D->DrawMol(Record("", {{0, 0, "C"}, {1, 0, "C"}, {2, 0, "C"}}, {{1, 2, 2, 1}, {2, 3, 1, 3}}));
  EXPECT_EQ(Only<TVPath>(D->GetPage()).size(), 6u); // no wedge on a double bond or for 3
}

// The larger extent covers 70 % of its page side; y is mirrored about the mean, so the
// drawing is upright; the mean lies at the page centre.
TEST(MolDraw, FitScalesMirrorsAndCentres) {
  struct RCase {
    std::vector<RTestAtom> Atoms;
    double Scale;
  };
  const std::vector<RCase> Cases = {{{{0, 0, "C"}, {20, 10, "C"}, {5, 2, "C"}}, 0.7 * 422 / 20},
                                    {{{0, 0, "C"}, {10, 20, "C"}, {5, 2, "C"}}, 0.7 * 400 / 20}};
  for (const RCase& C : Cases) {
    auto D = Drawer();
    D->SetMolGSDF(Record("", C.Atoms, {}));
    D->MolCenter();
    const TMoleculeGraphic& M = D->Mol;
    EXPECT_NEAR(M.GetX(2) - M.GetX(1), C.Atoms[1].X * C.Scale, 1e-9);
    EXPECT_NEAR(M.GetY(2) - M.GetY(1), -C.Atoms[1].Y * C.Scale, 1e-9);
    double X, Y, Z;
    M.GetGeoCenter(X, Y, Z);
    EXPECT_NEAR(X, 211, 1e-9);
    EXPECT_NEAR(Y, 200, 1e-9);
  }
  EXPECT_NEAR(Cases[0].Scale, 14.77, 1e-12);
  EXPECT_EQ(Cases[1].Scale, 14.0);
}

// Nothing to scale: the atoms go to the page centre at scale 1; coinciding atoms get no
// offset lines and no wedge.
TEST(MolDraw, DegenerateMoleculesAreCentredAtScaleOne) {
  auto D = Drawer();
  D->DrawMol(Record("", {}, {}));
  EXPECT_EQ(D->GetPage().Count(), 0u);

  D->DrawMol(Record("", {{5, 7, "O"}}, {}));
  EXPECT_EQ(D->Mol.GetX(1), 211.0);
  EXPECT_EQ(D->Mol.GetY(1), 200.0);
  EXPECT_EQ(Only<TVText>(D->GetPage()).size(), 2u); // the symbol's backdrop and its letters

  D->ClearPage();
  D->DrawMol(
      Record("", {{1, 1, "C"}, {1, 1, "C"}, {1, 1, "C"}}, {{1, 2, 2}, {2, 3, 3}, {1, 3, 1, 1}}));
  for (int X = 1; X <= 3; ++X) {
    EXPECT_EQ(D->Mol.GetX(X), 211.0);
    EXPECT_EQ(D->Mol.GetY(X), 200.0);
  }
  // Per arc: nothing for the double bond, the axis of the triple and the single line.
  ExpectLines(
      D->GetPage(),
      {{211, 200, 211, 200}, {211, 200, 211, 200}, {211, 200, 211, 200}, {211, 200, 211, 200}});
  D->ClearPage();
  D->DrawAromaticBond(1, 1, 1, 1);
  D->DrawAromaticBondD(*D->Mol.GetBond(1));
  EXPECT_EQ(Only<TVPath>(D->GetPage()).size(), 2u); // the dotted line, the axis
}

// Each labelled atom adds a disc and the backdrop of its symbol, all before any letters; then
// every symbol's letters, then every charge's, each charge following its own symbol. A charge
// masks nothing: it has no backdrop.
TEST(MolDraw, AtomLabelsAndCharges) {
  const std::vector<std::pair<int, std::string>> Cases = {{1, "3+"}, {2, "2+"}, {3, "+"}, {5, "1-"},
                                                          {6, "2-"}, {7, "3-"}, {4, ""},  {0, ""}};
  for (const auto& [Code, Label] : Cases) {
    SCOPED_TRACE(Code);
    auto D = Drawer();
    D->DrawMol(Record("", {{0, 0, "Cl", Code}, {1, 0, "C", Code}}, {}));
    const std::vector<TVEntity>& Page = D->GetPage().Entities();
    const std::vector<TVText> Texts = Only<TVText>(D->GetPage());
    const std::vector<TVCircle> Discs = Only<TVCircle>(D->GetPage());
    const bool Charged = !Label.empty();
    ASSERT_EQ(Texts.size(), Charged ? 6u : 2u); // no carbon without a label
    ASSERT_EQ(Discs.size(), Charged ? 2u : 1u);
    const double X = D->Mol.GetX(1), Y = D->Mol.GetY(1);
    EXPECT_EQ(Discs[0].CX, X);
    EXPECT_EQ(Discs[0].Radius, 7.0);
    EXPECT_EQ(Discs[0].Brush.Color, colWhite);
    EXPECT_EQ(Discs[0].Pen.Style, TFPPenStyle::psClear);
    // The masks of each atom in turn: disc, symbol's backdrop.
    const size_t Atoms = Discs.size();
    for (size_t A = 0; A < Atoms; ++A) {
      EXPECT_TRUE(std::holds_alternative<TVCircle>(Page[2 * A]));
      EXPECT_EQ(std::get<TVText>(Page[2 * A + 1]).Part, TVTextPart::tpBackdrop);
      EXPECT_EQ(std::get<TVText>(Page[2 * A + 1]).Anchor, TVTextAnchor::taCentre);
    }
    // Then the letters: symbols first, charges after them.
    const size_t Letters = 2 * Atoms;
    ASSERT_EQ(Page.size(), Letters + (Charged ? 2 * Atoms : Atoms));
    for (size_t A = 0; A < Atoms; ++A) {
      const TVText& Symbol = std::get<TVText>(Page[Letters + A]);
      EXPECT_EQ(Symbol.Part, TVTextPart::tpLetters);
      EXPECT_EQ(Symbol.Text, std::get<TVText>(Page[2 * A + 1]).Text);
      if (!Charged) continue;
      const TVText& Charge = std::get<TVText>(Page[Letters + Atoms + A]);
      EXPECT_EQ(Charge.Part, TVTextPart::tpLetters);
      EXPECT_EQ(Charge.Follows, Letters + A);
    }
    // The symbol is centred on its atom and hides what lies under its whole box.
    const TVText& Cl = std::get<TVText>(Page[Letters]);
    EXPECT_EQ(Cl.Text, "Cl");
    EXPECT_EQ(Cl.X, X);
    EXPECT_EQ(Cl.Y, Y);
    EXPECT_EQ(Cl.Anchor, TVTextAnchor::taCentre);
    EXPECT_EQ(Cl.Backdrop.Color, colWhite);
    EXPECT_EQ(Cl.Backdrop.Style, TFPBrushStyle::bsSolid);
    EXPECT_EQ(Cl.FontName, "Sans");
    EXPECT_EQ(Cl.FontSize, 10);
    EXPECT_EQ(Cl.FontColor, (TFPColor{0, 32639, 0, 65535}));
    if (!Charged) continue;
    EXPECT_EQ(std::get<TVText>(Page[Letters + 1]).Text, "C");
    EXPECT_EQ(std::get<TVText>(Page[Letters + 1]).X, D->Mol.GetX(2));
    // The charge is a superscript without a backdrop, in the colour of its symbol.
    for (const TVText& Charge : Texts) {
      if (Charge.Anchor != TVTextAnchor::taSuperscript) continue;
      EXPECT_EQ(Charge.Text, Label);
      EXPECT_EQ(Charge.X, 0.0);
      EXPECT_EQ(Charge.Y, 0.0);
      EXPECT_EQ(Charge.Backdrop.Style, TFPBrushStyle::bsClear);
      EXPECT_EQ(Charge.FontSize, 6);
    }
    EXPECT_EQ(std::get<TVText>(Page[Letters + Atoms]).FontColor, Cl.FontColor);
  }
}

// Each dotted line of benzene lies inside the ring: nearer the centre than its own bond.
TEST(MolDraw, BenzeneDotsLieInside) {
  std::vector<RTestAtom> Atoms;
  std::vector<RTestBond> Bonds;
  for (int I = 0; I < 6; ++I) {
    Atoms.push_back({std::cos(I * M_PI / 3), std::sin(I * M_PI / 3), "C"});
    Bonds.push_back({I + 1, (I + 1) % 6 + 1, 4});
  }
  auto D = Drawer();
  D->DrawMol(Record("benzene", Atoms, Bonds));
  double CX, CY, CZ;
  D->Mol.GetGeoCenter(CX, CY, CZ);
  const std::vector<TVPath> Paths = Only<TVPath>(D->GetPage());
  ASSERT_EQ(Paths.size(), 24u); // per arc: dotted line, then axis
  const auto Distance = [&](const TVPath& P) {
    return std::hypot((P.Points[0].X + P.Points[1].X) / 2 - CX,
                      (P.Points[0].Y + P.Points[1].Y) / 2 - CY);
  };
  for (size_t I = 0; I < Paths.size(); I += 2) {
    EXPECT_EQ(Paths[I].Pen.Style, TFPPenStyle::psDot);
    EXPECT_EQ(Paths[I + 1].Pen.Style, TFPPenStyle::psSolid);
    EXPECT_NEAR(Distance(Paths[I + 1]) - Distance(Paths[I]), 3.0, 1e-9) << I;
  }
}

TEST(MolDraw, OnlyDrawnCodesAddLines) {
  for (int Code :
       {5, 6, 7, 8, 9, 50, 15, 16, 17, 19, 20, 21, 23, 24, 26, 27, 28, 29, 30, 31, 32, 33}) {
    int Type = Code, Rc = 0;
    if (Code >= 15) TBToInt(static_cast<TB>(Code), Type, Rc);
    auto D = Drawer();
    D->DrawMol(Record("", {{0, 0, "C"}, {1, 0, "C"}}, {{1, 2, Type, 0, Rc}}));
    EXPECT_EQ(D->Mol.GetBond(1)->T, Code == 50 ? 10 : Code);
    EXPECT_EQ(D->GetPage().Count(), 0u) << Code;
  }
  // The reaction codes that are drawn, each once per arc: 14 and 18 as marked single bonds,
  // 22 and 25 as marked double bonds.
  const std::vector<std::pair<std::pair<int, int>, size_t>> Drawn = {
      {{1, 4}, 4}, {{1, -1}, 4}, {{2, 8}, 6}, {{1, 8}, 6}};
  for (const auto& [Line, Paths] : Drawn) {
    auto D = Drawer();
    D->DrawMol(Record("", {{0, 0, "C"}, {1, 0, "C"}}, {{1, 2, Line.first, 0, Line.second}}));
    EXPECT_EQ(D->GetPage().Count(), Paths) << Line.first << ' ' << Line.second;
  }
}

TEST(MolDraw, DrawingsAddUpUntilThePageIsCleared) {
  auto D = Drawer();
  const TStringList L = Record("", {{0, 0, "O"}, {1, 0, "C"}}, {{1, 2, 2}});
  D->DrawMol(L);
  const size_t Once = D->GetPage().Count();
  EXPECT_EQ(Once, 7u); // two arcs of two lines; the disc, the backdrop and the letters of O
  D->DrawMol(L);
  EXPECT_EQ(D->GetPage().Count(), 2 * Once);
  D->ClearPage();
  EXPECT_EQ(D->GetPage().Count(), 0u);
}

TEST(MolDraw, PalettesAndValueColours) {
  auto D = Drawer();
  D->SetPalette(4);
  ASSERT_EQ(D->GetPosPalette().size(), 4u);
  EXPECT_EQ(D->GetPosPalette()[0], (TFPColor{49151, 49151, 65535, 65535}));
  EXPECT_EQ(D->GetPosPalette()[3], colBlue);
  EXPECT_EQ(D->GetNegPalette()[1], (TFPColor{65535, 32767, 32767, 65535}));
  EXPECT_EQ(D->GetNegPalette()[3], colRed);
  const std::vector<std::pair<double, TFPColor>> Cases = {
      {0.0, colWhite},
      {0.25, D->GetPosPalette()[0]},
      {0.26, D->GetPosPalette()[1]},
      {1.0, colBlue},
      {7.0, colBlue}, // beyond the range: the last step
      {-0.5, D->GetNegPalette()[0]},
      {-1.0, D->GetNegPalette()[1]},
      {-2.0, colRed},
      {NAN, colWhite}};
  for (const auto& [V, Colour] : Cases) EXPECT_EQ(D->FloatToFPColor(V, -2, 1), Colour) << V;
  D->SetPalette(0);
  EXPECT_EQ(D->FloatToFPColor(1.0, -2, 1), colWhite);
}

TEST(MolDraw, ValueBackgroundFollowsTheAtoms) {
  auto D = Drawer();
  const TStringList L = Record("", {{0, 0, "O"}, {1, 0, "C"}}, {{1, 2, 1}});
  D->SetMolGSDF(L);
  D->DrawMolBckg({0.0, -1.0, 2.0}); // palette size 0: no circles
  EXPECT_EQ(D->GetPage().Count(), 0u);
  D->DrawMolBckg({0.0, -1.0}, 3); // fewer values than atoms: no circles
  EXPECT_EQ(D->GetPage().Count(), 0u);

  D->DrawMolBckg({0.0, -1.0, 2.0}, 3);
  const std::vector<TVCircle> Placed = Only<TVCircle>(D->GetPage());
  ASSERT_EQ(Placed.size(), 4u);
  EXPECT_EQ(Placed[0].Radius, 10.0);
  EXPECT_EQ(Placed[0].Brush.Color, colRed);
  EXPECT_EQ(Placed[1].Radius, 7.0);
  EXPECT_EQ(Placed[1].Brush.Color, colWhite);
  EXPECT_EQ(Placed[2].Brush.Color, colBlue);
  D->DrawMol();
  const std::vector<TVCircle> Moved = Only<TVCircle>(D->GetPage());
  for (int Atom = 1; Atom <= 2; ++Atom)
    for (int C = 0; C < 2; ++C) {
      EXPECT_EQ(Moved[2 * (Atom - 1) + C].CX, D->Mol.GetX(Atom));
      EXPECT_EQ(Moved[2 * (Atom - 1) + C].CY, D->Mol.GetY(Atom));
    }
  EXPECT_EQ(D->GetCircles().size(), 3u);
  // Clearing the page forgets the circles: the next drawing moves nothing of the new page.
  D->ClearPage();
  EXPECT_TRUE(D->GetCircles().empty());
  D->DrawMol(L);
  const std::vector<TVCircle> Discs = Only<TVCircle>(D->GetPage());
  ASSERT_EQ(Discs.size(), 1u); // the disc under O, where O is
  EXPECT_EQ(Discs[0].CX, D->Mol.GetX(1));
  EXPECT_EQ(Discs[0].CY, D->Mol.GetY(1));
}
