#include "ustrlist.h"

#include <fstream>
#include <sstream>

namespace pardel {

EFOpenError OpenFileError(const std::string& FileName) {
  return EFOpenError("Unable to open file \"" + FileName + "\"");
}

const std::string& TStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index (" + std::to_string(Index) + ") out of bounds");
  return Lines[Index];
}

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\n' && Text[i] != '\r') continue;
    lines.push_back(Text.substr(start, i - start));
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < Text.size()) lines.push_back(Text.substr(start));
  return lines;
}

void TStringList::LoadFromFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw OpenFileError(FileName);
  std::ostringstream all;
  all << in.rdbuf();
  SetText(all.str());
}

void TStringList::SaveToFile(const std::string& FileName) const {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw OpenFileError(FileName);
  out << Text();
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

} // namespace pardel
