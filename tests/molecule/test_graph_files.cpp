/*
 * Tests reading graphs from adjacency-list and matrix text files, the text a refusal shows, and
 * that what the writers produce reads back as the same graph. Each case writes its text through
 * TScratchDir::Write, which returns the path. It then calls ReadGraph or ReadMatrix and compares
 * lists, flags, costs or the error text. Shown turns a read into a string: either the whole
 * refusal text or "no exception". After every read, whether it succeeds or fails, the tests check
 * that GraphFile is closed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"
#include "ufileerror.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// What a reader's refusal shows a user: the library's text, the file and, where the text does
// not give it, the line; "no exception" when it reads.
std::string Shown(const std::function<void()>& Read) {
  // Only EFileError is caught here; any other exception reaches gtest and fails the test instead
  // of becoming a compared string.
  try {
    Read();
  } catch (const EFileError& E) {
    // A matching text is not enough: the file error must also carry one of the two library
    // exception types.
    EXPECT_TRUE(CarriesError<E_EXCEPTION_U_GRAPHES>(E) || CarriesError<E_EXCEPTION_HASHING>(E))
        << E.what();
    // The whole shown text is returned, so callers compare unit, message, file and line at once.
    return ErrorText(E);
  }
  // Callers compare against this exact string, for example the matrix case "NX=1\n0,\n" whose
  // expected Message is empty.
  return "no exception";
}

// Used to build long lines. For example, "1:" + Repeat("2 , ", 126) is 254 characters once blanks
// are dropped: "1:" plus 126 times "2,".
std::string Repeat(const std::string& S, int N) {
  std::string R;
  for (int I = 0; I < N; ++I) R += S;
  return R;
}

// One adjacency-list case. An empty Costs1 means ReadGraph gets nullptr for its first cost array.
struct TListCase {
  std::string Name;
  std::string Text;
  TLists Lists;                     // sorted per node when Sorted
  std::vector<int32_t> Costs1 = {}; // cost array 1 over 1..M, when given
  bool Simple = false;
  bool Sorted = false; // symmetrised graphs: compare each node's set of heads
};

} // namespace

TEST(GraphFiles, AdjacencyListsRead) {
  // The long-line case reads at 254 characters, while AdjacencyListErrors refuses "1:" plus 127
  // times "2," (256 characters). The "first side only" case gives only nodes 1 and 2, and the
  // reader fills nodes 3 and 4 as {1} and {1, 2}.
  const TListCase Cases[] = {
      {"costs", "NX=3,COSTS=1\n1:2(5),3(7)\n3:1(2)\n", {{2, 3}, {}, {1}}, {5, 7, 2}},
      {"keywords anywhere", "nx = 5 , simple\n", {{}, {}, {}, {}, {}}, {}, true},
      {"a blank last line", "NX=3\n\n", {{}, {}, {}}}, // was taken for a list without head
      {"continuation, signs", "NX=4\n1:2,+3\n4\n", {{2, 3, 4}, {}, {}, {}}},
      {"comments, blanks, empty head",
       "* a graph\n\nNX=4, M=3\n* heads\n1 : 2 , 3\n\n3:\n4:1\n",
       {{2, 3}, {}, {}, {1}}},
      {"blanks inside numbers", "NX=12\n1 2:1\n",
       [] {
         // "1 2:1" with its blank dropped is node 12 with head 1. Lists are zero-based, so node 12
         // is index 11.
         TLists L(12);
         L[11] = {1};
         return L;
       }()},
      {"first side only", "NX=2,NY=2\n1:3,4\n2:4\n", {{3, 4}, {4}, {1}, {1, 2}}, {}, true, true},
      {"both sides", "NX=1,NY=2\n1:2,3\n2:1\n3:1\n", {{2, 3}, {1}, {1}}, {}, true},
      {"simple with costs", "NX=2,SIMPLE,COSTS=1\n1:2(-4)\n2:1(-4)", {{2}, {1}}, {-4, -4}, true},
      {"CR LF line ends",
       "NX=3,COSTS=1\r\n1:2(5),3(7)\r\n\r\n3:1(2)\r\n",
       {{2, 3}, {}, {1}},
       {5, 7, 2}},
      {"CR line ends", "NX=3,COSTS=1\r1:2(5),3(7)\r3:1(2)", {{2, 3}, {}, {1}}, {5, 7, 2}},
      {"254 characters once blanks are gone",
       "NX=2\n1:" + Repeat("2 , ", 126) + "\n",
       {std::vector<Node>(126, 2), {}}},
  };
  // Every case rewrites the same "g.gra", so each read sees only its own case's text.
  TScratchDir Dir;
  for (const TListCase& C : Cases) {
    const TLists& Expected = C.Lists;
    // A fresh graph and cost array per case, so nothing read earlier can make a case pass.
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    auto W1 = std::make_unique<TArcCost>();
    const std::string Path = Dir.Write("g.gra", C.Text);
    G->ReadGraph(Path, C.Costs1.empty() ? nullptr : W1.get(), nullptr, nullptr);
    EXPECT_EQ(C.Sorted ? SortedLists(ListsOf(*G)) : ListsOf(*G), Expected) << C.Name;
    EXPECT_EQ(G->LIRE_SIMPLE(), C.Simple) << C.Name;
    // The head entry after the last node closes the last list at M + 1. In the "costs" case M = 3,
    // so LIRE_HEAD(4) must be 4.
    EXPECT_EQ(G->LIRE_HEAD(G->GraphOrder() + 1), G->LIRE_M() + 1) << C.Name;
    if (!C.Costs1.empty()) {
      // CostsOf takes entries 1..M, so only the costs of read arcs are compared.
      EXPECT_EQ(CostsOf(*W1, G->LIRE_M()), C.Costs1) << C.Name;
    }
  }
}

// With COSTS=3 and nullptr as the first array, the first values are dropped. W2 gets the second
// values and W3 the third.
TEST(GraphFiles, SeveralCostsGoToTheArraysGiven) {
  TScratchDir Dir;
  const std::string Path = Dir.Write("c.GRA", "NX=2,COSTS=3\n1:2(1,2,3),1(4,5,6)\n");
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  auto W2 = std::make_unique<TArcCost>();
  auto W3 = std::make_unique<TArcCost>();
  (*W3)[3] = 99;
  // Entry 3 of W3 lies past M = 2 and must still hold 99 afterwards, which shows the reader writes
  // only 1..M.
  G->ReadGraph(Path, nullptr, W2.get(), W3.get());
  // Heads keep their file order, and the loop 1 -> 1 is kept.
  EXPECT_EQ(ListsOf(*G), (TLists{{2, 1}, {}}));
  EXPECT_EQ(CostsOf(*W2, 2), (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(CostsOf(*W3, 3), (std::vector<int32_t>{3, 6, 99}));
}

TEST(GraphFiles, NamesAreOpenedAsGiven) {
  TScratchDir Dir;
  Dir.Write("my graph.GRA", "NX=2\n1:2\n");
  Dir.Write("low.gra", "NX=1\n");
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  // "my graph" has no extension, so this opens "my graph.GRA" and finds its one arc.
  G->ReadGraph(Dir.Path("my graph"), nullptr, nullptr, nullptr);
  EXPECT_EQ(G->LIRE_M(), 1);
  // A name that has an extension, even a lowercase one, is opened as given.
  G->ReadGraph(Dir.Path("low.gra"), nullptr, nullptr, nullptr);
  EXPECT_EQ(G->LIRE_NX(), 1);
  // A dot in a folder's name is no extension: the file's own name still gets the default one.
  std::filesystem::create_directory(Dir.Path("v1.2"));
  Dir.Write("v1.2/three.GRA", "NX=3\n");
  // The default extension is added to "three" even though the folder name holds a dot.
  G->ReadGraph(Dir.Path("v1.2/three"), nullptr, nullptr, nullptr);
  EXPECT_EQ(G->LIRE_NX(), 3);
  EXPECT_FALSE(G->GraphFile.is_open());
  // Messages show the normalised name, with the default extension when there is none.
  const struct {
    std::string Name, Shown;
  } Missing[] = {{"my graph", "MYGRAPH.GRA"}, {"data.txt", "DATA.TXT"}};
  for (const auto& M : Missing)
    EXPECT_EQ(Raised([&] { G->ReadGraph(M.Name, nullptr, nullptr, nullptr); }),
              GraphError("Lecture de graphe: fichier " + M.Shown + " non trouve ou vide"));
  // An empty file gets the same refusal as a missing one.
  const std::string Empty = Dir.Write("empty.mat", "");
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  std::string Shown = Empty;
  // The expected name comes from Normalize applied to the full path, so the test does not
  // hard-code how paths are changed.
  T_GRAPHE::Normalize(Shown);
  EXPECT_EQ(Raised([&] { A->ReadMatrix(Empty); }),
            GraphError("Lecture de graphe: fichier " + Shown + " non trouve ou vide"));
}

// Each refusal names the file, and its line once: in the library's text or after it. A fault of
// the whole graph (not simple) has no line.
TEST(GraphFiles, AdjacencyListErrors) {
  const struct {
    std::string Text;
    std::string Message;
    int Line;          // shown after the text; 0: the text gives it, or there is none
    int Requested = 0; // cost arrays passed
  } Cases[] = {
      {"NY=3\n", "Lecture de graphe: NX manquant", 1},
      {"* c\n\nNX=0,NY=3\n", "Lecture de graphe: mauvais NY", 3},
      {"NX=600,NY=400\n", "Lecture de graphe: NX+NY trop grand", 1},
      {"NX=1000\n", "Lecture de graphe: nombre invalide ligne 1", 0},
      {"* c\nNX=\n", "Lecture de graphe: entier attendu ligne 2", 0},
      {"NX=3,COSTS=4\n", "Lecture de graphe: nombre invalide ligne 1", 0},
      {"NX=3,NOARC=x\n", "Lecture de graphe: caractère illégal ligne 1", 0},
      {"* c\nNX=3,COSTS=1\n", "ReadGraph: trop de couts demandes par rapport a NCOSTS", 2, 2},
      {"NX=3\n3:1\n* c\n2:1\n", "ReadGraph: tete de liste non triee ligne 4", 0},
      {"NX=3\n1,2\n", "ReadGraph: tete de liste manquante ligne 2", 0},
      {"NX=3\n:2\n", "ReadGraph: tete de liste manquante ligne 2", 0},
      {"NX=3,COSTS=2\n1:2(5)\n", "Lecture de graphe: caractère illégal ligne 2", 0},
      {"NX=3\n1:2(5)\n", "ReadGraph: couts non annonces ligne 2", 0},
      {"NX=3,COSTS=1\n1:2(5),3\n", "ReadGraph: couts annonces non trouves ligne 2", 0},
      {"NX=3,COSTS=1\n1:2(5\n", "ReadGraph: \")\" attendu ligne 2", 0},
      {"NX=3\n1:4\n", "Lecture de graphe: nombre invalide ligne 2", 0},
      {"NX=3\n1:1-2\n", "Lecture de graphe: nombre invalide ligne 2", 0},
      {"NX=3\n1:99999999999\n", "Lecture de graphe: nombre invalide ligne 2", 0},
      {"NX=3\n1:-\n", "Lecture de graphe: nombre invalide ligne 2", 0},
      {"NX=3\n1:2;3\n", "Lecture de graphe: caractère illégal ligne 2", 0},
      {"NX=2,NY=2\n1:2\n", "ReadGraph: graphe non biparti ligne 2", 0},
      {"NX=2,NY=2\n1:3\n3:4\n", "ReadGraph: graphe non biparti ligne 3", 0},
      {"NX=3,SIMPLE\n1:2\n", "ReadGraph: graphe non simple", 0},
      {"NX=3,SIMPLE\n1:2,2\n2:1,1\n", "GraphIsSimple: arcs multiples detectes", 0},
      {"NX=3\n" + Repeat("*\n", 8) + "1:" + Repeat("2,", 127) + "\n",
       "Lecture de graphe:ligne trop longue", 10},
  };
  // W is shared by all cases; its contents are never checked.
  TScratchDir Dir;
  auto W = std::make_unique<TArcCost>();
  for (const auto& C : Cases) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    const std::string Path = Dir.Write("e.gra", C.Text);
    // ", line N" is added only where the library's text does not already give the line.
    const std::string Where = C.Line > 0 ? ", line " + std::to_string(C.Line) : "";
    EXPECT_EQ(Shown([&] {
                // Requested 1 passes W as the first array only; Requested 2 passes it as the first
                // and second.
                G->ReadGraph(Path, C.Requested > 0 ? W.get() : nullptr,
                             C.Requested > 1 ? W.get() : nullptr, nullptr);
              }),
              "Unite: U_GRAPHES, Message : " + C.Message + "\nFile: " + Path + Where)
        << C.Text;
    // The file must be closed after every refusal, whatever the step that refused.
    EXPECT_FALSE(G->GraphFile.is_open());
  }
}

TEST(GraphFiles, ArcCapacityOfTheReader) {
  // 999 nodes of 100 arcs each fill the 99 900 arcs; one more arc is refused.
  std::string Text = "NX=999\n";
  for (int X = 1; X <= 999; ++X) {
    Text += std::to_string(X) + ":";
    // The list breaks after head 50, so heads 51..100 sit on a continuation line without a head.
    for (int Y = 1; Y <= 100; ++Y) Text += std::to_string(Y) + (Y == 50 ? "\n" : ",");
    // Replaces the comma after head 100 with the end of the line.
    Text.back() = '\n';
  }
  TScratchDir Dir;
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  G->ReadGraph(Dir.Write("full.gra", Text), nullptr, nullptr, nullptr);
  EXPECT_EQ(G->LIRE_M(), GraphMaxArcs);
  EXPECT_EQ(G->LIRE_HEAD(1000), GraphMaxArcs + 1);
  const std::string Over = Dir.Write("over.gra", Text + "1\n");
  EXPECT_EQ(Shown([&] { G->ReadGraph(Over, nullptr, nullptr, nullptr); }),
            "Unite: U_GRAPHES, Message : ReadGraph: trop d'arcs ligne 2000\nFile: " + Over);
}

TEST(GraphFiles, MatricesRead) {
  TScratchDir Dir;
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  // The SIMPLE matrix must be symmetric, and NOARC=0 marks the cells without an arc.
  A->ReadMatrix(Dir.Write("m.MAT", "NX=2,SIMPLE,NOARC=0\n0,5\n5,0\n"));
  EXPECT_TRUE(A->LIRE_SIMPLE());
  EXPECT_EQ(A->LIRE_NOARC(), 0);
  EXPECT_EQ(A->LIRE_A(1, 2), 5);
  EXPECT_EQ(A->LIRE_A(2, 1), 5);

  // Row labels, comments and blank lines between and after the rows, a "," after the last
  // value; bipartite columns 1..NY.
  Dir.Write("b.MAT", "NX=2,NY=3,NOARC=-1,COSTS=3\n1:1,2,3\n*\n\n2:-1,-1,4,\n* end\n\n");
  // "b" has no extension, so the default one opens "b.MAT".
  A->ReadMatrix(Dir.Path("b"));
  EXPECT_TRUE(A->LIRE_SIMPLE());
  EXPECT_EQ(A->LIRE_NOARC(), -1);
  // For a bipartite matrix the columns run to NY, here 3.
  EXPECT_EQ(A->LastCol(), 3);
  // Cells other than NOARC = -1: row 1 has 1, 2, 3 and row 2 has only 4, which makes 4 arcs.
  EXPECT_EQ(A->MatrixArcs(), 4);
  EXPECT_EQ(A->LIRE_A(2, 3), 4);
}

// Each refusal names the file, and its line once: in the library's text or after it.
TEST(GraphFiles, MatrixErrorsAtTheirLine) {
  const struct {
    std::string Text;
    std::string Message;
    int Line; // shown after the text; 0: the text gives it
  } Cases[] = {
      {"NX=1000\n", "Lecture de graphe: nombre invalide ligne 1", 0},
      {"NX=2,SIMPLE,NOARC=0\n0,5\n4,0\n", "ReadMatrix: asymetrie en i=2,j=1", 3},
      {"NX=2,SIMPLE,NOARC=0\n2:0,5\n5,0\n", "ReadMatrix: indice ligne invalide,ligne fichier:2", 0},
      {"NX=2,SIMPLE\n1,5\n5,0\n", "ReadMatrix: boucle dans graphe simple, i=1", 2},
      // Rows missing: named at the file's last line, never past it.
      {"NX=3\n1,2,3\n", "ReadMatrix: matrice incomplete", 2},
      {"\n* title\nNX=3\n", "ReadMatrix: matrice incomplete", 3},
      {"NX=2\n1,2\n* end\n", "ReadMatrix: matrice incomplete", 3},
      {"NX=2\n1,2\n\n", "ReadMatrix: matrice incomplete", 3},
      // "M=0" stands for rows of no arcs only where no row follows.
      {"NX=2,M=0\n1,2\n", "ReadMatrix: matrice incomplete", 2},
      {"NX=2\n1,2\n3\n", "Lecture de graphe: entier attendu ligne 3", 0},
      {"NX=2\n1,2\n3,32768\n", "Lecture de graphe: nombre invalide ligne 3", 0},
      {"NX=2\n1,2\n3;4\n", "Lecture de graphe: caractère illégal ligne 3", 0},
      // A first field that is not a label alone.
      {"NX=2\n1,2:0,5\n3,4\n", "ReadMatrix: indice ligne invalide,ligne fichier:2", 0},
      {"NX=2\n* c\n1:0,5\n2,3:4\n", "ReadMatrix: indice ligne invalide,ligne fichier:4", 0},
      {"NX=2\n:0,5\n3,4\n", "Lecture de graphe: caractère illégal ligne 2", 0},
      // An empty row: a label alone.
      {"NX=2\n1:\n3,4\n", "Lecture de graphe: entier attendu ligne 2", 0},
      // Rows longer than LastCol.
      {"NX=2\n1,2,3\n4,5\n", "ReadMatrix: valeurs en trop,ligne fichier:2", 0},
      {"NX=2,NY=3,NOARC=-1\n1:1,2,3\n2:-1,-1,4,99\n", "ReadMatrix: valeurs en trop,ligne fichier:3",
       0},
      {"NX=1\n0,\n", "", 0},
      {"NX=1\n0,,\n", "ReadMatrix: valeurs en trop,ligne fichier:2", 0},
      // Rows after row NX.
      {"NX=2\n1,2\n3,4\n5,6\n", "ReadMatrix: lignes en trop,ligne fichier:4", 0},
      {"NX=1\n0\n* end\n\n7", "ReadMatrix: lignes en trop,ligne fichier:5", 0},
      {"NX=0\n1\n", "ReadMatrix: lignes en trop,ligne fichier:2", 0},
  };
  TScratchDir Dir;
  for (const auto& C : Cases) {
    auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
    const std::string Path = Dir.Write("e.mat", C.Text);
    const std::string Where = C.Line > 0 ? ", line " + std::to_string(C.Line) : "";
    // An empty Message marks a text that must read without refusal.
    EXPECT_EQ(Shown([&] { A->ReadMatrix(Path); }),
              C.Message.empty()
                  ? "no exception"
                  : "Unite: U_GRAPHES, Message : " + C.Message + "\nFile: " + Path + Where)
        << C.Text;
    // The file must be closed after every refusal.
    EXPECT_FALSE(A->GraphFile.is_open());
  }
}

// What each writer lists reads back as the same graph: the empty graph, one of nodes without
// arcs (listed without rows), and graphs with costs, simple and bipartite.
TEST(GraphFiles, WhatTheWritersListReadsBack) {
  const struct {
    const char* Name;
    TLists Lists;
    Node NY;
    bool Simple;
    std::vector<int32_t> Costs; // over 1..M, empty for none
  } Cases[] = {
      {"empty graph", {}, 0, false, {}},
      {"empty simple graph", {}, 0, true, {}},
      {"one node without arcs", {{}}, 0, false, {}},
      {"three nodes without arcs", {{}, {}, {}}, 0, true, {}},
      {"bipartite without arcs", {{}, {}, {}}, 1, true, {}},
      {"directed with costs", {{2, 3}, {}, {1}}, 0, false, {5, -7, 2}},
      {"simple", {{2}, {1, 3}, {2}}, 0, true, {4, 4, 9, 9}},
      {"bipartite", {{3}, {3}, {1, 2}}, 1, true, {}},
  };
  TScratchDir Dir;
  TPromptRecorder Quiet;
  for (const auto& C : Cases) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    BuildGraph(*G, C.Lists, C.NY);
    G->ECRIRE_SIMPLE(C.Simple);
    // W is null for cases without costs, so no cost array is written and none is read back.
    const std::unique_ptr<TArcCost> W = C.Costs.empty() ? nullptr : ArcCosts(C.Costs);
    // Each graph is written twice: once with an empty title and once with a non-empty one.
    for (const char* Title : {"", "a title"}) {
      const std::string What = std::string(C.Name) + ", title \"" + Title + "\"";
      std::ostringstream Listed;
      // Both the stream writer and the TStringList writer must produce text that ReadGraph reads
      // back as this graph.
      G->WriteGraph(Listed, W.get(), nullptr, nullptr, nullptr, Title, 80, 0);
      TStringList Lines;
      G->AffGraphs(Lines, W.get(), nullptr, nullptr, nullptr, Title, 80);
      for (const std::string& Text : {Listed.str(), Lines.Text()}) {
        auto H = std::make_unique<T_GRAPHE_LISTE>();
        auto V = std::make_unique<TArcCost>();
        EXPECT_EQ(Shown([&] {
                    // V is passed only when W exists, so read costs are compared only where costs
                    // were written.
                    H->ReadGraph(Dir.Write("w.gra", Text), W ? V.get() : nullptr, nullptr, nullptr);
                  }),
                  "no exception")
            << What << "\n"
            << Text;
        EXPECT_EQ(ListsOf(*H), C.Lists) << What;
        EXPECT_EQ(H->LIRE_NY(), C.NY) << What;
        EXPECT_EQ(H->LIRE_SIMPLE(), C.Simple) << What;
        if (W) {
          EXPECT_EQ(CostsOf(*V, H->LIRE_M()), C.Costs) << What;
        }
      }
      for (const int32_t NoArc : {0, -1}) {
        // The graph is unpacked with two different NoArc values, and each matrix must read back
        // with its own NOARC.
        const PTR_T_GRAPHE_MATRICIEL M = G->UnPack(NoArc, W.get());
        // The flag is set explicitly, so the written header carries the case's flag whatever
        // UnPack leaves.
        M->ECRIRE_SIMPLE(C.Simple);
        std::ostringstream Matrix;
        M->WriteMatrix(Matrix, Title, 80, 0);
        auto N = std::make_unique<T_GRAPHE_MATRICIEL>();
        // For a graph with nodes, cell 1,1 must come back as M's value, so a read that kept this
        // 77 fails. With NX = 0 the loop below checks no cell.
        N->ECRIRE_A(1, 1, 77); // from an earlier read
        EXPECT_EQ(Shown([&] { N->ReadMatrix(Dir.Write("w.mat", Matrix.str())); }), "no exception")
            << What << "\n"
            << Matrix.str();
        EXPECT_EQ(N->LIRE_NX(), M->LIRE_NX()) << What;
        EXPECT_EQ(N->LIRE_NY(), C.NY) << What;
        EXPECT_EQ(N->LIRE_SIMPLE(), C.Simple) << What;
        EXPECT_EQ(N->LIRE_NOARC(), NoArc) << What;
        // Columns run to LastCol, which is NY for the bipartite cases.
        for (Node I = 1; I <= M->LIRE_NX(); ++I)
          for (Node J = 1; J <= M->LastCol(); ++J)
            EXPECT_EQ(N->LIRE_A(I, J), M->LIRE_A(I, J)) << What << " " << I << "," << J;
      }
    }
  }
}
