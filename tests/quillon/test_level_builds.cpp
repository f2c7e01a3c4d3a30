#include "LevelBuilds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace pardel;
using namespace pardel::test;

namespace {

TFunction Parsed(const std::string& Text) {
  std::istringstream in(Text);
  const std::vector<TFunction> functions = ParseDisassembly(in);
  return functions.empty() ? TFunction{} : functions.front();
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string s;
  for (const std::string& l : Lines) s += "\n  " + l;
  return s;
}

// The builds of every kernel in the engine's and the numerics' objects, by kernel and level.
std::map<std::string, std::map<std::string, std::vector<TInstruction>>>
KernelBuilds(std::vector<TFunction>* Functions = nullptr) {
  std::map<std::string, std::map<std::string, std::vector<TInstruction>>> builds;
  std::ifstream list(PARDEL_KERNEL_OBJECTS);
  for (std::string object; std::getline(list, object);)
    for (TFunction& f : DisassembleObject(PARDEL_OBJDUMP, object)) {
      const auto [rule, kernel] = BuildOf(f);
      if (!rule) continue;
      auto& code = builds[kernel][rule->Name];
      code.insert(code.end(), f.Code.begin(), f.Code.end());
      if (Functions) Functions->push_back(std::move(f));
    }
  return builds;
}

#ifdef __OPTIMIZE__
#define PARDEL_SKIP_UNOPTIMISED()
#else
#define PARDEL_SKIP_UNOPTIMISED()                                                                  \
  GTEST_SKIP() << "unoptimised code keeps its values on the stack and leaves loops unwidened"
#endif

} // namespace

// Disassembly as objdump prints it, and what each level's rules find in it: the faults a level's
// build can carry unseen by the tests of results, which give the same bits with them.
TEST(LevelBuildsTest, TheRulesFindWhatBreaksALevel) {
  const std::string run = "auto pardel::simd::dispatch::Run";
  const TLevelRule plain{run + "Plain<", "plain", 128, 16, false, true},
      avx2{run + "Avx2<", "avx2", 256, 16, true, false},
      noFma{run + "NoFma<", "nofma", 256, 16, false, false},
      avx512{run + "Avx512<", "avx512", 512, 32, true, false};
  const struct {
    const char* Name;
    const TLevelRule& Rule;
    const char* Code;
    std::vector<std::string> Faults; // the start of each fault's text
  } cases[] = {
      {"SSE2 alone", plain, "   0:\taddpd  %xmm1,%xmm0\n  4:\tmovapd (%rdi),%xmm2\n", {}},
      {"a plain body built for AVX2",
       plain,
       "   0:\tvaddpd %xmm1,%xmm0,%xmm0\n",
       {"a VEX or EVEX instruction"}},
      {"ymm in plain",
       plain,
       "   0:\tvmulpd %ymm1,%ymm0,%ymm0\n",
       {"a register wider", "a register wider", "a register wider", "a VEX or EVEX",
        "no arithmetic at the level's width"}},
      {"AVX2 with FMA", avx2, "   0:\tvfmsub231pd %ymm2,%ymm1,%ymm0\n", {}},
      {"a 2-lane body in the AVX2 build",
       avx2,
       "   0:\tvsubpd %xmm1,%xmm0,%xmm0\n",
       {"no arithmetic at the level's width"}},
      {"zmm in AVX2",
       avx2,
       "   0:\tvaddpd %ymm0,%ymm1,%ymm1\n   4:\tvaddpd %zmm1,%zmm0,%zmm0\n",
       {"a register wider", "a register wider", "a register wider"}},
      {"an EVEX-only register in AVX2",
       avx2,
       "   0:\tvaddpd %ymm17,%ymm0,%ymm0\n",
       {"a register past the level's count"}},
      {"FMA where the level has none",
       noFma,
       "   0:\tvfmadd132pd %ymm2,%ymm1,%ymm0\n",
       {"an FMA instruction"}},
      {"AVX-512 at 256 bits only",
       avx512,
       "   0:\tvaddpd %ymm17,%ymm0,%ymm0\n",
       {"no arithmetic at the level's width"}},
      {"a 2-lane body in the AVX-512 build, its registers moved as zmm",
       avx512,
       "   0:\tvmovdqa32 %zmm0,%zmm20\n   6:\tvsubpd %xmm20,%xmm1,%xmm1\n",
       {"no arithmetic at the level's width"}},
      {"a 2-lane body in the AVX-512 build that calls another build of its level",
       avx512,
       "   0:\tvsubpd %xmm20,%xmm1,%xmm1\n   6:\tcall   40 <auto pardel::simd::dispatch::RunAvx512<"
       "loop>(loop const&)>\n",
       {}},
      {"AVX-512", avx512, "   0:\tvaddpd %zmm31,%zmm0,%zmm0{%k1}\n", {}},
  };
  for (const auto& c : cases) {
    const TFunction f = Parsed(std::string("0000000000000000 <kernel>:\n") + c.Code);
    const std::vector<std::string> faults = LevelFaults(f.Code, c.Rule);
    ASSERT_EQ(faults.size(), c.Faults.size()) << c.Name << Joined(faults);
    for (size_t i = 0; i < faults.size(); ++i)
      EXPECT_EQ(faults[i].rfind(c.Faults[i], 0), 0u) << c.Name << ": " << faults[i];
  }
}

