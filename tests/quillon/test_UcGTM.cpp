/*
 * Checks the dense model TcGTM step by step against TReference, which writes each quantity
 * straight from its formula. Results are compared bit for bit with memcmp, so any change in the
 * model's summation order fails. The steps run in the order UpdateMatY, CompDist2, Expectation,
 * LogLikelyhood, Maximization; Maximization also recomputes Dist2 and beta. Further tests cover
 * the exponent cut-off, how infinity and NaN spread, a failed Cholesky factorisation, equal
 * results for any thread count, Project, InitB, and training that starts from a loaded model.
 */
#include "UGTMXML.h"
#include "UcGTM.h"
#include "quillon_test_util.h"
#include "ucholesk.h"
#include "uexp.h"
#include "ulinalg.h"
#include "ulog.h"
#include "uparallel.h"
#include "urandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace pardel;

namespace {

// A model with the given sizes and random data, weights and width, as if initialised.
void RandomModel(TcGTM& m, int N, int D, int K, int M, unsigned Seed) {
  // The seed is fixed by the caller, so each size gets the same data, weights and width on every
  // run.
  std::mt19937 gen(Seed);
  std::uniform_real_distribution<double> u(-1, 1);
  m.N = N;
  m.D = D;
  DimMatrix(m.Z, N, D);
  for (int n = 1; n <= N; ++n)
    for (int d = 1; d <= D; ++d) m.Z[n][d] = u(gen);
  // Init sizes the arrays for K nodes and M basis functions. Only columns 1..M of W are then
  // overwritten; column 0 keeps what Init set.
  m.Init(K, M, 0.8);
  for (int d = 1; d <= D; ++d)
    for (int j = 1; j <= M; ++j) m.W[d][j] = u(gen);
  m.beta = 3.0;
  m.alpha = 0.5;
}

// Compares the raw bytes of the whole block, index 0 included. Identical NaNs therefore match,
// while 0 and -0 differ.
bool SameBits(const TMatrix& A, const TMatrix& B) {
  if (A.Length() != B.Length() || A.RowLength() != B.RowLength()) return false;
  return std::memcmp(A[0], B[0], sizeof(double) * A.Length() * A.RowLength()) == 0;
}

bool SameBits(const TVector& A, const TVector& B) {
  return A.Length() == B.Length() &&
         std::memcmp(A.Data(), B.Data(), sizeof(double) * A.Length()) == 0;
}

TMatrix Copy(const TMatrix& A) {
  TMatrix C;
  DimMatrix(C, A.High(), A.ColHigh());
  // Copies the full storage from A[0], so row and column 0 come along too.
  if (A.Length() > 0) std::memcpy(C[0], A[0], sizeof(double) * A.Length() * A.RowLength());
  return C;
}

// The steps written plainly from their formulas, for comparison with the model's loops.
struct TReference {
  // Y[k][d] is the sum over j = 1..M of Phi[k][j] * W[d][j]; column 0 of W plays no part.
  static TMatrix MatY(const TcGTM& m) {
    TMatrix Y;
    DimMatrix(Y, m.K, m.D);
    for (int k = 1; k <= m.K; ++k)
      for (int d = 1; d <= m.D; ++d)
        for (int j = 1; j <= m.M; ++j) Y[k][d] += m.Phi[k][j] * m.W[d][j];
    return Y;
  }
  static TMatrix Dist2(const TcGTM& m, const TMatrix& Y) {
    TMatrix D2;
    DimMatrix(D2, m.N, m.K);
    for (int n = 1; n <= m.N; ++n)
      for (int k = 1; k <= m.K; ++k)
        for (int d = 1; d <= m.D; ++d) {
          const double t = Y[k][d] - m.Z[n][d];
          D2[n][k] += t * t;
        }
    return D2;
  }
  static TMatrix Responsibilities(const TcGTM& m) {
    TMatrix R;
    DimMatrix(R, m.K, m.N);
    for (int n = 1; n <= m.N; ++n) {
      // Holds beta * distance / 2 until each column is turned into weights.
      for (int k = 1; k <= m.K; ++k) R[k][n] = (m.beta * m.Dist2[n][k]) * 0.5;
      // Subtracting the smallest value makes the nearest node's term exp(0) = 1, which keeps the
      // sum away from underflow. Any term below the cut-off is set to exactly 0 rather than passed
      // to GTMExp.
      double low = 1.7E308;
      for (int k = 1; k <= m.K; ++k)
        if (R[k][n] <= low) low = R[k][n];
      for (int k = 1; k <= m.K; ++k) {
        const double t = low - R[k][n];
        R[k][n] = t < -103.2109 ? 0 : GTMExp(t);
      }
    }
    // Afterwards each column n of R sums to 1 over the K nodes.
    NormalizeByColumn(R, 1, m.K, 1, m.N);
    return R;
  }
  static double LogLikelihood(const TcGTM& m, TVector& LLn) {
    DimVector(LLn, m.N);
    double sum = 0;
    for (int n = 1; n <= m.N; ++n) {
      double dmin = 1.7E308;
      for (int k = 1; k <= m.K; ++k)
        if (m.Dist2[n][k] < dmin) dmin = m.Dist2[n][k];
      // The log of a mixture of K equal-weight Gaussians: D/2 * log(beta / 2π) - log K - beta *
      // dmin / 2, plus the log of the shifted sum below.
      LLn[n] = 0.5 * (m.D * GTMLog(m.beta / 6.28318530718)) - GTMLog(m.K) - (dmin * m.beta) * 0.5;
      double s = 0;
      for (int k = 1; k <= m.K; ++k) {
        const double t = -m.beta * (m.Dist2[n][k] - dmin) * 0.5;
        if (!(t < -103.2109)) s += GTMExp(t);
      }
      LLn[n] = LLn[n] + GTMLog(s);
      sum += LLn[n];
    }
    return sum / m.N;
  }
  // The M-step's sums and weights, computed aside.
  static void Maximization(const TcGTM& m, TMatrix& W, TMatrix& B, TVector& G) {
    const int K = m.K, M = m.M, D = m.D, N = m.N;
    DimVector(G, K);
    for (int k = 1; k <= K; ++k)
      for (int n = 1; n <= N; ++n) G[k] += m.R[k][n];
    TMatrix A, L;
    DimMatrix(A, M, M);
    DimMatrix(L, M, M);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j)
        for (int k = 1; k <= K; ++k) A[i][j] += m.Phi[k][j] * m.Phi[k][i] * G[k];
    for (int i = 1; i <= M; ++i) A[i][i] += m.alpha / m.beta;
    Cholesky(A, L, 1, M);
    DimMatrix(B, K, D);
    for (int k = 1; k <= K; ++k)
      for (int d = 1; d <= D; ++d)
        for (int n = 1; n <= N; ++n) B[k][d] += m.Z[n][d] * m.R[k][n];
    // Only columns 1..M are solved, so column 0 must keep the model's values for the comparison to
    // hold.
    W = Copy(m.W);
    TVector rhs, sol;
    DimVector(rhs, M);
    DimVector(sol, M);
    for (int d = 1; d <= D; ++d) {
      for (int j = 1; j <= M; ++j) {
        rhs[j] = 0;
        for (int k = 1; k <= K; ++k) rhs[j] += B[k][d] * m.Phi[k][j];
      }
      SolvCh(L, 1, M, rhs, sol);
      for (int j = 1; j <= M; ++j) W[d][j] = sol[j];
    }
  }
};

} // namespace

