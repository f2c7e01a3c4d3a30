// A molecule held as a graph: atoms are the nodes 1..NX, each bond is two opposite arcs.
// Each atom has one record; each arc holds a bond record, which the SDF readers share
// between the two arcs of a bond. A record lives as long as a node or an arc holds it.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "U_GRAPHES.h"
#include "unitAtomAndBondType.h"
#include "ustrlist.h"

namespace pardel {

// Errors of the molecule model and its record readers; what() is the text the user sees.
class EMoleculeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A field of an SDF record that the record readers refuse; Line is the index (from 0) of the
// record line that holds it.
class ESDFLineError : public EMoleculeError {
public:
  ESDFLineError(const std::string& Message, int LineIndex)
      : EMoleculeError(Message), Line(LineIndex) {}
  int Line;
};

// Data items of a record by name; adding a name twice raises EListError.
class TStringHashTable {
public:
  void Add(const std::string& Key, const std::string& Value);
  void Clear() { FItems.clear(); }
  size_t Count() const { return FItems.size(); }
  // The value of Key, or nullptr when the table has no such key.
  const std::string* Find(const std::string& Key) const;

private:
  std::unordered_map<std::string, std::string> FItems;
};

// One S-group annotation: the keyword, the atoms of its "M  SAL" line and its value.
struct RSAL {
  EDynWrd Key = EDynWrd::UNK;
  uint8_t Count = 0;
  std::array<Node, 2> Atoms{};
  std::string Value;
};

// Returned by FindBondId when there is no such arc.
inline constexpr ArcNum NoBondId = 99900;

class TMoleculeBase : public T_GRAPHE_LISTE {
public:
  TMoleculeBase() = default;

  std::string Name = "NoName";
  // Lengths of P and I given to new atom and bond records.
  int32_t APrpSize = 0;
  int32_t BPrpSize = 0;
  int32_t ABytSize = 0;
  int32_t BBytSize = 0;

  // Name "NoName", sizes 0, every record released, no atoms and no arcs.
  void Clear();
  void DisposeAtmSet();
  void DisposeBndSet();

  // Atom records: X in 0..NX; the records and arrays handed out are the molecule's own.
  const PRAtom& GetAtom(int X) const { return (*FAtmSet)[X]; }
  const TS& GetS(int X) const { return GetAtom(X)->S; }
  TZ GetZ(int X) const { return GetAtom(X)->Z; }
  double GetW(int X) const { return GetAtom(X)->W; }
  APrp& GetP(int X) const { return GetAtom(X)->P; }
  AByt& GetI(int X) const { return GetAtom(X)->I; }
  // Keeps at most the first 6 characters.
  void SetS(int X, const std::string& S);
  void SetZ(int X, TZ Z) { GetAtom(X)->Z = Z; }
  void SetW(int X, double W) { GetAtom(X)->W = W; }
  void SetAtom(int X, PRAtom R) { (*FAtmSet)[X] = std::move(R); }

  // Bond records by arc position K in 0..M.
  const PRBond& GetBond(ArcNum K) const { return (*FBndSet)[K]; }
  void SetBond(ArcNum K, PRBond R) { (*FBndSet)[K] = std::move(R); }

  int32_t ReadPNX() const { return LIRE_NX(); }
  int32_t ReadPM() const { return LIRE_M(); }
  void WritePNX(int32_t N) { ECRIRE_NX(static_cast<Node>(N)); }
  void WritePM(int32_t M) { ECRIRE_M(M); }
  void SetAPrpSize(int32_t N) { APrpSize = N; }
  void SetBPrpSize(int32_t N) { BPrpSize = N; }
  void SetABytSize(int32_t N) { ABytSize = N; }
  void SetBBytSize(int32_t N) { BBytSize = N; }

  // Appends an atom without bonds ("XX", code 105) and returns its record.
  PRAtom AddAtomPt();
  int AddAtomId();
  // Inserts the arc U->V after U's last arc, with a record of its own ("YY", code 98).
  PRBond AddBondDir(int U, int V);
  void AddBondPt(int U, int V, PRBond& R1, PRBond& R2);
  void AddBondId(int U, int V, ArcNum& K1, ArcNum& K2);

  // Raise "TMoleculeBase - ERROR: Atom not found" / "... Bond not found".
  int FindAtom(const PRAtom& R) const;
  ArcNum FindBond(const PRBond& R) const;
  // The record of the first arc U->V, or nullptr.
  PRBond FindBond(int U, int V) const;
  // The position of the first arc U->V, or NoBondId.
  ArcNum FindBondId(int U, int V) const;

  // Remove the first arc U->V; its record is released once no arc holds it.
  bool RemoveBondDir(int U, int V);
  bool RemoveBondDir(PRBond R);
  bool RemoveBond(int U, int V);
  bool RemoveBond(ArcNum K);
  // Removes atom X with its bonds and renumbers the atoms after it.
  void RemoveAtom(int X);

