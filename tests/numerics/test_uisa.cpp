#include "uisa.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace pardel;

namespace {

// Puts back the level the program was started at, which PARDEL_ISA may have capped.
class IsaLevelTest : public ::testing::Test {
protected:
  void TearDown() override { SetIsaLevelCap(Started); }
  const TIsaLevel Started = IsaLevel();
};

} // namespace

TEST_F(IsaLevelTest, ACapChoosesTheLevelUpToTheMachinesWidest) {
  const TIsaLevel machine = MachineIsaLevel();
  for (TIsaLevel cap : {TIsaLevel::Plain, TIsaLevel::Avx2, TIsaLevel::Avx512}) {
    SetIsaLevelCap(cap);
    const TIsaLevel expected = static_cast<int>(cap) < static_cast<int>(machine) ? cap : machine;
    EXPECT_EQ(IsaLevel(), expected) << IsaLevelName(cap);
    EXPECT_EQ(IsaChoice(2, 1, 0), static_cast<int>(expected)) << IsaLevelName(cap);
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
