// The SDF record readers of the molecule model: fixed-column fields, the connection table,
// data items and S-group annotations.
#include <cctype>
#include <charconv>
#include <limits>

#include "UnitMoleculeBase.h"

namespace pardel {

namespace {

// The reader's own table; it differs from the converters' at type 1 with rc 4 and 8.
constexpr TReactingCentreTable ReaderBondTable = {
    {{18, 31, 14, 25, 28}, {19, 32, 15, 22, 29}, {20, 33, 26, 23, 16}, {21, 17, 27, 24, 30}}};

// Any byte up to and including the space character counts as blank, so tabs, carriage returns and
// NUL bytes are trimmed as well as spaces.
bool IsBlank(char C) {
  return static_cast<unsigned char>(C) <= ' ';
}

// Columns Pos..Pos+Len-1 (from 1) of Line, as far as the line goes.
std::string RawField(const std::string& Line, int Pos, int Len) {
  // Empty when Pos is below 1, Len is not positive or the field starts past the line's end; substr
  // clips a field that runs over the end, so Line "abc" with Pos 2 and Len 5 gives "bc".
  if (Pos < 1 || Len <= 0 || static_cast<size_t>(Pos - 1) >= Line.size()) return {};
  return Line.substr(Pos - 1, Len);
}

// The same, trimmed of blanks at both ends.
std::string Field(const std::string& Line, int Pos, int Len) {
  // Trims the clipped field, so a short line yields whatever part of the field it has, and an
  // all-blank field yields an empty string.
  const std::string F = RawField(Line, Pos, Len);
  size_t First = 0, Last = F.size();
  while (First < Last && IsBlank(F[First])) ++First;
  while (Last > First && IsBlank(F[Last - 1])) --Last;
  return F.substr(First, Last - First);
}

// Returns the index of the first non-digit at or after P, or S.size(); P itself when S[P] is not a
// digit.
size_t SkipDigits(const std::string& S, size_t P) {
  while (P < S.size() && std::isdigit(static_cast<unsigned char>(S[P]))) ++P;
  return P;
}

// A decimal number with "." as separator, optional sign and exponent; nothing else.
bool IsRealText(const std::string& S) {
  // A sign is allowed only as the first character. Traces: "+1.5e-3", ".5" and "1." pass; "."
  // fails for lack of digits, "1e" for an exponent without digits, "1.5x" for trailing text.
  size_t P = (!S.empty() && (S[0] == '+' || S[0] == '-')) ? 1 : 0;
  const size_t IntEnd = SkipDigits(S, P);
  size_t Digits = IntEnd - P;
  P = IntEnd;
  if (P < S.size() && S[P] == '.') {
    const size_t FracEnd = SkipDigits(S, P + 1);
    Digits += FracEnd - P - 1;
    P = FracEnd;
  }
  // At least one digit is needed, counting those before and after the point together.
  if (Digits == 0) return false;
  if (P < S.size() && (S[P] == 'e' || S[P] == 'E')) {
    size_t E = P + 1;
    if (E < S.size() && (S[E] == '+' || S[E] == '-')) ++E;
    P = SkipDigits(S, E);
    if (P == E) return false;
  }
  return P == S.size();
}

// Compares B with the characters of A from index From on, ignoring case; false when fewer than
// B.size() characters remain. The caller passes a From of at most A.size().
bool SameTextIgnoringCase(const std::string& A, size_t From, const std::string& B) {
  if (A.size() - From < B.size()) return false;
  for (size_t I = 0; I < B.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(A[From + I])) !=
        std::tolower(static_cast<unsigned char>(B[I])))
      return false;
  return true;
}

// Only spaces and tabs are skipped here, unlike IsBlank.
size_t SkipSpaces(const std::string& S, size_t P) {
  while (P < S.size() && (S[P] == ' ' || S[P] == '\t')) ++P;
  return P;
}

// A data item header: ">", blanks, "<" Name ">", blanks, optionally "(n)" and blanks.
bool IsItemHeader(const std::string& Line, const std::string& Name) {
  // The name is matched without regard to case and must fill the angle brackets exactly, and only
  // blanks may follow; with Name "mw", "> <MW> (12)" matches, while "> <MW2>" and "> <MW> x" do
  // not.
  if (Line.empty() || Line[0] != '>') return false;
  size_t P = SkipSpaces(Line, 1);
  if (P >= Line.size() || Line[P] != '<' || !SameTextIgnoringCase(Line, P + 1, Name)) return false;
  P += 1 + Name.size();
  if (P >= Line.size() || Line[P] != '>') return false;
  P = SkipSpaces(Line, P + 1);
  if (P < Line.size() && Line[P] == '(') {
    const size_t End = SkipDigits(Line, P + 1);
    // The parentheses must hold at least one digit and be closed on the same line.
    if (End == P + 1 || End >= Line.size() || Line[End] != ')') return false;
    P = SkipSpaces(Line, End + 1);
  }
  return P == Line.size();
}

bool IsSGroupLine(const std::string& Line) {
  // The tags are searched anywhere in the line, not only at its start.
  return Line.find("M  SAL") != std::string::npos || Line.find("M  SED") != std::string::npos ||
         Line.find("M  SDT") != std::string::npos;
}

// The first S-group line at or after Start, or -1 when there is none or it is the last line.
int NextS(const TStringList& Lines, int Start) {
  // The loop ends only on a match or on the last line, so Start must not lie beyond the last line.
  // An S-group line that is itself the last line gives -1, as if there were none.
  for (int I = Start;; ++I) {
    const bool Last = I == Lines.Count() - 1;
    if (IsSGroupLine(Lines.Get(I))) return Last ? -1 : I;
    if (Last) return -1;
  }
}

// A line of the shape of a bond line: whole numbers in columns 1-3, 4-6 and 7-9. No line that
// may follow the bond block (properties "M  ...", atom lists, aliases, data items) has it.
bool IsBondShaped(const std::string& Line) {
  // Each of the three fields must be an optional sign followed by at least one digit, and a blank
  // field fails: "  1  2  1" passes, "M  END" fails at columns 1-3.
  for (int Pos : {1, 4, 7}) {
    const std::string F = Field(Line, Pos, 3);
    const size_t Start = !F.empty() && (F[0] == '-' || F[0] == '+') ? 1 : 0;
    if (F.size() == Start || SkipDigits(F, Start) != F.size()) return false;
  }
  return true;
}

} // namespace

