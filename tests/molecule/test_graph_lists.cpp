// A graph filled through the accessors passes no builder's check. The setters refuse what its
// arrays cannot hold, and every routine refuses lists that break the forward star, before it
// walks them or writes anything.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GraphOutputsTestUtil.h"
#include "GraphTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// Nodes 1 2 3 with the arcs 1-2, 1-3, 2-3 and 3-1: Head = 1 3 4 5, M = 4.
std::unique_ptr<T_GRAPHE_LISTE> Triangle() {
  // Arcs are numbered 1 (1->2), 2 (1->3), 3 (2->3) and 4 (3->1).
  return NewGraph({{2, 3}, {3}, {1}});
}

// A triangle broken by Break.
std::unique_ptr<T_GRAPHE_LISTE> Broken(const std::function<void(T_GRAPHE_LISTE&)>& Break) {
  auto G = Triangle();
  Break(*G);
  return G;
}

// One broken-graph case: a label, a builder, the fault text each routine appends after its own
// name, and a node to check with the accessors.
struct TBrokenList {
  std::string Name;
  std::function<std::unique_ptr<T_GRAPHE_LISTE>()> Make;
  std::string Text;
  Node At; // a node whose own lists show the fault
};

// Each leaves every value within the setters' ranges.
const TBrokenList BrokenLists[] = {
    {"successor beyond NX+NY", [] { return Broken([](auto& G) { G.ECRIRE_SUCC(2, 7); }); },
     "successeur hors du graphe a l'arc 2", 1},
    {"successor 0", [] { return Broken([](auto& G) { G.ECRIRE_SUCC(4, 0); }); },
     "successeur hors du graphe a l'arc 4", 3},
    {"heads that do not ascend", [] { return Broken([](auto& G) { G.ECRIRE_HEAD(3, 2); }); },
     "Head decroissant au sommet 2", 2},
    {"first head not 1", [] { return Broken([](auto& G) { G.ECRIRE_HEAD(1, 2); }); },
     "Head[1] different de 1", 3},
    {"M below the sentinel", [] { return Broken([](auto& G) { G.ECRIRE_M(3); }); },
     "Head[n+1] different de M+1", 1},
    {"M above the sentinel", [] { return Broken([](auto& G) { G.ECRIRE_M(GraphMaxArcs); }); },
     "Head[n+1] different de M+1", 1},
    {"a node added without its head", [] { return Broken([](auto& G) { G.ECRIRE_NX(4); }); },
     "Head decroissant au sommet 4", 1},
    {"nodes without heads",
     [] {
       // Three nodes declared with no lists, which the expected text reports as Head[1] not being
       // 1.
       auto G = std::make_unique<T_GRAPHE_LISTE>();
       G->ECRIRE_NX(3);
       return G;
     },
     "Head[1] different de 1", 2},
    {"more nodes than the lists", [] { return Broken([](auto& G) { G.ECRIRE_NY(997); }); },
     "trop de sommets", 1},
};

using TNodeRun = std::function<void(T_GRAPHE_LISTE&, Node, TOutputs&)>;

// The accessors, which read one node's lists.
const std::pair<std::string, TNodeRun> NodeAccessors[] = {
    {"OutDeg", [](auto& G, Node X, auto&) { G.OutDeg(X); }},
    {"GetSucc", [](auto& G, Node X, auto& O) { G.GetSucc(X, O.P, O.Count); }},
    {"GetOutArc", [](auto& G, Node X, auto& O) { G.GetOutArc(X, O.Arcs, O.Count); }},
};

using TListRun = std::function<void(T_GRAPHE_LISTE&, TArcCost&, TOutputs&)>;

