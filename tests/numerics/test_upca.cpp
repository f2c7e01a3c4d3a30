#include "svd_helpers.h"
#include "ueigsym.h"
#include "uisa.h"
#include "upca.h"
#include "urandom.h"
#include "utypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

using namespace pardel;
using pardel::testing::Copy;
using pardel::testing::Mat;
using pardel::testing::RandomMatrix;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

TVector VectorOf(const std::vector<double>& v) {
  TVector r;
  DimVector(r, static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) r[i + 1] = v[i];
  return r;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult SameBits(const TMatrix& a, const TMatrix& b) {
  if (a.Length() != b.Length() || a.RowLength() != b.RowLength())
    return ::testing::AssertionFailure() << "shapes differ";
  for (int i = 0; i < a.Length(); ++i)
    for (int j = 0; j < a.RowLength(); ++j)
      if (!SameBits(a[i][j], b[i][j]))
        return ::testing::AssertionFailure()
               << "[" << i << "][" << j << "]: " << a[i][j] << " vs " << b[i][j];
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameBits(const TVector& a, const TVector& b) {
  if (a.Length() != b.Length()) return ::testing::AssertionFailure() << "lengths differ";
  for (int i = 0; i < a.Length(); ++i)
    if (!SameBits(a[i], b[i]))
      return ::testing::AssertionFailure() << "[" << i << "]: " << a[i] << " vs " << b[i];
  return ::testing::AssertionSuccess();
}

// n items of m variables: three latent factors of decreasing spread plus a little noise,
// the kind of data whose NIPALS iteration settles into an exact cycle.
TMatrix FactorData(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> nd;
  std::vector<double> f(3 * m);
  for (double& v : f) v = nd(gen);
  TMatrix x;
  DimMatrix(x, n, m);
  for (int i = 1; i <= n; ++i) {
    const double a[3] = {6 * nd(gen), 3 * nd(gen), nd(gen)};
    for (int j = 1; j <= m; ++j) {
      double v = 0.05 * nd(gen);
      for (int k = 0; k < 3; ++k) v += a[k] * f[k * m + j - 1];
      x[i][j] = v;
    }
  }
  return x;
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
    EXPECT_EQ(m[0], 0.0);
  }
}

// Sums in double precision would lose the small terms next to 1E16.
TEST(VecMeanSD, SumsInExtendedPrecision) {
  const TMatrix x = Mat({{1E16}, {1}, {1}, {-1E16}});
  TVector m, s;
  DimVector(m, 1);
  DimVector(s, 1);
  VecMean(x, 1, 4, 1, m);
  EXPECT_EQ(m[1], 0.5);

  const TMatrix y = Mat({{1E9 + 1}, {1E9 + 2}, {1E9 + 3}});
  m[1] = 1E9 + 2;
  VecSD(y, 1, 3, 1, m, s);
  EXPECT_EQ(s[1], 1.0);
}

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
  for (int j = 1; j <= nvar; ++j) EXPECT_NEAR(v[j][j] * n / (n - 1), s[j] * s[j], 1E-15);
}

TEST(MatCorrel, ScalesByTheVariancesAndZeroesConstantColumns) {
  const TMatrix v = Mat({{1, 2, 0}, {2, 16, 0}, {0, 0, 0}});
  TMatrix r;
  DimMatrix(r, 3, 3);
  MatCorrel(v, 3, r);
  const double want[3][3] = {{1, 0.5, 0}, {0.5, 1, 0}, {0, 0, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r[i][j], want[i - 1][j - 1]) << i << "," << j;
}

TEST(PCA, LoadingsScaledByTheRootsOfTheEigenvalues) {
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

struct ScaleCase {
  const char* name;
  int mode;
  std::vector<double> column; // one variable
  double m, s;                // M and S passed in
  double wantM, wantS;
  std::vector<double> wantZ;
};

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
    DimMatrix(x, n + 1, 1);
    DimMatrix(z, n + 1, 1);
    for (int i = 1; i <= n; ++i) x[i][1] = c.column[i - 1];
    x[n + 1][1] = 99;
    z[n + 1][1] = -5;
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
    EXPECT_NEAR(sum / n, 0, 1E-16);
  }
}

