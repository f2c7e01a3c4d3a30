// The steps that the run drivers share (unitprocsteps.h).
#include "unitprocsteps.h"

#include "unumtext.h"

#include <cmath>
#include <vector>

namespace pardel {

namespace {

// The result files of a run, in the order of their "deleted" lines.
const char* const ResultSuffixes[] = {"R.mat",     "R.svm",      "Prj.mat",    "WPhi.mat",
                                      "PC123.mat", "WPhi3D.mat", "Ztrain.mat", "Z3Dtrain.mat",
                                      "Ztest.mat", "Z3Dtest.mat"};

// The result files of an earlier run with this output base, in the order of their "deleted" lines.
std::vector<std::string> ResultFiles(const std::string& Base) {
  std::vector<std::string> names;
  for (const char* suffix : ResultSuffixes) names.push_back(ResultFileName(Base, suffix));
  names.push_back(Base + "Z.mat");
  names.push_back(Base + "Z3D.mat");
  return names;
}

// Every file that a run of this output base may write or delete, its model file last.
std::vector<std::string> BaseFiles(const std::string& Base) {
  std::vector<std::string> names = ResultFiles(Base);
  names.push_back(ModelFileName(Base));
  return names;
}

// A run writes a model file when it trains, that is when it has an input file.
bool WritesModel(const TRGtmOptions& Options) {
  return !Options.InputFile.empty();
}

// What of the model that its files hold is not a number, or an empty text.
std::string NotNumbers(const TGTMBase& Model) {
  if (!AllFinite(Model.W, Model.D, 0, Model.M)) return "weights";
  if (!Model.R.Empty() && !AllFinite(Model.R, Model.K, 1, Model.N)) return "responsibilities";
  if (!Model.Proj.Empty() && !AllFinite(Model.Proj, Model.N, 1, 2)) return "projections";
  const auto* classic = dynamic_cast<const TcGTM*>(&Model);
  if (!classic) return {};
  if (!std::isfinite(classic->beta)) return "beta";
  if (!AllFinite(classic->Mean, std::min(classic->Mean.High(), Model.D)) ||
      !AllFinite(classic->SD, std::min(classic->SD.High(), Model.D)))
    return "column statistics";
  if (!classic->LLn.Empty() && !AllFinite(classic->LLn, std::min(classic->LLn.High(), Model.N)))
    return "log-likelihoods of the rows";
  return {};
}

// The result files that a run of these options may write, each made before the run: its model
// file when it trains, the responsibilities and projections unless it is incremental, and
// with "Save full informations" the files of a classic map.
std::vector<std::string> WrittenFiles(const TRGtmOptions& Options) {
  const std::string& base = Options.OutputBase;
  std::vector<std::string> names;
  if (WritesModel(Options)) names.push_back(ModelFileName(base));
  if (Options.GtmType == INCREMENTAL) return names;
  names.push_back(ResultFileName(base, "R.svm"));
  if (Options.WriteRMatrix) names.push_back(ResultFileName(base, "R.mat"));
  if (Options.UseModel) names.push_back(ResultFileName(base, "Prj.mat"));
  if (!Options.SaveInfo || Options.GtmType == MULTINOMIAL) return names;
  for (const char* suffix : {"WPhi.mat", "PC123.mat", "WPhi3D.mat"})
    names.push_back(ResultFileName(base, suffix));
  names.push_back(base + "Z.mat");
  names.push_back(base + "Z3D.mat");
  return names;
}

// The one warning of the entries whose index is below 1 or repeated in their line, saying
// which rule the reader applied to a repeated index. A repeated entry counts as the fault, and
// by KeepLast its value is the one kept, so the warning does not call the faults ignored.
std::string IndexFaultsLine(const std::string& FileName, const TLineTally& Faults,
                            ERepeatedIndex Rule) {
  const bool one = Faults.Count == 1;
  const std::string what = "WARNING: " + std::to_string(Faults.Count) +
                           (one ? " entry of " : " entries of ") + FileName +
                           (one ? " has an index below 1 or repeated in its line"
                                : " have an index below 1 or repeated in their line");
  const std::string first = " (first at line " + std::to_string(Faults.FirstLine) + ")";
  const char* repeated = Rule == ERepeatedIndex::KeepLast
                             ? "a repeated index keeps the value of its last entry"
                             : "a repeated index counts each of its values";
  return what + first + "; an index below 1 is ignored, " + repeated;
}

} // namespace

TRun::TRun(const TRGtmOptions& Options, TRunLog& Log)
    : Options_(Options),
      Results_(Options.OutputBase, ResultFiles(Options.OutputBase), WrittenFiles(Options),
               WritesModel(Options) ? ModelFileName(Options.OutputBase) : "",
               {BaseFiles, ModelFileName}, Log) {}

TResultPlace TRun::Place() {
  return [this](const std::string& FileName) -> TByteSink& { return Results_.File(FileName); };
}

void TRun::WriteModel(const TGTMBase& Model, double LL) {
  RequireNumbers(Model, LL, "training");
  TGTMXML().WriteGTMModel(Model, Results_.File(ModelFileName(Options_.OutputBase)));
}

void TRun::WriteResults(const TGTMBase& Model, double LL, const char* Step) {
  RequireNumbers(Model, LL, Step);
  WriteGTMMat(Model, Options_.OutputBase, Options_.SaveInfo, Options_.WriteRMatrix, Place(), Step);
}

void TRun::OutOfMemory() const {
  if (K_ > 0) throw NotEnoughMemory(K_, M_, Bytes_);
  throw EGTMError("ERROR: not enough memory for the run");
}

void RequireNumbers(const TGTMBase& Model, double LL, const char* Step) {
  std::string what = std::isfinite(LL) ? NotNumbers(Model) : "log-likelihood " + FloatToShort(LL);
  if (!what.empty())
    throw EGTMError(std::string("ERROR: the ") + Step + " gives values that are not numbers (" +
                    what + ")");
}

void CheckRegularization(double Regularization) {
  if (Regularization < 0 && Regularization != -1.0)
    throw EGTMError("ERROR: invalid setup. The regularization coefficient (" +
                    FloatToShort(Regularization) + ") must be 0 or more (-1 for the default).");
}

void SetUpClassicTraining(TRun& Run, TcGTM& Model, const TRGtmOptions& Options) {
  const int K = Options.SampleCount, M = Options.TraitCount;
  CheckRegularization(Options.Regularization);
  Run.SetUp(K, M, ClassicMapBytes(K, M, Model.D, Model.N, true),
            [&] { Model.Init1(K, M, Options.RbfWidth, Options.Regularization); });
}

void SetUpClassicProjection(TRun& Run, TcGTM& Model, int Count) {
  Run.SetUp(Model.K, Model.M, ClassicMapBytes(Model.K, Model.M, Model.D, Count, false),
            [&] { Model.Init(Count); });
}

void CheckClassicOutputs(const TcGTM& Model, bool WritesModel, bool SaveInfo) {
  if (WritesModel) CheckClassicStatistics(Model);
  if (SaveInfo) CheckPrincipalAxes(Model.PC123, Model.D);
}

std::string ModelFileName(const std::string& OutputBase) {
  return ResultFileName(OutputBase, ".xml");
}

std::runtime_error NoRowsToProject(const std::string& FileName) {
  if (!FileName.empty())
    return std::runtime_error("ERROR: no data to project. The file " + FileName +
                              " holds no line.");
  return std::runtime_error(
      "ERROR: no data to project. Choose an input file (SVM format) with at least one line.");
}

void RequireRowsToProject(const TRGtmOptions& Options) {
  if (Options.UseModel && Options.InputFile.empty() && Options.ProjectFile.empty())
    throw NoRowsToProject({});
}

bool HasLine(const std::string& FileName) {
  bool has = false;
  ReadingFile(FileName, [&] { has = !TTextReader(FileName).Eof(); });
  return has;
}

void WarnDescriptorCount(const TGTMFull& Model, int RowCount, TRunLog& Log) {
  if (RowCount > 0) WarnDescriptorCount(Model.RowsD, Model.RowsBeyondLine, Model.D, Log);
}

void WarnDescriptorCount(int RowsD, int BeyondLine, int D, TRunLog& Log) {
  if (RowsD == D) return;
  const std::string first =
      BeyondLine > 0 ? " (first at line " + std::to_string(BeyondLine) + ")" : "";
  LogShown(Log, "WARNING: the data to project have " + std::to_string(RowsD) +
                    " descriptors, the model has " + std::to_string(D) +
                    ". Descriptors beyond the model's are ignored" + first +
                    ", missing ones read as 0.");
}

void WarnLineFaults(const std::string& FileName, const TTextReader& Reader, TRunLog& Log) {
  if (const int n = Reader.NotNumbers(); n > 0)
    LogShown(Log, NotNumbersLine(FileName, n, Reader.FirstNotNumberLine()));
  if (const TLineTally& faults = Reader.IndexFaults; faults.Count > 0)
    LogShown(Log, IndexFaultsLine(FileName, faults, Reader.IndexRule));
}

void WarnBeyondModel(const TTextReader& Reader, int D, TRunLog& Log) {
  const TLineTally& beyond = Reader.BeyondModel;
  if (beyond.Count == 0) return;
  const bool one = beyond.Count == 1;
  LogShown(Log,
           "WARNING: " + std::to_string(beyond.Count) + (one ? " value of " : " values of ") +
               Reader.Place().File() + (one ? " is for a descriptor" : " are for descriptors") +
               " beyond the model's D (" + std::to_string(D) + ") and " + (one ? "was" : "were") +
               " ignored (first at line " + std::to_string(beyond.FirstLine) + ")");
}

TIterationLine::TIterationLine(const TMatrix& W, int D, int M)
    : W_(W), D_(D), M_(M), ndiv_(static_cast<double>(D) * M) {
  DimMatrix(Wold_, D, M);
}

double TIterationLine::LargestWeightChange() const {
  double DW = 0;
  for (int d = 1; d <= D_; ++d)
    for (int m = 1; m <= M_; ++m) {
      const double change = std::abs(Wold_[d][m] - W_[d][m]);
      if (change > DW) DW = change;
    }
  return DW;
}

void TIterationLine::KeepWeights() {
  for (int d = 1; d <= D_; ++d)
    for (int m = 1; m <= M_; ++m) Wold_[d][m] = W_[d][m];
}

std::string TIterationLine::Line(int i, double LL, double LLold, EStopRule Rule,
                                 double ConvPrecision, bool& Converged) {
  std::string line = "Iter.: " + std::to_string(i) + " LLmap=" + FloatToFixed5(LL) + " ";
  Converged = false;
  if (i > 1) {
    const double dLL = LL - LLold;
    const double DW = LargestWeightChange();
    line += "DLLmap=" + FloatToFixed5(dLL) +
            " %DLLmap=" + FloatToFixed5(std::abs(dLL * 100 / LLold)) + " DW=" + FloatToFixed5(DW) +
            " %DW=" + FloatToFixed5(DW / ndiv_ * 100);
    Converged = Rule == EStopRule::LogLikelihood ? dLL < ConvPrecision : DW / ndiv_ < ConvPrecision;
  }
  KeepWeights();
  return line;
}

} // namespace pardel
