// Steps that the run drivers share: the run itself, whose results replace the earlier ones only
// when it has succeeded, the set-up of a map with its memory refusal, the checks of the set-up,
// the log line of one EM iteration with its stopping test, the EM loop around it and the
// reading of the run's rows.
#pragma once

#include "UGTMFull.h"
#include "UGTMResults.h"
#include "UGTMSparse.h"
#include "UGTMXML.h"
#include "UcGTM.h"
#include "ioSVM.h"
#include "ufileerror.h"
#include "ugtm_options.h"
#include "upendingresults.h"
#include "ustrlist.h"
#include "usysutils.h"
#include "utextreader.h"
#include "utypes.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

namespace pardel {

// The run's model file: the output base name without extension, then ".xml".
std::string ModelFileName(const std::string& OutputBase);

// A "Use model" run that has no row to project is refused before anything is deleted: no file
// chosen (FileName empty), or a file without a line.
std::runtime_error NoRowsToProject(const std::string& FileName);
void RequireRowsToProject(const TRGtmOptions& Options);
// True when the file holds at least one line.
bool HasLine(const std::string& FileName);
// Rows to project whose largest descriptor index differs from the model's D are still
// projected (missing descriptors read as 0, further ones are dropped), but one warning line
// names both counts: the file's largest index RowsD and the first line beyond the model's D
// (BeyondLine, 0 for none). The first form takes them from the model's last read of RowCount
// rows.
void WarnDescriptorCount(const TGTMFull& Model, int RowCount, TRunLog& Log);
void WarnDescriptorCount(int RowsD, int BeyondLine, int D, TRunLog& Log);

// Runs the set-up of a map of K nodes and M basis functions whose arrays need Bytes. A map
// larger than the machine's physical memory is refused before anything is allocated (a system
// that overcommits would let it be allocated and end the program later), and so is one whose
// allocation fails in the set-up; the refusal names the map's sizes and Bytes.
template <class FSetUp> void SettingUp(int K, int M, double Bytes, FSetUp SetUp) {
  if (Bytes > PhysicalMemoryBytes()) throw NotEnoughMemory(K, M, Bytes);
  try {
    SetUp();
  } catch (const std::bad_alloc&) {
    throw NotEnoughMemory(K, M, Bytes);
  }
}

// One run of a driver, made by Running. Its results are written in the staging folder of its
// output base, each at Place(its name), and replace the earlier results of that base only when
// the whole run has succeeded (see TPendingResults).
class TRun {
public:
  // Refuses at once an output base whose results could not be written, or that another run
  // holds; what an interrupted run of the base left is recovered first, logged in Log.
  TRun(const TRGtmOptions& Options, TRunLog& Log);

  // SettingUp, the sizes kept: an allocation that fails later in the run is refused with them.
  template <class FSetUp> void SetUp(int K, int M, double Bytes, FSetUp SetUp) {
    K_ = K;
    M_ = M;
    Bytes_ = Bytes;
    SettingUp(K, M, Bytes, SetUp);
  }
  // Where the run writes the result file of a name.
  TResultPlace Place();
  // The run's model file, and the result files of a model (WriteGTMMat). Values that are not
  // numbers are refused first, LL the log-likelihood that the run gives; Step names the step
  // that gave them ("training", "projection").
  void WriteModel(const TGTMBase& Model, double LL);
  void WriteResults(const TGTMBase& Model, double LL, const char* Step);
  // The refusal of an allocation that failed during the run.
  [[noreturn]] void OutOfMemory() const;
  // Replaces the earlier results by the run's.
  void Commit(TRunLog& Log) { Results_.Commit(Log); }
  // After a run that failed, with its error being handled: what it staged goes, its lock is
  // released, and the error is raised again, ended with what the next run does with what is
  // left.
  [[noreturn]] void Fail() { Results_.Fail(); }

private:
  const TRGtmOptions& Options_;
  TPendingResults Results_;
  int K_ = 0, M_ = 0;
  double Bytes_ = 0;
};

// The one shape of every driver: the output checked, then Body(Run) (reading, set-up,
// iterations, results written through the run), then the run's results committed. A failure
// anywhere, an allocation included, leaves every earlier file as it was.
template <class FBody> void Running(const TRGtmOptions& Options, TRunLog& Log, FBody Body) {
  TRun run(Options, Log);
  try {
    try {
      Body(run);
    } catch (const std::bad_alloc&) {
      run.OutOfMemory();
    }
    run.Commit(Log);
  } catch (...) {
    run.Fail();
  }
}

// Refuses a model whose values are not all numbers, or a log-likelihood LL that is not one:
// "ERROR: the <Step> gives values that are not numbers (...)".
void RequireNumbers(const TGTMBase& Model, double LL, const char* Step);

// A regularisation below 0 other than -1 (the default's marker) is refused with its value.
void CheckRegularization(double Regularization);

// The set-up of a classic map for training (Init1 with the options' map parameters), and for
// projecting Count rows on a loaded one.
void SetUpClassicTraining(TRun& Run, TcGTM& Model, const TRGtmOptions& Options);
void SetUpClassicProjection(TRun& Run, TcGTM& Model, int Count);
// Refuses a classic run whose result files could not be written from the set-up model: a model
// file (WritesModel) needs the column statistics and principal axes, the files of "Save full
// informations" (SaveInfo) the principal axes.
void CheckClassicOutputs(const TcGTM& Model, bool WritesModel, bool SaveInfo);

// What stops an EM loop before MaxIter: a change of the log-likelihood below ConvPrecision
// (signed, so a decrease stops it too), or a relative weight change below it.
enum class EStopRule { LogLikelihood, Weights };

// The line that reports one iteration: "Iter.: i LLmap=LL " and from the second iteration on
// the change of the log-likelihood and the largest change of a weight since the iteration
// before, which it keeps.
class TIterationLine {
public:
  // W is the model's weight matrix (rows 1..D, columns 1..M), read at every line.
  TIterationLine(const TMatrix& W, int D, int M);

