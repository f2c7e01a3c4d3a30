#include "UnitMolDraw.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pardel {

namespace {

// Unit normal of the bond (x1, y1)-(x2, y2); false when the two ends coincide.
bool BondNormal(double X1, double Y1, double X2, double Y2, double& NX, double& NY) {
  const double DX = X2 - X1, DY = Y2 - Y1;
  if (DX == 0.0 && DY == 0.0) return false;
  if (std::fabs(DY) > std::fabs(DX)) {
    NX = 1.0;
    NY = -DX / DY;
  } else {
    NX = -DY / DX;
    NY = 1.0;
  }
  const double Length = std::sqrt(NX * NX + NY * NY);
  NX /= Length;
  NY /= Length;
  return true;
}

struct RSegment {
  double X1, Y1, X2, Y2;
};

// The bond moved sideways by Gap along its normal.
RSegment Offset(const RSegment& L, double NX, double NY, double Gap) {
  return {L.X1 + Gap * NX, L.Y1 + Gap * NY, L.X2 + Gap * NX, L.Y2 + Gap * NY};
}

std::string ChargeLabel(uint8_t Code) {
  const int32_t Z = Code != 0 ? SDFChargeToInt(Code) : 0;
  if (Z == 1) return "+";
  if (Z > 1) return std::to_string(Z) + "+";
  if (Z < 0) return std::to_string(-Z) + "-";
  return {};
}

// What an atom shows: its symbol and charge label at its place on the page.
struct RAtomLabel {
  std::string Symbol, Charge;
  double X = 0.0, Y = 0.0;
  TFPColor Color;
  uint8_t Size = 0;
};

TFPColor MarkColor(int Code) {
  if (Code == 14) return colGreen;
  if (Code == 18) return colRed;
  return colBlack;
}

bool IsOneOf(int Code, std::initializer_list<int> Codes) {
  for (int C : Codes)
    if (C == Code) return true;
  return false;
}

RSegment Ends(const TMoleculeGraphic& Mol, const RBond& Bond) {
  return {Mol.GetX(Bond.AtomA), Mol.GetY(Bond.AtomA), Mol.GetX(Bond.AtomB), Mol.GetY(Bond.AtomB)};
}

// One line of a bond: with a green mark for the codes of Green, a red one for those of Red,
// else plain.
void DrawMarked(TMol2DVec& Drawer, const RSegment& L, int Code, std::initializer_list<int> Green,
                std::initializer_list<int> Red) {
  if (IsOneOf(Code, Green))
    Drawer.DrawBondD(L.X1, L.Y1, L.X2, L.Y2, 14);
  else if (IsOneOf(Code, Red))
    Drawer.DrawBondD(L.X1, L.Y1, L.X2, L.Y2, 18);
  else
    Drawer.DrawBond(L.X1, L.Y1, L.X2, L.Y2);
}

// How far a drawn atom reaches from its position, in page units: its symbol and charge label as
// the renderer sets them (the symbol centred on a backdrop 1.5 wider than its letters, the charge
// at its upper right with as much room, the page's points seen at 96 dots per inch), or the side
// lines of its bonds for a carbon drawn without a label. Letter sizes are upper bounds of the
// sans font's, so that the renderer's own never reach further.
struct RReach {
  double Left, Right, Up, Down;
};

constexpr double PagePerPoint = 96.0 / 72.0;
constexpr double BackdropMargin = 1.5;
constexpr double LetterWidth = 0.9;  // widest letter, in font sizes
constexpr double LetterHeight = 0.6; // from the symbol's middle to its ink's top or bottom
constexpr double ChargeWidth = 0.85; // widest of "+", "-" and the digits

RReach LabelReach(const std::string& Symbol, const std::string& Charge, uint8_t Size) {
  const double Em = std::max(1, int(Size)) * PagePerPoint;
  const double Half = 0.5 * LetterWidth * Em * double(Symbol.size()) + BackdropMargin;
  RReach R{Half, Half, LetterHeight * Em + BackdropMargin, LetterHeight * Em + BackdropMargin};
  if (Charge.empty()) return R;
  const double Small = std::max(1, (2 * Size) / 3) * PagePerPoint;
  R.Right += 2.0 * BackdropMargin + ChargeWidth * Small * double(Charge.size()) + BackdropMargin;
  R.Up = std::max(R.Up, 0.4 * Em + LetterHeight * Small + BackdropMargin);
  return R;
}

// The extent along one axis of atoms at Centre + K * U, each reaching Low below and High above.
double Span(const std::vector<double>& U, const std::vector<double>& Low,
            const std::vector<double>& High, double K, double& Min) {
  double Max = -HUGE_VAL;
  Min = HUGE_VAL;
  for (size_t I = 0; I < U.size(); ++I) {
    Min = std::min(Min, K * U[I] - Low[I]);
    Max = std::max(Max, K * U[I] + High[I]);
  }
  return Max - Min;
}

const TVBrush LabelBackdrop{colWhite, TFPBrushStyle::bsSolid};

TVText SymbolText(const RAtomLabel& Label, TVTextPart Part) {
  TVText Text{Label.X,      Label.Y,    0.0,         Label.Symbol,
              "Sans",       Label.Size, Label.Color, TVTextAnchor::taCentre,
              LabelBackdrop};
  Text.Part = Part;
  return Text;
}

// The charge as a superscript of the symbol text at page index Symbol. It has no backdrop: it
// sits beside the symbol, where bonds of the atom and of its neighbours pass, and a backdrop
// there would cut them, which no mask may do beyond the atom's own symbol.
TVText ChargeText(const RAtomLabel& Label, size_t Symbol) {
  TVText Text;
  Text.Text = Label.Charge;
  Text.FontName = "Sans";
  Text.FontSize = (2 * Label.Size) / 3;
  Text.FontColor = Label.Color;
  Text.Anchor = TVTextAnchor::taSuperscript;
  Text.Part = TVTextPart::tpLetters;
  Text.Follows = Symbol;
  return Text;
}

// The disc masks the bond ends under the symbol. Only the renderer knows the text's drawn size:
// it centres the symbol on the atom and clears its whole box, which the disc alone cannot do for
// a symbol of two letters.
void AddMasks(TVPage& Page, const RAtomLabel& Label, double Radius) {
  TVCircle Disc{Label.X, Label.Y, Radius, {}, {colWhite, TFPBrushStyle::bsSolid}};
  Disc.Pen.Style = TFPPenStyle::psClear;
  Page.Add(Disc);
  Page.Add(SymbolText(Label, TVTextPart::tpBackdrop));
}

} // namespace

