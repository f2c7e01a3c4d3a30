/*
 * Detects once which instruction-set levels the processor runs and holds the cap that tests set;
 * IsaLevel returns the lower of the two. Infos follows the level list in TIsaLevel's order, so a
 * level's enum value indexes it. The cap is a relaxed atomic, so later calls see a new cap without
 * ordering anything else.
 */
#include "uisa.h"

#include <atomic>
#include <cstring>

namespace pardel {

namespace {

// Whether the processor and its operating system run every one of the level's target features:
// __builtin_cpu_supports takes one literal name at a time.
#define PARDEL_SUPPORTS_1(a) __builtin_cpu_supports(a)
#define PARDEL_SUPPORTS_2(a, b) PARDEL_SUPPORTS_1(a) && __builtin_cpu_supports(b)
#define PARDEL_SUPPORTS_3(a, b, c) PARDEL_SUPPORTS_2(a, b) && __builtin_cpu_supports(c)
#define PARDEL_SUPPORTS_4(a, b, c, d) PARDEL_SUPPORTS_3(a, b, c) && __builtin_cpu_supports(d)
// Chooses by argument count: for ("avx2", "fma") the fifth argument is PARDEL_SUPPORTS_2, so one
// to four features are handled.
#define PARDEL_PICK_5TH(a, b, c, d, e, ...) e
#define PARDEL_SUPPORTS_ALL(...)                                                                   \
  (PARDEL_PICK_5TH(__VA_ARGS__, PARDEL_SUPPORTS_4, PARDEL_SUPPORTS_3, PARDEL_SUPPORTS_2,           \
                   PARDEL_SUPPORTS_1, )(__VA_ARGS__))

struct TLevelInfo {
  TIsaLevel Level;
  const char* Name;
  const char* Flags;
  bool (*Runs)();
};

// Features arrives with its own parentheses, so PARDEL_SUPPORTS_ALL Features forms the macro call.
#define PARDEL_ISA_INFO(Id, Name, Lanes, Registers, Fma, Features, Flags)                          \
  {TIsaLevel::Id, Name, Flags, [] { return PARDEL_SUPPORTS_ALL Features != 0; }},
constexpr TLevelInfo Infos[] = {PARDEL_ISA_LEVELS(PARDEL_ISA_INFO)};
#undef PARDEL_ISA_INFO

const TLevelInfo& Info(TIsaLevel Level) {
  return Infos[static_cast<int>(Level)];
}

TIsaLevel DetectLevel() {
  __builtin_cpu_init();
  TIsaLevel widest = TIsaLevel::Plain;
  // Keeps the last level that runs rather than stopping at the first that fails; with the list
  // narrowest first this is the widest one, and Plain when none report support.
  for (const TLevelInfo& info : Infos)
    if (info.Runs()) widest = info.Level;
  return widest;
}

// No cap until one is set: the widest level runs.
std::atomic<int> Cap{static_cast<int>(std::size(Infos)) - 1};

} // namespace

const std::vector<TIsaLevel>& AllIsaLevels() {
  static const std::vector<TIsaLevel> levels = [] {
    std::vector<TIsaLevel> all;
    for (const TLevelInfo& info : Infos) all.push_back(info.Level);
    return all;
  }();
  return levels;
}

std::vector<TIsaLevel> MachineIsaLevels() {
  std::vector<TIsaLevel> levels;
  for (TIsaLevel l : AllIsaLevels())
    if (l <= MachineIsaLevel()) levels.push_back(l);
  return levels;
}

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
  // A cap above the machine's level yields the machine's: an avx512 cap on an avx2 processor runs
  // avx2.
  return static_cast<TIsaLevel>(cap < machine ? cap : machine);
}

const char* IsaLevelName(TIsaLevel Level) {
  return Info(Level).Name;
}

const char* IsaLevelFlags(TIsaLevel Level) {
  return Info(Level).Flags;
}

bool ParseIsaLevel(const char* Text, TIsaLevel& Level) {
  for (const TLevelInfo& info : Infos)
    if (std::strcmp(Text, info.Name) == 0) {
      Level = info.Level;
      return true;
    }
  return false;
}

void CapIsaLevelFrom(const char* Text, std::ostream& Err) {
  if (Text == nullptr || *Text == '\0') return;
  TIsaLevel level;
  if (ParseIsaLevel(Text, level)) {
    SetIsaLevelCap(level);
    return;
  }
  Err << "PARDEL_ISA=\"" << Text << "\" is not a level (";
  // Comparing with Infos puts the separator before every name but the first.
  for (const TLevelInfo& info : Infos) Err << (&info == Infos ? "" : ", ") << info.Name;
  Err << ") and was ignored\n";
}

} // namespace pardel
