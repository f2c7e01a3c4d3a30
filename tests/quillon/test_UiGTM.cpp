#include "UGTMXML.h"
#include "UiGTM.h"
#include "gtm2_test_util.h"
#include "quillon_test_util.h"
#include "uexp.h"
#include "ulinalg.h"
#include "uparallel.h"
#include "urandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace pardel;

namespace {

const std::string Clusters = Fixture("clusters.svm");

// Sixty rows of five descriptors in three clusters, set up with K nodes, M traits and
// increments of b rows, after the full E-step, log-likelihood and M-step.
void TrainedFullStep(TiGTM& Model, int K, int M, int b, double alpha = -1, int Rows = -1) {
  TTextReader reader(Clusters);
  Model.ReadMols(reader, Rows);
  Model.Init1(K, M, b, -1, alpha);
  Model.Expectation();
  Model.LogLikelyhood();
  Model.Maximization();
}

// One pass over the rows in increments of BlockSize rows.
void Pass(TiGTM& Model) {
  for (int first = 1; first <= Model.N; first += Model.BlockSize) {
    const int last = std::min(Model.N, first + Model.BlockSize - 1);
    Model.Expectation(first, last);
    Model.Maximization(first, last);
    Model.LogLikelyhood(first, last);
  }
}

// G, B and the distance sum behind beta equal their whole-data values for the current
// responsibilities and distances.
void ExpectWholeDataStatistics(const TiGTM& m) {
  double dist = 0;
  for (int n = 1; n <= m.N; ++n)
    for (int k = 1; k <= m.K; ++k) dist += m.Dist2[n][k] * m.R[k][n];
  EXPECT_NEAR(m.N * m.D / m.beta, dist, 1e-10 * dist);
  for (int k = 1; k <= m.K; ++k) {
    double g = 0;
    for (int n = 1; n <= m.N; ++n) g += m.R[k][n];
    EXPECT_NEAR(m.G[k], g, 1e-12 * m.N) << k;
    for (int d = 1; d <= m.D; ++d) {
      double b = 0;
      for (int n = 1; n <= m.N; ++n) b += m.Z[n][d] * m.R[k][n];
      EXPECT_NEAR(m.B[k][d], b, 1e-12 * m.N) << k << " " << d;
    }
  }
}

TMatrix CopyOf(const TMatrix& X) {
  TMatrix C;
  DimMatrix(C, X.High(), X.ColHigh());
  for (int i = 0; i <= X.High(); ++i) std::copy(X[i], X[i] + X.ColHigh() + 1, C[i]);
  return C;
}

} // namespace

TEST(IncrementalInit, SizesTheIncrementMatrices) {
  TiGTM model;
  TTextReader reader(Clusters);
  model.ReadMols(reader, -1);
  model.Init1(9, 4, 7, -1, -1);
  EXPECT_EQ(model.BlockSize, 7);
  EXPECT_EQ(model.alpha, 1.0);
  EXPECT_EQ(model.ROld.High(), 9);
  EXPECT_EQ(model.ROld.ColHigh(), 7);
  EXPECT_EQ(model.DistOld.High(), 7);
  EXPECT_EQ(model.DistOld.ColHigh(), 9);
  model.Init(3);
  EXPECT_EQ(model.ROld.ColHigh(), 3);
  model.Init(16, 4, 5, 0.9);
  EXPECT_EQ(model.sigma, 0.9);
  EXPECT_EQ(model.ROld.High(), 16);
  EXPECT_EQ(model.DistOld.High(), 5);
}

