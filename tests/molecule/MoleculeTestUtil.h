// Builders of small SDF records in the fixed columns of the molfile format.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ustrlist.h"

namespace pardel::test {

// Formats the lines of a molfile record in its fixed columns, one helper per kind of line, and
// Record stacks them into a whole record that the rendering tests hand to the drawer.
inline std::string CountsLine(int Atoms, int Bonds) {
  char Line[64];
  // The atom and bond counts fill the first two 3-character columns: 3 atoms and 2 bonds give "  3
  // 2".
  std::snprintf(Line, sizeof Line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000", Atoms, Bonds);
  return Line;
}

inline std::string AtomLine(double X, double Y, const char* Symbol, int Charge = 0) {
  char Line[96];
  // The z coordinate is always 0.0. The symbol is left-justified in 3 columns, and the charge code
  // gets its own 3-character field after a 0.
  std::snprintf(Line, sizeof Line, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0", X,
                Y, 0.0, Symbol, Charge);
  return Line;
}

inline std::string BondLine(int A, int B, int Type, int Stereo = 0, int Rc = 0) {
  char Line[64];
  // A and B are atom numbers counted from 1 in atom order. Rc goes in the last column, after two
  // zero fields.
  std::snprintf(Line, sizeof Line, "%3d%3d%3d%3d  0  0%3d", A, B, Type, Stereo, Rc);
  return Line;
}

struct RTestAtom {
  double X, Y;
  const char* Symbol;
  int Charge = 0;
};

struct RTestBond {
  int A, B, Type;
  int Stereo = 0;
  int Rc = 0;
};

// A whole record: name, two header lines, counts, atoms, bonds, the extra lines, "M  END".
inline TStringList Record(const std::string& Name, const std::vector<RTestAtom>& Atoms,
                          const std::vector<RTestBond>& Bonds,
                          const std::vector<std::string>& Extra = {}) {
  TStringList L;
  L.Add(Name);
  L.Add("  test      2D");
  L.Add("");
  L.Add(CountsLine(static_cast<int>(Atoms.size()), static_cast<int>(Bonds.size())));
  for (const RTestAtom& A : Atoms) L.Add(AtomLine(A.X, A.Y, A.Symbol, A.Charge));
  for (const RTestBond& B : Bonds) L.Add(BondLine(B.A, B.B, B.Type, B.Stereo, B.Rc));
  for (const std::string& E : Extra) L.Add(E);
  L.Add("M  END");
  return L;
}

} // namespace pardel::test
