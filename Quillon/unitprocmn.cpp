// The multinomial driver and the sparse procedures it shares with the block drivers.
#include "unitproc.h"

#include "UGTMXML.h"
#include "unitprocsteps.h"
#include "unumtext.h"

namespace pardel {

namespace {

void TrainMultinomial(TuGTMMN& Model, const TRGtmOptions& Options, TRunLog& Log) {
  Model.Init(Options.SampleCount, Options.TraitCount, Options.RbfWidth);
  Model.Expectation();
  TIterationLine lines(Model.W, Model.D, Model.M);
  RunEMLoop(Options, Log, lines, EStopRule::Weights, EMIteration(Model));
  TGTMXML().WriteGTMModel(Model, ModelFileName(Options.OutputBase));
}

} // namespace

void SetGTMMols(TGTMSparse& Model, TSMatrix& Rows, int& RowCount, const std::string& InputFile,
                const std::string& ProjectFile, int TrainLines, bool UseModel) {
  ReadRunRows(Model, Rows, RowCount, InputFile, ProjectFile, TrainLines, UseModel);
}

double ProjectData(TuGTMMN& Model, const TSMatrix& Rows, int RowCount, bool Project) {
  if (Project && RowCount > 0)
    Model.Project(Rows);
  else if (Project)
    Model.Project();
  return 0;
}

void DoMultinomialGTM(const TRGtmOptions& Options, TRunLog& Log) {
  RequireRowsToProject(Options);
  Log.Add("batch multinomial");
  FileCleanUp(Options.OutputBase, Log);
  TuGTMMN Model;
  TSMatrix Rows;
  int RowCount = 0;
  if (!Options.ModelFile.empty()) ReadGTMModel(Model, Options.ModelFile, true);
  SetGTMMols(Model, Rows, RowCount, Options.InputFile, Options.ProjectFile, Options.TrainLines,
             Options.UseModel);
  if (!Options.InputFile.empty()) {
    TrainMultinomial(Model, Options, Log);
  } else {
    if (Options.UseModel && RowCount <= 0) throw NoRowsToProject();
    Model.Init(RowCount);
  }
  ProjectData(Model, Rows, RowCount, Options.UseModel);
  LogShown(Log, "Likelyhood of projected data: " + FloatToGeneral(Model.LogLikelyhood(), 8));
  WriteGTMMat(Model, Options.OutputBase, Options.SaveInfo, Options.WriteRMatrix);
}

} // namespace pardel
