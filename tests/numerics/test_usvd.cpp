/*
 * Tests the singular value decomposition and the routines that use its factors. SV_Decomp
 * overwrites a copy of A with U and fills the values s and the matrix V. The tests check that A =
 * U diag(s) Vᵀ, that the factors are orthonormal, that values are non-negative but unsorted, that
 * error codes come through MathErr and that index-0 entries are left alone. The results are also
 * compared bit for bit with TextbookSvd at each level TIsaLevels lists. SV_SetZero cuts small
 * values, and InvSVD, SV_Solve and SV_Approx build a pseudo-inverse, a least-squares solution and
 * a rebuilt matrix from the values above zero.
 */
#include "IsaLevels.h"
#include "svd_helpers.h"
#include "uisa.h"
#include "uminmax.h"
#include "usvd.h"
#include "utrigo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace pardel;
using namespace pardel::testing;

namespace {

// The decomposition in its textbook form: column loops and every rotation applied at once.
// The library reorders loops for speed; the bits must stay those of this form.
int TextbookSvd(const TMatrix& a, int m, int n, const TVector& w, const TMatrix& v) {
  // rv1 holds the superdiagonal of the bidiagonal form. Its entry 1 is set from scale and g while
  // both are still zero, so rv1[1] is 0.
  TVector rv1;
  DimVector(rv1, n);
  // scale divides each Householder vector before squaring, so the sum of squares does not overflow
  // or underflow. anorm ends as the largest |w[i]| + |rv1[i]| and is the yardstick for negligible
  // entries.
  double g = 0, scale = 0, anorm = 0, s, f, h, c, x, y, z;
  int l = 0, nm = 0;
  // Householder bidiagonalization: step i reflects column i below the diagonal into w[i], then row
  // i right of the diagonal into the next superdiagonal, leaving the reflection vectors stored in
  // a.
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    rv1[i] = scale * g;
    g = s = scale = 0;
    for (int k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
    if (scale != 0) {
      for (int k = i; k <= m; ++k) a[k][i] /= scale, s += a[k][i] * a[k][i];
      // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling. h = f g -
      // s is then negative and is the divisor used to apply the reflection.
      f = a[i][i], g = -DSgn(std::sqrt(s), f), h = f * g - s, a[i][i] = f - g;
      for (int j = l; j <= n; ++j) {
        s = 0;
        for (int k = i; k <= m; ++k) s += a[k][i] * a[k][j];
        f = s / h;
        for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
      }
      for (int k = i; k <= m; ++k) a[k][i] *= scale;
    }
    w[i] = scale * g;
    g = s = scale = 0;
    if (i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
      if (scale != 0) {
        for (int k = l; k <= n; ++k) a[i][k] /= scale, s += a[i][k] * a[i][k];
        f = a[i][l], g = -DSgn(std::sqrt(s), f), h = f * g - s, a[i][l] = f - g;
        // rv1 briefly holds the row reflection vector divided by h; the next step overwrites it
        // with the superdiagonal.
        for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
        for (int j = l; j <= m; ++j) {
          s = 0;
          for (int k = l; k <= n; ++k) s += a[j][k] * a[i][k];
          for (int k = l; k <= n; ++k) a[j][k] += s * rv1[k];
        }
        for (int k = l; k <= n; ++k) a[i][k] *= scale;
      }
    }
    anorm = FMax(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
  }
  // Builds V from the stored row reflections, last one first, starting each column as a unit
  // vector.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (g != 0) {
        for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j <= n; ++j) {
          s = 0;
          for (int k = l; k <= n; ++k) s += a[i][k] * v[k][j];
          for (int k = l; k <= n; ++k) v[k][j] += s * v[k][i];
        }
      }
      for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0;
    }
    // rv1[i] holds the g of step i - 1's row reflection, which the next, smaller i needs; l marks
    // where that reflection starts.
    v[i][i] = 1, g = rv1[i], l = i;
  }
  // Turns a into U in place from the column reflections. A zero w[i] gives a zero column that only
  // the 1 added on the diagonal fills.
  for (int i = n; i >= 1; --i) {
    l = i + 1, g = w[i];
    for (int j = l; j <= n; ++j) a[i][j] = 0;
    if (g != 0) {
      g = 1 / g;
      for (int j = l; j <= n; ++j) {
        s = 0;
        for (int k = l; k <= m; ++k) s += a[k][i] * a[k][j];
        f = (s / a[i][i]) * g;
        for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j <= m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j <= m; ++j) a[j][i] = 0;
    }
    a[i][i] += 1;
  }
  // Applies a plane rotation with cosine c and sine s to columns p and r over the first rows rows.
  auto rotate = [](const TMatrix& q, int rows, int p, int r, double c, double s) {
    for (int j = 1; j <= rows; ++j) {
      const double y = q[j][p], z = q[j][r];
      q[j][p] = y * c + z * s, q[j][r] = z * c - y * s;
    }
  };
  // A value counts as zero when adding its magnitude to anorm leaves anorm unchanged in double
  // precision.
  auto negligible = [&](double t) { return std::fabs(t) + anorm == anorm; };
  // Diagonalizes the bidiagonal form with implicit-shift QR sweeps, settling value k before moving
  // on to k - 1.
  for (int k = n; k >= 1; --k) {
    for (int its = 0;; ++its) {
      bool flag = true;
      // Searches for the start l of the unreduced block ending at k. A negligible rv1[l] splits
      // there; a negligible w[l - 1] keeps flag set, so rv1[l] is first rotated away.
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        if (negligible(rv1[l])) {
          flag = false;
          break;
        }
        if (negligible(w[nm])) break;
      }
      if (flag) {
        c = 0, s = 1;
        for (int i = l; i <= k; ++i) {
          f = s * rv1[i], rv1[i] = c * rv1[i];
          if (negligible(f)) break;
          g = w[i], h = Pythag(f, g), w[i] = h, c = g / h, s = -f / h;
          rotate(a, m, nm, i, c, s);
        }
      }
      z = w[k];
      if (l == k) {
        // The test is also true for NaN. The sign change goes into column k of V, so the product U
        // diag(w) Vᵀ is unchanged.
        if (!(z >= 0)) {
          w[k] = -z;
          for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      // After 30 sweeps without convergence, the partial results stay in a, w and v and only the
      // returned code reports the failure.
      if (its == 30) return KernelNonConvergence;
      x = w[l], nm = k - 1, y = w[nm], g = rv1[nm], h = rv1[k];
      // The shift comes from the trailing 2 by 2 block of the bidiagonal. Each step of the loop
      // below chases the resulting bulge down with one rotation on V and one on U.
      f = 0.5 * ((z + g) * (g - z) / (h * y) + y / h - h / y);
      g = Pythag(f, 1.0);
      f = x - z * z / x + (h / x) * (y / (f + DSgn(g, f)) - h);
      c = s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i], y = w[i], h = s * g, g = c * g;
        z = Pythag(f, h), rv1[j] = z, c = f / z, s = h / z;
        f = x * c + g * s, g = g * c - x * s, h = y * s, y *= c;
        rotate(v, n, j, i, c, s);
        z = Pythag(f, h), w[j] = z;
        if (z != 0) c = f / z, s = h / z;
        f = c * g + s * y, x = c * y - s * g;
        rotate(a, m, j, i, c, s);
      }
      // Closes the sweep: rv1[l] is reset to zero, and the last superdiagonal and diagonal entries
      // take f and x.
      rv1[l] = 0, rv1[k] = f, w[k] = x;
    }
  }
  return KernelOk;
}

