// Listings of list graphs and matrix graphs, to a text stream with console paging or into
// a string list. The stream listings read back with the file readers.
#include <algorithm>
#include <iostream>
#include <ostream>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
// Right-aligned in Width characters, never cut; Width 0 gives the shortest form.
std::string Right(const std::string& S, int Width) {
  // Strings at least Width long come back as they are; for example "123" with Width 2 stays "123",
  // and with Width 5 it becomes "  123".
  return static_cast<int>(S.size()) >= Width ? S : std::string(Width - S.size(), ' ') + S;
}

std::string Right(int32_t V, int Width) {
  return Right(T_GRAPHE::EdInt(V), Width);
}

std::string Dashes(int Count) {
  return Count > 0 ? std::string(Count, '-') : std::string();
}

int Digits(int32_t V) {
  return static_cast<int>(T_GRAPHE::EdInt(V).size());
}

std::string KindSuffix(const T_GRAPHE& G) {
  if (!G.LIRE_SIMPLE()) return "";
  // Only simple graphs get a suffix: BIPARTI when there are Y nodes (NY > 0), otherwise SIMPLE.
  return G.LIRE_NY() > 0 ? ", BIPARTI" : ", SIMPLE";
}

// The empty line, the title line when there is a title, and the header line.
std::vector<std::string> OpeningLines(const std::string& Title, const std::string& Header) {
  std::vector<std::string> Lines{""};
  // The title line always starts with '*': a title that already starts with it is kept, and any
  // other gets "* " in front.
  if (!Title.empty()) Lines.push_back(Title[0] == '*' ? Title : "* " + Title);
  Lines.push_back(Header);
  return Lines;
}

// What a list-graph listing writes before the node lines, and the widths of those lines.
struct TGraphLayout {
  std::vector<std::string> Lines;
  bool HasNodes = false; // false for an empty graph and for one without arcs
  // Indexed from 1 up to Count, like the cost loop in LayoutGraph; a null entry is skipped, so
  // that array gets no width and no values.
  TPTArcCost W{};
  CostNb Count = 0;
  PTInverse Inv = nullptr;
  // One more than the digits of the largest node number, so a space always comes before the
  // successor.
  int NodeWidth = 0;              // of a successor
  std::array<int, 4> CostWidth{}; // of each cost array's values
  int PerLine = 0;                // items per line
};

TGraphLayout LayoutGraph(const T_GRAPHE_LISTE& G, PTArcCost W1, PTArcCost W2, PTArcCost W3,
                         PTInverse Inv, const std::string& Title, uint8_t Width,
                         const std::string& CostHeading, const char* Routine) {
  G.CheckGraph(Routine);
  TGraphLayout Lay;
  T_GRAPHE::LoadW(Lay.W, W1, W2, W3, Lay.Count);
  // The costs are read at the arcs Inv names, which must be arcs of the graph.
  if (Lay.Count > 0 && Inv != nullptr)
    for (ArcNum K = 1; K <= G.LIRE_M(); ++K)
      if ((*Inv)[K] < 1 || (*Inv)[K] > G.LIRE_M())
        G.Error(std::string(Routine) + ": Inv hors des arcs du graphe");
  Lay.Inv = Inv;
  Lay.Lines = OpeningLines(Title, "NX=" + T_GRAPHE::EdInt(G.LIRE_NX()) +
                                      ", NY=" + T_GRAPHE::EdInt(G.LIRE_NY()) +
                                      ", COSTS=" + T_GRAPHE::EdInt(Lay.Count) +
                                      ", M=" + T_GRAPHE::EdInt(G.LIRE_M()) + KindSuffix(G));
  // With no nodes or no arcs, the listing ends after one message line, and HasNodes stays false so
  // callers write no node lines.
  if (G.LIRE_NX() == 0 || G.LIRE_M() == 0) {
    Lay.Lines.push_back(G.LIRE_NX() == 0 ? "* Graphe vide!"
                                         : "* Graphe n'ayant que des sommets isoles!");
    return Lay;
  }
  Lay.HasNodes = true;
  const int L = Digits(G.GraphOrder());
  Lay.NodeWidth = L + 1;
  // Each item holds the successor plus its comma; costs add 1 for "(" and, per array, its width
  // plus 1 for the "," or ")". Example: order 57 and one cost array 3 wide gives L=2, so 4 + 1 + 4
  // = 9.
  int ItemWidth = L + 2;
  if (Lay.Count > 0) ItemWidth += 1;
  for (CostNb Q = 1; Q <= Lay.Count; ++Q)
    if (Lay.W[Q] != nullptr) {
      Lay.CostWidth[Q] = T_GRAPHE::MaxCostLen(Lay.W[Q], G.LIRE_M());
      ItemWidth += Lay.CostWidth[Q] + 1;
    }
  // The 8 is the node column written as Right(X, 6) + " :". Example: Width 80 and ItemWidth 9 give
  // 72 / 9 = 8 items, capped by the largest degree.
  Lay.PerLine = std::min<int>((Width - 8) / ItemWidth, G.MaxDegree());
  Lay.Lines.push_back(Lay.Count == 0 ? "* Noeud: Successeurs" : CostHeading);
  Lay.Lines.push_back("*------:" +
                      Dashes(std::max(Lay.Count == 0 ? 12 : 20, ItemWidth * Lay.PerLine)));
  return Lay;
}

