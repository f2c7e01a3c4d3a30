// Errors that say which file they came from, for the windows to show where a read failed.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace pardel {

// An error met while a file was read: what() is the reader's own text, File the file's name
// and Line the line being read (0 where the reader does not know it).
struct EFileError : std::runtime_error {
  EFileError(const std::string& Message, const std::string& FileName, int LineNo = 0)
      : std::runtime_error(Message), File(FileName), Line(LineNo) {}
  std::string File;
  int Line;
};

// Runs Read; an error that leaves it is raised again as an EFileError of FileName, keeping its
// text. An error that already names its file passes unchanged, so the innermost file wins.
// Errors that are no refusal of the input (no memory, a broken invariant) pass unchanged.
template <class TRead> void ReadingFile(const std::string& FileName, TRead&& Read) {
  try {
    Read();
  } catch (const EFileError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw EFileError(e.what(), FileName);
  }
}

// The text of an error as a window shows it: its own text, then for an EFileError a second
// line naming the file, and the line where it is known.
std::string ErrorText(const std::exception& Error);

} // namespace pardel
