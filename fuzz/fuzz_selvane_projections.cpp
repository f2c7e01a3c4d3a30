// The map viewer's projection file reader.
#include "FuzzSupport.h"
#include "USelvaneFiles.h"
#include "ulinalg.h"

#include <algorithm>

using namespace pardel;
using namespace pardel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TStringList lines;
  lines.SetText(std::string(AsText(Data, Size)));
  std::vector<RBubble> points;
  int line = -1;
  const bool read = ReadsOrRefuses<ECutShort, EBlockLayout, EListError, EConvertError>([&] {
    try {
      ReadProjections(lines, 0.05, points, "map.prj");
    } catch (const EFileError& e) {
      line = e.Line;
      throw;
    }
  });
  // Blank lines after the last footer hold nothing.
  int last = lines.Count() - 1;
  while (last >= 0 && std::all_of(lines[last].begin(), lines[last].end(),
                                  [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
    --last;
  // One point per data row read, a row being a line that is neither header nor footer; the
  // rows before a bad one stay, and a refusal names a line of the file (none for a file of no
  // text).
  size_t rows = 0;
  for (int i = 0; i <= last; ++i) rows += !IsBlockHeader(lines[i]) && !IsBlockFooter(lines[i]);
  FUZZ_CHECK(points.size() <= rows);
  if (!read) FUZZ_CHECK(line >= (last >= 0 ? 1 : 0) && line <= lines.Count());
  if (read) {
    FUZZ_CHECK(IsBlockFooter(lines[last])); // a file cut short is never taken
    FUZZ_CHECK(IsBlockHeader(lines[0]));    // nor one without its header
    FUZZ_CHECK(points.size() == rows);
  }
  return 0;
}
