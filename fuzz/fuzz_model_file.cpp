// The model file readers: into a dense model, into a sparse model and into run options, and
// after a model read what the map builder runs next: the projection set-up (lattices and basis
// built from the sizes read) and the projection of one short row.
#include "FuzzSupport.h"
#include "UGTMMN.h"
#include "UGTMXML.h"
#include "UcGTM.h"

#include <cstdint>
#include <initializer_list>

using namespace pardel;
using namespace pardel::fuzz;

namespace {

template <class Read> bool Reads(Read read) {
  return ReadsOrRefuses<EXMLError, EInvalidCast, EConvertError, EListError, EGTMError>(read);
}

// A read of the model file: every refusal names its line, and a read model's warning is one
// line.
template <class TModel> bool ReadsFile(TGTMXML& Reader, TModel& Model, const std::string& File) {
  const bool read = Reads([&] {
    try {
      Reader.ReadGTMModel(Model, File);
    } catch (const EFileError& e) {
      FUZZ_CHECK(e.Line > 0);
      throw;
    }
  });
  const std::string warning = Reader.NotNumbersWarning();
  FUZZ_CHECK(warning.empty() ||
             (warning.rfind("WARNING: ", 0) == 0 && warning.find('\n') == std::string::npos));
  return read;
}

// A lattice read has one row per point, each of two coordinates.
void CheckLattice(const TMatrix& L, int Points) {
  FUZZ_CHECK(L.Empty() || (L.High() == Points && L.ColHigh() == 2));
}

// Sizes within the limits can still ask for gigabytes (K x M, K x D, D x M): the set-up runs
// only on maps small enough to be built many times a second.
bool SmallMap(const TGTMBase& Model) {
  constexpr int64_t Budget = int64_t{1} << 20;
  const int64_t K = Model.K, M = Model.M, D = Model.D;
  for (int64_t cells : {K * M, K * D, D * M, M * M})
    if (cells > Budget) return false;
  return true;
}

// One short row to project: the first descriptor set, the others 0.
void ProjectRow(TcGTM& Model) {
  TMatrix row;
  DimMatrix(row, 1, Model.D);
  row[1][1] = 0.5;
  Model.Project(row, 1);
  Model.LogLikelyhood();
}

void ProjectRow(TuGTMMN& Model) {
  TSMatrix row;
  row.AddElement(1, 1, 2);
  Model.Project(row, 1);
  Model.LogLikelyhood();
}

// The projection set-up of a loaded model for one row, as the map builder's drivers run it,
// then the projection of that row: a model that passes the set-up must project.
template <class TModel> void SetUpProjection(TModel& Model) {
  Model.ModelLoaded = true;
  if (!SmallMap(Model)) return;
  if (!Reads([&] { Model.Init(1); })) return;
  FUZZ_CHECK(Model.MatX.High() == Model.K && Model.MatM.High() == Model.M);
  FUZZ_CHECK(Model.Phi.High() == Model.K && Model.Phi.ColHigh() == Model.M);
  if (Reads([&] { ProjectRow(Model); }))
    FUZZ_CHECK(Model.Proj.High() == 1 && Model.Proj.ColHigh() == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = ScratchFile("model.xml", AsText(Data, Size));
  TGTMXML reader;
  TcGTM dense;
  if (ReadsFile(reader, dense, file)) {
    CheckLattice(dense.MatX, dense.K);
    CheckLattice(dense.MatM, dense.M);
    SetUpProjection(dense);
  }
  TuGTMMN sparse;
  if (ReadsFile(reader, sparse, file)) {
    CheckLattice(sparse.MatX, sparse.K);
    CheckLattice(sparse.MatM, sparse.M);
    SetUpProjection(sparse);
  }
  TRGtmOptions options;
  ReadsFile(reader, options, file);
  return 0;
}