// Nodes 1 and 2 stand for every node argument; each routine with its usual arguments.
std::vector<std::pair<std::string, TListRun>> ListRoutines() {
  // Every routine must raise "Name: fault" before touching O. The graphs have nodes 1 and 2, so
  // those serve as source, target and start.
  return {
      {"MaxOutDeg", [](auto& G, auto&, auto&) { G.MaxOutDeg(); }},
      {"GetInDegrees", [](auto& G, auto&, auto& O) { G.GetInDegrees(O.P); }},
      {"GraphLoops", [](auto& G, auto&, auto&) { G.GraphLoops(); }},
      {"MakeGraphSimple",
       [](auto& G, auto&, auto& O) { G.MakeGraphSimple(O.X.get(), nullptr, nullptr); }},
      {"GraphIsSimple",
       [](auto& G, auto&, auto& O) { G.GraphIsSimple(O.X.get(), nullptr, nullptr); }},
      {"SubGraph",
       [](auto& G, auto& W, auto& O) {
         // A node list of length 1 that holds node 1.
         TNodeInfo L{};
         L[1] = 1;
         G.SubGraph(L, 1, &W, nullptr, nullptr, O.X.get(), nullptr, nullptr);
       }},
      {"UnPack", [](auto& G, auto&, auto&) { G.UnPack(0, nullptr); }},
      {"WriteGraph",
       [](auto& G, auto& W, auto& O) {
         G.WriteGraph(O.Text, &W, nullptr, nullptr, nullptr, "", 80, 0);
       }},
      {"AffGraphs", [](auto& G, auto& W,
                       auto& O) { G.AffGraphs(O.Lines, &W, nullptr, nullptr, nullptr, "", 80); }},
      {"BFS", [](auto& G, auto&, auto& O) { G.BFS(1, O.P, O.Q); }},
      {"DFS", [](auto& G, auto&, auto& O) { G.DFS(1, O.P, O.Q); }},
      {"BFSPath", [](auto& G, auto&, auto& O) { G.BFSPath(1, O.Count, O.P, O.Q, O.V); }},
      {"DFSAllPath",
       [](auto& G, auto&, auto& O) { G.DFSAllPath(1, 2, O.Count, O.Len, *O.Paths, 5); }},
      {"GetCircuit", [](auto& G, auto&, auto& O) { G.GetCircuit(O.P, O.Count); }},
      {"AllCC", [](auto& G, auto&, auto& O) { G.AllCC(O.Count, O.P); }},
      {"AllSCC", [](auto& G, auto&, auto& O) { G.AllSCC(O.Count, O.P); }},
      {"Bipartite", [](auto& G, auto&, auto& O) { G.Bipartite(O.Flag, O.P); }},
      {"GetLayers", [](auto& G, auto&, auto& O) { G.GetLayers(O.Count, O.P, O.Q); }},
      {"BuildPreds", [](auto& G, auto&, auto& O) { G.BuildPreds(O.Reverse, nullptr); }},
      {"GetPath",
       [](auto& G, auto&, auto& O) {
         // A predecessor array in which only node 1 is set, as its own predecessor.
         TNodeInfo P{};
         P[1] = 1;
         G.GetPath(1, 2, P, O.Q, O.Count);
       }},
      {"SimplePathFloor", [](auto& G, auto& W, auto&) { SimplePathFloor(G, W); }},
      {"DijHeap", [](auto& G, auto& W, auto& O) { G.DijHeap(W, 1, 2, O.V, O.P, 20); }},
      {"DijHeapFrom", [](auto& G, auto& W, auto& O) { G.DijHeapFrom(W, 1, O.V, O.P); }},
      {"Dijkstra", [](auto& G, auto& W, auto& O) { G.Dijkstra(W, 1, 2, O.V, O.P); }},
      {"Bucket", [](auto& G, auto& W, auto& O) { G.Bucket(W, 1, 2, O.V, O.P); }},
      {"Bellman", [](auto& G, auto& W, auto& O) { G.Bellman(W, 1, O.V, O.P, O.Flag); }},
      {"Fifo", [](auto& G, auto& W, auto& O) { G.Fifo(W, 1, O.V, O.P); }},
      {"Esopo", [](auto& G, auto& W, auto& O) { G.Esopo(W, 1, O.V, O.P); }},
      {"Floyd", [](auto& G, auto& W, auto& O) { G.Floyd(W, *O.Dist, *O.Paths, O.Flag); }},
      {"Schedule", [](auto& G, auto& W, auto& O) { G.Schedule(W, 1, 2, O.V, O.P); }},
      {"Yen", [](auto& G, auto& W, auto& O) { G.Yen(W, 1, 2, *O.Paths, O.Len, O.Cost, 1, 10); }},
      {"YenEq",
       [](auto& G, auto& W, auto& O) { G.YenEq(W, 1, 2, *O.Paths, O.Len, O.Cost, O.Count, 20); }},
      {"YenP",
       [](auto& G, auto&, auto& O) { G.YenP(nullptr, 1, 2, *O.Paths, O.Len, O.Cost, 1, 10); }},
      {"YenEqP", [](auto& G, auto&,
                    auto& O) { G.YenEqP(nullptr, 1, 2, *O.Paths, O.Len, O.Cost, O.Count, 20); }},
      {"DijHeapK",
       [](auto& G, auto& W, auto& O) { G.DijHeapK(&W, 1, O.V, O.P, O.Len, *O.Paths, O.Count); }},
      {"Augment",
       [](auto& G, auto&, auto& O) {
         TNodeCost Delta{};
         THead ArcTo{};
         TNodeInfo Pred{};
         G.Augment(1, 2, *O.X, Delta, ArcTo, Pred);
       }},
      {"Fulkerson", [](auto& G, auto& W, auto& O) { G.Fulkerson(W, 1, 2, O.Value, *O.X); }},
      {"Scaling", [](auto& G, auto& W, auto& O) { G.Scaling(W, 1, 2, O.Value, *O.X); }},
      {"Ahuja", [](auto& G, auto& W, auto& O) { G.Ahuja(W, 1, 2, O.Value, *O.X); }},
      {"Busacker",
       [](auto& G, auto& W, auto& O) { G.Busacker(W, W, 1, 2, 1, O.Value, O.Value2, *O.X); }},
      {"CheckFlow", [](auto& G, auto& W, auto& O) { G.CheckFlow(W, 1, 2, 0, *O.X); }},
      {"BipMatch", [](auto& G, auto&, auto& O) { G.BipMatch(O.Count, O.P); }},
      {"Kruskal", [](auto& G, auto& W, auto& O) { G.Kruskal(W, O.Value, O.Count, O.P, O.Q); }},
      {"Prim", [](auto& G, auto& W, auto& O) { G.Prim(W, O.Value, O.Count, O.P, O.Q); }},
      {"Edmonds", [](auto& G, auto& W, auto& O) { G.Edmonds(W, 1, O.Value, O.P); }},
      {"EulerChain", [](auto& G, auto&, auto& O) { G.EulerChain(O.Flag, *O.Walk, O.WalkLen); }},
      {"EulerPath", [](auto& G, auto&, auto& O) { G.EulerPath(O.Flag, *O.Walk, O.WalkLen); }},
      {"Postman", [](auto& G, auto& W, auto& O) { G.Postman(W, *O.Walk, O.WalkLen, O.Value); }},
      {"SeqColor",
       [](auto& G, auto&, auto& O) {
         // Order names every node from 1 to MaxNode in turn.
         TNodeInfo Order{};
         for (Node X = 1; X <= MaxNode; ++X) Order[X] = X;
         G.SeqColor(Order, O.P, O.Count);
       }},
      {"FFS", [](auto& G, auto&, auto& O) { G.FFS(O.P, O.Count); }},
      {"LFS", [](auto& G, auto&, auto& O) { G.LFS(O.P, O.Count); }},
      {"SLS", [](auto& G, auto&, auto& O) { G.SLS(O.P, O.Count); }},
      {"LFOrder", [](auto& G, auto&, auto& O) { G.LFOrder(O.P); }},
      {"SLOrder", [](auto& G, auto&, auto& O) { G.SLOrder(O.P, O.Q); }},
      {"BS1", [](auto& G, auto&, auto&) { G.BS1(); }},
      {"BS2", [](auto& G, auto&, auto&) { G.BS2(); }},
      {"BS3", [](auto& G, auto&, auto&) { G.BS3(); }},
      {"CheckColors", [](auto& G, auto&, auto& O) { G.Check(O.P, 1); }},
      {"DSatur", [](auto& G, auto&, auto& O) { G.DSatur(O.P, O.Count); }},
      {"Local", [](auto& G, auto&, auto& O) { G.Local(O.P, O.Count); }},
      {"SimAnS",
       [](auto& G, auto&, auto& O) {
         G.SimAnS(O.Lines, 1, 1, 0.5, 0.1, 1, false, O.P, O.Count, O.Value);
       }},
      {"TabuCol", [](auto& G, auto&, auto& O) { G.TabuCol(5, 10, O.P, O.Count, O.Value); }},
      {"Backtrack", [](auto& G, auto&, auto& O) { G.Backtrack(10, O.P, O.Count, O.Value); }},
  };
}

