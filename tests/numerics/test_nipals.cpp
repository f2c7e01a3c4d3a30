#include "IsaLevels.h"
#include "alloc_failure.h"
#include "factor_data.h"
#include "svd_helpers.h"
#include "ueigsym.h"
#include "uisa.h"
#include "unipals.h"
#include "upca.h"
#include "urandom.h"
#include "utypes.h"

#include <gtest/gtest.h>

#include <algorithm>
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
using pardel::testing::FactorData;
using pardel::testing::Mat;
using pardel::testing::RandomMatrix;
using pardel::testing::SameBits;
using pardel::testing::TAllocationFailure;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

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
  const test::TIsaLevels levels;
  TMatrix one;
  TVector oneL;
  SetNIPALSShortcut(false); // every pass runs
  SetNIPALSThreads(1);
  SetIsaLevelCap(TIsaLevel::Plain);
  SetRandSeed(5);
  NIPALS(one, oneL, 3, x, 1, n, nvar, 1E-16, 60);
  for (TIsaLevel cap : levels.Levels())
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
  SetIsaLevelCap(levels.Started());
  SetNIPALSThreads(4);
  ExpectLikeReference(x, 1, n, nvar, 1E-16, 60);
}

// Small inputs stay on the calling thread; larger ones use the count given, but never fewer
// than 4 columns a thread. No thread beyond those is started, and each runs its own sweeps.
TEST_F(NIPALSTest, RunsOnTheThreadsItsRuleGivesForTheCount) {
  const struct {
    int n, nvar, widest; // the rule's most threads for this shape
  } shapes[] = {{100, 20, 1}, {4000, 16, 1}, {1700, 41, 10}, {8200, 8, 2}};
  for (const auto& shape : shapes) {
    const TMatrix x = FactorData(shape.n, shape.nvar, 3);
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(shape.n) + " x " + std::to_string(shape.nvar) + ", threads " +
                   std::to_string(threads));
      SetNIPALSThreads(threads);
      const TMatrix data = Copy(x);
      TVector p;
      double lambda;
      NIPALS(data, p, lambda, 1, shape.n, shape.nvar, 1E-10, 20);
      const int expected = std::min(threads, shape.widest);
      const detail::TNIPALSThreadsForTests seen = detail::NIPALSThreadsOfLatestRunForTests();
      EXPECT_EQ(seen.Started, expected - 1);
      EXPECT_EQ(seen.Worked, expected);
    }
  }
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

// A failed allocation anywhere in a threaded run, in the caller or in a worker, ends in the
// error; where it only keeps a thread from starting, the others give the normal bits. Never a
// hang (the watchdog) nor an abort.
TEST_F(NIPALSThreadFaults, AFailedAllocationAnywhereEndsInTheErrorOrTheNormalBits) {
  SetNIPALSThreads(4);
  struct TRun {
    TVector p;
    double lambda = -1;
    bool failed = false;
    int64_t allocations = 0;
  };
  const auto run = [this](int64_t failAt) {
    TRun r;
    const TMatrix data = Copy(x);
    SetRandSeed(5);
    const TAllocationFailure failure(failAt);
    try {
      NIPALS(data, r.p, r.lambda, 1, n, nvar, 1E-16, 60);
    } catch (const std::bad_alloc&) {
      r.failed = true;
    }
    r.allocations = failure.Count();
    return r;
  };
  const TRun normal = run(-1);
  ASSERT_FALSE(normal.failed);
  for (int64_t at = 0; at < normal.allocations; ++at) {
    SCOPED_TRACE(at);
    const TRun r = run(at);
    EXPECT_GT(r.allocations, at);
    if (r.failed) continue;
    EXPECT_TRUE(SameBits(r.p, normal.p));
    EXPECT_TRUE(SameBits(r.lambda, normal.lambda));
  }
}
