// The instruction-set levels this machine runs, for the tests that check each of them. The cap
// the program started with (which PARDEL_ISA may have set) is put back when it goes out of
// scope, whatever the test set in between.
#pragma once

#include "uisa.h"
#include "usimd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pardel::test {

class TIsaLevels {
public:
  TIsaLevels() = default;
  TIsaLevels(const TIsaLevels&) = delete;
  TIsaLevels& operator=(const TIsaLevels&) = delete;
  ~TIsaLevels() { SetIsaLevelCap(Started_); }

  // Plain up to the machine's widest, in that order.
  static std::vector<TIsaLevel> Levels() { return MachineIsaLevels(); }

  // The levels above plain that the machine runs.
  static std::vector<TIsaLevel> WiderLevels() {
    std::vector<TIsaLevel> levels = Levels();
    levels.erase(levels.begin());
    return levels;
  }

  // The level the kernels should run at under Cap on this machine.
  static TIsaLevel Capped(TIsaLevel Cap) { return std::min(Cap, MachineIsaLevel()); }

  // Calls Kernel under caps that alternate between the levels, so that a build left from the
  // call before cannot pass for the one asked, and expects each call to run, on this thread,
  // the build of the level its cap allows.
  static void ExpectEachCapRunsItsBuild(const std::string& Name,
                                        const std::function<void()>& Kernel) {
    std::vector<TIsaLevel> caps; // each level from the widest down, plain after each
    for (auto l = AllIsaLevels().rbegin(); *l != TIsaLevel::Plain; ++l)
      caps.insert(caps.end(), {*l, TIsaLevel::Plain});
    for (TIsaLevel cap : caps) {
      SetIsaLevelCap(cap);
      Kernel();
      EXPECT_EQ(simd::LastBuildForTests(), Capped(cap))
          << Name << " capped at " << IsaLevelName(cap);
    }
  }

  // The feature flags of the first processor, as the operating system lists them: read apart
  // from the detection, to check it.
  static std::set<std::string> ProcessorFlags() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("flags", 0) == 0) {
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string w; words >> w;) flags.insert(w);
        return flags;
      }
    return {};
  }

  // Whether the processor's flags hold every flag that shows Level's features.
  static bool ProcessorRuns(TIsaLevel Level) {
    const std::set<std::string> flags = ProcessorFlags();
    std::istringstream list(IsaLevelFlags(Level));
    for (std::string f; list >> f;)
      if (!flags.count(f)) return false;
    return true;
  }

  // The level the program started at.
  TIsaLevel Started() const { return Started_; }

private:
  const TIsaLevel Started_ = IsaLevel();
};

} // namespace pardel::test