// Successor and costs of arc K, and the comma that separates it from the next.
std::string ArcItem(const T_GRAPHE_LISTE& G, const TGraphLayout& Lay, ArcNum K, Node X,
                    bool Shortest) {
  // Shortest drops all padding, which gives the unaligned string-list form.
  std::string Item = Right(G.LIRE_SUCC(K), Shortest ? 0 : Lay.NodeWidth);
  if (Lay.Count > 0) {
    Item += "(";
    // With Inv, the costs come from arc Inv[K] instead of K; LayoutGraph has already checked that
    // every Inv[K] lies in 1..M.
    const ArcNum CostArc = Lay.Inv != nullptr ? (*Lay.Inv)[K] : K;
    for (CostNb Q = 1; Q <= Lay.Count; ++Q) {
      if (Lay.W[Q] == nullptr) continue;
      Item += Right((*Lay.W[Q])[CostArc], Shortest ? 0 : Lay.CostWidth[Q]);
      Item += Q < Lay.Count ? "," : ")";
    }
  }
  // The arcs of X run from HEAD(X) to HEAD(X+1)-1, so the last arc of X gets no comma.
  if (K + 1 < G.LIRE_HEAD(X + 1)) Item += ",";
  return Item;
}
} // namespace

void T_GRAPHE_LISTE::WriteGraph(std::ostream& F, PTArcCost W1, PTArcCost W2, PTArcCost W3,
                                PTInverse Inv, const std::string& Title, uint8_t Width,
                                int32_t PageSize) const {
  const TGraphLayout Lay = LayoutGraph(*this, W1, W2, W3, Inv, Title, Width,
                                       "* Noeud: Successeurs (Coûts)", "WriteGraph");
  for (const std::string& Line : Lay.Lines) F << Line << '\n';
  if (Lay.HasNodes) {
    // The starting count is one higher when a title line was written, and CountLine is given it
    // before every node line and every continuation line.
    int32_t Counter = Title.empty() ? 3 : 4;
    for (Node X = 1; X <= GraphOrder(); ++X) {
      // A node with no successors gets no line.
      if (Degree(X) == 0) continue;
      CountLine(Counter, PageSize);
      F << Right(X, 6) << " :";
      int Items = 0;
      for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K) {
        // A full line wraps to a continuation line that starts with ":" right-aligned in 8
        // characters, under the node column's colon.
        if (Items == Lay.PerLine) {
          F << '\n';
          CountLine(Counter, PageSize);
          F << Right(":", 8);
          Items = 0;
        }
        F << ArcItem(*this, Lay, K, X, false);
        ++Items;
      }
      F << '\n';
    }
  }
  // Pause is reached only when paging is on (PageSize > 0), even after an empty-graph message.
  if (PageSize > 0) Pause("Fin de listing. Une touche...");
}

