// String lists and the run-time error texts that callers quote.
#pragma once

#include <stdexcept>
#include <string>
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

// "Unable to open file "<name>"".
EFOpenError OpenFileError(const std::string& FileName);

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
};

// Splits a text into lines at LF, CR or CR LF; a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& Text);

} // namespace pardel
