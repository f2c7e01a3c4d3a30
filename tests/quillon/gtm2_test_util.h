// Helpers of the sparse, multinomial and incremental engine tests, besides the engine's
// shared ones: captured standard output and bitwise comparison.
#pragma once

#include "quillon_test_util.h"
#include "utypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

// True when rows 1..Rows, columns 1..Cols of A and B hold the same bits.
inline bool SameBits(const pardel::TMatrix& A, const pardel::TMatrix& B, int Rows, int Cols) {
  for (int i = 1; i <= Rows; ++i)
    if (std::memcmp(A[i] + 1, B[i] + 1, sizeof(double) * Cols) != 0) return false;
  return true;
}

// What Run writes to standard output.
inline std::string StdoutOf(const std::function<void()>& Run) {
  testing::internal::CaptureStdout();
  try {
    Run();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  return testing::internal::GetCapturedStdout();
}
