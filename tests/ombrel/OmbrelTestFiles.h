// Fixture paths and scratch files of the manifold viewer's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

inline std::string Fixture(const std::string& Name) {
  return std::string(PARDEL_FIXTURES) + "/" + Name;
}

// Writes Text to a file of the test's scratch folder and returns its path.
inline std::string ScratchFile(const std::string& Name, const std::string& Text) {
  // One folder per process: ctest runs the cases in parallel.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ombrel_tests_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / Name;
  std::ofstream(path, std::ios::binary) << Text;
  return path.string();
}
