// The sparse model's SVM readers on a whole file: the training reader on every line, then the
// same file read as rows to project on what was trained, which must give the same cells.
#include "FuzzSupport.h"
#include "UGTMSparse.h"
#include "ustrlist.h"

using namespace pardel;
using namespace pardel::fuzz;

namespace {

template <class Read> bool Reads(Read read) {
  return ReadsOrRefuses<EListError, EConvertError, EGTMError>(read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = ScratchFile("data.svm", AsText(Data, Size));
  TGTMSparse model;
  if (!Reads([&] { model.ReadMols(file, 0, -1); })) return 0;
  FUZZ_CHECK(model.D == model.S.MaxCol && model.S.MaxRow <= model.N);
  for (const TRecMatrix& c : model.S)
    FUZZ_CHECK(c.Row >= 1 && c.Row <= model.N && c.Col >= 1 && c.Col <= model.D);

  TSMatrix rows;
  int n = 0;
  FUZZ_CHECK(Reads([&] { model.ReadMols(file, rows, n, 0, -1); }));
  FUZZ_CHECK(n == rows.MaxRow && rows.Count() == model.S.Count());
  for (int i = 0; i < rows.Count(); ++i) {
    const TRecMatrix &a = *rows.Items(i), &b = *model.S.Items(i);
    FUZZ_CHECK(a.Row == b.Row && a.Col == b.Col && a.Value == b.Value);
  }
  return 0;
}
