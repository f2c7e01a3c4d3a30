// The molecule drawer: fits one molecule to a vector page and draws it as a 2D structure
// diagram (bonds by their codes, stereo wedges, atom labels with charges), optionally over
// a background of coloured circles showing a value per atom.
//
// Use by a window: create once, SetWidth/SetHeight to the image size, and for every SDF
// record shown: ClearPage(), DrawMol(record lines), then WriteToImage (molecule_qt).
// DrawMol never clears the page: a second drawing is superimposed on the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "UVectorPage.h"
#include "UnitMoleculeGraphic.h"

namespace pardel {

using TDoubleDynArray = std::vector<double>;
using TFPPalette = std::vector<TFPColor>;

// The value background of one atom: indices of its two circles on the page.
struct RCircles {
  size_t Disc = std::numeric_limits<size_t>::max();
  size_t Halo = std::numeric_limits<size_t>::max();
};

class TMol2DVec {
public:
  TMol2DVec();

  // The molecule being drawn, in page coordinates after fitting.
  TMoleculeGraphic Mol;
  TvVectorialFormat FileFormat = TvVectorialFormat::vfSVG;
  double DoubleGap = 3.0;   // offset of each line of a double bond; half base of a wedge
  double TripleGap = 2.0;   // offset of the outer lines of a triple bond
  double AromaticGap = 3.0; // offset of the dotted line of an aromatic bond
  double AtomRadius = 7.0;  // white disc under an atom symbol
  double HaloWidth = 3.0;   // coloured ring of the value background

  double GetWidth() const { return FWidth; }
  double GetHeight() const { return FHeight; }
  void SetWidth(double Width);
  void SetHeight(double Height);
  const TVPage& GetPage() const { return FPage; }
  // Empties the page and forgets the circles of the value background with it.
  void ClearPage();
  // Empties the molecule and the page.
  void Clear();

  // Reads one SDF record (its lines) into Mol; see TMoleculeGraphic::LoadSDF for errors.
  void SetMolGSDF(const TStringList& Lines);
  void DrawMol(const TStringList& Lines);
  // Fits Mol to the page, then adds its bonds and atoms to the page.
  void DrawMol();
  // Scales Mol so that its larger extent covers 70 % of the page side, mirroring y (molfile
  // y grows upwards, page y downwards); a molecule without extent keeps scale 1.
  void MolScale();
  // MolScale, then the atoms' mean to the page centre.
  void MolCenter();
  // After MolCenter: where a symbol, a charge or a bond's side line would cross the page's edge,
  // the drawing is made smaller and centred until all of it is inside; else nothing changes.
  void KeepDrawingInside();

  // Bond styles, from a bond record (AtomA to AtomB) or from coordinates (x1, y1 to x2, y2).
  // The D forms mark the bond orders a reaction creates (green) or breaks (red).
  void DrawBond(const RBond& Bond);
  void DrawBond(double X1, double Y1, double X2, double Y2);
  void DrawBondD(const RBond& Bond);
  void DrawBondD(double X1, double Y1, double X2, double Y2, int Code);
  void DrawDoubleBond(const RBond& Bond);
  void DrawDoubleBond(double X1, double Y1, double X2, double Y2);
  void DrawDoubleBondD(const RBond& Bond);
  void DrawDoubleBondD(double X1, double Y1, double X2, double Y2, int Code);
  void DrawTripleBond(const RBond& Bond);
  void DrawTripleBond(double X1, double Y1, double X2, double Y2);
  void DrawTripleBondD(const RBond& Bond);
  void DrawTripleBondD(double X1, double Y1, double X2, double Y2, int Code);
  // The record forms put the dotted line on the side of the first other aromatic bond of
  // AtomA (inside a ring); the coordinate forms draw the dotted line only.
  void DrawAromaticBond(const RBond& Bond);
  void DrawAromaticBond(double X1, double Y1, double X2, double Y2);
  void DrawAromaticBondD(const RBond& Bond);
  void DrawAromaticBondD(double X1, double Y1, double X2, double Y2, int Code);
  // A filled wedge whose narrow end is at AtomA (x1, y1).
  void DrawBondWedge(const RBond& Bond, TFPColor Color);
  void DrawBondWedge(double X1, double Y1, double X2, double Y2, TFPColor Color);

  // Value background: palettes of PaletteSize steps from white to blue (positive values)
  // and to red (negative values); Values[1..NX] are the atoms' values.
  void SetPalette(int32_t Size);
  void SetPalette();
  TFPColor FloatToFPColor(double V, double VMin, double VMax) const;
  // Adds two circles per atom (halo, then white disc), placed by the next DrawMol; adds
  // nothing when PaletteSize < 1 or Values has fewer than NX + 1 entries.
  void DrawMolBckg(const TDoubleDynArray& Values);
  void DrawMolBckg(const TDoubleDynArray& Values, int32_t Size);
  int32_t GetPaletteSize() const { return FPaletteSize; }
  const TFPPalette& GetNegPalette() const { return FNegPalette; }
  const TFPPalette& GetPosPalette() const { return FPosPalette; }
  const std::vector<RCircles>& GetCircles() const { return FCircles; }

private:
  double FWidth = 100.0;
  double FHeight = 100.0;
  TVPage FPage;
  int32_t FPaletteSize = 0;
  TFPPalette FNegPalette;
  TFPPalette FPosPalette;
  std::vector<RCircles> FCircles;

  void AddLine(double X1, double Y1, double X2, double Y2, const TVPen& Pen);
  void AddDotted(double X1, double Y1, double X2, double Y2, TFPColor Color);
  // The side on which an aromatic bond's dotted line goes; false when the atoms coincide.
  bool AromaticSide(const RBond& Bond, double& NX, double& NY) const;
  // The atoms' labels over the bonds: every mask, then every symbol, then every charge.
  void DrawAtoms();
};

} // namespace pardel
