#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"
#include "urandom.h"

using namespace pardel;
using namespace pardel::test;

namespace {

using TNodes = std::vector<Node>;

// The square 1-2-4, 1-3-4 with both directions of each edge.
const TLists Square = {{2, 3}, {1, 4}, {1, 4}, {2, 3}};

// Node 1 leads to A nodes, each of which leads to the same B nodes.
TLists Fan(int A, int B) {
  TLists L(1 + A + B);
  for (int I = 0; I < A; ++I) {
    L[0].push_back(static_cast<Node>(2 + I));
    for (int J = 0; J < B; ++J) L[1 + I].push_back(static_cast<Node>(2 + A + J));
  }
  return L;
}

} // namespace

TEST(GraphTraversal, SearchNumberingsAndTrees) {
  const struct {
    TLists Lists;
    TNodes BFSNum, BFSPred, DFSNum, DFSPred;
  } Cases[] = {
      // An isolated start: only it is numbered.
      {{{}, {3}, {2}}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
      // 2 is reached and finished before 3 is tried.
      {{{2, 3}, {}, {}}, {1, 2, 3}, {1, 1, 1}, {1, 2, 3}, {1, 1, 1}},
      // Breadth first numbers both children of 1 first; depth first follows 2 to 4.
      {{{2, 3}, {4}, {4}, {}}, {1, 2, 3, 4}, {1, 1, 1, 2}, {1, 2, 4, 3}, {1, 1, 1, 2}},
      {Square, {1, 2, 3, 4}, {1, 1, 1, 2}, {1, 2, 4, 3}, {1, 1, 4, 2}},
  };
  for (const auto& C : Cases) {
    auto G = NewGraph(C.Lists);
    const int N = static_cast<int>(C.Lists.size());
    TNodeInfo Num, P;
    Num.fill(7);
    P.fill(7);
    G->BFS(1, Num, P);
    EXPECT_EQ(Entries(Num, N), C.BFSNum);
    EXPECT_EQ(Entries(P, N), C.BFSPred);
    G->DFS(1, Num, P);
    EXPECT_EQ(Entries(Num, N), C.DFSNum);
    EXPECT_EQ(Entries(P, N), C.DFSPred);
  }
}

TEST(GraphTraversal, SearchesRefuseAStartOutsideTheGraph) {
  // Three nodes: 0, the node after the last and one past the node arrays are outside.
  auto G = NewGraph({{2, 3}, {1}, {1}});
  auto Paths = std::make_unique<NodeMatrix>();
  for (Node S : {Node(0), Node(4), Node(MaxNode + 1)}) {
    TNodeInfo Num, P, Len;
    Num.fill(7);
    P.fill(7);
    Len.fill(7);
    Node NbPaths = 7;
    EXPECT_EQ(Raised([&] { G->BFS(S, Num, P); }), GraphError("BFS: sommet hors du graphe")) << S;
    EXPECT_EQ(Raised([&] { G->DFS(S, Num, P); }), GraphError("DFS: sommet hors du graphe")) << S;
    EXPECT_EQ(Raised([&] { G->DFSAllPath(S, 1, NbPaths, Len, *Paths, 5); }),
              GraphError("DFSAllPath: sommet hors du graphe"))
        << S;
    EXPECT_EQ(Entries(Num, 3), (TNodes{7, 7, 7})) << S;
    EXPECT_EQ(Entries(P, 3), (TNodes{7, 7, 7})) << S;
    EXPECT_EQ(Entries(Len, 3), (TNodes{7, 7, 7})) << S;
    EXPECT_EQ(NbPaths, 7) << S;
  }
}

TEST(GraphTraversal, BFSPathListsTheArcsOfShortestPaths) {
  auto G = NewGraph(Square, true);
  SetRandSeed(12345);
  const int32_t Seed = RandSeed();
  Node NbArcs;
  TNodeInfo From, To;
  TNodeCost Dist;
  Dist.fill(-1);
  G->BFSPath(1, NbArcs, From, To, Dist);
  ASSERT_EQ(NbArcs, 5);
  EXPECT_EQ(Entries(From, 5), (TNodes{1, 1, 1, 2, 3}));
  EXPECT_EQ(Entries(To, 5), (TNodes{1, 2, 3, 4, 4}));
  EXPECT_EQ(Entries(Dist, 5), (std::vector<int32_t>{0, 1, 1, 2, 0}));
  EXPECT_EQ(RandSeed(), Seed);

  // A directed graph: an arc with no reverse still counts once.
  G = NewGraph({{2, 3}, {3}, {}});
  G->BFSPath(1, NbArcs, From, To, Dist);
  ASSERT_EQ(NbArcs, 3);
  EXPECT_EQ(Entries(To, 3), (TNodes{1, 2, 3}));
}

TEST(GraphTraversal, DFSAllPathWithALengthLimit) {
  const struct {
    TLists Lists;
    Node S, T, MaxLen;
    std::vector<TNodes> Paths;
  } Cases[] = {
      {Square, 1, 4, 3, {{1, 2, 4}, {1, 3, 4}}},
      {Square, 1, 4, 2, {}},
      {Square, 1, 1, 3, {{1}}},
      // A path may pass through a node that an earlier path left.
      {{{2, 3}, {3, 4}, {4}, {}}, 1, 4, 4, {{1, 2, 3, 4}, {1, 2, 4}, {1, 3, 4}}},
  };
  auto Paths = std::make_unique<NodeMatrix>();
  for (const auto& C : Cases) {
    auto G = NewGraph(C.Lists);
    Node NbPaths;
    TNodeInfo Len;
    G->DFSAllPath(C.S, C.T, NbPaths, Len, *Paths, C.MaxLen);
    std::vector<TNodes> Found;
    for (Node R = 1; R <= NbPaths; ++R) Found.push_back(Entries((*Paths)[R], Len[R]));
    EXPECT_EQ(Found, C.Paths);
  }
}

TEST(GraphTraversal, CircuitsAndComponents) {
  Node Len;
  TNodeInfo Circuit;
  NewGraph({{2}, {3}, {1}})->GetCircuit(Circuit, Len);
  ASSERT_EQ(Len, 3);
  EXPECT_EQ(Entries(Circuit, 3), (TNodes{1, 2, 3}));
  // The circuit 2-3-4 is found from 1, which is not on it; a loop is a circuit of one node.
  NewGraph({{2}, {3}, {4}, {2}})->GetCircuit(Circuit, Len);
  EXPECT_EQ(Entries(Circuit, Len), (TNodes{2, 3, 4}));
  NewGraph({{}, {3}, {3}})->GetCircuit(Circuit, Len);
  EXPECT_EQ(Entries(Circuit, Len), (TNodes{3}));
  NewGraph({{2, 3}, {3}, {}})->GetCircuit(Circuit, Len);
  EXPECT_EQ(Len, 0);

  Node NbComp;
  TNodeInfo CC;
  NewGraph({{3}, {4}, {1}, {2}}, true)->AllCC(NbComp, CC);
  EXPECT_EQ(NbComp, 2);
  EXPECT_EQ(Entries(CC, 4), (TNodes{1, 2, 1, 2}));

  TNodeInfo SCC;
  NewGraph({{2}, {1, 3}, {}})->AllSCC(NbComp, SCC);
  EXPECT_EQ(NbComp, 2);
  EXPECT_EQ(Entries(SCC, 3), (TNodes{2, 2, 1}));
}

TEST(GraphTraversal, StrongComponentsAgreeWithReachability) {
  for (int32_t Seed = 1; Seed <= 60; ++Seed) {
    T_GRAPHE_LISTE G;
    const Node N = static_cast<Node>(3 + Seed % 25);
    G.RandGraph(N, 0, false, false, false, nullptr, 1, 1, 1.5 / N, Seed, false);
    std::vector<TNodeInfo> Reached(N + 1);
    for (Node X = 1; X <= N; ++X) {
      TNodeInfo P;
      G.BFS(X, Reached[X], P);
    }
    Node NbComp;
    TNodeInfo SCC;
    G.AllSCC(NbComp, SCC);
    for (Node X = 1; X <= N; ++X) {
      ASSERT_GE(SCC[X], 1);
      ASSERT_LE(SCC[X], NbComp);
      for (Node Y = 1; Y <= N; ++Y) {
        const bool XY = Reached[X][Y] != 0, YX = Reached[Y][X] != 0;
        ASSERT_EQ(SCC[X] == SCC[Y], XY && YX) << "seed " << Seed << ": " << X << ", " << Y;
        // A component is completed before every component that reaches it.
        if (XY && !YX) {
          ASSERT_GT(SCC[X], SCC[Y]) << "seed " << Seed;
        }
      }
    }
  }
}

TEST(GraphTraversal, TwoColouring) {
  bool IsBip;
  TNodeInfo Side;
  NewGraph({{2, 3}, {1, 3}, {1, 2}}, true)->Bipartite(IsBip, Side);
  EXPECT_FALSE(IsBip);
  // 1-2, 2-4, 4-3, 3-1.
  NewGraph({{2, 3}, {1, 4}, {1, 4}, {2, 3}}, true)->Bipartite(IsBip, Side);
  EXPECT_TRUE(IsBip);
  EXPECT_EQ(Entries(Side, 4), (TNodes{1, 2, 2, 1}));
  // The triangle 3-4-5 stops the search from 3; the later node 6 stays without a side.
  NewGraph({{2}, {1}, {4, 5}, {3, 5}, {3, 4}, {}}, true)->Bipartite(IsBip, Side);
  EXPECT_FALSE(IsBip);
  EXPECT_EQ(Entries(Side, 6), (TNodes{1, 2, 1, 2, 2, 0}));
}

TEST(GraphTraversal, LayersOfAnAcyclicGraph) {
  Node NL;
  TNodeInfo Layer, Order;
  NewGraph({{2, 3}, {4}, {4}, {}})->GetLayers(NL, Layer, Order);
  EXPECT_EQ(NL, 3);
  EXPECT_EQ(Entries(Order, 4), (TNodes{1, 2, 3, 4}));
  EXPECT_EQ(Entries(Layer, 4), (TNodes{1, 2, 2, 3}));
  // Nodes that reach in-degree 0 while a layer is placed belong to the next layer.
  NewGraph({{}, {1}, {2}, {1}})->GetLayers(NL, Layer, Order);
  EXPECT_EQ(NL, 3);
  EXPECT_EQ(Entries(Order, 4), (TNodes{3, 4, 2, 1}));
  EXPECT_EQ(Entries(Layer, 4), (TNodes{3, 2, 1, 1}));
  NewGraph({{2}, {3}, {2}})->GetLayers(NL, Layer, Order);
  EXPECT_EQ(NL, 0);
}

TEST(GraphTraversal, BuildPredsReversesEveryArc) {
  T_GRAPHE_LISTE R;
  auto Inv = std::make_unique<TInverse>();
  NewGraph({{3}, {3}, {}})->BuildPreds(R, Inv.get());
  EXPECT_EQ(ListsOf(R), (TLists{{}, {}, {2, 1}}));
  EXPECT_EQ((*Inv)[1], 2);
  EXPECT_EQ((*Inv)[2], 1);

  for (int32_t Seed = 1; Seed <= 20; ++Seed) {
    T_GRAPHE_LISTE G;
    G.RandGraph(static_cast<Node>(5 + Seed), 0, false, false, false, nullptr, 1, 1, 0.3, Seed,
                false);
    G.BuildPreds(R, Inv.get());
    ASSERT_EQ(R.LIRE_M(), G.LIRE_M());
    ASSERT_EQ(R.LIRE_HEAD(R.GraphOrder() + 1), G.LIRE_M() + 1);
    for (Node Y = 1; Y <= R.GraphOrder(); ++Y)
      for (ArcNum J = R.LIRE_HEAD(Y); J < R.LIRE_HEAD(Y + 1); ++J) {
        const ArcNum K = (*Inv)[J];
        // Arc K of G runs from R's head to Y, and the arcs into Y come by decreasing K.
        ASSERT_EQ(G.LIRE_SUCC(K), Y);
        ASSERT_GE(K, G.LIRE_HEAD(R.LIRE_SUCC(J)));
        ASSERT_LT(K, G.LIRE_HEAD(R.LIRE_SUCC(J) + 1));
        if (J > R.LIRE_HEAD(Y)) {
          ASSERT_LT(K, (*Inv)[J - 1]);
        }
      }
    // Without a correspondence array the reverse graph is the same.
    T_GRAPHE_LISTE R2;
    G.BuildPreds(R2, nullptr);
    ASSERT_EQ(ListsOf(R2), ListsOf(R));
  }
}

TEST(GraphTraversal, Refusals) {
  auto Directed = NewGraph({{2}, {1}});
  auto Undirected = NewGraph({{2}, {1}}, true);
  auto Twice = NewGraph({{2, 2}, {}});
  const int32_t Seed = 777;
  SetRandSeed(Seed);
  const int32_t SeedRead = RandSeed();
  Node N;
  bool B;
  TNodeInfo A1, A2;
  TNodeCost D;
  T_GRAPHE_LISTE R;
  const std::pair<std::function<void()>, std::string> Cases[] = {
      {[&] { Directed->AllCC(N, A1); }, "AllCC: graphe non simple"},
      {[&] { Directed->Bipartite(B, A1); }, "Bipartite: graphe non simple"},
      {[&] { Undirected->BuildPreds(R, nullptr); }, "BuildPreds: graphe simple"},
      {[&] { Undirected->GetCircuit(A1, N); }, "GetCircuit: graphe non oriente"},
      {[&] { Undirected->GetLayers(N, A1, A2); }, "GetLayers: graphe simple"},
      {[&] { Twice->BFSPath(1, N, A1, A2, D); }, "BFSPath: arcs multiples detectes"},
  };
  for (const auto& [Call, Text] : Cases) EXPECT_EQ(Raised(Call), GraphError(Text));
  // The arc check reseeds the generator; its seed is written back also after the refusal.
  EXPECT_EQ(RandSeed(), SeedRead);
}

TEST(GraphTraversal, FixedCapacitiesAreRefused) {
  Node NbArcs;
  TNodeInfo From, To;
  TNodeCost Dist;
  // 1 + A + A * B entries: 1000 fit, 1001 do not.
  NewGraph(Fan(27, 36))->BFSPath(1, NbArcs, From, To, Dist);
  EXPECT_EQ(NbArcs, 1000);
  EXPECT_EQ(Raised([&] { NewGraph(Fan(25, 39))->BFSPath(1, NbArcs, From, To, Dist); }),
            GraphError("BFSPath: trop d'arcs"));

  auto Paths = std::make_unique<NodeMatrix>();
  Node NbPaths;
  TNodeInfo Len;
  auto G = NewGraph(LayeredLists({10, 10, 10}));
  G->DFSAllPath(1, G->GraphOrder(), NbPaths, Len, *Paths, 5);
  EXPECT_EQ(NbPaths, 1000);
  G = NewGraph(LayeredLists({10, 10, 11}));
  EXPECT_EQ(Raised([&] { G->DFSAllPath(1, G->GraphOrder(), NbPaths, Len, *Paths, 5); }),
            GraphError("DFSAllPath: trop de chemins"));
}