// A loaded model's weights start the training: a map of another M is refused, one of another
// K runs its increments from them.
TEST(IncrementalInit, ALoadedModelStartsOnlyAMapOfItsBasisFunctions) {
  TTempDir dir;
  const std::string rows = dir.Write("d2.svm", "0 1:1.2 2:-2\n0 1:1.9 2:3.5\n0 1:1.4 2:-6\n"
                                               "0 1:1.6 2:0.5\n0 1:1.1 2:1\n");
  const struct {
    int K, M;
    std::string message;
  } cases[] = {
      {16, 9,
       "ERROR: the loaded model has M = 2 basis functions, the map to train M = 9. Train with "
       "the model's M, or without a model."},
      {16, 2, "no error"},
  };
  for (const auto& c : cases) {
    TiGTM model;
    TGTMXML().ReadGTMModel(model, Fixture("model_d2_k4_m2.xml"));
    model.ModelLoaded = true;
    model.ReadMols(rows, 0, -1);
    EXPECT_EQ(MessageOf<EGTMError>([&] { model.Init1(c.K, c.M, 2, -1, -1); }), c.message);
    if (c.message != "no error") continue;
    EXPECT_EQ(model.W[1][1], 1.25) << "the stored weights are the start";
    model.Expectation();
    model.Maximization();
    model.Expectation(1, 2);
    model.Maximization(1, 2);
    EXPECT_TRUE(std::isfinite(model.LogLikelyhood(1, 2)));
  }
}

TEST(IncrementalSteps, StatisticsFollowTheChangeOfResponsibilities) {
  TiGTM model;
  TrainedFullStep(model, 9, 4, 60);
  const int iter = model.nIter;
  model.Expectation(1, 60);
  model.Maximization(1, 60); // one increment covering all rows
  ExpectWholeDataStatistics(model);
  model.BlockSize = 25; // then increments of 25, 25 and 10 rows
  Pass(model);
  ExpectWholeDataStatistics(model);
  EXPECT_EQ(model.nIter, iter + 4);
}

TEST(IncrementalSteps, UnchangedResponsibilitiesKeepWeightsAndBeta) {
  // Two tight clusters far apart: after a few full steps every responsibility is exactly 0
  // or 1 and stays so; without regularisation the normal matrix does not depend on beta.
  TTempDir dir;
  std::string text;
  for (int i = 0; i < 12; ++i) {
    const double c = i % 2 ? 10 : 0, e = 0.001 * (i % 5);
    text += "1 1:" + std::to_string(c + e) + " 2:" + std::to_string(c - e) +
            " 3:" + std::to_string(c + 2 * e) + "\n";
  }
  TiGTM model;
  model.ReadMols(dir.Write("two.svm", text), 0, -1);
  model.Init1(2, 2, 12, -1, 0);
  for (int i = 0; i < 4; ++i) {
    model.Expectation();
    model.Maximization();
  }
  model.Expectation();
  model.LogLikelyhood();
  model.Maximization();
  const TMatrix W = CopyOf(model.W);
  const double beta = model.beta;
  model.Expectation(1, 12);
  for (int k = 1; k <= 2; ++k)
    for (int n = 1; n <= 12; ++n) {
      ASSERT_EQ(model.R[k][n], model.ROld[k][n - 1]);
      ASSERT_TRUE(model.R[k][n] == 0 || model.R[k][n] == 1);
    }
  model.Maximization(1, 12);
  EXPECT_TRUE(SameBits(model.W, W, model.D, model.M));
  EXPECT_DOUBLE_EQ(model.beta, beta);
}

TEST(IncrementalSteps, CutoffIsNarrowerThanTheClassicOne) {
  // One row at distances 0 and 80 from two nodes: with beta 1 the second node's scaled
  // distance exceeds the first's by 40.
  TiGTM model;
  model.N = 1;
  model.K = 2;
  model.BlockSize = 1;
  model.beta = 1;
  DimMatrix(model.Dist2, 1, 2);
  DimMatrix(model.R, 2, 1);
  DimMatrix(model.ROld, 2, 1);
  DimMatrix(model.DistOld, 1, 2);
  model.Dist2[1][2] = 80;
  model.R[1][1] = 0.25;
  model.Expectation(1, 1);
  EXPECT_EQ(model.R[1][1], 1);
  EXPECT_EQ(model.R[2][1], 0);
  EXPECT_EQ(model.ROld[1][0], 0.25); // the responsibility before the step
  model.Expectation();
  EXPECT_NEAR(model.R[2][1], std::exp(-40) / (1 + std::exp(-40)), 1e-30);
}

