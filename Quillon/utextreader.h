// A buffered line reader over a text file: a line ends at LF, CR or CR LF, a last line
// without line end is returned, and the reader can start again from the first line. It knows
// which line of the file it returned last, so that the readers of its lines name that line.
#pragma once

#include "ioSVM.h"
#include "ufileerror.h"

#include <cstdio>
#include <memory>
#include <string>

namespace pardel {

// How many entries of the lines read a reader took out or left aside, and the first line that
// held one (0 while none did), for the one warning of a file.
struct TLineTally {
  int Count = 0;
  int FirstLine = 0;
  void Add(int Entries, int Line) {
    if (Entries <= 0) return;
    if (Count == 0) FirstLine = Line;
    Count += Entries;
  }
};

class TTextReader {
public:
  // Opens FileName for reading; a missing file raises "Unable to open file "<name>"". A read
  // error raises "Unable to read file "<name>" (<reason>)" (ReadFileBlock).
  explicit TTextReader(const std::string& FileName);
  ~TTextReader();
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  // True when no character is left to read.
  bool Eof();
  // The next line without its line end (empty at the end of the file).
  std::string ReadLine();
  // Starts again from the first line.
  void Reset();
  // The line of the file (from 1) that ReadLine returned last, 0 before the first: the lines
  // read since the first one, across every read call and the lines skipped.
  int Line() const { return Place_.Line(); }
  // The file and that line, for an error met while the line is read to name them.
  const TFileLine& Place() const { return Place_; }
  // Values of the lines read that were not numbers and read as 0, and the first line that
  // held one (0 while none did); counted by ReadLnSVM below.
  int NotNumbers() const { return NotNumbers_; }
  int FirstNotNumberLine() const { return FirstNotNumberLine_; }
  void CountNotNumbers(int Values);
  // Entries whose index is below 1 or repeated in the line (see DropIndexFaults), the rule the
  // lines were read by, and entries beyond the model's descriptors that a projection reader
  // left aside.
  TLineTally IndexFaults;
  ERepeatedIndex IndexRule = ERepeatedIndex::KeepLast;
  TLineTally BeyondModel;

private:
  bool Fill();
  int Peek();

  std::FILE* File_ = nullptr;
  static constexpr size_t BufferSize = size_t{1} << 16;
  std::unique_ptr<char[]> Buffer_; // only the Len_ characters last read are read
  size_t Pos_ = 0;
  size_t Len_ = 0;
  TFileLine Place_;
  int NotNumbers_ = 0;
  int FirstNotNumberLine_ = 0;
};

// The next line of Reader as an SVM line (ReadLnSVM of ioSVM) without the entries that name no
// descriptor, a repeated index read by Rule (DropIndexFaults); those entries and its values
// that are not numbers are counted on Reader. An error names the file and that line.
std::unique_ptr<LRDsc> ReadLnSVM(TTextReader& Reader, ERepeatedIndex Rule);

// The one warning for Count values of FileName that were read as 0, not being numbers: "WARNING:
// <Count> values of <FileName> are not numbers and were read as 0 (first at line <FirstLine>)",
// with ", <Where>" before the ")" when Where says more of where the first one stands.
std::string NotNumbersLine(const std::string& FileName, int Count, int FirstLine,
                           const std::string& Where = {});

// Reads and drops lines until First lines are dropped or the end is reached.
void SkipLines(TTextReader& Reader, int First);
// The line limit of the readers' range forms, which read the lines First + 1 .. Last:
// Last - First, or -1 (every remaining line) when Last <= 0.
int LineLimit(int First, int Last);

// The range and file forms of a model's row readers, the same for every model. TModel derives
// from it and gives the two reader forms they run: ReadMols(Reader, nMax) for training rows and
// ReadMols(Reader, Rows, n, nMax) for rows to project into Rows.
template <class TModel, class TRows> class TRangeReaders {
public:
  // Skips First lines, then reads Last - First lines (all the rest when Last <= 0).
  void ReadMols(TTextReader& Reader, int First, int Last) {
    SkipLines(Reader, First);
    Model().ReadMols(Reader, LineLimit(First, Last));
  }
  void ReadMols(const std::string& FileName, int First, int Last) {
    TTextReader reader(FileName);
    ReadMols(reader, First, Last);
  }
  void ReadMols(TTextReader& Reader, TRows& Rows, int& n, int First, int Last) {
    SkipLines(Reader, First);
    Model().ReadMols(Reader, Rows, n, LineLimit(First, Last));
  }
  void ReadMols(const std::string& FileName, TRows& Rows, int& n, int First, int Last) {
    TTextReader reader(FileName);
    ReadMols(reader, Rows, n, First, Last);
  }

private:
  TModel& Model() { return static_cast<TModel&>(*this); }
};

} // namespace pardel