TEST(TcGTMExpectation, ResponsibilitiesAndTheCutOff) {
  const struct {
    double d1, d2, r1, r2;
  } cases[] = {{0, 1, 0.731059, 0.268941}, {0, 104, 1, 0}, {3, 3, 0.5, 0.5}};
  for (const auto& c : cases) {
    TcGTM m;
    m.N = 1;
    m.K = 2;
    m.beta = 2;
    m.DimR();
    DimMatrix(m.Dist2, 1, 2);
    m.Dist2[1][1] = c.d1;
    m.Dist2[1][2] = c.d2;
    m.Expectation();
    EXPECT_NEAR(m.R[1][1], c.r1, 5e-7) << c.d2;
    EXPECT_NEAR(m.R[2][1], c.r2, 5e-7) << c.d2;
    if (c.r2 == 0) {
      EXPECT_EQ(m.R[2][1], 0.0) << "exactly 0 beyond the cut-off";
    }
  }
}

TEST(TcGTMLogLikelyhood, SmallestModel) {
  const struct { double dist, ll; } cases[] = {{0, 0}, {1, -3.14159265359}};
  for (const auto& c : cases) {
    TcGTM m;
    m.N = 1;
    m.K = 1;
    m.D = 1;
    m.beta = 6.28318530718;
    DimMatrix(m.Dist2, 1, 1);
    DimVector(m.LLn, 1);
    m.Dist2[1][1] = c.dist;
    EXPECT_NEAR(m.LogLikelyhood(), c.ll, 1e-11);
    EXPECT_NEAR(m.LLn[1], c.ll, 1e-11);
  }
}

