// Errors that say which file, which line and what kind of fault a read met, for the windows
// to show where it failed, and for callers to tell the reader's own error apart.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace pardel {

// An error met while a file was read: what() is the reader's own text, File the file's name,
// Line the line being read (0 where the reader does not know it) and Cause, when not empty,
// what went wrong in words, for a reader's text that does not say it (a bare list index).
// Raised by ThrowInFile, ReadingLine and ReadingFile, it carries the reader's own error nested
// (std::rethrow_if_nested), so its kind can still be told.
struct EFileError : std::runtime_error {
  EFileError(const std::string& Message, const std::string& FileName, int LineNo = 0,
             std::string CauseText = {})
      : std::runtime_error(Message), File(FileName), Line(LineNo), Cause(std::move(CauseText)) {}
  std::string File;
  int Line;
  std::string Cause;
};

// A file that ends inside a block or a record, as a copy cut short does.
struct ECutShort : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Called inside a handler: raises the error being handled again as an EFileError of FileName
// at LineNo with Cause, keeping its text and carrying it nested. An EFileError passes
// unchanged, so the innermost file and line win.
[[noreturn]] void ThrowInFile(const std::string& FileName, int LineNo = 0,
                              const std::string& Cause = {});

// Runs Read, the reading of line LineNo of FileName; an error that leaves it goes on as
// ThrowInFile makes it. Errors that are no refusal of the input (no memory, a broken
// invariant) pass unchanged.
template <class TRead> void ReadingLine(const std::string& FileName, int LineNo, TRead&& Read) {
  try {
    Read();
  } catch (const std::runtime_error&) {
    ThrowInFile(FileName, LineNo);
  }
}

// As ReadingLine, for a read where no line is known.
template <class TRead> void ReadingFile(const std::string& FileName, TRead&& Read) {
  ReadingLine(FileName, 0, Read);
}

// Whether Error carries a reader's error of kind TKind.
template <class TKind> bool CarriesError(const EFileError& Error) {
  try {
    std::rethrow_if_nested(Error);
  } catch (const TKind&) {
    return true;
  } catch (...) {
  }
  return false;
}

// The text of an error as a window shows it: its own text; then for an EFileError its cause,
// and a line "File: <name>, line <n>" (", line" where the line is known), or only "Line: <n>"
// when the first line already names the file.
std::string ErrorText(const std::exception& Error);

} // namespace pardel
