/*
 * Builds the user-visible error texts and splits text into lines, comma-and-blank fields or
 * delimited words. TStringList loads file bytes through SplitLines and saves Text, one LF per
 * line; TWordCursor keeps a read position in a view and yields one word per Next call.
 */
#include "ustrlist.h"

#include "usysutils.h"

#include <fstream>

namespace pardel {

EFOpenError OpenFileError(const std::string& FileName) {
  return EFOpenError("Unable to open file \"" + FileName + "\"");
}

EListError ListIndexError(long long Index) {
  return EListError("List index (" + std::to_string(Index) + ") out of bounds");
}

const std::string& TStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return Lines[Index];
}

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\n' && Text[i] != '\r') continue;
    lines.push_back(Text.substr(start, i - start));
    // A CR directly followed by LF is one line end, so "a\r\nb" gives two lines, while "a\n\n"
    // gives "a" and an empty line.
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < Text.size()) lines.push_back(Text.substr(start));
  return lines;
}

std::vector<std::string_view> SplitFields(std::string_view Line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  const size_t n = Line.size();
  while (i < n && Line[i] == ' ') ++i;
  while (i < n) {
    size_t j = i;
    while (j < n && Line[j] != ',' && Line[j] != ' ') ++j;
    fields.push_back(Line.substr(i, j - i));
    while (j < n && Line[j] == ' ') ++j;
    // One comma is consumed per field, so "a,,b" gives "a", "" and "b", and "a," gives "a" and an
    // empty last field.
    if (j < n && Line[j] == ',') {
      ++j;
      while (j < n && Line[j] == ' ') ++j;
      if (j == n) fields.emplace_back(); // a trailing comma ends an empty last field
    }
    i = j;
  }
  return fields;
}

void TStringList::LoadFromFile(const std::string& FileName) {
  SetText(ReadFileBytes(FileName));
}

void TStringList::SaveToFile(const std::string& FileName) const {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw OpenFileError(FileName);
  out << Text();
  // A failed write surfaces only at the flush and raises the same open-file error.
  if (!out.flush()) throw OpenFileError(FileName);
}

std::string TStringList::Text() const {
  std::string text;
  for (const std::string& line : Lines) {
    text += line;
    text += '\n';
  }
  return text;
}

void TStringList::SetText(const std::string& Text) {
  Lines = SplitLines(Text);
}

void TStringList::SetDelimitedText(std::string_view Text, char Delimiter) {
  Lines.clear();
  TWordCursor words(Text, Delimiter);
  for (std::string_view w; words.Next(w);) Lines.emplace_back(w);
}

namespace {
bool IsBlank(char c) {
  // The cast makes bytes above 127 non-blank whatever the sign of char.
  return static_cast<unsigned char>(c) <= ' ';
}
} // namespace

TWordCursor::TWordCursor(std::string_view Text, char Delimiter)
    : text_(Text), delimiter_(Delimiter) {
  SkipBlanks();
}

void TWordCursor::SkipBlanks() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
}

std::string_view TWordCursor::QuotedWord() {
  const size_t start = ++pos_; // past the opening quote
  size_t from = start, end = text_.size();
  bool doubled = false;
  for (;;) {
    const size_t q = text_.find('"', pos_);
    if (q == std::string_view::npos) {
      pos_ = end;
      break;
    }
    // Example: the word "a""b" copies a and one quote into unquoted_, skips the second quote, then
    // stops at the closing quote and appends b, giving a"b.
    if (q + 1 < text_.size() && text_[q + 1] == '"') {
      if (!doubled) unquoted_.clear();
      doubled = true;
      unquoted_.append(text_.substr(from, q + 1 - from)); // keeps one of the two quotes
      from = pos_ = q + 2;
      continue;
    }
    end = q;
    pos_ = q + 1;
    break;
  }
  // Otherwise the word views unquoted_, which the next word with doubled quotes overwrites.
  if (!doubled) return text_.substr(start, end - start);
  unquoted_.append(text_.substr(from, end - from));
  return unquoted_;
}

bool TWordCursor::Next(std::string_view& Word) {
  if (emptyLast_) {
    emptyLast_ = false;
    Word = {};
    return true;
  }
  if (pos_ >= text_.size()) return false;
  if (text_[pos_] == '"') {
    Word = QuotedWord();
  } else {
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != delimiter_) ++pos_;
    Word = text_.substr(start, pos_ - start);
  }
  SkipBlanks();
  if (pos_ < text_.size() && text_[pos_] == delimiter_) {
    ++pos_;
    SkipBlanks();
    // Only one delimiter is consumed per word; one followed by nothing but blanks leaves a single
    // empty word for the next call.
    emptyLast_ = pos_ >= text_.size();
  }
  return true;
}

} // namespace pardel