// Only straight loops that multiply count; an outer loop, one without a multiply or a jump back
// from code out of line may keep what it likes on the stack.
TEST(LevelBuildsTest, AHotLoopsStackAccessIsFound) {
  const struct {
    const char* Name;
    const char* Code;
    std::vector<std::string> Found;
  } cases[] = {
      {"an accumulator spilled in the hot loop",
       "  10:\tvmulpd %zmm1,%zmm2,%zmm3\n  16:\tvaddpd 0x40(%rsp),%zmm3,%zmm3\n"
       "  1e:\tvmovapd %zmm3,0x40(%rsp)\n  26:\tjne    10 <kernel+0x10>\n",
       {"vaddpd 0x40(%rsp),%zmm3,%zmm3", "vmovapd %zmm3,0x40(%rsp)"}},
      {"a pointer reloaded in the hot loop",
       "  10:\tmov    0x18(%rsp),%rax\n  15:\tmulpd  (%rax),%xmm1\n  19:\tjb     10 "
       "<kernel+0x10>\n",
       {"mov 0x18(%rsp),%rax"}},
      {"the stack of a loop without a multiply",
       "  10:\tmov    %eax,0x8(%rsp,%rdx,4)\n  14:\tjne    10 <kernel+0x10>\n",
       {}},
      {"the stack of the loop around the hot one",
       "   0:\tmov    0x18(%rsp),%rax\n  10:\tvmulpd %ymm1,%ymm2,%ymm3\n"
       "  14:\tjne    10 <kernel+0x10>\n  16:\tjmp    0 <kernel>\n",
       {}},
      {"code out of line that jumps back",
       "  10:\tjg     30 <kernel+0x30>\n  16:\tmov    0x18(%rsp),%rax\n"
       "  1e:\tvmulpd %ymm1,%ymm2,%ymm3\n  22:\tret\n  30:\tvmulpd %ymm1,%ymm2,%ymm3\n"
       "  34:\tjmp    16 <kernel+0x16>\n",
       {}},
      {"a frame pointer's slot",
       "   0:\tpush   %rbp\n   1:\tmov    %rsp,%rbp\n  10:\tvmulpd -0x40(%rbp),%ymm2,%ymm3\n"
       "  15:\tjne    10 <kernel+0x10>\n",
       {"vmulpd -0x40(%rbp),%ymm2,%ymm3"}},
      {"a pointer in rbp without a frame pointer",
       "  10:\tvmulpd (%rbp),%ymm2,%ymm3\n  15:\tjne    10 <kernel+0x10>\n",
       {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HotLoopStackAccesses(Parsed(std::string("0000000000000000 <kernel>:\n") + c.Code)),
              c.Found)
        << c.Name;
}

// Every kernel has a build at every level, each holding only what its level runs: a plain build
// with an AVX instruction would die on a processor without AVX, and a wider build without its
// own width would be slow with the right bits. The one FMA is the distances' multiply by 1.
TEST(LevelBuildsTest, EachLevelsBuildOfEveryKernelHoldsItsInstructions) {
  PARDEL_SKIP_UNOPTIMISED();
  const auto builds = KernelBuilds();
  for (const char* kernel :
       {"pardel::gtmk::Dist2Rows", "pardel::gtmk::WeightedSums", "pardel::mnk::SweepCells",
        "pardel::{anonymous}::TNipalsRun::ScoreBlock"})
    EXPECT_TRUE(builds.count(kernel)) << "no build of " << kernel;
  for (const auto& [kernel, levels] : builds)
    for (const TLevelRule& rule : LevelRules()) {
      const auto code = levels.find(rule.Name);
      if (code == levels.end()) {
        ADD_FAILURE() << kernel << " has no " << rule.Name << " build";
        continue;
      }
      EXPECT_EQ(Joined(LevelFaults(code->second, rule)), "") << kernel << " at " << rule.Name;
      if (kernel != "pardel::gtmk::Dist2Rows") {
        for (const TInstruction& i : code->second)
          EXPECT_FALSE(IsFma(i)) << kernel << " at " << rule.Name << ": " << i.Mnemonic;
      }
    }
}

// The distances and the weighted sums (whose passes over the rows are functions of their own)
// keep every accumulator and row pointer in registers in their hot loops at every level.
TEST(LevelBuildsTest, TheHotLoopsOfTheDistancesAndSumsKeepToRegisters) {
  PARDEL_SKIP_UNOPTIMISED();
  const std::set<std::string> kernels{"pardel::gtmk::Dist2Rows", "pardel::gtmk::WeightedSums",
                                      "pardel::gtmk::{anonymous}::SumNodes"};
  std::vector<TFunction> functions;
  KernelBuilds(&functions);
  std::set<std::string> checked;
  for (const TFunction& f : functions) {
    const auto [rule, kernel] = BuildOf(f);
    if (!kernels.count(kernel)) continue;
    checked.insert(kernel + " " + rule->Name);
    EXPECT_EQ(Joined(HotLoopStackAccesses(f)), "") << kernel << " at " << rule->Name;
  }
  EXPECT_EQ(checked.size(), kernels.size() * LevelRules().size());
}
