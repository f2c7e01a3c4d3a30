// The map viewer's responsibility file reader and what it draws from it. The first line of the
// input is the model's number of nodes K, the rest the file; the latent grid has K rows when a
// matrix holds them, as the viewer sizes it from the model.
#include "FuzzSupport.h"
#include "UGTMBase.h"
#include "USelvaneFiles.h"
#include "USelvaneView.h"

using namespace pardel;
using namespace pardel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view text = AsText(Data, Size);
  const size_t eol = text.find('\n');
  int32_t K = 0;
  if (eol == std::string_view::npos || !TryStrToInt(text.substr(0, eol), K)) return 0;
  TStringList lines;
  lines.SetText(std::string(text.substr(eol + 1)));

  TMatrix grid;
  DimMatrix(grid, K, 2);
  for (int k = 1; k <= grid.High(); ++k) grid[k][1] = grid[k][2] = k;
  TMatrix resp;
  TVector sums;
  int line = 0;
  const auto read = [&] {
    try {
      ReadResponsibilities(lines, K, resp, sums, "mapR.svm");
    } catch (const EFileError& e) {
      line = e.Line;
      throw;
    }
  };
  if (lines.Count() > MaxBound) { // more rows than a matrix holds: refused, nothing stored
    FUZZ_CHECK(!ReadsOrRefuses<EGTMError>(read));
    FUZZ_CHECK(resp.Empty() && sums.Empty() && line == 0);
    return 0;
  }
  if (!ReadsOrRefuses<ENodeError, EResponsibilityLine, EListError, EConvertError>(read)) {
    FUZZ_CHECK(line >= 1 && line <= lines.Count()); // a refusal names the line at fault
    return 0;
  }
  ScaleNodeSums(sums);
  for (int k = 1; k <= sums.High(); ++k) FUZZ_CHECK(!(sums[k] < 0) && !(sums[k] > 1));
  const double radius = SampleRadius(K);
  ResponsibilityBubbles(grid, sums, radius);
  for (int rec = -1; rec <= lines.Count(); ++rec) NodeBubbles(resp, grid, rec, radius, clBlack);
  return 0;
}
