// The map viewer's reading of an SDF file: the split into records, the data fields and their
// values per record, a last record that the file ends inside, and each record drawn as the
// viewer shows it, a refused one at a line of its own.
#include "FuzzSupport.h"
#include "USelvaneFiles.h"
#include "UnitMolDraw.h"

using namespace pardel;
using namespace pardel::fuzz;

namespace {

TMol2DVec& Drawer() {
  static TMol2DVec* drawer = [] { // one drawer for every record, as the viewer keeps one
    auto* d = new TMol2DVec;
    d->SetWidth(422);
    d->SetHeight(400);
    return d;
  }();
  return *drawer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TStringList sdf;
  sdf.SetText(std::string(AsText(Data, Size)));
  const std::vector<int32_t> starts = FindRecordStarts(sdf);
  const std::vector<std::string> names = CollectFieldNames(sdf);
  for (const std::string& name : names) {
    RFieldValues values;
    if (!ReadsOrRefuses<EListError>([&] { values = CollectFieldValues(sdf, name, starts.size()); }))
      continue;
    FUZZ_CHECK(values.RecordValue.size() == starts.size());
    for (size_t r = 1; r < starts.size(); ++r)
      FUZZ_CHECK(values.RecordValue[r].empty() || RankOf(values.Values, values.RecordValue[r]) > 0);
  }
  const int records = static_cast<int>(starts.size()) - 1;
  const int incomplete = IncompleteRecord(sdf, starts);
  FUZZ_CHECK(incomplete == 0 || incomplete == records + 1);
  for (int rec = -1; rec <= records; ++rec) {
    TStringList lines;
    if (!ReadsOrRefuses<EListError>([&] { lines = RecordLines(sdf, starts, rec); })) {
      FUZZ_CHECK(rec < 0 || rec >= records);
      continue;
    }
    FUZZ_CHECK(lines.Count() >= 1 && lines.Lines.back() == "$$$$");
    Drawer().ClearPage();
    try {
      Drawer().DrawMol(lines);
    } catch (const EMoleculeError& e) { // a refusal names a line of its record
      const int line = RecordFaultLine(starts, rec, e);
      FUZZ_CHECK(line > starts[rec] && line <= starts[rec + 1]);
    } catch (const EListError& e) {
      FUZZ_CHECK(RecordFaultLine(starts, rec, e) == starts[rec + 1]);
    }
  }
  return 0;
}
