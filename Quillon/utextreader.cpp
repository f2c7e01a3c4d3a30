/*
 * Reads a file in 64 KiB blocks and returns lines from the buffer, keeping Place_ on the line last
 * returned so that an error met while that line is parsed can name it. Peek refills the buffer
 * when it is used up, and ReadLine, Eof and SkipLines all go through it. ReadLnSVM links the
 * reader to the SVM parser: it reads a line, parses it inside Place().Reading, and adds that
 * line's non-numbers and dropped index entries to the reader's tallies. Reset rewinds the file and
 * clears the line count and every tally together.
 */
#include "utextreader.h"

#include "ustrlist.h"
#include "usysutils.h"

#include <cstring>

namespace pardel {

TTextReader::TTextReader(const std::string& FileName)
    : Buffer_(std::make_unique_for_overwrite<char[]>(BufferSize)), Place_(FileName) {
  File_ = std::fopen(FileName.c_str(), "rb");
  if (!File_) throw OpenFileError(FileName);
}

TTextReader::~TTextReader() {
  std::fclose(File_);
}

bool TTextReader::Fill() {
  Pos_ = Len_ = 0; // nothing of the buffer stays readable after a failed read
  Len_ = ReadFileBlock(File_, Place_.File(), Buffer_.get(), BufferSize);
  return Len_ > 0;
}

int TTextReader::Peek() {
  // The byte is returned as unsigned (0..255), so a 0xFF byte is never taken for EOF.
  if (Pos_ == Len_ && !Fill()) return EOF;
  return static_cast<unsigned char>(Buffer_[Pos_]);
}

bool TTextReader::Eof() {
  return Peek() == EOF;
}

std::string TTextReader::ReadLine() {
  std::string line;
  // The line number moves only when a line is there; the empty line returned at the end leaves it
  // as it is.
  if (Peek() != EOF) Place_.MoveTo(Place_.Line() + 1);
  while (Peek() != EOF) {
    const char* start = Buffer_.get() + Pos_;
    const size_t avail = Len_ - Pos_;
    size_t n = 0;
    while (n < avail && start[n] != '\n' && start[n] != '\r') ++n;
    line.append(start, n);
    Pos_ += n;
    if (n == avail) continue; // the line goes on in the next buffer
    const char end = Buffer_[Pos_++];
    // A CR followed by an LF ends one line; Peek may refill here when the CR was the buffer's last
    // byte.
    if (end == '\r' && Peek() == '\n') ++Pos_;
    break;
  }
  return line;
}

void TTextReader::Reset() {
  std::rewind(File_);
  Pos_ = Len_ = 0;
  Place_.MoveTo(0);
  NotNumbers_ = FirstNotNumberLine_ = 0;
  IndexFaults = BeyondModel = TLineTally();
}

void TTextReader::CountNotNumbers(int Values) {
  if (Values <= 0) return;
  // Only the line of the first counted value is kept.
  if (NotNumbers_ == 0) FirstNotNumberLine_ = Line();
  NotNumbers_ += Values;
}

std::unique_ptr<LRDsc> ReadLnSVM(TTextReader& Reader, ERepeatedIndex Rule) {
  const std::string line = Reader.ReadLine();
  int notNumbers = 0;
  std::unique_ptr<LRDsc> v;
  Reader.Place().Reading([&] { v = ReadLnSVM(line, notNumbers); }, SVMErrorCause);
  Reader.CountNotNumbers(notNumbers);
  // IndexRule keeps the Rule of the latest call.
  Reader.IndexRule = Rule;
  Reader.IndexFaults.Add(DropIndexFaults(*v, Rule), Reader.Line());
  return v;
}

std::string NotNumbersLine(const std::string& FileName, int Count, int FirstLine,
                           const std::string& Where) {
  return "WARNING: " + std::to_string(Count) + (Count == 1 ? " value of " : " values of ") +
         FileName + (Count == 1 ? " is not a number and was" : " are not numbers and were") +
         " read as 0 (first at line " + std::to_string(FirstLine) +
         (Where.empty() ? "" : ", " + Where) + ")";
}

void SkipLines(TTextReader& Reader, int First) {
  for (int skipped = 0; skipped < First && !Reader.Eof(); ++skipped) Reader.ReadLine();
}

int LineLimit(int First, int Last) {
  // First 10, Last 25 gives 15 lines, 11 to 25; Last 0 gives -1.
  return Last > 0 ? Last - First : -1;
}

} // namespace pardel
