#include "uisa.h"

#include <atomic>
#include <cstring>

namespace pardel {

namespace {

TIsaLevel DetectLevel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return TIsaLevel::Avx512;
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return avx2 ? TIsaLevel::Avx2 : TIsaLevel::Plain;
}

// No cap until one is set: the widest level runs.
std::atomic<int> Cap{static_cast<int>(TIsaLevel::Avx512)};

} // namespace

TIsaLevel MachineIsaLevel() {
  static const TIsaLevel level = DetectLevel();
  return level;
}

void SetIsaLevelCap(TIsaLevel Level) {
  Cap.store(static_cast<int>(Level), std::memory_order_relaxed);
}

TIsaLevel IsaLevel() {
  const int cap = Cap.load(std::memory_order_relaxed);
  const int machine = static_cast<int>(MachineIsaLevel());
  return static_cast<TIsaLevel>(cap < machine ? cap : machine);
}

const char* IsaLevelName(TIsaLevel Level) {
  switch (Level) {
  case TIsaLevel::Avx512:
    return "avx512";
  case TIsaLevel::Avx2:
    return "avx2";
  default:
    return "plain";
  }
}

bool ParseIsaLevel(const char* Text, TIsaLevel& Level) {
  for (TIsaLevel l : {TIsaLevel::Plain, TIsaLevel::Avx2, TIsaLevel::Avx512})
    if (std::strcmp(Text, IsaLevelName(l)) == 0) {
      Level = l;
      return true;
    }
  return false;
}

void CapIsaLevelFrom(const char* Text, std::ostream& Err) {
  if (Text == nullptr || *Text == '\0') return;
  TIsaLevel level;
  if (ParseIsaLevel(Text, level))
    SetIsaLevelCap(level);
  else
    Err << "PARDEL_ISA=\"" << Text << "\" is not a level (plain, avx2, avx512) and was ignored\n";
}

} // namespace pardel
