#include "ufileerror.h"

namespace pardel {

std::string ErrorText(const std::exception& Error) {
  const auto* inFile = dynamic_cast<const EFileError*>(&Error);
  if (!inFile) return Error.what();
  std::string text = std::string(Error.what()) + "\nFile: " + inFile->File;
  if (inFile->Line > 0) text += ", line " + std::to_string(inFile->Line);
  return text;
}

} // namespace pardel
