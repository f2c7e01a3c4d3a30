/*
 * Exercises the statistics and principal-component routines on 1-based TVector and TMatrix
 * objects. VecMean and VecSD give column means and sample deviations over a row range, MatVarCov
 * gives a covariance matrix dividing by n, and MatCorrel turns that into correlations. PCA then
 * yields eigenvalues, eigenvectors and loadings. ScaleVar transforms data by mode and hands back
 * the means and scales it used, which its seven-argument form replays, and PrinFac multiplies
 * scaled rows by loadings. Several tests plant values in row 0 or past the range to show that only
 * the given rows and columns are touched.
 */
#include "svd_helpers.h"
#include "ueigsym.h"
#include "upca.h"
#include "utypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace pardel;
using pardel::testing::Mat;
using pardel::testing::RandomMatrix;
using pardel::testing::SameBits;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Copies v into positions 1 to size of a new TVector, because the library's vectors are used from
// index 1.
TVector VectorOf(const std::vector<double>& v) {
  TVector r;
  DimVector(r, static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) r[i + 1] = v[i];
  return r;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Column statistics

TEST(VecMeanSD, MeansAndSampleDeviationsOfTheGivenRows) {
  struct Case {
    const char* name;
    TMatrix x;
    int lb, ub;
    std::vector<double> mean, sd;
  };
  const double r2 = std::sqrt(2.0);
  // The second case reads only rows 2 and 3 (values 1 and 3, mean 2, deviation sqrt(2)); letting
  // in 100 or -50 would change both results.
  const Case cases[] = {
      {"two rows", Mat({{1, 2}, {3, 4}}), 1, 2, {2, 3}, {r2, r2}},
      {"rows inside the matrix", Mat({{100}, {1}, {3}, {-50}}), 2, 3, {2}, {r2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int nvar = static_cast<int>(c.mean.size());
    TVector m, s;
    DimVector(m, nvar);
    DimVector(s, nvar);
    VecMean(c.x, c.lb, c.ub, nvar, m);
    VecSD(c.x, c.lb, c.ub, nvar, m, s);
    for (int j = 1; j <= nvar; ++j) {
      EXPECT_EQ(m[j], c.mean[j - 1]);
      EXPECT_EQ(s[j], c.sd[j - 1]);
    }
    // Index 0 is not part of the result and must stay zero.
    EXPECT_EQ(m[0], 0.0);
  }
}

// Sums in double precision would lose the small terms next to 1E16.
TEST(VecMeanSD, SumsInExtendedPrecision) {
  // In doubles 1E16 + 1 rounds back to 1E16, so a plain running sum would give a mean of 0 instead
  // of 2 / 4 = 0.5.
  const TMatrix x = Mat({{1E16}, {1}, {1}, {-1E16}});
  TVector m, s;
  DimVector(m, 1);
  DimVector(s, 1);
  VecMean(x, 1, 4, 1, m);
  EXPECT_EQ(m[1], 0.5);

  const TMatrix y = Mat({{1E9 + 1}, {1E9 + 2}, {1E9 + 3}});
  // The mean is set by hand and VecSD uses it as passed: deviations -1, 0 and 1 give 2 / (3 - 1) =
  // 1, so the deviation is 1.
  m[1] = 1E9 + 2;
  VecSD(y, 1, 3, 1, m, s);
  EXPECT_EQ(s[1], 1.0);
}

// With one row the divisor n - 1 is zero, so each deviation is 0 / 0 = NaN, while the mean is
// simply the row's value.
TEST(VecMeanSD, SingleRowGivesNaNScale) {
  const TMatrix x = Mat({{5, 7}});
  TVector m, s;
  DimVector(m, 2);
  DimVector(s, 2);
  VecMean(x, 1, 1, 2, m);
  VecSD(x, 1, 1, 2, m, s);
  EXPECT_EQ(m[1], 5.0);
  EXPECT_TRUE(std::isnan(s[1]));
  EXPECT_TRUE(std::isnan(s[2]));
}

TEST(MatVarCov, DividesByNWhileVecSDDividesByNMinusOne) {
  // Column 1 holds 1 and 3, so deviations of 1 give a variance of 2 / 2 = 1 here but 2 / 1 = 2,
  // hence sqrt(2), in VecSD. Column 2 (2, 6) gives 8 / 2 = 4 and a cross term of ((-1)(-2) +
  // (1)(2)) / 2 = 2. The constant column 3 gives zeros.
  const TMatrix x = Mat({{1, 2, 5}, {3, 6, 5}});
  TVector m, s;
  DimVector(m, 3);
  DimVector(s, 3);
  VecMean(x, 1, 2, 3, m);
  VecSD(x, 1, 2, 3, m, s);
  TMatrix v;
  DimMatrix(v, 3, 3);
  MatVarCov(x, 1, 2, 3, m, v);
  EXPECT_EQ(v[1][1], 1.0);
  EXPECT_EQ(s[1], std::sqrt(2.0));
  EXPECT_EQ(v[2][2], 4.0);
  EXPECT_EQ(v[1][2], 2.0);
  EXPECT_EQ(v[2][1], 2.0);
  EXPECT_EQ(v[3][3], 0.0);
  EXPECT_EQ(v[1][3], 0.0);
  EXPECT_EQ(v[0][0], 0.0);
}

TEST(MatVarCov, AgreesWithVecSDOnRandomData) {
  const int n = 50, nvar = 4;
  const TMatrix x = RandomMatrix(n, nvar, 3);
  TVector m, s;
  DimVector(m, nvar);
  DimVector(s, nvar);
  VecMean(x, 1, n, nvar, m);
  VecSD(x, 1, n, nvar, m, s);
  TMatrix v;
  DimMatrix(v, nvar, nvar);
  MatVarCov(x, 1, n, nvar, m, v);
  // Multiplying by n / (n - 1) turns the divide-by-n variance into VecSD's sample variance.
  for (int j = 1; j <= nvar; ++j) EXPECT_NEAR(v[j][j] * n / (n - 1), s[j] * s[j], 1E-15);
}

TEST(MatCorrel, ScalesByTheVariancesAndZeroesConstantColumns) {
  // Each correlation is v[i][j] / sqrt(v[i][i] v[j][j]), so 2 / sqrt(1 · 16) = 0.5. The all-zero
  // third variable gets 0 off the diagonal and 1 on it instead of a 0 / 0.
  const TMatrix v = Mat({{1, 2, 0}, {2, 16, 0}, {0, 0, 0}});
  TMatrix r;
  DimMatrix(r, 3, 3);
  MatCorrel(v, 3, r);
  const double want[3][3] = {{1, 0.5, 0}, {0.5, 1, 0}, {0, 0, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r[i][j], want[i - 1][j - 1]) << i << "," << j;
}

TEST(PCA, LoadingsScaledByTheRootsOfTheEigenvalues) {
  // This matrix has eigenvalues 3 and 1 with eigenvectors (1, 1) / sqrt(2) and (1, -1) / sqrt(2).
  // lambda comes out largest first, and each loading column is its eigenvector times the root of
  // its eigenvalue.
  const TMatrix r = Mat({{2, 1}, {1, 2}});
  TVector lambda;
  DimVector(lambda, 2);
  TMatrix q, rc;
  DimMatrix(q, 2, 2);
  DimMatrix(rc, 2, 2);
  PCA(r, 2, lambda, q, rc);
  ASSERT_EQ(MathErr(), KernelOk);
  EXPECT_NEAR(lambda[1], 3, 1E-15);
  EXPECT_NEAR(lambda[2], 1, 1E-15);
  const double h = 1 / std::sqrt(2.0), h3 = h * std::sqrt(3.0);
  const double want[2][2] = {{h3, h}, {h3, -h}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(rc[i][j], q[i][j] * std::sqrt(lambda[j]));
      EXPECT_NEAR(rc[i][j], want[i - 1][j - 1], 1E-15);
    }
}

TEST(PCA, StopsWhenTheDecompositionFails) {
  // The NaN makes the decomposition report an error through MathErr, and PCA then stops before
  // writing rc, so the planted 5 survives.
  const TMatrix r = Mat({{NaN, 1}, {1, 2}});
  TVector lambda;
  DimVector(lambda, 2);
  TMatrix q, rc;
  DimMatrix(q, 2, 2);
  DimMatrix(rc, 2, 2);
  rc[1][1] = 5;
  PCA(r, 2, lambda, q, rc);
  ASSERT_NE(MathErr(), KernelOk);
  EXPECT_EQ(rc[1][1], 5);
  EXPECT_EQ(rc[2][2], 0);
}

// ---------------------------------------------------------------------------------------
// Scaling

namespace {

// One column run through one mode. m and s are the M and S passed in, wantM and wantS are what
// ScaleVar must leave in them, and wantZ is the transformed column.
struct ScaleCase {
  const char* name;
  int mode;
  std::vector<double> column; // one variable
  double m, s;                // M and S passed in
  double wantM, wantS;
  std::vector<double> wantZ;
};

// Standardize uses M and S as given, so (x - 4) / 2, and a zero scale gives zeros. Center keeps M
// and sets S to 1. Normalize takes the midpoint and half range of the non-NaN values (2 to 6 gives
// 4 and 2), even where the plain sum or difference of 1.5E308 and -1.5E308 would overflow.
// Normalize and center maps 2, 4, 10 to -1, -0.5, 1, subtracts their mean -1/6 and reports M = 6 +
// 4 · (-1/6). None and an unknown mode set M to 0 and S to 1 and copy the data.
const ScaleCase kScaleCases[] = {
    {"none", ScaleNone, {2, 4, 6}, 5, 9, 0, 1, {2, 4, 6}},
    {"other mode value", 7, {2, 4, 6}, 5, 9, 0, 1, {2, 4, 6}},
    {"standardize", ScaleStandardize, {2, 4, 6}, 4, 2, 4, 2, {-1, 0, 1}},
    {"standardize, zero scale", ScaleStandardize, {2, 4, 6}, 4, 0, 4, 0, {0, 0, 0}},
    {"standardize, NaN scale", ScaleStandardize, {2, 4, 6}, 4, NaN, 4, NaN, {NaN, NaN, NaN}},
    {"center", ScaleCenter, {2, 4, 6}, 4, 9, 4, 1, {-2, 0, 2}},
    {"normalize", ScaleNormalize, {2, 4, 6}, 0, 0, 4, 2, {-1, 0, 1}},
    {"normalize, two rows", ScaleNormalize, {-3, -1}, 0, 0, -2, 1, {-1, 1}},
    {"normalize, zeros", ScaleNormalize, {0, 0, 0}, 7, 7, 0, 0, {0, 0, 0}},
    {"normalize, NaN item", ScaleNormalize, {NaN, 2, 6}, 0, 0, 4, 2, {NaN, -1, 1}},
    {"normalize, huge range", ScaleNormalize, {1.5E308, -1.5E308}, 0, 0, 0, 1.5E308, {1, -1}},
    {"normalize, huge midpoint", ScaleNormalize, {1E308, 1.2E308}, 0, 0, 1.1E308, 1E307, {-1, 1}},
    {"normalize and center",
     ScaleNormalizeCenter,
     {2, 4, 10},
     0,
     0,
     6 - 4.0 / 6,
     4,
     {-5.0 / 6, -1.0 / 3, 7.0 / 6}},
    {"normalize and center, constant", ScaleNormalizeCenter, {3, 3}, 0, 0, 3, 0, {0, 0}},
};

// The tolerance is relative to want plus 1E-15, so expected zeros still get a margin; a NaN
// expectation requires a NaN.
void ExpectClose(double got, double want, const char* what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what;
  } else {
    EXPECT_NEAR(got, want, std::abs(want) * 1E-15 + 1E-15) << what;
  }
}

} // namespace

TEST(ScaleVar, ModesAndTheirMeansAndScales) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.column.size());
    // Row 0 and a row past the range must stay as they are.
    TMatrix x, z;
    // One spare row past n holds sentinels in x and z, and row 0 of z must stay at zero.
    DimMatrix(x, n + 1, 1);
    DimMatrix(z, n + 1, 1);
    for (int i = 1; i <= n; ++i) x[i][1] = c.column[i - 1];
    x[n + 1][1] = 99;
    z[n + 1][1] = -5;
    // ScaleVar reports the M and S it used by writing them into m and s, which the checks below
    // read back.
    const TVector m = VectorOf({c.m}), s = VectorOf({c.s});
    ScaleVar(x, 1, n, 1, m, s, z, c.mode);
    ExpectClose(m[1], c.wantM, "M");
    ExpectClose(s[1], c.wantS, "S");
    for (int i = 1; i <= n; ++i) ExpectClose(z[i][1], c.wantZ[i - 1], "Z");
    EXPECT_EQ(z[n + 1][1], -5);
    EXPECT_EQ(z[0][1], 0);
    EXPECT_EQ(x[n + 1][1], 99);
  }
}

