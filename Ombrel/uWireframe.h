// The wireframe of the manifold: every node joined to up to six nearest nodes of the latent
// space by a fan of triangles.
#pragma once

#include "uCoordinates.h"
#include "uLatentSamples.h"

#include <array>
#include <vector>

namespace pardel {

constexpr int SlotCount = 6;
constexpr int NoNode = -1;
// Only nodes within latent distance 2 (squared 4, inclusive) become neighbours.
constexpr double SlotReach = 4.0;

struct TNodeSlot {
  double Dist2 = SlotReach;
  int Node = NoNode;
};
using TNodeSlots = std::array<TNodeSlot, SlotCount>;

// The nearest other nodes of node I (0-based) in increasing squared distance; of equal
// distances the later node comes first. Slots without a node keep NoNode.
TNodeSlots NearestSlots(const std::vector<TLatentSample>& LS, int I);

// Three vertices per triangle: for every node i and slot k, the triangle of node i, slot k
// and slot k + 1 (slot 1 after slot 6), node k being row k of Nodes. A triangle is left out
// when a slot has no node or a corner has no row in Nodes, so that no stray corner is drawn.
std::vector<T3DPointF> BuildWireframe(const std::vector<TLatentSample>& LS,
                                      const std::vector<T3DPointF>& Nodes);

} // namespace pardel
