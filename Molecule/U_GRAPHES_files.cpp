// Readers of the graph text files: adjacency lists (".GRA") and graph matrices (".MAT"),
// with their number reader and header decoder, and the console paging.
#include <iostream>
#include <utility>

#include "U_GRAPHES.h"
#include "ufileerror.h"
#include "usysutils.h"

namespace pardel {

namespace {
void ConsolePrompt(const std::string& Prompt) {
  std::cout << Prompt << '\n' << std::flush;
  std::string Answer;
  std::getline(std::cin, Answer); // at the end of the input this returns at once
}

TGraphPromptHook& PromptHook() {
  static TGraphPromptHook Hook = ConsolePrompt;
  return Hook;
}

bool IsNumberChar(char C) {
  return C == '+' || C == '-' || (C >= '0' && C <= '9');
}

// Whether Message, a refusal of a reader at line LineNo, ends with that line already.
bool SaysItsLine(const std::string& Message, const std::string& LineNo) {
  return Message.ends_with("ligne " + LineNo) || Message.ends_with("ligne fichier:" + LineNo);
}

// Runs Read, a reader of the file FileName of G: its refusal goes on as an EFileError of the
// file at the line read last, unless its text gives that line already.
template <class TRead>
void ReadingGraphFile(const T_GRAPHE& G, const std::string& FileName, TRead&& Read) {
  try {
    Read();
  } catch (const std::runtime_error& e) {
    ThrowInFile(FileName, SaysItsLine(e.what(), G.LineNoStr) ? 0 : G.LineNo);
  }
}

// Whether the normalised header line of a matrix file gives no arcs ("M=0"), as the listing of
// a matrix without arcs does, which then lists no rows.
bool SaysNoArcs(const std::string& Header) {
  const size_t At = Header.find("M=");
  return At != std::string::npos && Header.compare(At + 2, 1, "0") == 0 &&
         !IsNumberChar(Header[At + 3]);
}

} // namespace

TGraphPromptHook SetGraphPromptHook(TGraphPromptHook Hook) {
  if (!Hook) Hook = ConsolePrompt;
  return std::exchange(PromptHook(), std::move(Hook));
}

void T_GRAPHE::CountLine(int32_t& Count, int32_t PageSize) {
  if (Count >= PageSize && PageSize > 0) {
    PromptHook()("Appuyer sur une touche pour continuer");
    Count = 1;
  } else {
    ++Count;
  }
}

void T_GRAPHE::Pause(const std::string& Message) {
  PromptHook()(Message);
}

void T_GRAPHE::Normalize(std::string& S) {
  std::string Out;
  for (char C : S) {
    if (C == ' ') continue;
    Out.push_back(C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C);
  }
  S = std::move(Out);
}

char T_GRAPHE::DataChar(int P) const {
  return P >= 1 && static_cast<size_t>(P) <= DataLine.size() ? DataLine[P - 1] : '\0';
}

bool T_GRAPHE::GraphFileAtEnd() {
  return GraphFile.peek() == std::char_traits<char>::eof();
}

void T_GRAPHE::PrepareFile(const std::string& FileName, const std::string& Ext) {
  // The name is opened as given; its normalised form only names it in the message.
  std::string Shown = FileName;
  Normalize(Shown);
  std::string Opened = FileName;
  // Only a dot in the file's own name is an extension; a folder's dot is not.
  const size_t slash = FileName.rfind('/');
  if (FileName.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
    Shown += Ext;
    Opened += Ext;
  }
  GraphFile.close();
  GraphFile.clear();
  GraphFile.open(Opened, std::ios::binary);
  if (!GraphFile.is_open() || GraphFileAtEnd()) {
    GraphFile.close();
    Error("Lecture de graphe: fichier " + Shown + " non trouve ou vide");
  }
  DataLine = std::string(1, '\0');
  LineNo = 0;
  LineNoStr = EdInt(LineNo);
}

void T_GRAPHE::SeekDataLine() {
  do {
    ++LineNo;
    LineNoStr = EdInt(LineNo);
    ReadLn(GraphFile, DataLine);
    Normalize(DataLine);
  } while (!GraphFileAtEnd() && (DataLine.empty() || DataLine[0] == '*'));
  if (DataLine.size() >= 255) Error("Lecture de graphe:ligne trop longue");
  DataLine.push_back('\0');
}

int32_t T_GRAPHE::ReadInt(uint8_t& P, int32_t Lo, int32_t Hi) {
  if (DataChar(P) == '\0') Error("Lecture de graphe: entier attendu ligne " + LineNoStr);
  if (!IsNumberChar(DataChar(P))) Error("Lecture de graphe: caractère illégal ligne " + LineNoStr);
  int End = P;
  while (IsNumberChar(DataChar(End))) ++End;
  int32_t Value = 0;
  if (!TryStrToInt(std::string_view(DataLine).substr(P - 1, End - P), Value) || Value < Lo ||
      Value > Hi)
    Error("Lecture de graphe: nombre invalide ligne " + EdInt(LineNo));
  P = static_cast<uint8_t>(End);
  if (DataChar(P) == ',') ++P;
  return Value;
}

void T_GRAPHE::ReadHeader(Node& NX, Node& NY, bool& Simple, CostNb& Costs, int32_t& NoArc) {
  NY = 0;
  Costs = 0;
  NoArc = 0;
  // P := the position right after Key's "=", or 0 when Key is absent.
  auto Find = [this](const std::string& Key, uint8_t& P) {
    const size_t At = DataLine.find(Key);
    P = At == std::string::npos ? 0 : static_cast<uint8_t>(At + 1 + Key.size());
    return P != 0;
  };
  uint8_t P = 0;
  if (!Find("NX=", P)) Error("Lecture de graphe: NX manquant");
  NX = static_cast<Node>(ReadInt(P, 0, 999));
  if (Find("NY=", P)) {
    NY = static_cast<Node>(ReadInt(P, 0, 999));
    if (NX == 0 && NY > 0) Error("Lecture de graphe: mauvais NY");
    if (NX + NY > 999) Error("Lecture de graphe: NX+NY trop grand");
  }
  Simple = NY > 0 || DataLine.find("SIMPLE") != std::string::npos;
  if (Find("COSTS=", P)) Costs = static_cast<CostNb>(ReadInt(P, 0, 3));
  if (Find("NOARC=", P)) NoArc = ReadInt(P, -32767, 32767);
}

void T_GRAPHE::ReadFileHeader(CostNb& Costs, int32_t& NoArc) {
  SeekDataLine();
  Node NX = 0, NY = 0;
  bool IsSimple = false;
  ReadHeader(NX, NY, IsSimple, Costs, NoArc);
  ECRIRE_NX(NX);
  ECRIRE_NY(NY);
  ECRIRE_SIMPLE(IsSimple);
}

void T_GRAPHE_LISTE::ReadGraph(const std::string& FileName, PTArcCost W1, PTArcCost W2,
                               PTArcCost W3) {
  const TFileCloser Closer{*this};
  PrepareFile(FileName, ".GRA");
  Node LastHead = 0;
  ReadingGraphFile(*this, FileName, [&] {
    CostNb Announced = 0;
    int32_t NoArc = 0;
    ReadFileHeader(Announced, NoArc);
    TPTArcCost W{};
    CostNb Requested = 0;
    LoadW(W, W1, W2, W3, Requested);
    if (Requested > Announced) Error("ReadGraph: trop de couts demandes par rapport a NCOSTS");
    ECRIRE_M(0);
    while (!GraphFileAtEnd()) {
      SeekDataLine();
      // At the end of the file the last line read stays, a comment or a blank one.
      if (DataLine[0] != '*' && DataLine[0] != '\0') ReadAdjList(W, Announced, Requested, LastHead);
    }
  });
  for (Node X = LastHead + 1; X <= GraphOrder() + 1; ++X) ECRIRE_HEAD(X, LIRE_M() + 1);
  // Whether the graph is simple is no fault of one line.
  ReadingFile(FileName, [&] {
    // Lists given for the first side only: add the reverse arcs.
    if (LIRE_NY() > 0 && LastHead <= LIRE_NX())
      MakeGraphSimple(W1, W2, W3);
    else if (LIRE_SIMPLE() && !GraphIsSimple(W1, W2, W3))
      Error("ReadGraph: graphe non simple");
  });
}

void T_GRAPHE_LISTE::ReadAdjList(const TPTArcCost& W, CostNb Announced, CostNb, Node& LastHead) {
  const std::string& N = LineNoStr;
  const size_t Colon = DataLine.find(':');
  const int Cp = Colon == std::string::npos ? 0 : static_cast<int>(Colon) + 1;
  if (Cp <= 1 && LastHead == 0) Error("ReadGraph: tete de liste manquante ligne " + N);
  if (Cp > 1) {
    uint8_t P = 1;
    const Node X = static_cast<Node>(ReadInt(P, 1, GraphOrder()));
    if (X <= LastHead) Error("ReadGraph: tete de liste non triee ligne " + N);
    for (Node Y = LastHead + 1; Y <= X; ++Y) ECRIRE_HEAD(Y, LIRE_M() + 1);
    LastHead = X;
  }
  uint8_t P = static_cast<uint8_t>(Cp + 1);
  while (DataChar(P) != '\0') {
    const Node Y = static_cast<Node>(ReadInt(P, 1, GraphOrder()));
    if (LIRE_NY() > 0 && (LastHead <= LIRE_NX()) == (Y <= LIRE_NX()))
      Error("ReadGraph: graphe non biparti ligne " + N);
    if (LIRE_M() == GraphMaxArcs) Error("ReadGraph: trop d'arcs ligne " + N);
    const ArcNum K = LIRE_M() + 1;
    ECRIRE_M(K);
    ECRIRE_SUCC(K, Y);
    if (Announced > 0 && DataChar(P) != '(')
      Error("ReadGraph: couts annonces non trouves ligne " + N);
    if (Announced == 0 && DataChar(P) == '(') Error("ReadGraph: couts non annonces ligne " + N);
    if (Announced > 0) {
      ++P;
      for (CostNb Q = 1; Q <= Announced; ++Q) {
        const int32_t V = ReadInt(P, -32767, 32767);
        if (W[Q] != nullptr) (*W[Q])[K] = V;
      }
      if (DataChar(P) != ')') Error("ReadGraph: \")\" attendu ligne " + N);
      ++P;
    }
    if (DataChar(P) == ',') ++P;
  }
}

void T_GRAPHE_MATRICIEL::ReadMatrix(const std::string& FileName) {
  const TFileCloser Closer{*this};
  PrepareFile(FileName, ".MAT");
  ReadingGraphFile(*this, FileName, [&] {
    CostNb Costs = 0;
    int32_t NoArc = 0;
    ReadFileHeader(Costs, NoArc);
    ECRIRE_NOARC(NoArc);
    const bool NoArcs = SaysNoArcs(DataLine);
    for (Node I = 1; I <= LIRE_NX(); ++I) {
      if (ReadMatrixRow(I)) continue;
      if (I > 1 || !NoArcs) Error("ReadMatrix: matrice incomplete");
      // The listing of a matrix without arcs has no rows: every entry is NoArc.
      for (Node R = 1; R <= LIRE_NX(); ++R)
        for (Node J = 1; J <= LastCol(); ++J) ECRIRE_A(R, J, NoArc);
      break;
    }
    RefuseMoreRows();
  });
}

bool T_GRAPHE_MATRICIEL::ReadMatrixRow(Node I) {
  // At the end of the file nothing is read, so that the line named stays the file's last.
  if (GraphFileAtEnd()) return false;
  SeekDataLine();
  if (DataLine[0] == '\0' || DataLine[0] == '*') return false; // only comments were left
  uint8_t P = 1;
  const size_t Colon = DataLine.find(':');
  if (Colon != std::string::npos) {
    // The label is the number before the ":" and nothing else.
    if (DataLine.find_first_not_of("+-0123456789") != Colon || ReadInt(P, 0, 999) != I)
      Error("ReadMatrix: indice ligne invalide,ligne fichier:" + LineNoStr);
    P = static_cast<uint8_t>(Colon + 2);
  }
  const bool Symmetric = LIRE_SIMPLE() && LIRE_NY() == 0;
  for (Node J = 1; J <= LastCol(); ++J) {
    ECRIRE_A(I, J, ReadInt(P, -32767, 32767));
    if (Symmetric && J < I && LIRE_A(I, J) != LIRE_A(J, I))
      Error("ReadMatrix: asymetrie en i=" + EdInt(I) + ",j=" + EdInt(J));
  }
  if (DataChar(P) != '\0') Error("ReadMatrix: valeurs en trop,ligne fichier:" + LineNoStr);
  if (Symmetric && LIRE_A(I, I) != LIRE_NOARC())
    Error("ReadMatrix: boucle dans graphe simple, i=" + EdInt(I));
  return true;
}

// Comments and blank lines may follow the last row; a data line may not.
void T_GRAPHE_MATRICIEL::RefuseMoreRows() {
  while (!GraphFileAtEnd()) {
    SeekDataLine();
    if (DataLine[0] != '\0' && DataLine[0] != '*')
      Error("ReadMatrix: lignes en trop,ligne fichier:" + LineNoStr);
  }
}

} // namespace pardel
