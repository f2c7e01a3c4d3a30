#include "unitproc.h"

#include "UGTMXML.h"
#include "ufileerror.h"
#include "ulinalg.h"
#include "unitprocsteps.h"
#include "unumtext.h"
#include "usysutils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pardel {

namespace {

// The result files of a run, in the order in which the clean-up looks for them.
const char* const ResultSuffixes[] = {"R.mat",     "R.svm",      "Prj.mat",    "WPhi.mat",
                                      "PC123.mat", "WPhi3D.mat", "Ztrain.mat", "Z3Dtrain.mat",
                                      "Ztest.mat", "Z3Dtest.mat"};

// The result files of an earlier run with this output base, in the order of the clean-up.
std::vector<std::string> ResultFiles(const std::string& Base) {
  std::vector<std::string> names;
  for (const char* suffix : ResultSuffixes) names.push_back(ResultFileName(Base, suffix));
  names.push_back(Base + "Z.mat");
  names.push_back(Base + "Z3D.mat");
  return names;
}

// The model's pre-processed rows, and the same rows on the first three principal axes.
void AppendZFiles(const TcGTM& Model, const std::string& Base, const TResultPlace& Place) {
  TStringList SL;
  PrintMat(Model.Z, "Z", 1, Model.N, 1, Model.D, SL);
  AppendLinesToFile(Place(Base + "Z.mat"), SL);
  SL.Clear();
  const TMatrix Z3D = PrincipalCoordinates(Model.Z, Model.N, Model.D, Model.PC123);
  PrintMat(Z3D, "Z3D", 1, Model.N, 1, 3, SL);
  AppendLinesToFile(Place(Base + "Z3D.mat"), SL);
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

void LogReminder(const TcGTM& Model, TRunLog& Log) {
  Log.Add("******************Reminder******************");
  Log.Add("Width of rbf: " + FloatToShort(Model.sigma));
  Log.Add("Regularization coefficient: " + FloatToShort(Model.alpha));
  Log.Add(std::string(44, '*'));
  Log.ProcessEvents();
}

// The EM training of a map set up by SetUpClassicTraining, then its model file.
void TrainClassic(TRun& Run, TcGTM& Model, const TRGtmOptions& Options, TRunLog& Log) {
  LogReminder(Model, Log);
  LogShown(Log, "Number of training instances: " + std::to_string(Model.N));
  Model.Expectation();
  LogShown(Log, "First LLt=" + FloatToShort(Model.LogLikelyhood()));
  TIterationLine lines(Model.W, Model.D, Model.M);
  Run.WriteModel(Model,
                 RunEMLoop(Options, Log, lines, EStopRule::LogLikelihood, EMIteration(Model)));
}

} // namespace

TRun::TRun(const TRGtmOptions& Options)
    : Options_(Options), Results_(ResultFiles(Options.OutputBase),
                                  WritesModel(Options) ? ModelFileName(Options.OutputBase) : "") {}

TResultPlace TRun::Place() {
  return [this](const std::string& FileName) { return Results_.File(FileName); };
}

void TRun::WriteModel(const TGTMBase& Model, double LL) {
  RequireNumbers(Model, LL, "training");
  TGTMXML().WriteGTMModel(Model, Results_.File(ModelFileName(Options_.OutputBase)));
}

void TRun::WriteResults(const TGTMBase& Model, double LL, const char* Step) {
  RequireNumbers(Model, LL, Step);
  WriteGTMMat(Model, Options_.OutputBase, Options_.SaveInfo, Options_.WriteRMatrix, Place());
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

std::runtime_error NoRowsToProject() {
  return std::runtime_error(
      "ERROR: no data to project. Choose an input file (SVM format) with at least one line.");
}

void RequireRowsToProject(const TRGtmOptions& Options) {
  if (Options.UseModel && Options.InputFile.empty() && Options.ProjectFile.empty())
    throw NoRowsToProject();
}

bool HasLine(const std::string& FileName) {
  bool has = false;
  ReadingFile(FileName, [&] { has = !TTextReader(FileName).Eof(); });
  return has;
}

bool WarnDescriptorCount(const TGTMFull& Model, int RowCount, TRunLog& Log) {
  if (RowCount <= 0 || Model.RowsD == Model.D) return false;
  LogShown(Log, "WARNING: the data to project have " + std::to_string(Model.RowsD) +
                    " descriptors, the model has " + std::to_string(Model.D) +
                    ". Descriptors beyond the model's are ignored, missing ones read as 0.");
  return true;
}

void WarnNotNumbers(const std::string& FileName, const TTextReader& Reader, TRunLog& Log) {
  const int n = Reader.NotNumbers();
  if (n == 0) return;
  LogShown(Log, "WARNING: " + std::to_string(n) + (n == 1 ? " value of " : " values of ") +
                    FileName + (n == 1 ? " is not a number and was" : " are not numbers and were") +
                    " read as 0 (first at line " + std::to_string(Reader.FirstNotNumberLine()) +
                    ")");
}

void FileCleanUp(const std::string& Base, TRunLog& Log) {
  for (const std::string& name : ResultFiles(Base)) {
    if (!FileExists(name)) continue;
    if (std::remove(name.c_str()) != 0)
      throw EInOutError("ERROR: cannot delete the result file \"" + name +
                        "\": " + std::strerror(errno));
    LogShown(Log, "WARNING: File " + name + " is deleted");
  }
}

void ReadGTMModel(TRGtmOptions& Options, const std::string& FileName, TRunLog& Log) {
  ReadingFile(FileName, [&] { TGTMXML().ReadGTMModel(Options, FileName); });
  Options.WriteOptions(Log);
}

void ReadGTMModel(TGTMBase& Model, const std::string& FileName, bool Loaded, TRunLog& Log) {
  TGTMXML reader;
  if (auto* dense = dynamic_cast<TGTMFull*>(&Model))
    ReadingFile(FileName, [&] { reader.ReadGTMModel(*dense, FileName); });
  else if (auto* sparse = dynamic_cast<TGTMSparse*>(&Model))
    ReadingFile(FileName, [&] { reader.ReadGTMModel(*sparse, FileName); });
  else
    throw std::runtime_error(
        "ERROR: requested GTM is neither sparse of full. Reading the XML is not possible.");
  if (const std::string warning = reader.NotNumbersWarning(); !warning.empty())
    LogShown(Log, warning);
  Model.ModelLoaded = Loaded;
}

void SetGTMMols(TGTMFull& Model, TMatrix& Rows, int& RowCount, const std::string& InputFile,
                const std::string& ProjectFile, int TrainLines, bool UseModel, int Preprocess,
                TRunLog& Log) {
  RowCount = 0;
  if (Model.Preprocess == 1) Model.Preprocess = Preprocess;
  ReadRunRows(Model, Rows, RowCount, InputFile, ProjectFile, TrainLines, UseModel, Log);
}

double ProjectData(TcGTM& Model, int RowCount, double& LL, const TMatrix& Rows, bool SaveInfo,
                   bool Project, const std::string& Base, const TResultPlace& Place) {
  if (Project && RowCount > 0) {
    Model.Project(Rows, RowCount);
    LL = Model.LogLikelyhood();
    if (SaveInfo) AppendZFiles(Model, Base, Place);
  } else if (Project) {
    Model.Project();
    LL = Model.LogLikelyhood();
  } else if (SaveInfo && Model.N > 0 && !Model.Z.Empty()) {
    AppendZFiles(Model, Base, Place);
  }
  return LL;
}

void DoClassicGTM(const TRGtmOptions& Options, TRunLog& Log) {
  Running(Options, Log, [&](TRun& Run) {
    RequireRowsToProject(Options);
    TcGTM Model;
    TMatrix Rows;
    int RowCount = 0;
    if (!Options.ModelFile.empty()) ReadGTMModel(Model, Options.ModelFile, true, Log);
    SetGTMMols(Model, Rows, RowCount, Options.InputFile, Options.ProjectFile, Options.TrainLines,
               Options.UseModel, Options.Preprocess, Log);
    const bool training = !Options.InputFile.empty();
    if (!training && Options.UseModel && RowCount <= 0) throw NoRowsToProject();
    if (training)
      SetUpClassicTraining(Run, Model, Options);
    else
      SetUpClassicProjection(Run, Model, RowCount);
    CheckClassicOutputs(Model, training, Options.SaveInfo);
    if (training) TrainClassic(Run, Model, Options, Log);
    double LL = 0;
    if (Options.UseModel) {
      WarnDescriptorCount(Model, RowCount, Log);
      LL = ProjectData(Model, RowCount, LL, Rows, Options.SaveInfo, true, Options.OutputBase,
                       Run.Place());
      LogShown(Log, "Likelyhood of projected data: " + FloatToGeneral(LL, 8));
    }
    Run.WriteResults(Model, LL, Options.UseModel ? "projection" : "training");
  });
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

void SetTrainDefaults(TRGtmOptions& Options) {
  if (Options.SampleCount > 0) {
    if (Options.RbfWidth == -1) Options.RbfWidth = 5.64 / std::sqrt(Options.SampleCount);
  } else {
    if (Options.RbfWidth == -1) Options.RbfWidth = 2 * std::sqrt(4.0 / Options.TraitCount);
    // 25 M held within 32 bits; counts that large are refused with the options block.
    Options.SampleCount =
        static_cast<int32_t>(std::clamp<int64_t>(25LL * Options.TraitCount, INT32_MIN, INT32_MAX));
  }
  if (Options.Regularization == -1) Options.Regularization = 1.0;
}

void WriteTrainOptions(const TRGtmOptions& Options, TRunLog& Log) {
  Options.WriteOptions(Log);
  if (Options.SampleCount < 1 || Options.SampleCount > MaxBound) {
    const std::string line = "ERROR: invalid setup. The number of samples (" +
                             std::to_string(Options.SampleCount) + ") must be 1 to " +
                             std::to_string(MaxBound) + ".";
    Log.Add(line);
    throw EGTMOptionsError(line);
  }
}

} // namespace pardel
