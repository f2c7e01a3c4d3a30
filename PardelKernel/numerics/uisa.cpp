#include "uisa.h"

#include "usimd.h"

#include <atomic>
#include <cstring>
#include <string_view>

namespace pardel {

namespace {

// Whether the processor and its operating system run the named feature; false for a name not
// known here, so that a level needing it is never chosen.
bool Supports(std::string_view Feature) {
  if (Feature == "avx512f") return __builtin_cpu_supports("avx512f");
  if (Feature == "avx2") return __builtin_cpu_supports("avx2");
  if (Feature == "fma") return __builtin_cpu_supports("fma");
  return false;
}

// Whether the processor runs every target feature of the level.
bool RunsLevel(TIsaLevel Level) {
  std::string_view rest = simd::LevelFeatures(Level);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    if (!Supports(rest.substr(0, comma))) return false;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return true;
}

TIsaLevel DetectLevel() {
  __builtin_cpu_init();
  for (TIsaLevel level : {TIsaLevel::Avx512, TIsaLevel::Avx2})
    if (RunsLevel(level)) return level;
  return TIsaLevel::Plain;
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