TEST(ScaleVar, CenteredModeHasZeroColumnMeans) {
  const int n = 40;
  const TMatrix x = RandomMatrix(n, 3, 5);
  TMatrix z;
  DimMatrix(z, n, 3);
  TVector m, s;
  DimVector(m, 3);
  DimVector(s, 3);
  ScaleVar(x, 1, n, 3, m, s, z, ScaleNormalizeCenter);
  for (int j = 1; j <= 3; ++j) {
    double sum = 0;
    for (int i = 1; i <= n; ++i) sum += z[i][j];
    // ScaleNormalizeCenter subtracts the column mean after normalizing, so each column of z
    // averages to zero up to rounding.
    EXPECT_NEAR(sum / n, 0, 1E-16);
  }
}

// What projection relies on: the seven-argument form with the returned means and scales
// reproduces every mode's transformation (mode 4 up to the rounding of its two steps).
TEST(ScaleVar, SevenArgumentFormReproducesEveryMode) {
  const int n = 30, nvar = 4;
  TMatrix x = RandomMatrix(n, nvar, 9);
  // A constant column has a zero deviation, so the replay must handle a zero scale the same way
  // the mode did.
  for (int i = 1; i <= n; ++i) x[i][3] = 2.5; // a constant column
  const int modes[] = {ScaleNone,      ScaleStandardize,     ScaleCenter,
                       ScaleNormalize, ScaleNormalizeCenter, 11};
  for (int mode : modes) {
    SCOPED_TRACE(mode);
    TVector m, s;
    DimVector(m, nvar);
    DimVector(s, nvar);
    VecMean(x, 1, n, nvar, m);
    VecSD(x, 1, n, nvar, m, s);
    TMatrix z, again;
    DimMatrix(z, n, nvar);
    DimMatrix(again, n, nvar);
    ScaleVar(x, 1, n, nvar, m, s, z, mode);
    // The call without a mode applies the m and s left by the mode call. For every mode except
    // ScaleNormalizeCenter the result must match bit for bit.
    ScaleVar(x, 1, n, nvar, m, s, again);
    if (mode == ScaleNormalizeCenter) {
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= nvar; ++j) EXPECT_NEAR(again[i][j], z[i][j], 1E-15);
    } else {
      EXPECT_TRUE(SameBits(again, z));
    }
  }
}