TEST(TcGTMInit1, AlphaRule) {
  const struct {
    double given, kept;
  } cases[] = {{-1.0, 1.0}, {-1.0000001, -1.0000001}, {0, 0}, {2.5, 2.5}};
  for (const auto& c : cases) {
    TcGTM m;
    m.ReadMols(Fixture("small.svm"), 0, -1);
    m.Init1(9, 4, -1, c.given);
    EXPECT_EQ(m.alpha, c.kept);
    // With -1 passed for sigma, the width is derived from the small.svm data, which here gives
    // 5.64 / 3.
    EXPECT_DOUBLE_EQ(m.sigma, 5.64 / 3);
    EXPECT_EQ(m.Dist2.High(), m.N);
    EXPECT_EQ(m.Dist2.ColHigh(), 9);
  }
}

// Odd sizes leave remainders in every blocked loop; a large beta leaves many responsibilities
// at exactly 0, which the weighted sums skip.
TEST(TcGTMSteps, LoopsGiveTheBitsOfTheFormulas) {
  const struct {
    int N, D, K, M;
  } sizes[] = {{37, 13, 21, 6}, {70, 9, 40, 17}, {5, 3, 3, 2}, {33, 17, 9, 9}};
  for (const auto& s : sizes) {
    for (double beta : {3.0, 400.0}) {
      TcGTM m;
      RandomModel(m, s.N, s.D, s.K, s.M, 11 * s.N + s.K);
      m.beta = beta;
      m.UpdateMatY();
      ASSERT_TRUE(SameBits(m.MatY, TReference::MatY(m))) << s.N << " MatY";
      m.CompDist2();
      ASSERT_TRUE(SameBits(m.Dist2, TReference::Dist2(m, m.MatY))) << s.N << " Dist2";
      m.Expectation();
      ASSERT_TRUE(SameBits(m.R, TReference::Responsibilities(m))) << s.N << " R";
      TVector lln;
      const double ll = TReference::LogLikelihood(m, lln);
      // Exact equality: the mean must come from the same per-point sums in the same order.
      EXPECT_EQ(m.LogLikelyhood(), ll) << s.N;
      ASSERT_TRUE(SameBits(m.LLn, lln)) << s.N << " LLn";

      TMatrix W, B;
      TVector G;
      TReference::Maximization(m, W, B, G);
      const int iter = m.nIter;
      m.Maximization();
      EXPECT_EQ(m.nIter, iter + 1);
      EXPECT_TRUE(SameBits(m.G, G)) << s.N << " G";
      EXPECT_TRUE(SameBits(m.B, B)) << s.N << " B";
      EXPECT_TRUE(SameBits(m.W, W)) << s.N << " W";
      // beta from the new distances and the responsibilities of the E-step before.
      ASSERT_TRUE(SameBits(m.Dist2, TReference::Dist2(m, TReference::MatY(m))));
      double sum = 0;
      for (int n = 1; n <= m.N; ++n)
        for (int k = 1; k <= m.K; ++k) sum += m.Dist2[n][k] * m.R[k][n];
      // The new beta is N * D divided by the responsibility-weighted sum of the new squared
      // distances.
      EXPECT_EQ(m.beta, static_cast<double>(m.N * m.D) / sum);
    }
  }
}