  // SDF record readers. A numeric field that is not a number raises EMoleculeError
  // "ERROR: reading sdf entry <Name>" (in a record reader an ESDFLineError naming its line); a
  // record shorter than its counts raises EListError.
  static TB IntToTB(int32_t Type, int32_t Rc);
  static TS IntToS(int32_t Type, int32_t Rc);
  // The field of Len characters from column Pos (from 1), trimmed; 0 when empty.
  int32_t Int_ReadPos(const std::string& Line, int Pos, int Len) const;
  double DBL_ReadPos(const std::string& Line, int Pos, int Len) const;
  // Reads the connection table without clearing the molecule first. The depiction
  // molecule's reader hides this one; the two entry points below always run this one.
  void LoadSDF(const TStringList& Lines);
  void LoadSDFString(const std::string& Text);
  TStringHashTable LoadSDFTStringList(const TStringList& Lines, const std::string& Dict);

  // Data items: the value line after a header line ">  <name>" (any blanks, optional "(n)").
  TStringHashTable LoadSDFField(const TStringList& Lines, const std::string& Dict) const;
  TStringHashTable LoadSDFField(const TStringList& Lines, const TStringList& Names) const;
  void LoadSDFField(const TStringList& Lines, const std::string& Dict,
                    TStringHashTable& Table) const;
  void LoadSDFField(const TStringList& Lines, const TStringList& Names,
                    TStringHashTable& Table) const;
  std::vector<RSAL> LoadSDFSGroup(const TStringList& Lines) const;
  void LoadSDFSGroup(const TStringList& Lines, std::vector<RSAL>& List) const;

  // Names separated by ";" (blanks belong to the names).
  static TStringList Convert_Dict_List(const std::string& Dict);
  static TStringHashTable Convert_Dict_Hash(const std::string& Dict);

protected:
  [[noreturn]] void SDFReadError() const;
  // Runs Read, the reading of record line Index: a field it refuses is refused at that line.
  template <class TRead> static void ReadingRecordLine(int Index, TRead&& Read) {
    try {
      Read();
    } catch (const ESDFLineError&) {
      throw;
    } catch (const EMoleculeError& e) {
      throw ESDFLineError(e.what(), Index);
    }
  }
  // The text field of Len characters from column Pos (from 1), trimmed.
  static std::string Str_ReadPos(const std::string& Line, int Pos, int Len);
  // A number field kept in a byte slot of a record: its low byte (the value modulo 256).
  static uint8_t LowByte(int32_t Value) { return static_cast<uint8_t>(Value & 0xFF); }
  // Steps shared by both readers: name, counts (refused outside 0..999), no record at node 0.
  void LoadSDFCounts(const TStringList& Lines, int32_t& AtomCount, int32_t& BondCount);
  PRAtom NewAtomRecord() const;
  PRBond NewBondRecord() const;
  // Reads the bond lines and builds the arcs, ordered by ascending neighbour; both arcs of a
  // bond share its record. With ReadStereo, I[0] of each record gets the stereo field.
  void LoadSDFBonds(const TStringList& Lines, int32_t BondCount, bool ReadStereo);

private:
  using AAtmSet = std::array<PRAtom, MaxNode + 1>;
  using ABndSet = std::array<PRBond, MaxArcNum + 1>;
  std::unique_ptr<AAtmSet> FAtmSet = std::make_unique<AAtmSet>();
  std::unique_ptr<ABndSet> FBndSet = std::make_unique<ABndSet>();

  void RenumberAfterAtom(int X);
};

// Maximum common substructure of two molecules, found as a largest clique of their
// compatibility graph: one vertex per pair of atoms with equal symbols, numbered from 1.
using AAoB = std::vector<std::vector<bool>>;

// The number k of matched atom pairs, 0 when no symbols agree; Map1[1..k] and Map2[1..k]
// receive the matched atoms. A clique counts only when two of its vertices are joined by
// bonds of one code of 14 or more; without one, k = 1 and the maps hold vertex 1's pair.
// With UseDist, matched pairs also keep their topological distances (up to 20 bonds).
// Refuses more than 32767 atom pairs.
Node MCS(const TMoleculeBase& M1, const TMoleculeBase& M2, bool UseDist, TNodeInfo& Map1,
         TNodeInfo& Map2);
// The size of the best clique found over vertices 1..N, at least 1; Clique[1..size] holds
// its vertices in ascending order.
int32_t SearchClique(const AAoB& Compatible, const AAoB& Dynamic, int32_t N, iarray& Clique);
// Extends Current[1..Size] by the candidates Candidates[1..Count], keeping the best clique.
void RecursiveSearchClique(iarray Current, int32_t Size, iarray Candidates, int32_t Count,
                           const AAoB& Compatible, const AAoB& Dynamic, iarray& Best,
                           int32_t& BestSize);
// Writes atoms Map[1..N] of Mol with the bonds among them as one V2000 record, with the
// atom-atom mapping.
void ResultInSDF(const TMoleculeBase& Mol, const TNodeInfo& Map, Node N, std::ostream& F);
int32_t CountOn(const std::vector<bool>& Bits);

} // namespace pardel
