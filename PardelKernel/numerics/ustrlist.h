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
class TWordCursor {
public:
  TWordCursor(std::string_view Text, char Delimiter)
      : text_(Text), pos_(SkipBlanks(Text, 0)), delimiter_(Delimiter) {}
  // The next word, false after the last. The view lasts until the next call or the text ends.
  // Inline, with the scan on locals, because the SVM reader calls it for every entry.
  bool Next(std::string_view& Word) {
    if (emptyLast_) {
      emptyLast_ = false;
      Word = {};
      return true;
    }
    const std::string_view text = text_;
    size_t p = pos_;
    if (p >= text.size()) return false;
    std::string_view word;
    if (text[p] == '"') {
      word = QuotedWord();
      p = pos_;
    } else {
      const size_t start = p;
      while (p < text.size() && !IsBlank(text[p]) && text[p] != delimiter_) ++p;
      word = text.substr(start, p - start);
    }
    p = SkipBlanks(text, p);
    if (p < text.size() && text[p] == delimiter_) {
      p = SkipBlanks(text, p + 1);
      emptyLast_ = p >= text.size();
    }
    pos_ = p;
    Word = word;
    return true;
  }

private:
  static bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
  static size_t SkipBlanks(std::string_view Text, size_t P) {
    while (P < Text.size() && IsBlank(Text[P])) ++P;
    return P;
  }
  std::string_view QuotedWord();

  std::string_view text_;
  size_t pos_;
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
