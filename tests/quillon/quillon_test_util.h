// Small helpers shared by the engine's tests: temporary files and captured messages.
#pragma once

#include "ScratchFolder.h"
#include "UGTMXML.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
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

// A result file held in memory.
struct TMemorySink : pardel::TByteSink {
  std::string Bytes;
  void Append(std::string_view More) override { Bytes += More; }
  void Replace(std::string_view All) override { Bytes = All; }
};

// Result files held in memory by name, for the tests of the writers' bytes (a run writes its
// files through its commit instead).
class TMemoryFiles {
public:
  pardel::TResultPlace Place() {
    return [this](const std::string& Name) -> pardel::TByteSink& { return Files_[Name]; };
  }
  bool Holds(const std::string& Name) const { return Files_.count(Name) != 0; }
  // The bytes written to the file of Name, "" when none were.
  std::string Bytes(const std::string& Name) const {
    const auto at = Files_.find(Name);
    return at == Files_.end() ? std::string() : at->second.Bytes;
  }

private:
  std::map<std::string, TMemorySink> Files_;
};

// The bytes of Model's model file.
inline std::string ModelBytes(const pardel::TGTMBase& Model) {
  TMemorySink sink;
  pardel::TGTMXML().WriteGTMModel(Model, sink);
  return sink.Bytes;
}

// The model file of Model, written at FileName; nothing is written when the writer refuses.
inline void WriteModelFile(const pardel::TGTMBase& Model, const std::string& FileName) {
  const std::string bytes = ModelBytes(Model);
  std::ofstream(FileName, std::ios::binary) << bytes;
}
