// The SVM line reader in both forms. The whole input is read as one line (its line ends are
// separators there), then as a file, line by line: the file form must agree with the text form
// on every line it reads, and a written line must read back with the same indices.
#include "FuzzSupport.h"
#include "ioSVM.h"
#include "ustrlist.h"

#include <sstream>

using namespace pardel;
using namespace pardel::fuzz;

namespace {

bool SameDouble(double a, double b) {
  return a == b || (a != a && b != b);
}

void CheckSame(const LRDsc& a, const LRDsc& b) {
  FUZZ_CHECK(SameDouble(a.Label, b.Label));
  FUZZ_CHECK(a.Count() == b.Count());
  for (int k = 0; k < a.Count(); ++k) {
    FUZZ_CHECK(a.Items(k)->Idx == b.Items(k)->Idx);
    FUZZ_CHECK(SameDouble(a.Items(k)->Val, b.Items(k)->Val));
    FUZZ_CHECK(a.Items(k)->Nme == b.Items(k)->Nme);
  }
}

void CheckWrittenLine(const LRDsc& v) {
  const std::unique_ptr<LRDsc> back = ReadLnSVM(WriteLnSVM(v));
  FUZZ_CHECK(back->Count() == v.Count());
  for (int k = 0; k < v.Count(); ++k) FUZZ_CHECK(back->Items(k)->Idx == v.Items(k)->Idx);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(AsText(Data, Size));
  ReadsOrRefuses<EListError, EConvertError>([&] { CheckWrittenLine(*ReadLnSVM(text)); });

  std::istringstream file(text);
  for (const std::string& line : SplitLines(text)) {
    std::unique_ptr<LRDsc> strict, lenient;
    ReadsOrRefuses<EListError, EConvertError>([&] { strict = ReadLnSVM(file); });
    ReadsOrRefuses<EListError, EConvertError>([&] { lenient = ReadLnSVM(line); });
    // Strict values refuse more lines, never fewer, and read the others alike.
    FUZZ_CHECK(lenient || !strict);
    if (strict) CheckSame(*strict, *lenient);
  }
  return 0;
}
