/*
 * Runs the classic dense map and the procedures the drivers share: reading a model file into
 * options or a model, loading rows, projecting with optional Z files, setting training defaults
 * and checking the options. DoClassicGTM does its work inside Running in a fixed order: optional
 * model load, rows through SetGTMMols, set-up for training or for projection only, output check,
 * EM training with its model file, projection, then the result files.
 */
#include "unitproc.h"

#include "UGTMXML.h"
#include "ufileerror.h"
#include "unitprocsteps.h"
#include "unumtext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pardel {

namespace {

// The model's pre-processed rows, and the same rows on the first three principal axes.
void AppendZFiles(const TcGTM& Model, const std::string& Base, const TResultPlace& Place) {
  // Both names are built from Base; each is passed through Place before lines are appended.
  const std::string z = Base + "Z.mat", z3D = Base + "Z3D.mat";
  // The N rows of Z placed on the three axes of PC123, giving an N x 3 matrix.
  const TMatrix Z3D = PrincipalCoordinates(Model.Z, Model.N, Model.D, Model.PC123);
  AppendLines(Place(z), ResultBlock(Model.Z, "Z", Model.N, 1, Model.D, false, z, "projection"));
  AppendLines(Place(z3D), ResultBlock(Z3D, "Z3D", Model.N, 1, 3, false, z3D, "projection"));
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
  // The E-step runs before the first log-likelihood is logged; the EM loop then starts from that
  // state, and its returned value is written with the model.
  Model.Expectation();
  LogShown(Log, "First LLt=" + FloatToShort(Model.LogLikelyhood()));
  TIterationLine lines(Model.W, Model.D, Model.M);
  Run.WriteModel(Model,
                 RunEMLoop(Options, Log, lines, EStopRule::LogLikelihood, EMIteration(Model)));
}

} // namespace

void ReadGTMModel(TRGtmOptions& Options, const std::string& FileName, TRunLog& Log) {
  ReadingFile(FileName, [&] { TGTMXML().ReadGTMModel(Options, FileName); });
  Options.WriteOptions(Log);
}

void ReadGTMModel(TGTMBase& Model, const std::string& FileName, bool Loaded, TRunLog& Log) {
  TGTMXML reader;
  // The dynamic type picks the dense or the sparse reader; any other model type is refused before
  // a file is opened.
  if (auto* dense = dynamic_cast<TGTMFull*>(&Model))
    ReadingFile(FileName, [&] { reader.ReadGTMModel(*dense, FileName); });
  else if (auto* sparse = dynamic_cast<TGTMSparse*>(&Model))
    ReadingFile(FileName, [&] { reader.ReadGTMModel(*sparse, FileName); });
  else
    throw std::runtime_error(
        "ERROR: requested GTM is neither sparse of full. Reading the XML is not possible.");
  // Both warnings come from the one reader after its read; an empty one is not logged.
  for (const std::string& warning : {reader.NotNumbersWarning(), reader.IgnoredWarning()})
    if (!warning.empty()) LogShown(Log, warning);
  Model.ModelLoaded = Loaded;
}

void SetGTMMols(TGTMFull& Model, TMatrix& Rows, int& RowCount, const std::string& InputFile,
                const std::string& ProjectFile, int TrainLines, bool UseModel, int Preprocess,
                TRunLog& Log) {
  RowCount = 0;
  // Only a model whose Preprocess is still 1 takes the argument; any other value, such as one set
  // by a loaded model file, is kept.
  if (Model.Preprocess == 1) Model.Preprocess = Preprocess;
  ReadRunRows(Model, Rows, RowCount, InputFile, ProjectFile, TrainLines, UseModel, Log);
}

double ProjectData(TcGTM& Model, int RowCount, double& LL, const TMatrix& Rows, bool SaveInfo,
                   bool Project, const std::string& Base, const TResultPlace& Place) {
  // Three cases: given rows are projected (Z files optional); with no rows the model's own rows
  // are projected; with no projection, Z files are still written when the model holds rows and Z.
  // In that last case LL is returned as passed.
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
    // A run trains exactly when an input file is named; otherwise the map is only set up to
    // project RowCount rows.
    const bool training = !Options.InputFile.empty();
    if (!training && Options.UseModel && RowCount <= 0) throw NoRowsToProject(Options.ProjectFile);
    if (training)
      SetUpClassicTraining(Run, Model, Options);
    else
      SetUpClassicProjection(Run, Model, RowCount);
    CheckClassicOutputs(Model, training, Options.SaveInfo);
    if (training) TrainClassic(Run, Model, Options, Log);
    double LL = 0;
    if (Options.UseModel) {
      WarnDescriptorCount(Model, RowCount, Log);
      // LL goes in by reference and comes back as the result; both hold the same value.
      LL = ProjectData(Model, RowCount, LL, Rows, Options.SaveInfo, true, Options.OutputBase,
                       Run.Place());
      LogShown(Log, "Likelyhood of projected data: " + FloatToGeneral(LL, 8));
    }
    Run.WriteResults(Model, LL, Options.UseModel ? "projection" : "training");
  });
}

void SetTrainDefaults(TRGtmOptions& Options) {
  if (Options.SampleCount > 0) {
    // -1 asks for the automatic value: 100 samples give 5.64 / 10 = 0.564. With no samples, 16
    // traits give 2 * sqrt(0.25) = 1.0 and 400 samples.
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
  // The options block is written first, so the log shows the set-up before the error line that
  // refuses it.
  if (Options.SampleCount < 1 || Options.SampleCount > MaxBound) {
    const std::string line = "ERROR: invalid setup. The number of samples (" +
                             std::to_string(Options.SampleCount) + ") must be 1 to " +
                             std::to_string(MaxBound) + ".";
    Log.Add(line);
    throw EGTMOptionsError(line);
  }
}

} // namespace pardel