TMol2DVec::TMol2DVec() {
  FPage.Width = FWidth;
  FPage.Height = FHeight;
}

void TMol2DVec::SetWidth(double Width) {
  FWidth = Width;
  FPage.Width = Width;
}

void TMol2DVec::SetHeight(double Height) {
  FHeight = Height;
  FPage.Height = Height;
}

void TMol2DVec::ClearPage() {
  FPage.Clear();
  FCircles.clear();
}

void TMol2DVec::Clear() {
  Mol.Clear();
  ClearPage();
}

void TMol2DVec::SetMolGSDF(const TStringList& Lines) {
  Mol.LoadSDF(Lines);
}

void TMol2DVec::DrawMol(const TStringList& Lines) {
  SetMolGSDF(Lines);
  DrawMol();
}

void TMol2DVec::MolScale() {
  const double DX = Mol.DimX(), DY = Mol.DimY();
  double S = 1.0;
  if (DX > DY)
    S = 0.7 * FWidth / DX;
  else if (DY > 0.0)
    S = 0.7 * FHeight / DY;
  Mol.Scale(S, -S, S);
}

void TMol2DVec::MolCenter() {
  if (Mol.ReadPNX() == 0) return;
  MolScale();
  Mol.Center(0.5 * FWidth, 0.5 * FHeight, 0.0);
}

