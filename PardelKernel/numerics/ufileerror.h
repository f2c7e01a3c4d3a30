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
// Raised by ThrowInFile (through RefuseAt, ReadingFile, TFileLine and ReadEachLine), it carries
// the reader's own error nested (std::rethrow_if_nested), so its kind can still be told.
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

// Raises Error as an EFileError of FileName at LineNo with Cause, carrying Error nested.
template <class TError>
[[noreturn]] void RefuseAt(const std::string& FileName, int LineNo, const TError& Error,
                           const std::string& Cause = {}) {
  try {
    throw Error;
  } catch (const std::exception&) {
    ThrowInFile(FileName, LineNo, Cause);
  }
}

// Runs Read, the reading of line LineNo of FileName (of the file where no line is known); an
// error that leaves it goes on as ThrowInFile makes it. Errors that are no refusal of the input
// (no memory, a broken invariant) pass unchanged.
template <class TRead> void ReadingFile(const std::string& FileName, int LineNo, TRead&& Read) {
  try {
    Read();
  } catch (const std::runtime_error&) {
    ThrowInFile(FileName, LineNo);
  }
}
template <class TRead> void ReadingFile(const std::string& FileName, TRead&& Read) {
  ReadingFile(FileName, 0, Read);
}

// Where a reader is in a file: the file's name and the line of the file (from 1) that it read
// last, 0 before the first. Only what returns the file's lines moves it (the line reader across
// blocks, restarts and skipped lines; ReadEachLine over lines loaded whole), so that an error met
// while a line is read names the file's own line, once, in EFileError::Line.
class TFileLine {
public:
  explicit TFileLine(std::string FileName, int LineNo = 0)
      : File_(std::move(FileName)), Line_(LineNo) {}
  const std::string& File() const { return File_; }
  int Line() const { return Line_; }
  void MoveTo(int LineNo) { Line_ = LineNo; }
  // Runs Read; an error that leaves it goes on as ReadingFile makes it, at the line the place is
  // at then. CauseOf(error), when given, says in words what the reader's error means for the
  // line (empty where it adds nothing).
  template <class TRead> void Reading(TRead&& Read) const {
    Reading(Read, [](const std::exception&) { return std::string(); });
  }
  template <class TRead, class TCause> void Reading(TRead&& Read, TCause&& CauseOf) const {
    try {
      Read();
    } catch (const std::runtime_error& e) {
      ThrowInFile(File_, Line_, CauseOf(e));
    }
  }

private:
  std::string File_;
  int Line_;
};

// Runs Read(i) for the indices i = From .. To - 1 of the lines of FileName, loaded whole from its
// first line (index i is line i + 1 of the file); an error of the input met at one goes on as
// ThrowInFile makes it, at that line, with CauseOf(error, i) when given. Lines of no file
// (FileName empty) raise their errors as they are.
template <class TRead, class TCause>
void ReadEachLine(const std::string& FileName, int From, int To, TRead&& Read, TCause&& CauseOf) {
  TFileLine at(FileName);
  for (int i = From; i < To; ++i) {
    if (FileName.empty()) {
      Read(i);
      continue;
    }
    at.MoveTo(i + 1);
    at.Reading([&] { Read(i); }, [&](const std::exception& e) { return CauseOf(e, i); });
  }
}
template <class TRead>
void ReadEachLine(const std::string& FileName, int From, int To, TRead&& Read) {
  ReadEachLine(FileName, From, To, Read, [](const std::exception&, int) { return std::string(); });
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
// and a line "File: <name>, line <n>" where the line is known, else "File: <name>" unless the
// first line already names the file.
std::string ErrorText(const std::exception& Error);

} // namespace pardel