void T_GRAPHE_LISTE::AffGraphs(TStringList& Lines, PTArcCost W1, PTArcCost W2, PTArcCost W3,
                               PTInverse Inv, const std::string& Title, uint8_t Width) const {
  const TGraphLayout Lay = LayoutGraph(*this, W1, W2, W3, Inv, Title, Width,
                                       "* Noeud: Successeurs (Couts)", "AffGraphs");
  Lines.Clear();
  for (const std::string& Line : Lay.Lines) Lines.Add(Line);
  if (!Lay.HasNodes) return;
  for (Node X = 1; X <= GraphOrder(); ++X) {
    if (Degree(X) == 0) continue;
    // All arcs of a node go into one entry with no wrapping, so Width never splits lines here.
    std::string Entry = EdInt(X) + " :";
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K)
      Entry += ArcItem(*this, Lay, K, X, true);
    Lines.Add(Entry);
  }
}

namespace {
// The matrix listing's opening lines, ending with the empty-matrix line when there is one.
std::vector<std::string> MatrixOpening(const T_GRAPHE_MATRICIEL& G, const std::string& Title,
                                       bool& HasRows) {
  std::vector<std::string> Lines = OpeningLines(
      Title, "NX=" + T_GRAPHE::EdInt(G.LIRE_NX()) + ", NY=" + T_GRAPHE::EdInt(G.LIRE_NY()) +
                 ", NOARC=" + T_GRAPHE::EdInt(G.LIRE_NOARC()) +
                 ", M=" + T_GRAPHE::EdInt(G.MatrixArcs()) + KindSuffix(G));
  // With no nodes, or nodes but no arcs, only the opening lines are produced.
  HasRows = G.LIRE_NX() != 0 && G.MatrixArcs() != 0;
  if (G.LIRE_NX() == 0)
    Lines.push_back("* Graphe vide!");
  else if (!HasRows)
    Lines.push_back("* Graphe n'ayant que des sommets isoles!");
  return Lines;
}

// Widths of the row numbers (RW) and of the values (CW), and the columns listed.
struct TMatrixColumns {
  int RW = 0, CW = 0, Cols = 0;
  bool Cut = false;
};

TMatrixColumns MatrixColumns(const T_GRAPHE_MATRICIEL& G, uint8_t Width,
                             const std::string& LimitMessage) {
  TMatrixColumns C;
  C.RW = Digits(G.LIRE_NX());
  // In a bipartite graph the columns are numbered up to GraphOrder, so the values must be at least
  // as wide as that number; after that, every value in columns 1..LastCol can widen CW.
  C.CW = G.LIRE_NY() == 0 ? C.RW : Digits(G.GraphOrder());
  for (Node I = 1; I <= G.LIRE_NX(); ++I)
    for (Node J = 1; J <= G.LastCol(); ++J) C.CW = std::max(C.CW, Digits(G.LIRE_A(I, J)));
  // This checks the length of the full row before any cut. Example: with RW=2 and CW=3, 62 columns
  // take 248 ≤ 250 characters, but 63 columns take 252 and raise the error.
  if (G.LastCol() * (C.CW + 1) > 252 - C.RW) G.Error(LimitMessage);
  // Example: Width 80, RW 2, CW 3 gives (80 - 2 - 2) / 4 = 19 columns.
  C.Cols = std::min<int>(G.LastCol(), (Width - 2 - C.RW) / (C.CW + 1));
  C.Cut = C.Cols < G.LastCol();
  // The cut notice goes to std::cout, not to the listing stream, but WriteMatrix still counts it
  // as a line.
  if (C.Cut) std::cout << "* WIDTH trop petit: lignes coupees" << '\n';
  return C;
}

// The number of listed column J as a node.
int32_t ColumnNode(const T_GRAPHE_MATRICIEL& G, int J) {
  // Bipartite columns are the Y nodes NX+1, NX+2, …; otherwise the column number is the node
  // itself.
  return G.LIRE_NY() > 0 ? G.LIRE_NX() + J : J;
}

// The heading's start, over the row numbers.
std::string ColumnCorner(const TMatrixColumns& C) {
  std::string Corner = "*";
  return Corner += Right(":", C.RW + 1);
}

std::string MatrixDashes(const TMatrixColumns& C) {
  // The dashes are RW long under the row numbers and (CW+1)·Cols−1 long under the values, so the
  // last value has no comma after it.
  return std::string(1, '*') + Dashes(C.RW) + ":" + Dashes((C.CW + 1) * C.Cols - 1);
}
} // namespace

