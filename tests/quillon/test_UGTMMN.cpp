/*
 * Tests the multinomial map's set-up and its three training steps against a plain reference that
 * evaluates the same formulas, comparing results bit for bit, including under every
 * instruction-set cap and at several thread counts. Models are built through Prepare, which adds
 * the cells, sets N and D and then calls Init; the helpers then overwrite Phi and W to fix known
 * distributions. The steps share P, LogP and R on the model: Expectation fills them, and
 * Maximization and LogLikelyhood read them, so the tests run Expectation before the other two.
 * Further tests cover the automatic RBF width, refusal of out-of-range cells and of mismatched
 * loaded models, projection of new rows, and the helpers Equal and GTMLog.
 */
#include "IsaLevels.h"
#include "UGTMMN.h"
#include "UGTMXML.h"
#include "gtm2_test_util.h"
#include "uexp.h"
#include "uisa.h"
#include "ulinalg.h"
#include "ulog.h"
#include "unumtext.h"
#include "uparallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace pardel;

namespace {

// A model with N rows, D descriptors and the given cells, set up with K nodes and M traits.
void Prepare(TuGTMMN& Model, int N, int D, int K, int M, double Width,
             const std::vector<std::tuple<int, int, double>>& Cells) {
  for (const auto& [r, c, v] : Cells) Model.S.AddElement(r, c, v);
  // N and D must be set before Init, which sizes P and LogP as D by K and R as K by N from them.
  Model.N = N;
  Model.D = D;
  Model.Init(K, M, Width);
}

// Two nodes whose descriptor distributions are (0.8, 0.2) and (0.2, 0.8).
void TwoNodeModel(TuGTMMN& Model, const std::vector<std::tuple<int, int, double>>& Cells,
                  int N = 1) {
  Prepare(Model, N, 2, 2, 2, 0.7, Cells);
  // With Phi the identity, P[d][k] equals W[d][k]: node 1 gives descriptor 1 probability 0.8, node
  // 2 gives it 0.2.
  Model.Phi[1][1] = Model.Phi[2][2] = 1;
  Model.Phi[1][2] = Model.Phi[2][1] = 0;
  Model.W[1][1] = Model.W[2][2] = 0.8;
  Model.W[1][2] = Model.W[2][1] = 0.2;
}

// The three steps written as plainly as their formulas read, for comparison.
struct TReference {
  // W is the reference's own copy of the weights, advanced only by its Maximization; P, LogP and R
  // come from it and from the model's Phi and cells.
  TMatrix P, LogP, R, W;

  void Expectation(const TuGTMMN& m) {
    DimMatrix(P, m.D, m.K);
    DimMatrix(LogP, m.D, m.K);
    // R is emptied before sizing because the loop over cells accumulates into it with +=, whereas
    // P and LogP are written entry by entry.
    R = TMatrix();
    DimMatrix(R, m.K, m.N);
    for (int d = 1; d <= m.D; ++d)
      for (int k = 1; k <= m.K; ++k) {
        double s = 0;
        for (int j = 1; j <= m.M; ++j) s += m.Phi[k][j] * W[d][j];
        P[d][k] = s;
      }
    // Each node's column is scaled to sum 1 over the descriptors, making it a distribution.
    NormalizeByColumn(P, 1, m.D, 1, m.K);
    for (int d = 1; d <= m.D; ++d)
      for (int k = 1; k <= m.K; ++k) LogP[d][k] = P[d][k] == 0 ? 0 : GTMLog(P[d][k]);
    for (const TRecMatrix& c : m.S)
      for (int k = 1; k <= m.K; ++k) R[k][c.Row] += c.Value * LogP[c.Col][k];
    // Subtracting each row's largest sum before the exponential keeps the best node at exp(0) = 1,
    // so the column cannot underflow to all zeros; a row without cells has all sums 0 and ends at
    // 1/K per node.
    for (int n = 1; n <= m.N; ++n) {
      double mx = R[1][n];
      for (int k = 1; k <= m.K; ++k)
        if (R[k][n] > mx) mx = R[k][n];
      for (int k = 1; k <= m.K; ++k) R[k][n] = GTMExp(R[k][n] - mx);
    }
    // Example: one cell of count 2 on descriptor 1 gives sums 2 ln 0.8 and 2 ln 0.2, shifted to 0
    // and 2 ln 0.25, exponentials 1 and 0.0625, normalised to 16/17 and 1/17.
    NormalizeByColumn(R, 1, m.K, 1, m.N);
  }

