// The test program's operator new, which can be told to fail one allocation of a block of code.
#pragma once

#include <cstdint>

namespace pardel::testing {

// While one lives, allocations are counted from 0 in every thread, and the one numbered FailAt
// (none when negative) throws std::bad_alloc.
class TAllocationFailure {
public:
  explicit TAllocationFailure(int64_t FailAt);
  ~TAllocationFailure();
  TAllocationFailure(const TAllocationFailure&) = delete;
  TAllocationFailure& operator=(const TAllocationFailure&) = delete;

  // The allocations counted so far, the failed one included.
  int64_t Count() const;
};

} // namespace pardel::testing