void TMol2DVec::KeepDrawingInside() {
  const int N = Mol.ReadPNX();
  if (N == 0) return;
  const double Bonds = std::max({DoubleGap, TripleGap, AromaticGap}) + 0.5;
  std::vector<double> U(N), V(N), Left(N), Right(N), Up(N), Down(N);
  double MeanX = 0.0, MeanY = 0.0;
  bool Inside = true;
  for (int I = 1; I <= N; ++I) {
    const RAtom& Atom = *Mol.GetAtom(I);
    const std::string Charge = ChargeLabel(Atom.I[0]);
    TFPColor Color;
    uint8_t Size = 0;
    Mol.GetAtomFont(Atom, Color, Size);
    const RReach R = Atom.S == "C" && Charge.empty() ? RReach{Bonds, Bonds, Bonds, Bonds}
                                                     : LabelReach(Atom.S, Charge, Size);
    const double X = Mol.GetX(I), Y = Mol.GetY(I);
    Inside = Inside && X - R.Left >= 0.0 && X + R.Right <= FWidth && Y - R.Up >= 0.0 &&
             Y + R.Down <= FHeight;
    U[I - 1] = X, V[I - 1] = Y, Left[I - 1] = R.Left, Right[I - 1] = R.Right;
    Up[I - 1] = R.Up, Down[I - 1] = R.Down;
    MeanX += X / N, MeanY += Y / N;
  }
  if (Inside) return;
  for (int I = 0; I < N; ++I) U[I] -= MeanX, V[I] -= MeanY;
  double MinX = 0.0, MinY = 0.0;
  const auto Fits = [&](double K) {
    return Span(U, Left, Right, K, MinX) <= FWidth && Span(V, Up, Down, K, MinY) <= FHeight;
  };
  if (!Fits(0.0)) return; // labels larger than the page: no scale helps
  double K = 1.0;
  if (!Fits(K)) {
    double Low = 0.0;
    for (int Step = 0; Step < 50; ++Step) {
      const double Mid = 0.5 * (Low + K);
      (Fits(Mid) ? Low : K) = Mid;
    }
    K = Low;
  }
  const double W = Span(U, Left, Right, K, MinX), H = Span(V, Up, Down, K, MinY);
  Mol.Scale(K, K, K);
  Mol.Center(0.5 * (FWidth - W) - MinX, 0.5 * (FHeight - H) - MinY, 0.0);
}

void TMol2DVec::DrawMol() {
  MolCenter();
  KeepDrawingInside();
  for (ArcNum K = 1; K <= Mol.ReadPM(); ++K) {
    const PRBond& Bond = Mol.GetBond(K);
    if (Bond == nullptr) continue;
    switch (Bond->T) {
    case 1:
      DrawBond(*Bond);
      break;
    case 2:
      DrawDoubleBond(*Bond);
      break;
    case 3:
      DrawTripleBond(*Bond);
      break;
    case 4:
      DrawAromaticBond(*Bond);
      break;
    case 14:
    case 18:
      DrawBondD(*Bond);
      break;
    case 22:
    case 25:
      DrawDoubleBondD(*Bond);
      break;
    default:
      break;
    }
    if (Bond->T != 1 || Bond->I.empty()) continue;
    if (Bond->I[0] == 1) DrawBondWedge(*Bond, colBlack);
    if (Bond->I[0] == 6) DrawBondWedge(*Bond, colWhite);
    if (Bond->I[0] == 4) DrawBondWedge(*Bond, colGrey);
  }
  DrawAtoms();
}