using TMatrixRun = std::function<void(T_GRAPHE_MATRICIEL&, TOutputs&)>;

// Matrix routines, each run below on a matrix whose NX+NY exceeds its node arrays.
std::vector<std::pair<std::string, TMatrixRun>> MatrixRoutines() {
  return {
      {"GraphLoops", [](auto& A, auto&) { A.GraphLoops(); }},
      {"MatrixArcs", [](auto& A, auto&) { A.MatrixArcs(); }},
      {"Pack", [](auto& A, auto& O) { A.Pack(O.X.get()); }},
      {"MatrixIsSimple", [](auto& A, auto&) { A.MatrixIsSimple(); }},
      {"MakeMatrixSimple", [](auto& A, auto&) { A.MakeMatrixSimple(); }},
      {"FindDegreeOfOne", [](auto& A, auto&) { A.FindDegreeOfOne(1); }},
      {"MultiplyWithMat1", [](auto& A, auto&) { A.MultiplyWithMat1({{1}}); }},
      {"CompareWithMat", [](auto& A, auto&) { A.CompareWithMat({{1}}); }},
      {"WriteMatrix", [](auto& A, auto& O) { A.WriteMatrix(O.Text, "", 80, 0); }},
      {"AffMatrixs", [](auto& A, auto& O) { A.AffMatrixs(O.Lines, "", 80); }},
      {"Assignment", [](auto& A, auto& O) { A.Assignment(O.Count, O.Value, O.P); }},
  };
}

} // namespace

