// Every build of the classic kernels gives the same bits: the steps of a classic and an
// incremental iteration run at each level the machine has, and every array they fill is
// compared with the plain build's.
#include "IsaLevels.h"
#include "UiGTM.h"
#include "uisa.h"
#include "uparallel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace pardel;

namespace {

struct TSize {
  int N, D, K, M, Block;
};

// What the steps leave: the arrays they fill and the log-likelihoods they return.
struct TState {
  std::vector<std::vector<double>> arrays;
  std::vector<double> values;
};

std::vector<double> Bits(const TMatrix& A) {
  return A.Length() ? std::vector<double>(A[0], A[0] + A.Length() * A.RowLength())
                    : std::vector<double>();
}

std::vector<double> Bits(const TVector& V) {
  return std::vector<double>(V.Data(), V.Data() + V.Length());
}

void Record(const TiGTM& m, TState& S) {
  for (const TMatrix* a : {&m.MatY, &m.Dist2, &m.R, &m.B, &m.W, &m.A}) S.arrays.push_back(Bits(*a));
  for (const TVector* v : {&m.LLn, &m.G}) S.arrays.push_back(Bits(*v));
  S.values.push_back(m.beta);
}

// Random data and weights; a full E-step, log-likelihood, M-step, E-step and log-likelihood,
// then an increment of the first Block rows.
TState Steps(const TSize& s, double beta) {
  std::mt19937 gen(7 * s.N + s.D);
  std::uniform_real_distribution<double> u(-1, 1);
  TiGTM m;
  m.N = s.N;
  m.D = s.D;
  DimMatrix(m.Z, s.N, s.D);
  for (int n = 1; n <= s.N; ++n)
    for (int d = 1; d <= s.D; ++d) m.Z[n][d] = u(gen);
  m.Init(s.K, s.M, s.Block, 0.8);
  for (int d = 1; d <= s.D; ++d)
    for (int j = 1; j <= s.M; ++j) m.W[d][j] = u(gen);
  m.beta = beta;
  m.alpha = 0.5;
  TState state;
  m.UpdateMatY();
  m.CompDist2();
  m.Expectation();
  state.values.push_back(m.LogLikelyhood());
  Record(m, state);
  m.Maximization();
  m.Expectation();
  state.values.push_back(m.LogLikelyhood());
  Record(m, state);
  m.Expectation(1, s.Block);
  m.Maximization(1, s.Block);
  state.values.push_back(m.LogLikelyhood(1, s.Block));
  Record(m, state);
  return state;
}

bool SameBits(const std::vector<double>& A, const std::vector<double>& B) {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(double)) == 0;
}

class KernelLevelsTest : public ::testing::Test {
protected:
  test::TIsaLevels levels_;
};

} // namespace

// Sizes leave remainders in every tile of every width: rows past a tile of weighted sums
// (512), descriptors past whole vectors and blocks, nodes past a group of eight; beta 3 keeps
// every responsibility, beta 400 leaves most at exactly 0, which the weighted sums skip.
TEST_F(KernelLevelsTest, EveryLevelGivesThePlainBuildsBits) {
  const std::vector<TIsaLevel> levels = levels_.WiderLevels();
  if (levels.empty()) {
    ASSERT_FALSE(test::TIsaLevels::ProcessorRuns(TIsaLevel::Avx2)) << "avx2 is not detected";
    GTEST_SKIP() << "this processor runs the plain build only";
  }
  const TSize sizes[] = {{600, 203, 45, 10, 100}, {37, 13, 21, 6, 11}, {9, 3, 5, 2, 4}};
  for (const TSize& s : sizes)
    for (double beta : {3.0, 400.0}) {
      SetIsaLevelCap(TIsaLevel::Plain);
      const TState plain = Steps(s, beta);
      for (TIsaLevel level : levels) {
        SetIsaLevelCap(level);
        const TState other = Steps(s, beta);
        const std::string at = std::string(IsaLevelName(level)) + " N=" + std::to_string(s.N) +
                               " beta=" + std::to_string(beta);
        ASSERT_EQ(other.arrays.size(), plain.arrays.size());
        for (size_t i = 0; i < plain.arrays.size(); ++i)
          EXPECT_TRUE(SameBits(other.arrays[i], plain.arrays[i])) << at << " array " << i;
        EXPECT_TRUE(SameBits(other.values, plain.values)) << at;
      }
    }
}

// At each cap every step runs the build of the level it allows.
TEST_F(KernelLevelsTest, EachCapRunsItsLevelsBuild) {
  const TSize s{40, 7, 12, 4, 16};
  TiGTM m;
  m.N = s.N;
  m.D = s.D;
  DimMatrix(m.Z, s.N, s.D);
  for (int n = 1; n <= s.N; ++n)
    for (int d = 1; d <= s.D; ++d) m.Z[n][d] = 1.0 / (n + d);
  m.Init(s.K, s.M, s.Block, 0.8);
  m.beta = 3;
  m.alpha = 0.5;
  const struct {
    const char* Name;
    std::function<void()> Call;
  } steps[] = {{"node images", [&] { m.UpdateMatY(); }},
               {"distances", [&] { m.CompDist2(); }},
               {"E-step", [&] { m.Expectation(); }},
               {"log-likelihood", [&] { m.LogLikelyhood(); }},
               {"M-step", [&] { m.Maximization(); }},
               {"increment", [&] {
                  m.Expectation(1, s.Block);
                  m.Maximization(1, s.Block);
                }}};
  SetThreadCount(1); // the kernels run on this thread
  for (const auto& step : steps) test::TIsaLevels::ExpectEachCapRunsItsBuild(step.Name, step.Call);
  SetThreadCount(0);
}
