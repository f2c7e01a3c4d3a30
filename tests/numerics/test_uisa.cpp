#include "IsaLevels.h"
#include "uisa.h"
#include "unipals.h"
#include "usimd.h"
#include "usvd.h"
#include "utypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

using namespace pardel;

namespace {

class IsaLevelTest : public ::testing::Test {
protected:
  test::TIsaLevels levels_;
};

// A small matrix with distinct values, for kernel calls that only need to run.
TMatrix Filled(int Rows, int Cols) {
  TMatrix a;
  DimMatrix(a, Rows, Cols);
  for (int i = 1; i <= Rows; ++i)
    for (int j = 1; j <= Cols; ++j) a[i][j] = 1.0 / (i + 2 * j) + (i == j);
  return a;
}

} // namespace

TEST_F(IsaLevelTest, ACapChoosesTheLevelUpToTheMachinesWidest) {
  const TIsaLevel machine = MachineIsaLevel();
  for (TIsaLevel cap : AllIsaLevels()) {
    SetIsaLevelCap(cap);
    const TIsaLevel expected = static_cast<int>(cap) < static_cast<int>(machine) ? cap : machine;
    EXPECT_EQ(IsaLevel(), expected) << IsaLevelName(cap);
  }
}

TEST_F(IsaLevelTest, TheEnvironmentsTextCapsOrIsSaidAndIgnored) {
  struct Case {
    const char* Text;
    TIsaLevel Cap; // the cap that the text sets, from a program started at avx512
    bool Said;
  } cases[] = {{"plain", TIsaLevel::Plain, false},   {"avx2", TIsaLevel::Avx2, false},
               {"avx512", TIsaLevel::Avx512, false}, {nullptr, TIsaLevel::Avx512, false},
               {"", TIsaLevel::Avx512, false},       {"AVX2", TIsaLevel::Avx512, true},
               {"sse2", TIsaLevel::Avx512, true},    {"avx2 ", TIsaLevel::Avx512, true}};
  for (const Case& c : cases) {
    const std::string text = c.Text ? c.Text : "(none)";
    SetIsaLevelCap(TIsaLevel::Avx512);
    std::ostringstream err;
    CapIsaLevelFrom(c.Text, err);
    const TIsaLevel got = IsaLevel();
    SetIsaLevelCap(c.Cap);
    EXPECT_EQ(got, IsaLevel()) << text;
    EXPECT_EQ(err.str(), c.Said ? "PARDEL_ISA=\"" + text +
                                      "\" is not a level (plain, avx2, avx512) and was ignored\n"
                                : std::string())
        << text;
  }
}

// The detection answers the widest level whose every target feature the operating system
// lists for the processor.
TEST_F(IsaLevelTest, TheDetectionAgreesWithTheProcessorsFlags) {
  ASSERT_TRUE(test::TIsaLevels::ProcessorFlags().count("sse2")) << "no flags in /proc/cpuinfo";
  TIsaLevel widest = TIsaLevel::Plain;
  for (TIsaLevel level : AllIsaLevels()) {
    ASSERT_STRNE(IsaLevelFlags(level), "") << IsaLevelName(level);
    if (test::TIsaLevels::ProcessorRuns(level)) widest = level;
  }
  EXPECT_EQ(MachineIsaLevel(), widest) << "widest level by the flags: " << IsaLevelName(widest);
}

// At each cap the kernels of this library run the build of the level it allows.
TEST_F(IsaLevelTest, EachCapRunsItsLevelsBuildOfTheKernels) {
  const TMatrix x = Filled(40, 6);
  const struct {
    const char* Name;
    std::function<void()> Call;
  } kernels[] = {{"NIPALS",
                  [&] {
                    TVector p;
                    double lambda;
                    TMatrix work = Filled(40, 6);
                    NIPALS(work, p, lambda, 1, 40, 6, 1E-12, 20);
                  }},
                 {"SVD", [&] {
                    TMatrix a = Filled(12, 5), v;
                    TVector s;
                    DimVector(s, 5);
                    DimMatrix(v, 5, 5);
                    SV_Decomp(a, 1, 12, 5, s, v);
                  }}};
  SetNIPALSThreads(1); // the blocks run on this thread
  for (const auto& kernel : kernels)
    test::TIsaLevels::ExpectEachCapRunsItsBuild(kernel.Name, kernel.Call);
  SetNIPALSThreads(0);
}
