// The model file readers: into a dense model, into a sparse model and into run options.
#include "FuzzSupport.h"
#include "UGTMXML.h"

using namespace pardel;
using namespace pardel::fuzz;

namespace {

template <class Read> bool Reads(Read read) {
  return ReadsOrRefuses<EXMLError, EInvalidCast, EConvertError, EListError, EGTMError>(read);
}

// A lattice read has one row per point, each of two coordinates.
void CheckLattice(const TMatrix& L, int Points) {
  FUZZ_CHECK(L.Empty() || (L.High() == Points && L.ColHigh() == 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = ScratchFile("model.xml", AsText(Data, Size));
  TGTMFull dense;
  if (Reads([&] { TGTMXML().ReadGTMModel(dense, file); })) {
    CheckLattice(dense.MatX, dense.K);
    CheckLattice(dense.MatM, dense.M);
  }
  TGTMSparse sparse;
  if (Reads([&] { TGTMXML().ReadGTMModel(sparse, file); })) {
    CheckLattice(sparse.MatX, sparse.K);
    CheckLattice(sparse.MatM, sparse.M);
  }
  TRGtmOptions options;
  Reads([&] { TGTMXML().ReadGTMModel(options, file); });
  return 0;
}
