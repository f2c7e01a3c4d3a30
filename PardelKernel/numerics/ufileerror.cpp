#include "ufileerror.h"

namespace pardel {

std::string ErrorText(const std::exception& Error) {
  const auto* inFile = dynamic_cast<const EFileError*>(&Error);
  return inFile ? std::string(Error.what()) + "\nFile: " + inFile->File : Error.what();
}

} // namespace pardel
