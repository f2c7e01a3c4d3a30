// Atom and bond codes: the code types, the atom and bond records of a molecule, the symbol
// and weight tables, and the converters between texts and codes. A converter that misses
// returns the table's unknown code and writes one warning line to standard output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pardel {

using TZ = uint8_t;     // element code 1..105: atomic number, 104 any atom, 105 unknown
using TdZ = uint8_t;    // dynamic atom annotation 0..15, 15 unknown
using TB = uint8_t;     // bond code 1..98, 98 unknown
using TSt = uint8_t;    // stereo code 0..51, 51 unknown
using TS = std::string; // atom or bond symbol, at most 6 characters
using APrp = std::vector<double>;
using AByt = std::vector<uint8_t>;

inline constexpr TZ ZAnyAtom = 104;
inline constexpr TZ ZUnknown = 105;
inline constexpr TdZ DynAtomUnknown = 15;
inline constexpr TB BondUnknown = 98;
inline constexpr TSt StereoUnknown = 51;
inline constexpr size_t TSMaxLength = 6;

enum class EDynWrd {
  extrabond,
  dynbond,
  dynbondstereo,
  bondstereo,
  atomstereo,
  dyncharge,
  dynradical,
  dynisotope,
  dynatom,
  UNK
};

struct RAtom {
  TZ Z = ZUnknown;
  TS S;
  double W = 0.0;
  APrp P;
  AByt I;
};

// The two arcs of a bond may share one record; it lives as long as an arc holds it.
struct RBond {
  TB T = BondUnknown;
  TS S;
  int32_t AtomB = 0;
  int32_t AtomA = 0;
  APrp P;
  AByt I;
};

using PRAtom = std::shared_ptr<RAtom>;
using PRBond = std::shared_ptr<RBond>;

// Tables indexed by their codes; entry 0 of ATOMSYMBOL, ATOMWEIGHT and BONDSYMBOL is unused.
extern const std::array<std::string_view, 106> ATOMSYMBOL;
extern const std::array<std::string_view, 16> DYNATOMSYMBOL;
extern const std::array<std::string_view, 52> STEREOSYMBOL;
extern const std::array<std::string_view, 99> BONDSYMBOL;
extern const std::array<double, 106> ATOMWEIGHT;

EDynWrd StringToEDynWrd(const std::string& S);
std::string EDynWrdToString(EDynWrd K);
TZ AtomSymbolToInt(const std::string& S);
std::string IntToAtomSymbol(TZ Z);
double AtomSymbolToWeight(const std::string& S);
double IntToWeight(TZ Z);
TSt AtomStereoToInt(const std::string& S);
std::string IntToAtomStereo(TSt St);
TB BondSymbolToInt(const std::string& S);
std::string IntToBondSymbol(TB T);
TdZ DynAtomSymbolToInt(const std::string& S);
std::string IntToDynAtomSymbol(TdZ D);
std::string DynAtmAnnotation(const std::string& Key, const std::string& Value);

// Bond code of a bond line's type and reacting-centre value (the converters' table).
TB IntToTB(int32_t Type, int32_t Rc);
// The type and reacting-centre value giving code T; both are left as they were for codes
// that no bond line gives.
void TBToInt(TB T, int32_t& Type, int32_t& Rc);
TS IntToS(int32_t Type, int32_t Rc);

// Codes of the bond types 1..4 (rows) for the reacting-centre values -1, 1, 4, 8, 12.
using TReactingCentreTable = std::array<std::array<TB, 5>, 4>;
// The bond code of (Type, Rc) without a warning line: Rc = 0 gives the type itself (50, 60,
// 70, 80 give 10..13); Rc in the table's columns with type 1..4 gives the table's code; any
// other Rc with type 1..4 gives the plain type. Known is false for every other line, which
// then gets 98.
TB BondCodeOf(const TReactingCentreTable& Table, int32_t Type, int32_t Rc, bool& Known);

} // namespace pardel
