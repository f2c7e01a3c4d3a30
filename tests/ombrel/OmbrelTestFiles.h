// Fixture paths and scratch files of the manifold viewer's tests.
#pragma once

#include "ScratchFolder.h"
#include "ufileerror.h"

#include <exception>
#include <functional>
#include <string>

inline std::string Fixture(const std::string& Name) {
  return std::string(PARDEL_FIXTURES) + "/" + Name;
}

// One scratch folder per process (ctest runs the cases in parallel), removed at its end.
inline const pardel::test::TScratchFolder& ScratchDir() {
  static const pardel::test::TScratchFolder dir("ombrel_tests_");
  return dir;
}

// Writes Text to a file of the scratch folder and returns its path.
inline std::string ScratchFile(const std::string& Name, const std::string& Text) {
  return ScratchDir().Write(Name, Text);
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
