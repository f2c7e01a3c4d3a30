// The SVM line reader in both forms. The whole input is read as one line (its line ends are
// separators there), then as a file, line by line: the file form must agree with the text form
// on every line it reads, and a written line must read back with the same indices. Taking out
// the entries that name no descriptor leaves each index of 1 or more once with its last value
// (KeepLast), or every entry of 1 or more in line order (CountEach), and both rules count the
// same entries.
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

// After DropIndexFaults by KeepLast every index is 1 or more and named once, each with the last
// value the line gave it; by CountEach the entries of index 1 or more stay, in line order.
void CheckIndexFaultsDropped(const LRDsc& Line) {
  const std::unique_ptr<LRDsc> v = Line.Duplicate();
  const int faults = DropIndexFaults(*v, ERepeatedIndex::KeepLast);
  FUZZ_CHECK(faults >= 0 && v->Count() == Line.Count() - faults);
  for (int k = 0; k < v->Count(); ++k) {
    const RDsc& e = *v->Items(k);
    FUZZ_CHECK(e.Idx >= 1);
    for (int j = 0; j < k; ++j) FUZZ_CHECK(v->Items(j)->Idx != e.Idx);
    const RDsc* last = nullptr;
    for (const RDsc& r : Line)
      if (r.Idx == e.Idx) last = &r;
    FUZZ_CHECK(last && SameDouble(last->Val, e.Val));
  }
  const std::unique_ptr<LRDsc> each = Line.Duplicate();
  FUZZ_CHECK(DropIndexFaults(*each, ERepeatedIndex::CountEach) == faults);
  int k = 0;
  for (const RDsc& r : Line) {
    if (r.Idx < 1) continue;
    FUZZ_CHECK(k < each->Count() && each->Items(k)->Idx == r.Idx &&
               SameDouble(each->Items(k)->Val, r.Val));
    ++k;
  }
  FUZZ_CHECK(k == each->Count());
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
    if (lenient && lenient->Count() <= 1000) CheckIndexFaultsDropped(*lenient);
  }
  return 0;
}
