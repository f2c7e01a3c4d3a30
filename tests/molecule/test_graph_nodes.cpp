// Every routine of the graph library that takes a node from its caller refuses one outside
// the graph before it writes anything, and still runs from the nodes of the graph.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GraphOutputsTestUtil.h"
#include "GraphTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// 1 -> 2, 1 -> 3, 2 -> 3: one node per layer, so 1 and 3 are also the scheduling ends.
const TLists Three = {{2, 3}, {3}, {}};
// The same edges in both directions, for the searches that take out both.
const TLists BothWays = {{2, 3}, {1, 3}, {1, 2}};

using TRun = std::function<void(const T_GRAPHE_LISTE&, TArcCost&, Node S, Node T, TOutputs&)>;

// Which node arguments a routine takes after its source (or only node).
enum class TEnds { Source, SourceTarget, SourceOptionalTarget };

// Pairs a routine with the node arguments it takes and with the text expected after "Name: " when
// the source or the target is refused. The flow routines override both defaults.
struct TRoutine {
  const char* Name;
  TEnds Ends;
  TRun Run;
  const char* SourceText = "sommet hors du graphe";
  const char* TargetText = "sommet hors du graphe";
};

// The predecessors of the path 1 -> 3 (arc 2) carrying one unit.
void AugmentOneUnit(const T_GRAPHE_LISTE& G, Node S, Node T, TOutputs& O) {
  // Only S and T come from the caller. The arrays describe the path 1 -> 3 over arc 2 carrying one
  // unit; the arcs of Three are 1->2 (arc 1), 1->3 (arc 2) and 2->3 (arc 3).
  TNodeCost Delta{};
  THead ArcTo{};
  TNodeInfo Pred{};
  Pred[1] = 1;
  Pred[3] = 1;
  ArcTo[3] = 2;
  Delta[3] = 1;
  G.Augment(S, T, *O.X, Delta, ArcTo, Pred);
}

std::vector<TRoutine> Routines() {
  using E = TEnds;
  const char* Source = "source inconnue";
  const char* Sink = "puits inconnu";
  // Each lambda passes the nodes under test through unchanged and keeps every other argument valid
  // for the three-node graph, so only S or T can cause a refusal.
  return {
      {"GetSucc", E::Source,
       [](auto& G, auto&, Node S, Node, TOutputs& O) { G.GetSucc(S, O.P, O.Count); }},
      {"GetOutArc", E::Source,
       [](auto& G, auto&, Node S, Node, TOutputs& O) { G.GetOutArc(S, O.Arcs, O.Count); }},
      {"GetPath", E::SourceTarget,
       [](auto& G, auto&, Node S, Node T, TOutputs& O) {
         TNodeInfo Num, P;
         // The BFS from node 1 only supplies a predecessor array, so the S and T under test reach
         // GetPath alone.
         G.BFS(1, Num, P);
         G.GetPath(S, T, P, O.P, O.Count);
       }},
      {"BFSPath", E::Source,
       [](auto& G, auto&, Node S, Node, TOutputs& O) { G.BFSPath(S, O.Count, O.P, O.Len, O.V); }},
      {"DFSAllPath", E::SourceTarget,
       [](auto& G, auto&, Node S, Node T, TOutputs& O) {
         G.DFSAllPath(S, T, O.Count, O.Len, *O.Paths, 5);
       }},
      {"DijHeap", E::SourceOptionalTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) { G.DijHeap(W, S, T, O.V, O.P, 20); }},
      {"DijHeapFrom", E::Source,
       [](auto& G, auto& W, Node S, Node, TOutputs& O) { G.DijHeapFrom(W, S, O.V, O.P); }},
      {"Dijkstra", E::SourceOptionalTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) { G.Dijkstra(W, S, T, O.V, O.P); }},
      {"Bucket", E::SourceOptionalTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) { G.Bucket(W, S, T, O.V, O.P); }},
      {"Bellman", E::Source,
       [](auto& G, auto& W, Node S, Node, TOutputs& O) { G.Bellman(W, S, O.V, O.P, O.Flag); }},
      {"Fifo", E::Source,
       [](auto& G, auto& W, Node S, Node, TOutputs& O) { G.Fifo(W, S, O.V, O.P); }},
      {"Esopo", E::Source,
       [](auto& G, auto& W, Node S, Node, TOutputs& O) { G.Esopo(W, S, O.V, O.P); }},
      {"Schedule", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) { G.Schedule(W, S, T, O.V, O.P); }},
      {"DijHeapK", E::Source,
       [](auto& G, auto& W, Node S, Node, TOutputs& O) {
         G.DijHeapK(&W, S, O.V, O.P, O.Len, *O.Paths, O.Count);
       }},
      {"Augment", E::SourceTarget,
       [](auto& G, auto&, Node S, Node T, TOutputs& O) { AugmentOneUnit(G, S, T, O); }, Source,
       Sink},
      {"Fulkerson", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) { G.Fulkerson(W, S, T, O.Value, *O.X); },
       Source, Sink},
      {"Scaling", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) { G.Scaling(W, S, T, O.Value, *O.X); },
       Source, Sink},
      {"Ahuja", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) { G.Ahuja(W, S, T, O.Value, *O.X); },
       Source, Sink},
      {"Busacker", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) {
         // W serves as both of the first two arrays.
         G.Busacker(W, W, S, T, 1, O.Value, O.Value2, *O.X);
       },
       Source, Sink},
      {"CheckFlow", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs&) {
         // CheckFlow gets a fresh array rather than any part of O, so only its error text is
         // tested here.
         G.CheckFlow(W, S, T, 0, *NewGraphArray<TArcCost>());
       },
       Source, Sink},
      {"Edmonds", E::Source,
       [](auto& G, auto& W, Node S, Node, TOutputs& O) { G.Edmonds(W, S, O.Value, O.P); }},
      {"SeqColor", E::Source,
       [](auto& G, auto&, Node S, Node, TOutputs& O) {
         // The order lists 2, S, 3, so the node under test sits inside the order. With S = 1 the
         // order is a permutation of the three nodes.
         TNodeInfo Order{};
         Order[1] = 2;
         Order[2] = S;
         Order[3] = 3;
         G.SeqColor(Order, O.P, O.Count);
       }},
  };
}