// Result of Decompose: u starts as the copy of A and ends holding U, and code is MathErr read
// right after the call.
struct TSvd {
  TMatrix u, v;
  TVector s;
  int code;
};

TSvd Decompose(const TMatrix& a, int m, int n) {
  TSvd r{Copy(a), {}, {}, 0};
  DimVector(r.s, n);
  DimMatrix(r.v, n, n);
  // Setting the error code first means that a stale code from an earlier call cannot pass for this
  // call's result.
  SetErrCode(-4);
  SV_Decomp(r.u, 1, m, n, r.s, r.v);
  r.code = MathErr();
  return r;
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(SvDecomp, SmallMatricesGiveUnsortedNonNegativeValues) {
  struct Case {
    const char* name;
    TMatrix a;
    std::vector<double> s;
  } cases[] = {
      {"negative diagonal", Mat({{3, 0}, {0, -2}}), {3, 2}},
      {"increasing diagonal", Mat({{1, 0}, {0, 5}}), {1, 5}},
      {"one by one", Mat({{-4}}), {4}},
      {"zero matrix", Mat({{0, 0}, {0, 0}, {0, 0}}), {0, 0}},
      {"zero middle column", Mat({{1, 0, 2}, {3, 0, 4}, {5, 0, 6}, {7, 0, 8}}), {}},
      {"equal columns", Mat({{1, 1}, {2, 2}, {3, 3}}), {}},
  };
  for (const Case& c : cases) {
    // m and n are read from the matrix's highest row and column index.
    const int m = c.a.High(), n = c.a.ColHigh();
    const TSvd r = Decompose(c.a, m, n);
    EXPECT_EQ(r.code, KernelOk) << c.name;
    // Cases with an empty list check only the rebuild, orthogonality and signs. The others also
    // fix the order, which follows the diagonal, so 1, 5 stays unsorted.
    for (size_t k = 0; k < c.s.size(); ++k) EXPECT_NEAR(r.s[k + 1], c.s[k], 1E-15) << c.name;
    for (int k = 1; k <= n; ++k) EXPECT_GE(r.s[k], 0.0) << c.name;
    EXPECT_LT(RebuildError(c.a, r.u, r.s, r.v, m, n), 1E-15) << c.name;
    EXPECT_LT(OrthoError(r.v, n, n), 1E-15) << c.name;
  }
}

TEST(SvDecomp, OneByOneNegativeSplitsTheSignBetweenUAndV) {
  const TSvd r = Decompose(Mat({{-4}}), 1, 1);
  EXPECT_EQ(r.s[1], 4.0);
  // The value is 4, so the sign of -4 has to be carried by either U or V.
  EXPECT_EQ(std::fabs(r.u[1][1]), 1.0);
  EXPECT_EQ(r.u[1][1] * r.v[1][1], -1.0);
}

TEST(SvDecomp, MoreColumnsThanRowsChangesNothing) {
  const TMatrix a = Mat({{1, 2, 3}, {4, 5, 6}});
  const TMatrix before = Copy(a);
  TVector s;
  TMatrix v;
  DimVector(s, 3);
  DimMatrix(v, 3, 3);
  s[2] = 9;
  v[1][1] = 7;
  // With more columns than rows the call reports KernelBadDimension and leaves A, s and V as they
  // were.
  SV_Decomp(a, 1, 2, 3, s, v);
  EXPECT_EQ(MathErr(), KernelBadDimension);
  EXPECT_TRUE(SameBits(a, before));
  EXPECT_EQ(s[2], 9.0);
  EXPECT_EQ(v[1][1], 7.0);
}

// Random tall and square matrices, some of lower rank, with index 0 holding sentinels that
// must survive.
TEST(SvDecomp, RandomMatricesRebuildWithOrthonormalFactors) {
  struct Case {
    int m, n, rank;
  } cases[] = {{2, 2, 2}, {5, 3, 3}, {20, 20, 20}, {60, 7, 7}, {40, 12, 5}, {400, 100, 100}};
  for (const Case& c : cases) {
    TMatrix a = RandomMatrix(c.m, c.n, 17 + c.m);
    // Each column past rank is half of an earlier one, so the matrix has n - rank zero values.
    for (int j = c.rank + 1; j <= c.n; ++j) // later columns repeat earlier ones
      for (int i = 1; i <= c.m; ++i) a[i][j] = a[i][j - c.rank] * 0.5;
    TSvd r{Copy(a), {}, {}, 0};
    DimVector(r.s, c.n);
    DimMatrix(r.v, c.n, c.n);
    // Row and column 0 of U and V and s[0] get the marker 42, which the decomposition must not
    // overwrite.
    r.u[0][0] = r.u[0][1] = r.u[1][0] = r.s[0] = r.v[0][1] = r.v[1][0] = 42;
    SV_Decomp(r.u, 1, c.m, c.n, r.s, r.v);
    const std::string name = std::to_string(c.m) + "x" + std::to_string(c.n);
    ASSERT_EQ(MathErr(), KernelOk) << name;
    EXPECT_LT(RebuildError(a, r.u, r.s, r.v, c.m, c.n), 1E-12) << name;
    EXPECT_LT(OrthoError(r.v, c.n, c.n), 1E-12) << name;
    // U's orthonormality is checked only at full rank.
    if (c.rank == c.n) {
      EXPECT_LT(OrthoError(r.u, c.m, c.n), 1E-12) << name;
    }
    for (int k = 1; k <= c.n; ++k) EXPECT_GE(r.s[k], 0.0) << name;
    for (double sentinel : {r.u[0][0], r.u[0][1], r.u[1][0], r.s[0], r.v[0][1], r.v[1][0]})
      EXPECT_EQ(sentinel, 42.0) << name;
  }
}

// Graded columns, rank deficiency and blocks that split exercise every branch of the
// diagonalisation; the results must be bit for bit those of the textbook loops, at every
// instruction-set level.
TEST(SvDecomp, SameBitsAsTheTextbookLoops) {
  // The reference is computed once per case, and the library, capped at each listed
  // instruction-set level in turn, must reproduce it exactly.
  const test::TIsaLevels levels;
  struct Case {
    int m, n;
    bool graded, deficient;
  } cases[] = {{1, 1, false, false},   {3, 3, false, false},   {9, 4, true, false},
               {30, 30, true, true},   {120, 40, false, true}, {200, 50, false, false},
               {401, 150, true, false}};
  for (const Case& c : cases) {
    TMatrix a = RandomMatrix(c.m, c.n, 5 * c.n + 1);
    for (int i = 1; i <= c.m; ++i)
      for (int j = 1; j <= c.n; ++j) {
        // Graded columns are scaled by 1E-3 raised to j % 7, down to 1E-18. Deficient cases make
        // every third column the difference of the two before it.
        if (c.graded) a[i][j] *= std::pow(1E-3, j % 7);
        if (c.deficient && j % 3 == 0) a[i][j] = a[i][j - 1] - a[i][j - 2];
      }
    TMatrix u = Copy(a), v;
    TVector s;
    DimVector(s, c.n);
    DimMatrix(v, c.n, c.n);
    const int code = TextbookSvd(u, c.m, c.n, s, v);
    for (TIsaLevel cap : levels.Levels()) {
      SetIsaLevelCap(cap);
      const TSvd r = Decompose(a, c.m, c.n);
      const std::string name =
          std::to_string(c.m) + "x" + std::to_string(c.n) + " at " + IsaLevelName(cap);
      EXPECT_EQ(r.code, code) << name;
      EXPECT_TRUE(SameBits(r.u, u)) << name;
      EXPECT_TRUE(SameBits(r.v, v)) << name;
      // The values are compared byte by byte, so even the sign of a zero must agree.
      EXPECT_EQ(std::memcmp(r.s.Data(), s.Data(), sizeof(double) * s.Length()), 0) << name;
    }
  }
}

// A NaN makes every split test fail; the search for a split must still stop at the first
// column and report non-convergence without touching index 0.
TEST(SvDecomp, NaNEntryGivesNonConvergence) {
  TMatrix a = RandomMatrix(6, 4, 3);
  a[2][3] = NaN;
  TSvd r{a, {}, {}, 0};
  DimVector(r.s, 4);
  DimMatrix(r.v, 4, 4);
  SV_Decomp(r.u, 1, 6, 4, r.s, r.v);
  EXPECT_EQ(MathErr(), KernelNonConvergence);
  // Row and column 0 of U and V and s[0] must still hold zero after the failed run.
  EXPECT_EQ(r.s[0], 0.0);
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(r.u[i][0], 0.0);
  for (int j = 0; j <= 4; ++j) EXPECT_EQ(r.u[0][j], 0.0);
  for (int j = 0; j <= 4; ++j) EXPECT_EQ(r.v[0][j] + r.v[j][0], 0.0);
}

TEST(SvSetZero, ZeroesBelowTheScaledMaximum) {
  // SV_SetZero sets to zero each value strictly below t = tol times the largest value, and returns
  // how many it left alone. For example, 4, 2, 1 with tol 0.5 gives t = 2, so only the 1 is cut
  // and 2 values are kept.
  struct Case {
    std::vector<double> s;
    double tol;
    std::vector<double> expected;
    int kept;
  } cases[] = {
      {{10, 1E-20, 0}, 1E-18, {10, 0, 0}, 1},
      {{0, 0}, 1E-18, {0, 0}, 2},                   // t = 0: nothing is below it
      {{4, 2, 1}, 0.5, {4, 2, 0}, 2},               // a value equal to t stays
      {{1E-20, 3, 1}, 0.25, {0, 3, 1}, 2},          // the maximum need not come first
      {{1, NaN, 1E-20}, 1E-18, {1, NaN, 0}, 2},     // NaN stays and counts
      {{NaN, 5, 1E-30}, 1E-18, {NaN, 5, 1E-30}, 3}, // a NaN maximum compares false
  };
  for (const Case& c : cases) {
    TVector s;
    DimVector(s, int(c.s.size()));
    for (size_t i = 0; i < c.s.size(); ++i) s[int(i) + 1] = c.s[i];
    // The code is set first and checked unchanged afterwards, showing that SV_SetZero does not
    // report through MathErr.
    SetErrCode(-4);
    EXPECT_EQ(SV_SetZero(s, 1, int(c.s.size()), c.tol), c.kept);
    EXPECT_EQ(MathErr(), -4);
    for (size_t i = 0; i < c.s.size(); ++i) {
      if (std::isnan(c.expected[i]))
        EXPECT_TRUE(std::isnan(s[int(i) + 1]));
      else
        EXPECT_EQ(s[int(i) + 1], c.expected[i]) << i;
    }
  }
}

TEST(InvSVD, PseudoInverseOfTallDiagonal) {
  // A is diag(2, 4) above a zero row, so the pseudo-inverse B = V diag(1/s) Uᵀ is 2 by 3 with 0.5
  // and 0.25 on its diagonal.
  TSvd r = Decompose(Mat({{2, 0}, {0, 4}, {0, 0}}), 3, 2);
  TMatrix b;
  DimMatrix(b, 2, 3);
  // The planted 99s must be overwritten.
  b[1][1] = b[2][3] = 99; // every element of the block is set
  InvSVD(r.u, r.s, r.v, 1, 3, 2, b);
  const double expected[2][3] = {{0.5, 0, 0}, {0, 0.25, 0}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(b[i][j], expected[i - 1][j - 1], 1E-16);
}

// After zeroing the values of a rank-deficient matrix, InvSVD skips them: B A B = B and
// A B A = A (the Moore-Penrose conditions), with no infinity from a zero value.
TEST(InvSVD, SkipsZeroedValuesOfRankDeficientMatrix) {
  const int m = 300, n = 40; // more rows than one block of the implementation
  TMatrix a = RandomMatrix(m, n, 11);
  // Column n is column 1 plus column 2, so one value is near zero, and SV_SetZero with tol 1E-12
  // cuts exactly that one.
  for (int i = 1; i <= m; ++i) a[i][n] = a[i][1] + a[i][2];
  TSvd r = Decompose(a, m, n);
  ASSERT_EQ(SV_SetZero(r.s, 1, n, 1E-12), n - 1);
  TMatrix b;
  DimMatrix(b, n, m);
  InvSVD(r.u, r.s, r.v, 1, m, n, b);
  double worst = 0;
  for (int i = 1; i <= m; ++i) {
    // Adding (A B)[i][j] times row j of A over all j gives row i of A B A without storing A B.
    std::vector<double> ab(n + 1, 0.0); // row i of A B, then of A B A
    for (int j = 1; j <= m; ++j) {
      double t = 0;
      for (int k = 1; k <= n; ++k) t += a[i][k] * b[k][j];
      for (int q = 1; q <= n; ++q) ab[q] += t * a[j][q];
    }
    for (int q = 1; q <= n; ++q) worst = std::fmax(worst, std::fabs(ab[q] - a[i][q]));
  }
  EXPECT_LT(worst, 1E-12);
}

TEST(SvSolve, LeastSquaresSolutionSatisfiesNormalEquations) {
  const int m = 50, n = 6;
  const TMatrix a = RandomMatrix(m, n, 23);
  TVector rhs;
  DimVector(rhs, m);
  for (int i = 1; i <= m; ++i) rhs[i] = std::sin(double(i));
  TSvd r = Decompose(a, m, n);
  TVector x;
  DimVector(x, n);
  SV_Solve(r.u, r.s, r.v, rhs, 1, m, n, x);
  // At a least-squares minimum the residual A x - rhs is orthogonal to every column of A.
  for (int q = 1; q <= n; ++q) { // A^T (A x - b) = 0
    double g = 0;
    for (int i = 1; i <= m; ++i) {
      double ax = 0;
      for (int k = 1; k <= n; ++k) ax += a[i][k] * x[k];
      g += a[i][q] * (ax - rhs[i]);
    }
    EXPECT_NEAR(g, 0.0, 1E-13) << q;
  }
}

TEST(SvSolve, SkipsValuesNotGreaterThanZero) {
  TSvd r = Decompose(Mat({{2, 0}, {0, 4}, {0, 0}}), 3, 2);
  // The values 2 and 4 may come in either order, so the smaller one is found first and then
  // zeroed.
  const int small = r.s[1] < r.s[2] ? 1 : 2;
  r.s[small] = 0;
  TVector rhs, x;
  DimVector(rhs, 3);
  DimVector(x, 2);
  rhs[1] = 2, rhs[2] = 8, rhs[3] = 5;
  SV_Solve(r.u, r.s, r.v, rhs, 1, 3, 2, x);
  EXPECT_EQ(x[1], 0.0);
  // With the value 2 dropped, only the second column counts: x[2] = 8 / 4 = 2, and rhs[3] meets a
  // zero row and has no effect.
  EXPECT_NEAR(x[2], 2.0, 1E-15);
}

TEST(SvApprox, RebuildsFromThePositiveValues) {
  const TMatrix a = Mat({{3, 0}, {0, 1}, {0, 0}});
  TSvd r = Decompose(a, 3, 2);
  TMatrix full, reduced;
  DimMatrix(full, 3, 2);
  DimMatrix(reduced, 3, 2);
  // The planted 99s must be overwritten in both results.
  full[3][2] = reduced[3][2] = 99;
  SV_Approx(r.u, r.s, r.v, 1, 3, 2, full);
  for (int k = 1; k <= 2; ++k)
    if (r.s[k] < 2) r.s[k] = -r.s[k]; // a value not greater than 0 is left out
  // Negating the value 1 leaves only the 3 in the rebuild, so reduced is a without its [2][2]
  // entry.
  SV_Approx(r.u, r.s, r.v, 1, 3, 2, reduced);
  const double expectedReduced[3][2] = {{3, 0}, {0, 0}, {0, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(full[i][j], a[i][j], 1E-15);
      EXPECT_NEAR(reduced[i][j], expectedReduced[i - 1][j - 1], 1E-15);
    }
}