TEST(TcGTMSteps, ANonFiniteValueReachesEverySum) {
  TcGTM m;
  RandomModel(m, 40, 5, 12, 4, 3);
  m.beta = 400; // most responsibilities exactly 0
  m.UpdateMatY();
  m.CompDist2();
  m.Expectation();
  // Changed after the E-step, so R is unchanged and only B's sums see the infinity. Where R[k][7]
  // is 0, inf * 0 gives NaN; elsewhere the sum is infinite. Column 1 has no infinity and stays
  // finite.
  m.Z[7][2] = INFINITY; // inf * 0 is NaN: no term may be skipped
  std::vector<bool> zero(m.K + 1);
  int zeros = 0;
  for (int k = 1; k <= m.K; ++k) zeros += zero[k] = m.R[k][7] == 0;
  ASSERT_GT(zeros, 0);
  m.Maximization();
  for (int k = 1; k <= m.K; ++k) {
    EXPECT_EQ(std::isnan(m.B[k][2]), zero[k]) << k;
    EXPECT_FALSE(std::isfinite(m.B[k][2])) << k;
    EXPECT_TRUE(std::isfinite(m.B[k][1])) << k;
  }
}

TEST(TcGTMSteps, ANaNDistanceTurnsItsWholeColumnNaN) {
  TcGTM m;
  RandomModel(m, 40, 5, 30, 4, 9);
  m.beta = 400; // most terms cut to exactly 0
  m.UpdateMatY();
  m.CompDist2();
  // The NaN is carried through that point's minimum and its normalising sum, so every
  // responsibility of point 3 becomes NaN while other points are unaffected.
  m.Dist2[3][17] = NAN;
  m.Expectation();
  ASSERT_TRUE(SameBits(m.R, TReference::Responsibilities(m)));
  for (int k = 1; k <= m.K; ++k) EXPECT_TRUE(std::isnan(m.R[k][3])) << k;
  EXPECT_FALSE(std::isnan(m.R[1][4]));
}

TEST(TcGTMMaximization, FailedFactorisationStopsTraining) {
  TcGTM m;
  RandomModel(m, 20, 4, 9, 4, 5);
  m.UpdateMatY();
  m.CompDist2();
  m.Expectation();
  // A large negative alpha / beta on the diagonal makes the factorisation fail. EGTMError must be
  // thrown before any row of W is written.
  m.alpha = -1e6; // the regularised normal matrix is not positive definite
  const TMatrix before = Copy(m.W);
  EXPECT_THROW(m.Maximization(), EGTMError);
  EXPECT_TRUE(SameBits(m.W, before)) << "no weights from a partial factor";
}

// Also when some threads cannot start (none, or two of them): their ranges go to the others.
TEST(TcGTMTraining, SameBitsForEveryThreadCount) {
  std::vector<TMatrix> weights;
  std::vector<TVector> lln;
  std::vector<double> betas;
  for (int starts : {0, 2, -1})
    for (int threads : {1, 3, 8}) {
      // -1 is the value restored after the loop, so later tests run without a limit on thread
      // starts.
      detail::LimitThreadStartsForTests(starts);
      SetThreadCount(threads);
      SetRandSeed(0); // the same start vectors for the principal components
      TcGTM m;
      m.ReadMols(Fixture("small.svm"), 0, -1);
      m.Init1(49, 9, -1, -1);
      m.Expectation();
      m.LogLikelyhood();
      for (int i = 0; i < 4; ++i) {
        m.Maximization();
        m.Expectation();
        m.LogLikelyhood();
      }
      weights.push_back(Copy(m.W));
      lln.push_back(m.LLn);
      betas.push_back(m.beta);
    }
  detail::LimitThreadStartsForTests(-1);
  // Resets the thread count so that later tests do not inherit the last setting.
  SetThreadCount(0);
  for (size_t i = 1; i < weights.size(); ++i) {
    EXPECT_TRUE(SameBits(weights[i], weights[0])) << i;
    EXPECT_TRUE(SameBits(lln[i], lln[0])) << i;
    EXPECT_EQ(betas[i], betas[0]) << i;
  }
}

