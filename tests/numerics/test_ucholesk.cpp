/*
 * Tests the Cholesky factorisation of a symmetric matrix and the routines that take its factor:
 * SolvCh and SolvChT solve linear systems, and InvCh builds the inverse. Each test calls Cholesky
 * first to get L, then passes that L on. Matrices and vectors are used from index 1; the helpers
 * build square matrices, random positive definite ones and a bitwise comparison. The error code is
 * set with SetErrCode before a call and read with MathErr after it, to see the status the kernel
 * leaves. Results that two routes must share are compared bit for bit; results against exact
 * answers are compared within a tolerance.
 */
#include "ucholesk.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

using namespace pardel;

namespace {

// No factor entry in these cases equals 99, so an S in an expected L can only mean the element was
// never written.
constexpr double S = 99; // what L held before the call

// Only rows and columns 1..n are filled; the index-0 row and column keep whatever DimMatrix gives
// them.
TMatrix Square(int n, double fill) {
  TMatrix m;
  DimMatrix(m, n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m[i][j] = fill;
  return m;
}

// Rows of data from index 1.
TMatrix Mat(const std::vector<std::vector<double>>& rows) {
  // The size comes from the number of rows alone, so the matrix is square and any entry a short
  // row leaves out stays 0.
  TMatrix m = Square(static_cast<int>(rows.size()), 0);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) m[i + 1][j + 1] = rows[i][j];
  return m;
}

// Compares raw 64-bit patterns from index 0, so +0 and -0 differ and identical NaNs match. The
// ASSERT on Length returns before indexing a smaller matrix.
void ExpectSameBits(const TMatrix& a, const TMatrix& b, const char* what) {
  ASSERT_EQ(a.Length(), b.Length()) << what;
  for (int i = 0; i <= a.High(); ++i)
    for (int j = 0; j <= a.ColHigh(); ++j)
      EXPECT_EQ(std::bit_cast<uint64_t>(a[i][j]), std::bit_cast<uint64_t>(b[i][j]))
          << what << " [" << i << "][" << j << "] " << a[i][j] << " vs " << b[i][j];
}

// A random symmetric positive definite matrix: G·Gᵀ + n·I.
TMatrix RandomSpd(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  TMatrix g = Square(n, 0), a = Square(n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) g[i][j] = u(gen);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Element (i, j) is the dot product of rows i and j of G, so the sum is symmetric; it relies
      // on Square having started a at 0.
      for (int k = 1; k <= n; ++k) a[i][j] += g[i][k] * g[j][k];
      if (i == j) a[i][j] += n;
    }
  return a;
}

} // namespace

TEST(Cholesky, FactorsAndFails) {
  const double r2 = std::sqrt(2.0);
  // Each case lists A, the expected MathErr and the expected L. The S entries in A's upper
  // triangle must never be read. In "pivot -3", L11 = 1 and L21 = 2, so the second pivot is 1 -
  // 2·2 = -3. In "pivot 0", column 1 gives 2, 1, 0.5 and the second pivot is 1 - 1·1 = 0. The
  // whole first column is written before the failure, and only row 1 has its upper part cleared.
  const struct {
    const char* what;
    std::vector<std::vector<double>> a;
    int code;
    std::vector<std::vector<double>> l; // S: left as it was
  } cases[] = {
      {"2x2", {{4, S}, {2, 3}}, KernelOk, {{2, 0}, {1, r2}}},
      {"1x1", {{9}}, KernelOk, {{3}}},
      {"1x1 zero", {{0}}, KernelNotPositiveDefinite, {{S}}},
      {"pivot -3 at column 2", {{1, S}, {2, 1}}, KernelNotPositiveDefinite, {{1, 0}, {2, S}}},
      // A zero pivot fails too; the rows finished before it have their upper part cleared.
      {"pivot 0 at column 2",
       {{4, S, S}, {2, 1, S}, {1, 0, 5}},
       KernelNotPositiveDefinite,
       {{2, 0, 0}, {1, S, S}, {0.5, S, S}}},
      {"negative first pivot", {{-1, 0}, {0, 1}}, KernelNotPositiveDefinite, {{S, S}, {S, S}}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.a.size());
    const TMatrix a = Mat(c.a);
    TMatrix l = Square(n, S);
    // Sets the opposite of the expected code, so a passing check shows that Cholesky itself wrote
    // MathErr on both success and failure.
    SetErrCode(c.code == KernelOk ? KernelSingular : KernelOk);
    Cholesky(a, l, 1, n);
    EXPECT_EQ(MathErr(), c.code) << c.what;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        EXPECT_DOUBLE_EQ(l[i][j], c.l[i - 1][j - 1]) << c.what << " [" << i << "][" << j << "]";
  }
}

// A NaN pivot is not reported: the factor fills with NaN and the code stays KernelOk.
TEST(Cholesky, NanPivotGoesOn) {
  TMatrix a = Mat({{NAN, 0}, {1, 4}});
  TMatrix l = Square(2, S);
  Cholesky(a, l, 1, 2);
  EXPECT_EQ(MathErr(), KernelOk);
  EXPECT_TRUE(std::isnan(l[1][1]) && std::isnan(l[2][1]) && std::isnan(l[2][2]));
}

