#include "USelvaneView.h"

#include <gtest/gtest.h>

#include <set>

using namespace pardel;

namespace {

// A K-node latent grid whose node k sits at (k, -k).
TMatrix Grid(int K) {
  TMatrix g;
  DimMatrix(g, K, 2);
  for (int k = 1; k <= K; ++k) {
    g[k][1] = k;
    g[k][2] = -k;
  }
  return g;
}

} // namespace

TEST(Colours, RankedValuesTakeTheTableColours) {
  const struct {
    std::vector<std::string> values; // per record
    std::vector<TColor> colours;
  } cases[] = {
      {{"B", "a", "C"}, {clGray, clBlack, clWhite}},
      {{"x", "X", ""}, {clBlack, clBlack, clCream}}, // records without the field are cream
      {{"1", "2"}, {clBlack, clWhite}},
      {{"1", "2", "3", "4"}, {clBlack, clGray, clSilver, clWhite}},
      {{"1", "2", "3", "4", "5"}, {clBlack, clGray, clGray, clSilver, clWhite}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> present;
    for (const auto& v : c.values)
      if (!v.empty()) present.push_back(v);
    const std::vector<std::string> sorted = SortedUnique(present);
    for (size_t r = 0; r < c.values.size(); ++r)
      EXPECT_EQ(ValueColor(static_cast<int>(sorted.size()), RankOf(sorted, c.values[r])),
                c.colours[r])
          << c.values[r];
  }
  EXPECT_EQ(ValueColor(0, 0), clCream); // no field chosen yet
  EXPECT_EQ(RedOf(clCream), 0xFF);
  EXPECT_EQ(GreenOf(clCream), 0xFB);
  EXPECT_EQ(BlueOf(clCream), 0xF0);
}

TEST(Colours, MoreThanFiveValuesFollowAnOrderedRamp) {
  for (int count : {6, 7, 40, 32767}) {
    std::set<TColor> seen;
    double lastLightness = -1;
    for (int rank = 1; rank <= count; ++rank) {
      const TColor c = ValueColor(count, rank);
      EXPECT_NE(c, clCream);
      seen.insert(c);
      // Light grows with the rank (up to the rounding of each channel), so the order of the values
      // can be read off the map.
      const double light = 0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
      EXPECT_GE(light, lastLightness - 1.0) << count << " " << rank;
      lastLightness = light;
    }
    if (count <= 40) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(count));
    }
  }
  EXPECT_EQ(ValueColor(6, 1), 0x540144u);
  EXPECT_EQ(ValueColor(6, 6), 0x25E7FDu);
}

// Beyond five values a field of numbers is ramped in numeric order, not in the text order of the
// sorted list (where -0.02 < -3 and 10 < 2); one value that is no number keeps the list's order.
TEST(Colours, NumbersBeyondFiveValuesAreRampedInNumericOrder) {
  const struct {
    const char* name;
    std::vector<std::string> values; // as the records hold them
    std::vector<int> ramp;           // the ramp rank of each
  } cases[] = {
      {"reals", {"-0.02", "-3", "10", "1", "2", "0.5"}, {2, 1, 6, 4, 5, 3}},
      {"exponents and blanks", {"1e3", " 7 ", "-1E-2", "+8", "900", "0"}, {6, 3, 1, 4, 5, 2}},
      {"equal numbers share", {"1", "1.0", "2", "3", "4", "5"}, {1, 1, 3, 4, 5, 6}},
      {"one text", {"10", "9", "100", "1", "2", "n/a"}, {2, 5, 3, 1, 4, 6}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> sorted = SortedUnique(c.values);
    const std::vector<TColor> colours = FieldColors(sorted);
    ASSERT_EQ(colours.size(), sorted.size()) << c.name;
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(colours[RankOf(sorted, c.values[i]) - 1], ValueColor(6, c.ramp[i]))
          << c.name << ": " << c.values[i];
  }
  // Up to five values the table keeps its rule, the list's ranks: 10 before 9.
  const std::vector<std::string> five = SortedUnique({"9", "10", "100", "-1", "-20"});
  EXPECT_EQ(FieldColors(five), (std::vector<TColor>{clBlack, clGray, clGray, clSilver, clWhite}));
  EXPECT_TRUE(FieldColors({}).empty());
}

TEST(Radii, SamplesProjectionsAndResponsibilities) {
  EXPECT_DOUBLE_EQ(SampleRadius(100), 0.1);
  EXPECT_DOUBLE_EQ(ProjectionRadius(SampleRadius(100), 3), 0.03);
  const TMatrix grid = Grid(3);
  const std::vector<RBubble> samples = SampleBubbles(grid, 0.5);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[2].X, 3.0);
  EXPECT_EQ(samples[2].Y, -3.0);
  EXPECT_EQ(samples[2].Radius, 0.5);
  TVector scaled;
  DimVector(scaled, 3);
  scaled[1] = 1;
  scaled[2] = 0.5;
  const std::vector<RBubble> resp = ResponsibilityBubbles(grid, scaled, 0.2);
  ASSERT_EQ(resp.size(), 6u); // one bubble per node, then one dot per node
  EXPECT_DOUBLE_EQ(resp[0].Radius, 0.203);
  EXPECT_DOUBLE_EQ(resp[1].Radius, 0.103);
  EXPECT_DOUBLE_EQ(resp[2].Radius, 0.003);
  EXPECT_EQ(resp[4].X, 2.0);
  EXPECT_EQ(resp[4].Radius, 0.003);
}

