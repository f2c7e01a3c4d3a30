// Fixture paths and scratch files of the manifold viewer's tests.
#pragma once

#include "ufileerror.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

inline std::string Fixture(const std::string& Name) {
  return std::string(PARDEL_FIXTURES) + "/" + Name;
}

// One scratch folder per process (ctest runs the cases in parallel), removed at its end.
inline const std::filesystem::path& ScratchDir() {
  struct TDir {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("ombrel_tests_" + std::to_string(getpid()));
    TDir() { std::filesystem::create_directories(Path); }
    ~TDir() {
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static const TDir dir;
  return dir.Path;
}

// Writes Text to a file of the scratch folder and returns its path.
inline std::string ScratchFile(const std::string& Name, const std::string& Text) {
  const std::filesystem::path path = ScratchDir() / Name;
  std::ofstream(path, std::ios::binary) << Text;
  return path.string();
}

// What a failed read reported: its text, cause, file, line, and whether it carries an error
// of the kind that Carries tests.
struct TReadError {
  std::string Text, Cause, File;
  int Line = -1;
  bool KindKept = false;
};

// The EFileError that leaves Read; Text "no error" when none does.
inline TReadError ReadErrorOf(const std::function<void()>& Read,
                              bool (*Kind)(const pardel::EFileError&)) {
  try {
    Read();
  } catch (const pardel::EFileError& e) {
    return {e.what(), e.Cause, e.File, e.Line, Kind(e)};
  }
  return {"no error", "", "", -1, false};
}
