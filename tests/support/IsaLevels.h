// The instruction-set levels this machine runs, for the tests that check each of them. The cap
// the program started with (which PARDEL_ISA may have set) is put back when it goes out of
// scope, whatever the test set in between.
#pragma once

#include "uisa.h"

#include <vector>

namespace pardel::test {

class TIsaLevels {
public:
  TIsaLevels() = default;
  TIsaLevels(const TIsaLevels&) = delete;
  TIsaLevels& operator=(const TIsaLevels&) = delete;
  ~TIsaLevels() { SetIsaLevelCap(Started_); }

  // Plain up to the machine's widest, in that order.
  static std::vector<TIsaLevel> Levels() {
    std::vector<TIsaLevel> levels;
    for (TIsaLevel l : {TIsaLevel::Plain, TIsaLevel::Avx2, TIsaLevel::Avx512})
      if (l <= MachineIsaLevel()) levels.push_back(l);
    return levels;
  }

  // The levels above plain that the machine runs.
  static std::vector<TIsaLevel> WiderLevels() {
    std::vector<TIsaLevel> levels = Levels();
    levels.erase(levels.begin());
    return levels;
  }

  // The level the program started at.
  TIsaLevel Started() const { return Started_; }

private:
  const TIsaLevel Started_ = IsaLevel();
};

} // namespace pardel::test
