/*
 * Tests the base of the map models. CreateMMatrix lays out n points in the square from -1 to 1.
 * Init sizes the weights W and builds the basis matrix Phi from the node lattice MatX and the
 * centre lattice MatM. The Dim sizing methods refuse unset sizes, Project takes weighted means of
 * node positions, and GTMExp is checked against the library exponential. Init needs D set
 * beforehand, and with ModelLoaded it keeps the weights it finds.
 */
#include "UGTMBase.h"
#include "uexp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace pardel;

namespace {

// The base class is never created by itself; a thin subclass makes it testable.
struct TBareModel : TGTMBase {};

// One lattice size with its expected points, rounded to six decimals.
struct TLatticeCase {
  int n;
  std::vector<std::pair<double, double>> points;
};

} // namespace

// Column 1 is evenly spaced from -1 to 1, as for n = 5: -1, -0.5, 0, 0.5, 1. A single point sits
// at the origin.
TEST(CreateMMatrix, GoldenRatioLattices) {
  const TLatticeCase cases[] = {
      {1, {{0, 0}}},
      {2, {{-1, 1}, {1, -1}}},
      {3, {{-1, 0.236068}, {0, -1}, {1, 1}}},
      {4, {{-1, 0.236068}, {-0.333333, -1}, {0.333333, 1}, {1, -0.236068}}},
      {5, {{-1, 0.381966}, {-0.5, -0.618034}, {0, 1}, {0.5, 0}, {1, -1}}},
  };
  for (const TLatticeCase& c : cases) {
    const TMatrix L = CreateMMatrix(c.n);
    ASSERT_EQ(L.High(), c.n);
    ASSERT_EQ(L.ColHigh(), 2);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_NEAR(L[i][1], c.points[i - 1].first, 5e-7) << "n=" << c.n << " i=" << i;
      EXPECT_NEAR(L[i][2], c.points[i - 1].second, 5e-7) << "n=" << c.n << " i=" << i;
    }
  }
}

// Column 1 starts at exactly -1 and ends at exactly 1, and column 2 reaches -1 and 1 exactly once
// each, at every size tried.
TEST(CreateMMatrix, EndsAndExtremesAreExact) {
  for (int n : {2, 7, 25, 100, 1600}) {
    const TMatrix L = CreateMMatrix(n);
    EXPECT_EQ(L[1][1], -1.0);
    EXPECT_EQ(L[n][1], 1.0);
    int low = 0, high = 0;
    for (int i = 1; i <= n; ++i) {
      low += L[i][2] == -1.0;
      high += L[i][2] == 1.0;
    }
    EXPECT_EQ(low, 1) << n;
    EXPECT_EQ(high, 1) << n;
  }
}

TEST(CreateMMatrix, RefusesPointCountsALatticeCannotHold) {
  // Counts from 1 to 32767 are accepted; 0, negatives and anything larger throw EGTMError.
  for (int n : {0, -3, 32768}) EXPECT_THROW(CreateMMatrix(n), EGTMError) << n;
  EXPECT_EQ(CreateMMatrix(32767).High(), 32767);
}

TEST(TGTMBaseInit, AutomaticAndGivenWidths) {
  // A width of 0 or below asks for the automatic value 1.128, while a positive width is kept as
  // given.
  const struct { double given, expected; } cases[] = {{-1, 1.128}, {0, 1.128}, {-7, 1.128}, {2, 2}};
  for (const auto& c : cases) {
    TBareModel m;
    m.D = 3;
    // W is sized D by M, so D must be set before Init.
    m.Init(25, 4, c.given);
    EXPECT_DOUBLE_EQ(m.sigma, c.expected) << c.given;
    EXPECT_EQ(m.K, 25);
    EXPECT_EQ(m.M, 4);
    EXPECT_EQ(m.Phi.High(), 25);
    EXPECT_EQ(m.Phi.ColHigh(), 4);
    EXPECT_EQ(m.W.High(), 3);
    EXPECT_EQ(m.W.ColHigh(), 4);
  }
}

TEST(TGTMBaseInit, WidthScalesOnlyTheSecondCoordinate) {
  // With K = M the nodes and the centres are the same lattice.
  TBareModel m;
  m.D = 1;
  m.Init(2, 2, 2.0);
  EXPECT_EQ(m.Phi[1][1], 1.0);
  EXPECT_EQ(m.Phi[2][2], 1.0);
  // The two points differ by 2 in each coordinate: exp(-0.5 * (4 + 4 / 4)).
  EXPECT_NEAR(m.Phi[1][2], std::exp(-2.5), 1e-15);

  // Hand-placed points: a difference of 1 in one coordinate only.
  m.MatX[1][1] = 0;
  m.MatX[1][2] = 0;
  m.MatM[1][1] = 1;
  m.MatM[1][2] = 0;
  m.MatM[2][1] = 0;
  m.MatM[2][2] = 1;
  // With sigma 2, s2 is 4. A unit step in the first coordinate gives exp(-0.5) ≈ 0.606531, and in
  // the second, divided by s2, it gives exp(-0.125) ≈ 0.882497.
  const double s2 = m.sigma * m.sigma;
  const double first = GTMExp(-0.5 * (1.0 + 0.0 / s2));
  const double second = GTMExp(-0.5 * (0.0 + 1.0 / s2));
  EXPECT_NEAR(first, 0.606531, 5e-7);
  EXPECT_NEAR(second, 0.882497, 5e-7);
}

