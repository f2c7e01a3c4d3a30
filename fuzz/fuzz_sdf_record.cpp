// The SDF record readers with the molecule drawer behind the depiction reader. The input is
// one record; it is drawn as the map viewer draws it (page cleared, record drawn), then with a
// value background, then read by the base reader and scanned for data items and S-groups. A
// field refused is refused at a line of the record.
#include "FuzzSupport.h"
#include "UnitMolDraw.h"

using namespace pardel;
using namespace pardel::fuzz;

namespace {

// Arcs in forward-star order, each on a neighbour within the molecule, each holding a bond
// record whose atoms are the molecule's.
void CheckGraph(const TMoleculeBase& Mol) {
  const int n = Mol.ReadPNX(), m = Mol.ReadPM();
  FUZZ_CHECK(n >= 0 && n <= GraphMaxNodes && m >= 0);
  if (n == 0) return;
  FUZZ_CHECK(Mol.LIRE_HEAD(1) == 1 && Mol.LIRE_HEAD(n + 1) == m + 1);
  for (int x = 1; x <= n; ++x) {
    FUZZ_CHECK(Mol.GetAtom(x) != nullptr);
    FUZZ_CHECK(Mol.LIRE_HEAD(x) <= Mol.LIRE_HEAD(x + 1));
  }
  for (ArcNum k = 1; k <= m; ++k) {
    const int v = Mol.LIRE_SUCC(k);
    const PRBond& b = Mol.GetBond(k);
    FUZZ_CHECK(v >= 1 && v <= n && b != nullptr);
    FUZZ_CHECK(b->AtomA >= 1 && b->AtomA <= n && b->AtomB >= 1 && b->AtomB <= n);
  }
}

TMol2DVec& Drawer() {
  static TMol2DVec* drawer = [] { // one drawer for every record, as the viewer keeps one
    auto* d = new TMol2DVec;
    d->SetWidth(240);
    d->SetHeight(180);
    return d;
  }();
  return *drawer;
}

TMoleculeBase& BaseMolecule() {
  static TMoleculeBase* mol = new TMoleculeBase;
  return *mol;
}

// Runs Read, a reader of Lines: it reads, or refuses them, a refused field at a line of theirs.
template <class Read> bool ReadsOrRefusesAtALine(const TStringList& Lines, Read read) {
  return ReadsOrRefuses<EMoleculeError, EListError>([&] {
    try {
      read();
    } catch (const ESDFLineError& e) {
      FUZZ_CHECK(e.Line >= 0 && e.Line < Lines.Count());
      throw;
    }
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TStringList lines;
  lines.SetText(std::string(AsText(Data, Size)));

  TMol2DVec& drawer = Drawer();
  drawer.ClearPage();
  const bool drawn = ReadsOrRefusesAtALine(lines, [&] { drawer.DrawMol(lines); });
  if (drawn) {
    CheckGraph(drawer.Mol);
    // The value background: the record loaded first, then the circles, then the drawing.
    drawer.ClearPage();
    drawer.SetMolGSDF(lines);
    TDoubleDynArray values(drawer.Mol.ReadPNX() + 1);
    for (int x = 1; x <= drawer.Mol.ReadPNX(); ++x) values[x] = drawer.Mol.GetX(x);
    drawer.DrawMolBckg(values, 8);
    drawer.DrawMol();
  }

  TMoleculeBase& base = BaseMolecule();
  base.Clear();
  if (ReadsOrRefusesAtALine(lines, [&] { base.LoadSDF(lines); })) CheckGraph(base);
  ReadsOrRefuses<EListError>([&] { base.LoadSDFField(lines, "MW;NAME;ID"); });
  ReadsOrRefusesAtALine(lines, [&] { base.LoadSDFSGroup(lines); });
  return 0;
}
