// Bipartite graphs: maximum matching by augmenting paths, the source-sink network of a
// bipartite cost matrix, and the minimum-cost assignment solved as a flow on that network.
#include <algorithm>

#include "U_GRAPHES.h"

namespace pardel {

namespace {
// Matches Y with the X node that labelled it, and each X node on the path with the Y node
// that labelled it in turn, back to a free X node.
void AugmentMatching(Node Y, TNodeInfo& Mate, const TNodeInfo& Pred) {
  while (Y != 0) {
    const Node P = Pred[Y];
    const Node Old = Mate[P];
    Mate[Y] = P;
    Mate[P] = Y;
    Y = Old;
  }
}
} // namespace

void T_GRAPHE_LISTE::BipMatch(Node& NbMatched, TNodeInfo& Mate) const {
  CheckGraph("BipMatch");
  if (LIRE_NY() == 0) Error("BipMatch: graphe non biparti");
  const Node NX = LIRE_NX();
  NbMatched = 0;
  for (Node X = 1; X <= GraphOrder(); ++X) Mate[X] = 0;
  for (Node X = 1; X <= NX; ++X)
    for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1); ++K)
      if (Mate[LIRE_SUCC(K)] == 0) {
        Mate[X] = LIRE_SUCC(K);
        Mate[LIRE_SUCC(K)] = X;
        ++NbMatched;
        break;
      }
  if (NbMatched == std::min(NX, LIRE_NY())) return;
  // Each phase searches breadth-first from all free X nodes for one augmenting path.
  TNodeInfo Pred{};
  for (bool Found = true; Found;) {
    Found = false;
    T_PILE_FILE Queue;
    for (Node X = 1; X <= NX; ++X)
      if (Mate[X] == 0) Queue.EnQueue(X);
    if (Queue.SetIsEmpty()) return;
    for (Node Y = NX + 1; Y <= GraphOrder(); ++Y) Pred[Y] = 0;
    while (!Queue.SetIsEmpty() && !Found) {
      Node X;
      Queue.DeQueue(X);
      for (ArcNum K = LIRE_HEAD(X); K < LIRE_HEAD(X + 1) && !Found; ++K) {
        const Node Y = LIRE_SUCC(K);
        if (Mate[Y] == 0) {
          Found = true;
          ++NbMatched;
          Pred[Y] = X;
          AugmentMatching(Y, Mate, Pred);
        } else if (Pred[Y] == 0) {
          Pred[Y] = X;
          Queue.EnQueue(Mate[Y]);
        }
      }
    }
  }
}

void T_GRAPHE_LISTE::MakeNetwork(const T_GRAPHE_MATRICIEL& Mat, TArcCost& Cap, TArcCost& W, Node& s,
                                 Node& t) {
  const Node NX = Mat.LIRE_NX(), NY = Mat.LIRE_NY();
  // The network's sentinel Head[t+1] and M+1 must stay inside the graph's capacity.
  if (NX + NY + 2 > GraphMaxNodes) Error("MakeNetwork: trop de sommets");
  int64_t Arcs = NX + NY;
  for (Node X = 1; X <= NX; ++X)
    for (Node J = 1; J <= NY; ++J) Arcs += Mat.LIRE_A(X, J) != Mat.LIRE_NOARC();
  if (Arcs > GraphMaxArcs) Error("MakeNetwork: trop d'arcs");
  s = static_cast<Node>(NX + NY + 1);
  t = static_cast<Node>(NX + NY + 2);
  ECRIRE_NX(t);
  ECRIRE_NY(0);
  ECRIRE_SIMPLE(false);
  ArcNum M = 0;
  auto Append = [&](Node Y, int32_t Capacity, int32_t Cost) {
    ECRIRE_SUCC(++M, Y);
    Cap[M] = Capacity;
    W[M] = Cost;
  };
  for (Node X = 1; X <= NX; ++X) {
    ECRIRE_HEAD(X, M + 1);
    for (Node J = 1; J <= NY; ++J)
      if (Mat.LIRE_A(X, J) != Mat.LIRE_NOARC())
        Append(static_cast<Node>(NX + J), 32767, Mat.LIRE_A(X, J));
  }
  for (Node Y = NX + 1; Y <= NX + NY; ++Y) {
    ECRIRE_HEAD(Y, M + 1);
    Append(t, 1, 0);
  }
  ECRIRE_HEAD(s, M + 1);
  for (Node X = 1; X <= NX; ++X) Append(X, 1, 0);
  ECRIRE_HEAD(t, M + 1);
  ECRIRE_HEAD(t + 1, M + 1);
  ECRIRE_M(M);
}

void T_GRAPHE_MATRICIEL::Assignment(Node& NbAssigned, int32_t& TotalCost, TNodeInfo& Mate) const {
  CheckGraph("Assignment");
  if (LIRE_NY() == 0) Error("Assignment: graphe non biparti");
  T_GRAPHE_LISTE Network;
  auto Cap = NewGraphArray<TArcCost>(), W = NewGraphArray<TArcCost>(),
       X = NewGraphArray<TArcCost>();
  Node S, T;
  Network.MakeNetwork(*this, *Cap, *W, S, T);
  int32_t Flow, Cost;
  Network.Busacker(*Cap, *W, S, T, std::min(LIRE_NX(), LIRE_NY()), Flow, Cost, *X);
  NbAssigned = static_cast<Node>(Flow);
  TotalCost = Cost;
  for (Node U = 1; U <= GraphOrder(); ++U) Mate[U] = 0;
  for (Node U = 1; U <= LIRE_NX(); ++U)
    for (ArcNum K = Network.LIRE_HEAD(U); K < Network.LIRE_HEAD(U + 1); ++K)
      if ((*X)[K] > 0) {
        Mate[U] = Network.LIRE_SUCC(K);
        Mate[Network.LIRE_SUCC(K)] = U;
        break;
      }
}

} // namespace pardel