void T_GRAPHE_MATRICIEL::WriteMatrix(std::ostream& F, const std::string& Title, uint8_t Width,
                                     int32_t PageSize) const {
  CheckGraph("WriteMatrix");
  bool HasRows = false;
  for (const std::string& Line : MatrixOpening(*this, Title, HasRows)) F << Line << '\n';
  if (HasRows) {
    const TMatrixColumns C =
        MatrixColumns(*this, Width, "WriteMatrix: lignes de matrice de + de 254 caracteres");
    F << ColumnCorner(C);
    // The column numbers are right-aligned to CW and joined by commas, matching the row lines
    // below.
    for (int J = 1; J <= C.Cols; ++J) F << (J > 1 ? "," : "") << Right(ColumnNode(*this, J), C.CW);
    F << '\n' << MatrixDashes(C) << '\n';
    int32_t Counter = 3 + (Title.empty() ? 0 : 1) + (C.Cut ? 1 : 0);
    for (Node I = 1; I <= LIRE_NX(); ++I) {
      CountLine(Counter, PageSize);
      F << Right(I, C.RW) << " :";
      for (int J = 1; J <= C.Cols; ++J)
        F << (J > 1 ? "," : "") << Right(LIRE_A(I, static_cast<Node>(J)), C.CW);
      F << '\n';
    }
  }
  if (PageSize > 0) Pause("Fin de listing. Click pour continuer...");
}

void T_GRAPHE_MATRICIEL::AffMatrixs(TStringList& Lines, const std::string& Title,
                                    uint8_t Width) const {
  CheckGraph("AffMatrixs");
  Lines.Clear();
  bool HasRows = false;
  for (const std::string& Line : MatrixOpening(*this, Title, HasRows)) Lines.Add(Line);
  if (!HasRows) return;
  // The cut notice is also printed to std::cout here, while Lines itself gets no line for it.
  const TMatrixColumns C =
      MatrixColumns(*this, Width, "WriteMatrix: lignes de matrice de + de 254 caractdres");
  Lines.Add(ColumnCorner(C));
  std::string Columns;
  // Unlike the stream form, the column numbers go on their own line after the corner, unpadded and
  // separated by ", ".
  for (int J = 1; J <= C.Cols; ++J) Columns += (J > 1 ? ", " : "") + EdInt(ColumnNode(*this, J));
  Lines.Add(Columns);
  Lines.Add(MatrixDashes(C));
  for (Node I = 1; I <= LIRE_NX(); ++I) {
    std::string Row = EdInt(I) + " : ";
    for (int J = 1; J <= C.Cols; ++J)
      Row.append(J > 1 ? " " : "").append(EdInt(LIRE_A(I, static_cast<Node>(J))));
    Lines.Add(Row);
  }
}

} // namespace pardel