TEST(ScaleVar, MayTransformInPlace) {
  TMatrix x = Mat({{2}, {4}, {6}});
  const TVector m = VectorOf({0}), s = VectorOf({0});
  // x is both input and output; normalizing 2, 4, 6 in place must still give -1, 0, 1.
  ScaleVar(x, 1, 3, 1, m, s, x, ScaleNormalize);
  EXPECT_EQ(x[1][1], -1);
  EXPECT_EQ(x[2][1], 0);
  EXPECT_EQ(x[3][1], 1);
}

TEST(PrinFac, MultipliesTheScaledDataByTheLoadings) {
  // Rows 2 and 3 of z times q: (3, 4) gives (0·3 + 1·4, 2·3 - 1·4) = (4, 2) and (5, 6) gives (6,
  // 4). Row 1 is outside the range and stays zero.
  const TMatrix z = Mat({{1, 2}, {3, 4}, {5, 6}});
  const TMatrix q = Mat({{0, 2}, {1, -1}});
  TMatrix f;
  DimMatrix(f, 3, 2);
  f[2][1] = 100; // overwritten, not added to
  PrinFac(z, 2, 3, 2, q, f);
  EXPECT_EQ(f[1][1], 0);
  EXPECT_EQ(f[2][1], 4);
  EXPECT_EQ(f[2][2], 2);
  EXPECT_EQ(f[3][1], 6);
  EXPECT_EQ(f[3][2], 4);
}
