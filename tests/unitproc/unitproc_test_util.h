// A run log on a list of strings, a scratch folder per test and file helpers.
#pragma once

#include "ScratchFolder.h"
#include "ugtm_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pardel::test {

struct TStringLog : TRunLog {
  std::vector<std::string> Lines;
  int Events = 0;
  void Add(const std::string& Line) override { Lines.push_back(Line); }
  void ProcessEvents() override { ++Events; }

  int CountStarting(const std::string& Prefix) const {
    int n = 0;
    for (const std::string& l : Lines) n += l.rfind(Prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> Starting(const std::string& Prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : Lines)
      if (l.rfind(Prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

inline std::string Fixture(const std::string& Name) {
  return std::string(PARDEL_FIXTURES) + "/" + Name;
}

inline std::vector<std::string> FileLines(const std::string& FileName) {
  std::ifstream in(FileName);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline void WriteLines(const std::string& FileName, const std::vector<std::string>& Lines) {
  std::ofstream out(FileName);
  for (const std::string& l : Lines) out << l << '\n';
}

// The first Count lines of a fixture file.
inline std::vector<std::string> FixtureLines(const std::string& Name, size_t Count) {
  std::vector<std::string> lines = FileLines(Fixture(Name));
  lines.resize(std::min(Count, lines.size()));
  return lines;
}

// Number of lines of the file that start with Prefix.
inline int CountLinesStarting(const std::string& FileName, const std::string& Prefix) {
  int n = 0;
  for (const std::string& l : FileLines(FileName)) n += l.rfind(Prefix, 0) == 0;
  return n;
}

// A training run of Input with K nodes and M traits, width 1 and coefficient 1.
inline TRGtmOptions TrainingOptions(const std::string& Input, const std::string& Base, int K,
                                    int M) {
  TRGtmOptions o;
  o.InputFile = Input;
  o.OutputBase = Base;
  o.SampleCount = K;
  o.TraitCount = M;
  o.RbfWidth = 1;
  o.Regularization = 1;
  return o;
}

// A multinomial training run of 16 nodes and 4 basis functions, the width and the coefficient
// left to their defaults.
inline TRGtmOptions MultinomialOptions(const std::string& Input, const std::string& Base,
                                       int MaxIter) {
  TRGtmOptions o;
  o.GtmType = MULTINOMIAL;
  o.InputFile = Input;
  o.OutputBase = Base;
  o.SampleCount = 16;
  o.TraitCount = 4;
  o.MaxIter = MaxIter;
  return o;
}

inline bool Exists(const std::string& FileName) {
  return std::filesystem::exists(FileName);
}

// Each test runs in a fresh scratch folder, removed afterwards.
class ScratchDir : public ::testing::Test {
protected:
  explicit ScratchDir(const std::filesystem::path& Parent = std::filesystem::temp_directory_path())
      : Scratch("unitproc_", Parent) {}
  std::string Path(const std::string& Name) const { return Dir + "/" + Name; }

  const TScratchFolder Scratch;
  const std::string Dir = Scratch.Path().string();
};

} // namespace pardel::test
