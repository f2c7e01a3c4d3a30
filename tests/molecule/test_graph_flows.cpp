/*
 * Tests the maximum-flow routines Fulkerson, Scaling and Ahuja, the minimum-cost flow Busacker,
 * Augment and CheckFlow, on small networks and on random ones. A TNetwork holds the graph with its
 * capacity, cost and flow arrays. Build fills capacities through BuildArcs and then the costs.
 * MaxFlow runs one routine through a member pointer and leaves the flow in X, which Checked and
 * NegativeResidualCircuit then read. Every flow found is passed to CheckFlow, and Busacker's flows
 * must also leave no negative residual circuit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "GraphAlgoTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

using TMaxFlow = void (T_GRAPHE_LISTE::*)(const TArcCost&, Node, Node, int32_t&, TArcCost&) const;

// All three routines share one signature, so each test loops over them. Each name is also the
// prefix of that routine's error messages.
const struct {
  const char* Name;
  TMaxFlow Run;
} MaxFlows[] = {{"Fulkerson", &T_GRAPHE_LISTE::Fulkerson},
                {"Scaling", &T_GRAPHE_LISTE::Scaling},
                {"Ahuja", &T_GRAPHE_LISTE::Ahuja}};

// X is overwritten by each run, and the checks read it, so they must follow the run they judge.
struct TNetwork {
  T_GRAPHE_LISTE G;
  std::unique_ptr<TArcCost> Cap = NewGraphArray<TArcCost>();
  std::unique_ptr<TArcCost> W = NewGraphArray<TArcCost>();
  std::unique_ptr<TArcCost> X = NewGraphArray<TArcCost>();
};

// Arcs with their capacities; costs from the list given, 0 when none.
void Build(TNetwork& Net, Node N, const std::vector<TArcSpec>& Arcs,
           const std::vector<int32_t>& Costs = {}) {
  // Each spec's third field goes to Cap for arcs 1..M, in spec order.
  BuildArcs(Net.G, N, Arcs, *Net.Cap);
  // Cost K + 1 belongs to the (K + 1)th arc built.
  for (size_t K = 0; K < Costs.size(); ++K) (*Net.W)[K + 1] = Costs[K];
}

int32_t MaxFlow(TNetwork& Net, TMaxFlow Run, Node S, Node T) {
  // Starts at -1 so that a routine leaving the value unset shows in the comparison.
  int32_t Value = -1;
  (Net.G.*Run)(*Net.Cap, S, T, Value, *Net.X);
  return Value;
}

std::string Checked(const TNetwork& Net, Node S, Node T, int32_t F) {
  // Returns "no exception" when CheckFlow accepts the flow for value F, and otherwise its error
  // text.
  return Raised([&] { Net.G.CheckFlow(*Net.Cap, S, T, F, *Net.X); });
}

// True when the residual graph of the flow holds a circuit of negative cost: the flow is then
// not the cheapest of its value.
bool NegativeResidualCircuit(const TNetwork& Net) {
  const Node N = Net.G.GraphOrder();
  // Tail[K] is the start node of arc K.
  const std::vector<Node> Tail = TailsOf(Net.G);
  struct TEdge {
    Node From, To;
    int64_t Cost;
  };
  std::vector<TEdge> Residual;
  for (ArcNum K = 1; K <= Net.G.LIRE_M(); ++K) {
    // An arc below capacity can carry more at its cost. An arc with flow can give it back, in
    // reverse and at the negated cost.
    if ((*Net.X)[K] < (*Net.Cap)[K]) Residual.push_back({Tail[K], Net.G.LIRE_SUCC(K), (*Net.W)[K]});
    if ((*Net.X)[K] > 0) Residual.push_back({Net.G.LIRE_SUCC(K), Tail[K], -(*Net.W)[K]});
  }
  // All distances start at 0, as though a source were joined to every node at cost 0, so a circuit
  // in any part of the graph is found. Costs are 64-bit so sums cannot overflow.
  std::vector<int64_t> D(N + 1, 0);
  // N passes of relaxation settle every shortest distance when no negative circuit exists.
  for (int Pass = 0; Pass < N; ++Pass)
    for (const auto& E : Residual) D[E.To] = std::min(D[E.To], D[E.From] + E.Cost);
  // An edge that still shortens a distance after N passes lies on, or is reached from, a negative
  // circuit.
  for (const auto& E : Residual)
    if (D[E.From] + E.Cost < D[E.To]) return true;
  return false;
}

} // namespace

TEST(GraphFlows, MaximumFlowExamples) {
  const struct {
    const char* Graph;
    Node N, S, T;
    std::vector<TArcSpec> Arcs;
    int32_t Value;
  } Cases[] = {
      // s = 1, a = 2, b = 3, t = 4.
      {"five arcs", 4, 1, 4, {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}, {2, 3, 1}, {3, 4, 2}}, 3},
      // The first path s-a-b-t must later give back a-b.
      {"cancellation",
       6,
       1,
       6,
       {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {2, 5, 1}, {3, 4, 1}, {4, 6, 1}, {5, 6, 1}},
       2},
      {"no path", 4, 1, 4, {{1, 2, 5}, {3, 4, 5}, {4, 1, 5}}, 0},
      // Largest capacity 5: thresholds 4, 2, 1.
      {"scaling", 4, 1, 4, {{1, 2, 5}, {1, 3, 3}, {2, 3, 2}, {2, 4, 3}, {3, 4, 5}}, 8},
      {"unlimited arcs", 3, 1, 3, {{1, 2, 32767}, {2, 3, 32767}, {1, 3, 4}}, 32767 + 4},
  };
  // Each routine runs on a fresh network, so no earlier flow is left in X.
  for (const auto& C : Cases)
    for (const auto& M : MaxFlows) {
      TNetwork Net;
      Build(Net, C.N, C.Arcs);
      EXPECT_EQ(MaxFlow(Net, M.Run, C.S, C.T), C.Value) << C.Graph << ", " << M.Name;
      EXPECT_EQ(Checked(Net, C.S, C.T, C.Value), "no exception") << C.Graph << ", " << M.Name;
      // With value 0 every arc's flow must be 0, so the routines clear X before they search.
      if (C.Value == 0) {
        EXPECT_EQ(CostsOf(*Net.X, Net.G.LIRE_M()), std::vector<int32_t>(Net.G.LIRE_M(), 0));
      }
    }
}

// With capacities 0 and -4, no routine may send anything. The second run reuses the X of the
// first.
TEST(GraphFlows, ScalingWithoutPositiveCapacityFindsNothing) {
  TNetwork Net;
  Build(Net, 3, {{1, 2, 0}, {2, 3, -4}, {1, 3, 0}});
  EXPECT_EQ(MaxFlow(Net, &T_GRAPHE_LISTE::Scaling, 1, 3), 0);
  EXPECT_EQ(MaxFlow(Net, &T_GRAPHE_LISTE::Fulkerson, 1, 3), 0);
}

TEST(GraphFlows, MinimumCostFlows) {
  const struct {
    const char* Graph;
    std::vector<TArcSpec> Arcs; // capacities
    std::vector<int32_t> Costs;
    int32_t F, Flow, Cost;
  } Cases[] = {
      // Two parallel paths of costs 1 and 3.
      {"two paths", {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {3, 4, 1}}, {1, 3, 0, 0}, 2, 2, 4},
      {"wanted below the maximum",
       {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {3, 4, 1}},
       {1, 3, 0, 0},
       1,
       1,
       1},
      // Beyond the maximum: the maximum value at its least cost.
      {"beyond the maximum",
       {{1, 2, 3}, {1, 3, 2}, {2, 4, 2}, {3, 4, 5}, {2, 3, 4}},
       {2, 5, 1, 1, 1},
       50,
       5,
       22},
      {"nothing wanted", {{1, 2, 1}, {2, 4, 1}}, {1, 1}, 0, 0, 0},
      // The second path gives back the middle arc of the first one.
      {"cancellation",
       {{1, 2, 1}, {1, 3, 1}, {2, 3, 1}, {2, 4, 1}, {3, 4, 1}},
       {1, 2, 0, 3, 1},
       2,
       2,
       7},
  };
  for (const auto& C : Cases) {
    TNetwork Net;
    Build(Net, 4, C.Arcs, C.Costs);
    int32_t Flow = -1, Cost = -1;
    // Asks for C.F units from 1 to 4; the value and cost reached come back in Flow and Cost.
    Net.G.Busacker(*Net.Cap, *Net.W, 1, 4, C.F, Flow, Cost, *Net.X);
    EXPECT_EQ(Flow, C.Flow) << C.Graph;
    EXPECT_EQ(Cost, C.Cost) << C.Graph;
    EXPECT_EQ(Checked(Net, 1, 4, Flow), "no exception") << C.Graph;
    // No negative residual circuit means no cheaper flow of the same value exists.
    EXPECT_FALSE(NegativeResidualCircuit(Net)) << C.Graph;
  }
}

TEST(GraphFlows, RefusalsNameTheRoutine) {
  TNetwork Net;
  Build(Net, 3, {{1, 2, 1}, {2, 3, 1}}, {1, 1});
  int32_t Flow, Cost;
  for (const auto& M : MaxFlows) {
    const std::string Name = M.Name;
    const struct {
      Node S, T;
      std::string Message;
    } Cases[] = {{0, 3, Name + ": source inconnue"},
                 {4, 3, Name + ": source inconnue"},
                 {1, 0, Name + ": puits inconnu"},
                 {1, 4, Name + ": puits inconnu"},
                 {2, 2, Name + ": source et puits confondus"}};
    for (const auto& C : Cases)
      EXPECT_EQ(Raised([&] { MaxFlow(Net, M.Run, C.S, C.T); }), GraphError(C.Message));
  }
  const struct {
    Node S, T;
    std::string Message;
  } Cases[] = {{0, 3, "Busacker: source inconnue"},
               {1, 9, "Busacker: puits inconnu"},
               {3, 3, "Busacker: source et puits confondus"}};
  for (const auto& C : Cases)
    EXPECT_EQ(Raised([&] { Net.G.Busacker(*Net.Cap, *Net.W, C.S, C.T, 1, Flow, Cost, *Net.X); }),
              GraphError(C.Message));
  // The refusal of a Simple graph comes before the flow is cleared.
  (*Net.X)[1] = 7;
  Net.G.ECRIRE_SIMPLE(true);
  for (const auto& M : MaxFlows)
    EXPECT_EQ(Raised([&] { MaxFlow(Net, M.Run, 1, 3); }), GraphError("BuildPreds: graphe simple"));
  EXPECT_EQ(Raised([&] { Net.G.Busacker(*Net.Cap, *Net.W, 1, 3, 1, Flow, Cost, *Net.X); }),
            GraphError("BuildPreds: graphe simple"));
  // The refusal left X untouched.
  EXPECT_EQ((*Net.X)[1], 7);
}

TEST(GraphFlows, AugmentFollowsOnlyAChainOfTheGraphBackToS) {
  // 1 -> 2 (arc 1) and 3 -> 2 (arc 2): the path 1, 2, 3 uses arc 2 backwards.
  auto G = NewGraph({{2}, {}, {2}});
  auto Delta = NewGraphArray<TNodeCost>();
  auto ArcTo = NewGraphArray<THead>();
  auto Pred = NewGraphArray<TNodeInfo>();
  auto X = ArcCosts({5, 5});
  const struct {
    Node Pred2;
    ArcNum Arc2, Arc3;
    std::string Message;
  } Cases[] = {
      {0, 1, 2, "Augment: la chaine des predecesseurs n'atteint pas s"},
      {3, 2, 2, "Augment: la chaine des predecesseurs n'atteint pas s"}, // 3, 2, 3, ...
      {MaxNode + 1, 1, 2, "Augment: la chaine des predecesseurs n'atteint pas s"},
      {1, 1, MaxArcNum + 1, "Augment: arc de ArcTo hors du chemin"},
      {1, 1, 1, "Augment: arc de ArcTo hors du chemin"}, // 1 -> 2 does not join 2 and 3
      {1, 0, 2, "Augment: arc de ArcTo hors du chemin"},
  };
  for (const auto& C : Cases) {
    (*Pred)[2] = C.Pred2;
    (*Pred)[3] = 2;
    (*ArcTo)[2] = C.Arc2;
    (*ArcTo)[3] = C.Arc3;
    (*Delta)[3] = 1;
    // Every refusal leaves both flows at 5, so Augment checks the whole chain before it changes
    // anything.
    EXPECT_EQ(Raised([&] { G->Augment(1, 3, *X, *Delta, *ArcTo, *Pred); }), GraphError(C.Message))
        << C.Pred2 << " " << C.Arc2 << " " << C.Arc3;
    EXPECT_EQ(CostsOf(*X, 2), (std::vector<int32_t>{5, 5}));
  }
  (*Pred)[2] = 1;
  (*ArcTo)[2] = 1;
  (*ArcTo)[3] = 2;
  // The path is 1 -> 2 over arc 1 forward, then 2 to 3 over arc 2 backwards. A Delta of 1 adds 1
  // to arc 1 (6) and takes 1 from arc 2 (4).
  G->Augment(1, 3, *X, *Delta, *ArcTo, *Pred);
  EXPECT_EQ(CostsOf(*X, 2), (std::vector<int32_t>{6, 4}));
}

TEST(GraphFlows, BusackerStopsOnANegativeCircuitAndOnOverflow) {
  TNetwork Net;
  int32_t Flow, Cost;
  // 2 -> 3 -> 2 costs -1 in all.
  Build(Net, 4, {{1, 2, 1}, {2, 3, 1}, {3, 2, 1}, {3, 4, 1}}, {1, 1, -2, 1});
  // The circuit 2 -> 3 (cost 1) and 3 -> 2 (cost -2) makes the residual graph hold a circuit of
  // cost -1.
  EXPECT_EQ(Raised([&] { Net.G.Busacker(*Net.Cap, *Net.W, 1, 4, 1, Flow, Cost, *Net.X); }),
            GraphError("Busacker: circuit de cout negatif"));
  // 100 000 units at 30 000 each cost more than 32 bits hold.
  Build(Net, 2, {{1, 2, 100000}}, {30000});
  // 100 000 × 30 000 = 3 000 000 000, which exceeds the int32_t maximum of 2 147 483 647.
  EXPECT_EQ(Raised([&] { Net.G.Busacker(*Net.Cap, *Net.W, 1, 2, 100000, Flow, Cost, *Net.X); }),
            GraphError("Busacker: debordement d'entier"));
}

TEST(GraphFlows, AFlowBeyond32BitsIsRefused) {
  // Two arcs of the largest capacity: 32767 per augmentation until the sum leaves 32 bits.
  const int32_t Big = std::numeric_limits<int32_t>::max();
  TNetwork Net;
  Build(Net, 2, {{1, 2, Big}, {1, 2, Big}});
  for (const auto& M : MaxFlows)
    EXPECT_EQ(Raised([&] { MaxFlow(Net, M.Run, 1, 2); }),
              GraphError(std::string(M.Name) + ": debordement d'entier"));
}

TEST(GraphFlows, CheckFlowReportsTheFirstViolation) {
  TNetwork Net;
  // The same network as "five arcs"; X lists flows for arcs 1..5 in that order.
  Build(Net, 4, {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}, {2, 3, 1}, {3, 4, 2}});
  const struct {
    std::vector<int32_t> X;
    int32_t F;
    std::string Outcome;
  } Cases[] = {
      {{1, 1, 1, 0, 1}, 2, "no exception"},
      {{1, -1, 1, 0, 1}, 2, GraphError("CheckFlow: flot negatif sur un arc")},
      {{1, 1, 2, 0, 1}, 2, GraphError("CheckFlow: flot excedant capacite en 3")},
      {{2, 1, 1, 0, 1}, 3, GraphError("CheckFlow : Node 2. In=2. Out=1")},
      {{1, 1, 1, 0, 2}, 2, GraphError("CheckFlow : Node 3. In=1. Out=2")},
      {{1, 1, 1, 0, 1}, 3, GraphError("CheckFlow: flot de s <> F")},
  };
  for (const auto& C : Cases) {
    for (size_t K = 0; K < C.X.size(); ++K) (*Net.X)[K + 1] = C.X[K];
    EXPECT_EQ(Checked(Net, 1, 4, C.F), C.Outcome);
  }
  // What leaves s comes back to it instead of reaching t.
  Build(Net, 3, {{1, 2, 1}, {2, 1, 1}, {2, 3, 1}});
  for (int32_t K : {1, 2}) (*Net.X)[K] = 1;
  (*Net.X)[3] = 0;
  EXPECT_EQ(Checked(Net, 1, 3, 1), GraphError("CheckFlow: flot vers t <> F"));
}

TEST(GraphFlows, MethodsAgreeOnRandomNetworks) {
  std::mt19937 Costs(3);
  int Positive = 0;
  for (int32_t Seed = 1; Seed <= 40; ++Seed) {
    TNetwork Net;
    const Node N = static_cast<Node>(5 + Seed % 12);
    Net.G.RandGraph(N, 0, false, true, false, Net.Cap.get(), 1, 20, 0.3, Seed, false);
    // Costs 0..9 come from a separate generator, so the graphs do not depend on the costs.
    for (ArcNum K = 1; K <= Net.G.LIRE_M(); ++K) (*Net.W)[K] = static_cast<int32_t>(Costs() % 10);
    const Node S = 1, T = N;
    int32_t Value = -1;
    for (const auto& M : MaxFlows) {
      const int32_t V = MaxFlow(Net, M.Run, S, T);
      // The first routine's value is the reference the other two must match.
      if (Value < 0) Value = V;
      EXPECT_EQ(V, Value) << M.Name << ", seed " << Seed;
      EXPECT_EQ(Checked(Net, S, T, V), "no exception") << M.Name << ", seed " << Seed;
    }
    Positive += Value > 0;
    int32_t Flow = -1, Cost = -1;
    // Asking for 5 units beyond the maximum makes Busacker stop at the maximum value.
    Net.G.Busacker(*Net.Cap, *Net.W, S, T, Value + 5, Flow, Cost, *Net.X);
    EXPECT_EQ(Flow, Value) << "seed " << Seed;
    EXPECT_EQ(Checked(Net, S, T, Flow), "no exception") << "seed " << Seed;
    EXPECT_FALSE(NegativeResidualCircuit(Net)) << "seed " << Seed;
    int64_t Sum = 0;
    // The cost is recomputed in 64 bits from the final X.
    for (ArcNum K = 1; K <= Net.G.LIRE_M(); ++K) Sum += int64_t{(*Net.X)[K]} * (*Net.W)[K];
    EXPECT_EQ(Cost, Sum) << "seed " << Seed;
  }
  // More than 20 of the 40 seeds must give a positive flow, so the agreement is not only on zero
  // flows.
  EXPECT_GT(Positive, 20);
}
