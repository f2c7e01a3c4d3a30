// Helpers of the sparse, multinomial and incremental engine tests: temporary files,
// captured messages and captured standard output.
#pragma once

#include <gtest/gtest.h>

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
