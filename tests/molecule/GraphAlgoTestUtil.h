// Helpers of the graph algorithm tests: weighted graphs from lists of arcs or edges, cost
// matrices from rows, and seeded random graphs.
#pragma once

#include <memory>
#include <vector>

#include "GraphTestUtil.h"
#include "U_GRAPHES.h"

namespace pardel::test {

struct TArcSpec {
  Node X, Y;
  int32_t Cost = 0;
};

// A directed graph of N nodes; each node's arcs in the order listed, costs into W.
inline void BuildArcs(T_GRAPHE_LISTE& G, Node N, const std::vector<TArcSpec>& Arcs, TArcCost& W) {
  TLists Lists(N);
  std::vector<std::vector<int32_t>> Costs(N);
  for (const auto& A : Arcs) {
    Lists[A.X - 1].push_back(A.Y);
    Costs[A.X - 1].push_back(A.Cost);
  }
  BuildGraph(G, Lists);
  ArcNum K = 0;
  for (const auto& C : Costs)
    for (int32_t V : C) W[++K] = V;
}

// A Simple graph of N nodes: each edge {x, y} as the arcs x->y and y->x, each node's arcs in
// the order of the edges.
inline void BuildEdges(T_GRAPHE_LISTE& G, Node N, const std::vector<TArcSpec>& Edges, TArcCost& W) {
  std::vector<TArcSpec> Arcs;
  for (Node X = 1; X <= N; ++X)
    for (const auto& E : Edges) {
      if (E.X == X) Arcs.push_back({E.X, E.Y, E.Cost});
      if (E.Y == X) Arcs.push_back({E.Y, E.X, E.Cost});
    }
  BuildArcs(G, N, Arcs, W);
  G.ECRIRE_SIMPLE(true);
}

// A Simple graph of N nodes from its edges, without costs.
inline void BuildEdges(T_GRAPHE_LISTE& G, Node N, const std::vector<std::pair<Node, Node>>& Edges) {
  std::vector<TArcSpec> Specs;
  for (auto [X, Y] : Edges) Specs.push_back({X, Y, 0});
  auto W = NewGraphArray<TArcCost>();
  BuildEdges(G, N, Specs, *W);
}

// A matrix graph with the given rows; NY > 0 makes it bipartite (NY columns).
inline std::unique_ptr<T_GRAPHE_MATRICIEL> MatrixOf(const std::vector<std::vector<int32_t>>& Rows,
                                                    Node NY = 0, int32_t NoArc = 0,
                                                    bool Simple = true) {
  auto G = std::make_unique<T_GRAPHE_MATRICIEL>();
  G->ECRIRE_NX(static_cast<Node>(Rows.size()));
  G->ECRIRE_NY(NY);
  G->ECRIRE_NOARC(NoArc);
  G->ECRIRE_SIMPLE(Simple);
  for (size_t I = 0; I < Rows.size(); ++I)
    for (size_t J = 0; J < Rows[I].size(); ++J)
      G->ECRIRE_A(static_cast<Node>(I + 1), static_cast<Node>(J + 1), Rows[I][J]);
  return G;
}

// The tail of every arc, 1..M.
inline std::vector<Node> TailsOf(const T_GRAPHE_LISTE& G) {
  std::vector<Node> Tail(G.LIRE_M() + 1, 0);
  for (Node X = 1; X <= G.GraphOrder(); ++X)
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K) Tail[K] = X;
  return Tail;
}

} // namespace pardel::test
