// Small helpers shared by the engine's tests: temporary files and captured messages.
#pragma once

#include "ScratchFolder.h"
#include "UGTMXML.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

// A fresh temporary folder; it goes when the object does.
class TTempDir : public pardel::test::TScratchFolder {
public:
  TTempDir() : TScratchFolder("quillon") {}
};

inline std::string ReadAll(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Fixture(const std::string& Name) {
  return std::string(PARDEL_FIXTURES) + "/" + Name;
}

// The message of the exception F raises, or "no error".
template <class E, class F> std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "no error";
}

// Result files opened by name, each once, for the tests of the writers' bytes (a run writes its
// files through its commit instead).
class TTestFiles {
public:
  TTestFiles() = default;
  TTestFiles(const TTestFiles&) = delete;
  TTestFiles& operator=(const TTestFiles&) = delete;
  ~TTestFiles() {
    for (const auto& entry : Fds_) close(entry.second);
  }
  pardel::TResultSink operator()(const std::string& Name) {
    auto [at, added] = Fds_.try_emplace(Name, -1);
    if (added) at->second = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return {at->second, Name};
  }
  pardel::TResultPlace Place() {
    return [this](const std::string& Name) { return (*this)(Name); };
  }

private:
  std::map<std::string, int> Fds_;
};

// The model file of Model, written as a run writes it.
inline void WriteModelFile(const pardel::TGTMBase& Model, const std::string& FileName) {
  TTestFiles files;
  pardel::TGTMXML().WriteGTMModel(Model, files(FileName));
}
