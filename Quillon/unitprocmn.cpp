// The multinomial driver and the sparse procedures it shares with the block drivers.
#include "unitproc.h"

#include "UGTMXML.h"
#include "unitprocsteps.h"
#include "unumtext.h"

namespace pardel {

namespace {

// The set-up of a multinomial map for training with the options' map parameters, or for
// projecting Count rows on a loaded one.
void SetUpMultinomial(TRun& Run, TuGTMMN& Model, const TRGtmOptions& Options, bool Training,
                      int Count) {
  const int K = Training ? Options.SampleCount : Model.K;
  const int M = Training ? Options.TraitCount : Model.M;
  Run.SetUp(K, M, MultinomialMapBytes(K, M, Model.D, Training ? Model.N : Count), [&] {
    if (Training)
      Model.Init(K, M, Options.RbfWidth);
    else
      Model.Init(Count);
  });
}

// The EM training of a map set up by SetUpMultinomial, then its model file.
void TrainMultinomial(TRun& Run, TuGTMMN& Model, const TRGtmOptions& Options, TRunLog& Log) {
  Model.Expectation();
  TIterationLine lines(Model.W, Model.D, Model.M);
  Run.WriteModel(Model, RunEMLoop(Options, Log, lines, EStopRule::Weights, EMIteration(Model)));
}

// Nothing to project: the file has no line, or every value lies beyond the model's D.
std::runtime_error NoSparseRowsToProject(const std::string& ProjectFile, int D) {
  if (ProjectFile.empty() || !HasLine(ProjectFile)) return NoRowsToProject(ProjectFile);
  return std::runtime_error("ERROR: no data to project. No line of " + ProjectFile +
                            " holds a descriptor within the model's D (" + std::to_string(D) +
                            ").");
}

} // namespace

void SetGTMMols(TGTMSparse& Model, TSMatrix& Rows, int& RowCount, const std::string& InputFile,
                const std::string& ProjectFile, int TrainLines, bool UseModel, TRunLog& Log) {
  ReadRunRows(Model, Rows, RowCount, InputFile, ProjectFile, TrainLines, UseModel, Log);
}

double ProjectData(TuGTMMN& Model, const TSMatrix& Rows, int RowCount, bool Project) {
  if (Project && RowCount > 0)
    Model.Project(Rows, RowCount);
  else if (Project)
    Model.Project();
  return 0;
}

void DoMultinomialGTM(const TRGtmOptions& Options, TRunLog& Log) {
  Running(Options, Log, [&](TRun& Run) {
    RequireRowsToProject(Options);
    Log.Add("batch multinomial");
    TuGTMMN Model;
    TSMatrix Rows;
    int RowCount = 0;
    if (!Options.ModelFile.empty()) ReadGTMModel(Model, Options.ModelFile, true, Log);
    SetGTMMols(Model, Rows, RowCount, Options.InputFile, Options.ProjectFile, Options.TrainLines,
               Options.UseModel, Log);
    const bool training = !Options.InputFile.empty();
    if (!training && Options.UseModel && Rows.MaxRow <= 0)
      throw NoSparseRowsToProject(Options.ProjectFile, Model.D);
    SetUpMultinomial(Run, Model, Options, training, RowCount);
    if (training) TrainMultinomial(Run, Model, Options, Log);
    ProjectData(Model, Rows, RowCount, Options.UseModel);
    const double LL = Model.LogLikelyhood();
    LogShown(Log, "Likelyhood of projected data: " + FloatToGeneral(LL, 8));
    Run.WriteResults(Model, LL, Options.UseModel ? "projection" : "training");
  });
}

} // namespace pardel