  double Maximization(const TuGTMMN& m) {
    TMatrix Wn;
    DimMatrix(Wn, m.D, m.M);
    for (const TRecMatrix& c : m.S)
      for (int j = 1; j <= m.M; ++j) {
        double s = 0;
        for (int k = 1; k <= m.K; ++k)
          if (P[c.Col][k] != 0) s += m.Phi[k][j] * R[k][c.Row] / P[c.Col][k];
        // The update is multiplicative, so a weight that is 0 stays 0, as for descriptors 4 and 9
        // of RandomModel.
        Wn[c.Col][j] += s * c.Value * W[c.Col][j];
      }
    NormalizeByColumn(Wn, 1, m.D, 1, m.M);
    double delta = 0;
    for (int d = 1; d <= m.D; ++d)
      for (int j = 1; j <= m.M; ++j) {
        delta += std::abs(W[d][j] - Wn[d][j]);
        W[d][j] = Wn[d][j];
      }
    // The returned change is the mean absolute difference between old and new weights over all D ×
    // M entries.
    return delta / (m.D * m.M);
  }

  double LogLikelyhood(const TuGTMMN& m) const {
    TMatrix T;
    DimMatrix(T, m.N, m.K);
    for (const TRecMatrix& c : m.S)
      for (int k = 1; k <= m.K; ++k) T[c.Row][k] += c.Value * LogP[c.Col][k];
    double s = 0;
    // Unlike Expectation there is no shift by the maximum, so with large counts every term can
    // underflow and the result becomes log 0 = -inf.
    for (int n = 1; n <= m.N; ++n)
      for (int k = 1; k <= m.K; ++k) s += GTMExp(T[n][k]);
    return GTMLog(s) / (m.N * m.K);
  }
};

// Counts on 21 descriptors in 19 rows, the rows' cells interleaved, some cells repeated,
// row 7 without cells and descriptors 4 and 9 without weight, so that P has zeros; counts
// up to 3000 on a narrow basis make many responsibilities exactly 0.
void RandomModel(TuGTMMN& Model, unsigned Seed, int K = 11, int M = 13) {
  std::mt19937 g(Seed);
  std::vector<std::tuple<int, int, double>> cells;
  for (int n = 1; n <= 19; ++n)
    for (int i = 0; i < 6 && n != 7; ++i) {
      int d = 1 + static_cast<int>(g() % 21);
      // Redirecting 4 and 9 to 5 keeps those descriptors free of cells.
      if (d == 4 || d == 9) d = 5;
      cells.emplace_back(n, d, 1 + static_cast<double>(g() % (n < 10 ? 5 : 3000)));
    }
  // Rows 1 to 6 hold six cells each, so cells[3] lies in row 1 and cells[20] in row 4; copying
  // them repeats a cell within a row.
  cells.push_back(cells[3]);
  cells.push_back(cells[20]);
  std::shuffle(cells.begin(), cells.end(), g);
  std::uniform_real_distribution<double> u(0.1, 1.0);
  Prepare(Model, 19, 21, K, M, 0.15, cells);
  for (int d = 1; d <= 21; ++d)
    for (int m = 1; m <= M; ++m) Model.W[d][m] = d == 4 || d == 9 ? 0 : u(g);
}

// Forty nodes whose probabilities of the first of two descriptors run from 0.034 to 0.97, and
// 440 counts of it in the first row: that row's sums 440 ln P, and their differences from the
// largest, lie on both sides of where the exponential's result turns subnormal (near -708)
// and of where it underflows to 0 (-746), within one vector of nodes.
void WideRangeModel(TuGTMMN& Model) {
  Prepare(Model, 2, 2, 40, 2, 0.7, {{1, 1, 440}, {2, 1, 3}, {2, 2, 5}});
  for (int k = 1; k <= 40; ++k) {
    Model.Phi[k][1] = 0.01 + 0.024 * k;
    Model.Phi[k][2] = 1 - Model.Phi[k][1];
  }
  Model.W[1][1] = Model.W[2][2] = 1;
  Model.W[1][2] = Model.W[2][1] = 0;
}

// Three iterations of Model beside the formulas, every step compared bit for bit; Zeros
// counts the responsibilities that were exactly 0 along the way.
void StepsAgainstTheFormulas(TuGTMMN& Model, int& Zeros) {
  TReference ref;
  // The reference starts from a copy of the model's weights and then evolves them independently.
  DimMatrix(ref.W, Model.D, Model.M);
  for (int d = 1; d <= Model.D; ++d)
    for (int m = 1; m <= Model.M; ++m) ref.W[d][m] = Model.W[d][m];
  for (int iter = 0; iter < 3; ++iter) {
    Model.Expectation();
    // The reference reads the model's Phi, cells and sizes but its own W, so any drift between the
    // two weight sets shows in the next iteration.
    ref.Expectation(Model);
    ASSERT_TRUE(SameBits(Model.P, ref.P, Model.D, Model.K)) << iter;
    ASSERT_TRUE(SameBits(Model.LogP, ref.LogP, Model.D, Model.K)) << iter;
    ASSERT_TRUE(SameBits(Model.R, ref.R, Model.K, Model.N)) << iter;
    // Compared with ==, not within a tolerance: the likelihood must match to the last bit as well.
    EXPECT_EQ(Model.LogLikelyhood(), ref.LogLikelyhood(Model)) << iter;
    for (int k = 1; k <= Model.K; ++k)
      for (int n = 1; n <= Model.N; ++n) Zeros += Model.R[k][n] == 0;
    // Maximization reads P and R from the Expectation just run on each side.
    EXPECT_EQ(Model.Maximization(), ref.Maximization(Model)) << iter;
    ASSERT_TRUE(SameBits(Model.W, ref.W, Model.D, Model.M)) << iter;
  }
}

} // namespace

