// The instruction-set level of the vector kernels. Each kernel has a build per level (usimd.h)
// and runs the widest one that both the processor and the cap allow; every level gives the same
// bits, so the cap only chooses speed. The programs never set it: benchmarks and tests do, to run
// and check each level on one machine.
#pragma once

#include <ostream>

namespace pardel {

// Plain: x86-64 (SSE2); Avx2: AVX2 with FMA; Avx512: AVX-512F (the features usimd.h gives).
enum class TIsaLevel { Plain, Avx2, Avx512 };

// The widest level whose every target feature this processor (and its operating system) runs.
TIsaLevel MachineIsaLevel();

// Caps every kernel's choice from now on; a level the processor lacks runs as the widest it has.
void SetIsaLevelCap(TIsaLevel Cap);

// The level the kernels run now: the cap, or the machine's widest where that is lower.
TIsaLevel IsaLevel();

// "plain", "avx2" or "avx512".
const char* IsaLevelName(TIsaLevel Level);

// The level named Text ("plain", "avx2", "avx512"); false for any other text.
bool ParseIsaLevel(const char* Text, TIsaLevel& Level);

// For benchmarks and tests, given the value of PARDEL_ISA: caps the level it names. No value
// or an empty one leaves the cap as it is; an unknown one is said on Err and ignored.
void CapIsaLevelFrom(const char* Text, std::ostream& Err);

} // namespace pardel
