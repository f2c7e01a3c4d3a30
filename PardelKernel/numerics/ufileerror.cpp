#include "ufileerror.h"

#include <string_view>

namespace pardel {

namespace {

// Whether Text names FileName as a whole: quoted, in parentheses, between blanks or at an end,
// so that a short name is not found inside another word. An empty name has nothing to add.
bool NamesFile(std::string_view Text, std::string_view FileName) {
  if (FileName.empty()) return true;
  const std::string_view before = " \"(", after = " \")";
  for (size_t at = Text.find(FileName); at != Text.npos; at = Text.find(FileName, at + 1)) {
    const size_t end = at + FileName.size();
    if ((at == 0 || before.find(Text[at - 1]) != before.npos) &&
        (end == Text.size() || after.find(Text[end]) != after.npos))
      return true;
  }
  return false;
}

} // namespace

void ThrowInFile(const std::string& FileName, int LineNo, const std::string& Cause) {
  try {
    throw;
  } catch (const EFileError&) {
    throw;
  } catch (const std::exception& e) {
    std::throw_with_nested(EFileError(e.what(), FileName, LineNo, Cause));
  }
}

std::string ErrorText(const std::exception& Error) {
  std::string text = Error.what();
  const auto* inFile = dynamic_cast<const EFileError*>(&Error);
  if (!inFile) return text;
  if (!inFile->Cause.empty()) text += "\n" + inFile->Cause;
  // Where the line is known it is always said in one form, the file's name with it, even when
  // the first line names the file already.
  if (inFile->Line > 0)
    text += "\nFile: " + inFile->File + ", line " + std::to_string(inFile->Line);
  else if (!NamesFile(Error.what(), inFile->File))
    text += "\nFile: " + inFile->File;
  return text;
}

} // namespace pardel