// Every mask comes first, then every symbol, then every charge: an atom added after its
// neighbour hides only the bond ends under its own label, never the neighbour's letters.
void TMol2DVec::DrawAtoms() {
  std::vector<RAtomLabel> Labels;
  for (int I = 1; I <= Mol.ReadPNX(); ++I) {
    const double X = Mol.GetX(I), Y = Mol.GetY(I);
    if (static_cast<size_t>(I) < FCircles.size()) {
      FPage.MoveCircle(FCircles[I].Disc, X, Y);
      FPage.MoveCircle(FCircles[I].Halo, X, Y);
    }
    const RAtom& Atom = *Mol.GetAtom(I);
    RAtomLabel Label{Atom.S, ChargeLabel(Atom.I[0]), X, Y, colBlack, 0};
    if (Label.Symbol == "C" && Label.Charge.empty()) continue;
    Mol.GetAtomFont(Atom, Label.Color, Label.Size);
    Labels.push_back(std::move(Label));
  }
  for (const RAtomLabel& L : Labels) AddMasks(FPage, L, AtomRadius);
  std::vector<size_t> Symbols;
  for (const RAtomLabel& L : Labels)
    Symbols.push_back(FPage.Add(SymbolText(L, TVTextPart::tpLetters)));
  for (size_t K = 0; K < Labels.size(); ++K)
    if (!Labels[K].Charge.empty()) FPage.Add(ChargeText(Labels[K], Symbols[K]));
}

void TMol2DVec::AddLine(double X1, double Y1, double X2, double Y2, const TVPen& Pen) {
  TVPath Path = StartPath(X1, Y1);
  Path.Pen = Pen;
  Path.Points.push_back({X2, Y2});
  FPage.Add(std::move(Path));
}

void TMol2DVec::AddDotted(double X1, double Y1, double X2, double Y2, TFPColor Color) {
  AddLine(X1, Y1, X2, Y2, {Color, 1.0, TFPPenStyle::psDot});
}

void TMol2DVec::DrawBond(const RBond& Bond) {
  const RSegment E = Ends(Mol, Bond);
  DrawBond(E.X1, E.Y1, E.X2, E.Y2);
}

void TMol2DVec::DrawBond(double X1, double Y1, double X2, double Y2) {
  AddLine(X1, Y1, X2, Y2, {});
}

void TMol2DVec::DrawBondD(const RBond& Bond) {
  const RSegment E = Ends(Mol, Bond);
  DrawBondD(E.X1, E.Y1, E.X2, E.Y2, Bond.T);
}

// The bond, then a wide line over its middle half in the colour of the code.
void TMol2DVec::DrawBondD(double X1, double Y1, double X2, double Y2, int Code) {
  DrawBond(X1, Y1, X2, Y2);
  const double A = std::fabs(X2 - X1) * 0.25, B = std::fabs(Y2 - Y1) * 0.25;
  const double XA = X1 < X2 ? X1 + A : X1 - A, XB = X1 < X2 ? X2 - A : X2 + A;
  const double YA = Y1 < Y2 ? Y1 + B : Y1 - B, YB = Y1 < Y2 ? Y2 - B : Y2 + B;
  AddLine(XA, YA, XB, YB, {MarkColor(Code), 3.0, TFPPenStyle::psSolid});
}

void TMol2DVec::DrawDoubleBond(const RBond& Bond) {
  const RSegment E = Ends(Mol, Bond);
  DrawDoubleBond(E.X1, E.Y1, E.X2, E.Y2);
}

void TMol2DVec::DrawDoubleBond(double X1, double Y1, double X2, double Y2) {
  DrawDoubleBondD(X1, Y1, X2, Y2, 2);
}

void TMol2DVec::DrawDoubleBondD(const RBond& Bond) {
  const RSegment E = Ends(Mol, Bond);
  DrawDoubleBondD(E.X1, E.Y1, E.X2, E.Y2, Bond.T);
}

void TMol2DVec::DrawDoubleBondD(double X1, double Y1, double X2, double Y2, int Code) {
  double NX, NY;
  if (!BondNormal(X1, Y1, X2, Y2, NX, NY)) return;
  DrawMarked(*this, Offset({X1, Y1, X2, Y2}, NX, NY, DoubleGap), Code, {15, 22}, {19, 25});
  DrawMarked(*this, Offset({X1, Y1, X2, Y2}, NX, NY, -DoubleGap), Code, {15}, {19});
}

