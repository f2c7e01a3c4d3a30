// The instruction-set level of the vector kernels. Each kernel has a build per level (usimd.h)
// and runs the widest one that both the processor and the cap allow; every level gives the same
// bits, so the cap only chooses speed. The programs never set it: benchmarks and tests do, to run
// and check each level on one machine.
#pragma once

#include <ostream>
#include <vector>

// The levels, narrowest first; each one runs on every processor that runs the next. This list is
// the only place they are written: the setting, the builds of usimd.h, the tests, the benchmarks
// and the scripts (through the tests' level tool) all take them from here. Per level:
//   X(Id, name, lanes of doubles, vector registers, FMA, (GCC's target features), "the
//     processor's flags in /proc/cpuinfo that show those features")
// The FMA of a level serves only multiply-adds by 1, which round as the subtraction they stand
// for. A test build may add levels of its own through PARDEL_EXTRA_LEVELS, a header that
// defines PARDEL_EXTRA_ISA_LEVELS(X) in the same form; they come after plain.
#ifdef PARDEL_EXTRA_LEVELS
#include PARDEL_EXTRA_LEVELS
#else
#define PARDEL_EXTRA_ISA_LEVELS(X)
#endif
// clang-format off
#define PARDEL_ISA_LEVELS(X)                                                  \
  X(Plain, "plain", 2, 16, false, ("sse2"), "sse2")                           \
  PARDEL_EXTRA_ISA_LEVELS(X)                                                  \
  X(Avx2, "avx2", 4, 16, true, ("avx2", "fma"), "avx2 fma")                   \
  X(Avx512, "avx512", 8, 32, true, ("avx512f"), "avx512f")
// clang-format on

namespace pardel {

#define PARDEL_ISA_ENUM(Id, ...) Id,
enum class TIsaLevel { PARDEL_ISA_LEVELS(PARDEL_ISA_ENUM) };
#undef PARDEL_ISA_ENUM

// Every level, narrowest first.
const std::vector<TIsaLevel>& AllIsaLevels();

// The levels this processor runs, narrowest first: plain up to MachineIsaLevel().
std::vector<TIsaLevel> MachineIsaLevels();

// The widest level whose every target feature this processor (and its operating system) runs.
TIsaLevel MachineIsaLevel();

// Caps every kernel's choice from now on; a level the processor lacks runs as the widest it has.
void SetIsaLevelCap(TIsaLevel Cap);

// The level the kernels run now: the cap, or the machine's widest where that is lower.
TIsaLevel IsaLevel();

// The level's name in PARDEL_ISA ("plain", "avx2", ...).
const char* IsaLevelName(TIsaLevel Level);

// The processor flags of /proc/cpuinfo that show the level's features, separated by spaces.
const char* IsaLevelFlags(TIsaLevel Level);

// The level named Text; false for any other text.
bool ParseIsaLevel(const char* Text, TIsaLevel& Level);

// For benchmarks and tests, given the value of PARDEL_ISA: caps the level it names. No value
// or an empty one leaves the cap as it is; an unknown one is said on Err and ignored.
void CapIsaLevelFrom(const char* Text, std::ostream& Err);

} // namespace pardel