// What projection relies on: the seven-argument form with the returned means and scales
// reproduces every mode's transformation (mode 4 up to the rounding of its two steps).
TEST(ScaleVar, SevenArgumentFormReproducesEveryMode) {
  const int n = 30, nvar = 4;
  TMatrix x = RandomMatrix(n, nvar, 9);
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
  ScaleVar(x, 1, 3, 1, m, s, x, ScaleNormalize);
  EXPECT_EQ(x[1][1], -1);
  EXPECT_EQ(x[2][1], 0);
  EXPECT_EQ(x[3][1], 1);
}

TEST(PrinFac, MultipliesTheScaledDataByTheLoadings) {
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

// ---------------------------------------------------------------------------------------
// NIPALS

namespace {

// The iteration exactly as written, one plain loop per step: the reference for the engine.
struct RefResult {
  std::vector<double> p;
  double lambda = 0;
  long passes = 0;
};

RefResult RefNIPALS(const TMatrix& x, int lb, int ub, int nvar, double tol, int maxIter) {
  RefResult r;
  std::vector<double>& p = r.p;
  p.assign(nvar + 1, 0.0);
  std::vector<double> t(ub + 1, 0.0), w(nvar + 1, 0.0);
  for (int i = lb; i <= ub; ++i) t[i] = 1 - RandomU32() / 4294967296.0;
  long iter = 0;
  double d2;
  do {
    for (int j = 1; j <= nvar; ++j) p[j] = 0;
    for (int i = lb; i <= ub; ++i)
      for (int j = 1; j <= nvar; ++j) p[j] += t[i] * x[i][j];
    double norm = 0;
    for (int j = 1; j <= nvar; ++j) norm += p[j] * p[j];
    norm = std::sqrt(norm);
    for (int j = 1; j <= nvar; ++j) p[j] /= norm;
    d2 = 0;
    for (int i = lb; i <= ub; ++i) {
      double s = 0;
      for (int j = 1; j <= nvar; ++j) s += p[j] * x[i][j];
      d2 += (t[i] - s) * (t[i] - s);
      t[i] = s;
    }
    ++iter;
  } while (!(tol > std::sqrt(d2) || iter > maxIter));
  int count = 0;
  for (int i = lb; i <= ub; ++i)
    for (int j = 1; j <= nvar; ++j) w[j] += t[i] * x[i][j];
  for (int j = 1; j <= nvar; ++j)
    if (p[j] != 0) r.lambda += w[j] / p[j], ++count;
  if (count > 0) r.lambda /= count;
  if (ub > lb) r.lambda /= ub - lb;
  if (iter > maxIter) SetErrCode(KernelNonConvergence);
  for (int i = lb; i <= ub; ++i) {
    double s = 0;
    for (int j = 1; j <= nvar; ++j) s += p[j] * x[i][j];
    for (int j = 1; j <= nvar; ++j) x[i][j] = x[i][j] - s * p[j];
  }
  r.passes = iter;
  return r;
}

class NIPALSTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetRandSeed(0);
    SetErrCode(KernelOk);
  }
  void TearDown() override {
    SetNIPALSThreads(0);
    SetNIPALSShortcut(true);
  }

  // One component by the engine and by the reference, from the same generator state: the
  // loading, eigenvalue, deflated data, error code and generator must agree bit for bit.
  void ExpectLikeReference(const TMatrix& x, int lb, int ub, int nvar, double tol, int maxIter) {
    const TMatrix mine = Copy(x), ref = Copy(x);
    SetRandSeed(42);
    SetErrCode(-4);
    TVector p;
    double lambda = -1;
    NIPALS(mine, p, lambda, lb, ub, nvar, tol, maxIter);
    const int code = MathErr();
    const uint32_t nextDraw = RandomU32();

    SetRandSeed(42);
    SetErrCode(-4);
    const RefResult r = RefNIPALS(ref, lb, ub, nvar, tol, maxIter);
    EXPECT_EQ(code, MathErr());
    EXPECT_EQ(nextDraw, RandomU32());
    ASSERT_EQ(p.High(), nvar);
    for (int j = 0; j <= nvar; ++j) EXPECT_TRUE(SameBits(p[j], r.p[j])) << j;
    EXPECT_TRUE(SameBits(lambda, r.lambda)) << lambda << " vs " << r.lambda;
    EXPECT_TRUE(SameBits(mine, ref));
  }
};

} // namespace