TEST(MultinomialInit, AutomaticWidthIsAnnounced) {
  struct TCase {
    int M;
    double Width;
    double sigma;
    std::string Out;
  };
  // The expected automatic widths fit sqrt(M − 1)/2 for each case: M = 17 gives 2, M = 5 gives 1,
  // M = 3 gives 0.707; widths of -1 and 0 both request it, a positive width is kept silently.
  const TCase cases[] = {
      {17, -1, 2, "Default RBF width value: 2\n"},
      {17, 0, 2, "Default RBF width value: 2\n"},
      {5, -1, 1, "Default RBF width value: 1\n"},
      {3, -1, std::sqrt(2.0) / 2, "Default RBF width value: 0.707106781186547\n"},
      {17, 0.7, 0.7, ""},
  };
  for (const TCase& c : cases) {
    TuGTMMN model;
    model.N = 2;
    model.D = 20;
    const std::string out = StdoutOf([&] { model.Init(25, c.M, c.Width); });
    EXPECT_EQ(out, c.Out) << c.M << " " << c.Width;
    EXPECT_DOUBLE_EQ(model.sigma, c.sigma) << c.M << " " << c.Width;
  }
  TuGTMMN model;
  model.N = 2;
  model.D = 20;
  // A NaN width is not taken as a request for the automatic width: nothing is printed and sigma
  // stays NaN.
  EXPECT_EQ(StdoutOf([&] { model.Init(25, 4, std::nan(""), 10); }), "");
  EXPECT_TRUE(std::isnan(model.sigma));
}

TEST(MultinomialInit, OneTraitHasNoAutomaticWidth) {
  TuGTMMN model;
  model.N = 2;
  model.D = 20;
  EXPECT_EQ(MessageOf<EGTMError>([&] { model.Init(25, 1, -1); }),
            "ERROR TuGTMMN.Init: the automatic RBF width needs at least two traits (M = 1).");
  model.Init(25, 1, 0.5); // a given width needs no second trait
  EXPECT_EQ(model.sigma, 0.5);
}