  // The line of iteration i; Converged tells whether Rule stops the loop after it.
  std::string Line(int i, double LL, double LLold, EStopRule Rule, double ConvPrecision,
                   bool& Converged);

private:
  double LargestWeightChange() const;
  void KeepWeights();

  const TMatrix& W_;
  TMatrix Wold_;
  int D_, M_;
  double ndiv_;
};

// Repeats Step(), which runs one iteration and returns its log-likelihood, logging each
// iteration's line, until more than MaxIter iterations ran or Rule stops the loop; at least
// one iteration runs. Returns the log-likelihood of the last iteration.
template <class FStep>
double RunEMLoop(const TRGtmOptions& Options, TRunLog& Log, TIterationLine& Lines, EStopRule Rule,
                 FStep Step) {
  double LLold = 0;
  int i = 1;
  bool converged = false;
  do {
    const double LL = Step();
    LogShown(Log, Lines.Line(i, LL, LLold, Rule, Options.ConvPrecision, converged));
    LLold = LL;
    ++i;
  } while (i <= Options.MaxIter && !converged);
  return LLold;
}

// The warnings of the lines of FileName that Reader read, one line each: the values read as 0,
// not being numbers, and the entries whose index is below 1 or repeated, with the rule that the
// reader applied to a repeated index.
void WarnLineFaults(const std::string& FileName, const TTextReader& Reader, TRunLog& Log);
// The one warning line for the values of the rows to project that Reader left aside, being
// beyond the model's D descriptors.
void WarnBeyondModel(const TTextReader& Reader, int D, TRunLog& Log);

// Read(Reader) on the lines of FileName: an error names the file, and one met while a line was
// read also names that line. Its warnings are logged (WarnLineFaults).
template <class TRead> void ReadingLines(const std::string& FileName, TRunLog& Log, TRead&& Read) {
  ReadingFile(FileName, [&] {
    TTextReader reader(FileName);
    Read(reader);
    WarnLineFaults(FileName, reader, Log);
  });
}

// The remaining lines of the reader as rows to project, one row per line.
inline void ReadRowsToProject(TGTMFull& Model, TTextReader& Reader, TMatrix& Rows, int& RowCount,
                              TRunLog&) {
  Model.ReadMols(Reader, Rows, RowCount, -1);
}
inline void ReadRowsToProject(TGTMSparse& Model, TTextReader& Reader, TSMatrix& Rows, int& RowCount,
                              TRunLog& Log) {
  const int before = Reader.Line();
  Model.ReadMols(Reader, Rows, RowCount, -1);
  WarnBeyondModel(Reader, Model.D, Log);
  // The sparse reader counts up to the last row that holds a cell; a line whose values all lie
  // beyond the model's D, or that has none, is a row all the same.
  RowCount = std::max(RowCount, Reader.Line() - before);
}

// The training rows of InputFile into the model (its first TrainLines lines when TrainLines
// > 0, the remaining lines then projected when UseModel), then with UseModel every line of
// ProjectFile as rows to project; for the dense and the sparse models alike. Training rows
// that give no map are refused naming their file (NoDataToTrainOn).
template <class TModel, class TRows>
void ReadRunRows(TModel& Model, TRows& Rows, int& RowCount, const std::string& InputFile,
                 const std::string& ProjectFile, int TrainLines, bool UseModel, TRunLog& Log) {
  if (!InputFile.empty())
    ReadingLines(InputFile, Log, [&](TTextReader& Reader) {
      Model.ReadMols(Reader, TrainLines > 0 ? TrainLines : -1);
      if (Model.N == 0 || Model.D == 0) throw NoDataToTrainOn(InputFile, Model.N);
      if (TrainLines > 0 && UseModel) ReadRowsToProject(Model, Reader, Rows, RowCount, Log);
    });
  if (UseModel && !ProjectFile.empty())
    ReadingLines(ProjectFile, Log, [&](TTextReader& Reader) {
      ReadRowsToProject(Model, Reader, Rows, RowCount, Log);
    });
}

// One EM iteration of a trainer: M-step, E-step, then the new log-likelihood.
template <class TModel> auto EMIteration(TModel& Model) {
  return [&Model] {
    Model.Maximization();
    Model.Expectation();
    return Model.LogLikelyhood();
  };
}

} // namespace pardel
