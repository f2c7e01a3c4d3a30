/*
 * Holds the element table and the depiction molecule's work: Reset reserves fixed byte slots in
 * atom and bond records, and the readers and accessors address those slots through FontIdx,
 * AtomPenIdx and BondPenIdx, so Reset must run before any of them, as the constructor and Clear
 * ensure. LoadSDF reads the record through the base class's counts and bond readers, adds
 * coordinates, label colours and charge codes, then lets "M  CHG" lines override the charges.
 * Colours are stored as four bytes, one per 16-bit channel. The geometry methods translate, scale
 * and measure atom coordinates, and HCount derives implicit hydrogens from bond codes, charge and
 * the table's valences.
 */
#include "UnitMoleculeGraphic.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "unumtext.h"

namespace pardel {

// The blank entry 0 lets the table be indexed directly by atomic number; in this file only HCount
// reads it, and only its Valences.
const std::array<ELEMENT, 104> ELEM = {{
    {"", "", {0, 0, 0, 0, 0}, 0, 0.0},
    {"H", "Hydrogen", {0, 1, 0, 0, 0}, 1, 1.0079},
    {"He", "Helium", {0, 0, 0, 0, 0}, 0, 4.0026},
    {"Li", "Lithium", {0, 1, 0, 0, 0}, 1, 6.941},
    {"Be", "Beryllium", {0, 2, 0, 0, 0}, 2, 9.01218},
    {"B", "Boron", {0, 3, 0, 0, 0}, 3, 10.811},
    {"C", "Carbon", {0, 4, 0, 0, 0}, 4, 12.011},
    {"N", "Nitrogen", {0, 3, 5, 0, 0}, 5, 14.0067},
    {"O", "Oxygen", {0, 2, 0, 0, 0}, 6, 15.9994},
    {"F", "Fluorine", {0, 1, 0, 0, 0}, 7, 18.998403},
    {"Ne", "Neon", {0, 0, 0, 0, 0}, 0, 20.179},
    {"Na", "Sodium", {0, 1, 0, 0, 0}, 1, 22.98977},
    {"Mg", "Magnesium", {0, 2, 0, 0, 0}, 2, 24.3},
    {"Al", "Aluminum", {0, 3, 0, 0, 0}, 3, 26.98154},
    {"Si", "Silicon", {0, 4, 0, 0, 0}, 4, 28.0855},
    {"P", "Phosphorus", {0, 3, 5, 0, 0}, 5, 30.97376},
    {"S", "Sulfur", {0, 2, 4, 6, 0}, 6, 32.066},
    {"Cl", "Chlorine", {0, 1, 3, 5, 7}, 7, 35.453},
    {"Ar", "Argon", {0, 0, 0, 0, 0}, 0, 39.948},
    {"K", "Potassium", {0, 1, 0, 0, 0}, 1, 39.0983},
    {"Ca", "Calcium", {0, 2, 0, 0, 0}, 2, 40.078},
    {"Sc", "Scandium", {0, 3, 0, 0, 0}, 3, 44.9559},
    {"Ti", "Titanium", {0, 3, 4, 0, 0}, 4, 47.88},
    {"V", "Vanadium", {0, 2, 3, 4, 5}, 5, 50.9415},
    {"Cr", "Chromium", {0, 2, 3, 6, 0}, 6, 51.996},
    {"Mn", "Manganese", {0, 2, 3, 4, 6}, 7, 54.938},
    {"Fe", "Iron", {0, 2, 3, 4, 6}, 8, 55.847},
    {"Co", "Cobalt", {0, 2, 3, 0, 0}, 8, 58.9332},
    {"Ni", "Nickel", {0, 2, 3, 0, 0}, 8, 58.69},
    {"Cu", "Copper", {0, 1, 2, 0, 0}, 1, 63.546},
    {"Zn", "Zinc", {0, 2, 0, 0, 0}, 2, 65.39},
    {"Ga", "Gallium", {0, 3, 0, 0, 0}, 3, 69.72},
    {"Ge", "Germanium", {0, 2, 4, 0, 0}, 4, 72.59},
    {"As", "Arsenic", {0, 3, 5, 0, 0}, 5, 74.9216},
    {"Se", "Selenium", {0, 2, 4, 6, 0}, 6, 78.96},
    {"Br", "Bromine", {0, 1, 3, 5, 7}, 7, 79.904},
    {"Kr", "Krypton", {0, 0, 0, 0, 0}, 0, 83.8},
    {"Rb", "Rubidium", {0, 1, 0, 0, 0}, 1, 85.4678},
    {"Sr", "Strontium", {0, 2, 0, 0, 0}, 2, 87.62},
    {"Y", "Yttrium", {0, 3, 0, 0, 0}, 3, 88.9059},
    {"Zr", "Zirconium", {0, 4, 0, 0, 0}, 4, 91.22},
    {"Nb", "Niobium", {0, 3, 5, 0, 0}, 5, 92.9064},
    {"Mo", "Molybdenum", {0, 3, 4, 5, 6}, 6, 95.94},
    {"Tc", "Technetium", {0, 7, 0, 0, 0}, 7, 98.0},
    {"Ru", "Ruthenium", {0, 2, 3, 4, 6}, 8, 101.07},
    {"Rh", "Rhodium", {0, 2, 3, 4, 0}, 8, 102.9055},
    {"Pd", "Palladium", {0, 2, 4, 0, 0}, 8, 106.42},
    {"Ag", "Silver", {0, 1, 0, 0, 0}, 1, 107.868},
    {"Cd", "Cadmium", {0, 2, 0, 0, 0}, 2, 112.41},
    {"In", "Indium", {0, 3, 0, 0, 0}, 3, 114.82},
    {"Sn", "Tin", {0, 2, 4, 0, 0}, 4, 118.71},
    {"Sb", "Antimony", {0, 3, 5, 0, 0}, 5, 121.75},
    {"Te", "Tellurium", {0, 2, 4, 6, 0}, 6, 127.6},
    {"I", "Iodine", {0, 1, 3, 5, 7}, 7, 126.9045},
    {"Xe", "Xenon", {0, 0, 0, 0, 0}, 0, 131.29},
    {"Cs", "Cesium", {0, 1, 0, 0, 0}, 1, 132.9054},
    {"Ba", "Barium", {0, 2, 0, 0, 0}, 2, 137.33},
    {"La", "Lanthanum", {0, 3, 0, 0, 0}, 3, 138.9055},
    {"Ce", "Cerium", {0, 3, 4, 0, 0}, 3, 140.12},
    {"Pr", "Praseodymium", {0, 3, 4, 0, 0}, 3, 140.9077},
    {"Nd", "Neodymium", {0, 3, 0, 0, 0}, 3, 144.24},
    {"Pm", "Promethium", {0, 3, 0, 0, 0}, 3, 147.0},
    {"Sm", "Samarium", {0, 2, 3, 0, 0}, 3, 150.36},
    {"Eu", "Europium", {0, 2, 3, 0, 0}, 3, 151.96},
    {"Gd", "Gadolinium", {0, 3, 0, 0, 0}, 3, 157.25},
    {"Tb", "Terbium", {0, 3, 4, 0, 0}, 3, 158.9254},
    {"Dy", "Dysprosium", {0, 3, 0, 0, 0}, 3, 162.5},
    {"Ho", "Holmium", {0, 3, 0, 0, 0}, 3, 164.9304},
    {"Er", "Erbium", {0, 3, 0, 0, 0}, 3, 167.26},
    {"Tm", "Thulium", {0, 2, 3, 0, 0}, 3, 168.9342},
    {"Yb", "Ytterbium", {0, 2, 3, 0, 0}, 3, 173.04},
    {"Lu", "Lutetium", {0, 3, 0, 0, 0}, 3, 174.967},
    {"Hf", "Hafnium", {0, 4, 0, 0, 0}, 4, 178.49},
    {"Ta", "Tantalum", {0, 5, 0, 0, 0}, 5, 180.9479},
    {"W", "Tungsten", {0, 3, 4, 5, 6}, 6, 183.85},
    {"Re", "Rhenium", {0, 2, 4, 6, 7}, 7, 186.207},
    {"Os", "Osmium", {0, 2, 3, 4, 6}, 8, 190.2},
    {"Ir", "Iridium", {0, 2, 3, 4, 6}, 8, 192.22},
    {"Pt", "Platinum", {0, 2, 4, 0, 0}, 8, 195.08},
    {"Au", "Gold", {0, 1, 3, 0, 0}, 1, 196.9665},
    {"Hg", "Mercury", {0, 1, 2, 0, 0}, 2, 200.59},
    {"Tl", "Thallium", {0, 1, 3, 0, 0}, 3, 204.383},
    {"Pb", "Lead", {0, 2, 4, 0, 0}, 4, 207.2},
    {"Bi", "Bismuth", {0, 3, 5, 0, 0}, 5, 208.9804},
    {"Po", "Polonium", {0, 2, 4, 0, 0}, 6, 209.0},
    {"At", "Astatine", {0, 1, 3, 5, 7}, 7, 210.0},
    {"Rn", "Radon", {0, 0, 0, 0, 0}, 0, 222.0},
    {"Fr", "Francium", {0, 1, 0, 0, 0}, 1, 223.0},
    {"Ra", "Radium", {0, 2, 0, 0, 0}, 2, 226.0254},
    {"Ac", "Actinium", {0, 3, 0, 0, 0}, 3, 227.0278},
    {"Th", "Thorium", {0, 3, 4, 0, 0}, 3, 232.0381},
    {"Pa", "Protactinium", {0, 3, 4, 5, 0}, 3, 231.0359},
    {"U", "Uranium", {0, 3, 4, 5, 6}, 3, 238.0289},
    {"Np", "Neptunium", {0, 3, 4, 5, 6}, 3, 237.0482},
    {"Pu", "Plutonium", {0, 3, 4, 5, 6}, 3, 242.0},
    {"Am", "Americium", {0, 3, 4, 5, 6}, 3, 243.0},
    {"Cm", "Curium", {0, 3, 0, 0, 0}, 3, 247.0},
    {"Bk", "Berkelium", {0, 3, 4, 0, 0}, 3, 247.0},
    {"Cf", "Californium", {0, 3, 0, 0, 0}, 3, 249.0},
    {"Es", "Einsteinium", {0, 3, 0, 0, 0}, 3, 252.0},
    {"Fm", "Fermium", {0, 3, 0, 0, 0}, 3, 257.0},
    {"Md", "Mendelevium", {0, 3, 0, 0, 0}, 3, 258.0},
    {"No", "Nobelium", {0, 1, 0, 0, 0}, 3, 259.0},
    {"Lr", "Lawrencium", {0, 1, 0, 0, 0}, 3, 260.0},
}};

namespace {

// Pairs an element symbol with its label colour.
struct RElementColor {
  std::string_view Symbol;
  TFPColor Color;
};

// Symbols absent here take the default colour passed to ElementColor; matching is exact and
// case-sensitive.
constexpr std::array<RElementColor, 10> ElementColors = {{{"C", colBlack},
                                                          {"N", colBlue},
                                                          {"O", colRed},
                                                          {"S", colDkYellow},
                                                          {"P", colFuchsia},
                                                          {"F", colGreen},
                                                          {"Cl", colDkGreen},
                                                          {"Br", colMaroon},
                                                          {"I", colPurple},
                                                          {"H", colTeal}}};

// Linear search over the ten entries; the first match wins.
TFPColor ElementColor(const std::string& Symbol, TFPColor Default) {
  for (const RElementColor& E : ElementColors)
    if (E.Symbol == Symbol) return E.Color;
  return Default;
}

// A channel is kept as its 16-bit value div 257 and read back times 257.
void PutColor(AByt& I, int32_t At, TFPColor C) {
  // Integer division truncates: 65535 becomes 255 and reads back as 65535, but 32768 becomes 127
  // and reads back as 32639, so only multiples of 257 survive a round trip unchanged.
  I[At] = static_cast<uint8_t>(C.Red / 257);
  I[At + 1] = static_cast<uint8_t>(C.Green / 257);
  I[At + 2] = static_cast<uint8_t>(C.Blue / 257);
  I[At + 3] = static_cast<uint8_t>(C.Alpha / 257);
}

TFPColor TakeColor(const AByt& I, int32_t At) {
  // Each stored byte times 257 gives back a 16-bit channel, 255 giving 65535.
  return {static_cast<uint16_t>(I[At] * 257), static_cast<uint16_t>(I[At + 1] * 257),
          static_cast<uint16_t>(I[At + 2] * 257), static_cast<uint16_t>(I[At + 3] * 257)};
}

// Pen and brush block at I[Idx+1..Idx+10]: pen colour, pen style, brush colour, brush style.
// Style codes are 1..8 in the order of the style enumerations; image and pattern brushes
// have no code and leave the byte as it was.
void PutPenAndBrush(AByt& I, int32_t Idx, TFPColor PenColor, TFPPenStyle PenStyle,
                    TFPColor BrushColor, TFPBrushStyle BrushStyle) {
  PutColor(I, Idx + 1, PenColor);
  // A style is stored as its enumerator value plus one, so no style is ever stored as 0.
  I[Idx + 5] = static_cast<uint8_t>(static_cast<int>(PenStyle) + 1);
  PutColor(I, Idx + 6, BrushColor);
  if (BrushStyle != TFPBrushStyle::bsImage && BrushStyle != TFPBrushStyle::bsPattern)
    I[Idx + 10] = static_cast<uint8_t>(static_cast<int>(BrushStyle) + 1);
}

void TakePenAndBrush(const AByt& I, int32_t Idx, TFPColor& PenColor, TFPPenStyle& PenStyle,
                     TFPColor& BrushColor, TFPBrushStyle& BrushStyle) {
  // Bytes outside 1..8, including 0, read back as the first enumerator.
  const auto Code = [](uint8_t B) { return B >= 1 && B <= 8 ? B - 1 : 0; };
  PenColor = TakeColor(I, Idx + 1);
  PenStyle = static_cast<TFPPenStyle>(Code(I[Idx + 5]));
  BrushColor = TakeColor(I, Idx + 6);
  BrushStyle = static_cast<TFPBrushStyle>(Code(I[Idx + 10]));
}

// MDL charge code of a formal charge; 0 (none) outside -3..+3.
uint8_t ChargeCode(int32_t Charge) {
  // Codes run 4 minus the charge: +3 gives 1, +1 gives 3, -1 gives 5 and -3 gives 7, while 0 and
  // any charge beyond ±3 give 0.
  return Charge != 0 && Charge >= -3 && Charge <= 3 ? static_cast<uint8_t>(4 - Charge) : 0;
}

} // namespace

int32_t SDFChargeToInt(uint8_t Code) {
  // The inverse of ChargeCode: 3 gives +1, 5 gives -1, and 4, 0 or any code above 7 give 0.
  return Code >= 1 && Code <= 7 ? 4 - Code : 0;
}

void TMoleculeGraphic::Clear() {
  // Reset runs after the base clear, so the slot indices come from the sizes that the base clear
  // leaves.
  TMoleculeBase::Clear();
  Reset();
}

void TMoleculeGraphic::Reset() {
  FontSize = 10;
  DefaultColor = colBlack;
  // APrpSize grows by three; each byte index then names the byte just before its block.
  APrpSize += 3;
  ABytSize += 1;
  // Starting from ABytSize = s: FontIdx is s, the label colour sits at s+1..s+4 and the size at
  // s+5; AtomPenIdx is also s+5, so its block fills s+6..s+15 and ABytSize ends at s+16.
  FontIdx = ABytSize - 1;
  ABytSize += 5;
  AtomPenIdx = ABytSize - 1;
  ABytSize += 10;
  BBytSize += 1;
  // Likewise BondPenIdx is the old BBytSize, and the bond pen block follows at BondPenIdx+1..+10.
  BondPenIdx = BBytSize - 1;
  BBytSize += 10;
}

void TMoleculeGraphic::LoadSDF(const TStringList& Lines) {
  // Clearing first rebuilds the slot indices before any atom record is filled.
  Clear();
  int32_t AtomCount = 0, BondCount = 0;
  LoadSDFCounts(Lines, AtomCount, BondCount);
  for (int I = 1; I <= AtomCount; ++I) {
    const std::string& Line = Lines.Get(3 + I);
    PRAtom R = NewAtomRecord();
    ReadingRecordLine(3 + I, [&] {
      R->P[0] = DBL_ReadPos(Line, 1, 10);
      R->P[1] = DBL_ReadPos(Line, 11, 10);
      R->P[2] = DBL_ReadPos(Line, 21, 10);
      R->S = Str_ReadPos(Line, 32, 3);
      R->Z = AtomSymbolToInt(R->S);
      // The label gets the element's colour, or DefaultColor for symbols outside the colour table,
      // and FontSize.
      SetAtomFont(*R, ElementColor(R->S, DefaultColor), FontSize);
      R->I[0] = LowByte(Int_ReadPos(Line, 37, 3));
    });
    SetAtom(I, std::move(R));
  }
  LoadSDFBonds(Lines, BondCount, true);
  // The property lines start right after the bond block.
  ReadChargeLines(Lines, 4 + AtomCount + BondCount);
}

// "M  CHG" lines among the property lines supersede every charge field of the atom block
// (the molfile rule); each names up to eight atoms with their formal charges.
void TMoleculeGraphic::ReadChargeLines(const TStringList& Lines, int First) {
  bool Seen = false;
  for (int L = First; L < Lines.Count(); ++L) {
    const std::string& Line = Lines[L];
    // The search stops at the end of the molecule block or of the record.
    if (Line.starts_with("M  END") || Line.starts_with("$$$$")) break;
    if (!Line.starts_with("M  CHG")) continue;
    if (!Seen)
      for (int X = 1; X <= LIRE_NX(); ++X) GetI(X)[0] = 0;
    Seen = true;
    ReadingRecordLine(L, [&] {
      // Entry E has the atom in columns 11+8E to 13+8E and the charge in 15+8E to 17+8E; for E = 1
      // these are 19-21 and 23-25.
      const int32_t Entries = Int_ReadPos(Line, 7, 3);
      for (int E = 0; E < Entries; ++E) {
        const int32_t Atom = Int_ReadPos(Line, 11 + 8 * E, 3);
        const int32_t Charge = Int_ReadPos(Line, 15 + 8 * E, 3);
        // Atom numbers outside 1..NX are skipped, and charges outside -3..+3 store code 0.
        if (Atom >= 1 && Atom <= LIRE_NX()) GetI(Atom)[0] = ChargeCode(Charge);
      }
    });
  }
}

void TMoleculeGraphic::SetAtomFont(RAtom& Atom, TFPColor Color, uint8_t Size) {
  // Colour bytes go to FontIdx+1..+4 and the size to FontIdx+5.
  PutColor(Atom.I, FontIdx + 1, Color);
  Atom.I[FontIdx + 5] = Size;
}

void TMoleculeGraphic::GetAtomFont(const RAtom& Atom, TFPColor& Color, uint8_t& Size) const {
  Color = TakeColor(Atom.I, FontIdx + 1);
  Size = Atom.I[FontIdx + 5];
}

void TMoleculeGraphic::SetAtomPenAndBrush(int X, TFPColor PenColor, TFPPenStyle PenStyle,
                                          TFPColor BrushColor, TFPBrushStyle BrushStyle) {
  // GetI(X) is the atom's byte array; the block starts after AtomPenIdx.
  PutPenAndBrush(GetI(X), AtomPenIdx, PenColor, PenStyle, BrushColor, BrushStyle);
}

void TMoleculeGraphic::SetBondPenAndBrush(ArcNum K, TFPColor PenColor, TFPPenStyle PenStyle,
                                          TFPColor BrushColor, TFPBrushStyle BrushStyle) {
  // The bond record is reached through arc K.
  PutPenAndBrush(GetBond(K)->I, BondPenIdx, PenColor, PenStyle, BrushColor, BrushStyle);
}

void TMoleculeGraphic::GetAtomPenAndBrush(int X, TFPColor& PenColor, TFPPenStyle& PenStyle,
                                          TFPColor& BrushColor, TFPBrushStyle& BrushStyle) const {
  TakePenAndBrush(GetI(X), AtomPenIdx, PenColor, PenStyle, BrushColor, BrushStyle);
}

void TMoleculeGraphic::GetBondPenAndBrush(ArcNum K, TFPColor& PenColor, TFPPenStyle& PenStyle,
                                          TFPColor& BrushColor, TFPBrushStyle& BrushStyle) const {
  TakePenAndBrush(GetBond(K)->I, BondPenIdx, PenColor, PenStyle, BrushColor, BrushStyle);
}

void TMoleculeGraphic::SetDefaultStyle() {
  const auto Solid = TFPPenStyle::psSolid;
  const auto Filled = TFPBrushStyle::bsSolid;
  for (int X = 1; X <= LIRE_NX(); ++X) SetAtomPenAndBrush(X, colBlack, Solid, colBlack, Filled);
  // Arcs are numbered 1..M, as LoadSDFBonds lays them out.
  for (ArcNum K = 1; K <= LIRE_M(); ++K) SetBondPenAndBrush(K, colBlack, Solid, colBlack, Filled);
}

void TMoleculeGraphic::GetGeoCenter(double& X, double& Y, double& Z) const {
  X = Y = Z = 0.0;
  const int N = LIRE_NX();
  // With no atoms the centre stays at the origin and no division by zero happens.
  if (N == 0) return;
  for (int I = 1; I <= N; ++I) {
    X += GetX(I);
    Y += GetY(I);
    Z += GetZ(I);
  }
  // The plain mean: atoms at x = 1 and x = 3 give 2.
  X /= N;
  Y /= N;
  Z /= N;
}

void TMoleculeGraphic::Center(double X, double Y, double Z) {
  double CX, CY, CZ;
  GetGeoCenter(CX, CY, CZ);
  // Every atom moves by the same offset, so the mean lands on (X, Y, Z) and the shape is kept;
  // with x = 1 and 3, Center(0, 0, 0) gives -1 and 1.
  for (int I = 1; I <= LIRE_NX(); ++I) {
    SetX(I, GetX(I) + (X - CX));
    SetY(I, GetY(I) + (Y - CY));
    SetZ(I, GetZ(I) + (Z - CZ));
  }
}

void TMoleculeGraphic::Scale(double SX, double SY, double SZ) {
  double CX, CY, CZ;
  // Scaling is about the geometric centre: the centre is saved, then the molecule is moved to the
  // origin, scaled and moved back. With x = 1 and 3 and SX = 2, the coordinates become -1 and 1,
  // then -2 and 2, then 0 and 4, and the centre is still 2.
  GetGeoCenter(CX, CY, CZ);
  Center(0.0, 0.0, 0.0);
  for (int I = 1; I <= LIRE_NX(); ++I) {
    SetX(I, GetX(I) * SX);
    SetY(I, GetY(I) * SY);
    SetZ(I, GetZ(I) * SZ);
  }
  Center(CX, CY, CZ);
}

namespace {

template <class Coordinate> double Extent(int N, Coordinate Coord) {
  // Comparing every pair gives the maximum minus the minimum coordinate at quadratic cost; x = 0,
  // 5 and -2 give 7.
  double Best = 0.0;
  for (int I = 1; I <= N; ++I)
    for (int J = I + 1; J <= N; ++J) {
      const double D = std::fabs(Coord(I) - Coord(J));
      if (D > Best) Best = D;
    }
  return Best;
}

} // namespace

double TMoleculeGraphic::DimX() const {
  return Extent(LIRE_NX(), [this](int I) { return GetX(I); });
}

double TMoleculeGraphic::DimY() const {
  return Extent(LIRE_NX(), [this](int I) { return GetY(I); });
}

double TMoleculeGraphic::DimZ() const {
  return Extent(LIRE_NX(), [this](int I) { return GetZ(I); });
}

double TMoleculeGraphic::DimMaxXY() const {
  const double DX = DimX(), DY = DimY();
  // The diagnostic lines are written on every call.
  std::cout << "dX: " << FloatToShort(DX) << '\n' << "dY: " << FloatToShort(DY) << '\n';
  return DX > DY ? DX : DY;
}

double TMoleculeGraphic::DimMaxXYZ() const {
  // The largest of the three extents.
  return std::max({DimX(), DimY(), DimZ()});
}

uint8_t TMoleculeGraphic::HCount(int X) const {
  // The base GetZ gives the element code, not this class's z coordinate.
  const TZ Z = TMoleculeBase::GetZ(X);
  // Element codes below 1 or from ZAnyAtom up give 0 before the table is indexed.
  if (Z < 1 || Z >= ZAnyAtom) return 0;
  const TS& S = GetS(X);
  const int32_t Q = SDFChargeToInt(GetI(X)[0]);
  const std::array<uint8_t, 5>& Valences = ELEM[Z].Valences;
  for (uint8_t V : Valences) std::cout << static_cast<int>(V) << ' ';
  int Sum = 0, Aromatic = 0;
  // Arcs HEAD(X) to HEAD(X + 1) - 1 are X's bonds: codes 1 to 3 add their order, code 4 adds 2 and
  // is counted, and any other code adds nothing.
  for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
    const TB T = GetBond(K)->T;
    if (T >= 1 && T <= 3) Sum += T;
    if (T == 4) {
      Sum += 2;
      ++Aromatic;
    }
  }
  // Exactly two code-4 bonds count 3 in all; an uncharged N with a total of 4, or an uncharged S
  // or O with a total of 3, loses one more.
  if (Aromatic == 2) {
    --Sum;
    if (S == "N" && Sum == 4 && Q == 0) --Sum;
    if ((S == "S" || S == "O") && Sum == 3 && Q == 0) --Sum;
  }
  // A charge of either sign uses up valence.
  Sum += std::abs(Q);
  // Valences are ascending, so the smallest one that holds Sum decides. Aromatic carbon with two
  // code-4 bonds has Sum 3 and gets 4 - 3 = 1; pyridine-like N has Sum 3 and gets 0; when Sum
  // exceeds every valence the result is 0.
  for (uint8_t V : Valences)
    if (V >= Sum) return static_cast<uint8_t>(V - Sum);
  return 0;
}

} // namespace pardel