TEST(MultinomialInit, BasisRowsSumToOneAndMatricesAreSized) {
  TuGTMMN model;
  // Width -1 takes the automatic width; no cells are needed to check sizes and Phi.
  Prepare(model, 3, 7, 9, 4, -1, {});
  for (int k = 1; k <= 9; ++k) {
    double s = 0;
    for (int m = 1; m <= 4; ++m) s += model.Phi[k][m];
    EXPECT_NEAR(s, 1, 1e-15);
  }
  for (const TMatrix* X : {&model.P, &model.LogP}) {
    EXPECT_EQ(X->High(), 7);
    EXPECT_EQ(X->ColHigh(), 9);
  }
  EXPECT_EQ(model.R.High(), 9);
  EXPECT_EQ(model.R.ColHigh(), 3);
}

TEST(Multinomial, TwoNodeExample) {
  TuGTMMN model;
  TwoNodeModel(model, {{1, 1, 2}});
  model.Expectation();
  EXPECT_NEAR(model.P[1][1], 0.8, 1e-15);
  EXPECT_NEAR(model.P[2][2], 0.8, 1e-15);
  EXPECT_NEAR(model.LogP[2][1], std::log(0.2), 1e-15);
  // 0.941176 is 16/17, since (0.8/0.2)^2 = 16 for the two counts of descriptor 1.
  EXPECT_NEAR(model.R[1][1], 0.941176, 5e-7);
  EXPECT_NEAR(model.R[2][1], 0.058824, 5e-7);
  // The likelihood sums exp(2 ln P) over nodes, 0.64 + 0.04, and divides its log by N × K = 2.
  EXPECT_NEAR(model.LogLikelyhood(), std::log(0.64 + 0.04) / 2, 1e-15);
  EXPECT_NEAR(model.LogLikelyhood(), -0.192831, 5e-7);
}

TEST(Multinomial, RepeatedCellsCountTwice) {
  TuGTMMN twice, doubled;
  TwoNodeModel(twice, {{1, 1, 1}, {1, 2, 3}, {1, 1, 1}});
  TwoNodeModel(doubled, {{1, 1, 2}, {1, 2, 3}});
  for (TuGTMMN* m : {&twice, &doubled}) m->Expectation();
  // Splitting a count over two cells sums the same terms in another order, hence double-precision
  // closeness rather than exact bits.
  EXPECT_DOUBLE_EQ(twice.R[1][1], doubled.R[1][1]);
  EXPECT_DOUBLE_EQ(twice.LogLikelyhood(), doubled.LogLikelyhood());
  for (TuGTMMN* m : {&twice, &doubled}) m->Maximization();
  for (int d = 1; d <= 2; ++d)
    for (int m = 1; m <= 2; ++m) EXPECT_DOUBLE_EQ(twice.W[d][m], doubled.W[d][m]);
}

TEST(Multinomial, StepsFollowTheirFormulasBitForBit) {
  TuGTMMN model;
  RandomModel(model, 11);
  int zeros = 0;
  StepsAgainstTheFormulas(model, zeros);
  // Each of these steps is also checked against the reference by StepsAgainstTheFormulas.
  EXPECT_GT(zeros, 20); // the sweep's shortcut for zero responsibilities was exercised
  // Descriptor 4 has zero weight in every column, so its probability is 0 for every node.
  EXPECT_EQ(model.P[4][1], 0);
  EXPECT_EQ(model.R[1][7], 1.0 / model.K); // the row without cells
}