TEST(GraphLists, SettersRefuseWhatTheListsCannotHold) {
  const struct {
    std::function<void(T_GRAPHE_LISTE&)> Set;
    std::string Text; // empty: accepted
  } Cases[] = {
      {[](auto& G) { G.ECRIRE_NX(-1); }, "ECRIRE_NX: NX -1 hors de 0..999"},
      {[](auto& G) { G.ECRIRE_NX(1000); }, "ECRIRE_NX: NX 1000 hors de 0..999"},
      {[](auto& G) { G.ECRIRE_NX(999); }, ""},
      {[](auto& G) { G.ECRIRE_NY(-3); }, "ECRIRE_NY: NY -3 hors de 0..999"},
      {[](auto& G) { G.ECRIRE_NY(65536 + 2); }, "ECRIRE_NY: NY 65538 hors de 0..999"},
      {[](auto& G) { G.ECRIRE_M(-1); }, "ECRIRE_M: M -1 hors de 0..99900"},
      {[](auto& G) { G.ECRIRE_M(GraphMaxArcs + 1); }, "ECRIRE_M: M 99901 hors de 0..99900"},
      {[](auto& G) { G.ECRIRE_M(GraphMaxArcs); }, ""},
      {[](auto& G) { G.ECRIRE_HEAD(-1, 1); }, "ECRIRE_HEAD: sommet -1 hors de 0..1000"},
      {[](auto& G) { G.ECRIRE_HEAD(MaxNode + 1, 1); }, "ECRIRE_HEAD: sommet 1001 hors de 0..1000"},
      {[](auto& G) { G.ECRIRE_HEAD(2, -5); }, "ECRIRE_HEAD: arc -5 hors de 0..99901"},
      {[](auto& G) { G.ECRIRE_HEAD(2, MaxArcNum + 1); }, "ECRIRE_HEAD: arc 99902 hors de 0..99901"},
      {[](auto& G) { G.ECRIRE_HEAD(MaxNode, MaxArcNum); }, ""}, // the sentinel of a full graph
      {[](auto& G) { G.ECRIRE_SUCC(2, -2); }, "ECRIRE_SUCC: sommet -2 hors de 0..999"},
      {[](auto& G) { G.ECRIRE_SUCC(2, 1000); }, "ECRIRE_SUCC: sommet 1000 hors de 0..999"},
      {[](auto& G) { G.ECRIRE_SUCC(-1, 1); }, "ECRIRE_SUCC: arc -1 hors de 0..99901"},
      {[](auto& G) { G.ECRIRE_SUCC(MaxArcNum + 1, 1); }, "ECRIRE_SUCC: arc 99902 hors de 0..99901"},
      {[](auto& G) { G.ECRIRE_SUCC(MaxArcNum, GraphMaxNodes); }, ""},
  };
  // Each setter runs on a fresh triangle.
  for (const auto& C : Cases) {
    auto G = Triangle();
    const std::string Got = Raised([&] { C.Set(*G); });
    // Raised returns "no exception" when nothing is thrown, so an accepted setter is checked
    // through the same comparison.
    EXPECT_EQ(Got, C.Text.empty() ? "no exception" : GraphError(C.Text));
    if (C.Text.empty()) continue;
    // Nothing is written: the graph is still the triangle, and its routines walk it.
    EXPECT_EQ(ListsOf(*G), ListsOf(*Triangle())) << C.Text;
    // A refused M leaves 4, the triangle's arc count.
    EXPECT_EQ(G->LIRE_M(), 4) << C.Text;
    EXPECT_EQ(G->OutDeg(1), 2) << C.Text;
  }
  // A matrix holds one node more: it has no sentinel.
  T_GRAPHE_MATRICIEL A;
  // A matrix allows NY up to 1000 while the lists stop at 999; a refused NY leaves 0.
  A.ECRIRE_NX(MaxNode);
  EXPECT_EQ(Raised([&] { A.ECRIRE_NY(MaxNode + 1); }),
            GraphError("ECRIRE_NY: NY 1001 hors de 0..1000"));
  EXPECT_EQ(A.LIRE_NY(), 0);
}