namespace {

// The E-step of an increment written plainly from its formula: the responsibilities of rows
// First..Last, terms below -36.84136 cut to 0, each column scaled to sum 1.
TMatrix IncrementResponsibilities(const TiGTM& m, int First, int Last) {
  TMatrix R = CopyOf(m.R);
  for (int n = First; n <= Last; ++n) {
    double low = 1.7E308;
    for (int k = 1; k <= m.K; ++k) {
      R[k][n] = (m.beta * m.Dist2[n][k]) * 0.5;
      if (R[k][n] <= low) low = R[k][n];
    }
    for (int k = 1; k <= m.K; ++k) {
      const double t = low - R[k][n];
      R[k][n] = t < -36.84136 ? 0.0 : GTMExp(t);
    }
    NormalizeByColumn1(R, 1, m.K, n);
  }
  return R;
}

} // namespace

// Odd node counts and increments that do not start at row 1 leave remainders in every
// blocked loop; a large beta cuts most terms, and a NaN distance spoils its row only.
TEST(IncrementalSteps, ExpectationGivesTheBitsOfTheFormula) {
  const struct {
    int K, First, Last;
    double beta;
  } cases[] = {{9, 1, 60, 1.0}, {9, 4, 23, 40.0}, {21, 13, 13, 3.0}, {37, 7, 51, 400.0}};
  for (const auto& c : cases) {
    TiGTM model;
    TrainedFullStep(model, c.K, 4, 60);
    model.beta = c.beta;
    model.Dist2[c.First][2] = NAN;
    const TMatrix expected = IncrementResponsibilities(model, c.First, c.Last);
    model.Expectation(c.First, c.Last);
    EXPECT_TRUE(SameBits(model.R, expected, model.K, model.N)) << c.K << " " << c.First;
    EXPECT_TRUE(std::isnan(model.R[1][c.First]));
  }
}

// The sums move by the change of each row's responsibilities, added in row order; five
// descriptors leave a part vector at every width.
TEST(IncrementalSteps, SumsGiveTheBitsOfTheFormula) {
  const struct { int K, First, Last; } cases[] = {{9, 1, 60}, {21, 4, 23}, {37, 13, 13}};
  for (const auto& c : cases) {
    TiGTM model;
    TrainedFullStep(model, c.K, 4, 60);
    model.Expectation(c.First, c.Last);
    TMatrix B;
    TVector G;
    DimMatrix(B, model.K, model.D);
    DimVector(G, model.K);
    for (int k = 1; k <= model.K; ++k) {
      G[k] = model.G[k];
      std::vector<double> sum(model.D + 1, 0.0);
      for (int n = c.First; n <= c.Last; ++n) {
        const double change = model.R[k][n] - model.ROld[k][n - c.First];
        G[k] += change;
        for (int d = 1; d <= model.D; ++d) sum[d] += change * model.Z[n][d];
      }
      for (int d = 1; d <= model.D; ++d) B[k][d] = model.B[k][d] + sum[d];
    }
    model.Maximization(c.First, c.Last);
    EXPECT_TRUE(SameBits(model.B, B, model.K, model.D)) << c.K << " " << c.First;
    EXPECT_EQ(std::memcmp(model.G.Data() + 1, G.Data() + 1, sizeof(double) * model.K), 0) << c.K;
  }
}