// Shapes that leave a part of a vector or of a tile at every level's width: 45 nodes and 37
// traits (a range of 16, 16 and 5 traits at three threads).
TEST(Multinomial, EveryLevelAndThreadCountFollowsTheFormulasBitForBit) {
  const test::TIsaLevels levels;
  const struct {
    const char* Name;
    void (*Make)(TuGTMMN&);
  } models[] = {{"random", [](TuGTMMN& m) { RandomModel(m, 7, 45, 37); }},
                {"wide range", WideRangeModel}};
  for (const auto& model : models)
    for (TIsaLevel level : levels.Levels()) {
      for (int threads : {1, 3}) {
        SCOPED_TRACE(std::string(model.Name) + " at " + IsaLevelName(level) + ", threads " +
                     std::to_string(threads));
        // Cap and thread count are set before the model is made, so Init as well as the steps run
        // under them.
        SetIsaLevelCap(level);
        SetThreadCount(threads);
        TuGTMMN m;
        model.Make(m);
        int zeros = 0;
        StepsAgainstTheFormulas(m, zeros);
      }
    }
  // The thread count is set back to 0 at the end of each test that changes it here.
  SetThreadCount(0);
}

// At each cap every step runs the build of the level it allows.
TEST(Multinomial, EachCapRunsItsLevelsBuild) {
  const test::TIsaLevels levels;
  TuGTMMN m;
  // The steps are listed E-step first, so the M-step and log-likelihood find P and R already
  // filled.
  RandomModel(m, 3);
  const struct {
    const char* Name;
    void (*Call)(TuGTMMN&);
  } steps[] = {{"E-step", [](TuGTMMN& g) { g.Expectation(); }},
               {"M-step", [](TuGTMMN& g) { g.Maximization(); }},
               {"log-likelihood", [](TuGTMMN& g) { g.LogLikelyhood(); }}};
  SetThreadCount(1); // the kernels run on this thread
  for (const auto& step : steps)
    test::TIsaLevels::ExpectEachCapRunsItsBuild(step.Name, [&] { step.Call(m); });
  SetThreadCount(0);
}

TEST(Multinomial, ThreadCountDoesNotChangeABit) {
  TuGTMMN one, four;
  RandomModel(one, 5);
  RandomModel(four, 5);
  // ll[0] holds the one-thread result and ll[1] the four-thread one.
  double ll[2] = {0, 0};
  for (int t : {1, 4}) {
    TuGTMMN& m = t == 1 ? one : four;
    SetThreadCount(t);
    for (int iter = 0; iter < 3; ++iter) {
      m.Expectation();
      m.Maximization();
    }
    // A last Expectation refreshes LogP from the final weights before the likelihood is read.
    m.Expectation();
    ll[t == 4] = m.LogLikelyhood();
  }
  SetThreadCount(0);
  EXPECT_TRUE(SameBits(one.W, four.W, one.D, one.M));
  EXPECT_TRUE(SameBits(one.R, four.R, one.K, one.N));
  EXPECT_EQ(ll[0], ll[1]);
}