void TMol2DVec::DrawTripleBond(const RBond& Bond) {
  const RSegment E = Ends(Mol, Bond);
  DrawTripleBond(E.X1, E.Y1, E.X2, E.Y2);
}

void TMol2DVec::DrawTripleBond(double X1, double Y1, double X2, double Y2) {
  DrawTripleBondD(X1, Y1, X2, Y2, 3);
}

void TMol2DVec::DrawTripleBondD(const RBond& Bond) {
  const RSegment E = Ends(Mol, Bond);
  DrawTripleBondD(E.X1, E.Y1, E.X2, E.Y2, Bond.T);
}

void TMol2DVec::DrawTripleBondD(double X1, double Y1, double X2, double Y2, int Code) {
  DrawMarked(*this, {X1, Y1, X2, Y2}, Code, {16}, {20});
  double NX, NY;
  if (!BondNormal(X1, Y1, X2, Y2, NX, NY)) return;
  DrawMarked(*this, Offset({X1, Y1, X2, Y2}, NX, NY, TripleGap), Code, {16, 23, 26}, {20, 28, 29});
  DrawMarked(*this, Offset({X1, Y1, X2, Y2}, NX, NY, -TripleGap), Code, {16, 23}, {20, 28});
}

void TMol2DVec::DrawAromaticBond(double X1, double Y1, double X2, double Y2) {
  AddDotted(X1, Y1, X2, Y2, colBlack);
}

void TMol2DVec::DrawAromaticBondD(double X1, double Y1, double X2, double Y2, int Code) {
  AddDotted(X1, Y1, X2, Y2, MarkColor(Code));
}

bool TMol2DVec::AromaticSide(const RBond& Bond, double& NX, double& NY) const {
  const RSegment E = Ends(Mol, Bond);
  if (!BondNormal(E.X1, E.Y1, E.X2, E.Y2, NX, NY)) return false;
  const int A = Bond.AtomA;
  for (ArcNum K = Mol.LIRE_HEAD(A); K < Mol.LIRE_HEAD(A + 1); ++K) {
    const int V = Mol.LIRE_SUCC(K);
    const PRBond Other = Mol.FindBond(A, V);
    if (Other == nullptr || Other.get() == &Bond || Other->T != 4) continue;
    const double XV = Mol.GetX(V) - E.X1, YV = Mol.GetY(V) - E.Y1;
    const double P = XV * (E.X2 - E.X1) + YV * (E.Y2 - E.Y1);
    const double Q = XV * NX + YV * NY;
    if (P * Q > 0.0) {
      NX = -NX;
      NY = -NY;
    }
    break;
  }
  return true;
}

void TMol2DVec::DrawAromaticBond(const RBond& Bond) {
  double NX, NY;
  if (AromaticSide(Bond, NX, NY)) {
    const RSegment L = Offset(Ends(Mol, Bond), NX, NY, AromaticGap);
    DrawAromaticBond(L.X1, L.Y1, L.X2, L.Y2);
  }
  DrawBond(Bond);
}

void TMol2DVec::DrawAromaticBondD(const RBond& Bond) {
  const int Code = Bond.T;
  const RSegment E = Ends(Mol, Bond);
  double NX, NY;
  const bool HasSide = AromaticSide(Bond, NX, NY);
  if (HasSide) {
    const RSegment P = Offset(E, NX, NY, AromaticGap);
    if (IsOneOf(Code, {17, 24, 30}))
      DrawAromaticBondD(P.X1, P.Y1, P.X2, P.Y2, 14);
    else if (IsOneOf(Code, {21, 31, 33}))
      DrawAromaticBondD(P.X1, P.Y1, P.X2, P.Y2, 18);
    else if (Code == 27 || Code == 32) {
      DrawBondD(P.X1, P.Y1, P.X2, P.Y2, Code == 27 ? 18 : 14);
      DrawAromaticBondD(P.X1, P.Y1, P.X2, P.Y2, Code == 27 ? 14 : 18);
    } else
      DrawAromaticBond(P.X1, P.Y1, P.X2, P.Y2);
  }
  DrawMarked(*this, E, Code, {17}, {21});
  if (HasSide && (Code == 30 || Code == 33))
    DrawMarked(*this, Offset(E, NX, NY, -AromaticGap), Code, {33}, {30});
}