TEST(GraphLists, EveryListRoutineRefusesBrokenLists) {
  // A unit cost for every arc number up to MaxArcNum, shared by all the routines that take costs.
  auto W = ArcCosts(std::vector<int32_t>(MaxArcNum, 1));
  for (const TBrokenList& B : BrokenLists)
    for (const auto& [Name, Run] : ListRoutines()) {
      auto G = B.Make();
      TOutputs O;
      // The expected text is the routine's name, then the case's fault text.
      EXPECT_EQ(Raised([&] { Run(*G, *W, O); }), GraphError(Name + ": " + B.Text)) << B.Name;
      // Untouched checks that no output was written before the refusal.
      EXPECT_TRUE(O.Untouched()) << Name << ", " << B.Name;
    }
}

TEST(GraphLists, AccessorsRefuseTheirNodesBrokenListsAndReadASoundNode) {
  for (const TBrokenList& B : BrokenLists)
    for (const auto& [Name, Run] : NodeAccessors) {
      auto G = B.Make();
      TOutputs O;
      EXPECT_EQ(Raised([&] { Run(*G, B.At, O); }), GraphError(Name + ": " + B.Text)) << B.Name;
      EXPECT_TRUE(O.Untouched()) << Name << ", " << B.Name;
    }
  // Node 1 (arcs 1 and 2, to nodes 2 and 3) is sound where the fault lies at node 2 or 3.
  for (const TBrokenList& B : {BrokenLists[1], BrokenLists[2]}) {
    auto G = B.Make();
    EXPECT_EQ(G->OutDeg(1), 2) << B.Name;
    TNodeInfo S{};
    Node D = 0;
    G->GetSucc(1, S, D);
    // GetSucc fills entries from index 1, D of them.
    EXPECT_EQ(std::vector<Node>(S.begin() + 1, S.begin() + 1 + D), (std::vector<Node>{2, 3}));
    THead Arcs{};
    G->GetOutArc(1, Arcs, D);
    EXPECT_EQ(std::vector<ArcNum>(Arcs.begin() + 1, Arcs.begin() + 1 + D),
              (std::vector<ArcNum>{1, 2}));
  }
}

TEST(GraphLists, AccessorsRefuseANodeOfMoreArcsThanTheirArrays) {
  // MaxNode arcs fit the accessors' arrays; one more is refused by GetSucc and GetOutArc, while
  // OutDeg only counts.
  for (const int Arcs : {int(MaxNode), int(MaxNode) + 1}) {
    auto G = NewGraph({std::vector<Node>(Arcs, 2), {}});
    EXPECT_EQ(G->OutDeg(1), Arcs);
    for (const auto& [Name, Run] : NodeAccessors) {
      TOutputs O;
      const std::string Got = Raised([&] { Run(*G, 1, O); });
      if (Name == "OutDeg" || Arcs == MaxNode) {
        EXPECT_EQ(Got, "no exception") << Name << ", " << Arcs;
        continue;
      }
      EXPECT_EQ(Got, GraphError(Name + ": trop d'arcs au sommet 1")) << Arcs;
      EXPECT_TRUE(O.Untouched()) << Name;
    }
  }
}

TEST(GraphLists, EveryMatrixRoutineRefusesMoreNodesThanTheMatrix) {
  // Each side fits the setters; together they pass the node arrays.
  const std::pair<Node, Node> Shapes[] = {{1000, 1}, {1, 1000}, {900, 101}};
  for (const auto& [NX, NY] : Shapes)
    for (const auto& [Name, Run] : MatrixRoutines()) {
      T_GRAPHE_MATRICIEL A;
      // NX and NY each pass their setters, but their sum goes beyond the matrix, so every routine
      // must refuse before writing any output.
      A.ECRIRE_NX(NX);
      A.ECRIRE_NY(NY);
      A.ECRIRE_NOARC(-1);
      TOutputs O;
      EXPECT_EQ(Raised([&] { Run(A, O); }), GraphError(Name + ": trop de sommets"))
          << NX << "+" << NY;
      EXPECT_TRUE(O.Untouched()) << Name;
    }
}