// Yen's searches take out each arc in both directions.
std::vector<TRoutine> BothWaysRoutines() {
  using E = TEnds;
  return {
      {"Yen", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) {
         G.Yen(W, S, T, *O.Paths, O.Len, O.Cost, 1, 10);
       }},
      {"YenEq", E::SourceTarget,
       [](auto& G, auto& W, Node S, Node T, TOutputs& O) {
         G.YenEq(W, S, T, *O.Paths, O.Len, O.Cost, O.Count, 20);
       }},
      {"YenP", E::SourceTarget,
       [](auto& G, auto&, Node S, Node T, TOutputs& O) {
         // These variants take no cost array and receive nullptr.
         G.YenP(nullptr, S, T, *O.Paths, O.Len, O.Cost, 1, 10);
       }},
      {"YenEqP", E::SourceTarget,
       [](auto& G, auto&, Node S, Node T, TOutputs& O) {
         G.YenEqP(nullptr, S, T, *O.Paths, O.Len, O.Cost, O.Count, 20);
       }},
  };
}

void ExpectNodesRefused(const std::vector<TRoutine>& Table, const TLists& Lists) {
  auto G = NewGraph(Lists);
  // Every arc costs 1, so distances from node 1 are arc counts.
  auto W = ArcCosts(std::vector<int32_t>(G->LIRE_M(), 1));
  // Below the first node, just after the last one, and past the node arrays.
  const Node Outside[] = {0, 4, MaxNode + 1};
  for (const TRoutine& R : Table) {
    const std::string Name = R.Name;
    // Raised returns the error text, or "no exception". The outputs are checked for being
    // untouched only on calls expected to be refused, since a valid run writes them.
    auto Outcome = [&](Node S, Node T, bool Refused) {
      TOutputs O;
      const std::string Text = Raised([&] { R.Run(*G, *W, S, T, O); });
      if (Refused) {
        EXPECT_TRUE(O.Untouched()) << Name << " from " << S << " to " << T;
      }
      return Text;
    };
    // 4 is n + 1 for both three-node graphs. Each bad source is paired with the valid target 3, so
    // the refusal can only come from the source.
    for (Node Bad : Outside) {
      EXPECT_EQ(Outcome(Bad, 3, true), GraphError(Name + ": " + R.SourceText)) << Bad;
      if (R.Ends == TEnds::Source) continue;
      // For optional-target routines a target of 0 is valid, so only 4 and MaxNode + 1 are tried
      // as targets.
      if (Bad == 0 && R.Ends == TEnds::SourceOptionalTarget) continue;
      EXPECT_EQ(Outcome(1, Bad, true), GraphError(Name + ": " + R.TargetText)) << Bad;
    }
    EXPECT_EQ(Outcome(1, 3, false), "no exception") << Name;
    // A target of 0 is none: the search runs to its end.
    if (R.Ends == TEnds::SourceOptionalTarget) {
      TOutputs O;
      R.Run(*G, *W, 1, 0, O);
      // With unit costs, node 1 reaches node 2 and node 3 by one arc each, so all three nodes get
      // a distance.
      EXPECT_EQ(Entries(O.V, 3), (std::vector<int32_t>{0, 1, 1})) << Name;
    }
  }
}

} // namespace

TEST(GraphNodes, EveryRoutineRefusesANodeOutsideTheGraph) {
  ExpectNodesRefused(Routines(), Three);
  // The Yen routines run on BothWays, and all the others run on the one-way Three.
  ExpectNodesRefused(BothWaysRoutines(), BothWays);
}
