// What the harnesses share: the input as text, its parts, scratch files to hand to readers
// that take a file name, and the errors a reader may raise for bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "ufileerror.h"

namespace pardel::fuzz {

inline std::string_view AsText(const uint8_t* Data, size_t Size) {
  return {reinterpret_cast<const char*>(Data), Size};
}

// Separates the files of one input that a reader takes together (a header and its data, the
// three files of a scene).
inline constexpr std::string_view PartSeparator = "\n--8<--\n";

// The first Count parts of Text; parts that are not there are empty, the last takes the rest.
inline std::vector<std::string> SplitParts(std::string_view Text, size_t Count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < Count) {
    const size_t at = Text.find(PartSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(Text.substr(0, at));
    Text.remove_prefix(at + PartSeparator.size());
  }
  parts.emplace_back(Text);
  parts.resize(Count);
  return parts;
}

// The folder of this process's scratch files, removed when the process ends normally.
inline const std::filesystem::path& ScratchDir() {
  struct TDir {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("pardel_fuzz_" + std::to_string(getpid()));
    TDir() { std::filesystem::create_directories(Path); }
    ~TDir() {
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static const TDir dir;
  return dir.Path;
}

// Writes Text to the scratch file Name (replacing it) and returns its path.
inline std::string ScratchFile(const std::string& Name, std::string_view Text) {
  const std::filesystem::path path = ScratchDir() / Name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(Text.data(), Text.size());
  return path.string();
}

// Runs Read and answers whether it finished. The errors listed are the ones a reader may
// raise for bad input, by themselves or carried by an EFileError that names the file; any
// other exception, or an EFileError that carries none of them, leaves the harness, and
// libFuzzer reports it.
template <class... Errors> struct TRefusals;
template <> struct TRefusals<> {
  template <class Read> static bool Run(Read& read) {
    read();
    return true;
  }
};
template <class Error, class... Rest> struct TRefusals<Error, Rest...> {
  template <class Read> static bool Run(Read& read) {
    try {
      return TRefusals<Rest...>::Run(read);
    } catch (const Error&) {
      return false;
    }
  }
};

// Stops the run with a report when a property of what was read does not hold.
#define FUZZ_CHECK(cond)                                                                           \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)

template <class... Errors, class Read> bool ReadsOrRefuses(Read read) {
  try {
    return TRefusals<Errors...>::Run(read);
  } catch (const EFileError& e) {
    FUZZ_CHECK(!e.File.empty() && e.Line >= 0);
    const auto* carried = dynamic_cast<const std::nested_exception*>(&e);
    FUZZ_CHECK(carried && carried->nested_ptr());
    auto reader = [carried] { carried->rethrow_nested(); };
    return TRefusals<Errors...>::Run(reader);
  }
}

} // namespace pardel::fuzz
