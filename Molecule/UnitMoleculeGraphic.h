// The depiction molecule: a molecule whose atoms carry coordinates, a label colour and
// size, and pen and brush settings, and whose bonds carry a stereo code and pen and brush
// settings, all in fixed slots of the records' property arrays.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "UVectorPage.h"
#include "UnitMoleculeBase.h"

namespace pardel {

struct ELEMENT {
  std::string_view Symbol;
  std::string_view Name;
  // Entry 0 is 0; then the usual valences in ascending order, the rest 0.
  std::array<uint8_t, 5> Valences;
  uint8_t Group;
  double Weight;
};

// Indexed by atomic number 1..103; entry 0 is unused.
extern const std::array<ELEMENT, 104> ELEM;

// Formal charge of an MDL charge code: 1..7 give +3..-3, every other code 0.
int32_t SDFChargeToInt(uint8_t Code);

class TMoleculeGraphic : public TMoleculeBase {
public:
  TMoleculeGraphic() { Reset(); }

  // I[FontIdx] holds the MDL charge code, I[FontIdx+1..+5] the label colour and size.
  int32_t FontIdx = 0;
  // Pen colour, pen style, brush colour, brush style at I[AtomPenIdx+1..+10].
  int32_t AtomPenIdx = 0;
  // I[BondPenIdx] holds the MDL stereo code, then the pen and brush block.
  int32_t BondPenIdx = 0;
  uint8_t FontSize = 10;
  TFPColor DefaultColor = colBlack;

  // Hide the base operations of the same names: the base clear and reader stay reachable
  // through TMoleculeBase and its string entry points.
  void Clear();
  // Clears the molecule, then reads coordinates, symbols, element codes, label colours,
  // charge codes (superseded by "M  CHG" lines when the record has them) and bonds.
  void LoadSDF(const TStringList& Lines);
  // Reserves the slots after what the sizes already hold.
  void Reset();

  void SetAtomFont(int X, TFPColor Color, uint8_t Size) { SetAtomFont(*GetAtom(X), Color, Size); }
  void SetAtomFont(RAtom& Atom, TFPColor Color, uint8_t Size);
  void GetAtomFont(int X, TFPColor& Color, uint8_t& Size) const {
    GetAtomFont(*GetAtom(X), Color, Size);
  }
  void GetAtomFont(const RAtom& Atom, TFPColor& Color, uint8_t& Size) const;

  void SetAtomPenAndBrush(int X, TFPColor PenColor, TFPPenStyle PenStyle, TFPColor BrushColor,
                          TFPBrushStyle BrushStyle);
  void SetBondPenAndBrush(ArcNum K, TFPColor PenColor, TFPPenStyle PenStyle, TFPColor BrushColor,
                          TFPBrushStyle BrushStyle);
  void GetAtomPenAndBrush(int X, TFPColor& PenColor, TFPPenStyle& PenStyle, TFPColor& BrushColor,
                          TFPBrushStyle& BrushStyle) const;
  void GetBondPenAndBrush(ArcNum K, TFPColor& PenColor, TFPPenStyle& PenStyle, TFPColor& BrushColor,
                          TFPBrushStyle& BrushStyle) const;
  // Black solid pen and black solid brush for every atom and every arc.
  void SetDefaultStyle();

  // Coordinates; GetZ and SetZ here are the z coordinate, not the element code.
  double GetX(int X) const { return GetP(X)[0]; }
  double GetY(int X) const { return GetP(X)[1]; }
  double GetZ(int X) const { return GetP(X)[2]; }
  void SetX(int X, double V) { GetP(X)[0] = V; }
  void SetY(int X, double V) { GetP(X)[1] = V; }
  void SetZ(int X, double V) { GetP(X)[2] = V; }

  // The mean of the atom coordinates; (0, 0, 0) for a molecule without atoms.
  void GetGeoCenter(double& X, double& Y, double& Z) const;
  void Center(double X, double Y, double Z);
  void Scale(double SX, double SY, double SZ);
  // Largest coordinate difference between two atoms; 0 for fewer than two atoms.
  double DimX() const;
  double DimY() const;
  double DimZ() const;
  // Also writes "dX: " and "dY: " lines to standard output.
  double DimMaxXY() const;
  double DimMaxXYZ() const;
  // Implicit hydrogens of atom X from its bonds, charge and usual valences; 0 for the
  // codes 104 and 105. Writes the element's five valence entries to standard output.
  uint8_t HCount(int X) const;

private:
  void ReadChargeLines(const TStringList& Lines, int First);
};

} // namespace pardel
