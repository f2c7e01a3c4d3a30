/*
 * Tests the graph colouring routines, the node orders they use, the bounds BS1, BS2 and BS3, and
 * the colouring checker. Each routine is wrapped by name in Routines, so a test can run all of
 * them on one graph and compare each colour count NC with a known value or with a brute-force
 * chromatic number. Graphs come from BuildEdges, BuildGraph or seeded RandGraph, and Check
 * validates each result; Raised turns any exception into its message, or "no exception". The order
 * of Routines matters, because the random-graph test reads counts stored from earlier entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "GraphAlgoTestUtil.h"
#include "U_GRAPHES.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// Count starts at -1, so a routine that never writes it leaves that value in place.
struct TColouring {
  TNodeInfo Color{};
  Node NC = 0;
  int32_t Count = -1; // Iter or Nodes of the searches
};

using TRoutine = std::function<TColouring(const T_GRAPHE_LISTE&)>;

// Adapts any const member that takes a colour array and a colour count, so the five plain routines
// share one wrapper.
TRoutine Plain(void (T_GRAPHE_LISTE::*Run)(TNodeInfo&, Node&) const) {
  return [Run](const T_GRAPHE_LISTE& G) {
    TColouring C;
    (G.*Run)(C.Color, C.NC);
    return C;
  };
}

// Every colouring routine with its usual arguments, by name.
const std::vector<std::pair<std::string, TRoutine>> Routines = {
    {"FFS", Plain(&T_GRAPHE_LISTE::FFS)},
    {"LFS", Plain(&T_GRAPHE_LISTE::LFS)},
    {"SLS", Plain(&T_GRAPHE_LISTE::SLS)},
    {"DSatur", Plain(&T_GRAPHE_LISTE::DSatur)},
    {"Local", Plain(&T_GRAPHE_LISTE::Local)},
    {"SimAnS",
     [](const T_GRAPHE_LISTE& G) {
       TColouring C;
       TStringList Log;
       G.SimAnS(Log, 3, 2.0, 0.8, 0.1, 17, false, C.Color, C.NC, C.Count);
       return C;
     }},
    {"TabuCol",
     [](const T_GRAPHE_LISTE& G) {
       TColouring C;
       G.TabuCol(7, 200, C.Color, C.NC, C.Count);
       return C;
     }},
    {"Backtrack",
     [](const T_GRAPHE_LISTE& G) {
       TColouring C;
       G.Backtrack(100000, C.Color, C.NC, C.Count);
       return C;
     }},
};

// Lists each unordered pair once, with X < Y.
void Complete(T_GRAPHE_LISTE& G, Node N) {
  std::vector<std::pair<Node, Node>> List;
  for (Node X = 1; X <= N; ++X)
    for (Node Y = X + 1; Y <= N; ++Y) List.push_back({X, Y});
  BuildEdges(G, N, List);
}

void Cycle(T_GRAPHE_LISTE& G, Node N) {
  std::vector<std::pair<Node, Node>> List;
  // X % N + 1 closes the cycle: for N = 4 the pairs are 1-2, 2-3, 3-4 and 4-1.
  for (Node X = 1; X <= N; ++X) List.push_back({X, static_cast<Node>(X % N + 1)});
  BuildEdges(G, N, List);
}

// The least number of colours, by trying each count in turn.
int ChromaticNumber(const T_GRAPHE_LISTE& G) {
  const Node N = G.GraphOrder();
  std::vector<int> Color(N + 1, 0);
  // Colours nodes X to N in turn, giving X the first of colours 1 to K that no successor holds and
  // backtracking on failure; nodes above X are still 0 then, so only nodes already coloured can
  // block.
  std::function<bool(Node, int)> Fits = [&](Node X, int K) {
    if (X > N) return true;
    for (int C = 1; C <= K; ++C) {
      bool Free = true;
      // The successors of X are the arcs from HEAD(X) up to, but not including, HEAD(X + 1).
      for (ArcNum A = G.LIRE_HEAD(X); A < G.LIRE_HEAD(X + 1); ++A)
        if (Color[G.LIRE_SUCC(A)] == C) Free = false;
      if (!Free) continue;
      Color[X] = C;
      if (Fits(static_cast<Node>(X + 1), K)) return true;
      Color[X] = 0;
    }
    return false;
  };
  // K starts at 1 and grows until a colouring fits; a graph with no nodes fits at once, with K =
  // 1.
  int K = 1;
  while (!Fits(1, K)) ++K;
  return K;
}

} // namespace

// Repeated arcs and loops give a node more arcs than a Node counts: the bounds and the order's
// degrees that are Nodes are refused, naming the node, instead of wrapping to a small value,
// and the order's outputs are left as they were.
TEST(GraphColour, ADegreeBeyondANodeIsRefusedByTheBoundsThatHoldIt) {
  // Star(Arcs, To) gives node 1 Arcs repeated arcs to To and node 2 one arc back to 1; with To = 1
  // those arcs are loops.
  const auto Star = [](ArcNum Arcs, Node To) {
    auto G = std::make_unique<T_GRAPHE_LISTE>();
    BuildGraph(*G, {std::vector<Node>(static_cast<size_t>(Arcs), To), {1}});
    return G;
  };
  // BS1 is the largest degree plus one: 65534 arcs give 65535, and one more arc is refused.
  EXPECT_EQ(Star(65534, 2)->BS1(), 65535);
  EXPECT_EQ(Raised([&] { Star(65535, 2)->BS1(); }), GraphError("BS1: trop d'arcs au sommet 1"));
  TNodeInfo Order{}, Deg{};
  Star(65535, 1)->SLOrder(Order, Deg); // node 2 goes first, node 1 keeps its 65 535 loops
  EXPECT_EQ(Deg[1], 65535);
  EXPECT_EQ(Raised([&] { Star(65535, 1)->BS3(); }), GraphError("BS3: trop d'arcs au sommet 1"));
  // The refusal comes before anything is written, as in GetInDegrees: node 2, removed first,
  // does not get its place or its degree.
  Order = {}, Deg = {};
  // Every entry starts at 77, so any partial write would show.
  Order[1] = Order[2] = Deg[1] = Deg[2] = 77;
  EXPECT_EQ(Raised([&] { Star(65536, 1)->SLOrder(Order, Deg); }),
            GraphError("SLOrder: trop d'arcs au sommet 1"));
  EXPECT_EQ(Entries(Order, 2), (std::vector<Node>{77, 77}));
  EXPECT_EQ(Entries(Deg, 2), (std::vector<Node>{77, 77}));
}

TEST(GraphColour, OrdersBoundsAndColouringsOfAPath) {
  T_GRAPHE_LISTE G;
  BuildEdges(G, 3, {{1, 2}, {2, 3}});
  TNodeInfo Order{}, Deg{};
  // On the path 1-2-3, SLOrder returns the order 3, 2, 1 with degrees 1, 1, 0.
  G.SLOrder(Order, Deg);
  EXPECT_EQ(Entries(Order, 3), (std::vector<Node>{3, 2, 1}));
  EXPECT_EQ(Entries(Deg, 3), (std::vector<Node>{1, 1, 0}));
  G.LFOrder(Order);
  EXPECT_EQ(Entries(Order, 3), (std::vector<Node>{2, 3, 1}));
  EXPECT_EQ(G.BS1(), 3);
  EXPECT_EQ(G.BS2(), 2);
  EXPECT_EQ(G.BS3(), 2);
  const struct {
    const char* Name;
    std::vector<Node> Colours;
  } Cases[] = {{"FFS", {1, 2, 1}},      {"DSatur", {2, 1, 2}}, {"LFS", {2, 1, 2}},
               {"SLS", {1, 2, 1}},      {"Local", {2, 1, 2}},  {"TabuCol", {2, 1, 2}},
               {"Backtrack", {2, 1, 2}}};
  for (const auto& C : Cases) {
    const auto Found = std::find_if(Routines.begin(), Routines.end(),
                                    [&](const auto& R) { return R.first == C.Name; });
    // The routine is looked up in Routines by the case's name, so each name in Cases must match an
    // entry there.
    const TColouring R = Found->second(G);
    EXPECT_EQ(Entries(R.Color, 3), C.Colours) << C.Name;
    EXPECT_EQ(R.NC, 2) << C.Name;
  }
  TColouring B;
  G.Backtrack(100, B.Color, B.NC, B.Count);
  // Run with a limit of 100, Backtrack reports 4 in its count on this path.
  EXPECT_EQ(B.Count, 4);
  // TabuCol reports the iterations of its last search, the one with one colour that failed.
  TColouring T;
  G.TabuCol(7, 100, T.Color, T.NC, T.Count);
  EXPECT_EQ(T.Count, 1); // one colour leaves no other colour to move to
}

TEST(GraphColour, SeqColorRefusesAnOrderThatIsNoPermutation) {
  T_GRAPHE_LISTE G;
  BuildEdges(G, 3, {{1, 2}, {2, 3}});
  // Node 2 twice would leave node 3 without a colour.
  for (const std::vector<Node>& Given : {std::vector<Node>{1, 2, 2}, {2, 2, 1}, {3, 1, 3}}) {
    TNodeInfo Order{}, Color;
    // Color and NC are filled with 7 beforehand, to show that the refusal writes neither.
    Color.fill(7);
    Node NC = 7;
    std::copy(Given.begin(), Given.end(), Order.begin() + 1);
    EXPECT_EQ(Raised([&] { G.SeqColor(Order, Color, NC); }),
              GraphError("SeqColor: l'ordre n'est pas une permutation des sommets"));
    EXPECT_EQ(Entries(Color, 3), (std::vector<Node>{7, 7, 7}));
    EXPECT_EQ(NC, 7);
  }
  TNodeInfo Order{}, Color{};
  Node NC = 0;
  // The order 3, 1, 2 colours node 3 with 1, then node 1 with 1, since it is not next to 3, then
  // node 2 with 2, since it touches both, which gives 1, 2, 1 for nodes 1 to 3.
  std::copy_n(std::vector<Node>{3, 1, 2}.begin(), 3, Order.begin() + 1);
  G.SeqColor(Order, Color, NC);
  EXPECT_EQ(Entries(Color, 3), (std::vector<Node>{1, 2, 1}));
  EXPECT_EQ(NC, 2);
}

TEST(GraphColour, HeapDecidesTheLargestFirstOrderAmongEqualDegrees) {
  T_GRAPHE_LISTE G;
  BuildEdges(G, 4, {{1, 2}, {1, 3}, {1, 4}});
  TNodeInfo Order{};
  G.LFOrder(Order);
  // Node 1 has degree 3 and comes first; leaves 2, 3 and 4 tie at degree 1, and the heap, not node
  // number, puts them in the order 3, 4, 2.
  EXPECT_EQ(Entries(Order, 4), (std::vector<Node>{1, 3, 4, 2}));
}

TEST(GraphColour, KnownChromaticNumbers) {
  const struct {
    const char* Graph;
    std::function<void(T_GRAPHE_LISTE&)> Build;
    Node Exact;
    bool EveryRoutine; // else only the exact search must reach it
  } Cases[] = {
      {"triangle", [](T_GRAPHE_LISTE& G) { Complete(G, 3); }, 3, true},
      {"K6", [](T_GRAPHE_LISTE& G) { Complete(G, 6); }, 6, true},
      {"C4", [](T_GRAPHE_LISTE& G) { Cycle(G, 4); }, 2, true},
      {"C7", [](T_GRAPHE_LISTE& G) { Cycle(G, 7); }, 3, false},
      {"C10", [](T_GRAPHE_LISTE& G) { Cycle(G, 10); }, 2, false},
      {"no arcs",
       [](T_GRAPHE_LISTE& G) {
         BuildGraph(G, {{}, {}, {}, {}});
       },
       1, true},
  };
  for (const auto& C : Cases) {
    T_GRAPHE_LISTE G;
    C.Build(G);
    for (const auto& [Name, Run] : Routines) {
      const TColouring R = Run(G);
      // Every routine must return a valid colouring, even where its NC is not compared.
      EXPECT_EQ(Raised([&] { G.Check(R.Color, R.NC); }), "no exception") << C.Graph << Name;
      if (C.EveryRoutine || Name == "Backtrack") {
        EXPECT_EQ(R.NC, C.Exact) << C.Graph << Name;
      }
    }
  }
}

// Each case has a single fault: a colour 0 or above NC, two neighbours sharing a colour, or an NC
// larger than the colours used.
TEST(GraphColour, CheckReportsTheFirstFault) {
  T_GRAPHE_LISTE G;
  BuildEdges(G, 3, {{1, 2}, {2, 3}});
  const struct {
    std::vector<Node> Colours;
    Node NC;
    std::string Outcome;
  } Cases[] = {
      {{1, 2, 1}, 2, "no exception"},
      {{1, 0, 1}, 2, GraphError("CheckColors: n° couleur invalide")},
      {{1, 3, 1}, 2, GraphError("CheckColors: n° couleur invalide")},
      {{1, 1, 2}, 2, GraphError("CheckColors: conflit de couleurs")},
      {{1, 2, 1}, 3, GraphError("CheckColors: NC invalide")},
  };
  for (const auto& C : Cases) {
    TNodeInfo Color{};
    for (size_t I = 0; I < C.Colours.size(); ++I) Color[I + 1] = C.Colours[I];
    EXPECT_EQ(Raised([&] { G.Check(Color, C.NC); }), C.Outcome);
  }
}

TEST(GraphColour, SearchesOnRandomGraphs) {
  for (int32_t Seed = 1; Seed <= 40; ++Seed) {
    T_GRAPHE_LISTE G;
    // Seeds 1 to 40 give 4 to 10 nodes and densities from 0.22 to 1.0; the brute-force number is a
    // lower bound for every routine, and Backtrack must reach it.
    const Node N = static_cast<Node>(4 + Seed % 7);
    G.RandGraph(N, 0, true, true, false, nullptr, 0, 0, 0.2 + 0.02 * Seed, Seed, false);
    const int Exact = ChromaticNumber(G);
    Node DSaturNC = 0, LFSNC = 0;
    for (const auto& [Name, Run] : Routines) {
      const TColouring R = Run(G);
      EXPECT_EQ(Raised([&] { G.Check(R.Color, R.NC); }), "no exception")
          << Name << ", seed " << Seed;
      EXPECT_GE(R.NC, Exact) << Name << ", seed " << Seed;
      if (Name == "DSatur") DSaturNC = R.NC;
      if (Name == "LFS") LFSNC = R.NC;
      // LFS comes before Local in Routines, and DSatur before Backtrack, so the counts compared
      // here are already stored.
      if (Name == "Local") {
        EXPECT_LE(R.NC, LFSNC);
      }
      if (Name == "Backtrack") {
        EXPECT_EQ(R.NC, Exact) << "seed " << Seed;
        EXPECT_LE(R.NC, DSaturNC);
      }
    }
  }
}

// The same steps and seed must give the same result; zero or negative steps return the FFS
// colouring with count 0, so the search starts from that colouring.
TEST(GraphColour, SimAnSIsReproducibleAndStartsFromNodeOrder) {
  T_GRAPHE_LISTE G;
  G.RandGraph(25, 0, true, true, false, nullptr, 0, 0, 0.3, 4, false);
  auto Run = [&](int32_t Steps, int32_t Seed) {
    TColouring C;
    TStringList Log;
    // A line already in the log must be gone after the call, since Count() must be 0.
    Log.Add("old line");
    G.SimAnS(Log, Steps, 3.0, 0.7, 0.05, Seed, false, C.Color, C.NC, C.Count);
    EXPECT_EQ(Log.Count(), 0); // the trace is off
    return C;
  };
  const TColouring A = Run(4, 9), B = Run(4, 9);
  EXPECT_EQ(Entries(A.Color, 25), Entries(B.Color, 25));
  EXPECT_EQ(A.NC, B.NC);
  EXPECT_EQ(A.Count, B.Count);
  EXPECT_GT(A.Count, 4);
  TColouring F;
  G.FFS(F.Color, F.NC);
  for (int32_t Steps : {0, -2}) {
    const TColouring Z = Run(Steps, 9);
    EXPECT_EQ(Entries(Z.Color, 25), Entries(F.Color, 25));
    EXPECT_EQ(Z.Count, 0);
  }
  EXPECT_LE(A.NC, F.NC);
}

TEST(GraphColour, BacktrackNodeLimit) {
  T_GRAPHE_LISTE G;
  G.RandGraph(12, 0, true, true, false, nullptr, 0, 0, 0.5, 8, false);
  TColouring L;
  G.LFS(L.Color, L.NC);
  // The first descent completes the largest-first colouring after n tree nodes; a limit
  // below that returns the same colouring.
  for (int32_t Limit : {1, 5, 12}) {
    TColouring B;
    G.Backtrack(Limit, B.Color, B.NC, B.Count);
    EXPECT_EQ(Entries(B.Color, 12), Entries(L.Color, 12)) << "limit " << Limit;
    EXPECT_EQ(B.NC, L.NC);
    // Count is max(Limit, 2) + 1: limits 1, 5 and 12 give 3, 6 and 13.
    EXPECT_EQ(B.Count, std::max(Limit, 2) + 1);
  }
  // One node: coloured at once.
  BuildGraph(G, {{}});
  TColouring One;
  G.Backtrack(10, One.Color, One.NC, One.Count);
  EXPECT_EQ(One.Color[1], 1);
  EXPECT_EQ(One.NC, 1);
}

TEST(GraphColour, SearchRefusalsAndEdgeCases) {
  T_GRAPHE_LISTE G;
  Cycle(G, 5);
  TColouring C;
  TStringList Log;
  const struct {
    std::function<void()> Call;
    std::string Message;
  } Cases[] = {
      {[&] { G.TabuCol(102, 10, C.Color, C.NC, C.Count); }, "TabuCol: liste taboue trop longue"},
      {[&] { G.TabuCol(5, 0, C.Color, C.NC, C.Count); }, "TabuCol: MaxIter inferieur a 1"},
      {[&] { G.SimAnS(Log, 2, 1, 1.5, 0.1, 1, false, C.Color, C.NC, C.Count); },
       "SimAnS: Alpha doit etre inferieur a 1"},
      {[&] { G.SimAnS(Log, 2, 1, 0.5, -1, 1, false, C.Color, C.NC, C.Count); },
       "SimAnS: Tmin doit etre positif"},
  };
  for (const auto& R : Cases) EXPECT_EQ(Raised(R.Call), GraphError(R.Message));
  // A tabu length of 101 is accepted where 102 is refused; on the five-cycle the run then finds 3
  // colours.
  G.TabuCol(101, 10, C.Color, C.NC, C.Count);
  EXPECT_EQ(C.NC, 3);

  // Arcs that all lead to lower nodes leave no clash with one colour; the search stops there
  // instead of trying none.
  BuildGraph(G, {{}, {1}, {2}});
  G.TabuCol(5, 10, C.Color, C.NC, C.Count);
  EXPECT_EQ(C.NC, 1);
  // One node: SimAnS has no pair of positions to swap.
  BuildGraph(G, {{}});
  G.SimAnS(Log, 3, 1, 0.5, 0.1, 1, false, C.Color, C.NC, C.Count);
  EXPECT_EQ(C.NC, 1);
  EXPECT_EQ(C.Count, 0);
}

TEST(GraphColour, BacktrackWritesNoFileInTheWorkingDirectory) {
  TScratchDir Dir;
  const auto Saved = std::filesystem::current_path();
  // Backtrack runs in a scratch directory with stdout captured, so a file named CON or any printed
  // text would be caught.
  std::filesystem::current_path(Dir.Path(""));
  T_GRAPHE_LISTE G;
  Cycle(G, 5);
  TColouring C;
  TCaptureStdout Out;
  G.Backtrack(1000, C.Color, C.NC, C.Count);
  // The directory is restored before the checks, so a failed EXPECT does not leave the process in
  // the scratch directory.
  std::filesystem::current_path(Saved);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("CON")));
  EXPECT_EQ(Out.Text(), "");
  EXPECT_EQ(C.NC, 3);
}
