/*
 * Builds wire triangles from latent-space neighbours. NearestSlots keeps, for one node, the
 * closest other samples within reach in an array sorted by insertion. BuildWireframe joins each
 * node to every pair of adjacent slots as one triangle.
 */
#include "uWireframe.h"

namespace pardel {

namespace {

void InsertSlot(TNodeSlots& Slots, double D, int J) {
  for (int k = 0; k < SlotCount; ++k) {
    // A slot takes the candidate when its distance is at least D. Empty slots hold SlotReach, so a
    // squared distance of 4 still enters but 4.1 never does, and a NaN distance is never inserted.
    if (!(Slots[k].Dist2 >= D)) continue;
    // Moves later slots down one place; the last slot's entry is dropped.
    for (int m = SlotCount - 1; m > k; --m) Slots[m] = Slots[m - 1];
    Slots[k] = {D, J};
    return;
  }
}

} // namespace

TNodeSlots NearestSlots(const std::vector<TLatentSample>& LS, int I) {
  TNodeSlots slots{};
  const int count = static_cast<int>(LS.size());
  for (int j = 0; j < count; ++j) {
    // A node is never its own neighbour; each call scans every sample.
    if (j == I) continue;
    const double dx = LS[I].x - LS[j].x;
    const double dy = LS[I].y - LS[j].y;
    InsertSlot(slots, dx * dx + dy * dy, j);
  }
  return slots;
}

std::vector<T3DPointF> BuildWireframe(const std::vector<TLatentSample>& LS,
                                      const std::vector<T3DPointF>& Nodes) {
  std::vector<T3DPointF> vertices;
  const int rows = static_cast<int>(Nodes.size());
  auto hasRow = [rows](int Node) { return Node != NoNode && Node < rows; };
  for (int i = 0; i < static_cast<int>(LS.size()); ++i) {
    if (!hasRow(i)) continue;
    const TNodeSlots slots = NearestSlots(LS, i);
    for (int k = 0; k < SlotCount; ++k) {
      const int a = slots[k].Node;
      // The last slot pairs with the first, closing the fan.
      const int b = slots[(k + 1) % SlotCount].Node;
      if (!hasRow(a) || !hasRow(b)) continue;
      vertices.push_back(Nodes[i]);
      vertices.push_back(Nodes[a]);
      vertices.push_back(Nodes[b]);
    }
  }
  return vertices;
}

} // namespace pardel
