// The map viewer's projection file reader.
#include "FuzzSupport.h"
#include "USelvaneFiles.h"

using namespace pardel;
using namespace pardel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TStringList lines;
  lines.SetText(std::string(AsText(Data, Size)));
  std::vector<RBubble> points;
  const bool read =
      ReadsOrRefuses<EListError, EConvertError>([&] { ReadProjections(lines, 0.05, points); });
  // One point per data row read; the rows before a bad one stay.
  FUZZ_CHECK(points.size() <= static_cast<size_t>(std::max(lines.Count() - 2, 0)));
  if (read) FUZZ_CHECK(points.size() == static_cast<size_t>(std::max(lines.Count() - 2, 0)));
  return 0;
}