TEST_F(NIPALSTest, ThreeByTwoCase) {
  SetErrCode(-4);
  const TMatrix x = Mat({{1, 0}, {2, 0}, {3, 0}});
  TVector p;
  DimVector(p, 7); // replaced by a fresh loading
  const TVector old = p;
  double lambda = 0;
  NIPALS(x, p, lambda, 1, 3, 2, 1E-16, 1000);
  ASSERT_EQ(p.High(), 2);
  EXPECT_FALSE(p.SameAs(old));
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(lambda, 7);
  EXPECT_EQ(MathErr(), -4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(x[i][j], 0) << i << "," << j;
}

// One draw per row, T[i] = 1 - g/2^32, and MaxIter + 1 passes: with MaxIter 0 a single pass
// runs, so the loading is the normalised start scores of this diagonal data.
TEST_F(NIPALSTest, StartScoresAndSinglePass) {
  const TMatrix x = Mat({{1, 0}, {0, 1}});
  std::mt19937 mt(0);
  const double t1 = 1 - mt() / 4294967296.0, t2 = 1 - mt() / 4294967296.0;
  const double norm = std::sqrt(t1 * t1 + t2 * t2);
  TVector p;
  double lambda;
  NIPALS(x, p, lambda, 1, 2, 2, 1E-16, 0);
  EXPECT_EQ(p[1], t1 / norm);
  EXPECT_EQ(p[2], t2 / norm);
  EXPECT_EQ(MathErr(), KernelNonConvergence);
  EXPECT_EQ(RandomU32(), mt());
}

TEST_F(NIPALSTest, ZeroDataGivesNaNAndNonConvergence) {
  TMatrix x;
  DimMatrix(x, 4, 3);
  TVector p;
  double lambda;
  NIPALS(x, p, lambda, 1, 4, 3, 1E-16, 1000);
  for (int j = 1; j <= 3; ++j) EXPECT_TRUE(std::isnan(p[j]));
  EXPECT_TRUE(std::isnan(lambda));
  EXPECT_EQ(MathErr(), KernelNonConvergence);
}

TEST_F(NIPALSTest, MatchesTheReferenceLoop) {
  struct Case {
    const char* name;
    TMatrix x;
    int lb, ub, nvar;
    double tol;
    int maxIter;
  };
  const Case cases[] = {
      {"uniform, engine settings", RandomMatrix(60, 7, 1), 1, 60, 7, 1E-16, 1000},
      {"factors, engine settings", FactorData(200, 12, 2), 1, 200, 12, 1E-16, 1000},
      {"rows and columns inside the matrix", RandomMatrix(90, 9, 3), 11, 77, 6, 1E-16, 1000},
      {"loose tolerance", FactorData(100, 5, 4), 1, 100, 5, 1E-3, 1000},
      {"few iterations", RandomMatrix(130, 10, 5), 1, 130, 10, 1E-16, 3},
      {"zero tolerance", Mat({{1, 0}, {2, 0}, {3, 0}}), 1, 3, 2, 0, 1000},
      {"single row", Mat({{3, 4}}), 1, 1, 2, 1E-16, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLikeReference(c.x, c.lb, c.ub, c.nvar, c.tol, c.maxIter);
  }
}

// Data whose iteration reaches an exact cycle (or, with tolerance 0, a fixed point): the
// shortcut must skip passes and still give every bit of the full loop.
TEST_F(NIPALSTest, ShortcutGivesTheFullLoopsBits) {
  struct Case {
    const char* name;
    TMatrix x;
    double tol;
  };
  const Case cases[] = {
      {"cycle", FactorData(200, 40, 7), 1E-16},
      {"fixed point never within tolerance 0", Mat({{1, 0}, {2, 0}, {3, 0}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.x.High(), nvar = c.x.ColHigh();
    TMatrix full, quick;
    TVector fullL, quickL;
    SetNIPALSShortcut(false);
    SetRandSeed(3);
    SetErrCode(KernelOk);
    NIPALS(full, fullL, 3, c.x, 1, n, nvar, c.tol, 1000);
    const int fullCode = MathErr();
    const uint32_t fullNext = RandomU32();
    EXPECT_EQ(NIPALSSkippedPasses(), 0);

    SetNIPALSShortcut(true);
    SetRandSeed(3);
    SetErrCode(KernelOk);
    NIPALS(quick, quickL, 3, c.x, 1, n, nvar, c.tol, 1000);
    EXPECT_GT(NIPALSSkippedPasses(), 0);
    EXPECT_EQ(MathErr(), fullCode);
    EXPECT_EQ(fullCode, KernelNonConvergence);
    EXPECT_EQ(RandomU32(), fullNext);
    EXPECT_TRUE(SameBits(quick, full));
    EXPECT_TRUE(SameBits(quickL, fullL));
  }
}

// The rows and columns leave partial vectors and row groups at every level's width.
TEST_F(NIPALSTest, AnyThreadCountAndLevelGivesTheSameBits) {
  const int n = 1700, nvar = 41; // large enough to be split over threads
  const TMatrix x = FactorData(n, nvar, 11);
  const TIsaLevel level = IsaLevel();
  TMatrix one;
  TVector oneL;
  SetNIPALSShortcut(false); // every pass runs
  SetNIPALSThreads(1);
  SetIsaLevelCap(TIsaLevel::Plain);
  SetRandSeed(5);
  NIPALS(one, oneL, 3, x, 1, n, nvar, 1E-16, 60);
  for (TIsaLevel cap : {TIsaLevel::Plain, TIsaLevel::Avx2, TIsaLevel::Avx512})
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::string(IsaLevelName(cap)) + ", threads " + std::to_string(threads));
      SetIsaLevelCap(cap);
      SetNIPALSThreads(threads);
      SetRandSeed(5);
      TMatrix many;
      TVector manyL;
      NIPALS(many, manyL, 3, x, 1, n, nvar, 1E-16, 60);
      EXPECT_TRUE(SameBits(many, one));
      EXPECT_TRUE(SameBits(manyL, oneL));
    }
  SetIsaLevelCap(level);
  SetNIPALSThreads(4);
  ExpectLikeReference(x, 1, n, nvar, 1E-16, 60);
}

// Each component is the one-component routine on the data deflated by the ones before, with
// fresh draws; the caller's data stay as they were.
TEST_F(NIPALSTest, SeveralComponentsDeflateACopy) {
  const int n = 80, nvar = 6, ncomp = 3;
  const TMatrix x = FactorData(n, nvar, 13);
  const TMatrix before = Copy(x);
  TMatrix loadings;
  TVector lambdas;
  NIPALS(loadings, lambdas, ncomp, x, 1, n, nvar, 1E-16, 1000);
  EXPECT_TRUE(SameBits(x, before));
  ASSERT_EQ(loadings.High(), nvar);
  ASSERT_EQ(loadings.ColHigh(), ncomp);
  ASSERT_EQ(lambdas.High(), ncomp);

  SetRandSeed(0);
  const TMatrix work = Copy(x);
  for (int q = 1; q <= ncomp; ++q) {
    TVector p;
    double lambda;
    NIPALS(work, p, lambda, 1, n, nvar, 1E-16, 1000);
    for (int j = 0; j <= nvar; ++j) EXPECT_TRUE(SameBits(loadings[j][q], p[j]));
    EXPECT_TRUE(SameBits(lambdas[q], lambda));
  }
  EXPECT_EQ(lambdas[0], 0);
  EXPECT_GT(lambdas[1], lambdas[2]);
  EXPECT_GT(lambdas[2], lambdas[3]);
}

// On centred data with distinct eigenvalues the components are those of the covariance
// matrix: loadings equal its eigenvectors up to sign, and each eigenvalue estimate is the
// covariance eigenvalue with divisor n - 1 in place of n.
TEST_F(NIPALSTest, AgreesWithTheEigenvectorsOfTheCovariance) {
  const int n = 400, nvar = 8, ncomp = 3;
  const TMatrix x = FactorData(n, nvar, 17);
  TVector m, s;
  DimVector(m, nvar);
  DimVector(s, nvar);
  VecMean(x, 1, n, nvar, m);
  ScaleVar(x, 1, n, nvar, m, s, x, ScaleCenter);
  TMatrix loadings;
  TVector lambdas;
  NIPALS(loadings, lambdas, ncomp, x, 1, n, nvar, 1E-16, 1000);

  VecMean(x, 1, n, nvar, m);
  TMatrix cov, v;
  DimMatrix(cov, nvar, nvar);
  DimMatrix(v, nvar, nvar);
  MatVarCov(x, 1, n, nvar, m, cov);
  TVector eig;
  DimVector(eig, nvar);
  EigenSym(cov, 1, nvar, eig, v);
  ASSERT_EQ(MathErr(), KernelOk);
  for (int q = 1; q <= ncomp; ++q) {
    SCOPED_TRACE(q);
    EXPECT_NEAR(lambdas[q], eig[q] * n / (n - 1), 1E-10 * eig[q]);
    const double sign = loadings[1][q] * v[1][q] < 0 ? -1 : 1;
    for (int j = 1; j <= nvar; ++j) EXPECT_NEAR(loadings[j][q], sign * v[j][q], 1E-10);
  }
}

// ---------------------------------------------------------------------------------------
// NIPALS when its threads fail

namespace {

// Ends the test program when a test does not finish in time, so that a hang fails at once.
class TWatchdog {
public:
  explicit TWatchdog(std::chrono::seconds Limit)
      : thread_([this, Limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!finished_.wait_for(lock, Limit, [this] { return done_; })) {
            std::fprintf(stderr, "NIPALS did not return within %d s\n",
                         static_cast<int>(Limit.count()));
            std::abort();
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_; // last: starts once the others exist
};

struct TThreeComponents {
  TMatrix loadings;
  TVector lambdas;
  int code;
  uint32_t nextDraw;
};

class NIPALSThreadFaults : public NIPALSTest {
protected:
  static constexpr int n = 1700, nvar = 41; // large enough to be split over 10 threads
  const TMatrix x = FactorData(n, nvar, 11);

  void TearDown() override {
    detail::LimitNIPALSThreadStartsForTests(-1);
    detail::FailNIPALSForTests(-2, 0);
    NIPALSTest::TearDown();
  }

  TThreeComponents ThreeComponents() const {
    TThreeComponents r;
    SetRandSeed(5);
    SetErrCode(KernelOk);
    NIPALS(r.loadings, r.lambdas, 3, x, 1, n, nvar, 1E-16, 60);
    r.code = MathErr();
    r.nextDraw = RandomU32();
    return r;
  }

  TWatchdog watchdog_{std::chrono::seconds(30)};
};

} // namespace

TEST_F(NIPALSThreadFaults, ThreadsThatCannotStartLeaveTheirWorkToTheOthers) {
  SetNIPALSThreads(1);
  const TThreeComponents alone = ThreeComponents();
  SetNIPALSThreads(8);
  for (int starts : {-1, 1, 6, 0}) { // of the 7 threads wanted
    SCOPED_TRACE(starts);
    detail::LimitNIPALSThreadStartsForTests(starts);
    const TThreeComponents run = ThreeComponents();
    EXPECT_TRUE(SameBits(run.loadings, alone.loadings));
    EXPECT_TRUE(SameBits(run.lambdas, alone.lambdas));
    EXPECT_EQ(run.code, alone.code);
    EXPECT_EQ(run.nextDraw, alone.nextDraw);
  }
}

// Wherever a thread fails, its exception reaches the caller, the data stay as they were and
// the next run gives the normal bits.
TEST_F(NIPALSThreadFaults, AnExceptionOfAnyThreadReachesTheCaller) {
  const struct {
    const char* name;
    int threads, thread, sweep;
  } cases[] = {
      {"the caller, first sweep", 4, 0, 0},
      {"a worker, first sweep", 4, 2, 0},
      {"a worker, some passes on", 4, 1, 5},
      {"the last worker", 4, 3, 9},
      {"the step after the first sweep", 4, -1, 0},
      {"the step after a pass", 4, -1, 4},
      {"one thread alone", 1, 0, 3},
      {"the step after a pass, one thread alone", 1, -1, 2},
  };
  SetNIPALSShortcut(false); // every pass runs, so every sweep named is reached
  const TThreeComponents normal = ThreeComponents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetNIPALSThreads(c.threads);
    detail::FailNIPALSForTests(c.thread, c.sweep);
    const TMatrix data = Copy(x);
    TVector p;
    DimVector(p, 2);
    const TVector old = p;
    double lambda = -1;
    SetErrCode(-4);
    EXPECT_THROW(NIPALS(data, p, lambda, 1, n, nvar, 1E-16, 60), std::bad_alloc);
    EXPECT_TRUE(SameBits(data, x));
    EXPECT_TRUE(p.SameAs(old));
    EXPECT_EQ(lambda, -1);
    EXPECT_EQ(MathErr(), -4);

    detail::FailNIPALSForTests(-2, 0);
    const TThreeComponents after = ThreeComponents();
    EXPECT_TRUE(SameBits(after.loadings, normal.loadings));
    EXPECT_TRUE(SameBits(after.lambdas, normal.lambdas));
  }
}
