// The map builder's own SVM row reader into a sparse matrix and a label vector, on the whole
// file and on a range of its lines.
#include "FuzzSupport.h"
#include "unitproc.h"
#include "ustrlist.h"

using namespace pardel;
using namespace pardel::fuzz;

namespace {

// One label per line read, every cell on one of those rows.
void CheckRows(const TSMatrix& Rows, const TVector& Labels) {
  const int lines = Labels.High();
  FUZZ_CHECK(lines >= 1 && Rows.MaxRow <= lines);
  for (const TRecMatrix& c : Rows) FUZZ_CHECK(c.Row >= 1 && c.Row <= lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = ScratchFile("rows.svm", AsText(Data, Size));
  const int ranges[2][2] = {{0, -1}, {1, 3}}; // every line; lines 1 and 2 counted from 0
  for (const auto& range : ranges) {
    TSMatrix rows;
    TVector labels;
    if (ReadsOrRefuses<EListError, EConvertError, EGTMError>(
            [&] { ReadMols(file, rows, labels, range[0], range[1]); }))
      CheckRows(rows, labels);
  }
  return 0;
}
