/*
 * Converts between the text forms and the numeric codes of atoms, dynamic atom annotations, stereo
 * keywords and bond types, using index-aligned lookup tables. Each text-to-code converter scans
 * its table through FindCode and falls back to the table's unknown code. Each code-to-text
 * converter clamps out-of-range codes to that unknown entry. Misses are reported through Warn.
 * Bond codes also come from a bond line's type and reacting-centre pair, which BondCodeOf resolves
 * against a 4-by-5 table and TBToInt reverses against the free table.
 */
#include "unitAtomAndBondType.h"

#include <iostream>

namespace pardel {

// Each symbol's index is its element code, so ATOMSYMBOL[6] pairs with ATOMWEIGHT[6]; both arrays
// must stay the same length and order.
const std::array<std::string_view, 106> ATOMSYMBOL = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga",
    "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag",
    "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu",
    "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au",
    "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am",
    "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "*",  "XX"};
const std::array<double, 106> ATOMWEIGHT = {
    0.0,       1.00794,  4.0026,   6.941,    9.01218,  10.81,    12.011,   14.0067,  15.9994,
    18.998403, 20.179,   22.98977, 24.3,     26.98154, 28.0855,  30.97376, 32.06,    35.453,
    39.948,    39.0983,  40.08,    44.9559,  47.88,    50.9415,  51.996,   54.938,   55.847,
    58.9332,   58.69,    63.546,   65.38,    69.72,    72.59,    74.9216,  78.96,    79.904,
    83.8,      85.4678,  87.62,    88.9059,  91.22,    92.9064,  95.94,    98.0,     101.07,
    102.9055,  106.42,   107.8682, 112.41,   114.82,   118.69,   121.75,   127.6,    126.9045,
    131.29,    132.9054, 137.33,   138.9055, 140.12,   140.9077, 144.24,   145.0,    150.36,
    151.96,    157.25,   158.9254, 162.5,    164.9304, 167.26,   168.9342, 173.04,   174.967,
    178.49,    180.9479, 183.85,   186.207,  190.2,    192.22,   195.08,   196.9665, 200.59,
    204.383,   207.2,    208.9804, 209.0,    210.0,    222.0,    223.0,    226.0254, 227.0278,
    232.0381,  231.0359, 238.0289, 237.0482, 244.0,    243.0,    247.0,    247.0,    251.0,
    252.0,     257.0,    258.0,    259.0,    260.0,    -1.0,     -10.0};

const std::array<std::string_view, 16> DYNATOMSYMBOL = {"",    "c+1", "c-1", "c+2", "c-2", "r+1",
                                                        "r-1", "r+2", "r-2", "i+1", "i-1", "i+2",
                                                        "i-2", "i+3", "i-3", "dXX"};

const std::array<std::string_view, 52> STEREOSYMBOL = {
    "",    "n",   "u",   "m",   "c",   "e",   "z",   "s",   "a",   "n>u", "n>c", "n>e", "n>z",
    "n>s", "n>a", "u>n", "u>c", "u>e", "u>z", "u>s", "u>a", "c>n", "c>u", "c>e", "c>z", "c>s",
    "c>a", "e>n", "e>u", "e>c", "e>z", "e>s", "e>a", "z>n", "z>u", "z>c", "z>e", "z>s", "z>a",
    "s>n", "s>u", "s>c", "s>e", "s>z", "s>a", "a>n", "a>u", "a>c", "a>e", "a>z", "a>s", "ss"};

const std::array<std::string_view, 99> BONDSYMBOL = {
    "",    "-",   "=",   "+",   "*",   "5",   "6",   "7",   "?",   "_",   ".",   ":",   "#",
    "h",   "c",   "n",   "u",   "m",   "c",   "e",   "z",   "s",   "a",   "0>1", "0>2", "0>3",
    "0>4", "0>c", "0>h", "1>0", "2>0", "3>0", "4>0", "c>0", "h>0", "1>2", "1>3", "1>4", "1>c",
    "1>h", "2>1", "2>3", "2>4", "2>c", "3>1", "3>2", "3>4", "3>c", "4>1", "4>2", "4>3", "c>1",
    "c>2", "c>3", "c>4", "h>1", "n>u", "n>c", "n>e", "n>z", "n>s", "n>a", "u>n", "u>c", "u>e",
    "u>z", "u>s", "u>a", "c>n", "c>u", "c>e", "c>z", "c>s", "c>a", "e>n", "e>u", "e>c", "e>z",
    "e>s", "e>a", "z>n", "z>u", "z>c", "z>e", "z>s", "z>a", "s>n", "s>u", "s>c", "s>e", "s>z",
    "s>a", "a>n", "a>u", "a>c", "a>e", "a>z", "a>s", "YY"};

namespace {

constexpr std::array<std::string_view, 10> DynWordText = {
    "extrabond", "dynbond",    "dynbondstereo", "bondstereo", "atomstereo",
    "dyncharge", "dynradical", "dynisotope",    "dynatom",    "UNK"};

// The free converters' table; the molecule's reader uses its own (rc 4 and 8 of type 1).
constexpr TReactingCentreTable FreeBondTable = {
    {{18, 31, 25, 14, 28}, {19, 32, 15, 22, 29}, {20, 33, 26, 23, 16}, {21, 17, 27, 24, 30}}};
// Column order of every TReactingCentreTable row; BondCodeOf and TBToInt both map a column index
// to an Rc value through this array.
constexpr std::array<int32_t, 5> ReactingCentres = {-1, 1, 4, 8, 12};

// The first code in First..Last whose entry equals S, or Miss.
template <size_t N>
int FindCode(const std::array<std::string_view, N>& Table, const std::string& S, int First,
             int Last, int Miss) {
  // Scans upward and returns the first match, so a symbol listed twice always yields its lower
  // code; with First > Last nothing is scanned and Miss comes back.
  for (int Code = First; Code <= Last; ++Code)
    if (Table[Code] == S) return Code;
  return Miss;
}

void Warn(const std::string& Line) {
  std::cout << Line << '\n';
}

} // namespace

EDynWrd StringToEDynWrd(const std::string& S) {
  // Stops before the last entry, so only the named keywords are matched and every other text,
  // "UNK" included, falls to the return below.
  for (size_t K = 0; K + 1 < DynWordText.size(); ++K)
    if (DynWordText[K] == S) return static_cast<EDynWrd>(K);
  return EDynWrd::UNK;
}

std::string EDynWrdToString(EDynWrd K) {
  if (K == EDynWrd::UNK) Warn("WARNING: an unknown keyword was found.");
  // UNK still maps to its own table entry, so the warning comes with a text rather than an empty
  // string.
  return std::string(DynWordText[static_cast<size_t>(K)]);
}

TZ AtomSymbolToInt(const std::string& S) {
  // Entry 0 is skipped and the search stops at ZAnyAtom, so "*" gives 104, while "" or "XX" miss
  // and give ZUnknown.
  const int Z = FindCode(ATOMSYMBOL, S, 1, ZAnyAtom, ZUnknown);
  if (Z == ZUnknown) Warn("WARNING: unable to parse atom " + S + ".");
  return static_cast<TZ>(Z);
}

std::string IntToAtomSymbol(TZ Z) {
  // Codes 0 and 105 and above all come back as the unknown symbol of index 105, with one warning.
  if (Z < 1 || Z >= ZUnknown) {
    Warn("WARNING: an unknown atom was found.");
    return std::string(ATOMSYMBOL[ZUnknown]);
  }
  return std::string(ATOMSYMBOL[Z]);
}

double AtomSymbolToWeight(const std::string& S) {
  // An unparsed symbol reads the weight stored at ZUnknown, after AtomSymbolToInt has already
  // warned.
  return ATOMWEIGHT[AtomSymbolToInt(S)];
}

double IntToWeight(TZ Z) {
  // Unlike IntToAtomSymbol this keeps code 105 as it is and sends only 0 and codes above 105 to
  // that entry, without a warning.
  return ATOMWEIGHT[Z >= 1 && Z <= ZUnknown ? Z : ZUnknown];
}

TSt AtomStereoToInt(const std::string& S) {
  // The search starts at 0, so an empty keyword is valid and gives stereo code 0.
  const int St = FindCode(STEREOSYMBOL, S, 0, StereoUnknown - 1, StereoUnknown);
  if (St == StereoUnknown) Warn("WARNING: unable to parse stereo key word " + S + ".");
  return static_cast<TSt>(St);
}

std::string IntToAtomStereo(TSt St) {
  if (St >= StereoUnknown) {
    Warn("WARNING: an unknown stereo keyword was found.");
    return std::string(STEREOSYMBOL[StereoUnknown]);
  }
  return std::string(STEREOSYMBOL[St]);
}

TB BondSymbolToInt(const std::string& S) {
  // "c" appears at both 14 and 18 in BONDSYMBOL; the first-match scan always gives 14.
  const int T = FindCode(BONDSYMBOL, S, 1, BondUnknown - 1, BondUnknown);
  if (T == BondUnknown) Warn("WARNING: impossible to parse bond " + S + ".");
  return static_cast<TB>(T);
}

std::string IntToBondSymbol(TB T) {
  if (T < 1 || T >= BondUnknown) {
    Warn("WARNING: an unknown bond was found");
    return std::string(BONDSYMBOL[BondUnknown]);
  }
  return std::string(BONDSYMBOL[T]);
}

TdZ DynAtomSymbolToInt(const std::string& S) {
  // Misses give DynAtomUnknown silently, with no warning line.
  return static_cast<TdZ>(FindCode(DYNATOMSYMBOL, S, 0, DynAtomUnknown - 1, DynAtomUnknown));
}

std::string IntToDynAtomSymbol(TdZ D) {
  // Any D above 15 reads entry 15 instead of running past the table.
  return std::string(DYNATOMSYMBOL[D <= DynAtomUnknown ? D : DynAtomUnknown]);
}

std::string DynAtmAnnotation(const std::string& Key, const std::string& Value) {
  // The value passes only when its first letter agrees with the key: ("dyncharge", "c+1") gives
  // "c+1", but ("dyncharge", "r+1") gives "".
  const bool Charge = Key == "dyncharge" && Value.starts_with('c');
  const bool Radical = Key == "dynradical" && Value.starts_with('r');
  const bool Isotope = Key == "dynisotope" && Value.starts_with('i');
  return Charge || Radical || Isotope ? Value : std::string();
}

TB BondCodeOf(const TReactingCentreTable& Table, int32_t Type, int32_t Rc, bool& Known) {
  Known = true;
  if (Rc == 0) {
    // Example: Type 70 with Rc 0 gives 70 / 10 + 5 = 12.
    if (Type == 50 || Type == 60 || Type == 70 || Type == 80) return static_cast<TB>(Type / 10 + 5);
    if (Type >= 1 && Type <= BondUnknown) return static_cast<TB>(Type);
  } else if (Type >= 1 && Type <= 4) {
    for (size_t C = 0; C < ReactingCentres.size(); ++C)
      if (ReactingCentres[C] == Rc) return Table[Type - 1][C];
    // A nonzero Rc that is not among the columns, such as 3, keeps the plain type.
    return static_cast<TB>(Type);
  }
  // Reached for Rc 0 with a type outside 1..98 and not 50..80, or for a nonzero Rc with a type
  // outside 1..4.
  Known = false;
  return BondUnknown;
}

TB IntToTB(int32_t Type, int32_t Rc) {
  bool Known = false;
  const TB T = BondCodeOf(FreeBondTable, Type, Rc, Known);
  if (!Known)
    Warn("WARNING: problem parsing column " + std::to_string(Type) + " and " + std::to_string(Rc) +
         ".");
  return T;
}

void TBToInt(TB T, int32_t& Type, int32_t& Rc) {
  // Inverse of BondCodeOf's Rc-0 branch: code 12 gives (12 - 5) * 10 = 70.
  if (T >= 10 && T <= 13) {
    Type = (T - 5) * 10;
    Rc = 0;
    return;
  }
  for (size_t Row = 0; Row < FreeBondTable.size(); ++Row)
    for (size_t C = 0; C < ReactingCentres.size(); ++C)
      if (FreeBondTable[Row][C] == T) {
        Type = static_cast<int32_t>(Row) + 1;
        Rc = ReactingCentres[C];
        return;
      }
  // Other codes absent from the table leave Type and Rc untouched without a warning.
  if (T == BondUnknown) Warn("WARNING: an unknown bound was found.");
}

TS IntToS(int32_t Type, int32_t Rc) {
  // An unresolved pair warns inside IntToTB and then yields BONDSYMBOL[98].
  return TS(BONDSYMBOL[IntToTB(Type, Rc)]);
}

} // namespace pardel
