// A fresh folder for a test's files, removed with everything in it when the test is done.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pardel::test {

class TScratchFolder {
public:
  // Made by mkdtemp, so the folder is new and this user's alone. A folder that cannot be made
  // throws: a test must not write into a folder it does not own.
  explicit TScratchFolder(const std::string& Prefix, const std::filesystem::path& Parent =
                                                         std::filesystem::temp_directory_path()) {
    const std::string pattern = (Parent / (Prefix + "XXXXXX")).string();
    std::string name = pattern;
    if (!mkdtemp(name.data()))
      throw std::system_error(errno, std::generic_category(),
                              "cannot make the scratch folder " + pattern);
    Path_ = name;
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  // What cannot be removed fails the test that left it.
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path_, ec);
    if (ec) ADD_FAILURE() << "cannot remove the scratch folder " << Path_ << ": " << ec.message();
  }

  const std::filesystem::path& Path() const { return Path_; }
  std::string File(const std::string& Name) const { return (Path_ / Name).string(); }
  // Writes Text (bytes as given) to the file Name and returns its path; a file that cannot be
  // written throws, so no test reads a fixture that is not there.
  std::string Write(const std::string& Name, const std::string& Text) const {
    const std::string path = File(Name);
    std::ofstream out(path, std::ios::binary);
    out << Text;
    out.close();
    if (!out) throw std::runtime_error("cannot write the scratch file " + path);
    return path;
  }

private:
  std::filesystem::path Path_;
};

} // namespace pardel::test