TEST(Multinomial, UnderflowingLikelihoodIsMinusInfinity) {
  TuGTMMN model;
  // Each node's sum is 1e6 (ln 0.8 + ln 0.2), about -1.83e6, whose exponential is 0, so the log of
  // their sum is -inf.
  TwoNodeModel(model, {{1, 1, 1e6}, {1, 2, 1e6}});
  model.Expectation();
  const double ll = model.LogLikelyhood();
  EXPECT_EQ(ll, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(FloatToGeneral(ll, 8), "-Inf");
  // Both nodes have the same sum, so after the shift each gets exp(0) = 1 and normalises to 0.5.
  EXPECT_NEAR(model.R[1][1], 0.5, 1e-15); // the responsibilities stay sound
}

TEST(Multinomial, CellsOutsideTheModelAreRefused) {
  // Row 2 and descriptor 3 lie beyond the model's one row and two descriptors; row 0 and
  // descriptor -1 lie below 1.
  for (const auto& cell : {std::make_tuple(2, 1, 1.0), std::make_tuple(0, 1, 1.0),
                           std::make_tuple(1, 3, 1.0), std::make_tuple(1, -1, 1.0)}) {
    TuGTMMN model;
    TwoNodeModel(model, {cell});
    const auto [r, c, v] = cell;
    const std::string message = "ERROR TuGTMMN: the cell at row " + std::to_string(r) +
                                " and descriptor " + std::to_string(c) +
                                " lies outside the 1 rows and 2 descriptors of the model.";
    EXPECT_EQ(MessageOf<EGTMError>([&] { model.Expectation(); }), message);
    // Maximization refuses the cell with the same message even though no Expectation has
    // succeeded.
    EXPECT_EQ(MessageOf<EGTMError>([&] { model.Maximization(); }), message);
    EXPECT_EQ(MessageOf<EGTMError>([&] { model.LogLikelyhood(); }), message);
  }
}

TEST(MultinomialProject, RowsReplaceTheTrainingCells) {
  TuGTMMN model;
  TwoNodeModel(model, {{1, 1, 5}, {1, 2, 1}, {2, 2, 4}}, 2);
  model.Expectation();
  TSMatrix rows;
  rows.AddElement(3, 1, 2);
  rows.AddElement(2, 2, 1);
  model.Project(rows);
  ASSERT_EQ(model.S.Count(), 2);
  EXPECT_EQ(model.S.Items(0)->Row, 3);
  EXPECT_EQ(model.S.Items(1)->Col, 2);
  EXPECT_EQ(rows.Count(), 2); // the caller keeps its rows
  // N becomes the largest row among the new cells, 3, and R gets one column per row.
  EXPECT_EQ(model.N, 3);
  EXPECT_EQ(model.R.ColHigh(), 3);
  // Row 3 holds the same cell as TwoNodeExample, two counts of descriptor 1, so it gets 16/17
  // again.
  EXPECT_NEAR(model.R[1][3], 0.941176, 5e-7);
  // Row 1 has no cell: equal responsibilities, so it projects on the mean node position.
  EXPECT_EQ(model.R[1][1], 0.5);
  EXPECT_EQ(model.R[2][1], 0.5);
  EXPECT_DOUBLE_EQ(model.Proj[1][1], (model.MatX[1][1] + model.MatX[2][1]) / 2);
  EXPECT_DOUBLE_EQ(model.Proj[1][2], (model.MatX[1][2] + model.MatX[2][2]) / 2);
  const double r = model.R[1][3];
  // The projection of a row is its responsibilities weighting the node coordinates in MatX.
  EXPECT_DOUBLE_EQ(model.Proj[3][1], r * model.MatX[1][1] + (1 - r) * model.MatX[2][1]);
}

TEST(MultinomialProject, LoadedModelSetUpForProjection) {
  TuGTMMN model;
  model.D = 3;
  model.K = 4;
  model.M = 2;
  model.sigma = 0.5;
  model.DimW(3, 2);
  model.W[1][1] = model.W[2][2] = model.W[3][1] = 1;
  model.ModelLoaded = true;
  // With ModelLoaded set, the one-argument Init takes the number of rows to project and sizes R
  // and P for them.
  model.Init(5);
  EXPECT_EQ(model.N, 5);
  EXPECT_EQ(model.W[1][1], 1); // kept: no banded weights, no normalisation here
  EXPECT_EQ(model.R.ColHigh(), 5);
  EXPECT_EQ(model.P.High(), 3);
}

// A loaded model's weights start the training, in the plain and the block set-up alike: a map
// of another M, or data beyond the model's descriptors, is refused; a map of another K trains.
TEST(MultinomialInit, ALoadedModelStartsOnlyAMapOfItsShape) {
  TTempDir dir;
  const std::string model = dir.Write("mn.xml", R"(<GTM Type="MULTINOMIAL" N="2" D="3" nIter="1">
  <Manifold K="4" M="2" D="3" sigma="0.50000">0.00000,0.25000,0.50000
0.00000,0.75000,0.25000
0.00000,0.50000,0.50000
</Manifold>
  <LatentSamples>-1,-1
1,-1
-1,1
1,1
</LatentSamples>
  <LatentTraits>-1,-1
1,1
</LatentTraits>
</GTM>
)");
  const std::string within = "1 1:3 2:1\n1 2:2 3:5\n1 3:1 1:1\n";
  const std::string beyond = "1 1:3 2:1\n1 2:2 4:5\n";
  const struct {
    int K, M;
    bool block;
    std::string rows, message;
  } cases[] = {
      {9, 4, false, within,
       "ERROR: the loaded model has M = 2 basis functions, the map to train M = 4. Train with "
       "the model's M, or without a model."},
      {9, 3, true, within,
       "ERROR: the loaded model has M = 2 basis functions, the map to train M = 3. Train with "
       "the model's M, or without a model."},
      {9, 2, false, beyond,
       "ERROR: the loaded model has D = 3 descriptors, the data D = 4. Train on data within the "
       "model's descriptors, or without a model."},
      {9, 2, false, within, "no error"},
      {16, 2, true, within, "no error"},
  };
  for (const auto& c : cases) {
    TuGTMMN m;
    TGTMXML().ReadGTMModel(m, model);
    m.ModelLoaded = true;
    m.ReadMols(dir.Write("rows.svm", c.rows), 0, -1);
    EXPECT_EQ(MessageOf<EGTMError>([&] {
                if (c.block)
                  m.Init(c.K, c.M, 0.8, 2);
                else
                  m.Init(c.K, c.M, 0.8);
              }),
              c.message)
        << c.K << " " << c.M;
    if (c.message != "no error") continue;
    // Column 1 as stored reads 0.25, 0.75 and 0.5, summing 1.5, so the second weight becomes 0.5.
    EXPECT_EQ(m.W[2][1], 0.75 / 1.5) << "the stored weights, each column scaled to sum 1, start";
    m.Expectation();
    m.Maximization();
    EXPECT_TRUE(std::isfinite(m.LogLikelyhood()));
  }
}

TEST(Multinomial, BlockHelpers) {
  TuGTMMN model;
  TwoNodeModel(model, {{1, 1, 2}});
  // The first argument gives R's columns and the second its rows: 6 and 2 here.
  model.ReDimR(6, 2);
  EXPECT_EQ(model.R.High(), 2);
  EXPECT_EQ(model.R.ColHigh(), 6);
  model.ResetZ();
  EXPECT_EQ(model.S.Count(), 0);
  EXPECT_EQ(model.S.MaxRow, 0);
}

TEST(Multinomial, LikelihoodIsNotTheVirtualSlot) {
  TuGTMMN model;
  TwoNodeModel(model, {{1, 1, 2}});
  model.Expectation();
  TGTMBase& base = model;
  // Called through the base reference, the base's version throws, so TuGTMMN's LogLikelyhood does
  // not override it.
  EXPECT_THROW(base.LogLikelyhood(), EAbstractError);
  EXPECT_NEAR(model.LogLikelyhood(), -0.192831, 5e-7);
}

TEST(Equal, IsStrict) {
  const std::tuple<double, double, double, bool> cases[] = {
      {1.0, 1.05, 0.1, true}, {1.0, 1.2, 0.1, false}, {3.5, 3.5, 0, false}, {-2, -2.05, 0.1, true}};
  for (const auto& [a, b, eps, equal] : cases) EXPECT_EQ(Equal(a, b, eps), equal) << a << b << eps;
}

TEST(GTMLog, WithinOneUnitOfTheLibrary) {
  std::mt19937_64 g(3);
  for (int i = 0; i < 200000; ++i) {
    // Shifting right by one clears the sign bit, so the patterns cover zero, subnormals, infinity
    // and NaN, the last three of which are skipped.
    const double x = std::bit_cast<double>(g() >> 1); // every positive double, subnormals too
    if (!std::isfinite(x) || x == 0) continue;
    // Neighbouring doubles of one sign have bit patterns one apart, so a difference of at most 1
    // means one unit in the last place.
    const int64_t a = std::bit_cast<int64_t>(GTMLog(x)), b = std::bit_cast<int64_t>(std::log(x));
    ASSERT_LE(std::abs(a - b), 1) << x;
  }
  EXPECT_EQ(GTMLog(1), 0);
  EXPECT_EQ(GTMLog(0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(GTMLog(std::numeric_limits<double>::infinity()),
            std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(GTMLog(-1)));
  EXPECT_TRUE(std::isnan(GTMLog(std::nan(""))));
}
