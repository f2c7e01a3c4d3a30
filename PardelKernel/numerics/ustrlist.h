// String lists and the run-time error texts that callers quote.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pardel {

// Errors of the run-time layer; what() is the exact text the user sees.
struct EListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct EConvertError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct EFOpenError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct EInOutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "Unable to open file "<name>"".
EFOpenError OpenFileError(const std::string& FileName);
// "List index (<index>) out of bounds".
EListError ListIndexError(long long Index);

// For the CauseOf of a line reader (ReadEachLine, EachBlockRow): Cause, which the reader of a
// row sets before it raises a list-index or conversion error, whose bare text says nothing of
// the row; empty for any other error, whose own text says it.
inline auto RunTimeCause(const std::string& Cause) {
  return [&Cause](const std::exception& Error, int) {
    const bool runTime =
        dynamic_cast<const EListError*>(&Error) || dynamic_cast<const EConvertError*>(&Error);
    return runTime ? Cause : std::string();
  };
}

// An ordered list of lines. Files load with LF, CR or CR LF line ends and save with LF.
class TStringList {
public:
  std::vector<std::string> Lines;

  int Count() const { return static_cast<int>(Lines.size()); }
  void Add(std::string S) { Lines.push_back(std::move(S)); }
  void Clear() { Lines.clear(); }
  // Checked access: an index outside 0..Count-1 raises "List index (%d) out of bounds".
  const std::string& Get(int Index) const;
  std::string& operator[](int Index) { return Lines[Index]; }
  const std::string& operator[](int Index) const { return Lines[Index]; }

  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  // Every line followed by a line feed.
  std::string Text() const;
  void SetText(const std::string& Text);
  // Replaces the lines by the words of Text as TWordCursor splits it.
  void SetDelimitedText(std::string_view Text, char Delimiter);
};

// Walks the words of a delimited text. Every character of code 32 or below separates words
// and runs of them count as one, so blanks at the start and the end give no word. Delimiter
// separates too: the text before it is a word even when empty, and a Delimiter with nothing
// but blanks after it ends the text with an empty word. A word that begins with a double
// quote runs to the next lone double quote (or the end); the quotes are dropped and a doubled
// quote inside stands for one.
// The SVM entry reader scans its quote-free words itself in one pass, for speed; same rules.
class TWordCursor {
public:
  TWordCursor(std::string_view Text, char Delimiter);
  // The next word, false after the last. The view lasts until the next call or the text ends.
  bool Next(std::string_view& Word);
  // The offset in the text at which the next word starts (its length when none is left).
  size_t Position() const { return pos_; }

private:
  std::string_view QuotedWord();
  void SkipBlanks();

  std::string_view text_;
  size_t pos_ = 0;
  char delimiter_;
  bool emptyLast_ = false; // a Delimiter ended the text: one empty word is still due
  std::string unquoted_;   // a quoted word with doubled quotes inside
};

// Splits a text into lines at LF, CR or CR LF; a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& Text);

// Splits a line of a responsibility, projection or coordinate file into fields at commas and
// blanks. A run of blanks, or a comma with blanks around it, is one separator, and blanks at
// both ends are dropped; each comma bounds a field, so two commas in a row give an empty field
// and a comma at the end an empty last one. The fields view the line.
std::vector<std::string_view> SplitFields(std::string_view Line);

} // namespace pardel