TEST(IncrementalSteps, LogLikelihoodOfARangeOfRows) {
  TiGTM model;
  TrainedFullStep(model, 9, 4, 10);
  model.LogLikelyhood();
  const TVector all = model.LLn;
  TVector classic;
  DimVector(classic, 60);
  for (int n = 1; n <= 60; ++n) {
    classic[n] = all[n];
    model.LLn[n] = 99;
  }
  const double ll = model.LogLikelyhood(3, 5);
  for (int n = 1; n <= 60; ++n) EXPECT_EQ(model.LLn[n], n >= 3 && n <= 5 ? classic[n] : 99) << n;
  EXPECT_DOUBLE_EQ(ll, (classic[3] + classic[4] + classic[5]) / 3);
}

TEST(IncrementalSteps, IterationsCountIncrements) {
  for (const auto& [rows, increments] : {std::pair{10, 4}, std::pair{9, 3}}) {
    TiGTM model;
    TrainedFullStep(model, 9, 4, 3, -1, rows);
    EXPECT_EQ(model.nIter, 1);
    Pass(model);
    EXPECT_EQ(model.nIter, 1 + increments) << rows;
  }
}

TEST(IncrementalSteps, RowsOutsideTheIncrementAreRefused) {
  TiGTM model;
  TrainedFullStep(model, 9, 4, 3, -1, 10);
  for (const auto& [first, last] : {std::pair{0, 2}, {3, 2}, {9, 11}, {1, 4}}) {
    const std::string message = "ERROR TiGTM: the increment of rows " + std::to_string(first) +
                                ".." + std::to_string(last) +
                                " must lie within rows 1..10 and hold at most 3 rows.";
    EXPECT_EQ(MessageOf<EGTMError>([&] { model.Expectation(first, last); }), message);
    EXPECT_EQ(MessageOf<EGTMError>([&] { model.Maximization(first, last); }), message);
    EXPECT_EQ(MessageOf<EGTMError>([&] { model.CompDist2(first, last); }), message);
  }
  EXPECT_EQ(MessageOf<EGTMError>([&] { model.LogLikelyhood(0, 3); }),
            "ERROR TiGTM: the rows 0..3 must lie within rows 1..10.");
  EXPECT_EQ(MessageOf<EGTMError>([&] { model.LogLikelyhood(1, 10); }), "no error");
}

TEST(IncrementalTraining, ReachesTheClassicLikelihood) {
  SetRandSeed(3); // both maps start from the same principal components
  TcGTM classic;
  {
    TTextReader reader(Clusters);
    classic.ReadMols(reader, -1);
  }
  classic.Init1(16, 4, -1, -1);
  classic.Expectation();
  double llClassic = classic.LogLikelyhood();
  for (int i = 0; i < 40; ++i) {
    classic.Maximization();
    classic.Expectation();
    llClassic = classic.LogLikelyhood();
  }
  TiGTM incremental;
  SetRandSeed(3);
  TrainedFullStep(incremental, 16, 4, 12);
  for (int i = 0; i < 40; ++i) Pass(incremental);
  incremental.CompDist2(); // every row's distance to the final map
  const double llIncremental = incremental.LogLikelyhood();
  EXPECT_NEAR(llIncremental, llClassic, 0.01 * std::abs(llClassic));

  // It is stored as a classic model.
  TTempDir dir;
  WriteModelFile(incremental, dir.File("i.xml"));
  EXPECT_NE(ReadAll(dir.File("i.xml")).find("<GTM Type=\"BISHOP\""), std::string::npos);
}

TEST(IncrementalTraining, ThreadCountDoesNotChangeABit) {
  TiGTM one, four;
  for (int t : {1, 4}) {
    SetThreadCount(t);
    TiGTM& m = t == 1 ? one : four;
    SetRandSeed(5); // the same start vectors for the principal components
    TrainedFullStep(m, 25, 9, 16);
    Pass(m);
    Pass(m);
  }
  SetThreadCount(0);
  EXPECT_TRUE(SameBits(one.W, four.W, one.D, one.M));
  EXPECT_TRUE(SameBits(one.R, four.R, one.K, one.N));
  EXPECT_TRUE(SameBits(one.Dist2, four.Dist2, one.N, one.K));
  EXPECT_EQ(one.beta, four.beta);
}
