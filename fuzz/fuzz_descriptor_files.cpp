// The descriptor data-set readers on a header file and a data file (the two parts of the
// input): the SMF version 1 and 2 and SVM readers, with the header as a file and as lines.
#include "FuzzSupport.h"
#include "Pardel_descriptor.h"

using namespace pardel;
using namespace pardel::fuzz;

namespace {

template <class Read> void ReadInto(Read read) {
  LRSMFv2 set;
  ReadsOrRefuses<EDscError, EListError, EConvertError>([&] { read(set); });
  // What was appended before an error stays readable.
  size_t names = 0;
  for (int i = 0; i < set.Count(); ++i)
    for (const RDsc& e : set.Items(i)) names += e.Nme.size();
  FUZZ_CHECK(set.GetSizeMax(true) >= 0 && names < (size_t{1} << 40));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::vector<std::string> parts = SplitParts(AsText(Data, Size), 2);
  const std::string hdrFile = ScratchFile("data.hdr", parts[0]);
  const std::string dataFile = ScratchFile("data.txt", parts[1]);
  TStringList header;
  header.SetText(parts[0]);

  ReadInto([&](LRSMFv2& s) { s.ReadSMFV1(dataFile, hdrFile); });
  ReadInto([&](LRSMFv2& s) { s.ReadSMFV2(dataFile, hdrFile); });
  ReadInto([&](LRSMFv2& s) { s.ReadSVM(dataFile, hdrFile); });
  ReadInto([&](LRSMFv2& s) { s.ReadSMFV1SL(dataFile, header); });
  ReadInto([&](LRSMFv2& s) { s.ReadSMFV2SL(dataFile, header); });
  ReadInto([&](LRSMFv2& s) { s.ReadSVMSL(dataFile, header); });
  return 0;
}