TEST(TcGTMProject, SameCountReusesTheArraysOtherCountResizes) {
  TcGTM m;
  m.ReadMols(Fixture("small.svm"), 0, -1);
  m.Init1(16, 4, -1, -1);
  m.Expectation();
  const int n = m.N;
  const TMatrix Z = Copy(m.Z);
  // With the same count of rows, N stays n and the projection keeps n rows.
  m.Project(Z, n);
  EXPECT_EQ(m.N, n);
  EXPECT_EQ(m.Proj.High(), n);
  TMatrix few;
  DimMatrix(few, 2, m.D);
  for (int d = 1; d <= m.D; ++d) few[1][d] = few[2][d] = Z[5][d];
  // A different count resizes R, LLn and Proj to 2 columns or rows. Two identical rows must
  // project to the same place, and each column of R still sums to 1.
  m.Project(few, 2);
  EXPECT_EQ(m.N, 2);
  EXPECT_EQ(m.R.ColHigh(), 2);
  EXPECT_EQ(m.LLn.High(), 2);
  EXPECT_EQ(m.Proj.High(), 2);
  EXPECT_EQ(m.Proj[1][1], m.Proj[2][1]);
  double total = 0;
  for (int k = 1; k <= m.K; ++k) total += m.R[k][1];
  EXPECT_NEAR(total, 1.0, 1e-12);
}

TEST(TcGTMInitB, ANewBlockOfRows) {
  TcGTM m;
  m.ReadMols(Fixture("small.svm"), 0, 10);
  m.Init1(9, 4, -1, -1);
  TMatrix rows;
  int n = 0;
  // Reads the rows from 10 onward into rows, with their count in n. InitB then replaces the data
  // block without a fresh initialisation.
  m.ReadMols(Fixture("small.svm"), rows, n, 10, -1);
  ASSERT_EQ(n, 50);
  m.InitB(rows, n);
  EXPECT_EQ(m.N, 50);
  EXPECT_EQ(m.Z[50][3], rows[50][3]);
  m.Expectation();
  EXPECT_TRUE(std::isfinite(m.LogLikelyhood()));
  EXPECT_EQ(m.LLn.High(), 50);
}

// A loaded model's weights start the training: a map of another M is refused before anything
// is sized, one of another K trains from them.
TEST(TcGTMInit1, ALoadedModelStartsOnlyAMapOfItsBasisFunctions) {
  TTempDir dir;
  const std::string rows = dir.Write("d2.svm", "0 1:1.2 2:-2\n0 1:1.9 2:3.5\n0 1:1.4 2:-6\n"
                                               "0 1:1.6 2:0.5\n0 1:1.1 2:1\n");
  const struct {
    int K, M;
    std::string message;
  } cases[] = {
      {9, 4,
       "ERROR: the loaded model has M = 2 basis functions, the map to train M = 4. Train with "
       "the model's M, or without a model."},
      {4, 1,
       "ERROR: the loaded model has M = 2 basis functions, the map to train M = 1. Train with "
       "the model's M, or without a model."},
      {9, 2, "no error"},
      {4, 2, "no error"},
  };
  for (const auto& c : cases) {
    TcGTM m;
    // The fixture holds D = 2, K = 4 and M = 2. Only M must match the map to train; K may differ.
    TGTMXML().ReadGTMModel(m, Fixture("model_d2_k4_m2.xml"));
    m.ModelLoaded = true;
    m.ReadMols(rows, 0, -1);
    // Cases expecting "no error" must not throw; the others must throw EGTMError with exactly that
    // text.
    EXPECT_EQ(MessageOf<EGTMError>([&] { m.Init1(c.K, c.M, -1, -1); }), c.message) << c.K;
    if (c.message != "no error") continue;
    // The weights read from the file are kept as the start of training rather than replaced by a
    // new initialisation.
    EXPECT_EQ(m.W[1][1], 1.25) << "the stored weights are the start";
    EXPECT_EQ(m.W[2][2], 3);
    EXPECT_EQ(m.MatY.High(), c.K);
    m.Expectation();
    m.Maximization();
    EXPECT_TRUE(std::isfinite(m.LogLikelyhood())) << c.K;
  }
}
