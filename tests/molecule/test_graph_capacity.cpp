// A graph filled through the accessors passes no builder's check: every routine refuses one
// that holds more than its arrays, before it reads past them or writes anything.
#include <gtest/gtest.h>

#include <algorithm>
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

// One oversized shape: node counts NX and NY, arc count M, and the message text that every routine
// must raise for it.
struct TShape {
  Node NX, NY;
  ArcNum M;
  const char* Text;
};

// The first three shapes must be refused for their node counts and the last for its arc count;
// that last shape has only three nodes, so only M is too big.
const TShape ListShapes[] = {
    {1000, 0, 0, "trop de sommets"}, // Head[1001] lies past the lists
    {500, 500, 0, "trop de sommets"},
    {65000, 1000, 0, "trop de sommets"}, // NX + NY is 464 as a Node
    {3, 0, GraphMaxArcs + 1, "trop d'arcs"},
};

// Every head that fits set to 1, the last one to M + 1 when it fits.
std::unique_ptr<T_GRAPHE_LISTE> HandBuilt(const TShape& S) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  G->ECRIRE_NX(S.NX);
  G->ECRIRE_NY(S.NY);
  G->ECRIRE_M(S.M);
  // End is held in an int, so for 65000 and 1000 it is 66001, well past MaxNode, and the loop
  // below stops at MaxNode instead of running past the head array.
  const int End = S.NX + S.NY + 1;
  // Each head from 1 up to min(End, MaxNode) points at arc 1, so neighbouring heads give every
  // node an empty arc range and only the counts are oversized.
  for (int X = 1; X <= std::min<int>(End, MaxNode); ++X) G->ECRIRE_HEAD(static_cast<Node>(X), 1);
  // When End fits, the last head closes the arc list at M + 1 as a built graph would; otherwise it
  // is left as it was set in the loop.
  if (End <= MaxNode) G->ECRIRE_HEAD(static_cast<Node>(End), S.M + 1);
  return G;
}

using TListRun = std::function<void(T_GRAPHE_LISTE&, TArcCost&, TOutputs&)>;

// Nodes 1 and 2 stand for every node argument; each routine with its usual arguments.
std::vector<std::pair<std::string, TListRun>> ListRoutines() {
  // Each entry pairs the name the error message must carry with a call on graph G, cost array W
  // and output holder O; inputs a routine reads are built as locals inside its lambda, so any
  // write a routine makes to O is caught by Untouched.
  return {
      {"OutDeg", [](auto& G, auto&, auto&) { G.OutDeg(1); }},
      {"MaxOutDeg", [](auto& G, auto&, auto&) { G.MaxOutDeg(); }},
      {"GetInDegrees", [](auto& G, auto&, auto& O) { G.GetInDegrees(O.P); }},
      {"GetSucc", [](auto& G, auto&, auto& O) { G.GetSucc(1, O.P, O.Count); }},
      {"GetOutArc", [](auto& G, auto&, auto& O) { G.GetOutArc(1, O.Arcs, O.Count); }},
      {"GraphLoops", [](auto& G, auto&, auto&) { G.GraphLoops(); }},
      {"MakeGraphSimple",
       [](auto& G, auto&, auto& O) { G.MakeGraphSimple(O.X.get(), nullptr, nullptr); }},
      {"GraphIsSimple",
       [](auto& G, auto&, auto& O) { G.GraphIsSimple(O.X.get(), nullptr, nullptr); }},
      {"SubGraph",
       [](auto& G, auto& W, auto& O) {
         // A list holding node 1 alone, with count 1, gives SubGraph a well-formed node list, so
         // the graph's size is left as the fault under test.
         TNodeInfo L{};
         L[1] = 1;
         G.SubGraph(L, 1, &W, nullptr, nullptr, O.X.get(), nullptr, nullptr);
       }},
      {"UnPack", [](auto& G, auto&, auto&) { G.UnPack(0, nullptr); }},
      {"WriteGraph",
       [](auto& G, auto& W, auto& O) {
         // The text sink comes from O, so a refusal that came after writing even one line would
         // show as a touched output.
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
         // P[1] = 1 marks node 1 as the source of a finished search, so the source check that
         // raises its own message in the base tests is met.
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
         // Its work arrays are zeroed locals; among its arguments only the flow O.X belongs to O.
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
         TNodeInfo Order{};
         // Order lists every slot up to MaxNode once, so it cannot fail for repeating a node,
         // whatever count the shape claims.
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
         // The log comes from O, like the text sinks above, so any trace line written before the
         // refusal would make O touched.
         G.SimAnS(O.Lines, 1, 1, 0.5, 0.1, 1, false, O.P, O.Count, O.Value);
       }},
      {"TabuCol", [](auto& G, auto&, auto& O) { G.TabuCol(5, 10, O.P, O.Count, O.Value); }},
      {"Backtrack", [](auto& G, auto&, auto& O) { G.Backtrack(10, O.P, O.Count, O.Value); }},
  };
}

using TMatrixRun = std::function<void(T_GRAPHE_MATRICIEL&, TOutputs&)>;

// The matrix routines take no cost array; the one-by-one matrix literals stand in for their matrix
// arguments.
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

TEST(GraphCapacity, EveryListRoutineRefusesAGraphBeyondTheLists) {
  // Every arc slot up to MaxArcNum costs 1, so no cost can be the cause of a refusal.
  auto W = ArcCosts(std::vector<int32_t>(MaxArcNum, 1));
  for (const TShape& S : ListShapes)
    for (const auto& [Name, Run] : ListRoutines()) {
      // The graph and O are made anew for each routine, so a write by one run cannot reach the
      // next.
      auto G = HandBuilt(S);
      TOutputs O;
      // The expected text is the routine's name joined to the shape's message, passed through
      // GraphError's formatting.
      EXPECT_EQ(Raised([&] { Run(*G, *W, O); }), GraphError(Name + ": " + S.Text))
          << S.NX << "+" << S.NY << " nodes, " << S.M << " arcs";
      // Untouched checks that the refusal came before any output was written.
      EXPECT_TRUE(O.Untouched()) << Name;
    }
}

TEST(GraphCapacity, EveryMatrixRoutineRefusesAGraphBeyondTheMatrix) {
  // Column 1001 of row 1000 lies past the matrix; 1001 rows are one row too many.
  const std::pair<Node, Node> Shapes[] = {{1000, 1001}, {1001, 0}, {900, 101}};
  for (const auto& [NX, NY] : Shapes)
    for (const auto& [Name, Run] : MatrixRoutines()) {
      // A fresh matrix per routine keeps one routine's writes from reaching the next.
      T_GRAPHE_MATRICIEL A;
      A.ECRIRE_NX(NX);
      A.ECRIRE_NY(NY);
      // Only the counts and the no-arc marker are set; the cells are left as the constructor made
      // them.
      A.ECRIRE_NOARC(-1);
      TOutputs O;
      EXPECT_EQ(Raised([&] { Run(A, O); }), GraphError(Name + ": trop de sommets"))
          << NX << "+" << NY;
      EXPECT_TRUE(O.Untouched()) << Name;
    }
}
