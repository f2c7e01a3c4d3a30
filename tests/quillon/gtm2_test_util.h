// Helpers of the sparse, multinomial and incremental engine tests: temporary files,
// captured messages and captured standard output.
#pragma once

#include "utypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

// Files in a fresh temporary folder; the folder goes with the object.
class TScratchDir {
public:
  TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gtm2XXXXXX").string();
    Path_ = mkdtemp(pattern.data());
  }
  ~TScratchDir() { std::filesystem::remove_all(Path_); }
  std::string File(const std::string& Name) const { return (Path_ / Name).string(); }
  std::string Write(const std::string& Name, const std::string& Text) const {
    std::ofstream(File(Name), std::ios::binary) << Text;
    return File(Name);
  }

private:
  std::filesystem::path Path_;
};

// The message of the exception of type E that Run raises, or "no error".
template <class E> std::string ErrorOf(const std::function<void()>& Run) {
  try {
    Run();
  } catch (const E& e) {
    return e.what();
  }
  return "no error";
}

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