TB TMoleculeBase::IntToTB(int32_t Type, int32_t Rc) {
  bool Known = false;
  // The Known flag that BondCodeOf sets is not looked at; its result is used whatever the lookup
  // reports.
  return BondCodeOf(ReaderBondTable, Type, Rc, Known);
}

TS TMoleculeBase::IntToS(int32_t Type, int32_t Rc) {
  // The bond symbol of the code that IntToTB gives for the pair.
  return TS(BONDSYMBOL[IntToTB(Type, Rc)]);
}

std::string TMoleculeBase::Str_ReadPos(const std::string& Line, int Pos, int Len) {
  return Field(Line, Pos, Len);
}

void TMoleculeBase::SDFReadError() const {
  // Name is the title line that LoadSDFCounts stores, so the message names the record being read.
  throw EMoleculeError("ERROR: reading sdf entry " + Name);
}

int32_t TMoleculeBase::Int_ReadPos(const std::string& Line, int Pos, int Len) const {
  const std::string F = Field(Line, Pos, Len);
  // A blank or absent field reads as 0, not as an error.
  if (F.empty()) return 0;
  // from_chars takes a minus sign only; a plus sign is allowed before the digits too.
  const size_t Start = F[0] == '+' ? 1 : 0;
  // Without this check, "+-5" would reach from_chars as "-5" and parse as -5, and a lone "+" would
  // leave nothing to parse.
  if (Start == 1 && (F.size() == 1 || F[1] == '-')) SDFReadError();
  int64_t Value = 0;
  const auto [End, Ec] = std::from_chars(F.data() + Start, F.data() + F.size(), Value);
  // Parsing into 64 bits before the range check makes "3000000000" an error instead of a wrapped
  // value; trailing text such as "12a" leaves End short of the field's end and is an error too.
  if (Ec != std::errc() || End != F.data() + F.size() ||
      Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
    SDFReadError();
  return static_cast<int32_t>(Value);
}

double TMoleculeBase::DBL_ReadPos(const std::string& Line, int Pos, int Len) const {
  const std::string F = Field(Line, Pos, Len);
  if (F.empty()) return 0.0;
  // IsRealText rejects text that from_chars would take, such as inf or nan; the leading plus is
  // then skipped because from_chars does not accept it.
  if (!IsRealText(F)) SDFReadError();
  const size_t Start = F[0] == '+' ? 1 : 0;
  double Value = 0.0;
  const auto [End, Ec] = std::from_chars(F.data() + Start, F.data() + F.size(), Value);
  if (Ec != std::errc() || End != F.data() + F.size()) SDFReadError();
  return Value;
}

void TMoleculeBase::LoadSDFCounts(const TStringList& Lines, int32_t& AtomCount,
                                  int32_t& BondCount) {
  Name = Lines.Get(0);
  // NX, NY and M are set to 0 before the counts are read, so they stay 0 when that read throws.
  ECRIRE_NX(0);
  ECRIRE_NY(0);
  ECRIRE_M(0);
  const std::string& Counts = Lines.Get(3);
  ReadingRecordLine(3, [&] {
    AtomCount = Int_ReadPos(Counts, 1, 3);
    BondCount = Int_ReadPos(Counts, 4, 3);
    // Both counts are bounded by GraphMaxNodes; a negative count or one above it throws.
    if (AtomCount < 0 || AtomCount > GraphMaxNodes || BondCount < 0 || BondCount > GraphMaxNodes)
      SDFReadError();
  });
  ECRIRE_NX(static_cast<Node>(AtomCount));
  // Atoms are numbered from 1, so slot 0 is set to nullptr.
  SetAtom(0, nullptr);
}

void TMoleculeBase::LoadSDF(const TStringList& Lines) {
  int32_t AtomCount = 0, BondCount = 0;
  LoadSDFCounts(Lines, AtomCount, BondCount);
  for (int I = 1; I <= AtomCount; ++I) {
    PRAtom R = NewAtomRecord();
    R->S = Field(Lines.Get(3 + I), 32, 3);
    SetAtom(I, std::move(R));
  }
  LoadSDFBonds(Lines, BondCount, false);
}

void TMoleculeBase::LoadSDFBonds(const TStringList& Lines, int32_t BondCount, bool ReadStereo) {
  const int N = LIRE_NX();
  // Cell flattens a pair into an (N + 1) by (N + 1) table whose row and column 0 stay unused; with
  // N = 3, Cell(2, 1) is 9 and the table has Cell(3, 3) + 1 = 16 cells.
  const auto Cell = [N](int A, int B) { return static_cast<size_t>(A) * (N + 1) + B; };
  std::vector<int32_t> Table(Cell(N, N) + 1, 0);
  // Records that end up on no arc (a pair given twice, an atom outside 1..N) go with this.
  std::vector<PRBond> Records(BondCount + 1);
  for (int J = 1; J <= BondCount; ++J) {
    const std::string& Line = Lines.Get(3 + N + J);
    PRBond R = NewBondRecord();
    int32_t Type = 0, Rc = 0;
    ReadingRecordLine(3 + N + J, [&] {
      R->AtomA = Int_ReadPos(Line, 1, 3);
      R->AtomB = Int_ReadPos(Line, 4, 3);
      Type = Int_ReadPos(Line, 7, 3);
      // The stereo code is taken only when asked for and only when the record has a byte array to
      // hold it.
      if (ReadStereo && !R->I.empty()) R->I[0] = LowByte(Int_ReadPos(Line, 10, 3));
      Rc = Int_ReadPos(Line, 19, 3);
    });
    R->T = IntToTB(Type, Rc);
    R->S = TS(BONDSYMBOL[R->T]);
    const bool InRange = R->AtomA >= 1 && R->AtomA <= N && R->AtomB >= 1 && R->AtomB <= N;
    // Both directions of the pair hold the bond's number; a later line for the same pair
    // overwrites it, so the last one wins, and a bond from an atom to itself takes a single cell.
    if (InRange) Table[Cell(R->AtomA, R->AtomB)] = Table[Cell(R->AtomB, R->AtomA)] = J;
    Records[J] = std::move(R);
  }
  // A bond line after the block: the counts line gives fewer bonds than the record holds, and
  // the molecule read would lack the others.
  const int After = 4 + N + BondCount;
  // 4 + N + BondCount is the line just past the last bond line, 3 + N + BondCount.
  if (After < Lines.Count() && IsBondShaped(Lines[After]))
    ReadingRecordLine(After, [this] { SDFReadError(); });
  ArcNum K = 0;
  // Arcs are laid out row by row: HEAD(U) is the number of U's first arc and its arcs go to
  // neighbours in rising order. With N = 3 and bonds 1-2 and 2-3: HEAD(1) = 1 with arc 1 to 2,
  // HEAD(2) = 2 with arcs 2 to 1 and 2 to 3, HEAD(3) = 4 with arc 3 to 2, the closing HEAD is 5
  // and M is 4.
  for (int U = 1; U <= N; ++U) {
    ECRIRE_HEAD(static_cast<Node>(U), K + 1);
    for (int V = 1; V <= N; ++V) {
      const int32_t J = Table[Cell(U, V)];
      if (J == 0) continue;
      ++K;
      ECRIRE_SUCC(K, static_cast<Node>(V));
      // Both arcs of a pair are given the same entry, Records[J].
      SetBond(K, Records[J]);
    }
  }
  ECRIRE_HEAD(static_cast<Node>(GraphOrder() + 1), K + 1);
  ECRIRE_M(K);
}

void TMoleculeBase::LoadSDFString(const std::string& Text) {
  TStringList Lines;
  // SetText splits the text into the lines that LoadSDF indexes.
  Lines.SetText(Text);
  LoadSDF(Lines);
}

TStringHashTable TMoleculeBase::LoadSDFTStringList(const TStringList& Lines,
                                                   const std::string& Dict) {
  // The molecule is read before the data items, so a read error throws before any item is looked
  // up.
  LoadSDF(Lines);
  return LoadSDFField(Lines, Dict);
}

TStringHashTable TMoleculeBase::LoadSDFField(const TStringList& Lines,
                                             const std::string& Dict) const {
  return LoadSDFField(Lines, Convert_Dict_List(Dict));
}

TStringHashTable TMoleculeBase::LoadSDFField(const TStringList& Lines,
                                             const TStringList& Names) const {
  TStringHashTable Table;
  LoadSDFField(Lines, Names, Table);
  return Table;
}

void TMoleculeBase::LoadSDFField(const TStringList& Lines, const std::string& Dict,
                                 TStringHashTable& Table) const {
  Table = LoadSDFField(Lines, Dict);
}

void TMoleculeBase::LoadSDFField(const TStringList& Lines, const TStringList& Names,
                                 TStringHashTable& Table) const {
  Table.Clear();
  for (const std::string& ItemName : Names.Lines)
    for (int I = 0; I < Lines.Count(); ++I) {
      if (!IsItemHeader(Lines[I], ItemName)) continue;
      if (I != 0) Table.Add(ItemName, Lines.Get(I + 1));
      break;
    }
}

std::vector<RSAL> TMoleculeBase::LoadSDFSGroup(const TStringList& Lines) const {
  std::vector<RSAL> List;
  // The first S-group line of any of the three tags is taken as the first group's head.
  int First = NextS(Lines, 0);
  do {
    RSAL Group;
    int Cur = First;
    // Scans the following S-group lines: SED and SDT lines fill the group, and the next SAL line
    // ends it and becomes the next head; when the lines run out, Cur becomes -1 and the outer loop
    // ends after this group.
    while ((Cur = NextS(Lines, Cur + 1)) != -1) {
      const std::string& Line = Lines[Cur];
      // The value keeps its three raw columns, blanks included.
      if (Line.find("M  SED") != std::string::npos) Group.Value = RawField(Line, 12, 3);
      if (Line.find("M  SDT") != std::string::npos)
        Group.Key = StringToEDynWrd(Field(Line, 12, 13));
      if (Line.find("M  SAL") != std::string::npos) break;
    }
    // Groups whose key StringToEDynWrd does not recognise are dropped.
    if (Group.Key != EDynWrd::UNK) {
      const std::string& Head = Lines.Get(First);
      const auto AtomOf = [&](int Pos) {
        const int32_t A = Int_ReadPos(Head, Pos, 3);
        // Atom numbers outside 0..MaxNode are stored as 0.
        return static_cast<Node>(A >= 0 && A <= MaxNode ? A : 0);
      };
      ReadingRecordLine(First, [&] {
        // Count comes from columns 11-13 of the head line, the atoms from columns 15-17 and 19-21.
        Group.Count = LowByte(Int_ReadPos(Head, 11, 3));
        Group.Atoms = {AtomOf(15), AtomOf(19)};
      });
      List.push_back(std::move(Group));
    }
    First = Cur;
  } while (First != -1);
  return List;
}

void TMoleculeBase::LoadSDFSGroup(const TStringList& Lines, std::vector<RSAL>& List) const {
  List = LoadSDFSGroup(Lines);
}

TStringList TMoleculeBase::Convert_Dict_List(const std::string& Dict) {
  TStringList Names;
  // An empty Dict gives no names at all.
  if (Dict.empty()) return Names;
  size_t Start = 0;
  // Splits at each ';': "MW;LOGP" gives two names, "a;;b" gives an empty middle name, and a
  // trailing ';' gives an empty last name.
  for (size_t End; (End = Dict.find(';', Start)) != std::string::npos; Start = End + 1)
    Names.Add(Dict.substr(Start, End - Start));
  Names.Add(Dict.substr(Start));
  return Names;
}

TStringHashTable TMoleculeBase::Convert_Dict_Hash(const std::string& Dict) {
  TStringHashTable Table;
  // Each name maps to an empty value.
  for (const std::string& ItemName : Convert_Dict_List(Dict).Lines) Table.Add(ItemName, "");
  return Table;
}

} // namespace pardel
