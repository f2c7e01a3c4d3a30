#include "uWireframe.h"

#include <gtest/gtest.h>

using namespace pardel;

namespace {

std::vector<int> SlotNodes(const TNodeSlots& S) {
  std::vector<int> nodes;
  for (const TNodeSlot& s : S) nodes.push_back(s.Node);
  return nodes;
}

// Row-major n x n latent grid with spacing 1; node r * n + c at (c, r).
std::vector<TLatentSample> Grid(int N) {
  std::vector<TLatentSample> g;
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) g.push_back({double(c), double(r)});
  return g;
}

constexpr int _ = NoNode;

} // namespace

TEST(NearestSlots, ReachTiesAndOrder) {
  const struct {
    const char* what;
    std::vector<TLatentSample> ls;
    std::vector<int> slots;
  } cases[] = {
      {"distance exactly 2 is taken", {{0, 0}, {2, 0}}, {1, _, _, _, _, _}},
      {"2.0001 is not", {{0, 0}, {2.0001, 0}}, {_, _, _, _, _, _}},
      {"equal distances: larger index first", {{0, 0}, {1, 0}, {0, 1}}, {2, 1, _, _, _, _}},
      {"increasing distance", {{0, 0}, {1.5, 0}, {0.5, 0}, {0, 1}}, {2, 3, 1, _, _, _}},
      {"the seventh nearest drops out",
       {{0, 0}, {0.7, 0}, {0.1, 0}, {0.6, 0}, {0.2, 0}, {0.5, 0}, {0.3, 0}, {0.4, 0}},
       {2, 4, 6, 7, 5, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(SlotNodes(NearestSlots(c.ls, 0)), c.slots) << c.what;
  const TNodeSlots exact = NearestSlots({{0, 0}, {2, 0}}, 0);
  EXPECT_EQ(exact[0].Dist2, 4.0);
  EXPECT_EQ(exact[1].Dist2, SlotReach);
}

TEST(NearestSlots, InnerNodeOfASquareGrid) {
  // Four axial neighbours (later first), then the two diagonal ones with the largest indices.
  EXPECT_EQ(SlotNodes(NearestSlots(Grid(3), 4)), (std::vector<int>{7, 5, 3, 1, 8, 6}));
}

TEST(BuildWireframe, FanOfTrianglesInSlotOrder) {
  const std::vector<TLatentSample> ls = Grid(3);
  std::vector<T3DPointF> nodes;
  for (int k = 0; k < 9; ++k) nodes.push_back({float(k), 0, 0}); // x tells the node
  const std::vector<T3DPointF> v = BuildWireframe(ls, nodes);
  // A corner node of a 3 x 3 grid reaches five nodes, so two of its triangles lack a corner.
  ASSERT_EQ(v.size(), (9u * 6u - 4u * 2u) * 3u);
  std::vector<std::array<int, 3>> inner;
  for (size_t t = 0; t < v.size(); t += 3)
    if (v[t][0] == 4) inner.push_back({int(v[t][0]), int(v[t + 1][0]), int(v[t + 2][0])});
  const std::vector<std::array<int, 3>> expected{{4, 7, 5}, {4, 5, 3}, {4, 3, 1},
                                                 {4, 1, 8}, {4, 8, 6}, {4, 6, 7}};
  EXPECT_EQ(inner, expected);
}

TEST(BuildWireframe, TrianglesWithoutACornerAreLeftOut) {
  // Node 0 reaches only nodes 1 and 2: one triangle (0, 1, 2) of its six; the far node 3
  // reaches nobody.
  const std::vector<TLatentSample> ls{{0, 0}, {1, 0}, {0, 1.5}, {9, 9}};
  const std::vector<T3DPointF> nodes{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  const std::vector<T3DPointF> v = BuildWireframe(ls, nodes);
  // Nodes 1 and 2 see each other and node 0: one triangle each as well.
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v[0][0], 0.0f);
  EXPECT_EQ(v[1][0], 1.0f);
  EXPECT_EQ(v[2][0], 2.0f);
  // Fewer node rows than latent samples: the nodes without a row take no part.
  EXPECT_EQ(BuildWireframe(Grid(3), {{0, 0, 0}, {1, 0, 0}}).size(), 0u);
  EXPECT_EQ(BuildWireframe(Grid(3), {}).size(), 0u);
}
