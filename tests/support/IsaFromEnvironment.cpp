// Every test program runs its kernels at the level PARDEL_ISA names, so that one machine checks
// the results of each level it has.
#include "uisa.h"

#include <cstdlib>
#include <iostream>

namespace {

const bool Capped = (pardel::CapIsaLevelFrom(std::getenv("PARDEL_ISA"), std::cerr), true);

} // namespace
