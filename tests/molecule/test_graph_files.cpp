#include <gtest/gtest.h>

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

std::string Repeat(const std::string& S, int N) {
  std::string R;
  for (int I = 0; I < N; ++I) R += S;
  return R;
}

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
  const TListCase Cases[] = {
      {"costs", "NX=3,COSTS=1\n1:2(5),3(7)\n3:1(2)\n", {{2, 3}, {}, {1}}, {5, 7, 2}},
      {"keywords anywhere", "nx = 5 , simple\n", {{}, {}, {}, {}, {}}, {}, true},
      {"continuation, signs", "NX=4\n1:2,+3\n4\n", {{2, 3, 4}, {}, {}, {}}},
      {"comments, blanks, empty head",
       "* a graph\n\nNX=4, M=3\n* heads\n1 : 2 , 3\n\n3:\n4:1\n",
       {{2, 3}, {}, {}, {1}}},
      {"blanks inside numbers", "NX=12\n1 2:1\n",
       [] {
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
  TScratchDir Dir;
  for (const TListCase& C : Cases) {
    const TLists& Expected = C.Lists;
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    auto W1 = std::make_unique<TArcCost>();
    const std::string Path = Dir.Write("g.gra", C.Text);
    G->ReadGraph(Path, C.Costs1.empty() ? nullptr : W1.get(), nullptr, nullptr);
    EXPECT_EQ(C.Sorted ? SortedLists(ListsOf(*G)) : ListsOf(*G), Expected) << C.Name;
    EXPECT_EQ(G->LIRE_SIMPLE(), C.Simple) << C.Name;
    EXPECT_EQ(G->LIRE_HEAD(G->GraphOrder() + 1), G->LIRE_M() + 1) << C.Name;
    if (!C.Costs1.empty()) {
      EXPECT_EQ(CostsOf(*W1, G->LIRE_M()), C.Costs1) << C.Name;
    }
  }
}

TEST(GraphFiles, SeveralCostsGoToTheArraysGiven) {
  TScratchDir Dir;
  const std::string Path = Dir.Write("c.GRA", "NX=2,COSTS=3\n1:2(1,2,3),1(4,5,6)\n");
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  auto W2 = std::make_unique<TArcCost>();
  auto W3 = std::make_unique<TArcCost>();
  (*W3)[3] = 99;
  G->ReadGraph(Path, nullptr, W2.get(), W3.get());
  EXPECT_EQ(ListsOf(*G), (TLists{{2, 1}, {}}));
  EXPECT_EQ(CostsOf(*W2, 2), (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(CostsOf(*W3, 3), (std::vector<int32_t>{3, 6, 99}));
}

TEST(GraphFiles, NamesAreOpenedAsGiven) {
  TScratchDir Dir;
  Dir.Write("my graph.GRA", "NX=2\n1:2\n");
  Dir.Write("low.gra", "NX=1\n");
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  G->ReadGraph(Dir.Path("my graph"), nullptr, nullptr, nullptr);
  EXPECT_EQ(G->LIRE_M(), 1);
  G->ReadGraph(Dir.Path("low.gra"), nullptr, nullptr, nullptr);
  EXPECT_EQ(G->LIRE_NX(), 1);
  EXPECT_FALSE(G->GraphFile.is_open());
  // Messages show the normalised name, with the default extension when there is none.
  const struct {
    std::string Name, Shown;
  } Missing[] = {{"my graph", "MYGRAPH.GRA"}, {"data.txt", "DATA.TXT"}};
  for (const auto& M : Missing)
    EXPECT_EQ(Raised([&] { G->ReadGraph(M.Name, nullptr, nullptr, nullptr); }),
              GraphError("Lecture de graphe: fichier " + M.Shown + " non trouve ou vide"));
  const std::string Empty = Dir.Write("empty.mat", "");
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  std::string Shown = Empty;
  T_GRAPHE::Normalize(Shown);
  EXPECT_EQ(Raised([&] { A->ReadMatrix(Empty); }),
            GraphError("Lecture de graphe: fichier " + Shown + " non trouve ou vide"));
}

TEST(GraphFiles, AdjacencyListErrors) {
  const struct {
    std::string Text;
    std::string Message;
    int Requested = 0; // cost arrays passed
  } Cases[] = {
      {"NY=3\n", "Lecture de graphe: NX manquant"},
      {"NX=0,NY=3\n", "Lecture de graphe: mauvais NY"},
      {"NX=600,NY=400\n", "Lecture de graphe: NX+NY trop grand"},
      {"NX=1000\n", "Lecture de graphe: nombre invalide ligne 1"},
      {"* c\nNX=\n", "Lecture de graphe: entier attendu ligne 2"},
      {"NX=3,COSTS=4\n", "Lecture de graphe: nombre invalide ligne 1"},
      {"NX=3,NOARC=x\n", "Lecture de graphe: caractère illégal ligne 1"},
      {"NX=3,COSTS=1\n", "ReadGraph: trop de couts demandes par rapport a NCOSTS", 2},
      {"NX=3\n3:1\n* c\n2:1\n", "ReadGraph: tete de liste non triee ligne 4"},
      {"NX=3\n1,2\n", "ReadGraph: tete de liste manquante ligne 2"},
      {"NX=3\n:2\n", "ReadGraph: tete de liste manquante ligne 2"},
      {"NX=3,COSTS=2\n1:2(5)\n", "Lecture de graphe: caractère illégal ligne 2"},
      {"NX=3\n1:2(5)\n", "ReadGraph: couts non annonces ligne 2"},
      {"NX=3,COSTS=1\n1:2(5),3\n", "ReadGraph: couts annonces non trouves ligne 2"},
      {"NX=3,COSTS=1\n1:2(5\n", "ReadGraph: \")\" attendu ligne 2"},
      {"NX=3\n1:4\n", "Lecture de graphe: nombre invalide ligne 2"},
      {"NX=3\n1:1-2\n", "Lecture de graphe: nombre invalide ligne 2"},
      {"NX=3\n1:99999999999\n", "Lecture de graphe: nombre invalide ligne 2"},
      {"NX=3\n1:-\n", "Lecture de graphe: nombre invalide ligne 2"},
      {"NX=3\n1:2;3\n", "Lecture de graphe: caractère illégal ligne 2"},
      {"NX=2,NY=2\n1:2\n", "ReadGraph: graphe non biparti ligne 2"},
      {"NX=2,NY=2\n1:3\n3:4\n", "ReadGraph: graphe non biparti ligne 3"},
      {"NX=3,SIMPLE\n1:2\n", "ReadGraph: graphe non simple"},
      {"NX=3,SIMPLE\n1:2,2\n2:1,1\n", "GraphIsSimple: arcs multiples detectes"},
      {"NX=3\n" + Repeat("*\n", 8) + "1:" + Repeat("2,", 127) + "\n",
       "Lecture de graphe:ligne trop longue"},
  };
  TScratchDir Dir;
  auto W = std::make_unique<TArcCost>();
  for (const auto& C : Cases) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    const std::string Path = Dir.Write("e.gra", C.Text);
    EXPECT_EQ(Raised([&] {
                G->ReadGraph(Path, C.Requested > 0 ? W.get() : nullptr,
                             C.Requested > 1 ? W.get() : nullptr, nullptr);
              }),
              GraphError(C.Message))
        << C.Text;
    EXPECT_FALSE(G->GraphFile.is_open());
  }
}

TEST(GraphFiles, ArcCapacityOfTheReader) {
  // 999 nodes of 100 arcs each fill the 99 900 arcs; one more arc is refused.
  std::string Text = "NX=999\n";
  for (int X = 1; X <= 999; ++X) {
    Text += std::to_string(X) + ":";
    for (int Y = 1; Y <= 100; ++Y) Text += std::to_string(Y) + (Y == 50 ? "\n" : ",");
    Text.back() = '\n';
  }
  TScratchDir Dir;
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  G->ReadGraph(Dir.Write("full.gra", Text), nullptr, nullptr, nullptr);
  EXPECT_EQ(G->LIRE_M(), GraphMaxArcs);
  EXPECT_EQ(G->LIRE_HEAD(1000), GraphMaxArcs + 1);
  EXPECT_EQ(
      Raised([&] { G->ReadGraph(Dir.Write("over.gra", Text + "1\n"), nullptr, nullptr, nullptr); }),
      GraphError("ReadGraph: trop d'arcs ligne 2000"));
}

TEST(GraphFiles, MatricesRead) {
  TScratchDir Dir;
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  A->ReadMatrix(Dir.Write("m.MAT", "NX=2,SIMPLE,NOARC=0\n0,5\n5,0\n"));
  EXPECT_TRUE(A->LIRE_SIMPLE());
  EXPECT_EQ(A->LIRE_NOARC(), 0);
  EXPECT_EQ(A->LIRE_A(1, 2), 5);
  EXPECT_EQ(A->LIRE_A(2, 1), 5);

  // Row labels, comments and blank lines between and after the rows, a "," after the last
  // value; bipartite columns 1..NY.
  Dir.Write("b.MAT", "NX=2,NY=3,NOARC=-1,COSTS=3\n1:1,2,3\n*\n\n2:-1,-1,4,\n* end\n\n");
  A->ReadMatrix(Dir.Path("b"));
  EXPECT_TRUE(A->LIRE_SIMPLE());
  EXPECT_EQ(A->LIRE_NOARC(), -1);
  EXPECT_EQ(A->LastCol(), 3);
  EXPECT_EQ(A->MatrixArcs(), 4);
  EXPECT_EQ(A->LIRE_A(2, 3), 4);
}

TEST(GraphFiles, MatrixErrorsAtTheirLine) {
  const struct {
    std::string Text;
    std::string Message;
    int Line;
  } Cases[] = {
      {"NX=1000\n", "Lecture de graphe: nombre invalide ligne 1", 1},
      {"NX=2,SIMPLE,NOARC=0\n0,5\n4,0\n", "ReadMatrix: asymetrie en i=2,j=1", 3},
      {"NX=2,SIMPLE,NOARC=0\n2:0,5\n5,0\n", "ReadMatrix: indice ligne invalide,ligne fichier:2", 2},
      {"NX=2,SIMPLE\n1,5\n5,0\n", "ReadMatrix: boucle dans graphe simple, i=1", 2},
      {"NX=3\n1,2,3\n", "ReadMatrix: matrice incomplete", 2},
      {"NX=2\n1,2\n3\n", "Lecture de graphe: entier attendu ligne 3", 3},
      {"NX=2\n1,2\n3,32768\n", "Lecture de graphe: nombre invalide ligne 3", 3},
      {"NX=2\n1,2\n3;4\n", "Lecture de graphe: caractère illégal ligne 3", 3},
      // A first field that is not a label alone.
      {"NX=2\n1,2:0,5\n3,4\n", "ReadMatrix: indice ligne invalide,ligne fichier:2", 2},
      {"NX=2\n* c\n1:0,5\n2,3:4\n", "ReadMatrix: indice ligne invalide,ligne fichier:4", 4},
      {"NX=2\n:0,5\n3,4\n", "Lecture de graphe: caractère illégal ligne 2", 2},
      // Empty rows: a label alone, a blank line where the last row is due.
      {"NX=2\n1:\n3,4\n", "Lecture de graphe: entier attendu ligne 2", 2},
      {"NX=2\n1,2\n\n", "Lecture de graphe: entier attendu ligne 3", 3},
      // Rows longer than LastCol.
      {"NX=2\n1,2,3\n4,5\n", "ReadMatrix: valeurs en trop,ligne fichier:2", 2},
      {"NX=2,NY=3,NOARC=-1\n1:1,2,3\n2:-1,-1,4,99\n", "ReadMatrix: valeurs en trop,ligne fichier:3",
       3},
      {"NX=1\n0,\n", "no exception", 0},
      {"NX=1\n0,,\n", "ReadMatrix: valeurs en trop,ligne fichier:2", 2},
      // Rows after row NX.
      {"NX=2\n1,2\n3,4\n5,6\n", "ReadMatrix: lignes en trop,ligne fichier:4", 4},
      {"NX=1\n0\n* end\n\n7", "ReadMatrix: lignes en trop,ligne fichier:5", 5},
      {"NX=0\n1\n", "ReadMatrix: lignes en trop,ligne fichier:2", 2},
  };
  TScratchDir Dir;
  for (const auto& C : Cases) {
    auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
    const std::string Path = Dir.Write("e.mat", C.Text);
    std::string Message = "no exception";
    int Line = 0;
    try {
      A->ReadMatrix(Path);
    } catch (const EFileError& E) {
      Message = E.what();
      Line = E.Line;
      EXPECT_EQ(E.File, Path) << C.Text;
      EXPECT_TRUE(CarriesError<E_EXCEPTION_U_GRAPHES>(E)) << C.Text;
    }
    EXPECT_EQ(Message, C.Line == 0 ? C.Message : "Unite: U_GRAPHES, Message : " + C.Message)
        << C.Text;
    EXPECT_EQ(Line, C.Line) << C.Text;
    EXPECT_FALSE(A->GraphFile.is_open());
  }
}