TEST(TGTMBaseInit, BasisMatchesTheFormulaForEveryPair) {
  TBareModel m;
  m.D = 2;
  m.Init(9, 4, 0.7);
  for (int k = 1; k <= 9; ++k)
    for (int j = 1; j <= 4; ++j) {
      const double dx = m.MatM[j][1] - m.MatX[k][1], dy = m.MatM[j][2] - m.MatX[k][2];
      // 0.49 is the square of the width 0.7 given to Init.
      EXPECT_NEAR(m.Phi[k][j], std::exp(-0.5 * (dx * dx + dy * dy / 0.49)), 1e-15);
    }
}

TEST(TGTMBaseInit, LoadedModelKeepsWeightsAndRecomputesLattices) {
  TBareModel m;
  m.D = 2;
  m.K = 4;
  m.M = 2;
  // W and MatX must be sized before their entries can be set.
  m.DimW();
  m.W[1][1] = 0.25;
  m.W[2][2] = -3;
  m.DimMatX();
  m.MatX[1][1] = 42; // a lattice as read from a file
  m.ModelLoaded = true;
  // With ModelLoaded, Init keeps W but rebuilds both lattices, so the 42 read in is replaced by
  // CreateMMatrix's value.
  m.Init();
  EXPECT_EQ(m.W[1][1], 0.25);
  EXPECT_EQ(m.W[2][2], -3);
  const TMatrix X = CreateMMatrix(4), C = CreateMMatrix(2);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(m.MatX[k][1], X[k][1]);
  for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.MatM[j][2], C[j][2]);
}

TEST(TGTMBaseInit, RefusesSizesOutOfRangeAndAZeroWidth) {
  const struct { int K, M; } sizes[] = {{0, 1}, {1, 0}, {-1, 5}, {5, -2}, {32768, 1}, {1, 40000}};
  for (const auto& s : sizes) {
    TBareModel m;
    m.D = 1;
    // The refusal comes before any matrix is sized, so Phi and W stay empty.
    EXPECT_THROW(m.Init(s.K, s.M, -1), EGTMError) << s.K << "," << s.M;
    EXPECT_TRUE(m.Phi.Empty());
    EXPECT_TRUE(m.W.Empty());
  }
  TBareModel m;
  m.D = 1;
  m.K = m.M = 3;
  // Init without arguments uses the K, M and sigma already set, and a zero width is refused.
  m.sigma = 0;
  EXPECT_THROW(m.Init(), EGTMError);
  EXPECT_TRUE(m.Phi.Empty());
}

TEST(TGTMBaseSizing, UnsetSizesAreRefusedWithTheirMessages) {
  TBareModel m;
  // Runs f and returns the EGTMError message, or "no error" when nothing is thrown.
  const auto message = [](auto&& f) {
    try {
      f();
    } catch (const EGTMError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  m.D = 2; // M still 0
  EXPECT_EQ(message([&] { m.DimW(); }),
            "ERROR TGTMBase.DimW: input space dimension D and/or number of traits M not set.");
  m.K = 3; // N still 0
  EXPECT_EQ(message([&] { m.DimR(); }),
            "ERROR TGTMBase.DimR: number of samples K and/or number of instances N not set.");
  EXPECT_EQ(message([&] { m.DimMatM(); }), "ERROR TGTMBase.DimMatM: number of traits M not set.");
  m.K = 0;
  EXPECT_EQ(message([&] { m.DimMatX(); }), "ERROR TGTMBase.DimMatX: number of samples K not set.");
  m.K = -1; // a negative size passes the test and gives an empty matrix
  m.DimMatX();
  EXPECT_TRUE(m.MatX.Empty());
}

TEST(TGTMBase, LogLikelyhoodIsAbstract) {
  TBareModel m;
  EXPECT_THROW(m.LogLikelyhood(), EAbstractError);
}

// Each projected row n is the mean of the node positions weighted by column n of R, which is K by
// N. Here row 1 lands on node 3, and row 2 takes 0.25 of node 1 plus 0.75 of node 2.
TEST(TGTMBaseProject, WeightedMeanOfNodePositions) {
  TBareModel m;
  m.D = 1;
  m.Init(3, 1, -1);
  m.N = 2;
  m.DimR();
  // Row 1 all on node 3, row 2 split between nodes 1 and 2.
  m.R[3][1] = 1;
  m.R[1][2] = 0.25;
  m.R[2][2] = 0.75;
  m.Project();
  EXPECT_EQ(m.Proj[1][1], m.MatX[3][1]);
  EXPECT_EQ(m.Proj[1][2], m.MatX[3][2]);
  EXPECT_DOUBLE_EQ(m.Proj[2][1], 0.25 * m.MatX[1][1] + 0.75 * m.MatX[2][1]);
  EXPECT_DOUBLE_EQ(m.Proj[2][2], 0.25 * m.MatX[1][2] + 0.75 * m.MatX[2][2]);

  // With no rows, Proj is left with none.
  m.N = 0;
  m.Project();
  EXPECT_EQ(m.Proj.High(), 0);
}

TEST(GTMExp, WithinOneUlpOfTheLibraryAndExactAtZero) {
  EXPECT_EQ(GTMExp(0.0), 1.0);
  EXPECT_TRUE(std::isnan(GTMExp(NAN)));
  EXPECT_EQ(GTMExp(1000), INFINITY);
  EXPECT_EQ(GTMExp(-1000), 0.0);
  EXPECT_EQ(GTMExp(-INFINITY), 0.0);
  // The fixed seed gives the same 200000 samples on every run. Odd i draw from nearly the whole
  // finite range of exp, even i from -104 to 0.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> wide(-745, 709), narrow(-104, 0);
  for (int i = 0; i < 200000; ++i) {
    const double x = i % 2 ? wide(gen) : narrow(gen);
    const double want = std::exp(x), got = GTMExp(x);
    // The allowed error is the gap from want to the next double above it, one unit in the last
    // place.
    EXPECT_LE(std::fabs(got - want), std::nextafter(want, INFINITY) - want) << x;
  }
}