void TMol2DVec::DrawBondWedge(const RBond& Bond, TFPColor Color) {
  const RSegment E = Ends(Mol, Bond);
  DrawBondWedge(E.X1, E.Y1, E.X2, E.Y2, Color);
}

void TMol2DVec::DrawBondWedge(double X1, double Y1, double X2, double Y2, TFPColor Color) {
  double NX, NY;
  if (!BondNormal(X1, Y1, X2, Y2, NX, NY)) return;
  TVPath Wedge = StartPath(X1, Y1);
  Wedge.Brush = {Color, TFPBrushStyle::bsSolid};
  Wedge.Points.push_back({X2 + DoubleGap * NX, Y2 + DoubleGap * NY});
  Wedge.Points.push_back({X2 - DoubleGap * NX, Y2 - DoubleGap * NY});
  Wedge.Points.push_back({X1, Y1});
  FPage.Add(std::move(Wedge));
}

void TMol2DVec::SetPalette(int32_t Size) {
  FPaletteSize = Size;
  SetPalette();
}

void TMol2DVec::SetPalette() {
  FNegPalette.clear();
  FPosPalette.clear();
  for (int32_t I = 1; I <= FPaletteSize; ++I) {
    const double F = static_cast<double>(I) / FPaletteSize;
    const auto G = static_cast<uint16_t>(std::floor(-65535.0 * F) + 65535.0);
    FPosPalette.push_back({G, G, 0xFFFF, 0xFFFF});
    FNegPalette.push_back({0xFFFF, G, G, 0xFFFF});
  }
}

// A value beyond the range takes the palette's last step.
TFPColor TMol2DVec::FloatToFPColor(double V, double VMin, double VMax) const {
  const int32_t N = static_cast<int32_t>(FPosPalette.size());
  if (N == 0 || !(V > 0.0 || V < 0.0)) return colWhite;
  for (int32_t I = 1; I <= N; ++I) {
    if (V > 0.0 && V <= I * VMax / N) return FPosPalette[I - 1];
    if (V < 0.0 && V >= I * VMin / N) return FNegPalette[I - 1];
  }
  return V > 0.0 ? FPosPalette[N - 1] : FNegPalette[N - 1];
}

void TMol2DVec::DrawMolBckg(const TDoubleDynArray& Values) {
  const int N = Mol.ReadPNX();
  if (FPaletteSize < 1 || N < 1 || Values.size() < static_cast<size_t>(N) + 1) return;
  double VMin = Values[1], VMax = Values[1];
  for (size_t I = 1; I < Values.size(); ++I) {
    if (Values[I] < VMin)
      VMin = Values[I];
    else if (Values[I] > VMax)
      VMax = Values[I];
  }
  VMin = std::min(VMin, 0.0);
  VMax = std::max(VMax, 0.0);
  FCircles.assign(N + 1, RCircles{});
  for (int I = 1; I <= N; ++I) {
    const TFPColor Color = FloatToFPColor(Values[I], VMin, VMax);
    FCircles[I].Halo =
        FPage.Add(TVCircle{0.0, 0.0, AtomRadius + HaloWidth, {}, {Color, TFPBrushStyle::bsSolid}});
    FCircles[I].Disc =
        FPage.Add(TVCircle{0.0, 0.0, AtomRadius, {}, {colWhite, TFPBrushStyle::bsSolid}});
  }
}

void TMol2DVec::DrawMolBckg(const TDoubleDynArray& Values, int32_t Size) {
  SetPalette(Size);
  DrawMolBckg(Values);
}

} // namespace pardel