TEST(Cholesky, ReadsOnlyTheLowerTriangleAndWorksInPlace) {
  const TMatrix a = RandomSpd(7, 1);
  TMatrix l = Square(7, S);
  Cholesky(a, l, 1, 7);
  // The same seed rebuilds the same matrix. Its upper triangle is then overwritten with -1e300, so
  // any read of it would change the factor.
  TMatrix upper = RandomSpd(7, 1);
  for (int i = 1; i <= 7; ++i)
    for (int j = i + 1; j <= 7; ++j) upper[i][j] = -1e300;
  TMatrix l2 = Square(7, 0);
  Cholesky(upper, l2, 1, 7);
  ExpectSameBits(l2, l, "upper triangle ignored");
  // Input and output are one object here. The result must still match the separate factor bit for
  // bit, upper triangle included.
  Cholesky(upper, upper, 1, 7);
  ExpectSameBits(upper, l, "in place");
}

TEST(SolvCh, TwoByTwoExample) {
  // With A = [[4,2],[2,3]] and b = (6,5), A·(1,1) = (6,5), so x = (1,1). L is [[2,0],[1,√2]].
  const TMatrix a = Mat({{4, 2}, {2, 3}});
  TMatrix l = Square(2, 0);
  Cholesky(a, l, 1, 2);
  TVector b, x;
  DimVector(b, 2);
  DimVector(x, 2);
  b[1] = 6;
  b[2] = 5;
  SolvCh(l, 1, 2, b, x);
  EXPECT_DOUBLE_EQ(x[1], 1);
  EXPECT_DOUBLE_EQ(x[2], 1);
  // Solving into a separate x leaves b untouched.
  EXPECT_EQ(b[1], 6);
  // Passing b as both right-hand side and solution must still give (1,1).
  SolvCh(l, 1, 2, b, b);
  EXPECT_DOUBLE_EQ(b[1], 1);
  EXPECT_DOUBLE_EQ(b[2], 1);
}

// The matrix forms must give, column for column, the bits of the single solve; the
// solution must satisfy A·x = b.
TEST(SolvCh, SeveralRightHandSidesMatchTheSingleSolve) {
  const int n = 9, rhs = 5;
  const TMatrix a = RandomSpd(n, 2);
  TMatrix l = Square(n, 0);
  Cholesky(a, l, 1, n);
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-10, 10);
  TMatrix b;
  // Column 1 is filled but lies outside the solve range 2..rhs+1, so it checks that the ranged
  // forms leave other columns alone.
  DimMatrix(b, n, rhs + 1);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= rhs + 1; ++k) b[i][k] = u(gen);

  TMatrix expected, expectedT; // from the single solve, columns 2..rhs+1
  DimMatrix(expected, n, rhs + 1);
  DimMatrix(expectedT, rhs + 1, n);
  for (int k = 2; k <= rhs + 1; ++k) {
    TVector bk, xk;
    DimVector(bk, n);
    DimVector(xk, n);
    for (int i = 1; i <= n; ++i) bk[i] = b[i][k];
    SolvCh(l, 1, n, bk, xk);
    for (int i = 1; i <= n; ++i) {
      expected[i][k] = xk[i];
      // SolvChT writes solution k as row k, so its expectation is the transpose.
      expectedT[k][i] = xk[i];
      double ax = 0;
      for (int j = 1; j <= n; ++j) ax += a[i][j] * xk[j];
      // The diagonal shift of at least n = 9 keeps A well conditioned, which is why a residual
      // bound of 1e-12 holds.
      EXPECT_NEAR(ax, b[i][k], 1e-12);
    }
  }
  TMatrix x, xt;
  DimMatrix(x, n, rhs + 1);
  DimMatrix(xt, rhs + 1, n);
  SolvCh(l, 1, n, 2, rhs + 1, b, x);
  // Column 1 and index 0 of both matrices keep the values DimMatrix gave them. The bitwise match
  // therefore also shows that SolvCh writes nothing outside the range.
  ExpectSameBits(x, expected, "SolvCh");
  SolvChT(l, 1, n, 2, rhs + 1, b, xt);
  ExpectSameBits(xt, expectedT, "SolvChT");
  for (int i = 1; i <= n; ++i) expected[i][1] = b[i][1]; // column 1 is outside the range
  // This is the in-place form: solving over b's own columns 2..rhs+1 must leave column 1 as it
  // was.
  SolvCh(l, 1, n, 2, rhs + 1, b, b);
  ExpectSameBits(b, expected, "SolvCh into B");
}

TEST(InvCh, TwoByTwoExample) {
  const TMatrix a = Mat({{4, 2}, {2, 3}});
  // inv starts at S, so an element InvCh skipped would fail the check below.
  TMatrix l = Square(2, 0), inv = Square(2, S);
  Cholesky(a, l, 1, 2);
  InvCh(l, 1, 2, inv);
  // det A = 4·3 - 2·2 = 8, so A⁻¹ = [[3,-2],[-2,4]]/8.
  const double expected[2][2] = {{0.375, -0.25}, {-0.25, 0.5}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(inv[i][j], expected[i - 1][j - 1], 1e-15);
  // L now holds its inverse.
  EXPECT_EQ(l[1][1], 0.5);
  // The inverse of [[2,0],[1,√2]] has -1/(2√2) below the diagonal.
  EXPECT_NEAR(l[2][1], -0.5 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(l[2][2], 1 / std::sqrt(2.0), 1e-15);
  EXPECT_EQ(l[1][2], 0);
}

TEST(InvCh, InverseOfRandomMatrix) {
  const int n = 8;
  const TMatrix a = RandomSpd(n, 4);
  TMatrix l = Square(n, 0), inv = Square(n, 0);
  Cholesky(a, l, 1, n);
  InvCh(l, 1, n, inv);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Symmetry is checked exactly, not within a tolerance.
      EXPECT_EQ(inv[i][j], inv[j][i]);
      double p = 0;
      for (int k = 1; k <= n; ++k) p += a[i][k] * inv[k][j];
      EXPECT_NEAR(p, i == j ? 1 : 0, 1e-12);
    }
}
