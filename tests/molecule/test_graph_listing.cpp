/*
 * Tests the text listings of graphs. WriteGraph writes a list graph to a stream and AffGraphs puts
 * the same rows into a string list; WriteMatrix and AffMatrixs do the same for matrix graphs.
 * Outputs are compared with fixture files read by Fixture, or with literal lines. TPromptRecorder
 * collects the paging prompts so that page breaks and end-of-listing prompts can be checked.
 * Further tests cover costs chosen through an arc map, refusal of maps that point outside the
 * arcs, a node of more than 65 535 arcs read back through ReadGraph, degenerate headers, overlong
 * matrix lines and the console prompt.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

std::string Fixture(const std::string& Name) {
  // The directory comes from the PARDEL_FIXTURES macro; binary mode keeps the bytes, line endings
  // included, as stored. A file that fails to open yields an empty string.
  std::ifstream In(std::string(PARDEL_FIXTURES) + "/" + Name, std::ios::binary);
  std::ostringstream All;
  All << In.rdbuf();
  return All.str();
}

// The prompt expected at each page break.
const std::string Continue = "Appuyer sur une touche pour continuer";

// Node 1 with 20 successors and node 2 with one, among 50 nodes.
std::unique_ptr<T_GRAPHE_LISTE> FiftyNodes() {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  TLists L(50);
  // Node 1 lists nodes 2..21, which gives the golden listing its continuation line at width 80.
  for (Node Y = 2; Y <= 21; ++Y) L[0].push_back(Y);
  L[1] = {1};
  BuildGraph(*G, L);
  return G;
}

// Four arcs among 12 nodes, with costs in arrays 1 and 3.
struct TCostGraph {
  std::unique_ptr<T_GRAPHE_LISTE> G = std::make_unique<T_GRAPHE_LISTE>();
  std::unique_ptr<TArcCost> W1 = std::make_unique<TArcCost>();
  std::unique_ptr<TArcCost> W3 = std::make_unique<TArcCost>();
  TCostGraph() {
    BuildGraph(*G, {{2, 3}, {}, {1}, {}, {}, {}, {}, {}, {}, {}, {}, {3}});
    const int32_t C1[] = {5, -120, 7, 4};
    // Arc K gets C1[K-1] in array 1 and (K-1)*11 in array 3. For example, arc 2 (1->3) carries
    // -120 and 11, as in the line "1 :2(5,0),3(-120,11)".
    for (ArcNum K = 1; K <= 4; ++K) {
      (*W1)[K] = C1[K - 1];
      (*W3)[K] = (K - 1) * 11;
    }
  }
};

std::unique_ptr<T_GRAPHE_MATRICIEL> ThreeByThree() {
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  A->ECRIRE_NX(3);
  A->ECRIRE_SIMPLE(true);
  // A symmetric matrix; -12 is the widest entry and sets the three-character columns in the
  // listing below.
  const int32_t V[3][3] = {{0, 5, -12}, {5, 0, 3}, {-12, 3, 0}};
  for (Node I = 1; I <= 3; ++I)
    for (Node J = 1; J <= 3; ++J) A->ECRIRE_A(I, J, V[I - 1][J - 1]);
  return A;
}

} // namespace

TEST(GraphListing, GoldenListingWithContinuationLine) {
  TPromptRecorder Prompts;
  std::ostringstream F;
  // With a last argument of 0, no prompt is recorded.
  FiftyNodes()->WriteGraph(F, nullptr, nullptr, nullptr, nullptr, "", 80, 0);
  EXPECT_EQ(F.str(), Fixture("graph_listing_50.txt"));
  EXPECT_TRUE(Prompts.Prompts.empty());
}

TEST(GraphListing, CostsWidthsAndPaging) {
  TCostGraph C;
  TPromptRecorder Prompts;
  std::ostringstream F;
  C.G->WriteGraph(F, C.W1.get(), nullptr, C.W3.get(), nullptr, "Titre", 30, 4);
  EXPECT_EQ(F.str(), Fixture("graph_listing_costs.txt"));
  // The title makes the counter start at 4: the first node line turns the page.
  EXPECT_EQ(Prompts.Prompts, (std::vector<std::string>{Continue, "Fin de listing. Une touche..."}));

  TStringList Lines;
  Lines.Add("old");
  // AffGraphs replaces earlier lines: "old" is gone, and the list starts with an empty line.
  C.G->AffGraphs(Lines, C.W1.get(), nullptr, C.W3.get(), nullptr, "* Titre", 30);
  EXPECT_EQ(Lines.Lines, (std::vector<std::string>{
                             "", "* Titre", "NX=12, NY=0, COSTS=3, M=4",
                             "* Noeud: Successeurs (Couts)", "*------:--------------------",
                             "1 :2(5,0),3(-120,11)", "3 :1(7,22)", "12 :3(4,33)"}));
  // AffGraphs records no prompt of its own; the two prompts come from WriteGraph.
  EXPECT_EQ(Prompts.Prompts.size(), 2u);
}

TEST(GraphListing, ArcMapChoosesTheCosts) {
  TCostGraph C;
  auto Inv = std::make_unique<TInverse>();
  // The map sends arc K to arc 5-K, which reverses the costs.
  for (ArcNum K = 1; K <= 4; ++K) (*Inv)[K] = 5 - K;
  TStringList Lines;
  C.G->AffGraphs(Lines, C.W1.get(), nullptr, nullptr, Inv.get(), "", 80);
  // Node 12's arc 4 maps to arc 1, so it shows cost 5.
  EXPECT_EQ(Lines.Lines.back(), "12 :3(5)");
  // With an empty title there is no title line, so index 4 is node 1's row: arc 1 shows arc 4's
  // cost of 4, and arc 2 shows arc 3's cost of 7.
  EXPECT_EQ(Lines[4], "1 :2(4),3(7)");
}

TEST(GraphListing, AnArcMapOutsideTheArcsIsRefused) {
  TCostGraph C;
  auto Inv = std::make_unique<TInverse>();
  for (ArcNum K = 1; K <= 4; ++K) (*Inv)[K] = 5 - K;
  TStringList Lines;
  Lines.Add("kept");
  // The bad targets are 0, one past M, one past the arc range, and a negative number.
  for (ArcNum Bad : {ArcNum(0), ArcNum(5), ArcNum(MaxArcNum + 1), ArcNum(-1)}) {
    (*Inv)[3] = Bad;
    EXPECT_EQ(
        Raised([&] { C.G->AffGraphs(Lines, C.W1.get(), nullptr, nullptr, Inv.get(), "", 80); }),
        GraphError("AffGraphs: Inv hors des arcs du graphe"))
        << Bad;
    std::ostringstream Out;
    EXPECT_EQ(
        Raised([&] { C.G->WriteGraph(Out, C.W1.get(), nullptr, nullptr, Inv.get(), "", 80, 0); }),
        GraphError("WriteGraph: Inv hors des arcs du graphe"))
        << Bad;
    // The map is checked before anything is written: the stream stays empty, and the list keeps
    // its single line.
    EXPECT_EQ(Out.str(), "");
    EXPECT_EQ(Lines.Lines, std::vector<std::string>{"kept"});
  }
  // Without costs the map is not read.
  C.G->AffGraphs(Lines, nullptr, nullptr, nullptr, Inv.get(), "", 80);
  EXPECT_EQ(Lines[4], "1 :2,3");
}

// Repeated arcs give a node more arcs than a Node counts (65 535): its degrees are counted as
// arcs, its row is listed and the listing reads back. Node 2's 1 arc closes the graph, and the
// in-degrees, held as Nodes, are refused, naming the node, once they no longer fit.
TEST(GraphListing, ANodeOfMoreArcsThanANodeCountsIsListedAndReadBack) {
  TScratchDir Dir;
  for (const ArcNum Arcs : {ArcNum(65535), ArcNum(65536), ArcNum(70000)}) {
    // Node 1 has Arcs parallel arcs to node 2, and node 2 has one arc back.
    const TLists L = {std::vector<Node>(static_cast<size_t>(Arcs), 2), {1}};
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    BuildGraph(*G, L);
    EXPECT_EQ(G->OutDeg(1), Arcs);
    EXPECT_EQ(G->MaxOutDeg(), Arcs);
    TNodeInfo In{};
    // In-degrees are held as Nodes, so the test expects 65 535 to fit and anything larger to be
    // refused, with In[2] left at 0.
    if (Arcs <= 65535) {
      G->GetInDegrees(In);
      EXPECT_EQ(In[2], Arcs);
    } else {
      EXPECT_EQ(Raised([&] { G->GetInDegrees(In); }),
                GraphError("GetInDegrees: trop d'arcs au sommet 2"))
          << Arcs;
      EXPECT_EQ(In[2], 0) << "left as it was";
    }
    const std::string Path = Dir.Path("many.gra");
    {
      std::ofstream F(Path, std::ios::binary);
      G->WriteGraph(F, nullptr, nullptr, nullptr, nullptr, "", 80, 0);
    }
    auto Back = std::make_unique<T_GRAPHE_LISTE>();
    Back->ReadGraph(Path, nullptr, nullptr, nullptr);
    // M counts node 1's arcs plus node 2's one arc.
    EXPECT_EQ(Back->LIRE_M(), Arcs + 1);
    EXPECT_EQ(ListsOf(*Back), L) << Arcs;
  }
}

TEST(GraphListing, HeadersAndDegenerateGraphs) {
  const struct {
    Node NX, NY;
    bool Simple;
    TLists Lists;
    std::vector<std::string> Tail; // the lines after the empty one
  } Cases[] = {
      {0, 0, false, {}, {"NX=0, NY=0, COSTS=0, M=0", "* Graphe vide!"}},
      {3,
       0,
       true,
       {{}, {}, {}},
       {"NX=3, NY=0, COSTS=0, M=0, SIMPLE", "* Graphe n'ayant que des sommets isoles!"}},
      {1,
       1,
       true,
       {{2}, {1}},
       {"NX=1, NY=1, COSTS=0, M=2, BIPARTI", "* Noeud: Successeurs", "*------:------------",
        "     1 : 2", "     2 : 1"}},
  };
  for (const auto& C : Cases) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    // C.NY is passed on, so the third case lists a bipartite graph with nodes 1 and 2.
    BuildGraph(*G, C.Lists, C.NY);
    G->ECRIRE_SIMPLE(C.Simple);
    TPromptRecorder Prompts;
    std::ostringstream F;
    G->WriteGraph(F, nullptr, nullptr, nullptr, nullptr, "", 80, 10);
    std::string Expected = "\n";
    for (const std::string& L : C.Tail) Expected += L + "\n";
    EXPECT_EQ(F.str(), Expected);
    // Even the degenerate listings end with the closing prompt.
    EXPECT_EQ(Prompts.Prompts.back(), "Fin de listing. Une touche...");
  }
}

TEST(GraphListing, MatrixListingAndItsEntries) {
  auto A = ThreeByThree();
  TPromptRecorder Prompts;
  std::ostringstream F;
  // A page length of 2 gives two page-break prompts; the matrix listing ends with its own closing
  // prompt.
  A->WriteMatrix(F, "Mat", 80, 2);
  EXPECT_EQ(F.str(), "\n* Mat\nNX=3, NY=0, NOARC=0, M=6, SIMPLE\n* :  1,  2,  3\n*-:-----------\n"
                     "1 :  0,  5,-12\n2 :  5,  0,  3\n3 :-12,  3,  0\n");
  EXPECT_EQ(Prompts.Prompts, (std::vector<std::string>{Continue, Continue,
                                                       "Fin de listing. Click pour continuer..."}));
  TStringList Lines;
  A->AffMatrixs(Lines, "Mat", 80);
  // In the string list the column numbers form their own entry, and values are separated by spaces
  // without padding.
  EXPECT_EQ(Lines.Lines, (std::vector<std::string>{"", "* Mat", "NX=3, NY=0, NOARC=0, M=6, SIMPLE",
                                                   "* :", "1, 2, 3", "*-:-----------",
                                                   "1 : 0 5 -12", "2 : 5 0 3", "3 : -12 3 0"}));

  // Bipartite columns are numbered as nodes NX+1..NX+NY.
  auto B = std::make_unique<T_GRAPHE_MATRICIEL>();
  // One row node and two column nodes, so the columns are numbered 2 and 3 and the single entry
  // gives M = 1.
  B->ECRIRE_NX(1);
  B->ECRIRE_NY(2);
  B->ECRIRE_SIMPLE(true);
  B->ECRIRE_A(1, 2, 1);
  std::ostringstream FB;
  B->WriteMatrix(FB, "", 80, 0);
  EXPECT_EQ(FB.str(), "\nNX=1, NY=2, NOARC=0, M=1, BIPARTI\n* :2,3\n*-:---\n1 :0,1\n");
}

TEST(GraphListing, NarrowAndOverlongMatrixLines) {
  auto A = std::make_unique<T_GRAPHE_MATRICIEL>();
  for (Node I = 1; I <= 70; ++I)
    for (Node J = 1; J <= 70; ++J) A->ECRIRE_A(I, J, 100 + I);
  A->ECRIRE_NX(40);
  std::ostringstream F;
  {
    TCaptureStdout Out;
    A->WriteMatrix(F, "", 80, 0);
    EXPECT_EQ(Out.Text(), "* WIDTH trop petit: lignes coupees\n");
  }
  // (80 - 2 - 2) div 4 = 19 columns.
  std::istringstream Lines(F.str());
  std::string Line;
  // The fifth line is row 1, after the empty line, the header, the column numbers and the dashes.
  for (int I = 0; I < 5; ++I) std::getline(Lines, Line);
  EXPECT_EQ(Line,
            " 1 :101,101,101,101,101,101,101,101,101,101,101,101,101,101,101,101,101,101,101");

  A->ECRIRE_NX(70); // 70 x 4 characters pass the line limit
  std::ostringstream G;
  EXPECT_EQ(Raised([&] { A->WriteMatrix(G, "", 255, 0); }),
            GraphError("WriteMatrix: lignes de matrice de + de 254 caracteres"));
  // The header is written before the line length is checked.
  EXPECT_EQ(G.str(), "\nNX=70, NY=0, NOARC=0, M=4900\n");
  TStringList L;
  // AffMatrixs raises the error under the name WriteMatrix.
  EXPECT_EQ(Raised([&] { A->AffMatrixs(L, "", 255); }),
            GraphError("WriteMatrix: lignes de matrice de + de 254 caractdres"));
  // The empty line and the header are kept.
  EXPECT_EQ(L.Count(), 2);
}

TEST(GraphListing, ConsolePromptReadsALineAndTakesEndOfInputAsGoOn) {
  std::istringstream In("yes\n");
  // std::cin reads from In until it is restored below.
  std::streambuf* SavedIn = std::cin.rdbuf(In.rdbuf());
  {
    TCaptureStdout Out;
    // Reads the line "yes".
    T_GRAPHE::Pause("Fin de listing. Une touche...");
    // With no input left, Pause still returns.
    T_GRAPHE::Pause("again"); // no input left
    int32_t Count = 5;
    // A count at the page length of 5 prompts once and restarts at 1; a page length of 0 only
    // counts.
    T_GRAPHE::CountLine(Count, 5);
    EXPECT_EQ(Count, 1);
    T_GRAPHE::CountLine(Count, 0);
    EXPECT_EQ(Count, 2);
    EXPECT_EQ(Out.Text(), "Fin de listing. Une touche...\nagain\n" + Continue + "\n");
  }
  // Restores std::cin and clears its end-of-input flags so that later tests can read from it.
  std::cin.rdbuf(SavedIn);
  std::cin.clear();
}