TEST(Radii, NodeBubblesOfARecord) {
  const int K = 100;
  TMatrix R;
  DimMatrix(R, 3, K);
  R[2][2] = 0.5;
  R[2][9] = 0.25;
  R[3][4] = -0.5; // no positive value in record 3
  const TMatrix grid = Grid(K);
  const double radius = SampleRadius(K);
  const std::vector<RBubble> nodes = NodeBubbles(R, grid, 1, radius, clWhite);
  ASSERT_EQ(nodes.size(), 100u);
  for (int k = 1; k <= K; ++k) {
    const double expected = k == 2 ? 0.1 : k == 9 ? 0.05 : 0.0;
    EXPECT_DOUBLE_EQ(nodes[k - 1].Radius, expected) << k;
    EXPECT_EQ(nodes[k - 1].Color, clWhite);
  }
  EXPECT_EQ(nodes[8].X, 9.0);
  for (const RBubble& b : NodeBubbles(R, grid, 2, radius, clWhite)) EXPECT_EQ(b.Radius, 0.0);
  EXPECT_TRUE(NodeBubbles(R, grid, 3, radius, clWhite).empty()); // no row for record 4
  EXPECT_TRUE(NodeBubbles(TMatrix(), grid, 0, radius, clWhite).empty());
  // Nodes beyond the latent grid (kept from a larger model) are skipped.
  EXPECT_EQ(NodeBubbles(R, Grid(10), 1, radius, clWhite).size(), 10u);
}

TEST(Navigation, MovesStayWithinTheRecords) {
  using N = TNavigation;
  const struct {
    N move;
    int current, count;
    std::optional<int> target;
  } cases[] = {
      {N::Previous, 0, 5, std::nullopt},
      {N::Previous, 3, 5, 2},
      {N::Next, 4, 5, std::nullopt},
      {N::Next, 3, 5, 4},
      {N::First, 0, 5, 0},
      {N::First, 4, 5, 0},
      {N::Last, 4, 5, 4},
      {N::Last, 0, 5, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Navigate(c.move, c.current, c.count), c.target)
        << static_cast<int>(c.move) << " " << c.current;
  const struct {
    const char* text;
    std::optional<int> record;
  } edits[] = {{"5", 4},
               {"5     ", 4},
               {"1", 0},
               {"7", 6},
               {"0", std::nullopt},
               {"8", std::nullopt},
               {"", std::nullopt},
               {"      ", std::nullopt},
               {"1 2", std::nullopt}};
  for (const auto& e : edits) EXPECT_EQ(GoToRecord(e.text, 7), e.record) << "'" << e.text << "'";
}

TEST(Label, RecordNumberFromOneAndValue) {
  EXPECT_EQ(RecordLabel(4, "C"), "Looking at Record: 5 -|- C");
  EXPECT_EQ(RecordLabel(0, ""), "Looking at Record: 1 -|- ");
}
