// The dense model's SVM readers on a whole file: the training reader on every line, which finds
// the D of the sparse reader whenever both read the file, then the same file read as rows to
// project on what was trained; and, as a run with a number of training lines does, the first
// lines trained and the rest projected from the same reader.
#include "FuzzSupport.h"
#include "UGTMFull.h"
#include "UGTMSparse.h"
#include "ustrlist.h"

using namespace pardel;
using namespace pardel::fuzz;

namespace {

template <class Read> bool Reads(Read read) {
  return ReadsOrRefuses<EListError, EConvertError, EGTMError>(read);
}

void CheckShape(const TMatrix& X, int Rows, int Cols) {
  FUZZ_CHECK(X.High() == Rows && X.ColHigh() == Cols);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = ScratchFile("data.svm", AsText(Data, Size));
  const int preprocess = static_cast<int>(Size % 5);

  TGTMFull model;
  model.Preprocess = preprocess;
  if (!Reads([&] {
        TTextReader reader(file);
        model.ReadMols(reader, -1);
      }))
    return 0;
  CheckShape(model.Data, model.N, model.D);
  CheckShape(model.Z, model.N, model.D);
  FUZZ_CHECK(model.Mean.High() == model.D && model.SD.High() == model.D);
  TGTMSparse sparse;
  if (Reads([&] { sparse.ReadMols(file, 0, -1); })) FUZZ_CHECK(sparse.D == model.D);

  // The same lines read as rows to project: the same rows, and without pre-processing the
  // values as read.
  TMatrix rows;
  int n = -1;
  FUZZ_CHECK(Reads([&] { model.ReadMols(file, rows, n, 0, -1); }));
  FUZZ_CHECK(n == model.N);
  CheckShape(rows, n, model.D);
  if (preprocess == 0)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= model.D; ++j)
        FUZZ_CHECK(rows[i][j] == model.Data[i][j] && model.Z[i][j] == model.Data[i][j]);

  // Two training lines, the rest projected: every line is read once. Those two lines alone
  // may have no descriptor, which the training reader refuses.
  TGTMFull first;
  first.Preprocess = preprocess;
  TMatrix rest;
  int m = -1;
  const bool split = Reads([&] {
    TTextReader reader(file);
    first.ReadMols(reader, 2);
    first.ReadMols(reader, rest, m, -1);
  });
  FUZZ_CHECK(split ? first.N == std::min(model.N, 2) && first.N + m == model.N : first.D == 0);
  return 0;
}
