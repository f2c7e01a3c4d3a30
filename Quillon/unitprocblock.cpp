// The drivers that train a map block by block or increment by increment, the banner and the
// sparse row readers.
#include "unitproc.h"

#include "Pardel_descriptor.h"
#include "UGTMXML.h"
#include "UiGTM.h"
#include "ioSVM.h"
#include "unitprocsteps.h"
#include "unumtext.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace pardel {

namespace {

// Trains on the blocks of BlockSize lines of the open reader, from its first line on; returns
// the log-likelihood of the last iteration.
double TrainClassicBlocks(TcGTM& Model, TTextReader& Reader, const TRGtmOptions& Options,
                          TRunLog& Log) {
  TIterationLine lines(Model.W, Model.D, Model.M);
  TMatrix rows;
  int n = 0;
  double LL = 0;
  Reader.Reset();
  while (!Reader.Eof()) {
    Model.ReadMols(Reader, rows, n, Options.BlockSize);
    Model.InitB(rows, n);
    Model.Expectation();
    LogShown(Log,
             "New block. Likelyhood of new block: " + FloatToGeneral(Model.LogLikelyhood(), 8));
    LL = RunEMLoop(Options, Log, lines, EStopRule::LogLikelihood, EMIteration(Model));
    LogShown(Log, "End block");
  }
  return LL;
}

// Opens FileName for a block reader; a missing file is refused as every reader refuses it.
void OpenLines(std::optional<TTextReader>& Reader, const std::string& FileName) {
  ReadingFile(FileName, [&] { Reader.emplace(FileName); });
}

// The largest descriptor index of a file's rows and the first line with one beyond the model's
// D, over every block that the classic reader read of it, for the one warning of the file.
struct TFileDescriptors {
  int Largest = 0, BeyondLine = 0;
  void Add(const TGTMFull& Model) {
    Largest = std::max(Largest, Model.RowsD);
    if (BeyondLine == 0) BeyondLine = Model.RowsBeyondLine;
  }
};

// The blocks that the reader of FileName has left, read as the driver reads them and dropped,
// so that a block it would refuse is refused before the first iteration; the values of the file
// that were not numbers are logged once, here. The blocks' descriptors are added to Seen.
void CheckClassicBlocks(TcGTM& Model, TTextReader& Reader, const std::string& FileName,
                        int BlockSize, TRunLog& Log, TFileDescriptors& Seen) {
  TMatrix rows;
  int n = 0;
  ReadingFile(FileName, [&] {
    while (!Reader.Eof()) {
      Model.ReadMols(Reader, rows, n, BlockSize);
      Seen.Add(Model);
    }
  });
  WarnLineFaults(FileName, Reader, Log);
}

void CheckMultinomialBlocks(TTextReader& Reader, const std::string& FileName, int BlockSize,
                            TRunLog& Log) {
  Reader.Reset();
  ReadingFile(FileName, [&] {
    while (!Reader.Eof()) TGTMSparse().ReadMols(Reader, BlockSize);
  });
  WarnLineFaults(FileName, Reader, Log);
}

// Block training keeps the D of the map it set up and drops the training file's descriptors
// beyond it: one warning names the largest index and the first line that holds one. An index
// that no map holds is refused at its line in every block, as the first block's reader does.
void CheckTrainingDescriptors(const std::string& FileName, int MapD, TRunLog& Log) {
  int largest = 0, first = 0;
  ReadingFile(FileName, [&] {
    TTextReader reader(FileName);
    while (!reader.Eof()) {
      // Either rule of a repeated index gives the line the same largest index.
      const std::unique_ptr<LRDsc> v = ReadLnSVM(reader, ERepeatedIndex::CountEach);
      int lineMax = 0;
      for (const RDsc& e : *v) lineMax = std::max(lineMax, e.Idx);
      reader.Place().Reading([&] { CheckAttributeIndex(lineMax); });
      if (lineMax > MapD && first == 0) first = reader.Line();
      largest = std::max(largest, lineMax);
    }
  });
  if (first > 0)
    LogShown(Log, "WARNING: the training data have " + std::to_string(largest) +
                      " descriptors, the map has " + std::to_string(MapD) +
                      ". Descriptors beyond the map's are ignored (first at line " +
                      std::to_string(first) + ").");
}

// Before the first iteration: the blocks of rows to project, and on a map that was not trained in
// this run, the projection set-up for the first block. Returns the descriptors of the file.
TFileDescriptors PrepareClassicProjection(TRun& Run, TcGTM& Model, const TRGtmOptions& Options,
                                          bool Trained, TRunLog& Log) {
  std::optional<TTextReader> reader;
  OpenLines(reader, Options.ProjectFile);
  TMatrix rows;
  int n = 0;
  TFileDescriptors file;
  ReadingFile(Options.ProjectFile, [&] { Model.ReadMols(*reader, rows, n, Options.BlockSize); });
  file.Add(Model);
  if (!Trained) SetUpClassicProjection(Run, Model, n);
  CheckClassicBlocks(Model, *reader, Options.ProjectFile, Options.BlockSize, Log, file);
  return file;
}

// Projects the rows of ProjectFile block by block, one result block per projected block. A map
// trained in this run is set up for the first block here; another one was set up before. Rows
// of another D than the map's get one warning, at the first block, with the file's figures.
void ProjectClassicBlocks(TRun& Run, TcGTM& Model, const TRGtmOptions& Options, bool Trained,
                          const TFileDescriptors& File, TRunLog& Log) {
  std::optional<TTextReader> opened;
  OpenLines(opened, Options.ProjectFile);
  TTextReader& reader = *opened;
  TMatrix rows;
  int n = 0;
  Model.ReadMols(reader, rows, n, Options.BlockSize);
  if (Trained) Model.Init(n);
  if (Options.UseModel) WarnDescriptorCount(File.Largest, File.BeyondLine, Model.D, Log);
  double LL = 0;
  for (;;) {
    LL = ProjectData(Model, n, LL, rows, Options.SaveInfo, Options.UseModel, Options.OutputBase,
                     Run.Place());
    LogShown(Log, "Likelyhood of projected data: " + FloatToGeneral(LL, 8));
    Run.WriteResults(Model, LL, "projection");
    if (reader.Eof()) break;
    Model.ReadMols(reader, rows, n, Options.BlockSize);
    LogShown(Log, "End block");
  }
}

// One pass of the incremental EM over the rows in increments of BlockSize rows, the last one
// holding the rows that remain; returns the log-likelihood of the last increment.
double IncrementalPass(TiGTM& Model, int Pass, TRunLog& Log) {
  double LL = 0;
  int increment = 1;
  for (int first = 1; first <= Model.N; first += Model.BlockSize, ++increment) {
    const int last = std::min(first + Model.BlockSize - 1, Model.N);
    Model.Expectation(first, last);
    Model.Maximization(first, last);
    LL = Model.LogLikelyhood(first, last);
    LogShown(Log, "*Iter.: " + std::to_string(Pass) + " Increment:" + std::to_string(increment) +
                      " LLmap=" + FloatToFixed5(LL) + " ");
  }
  return LL;
}

// The next BlockSize lines as the model's sparse data. The map keeps the dimension D that it
// was set up with: values of descriptors beyond it are dropped, as the classic block driver's
// reader drops them, instead of overrunning the weights.
void ReadMultinomialBlock(TuGTMMN& Model, TTextReader& Reader, int BlockSize, int MapD) {
  Model.ResetZ();
  Model.ReadMols(Reader, BlockSize);
  if (Model.D > MapD) {
    TSMatrix kept;
    for (const TRecMatrix& c : Model.S)
      if (c.Col <= MapD) kept.AddElement(c.Row, c.Col, c.Value);
    Model.S = std::move(kept);
  }
  Model.D = MapD;
  Model.ReDimR(Model.N, Model.K);
}

const char* const WelcomeLines[] = {
    "",
    "__________________________________",
    "                                  ",
    "            oooooooooo            ",
    "        oooo          oooo        ",
    "      ooo                ooo      ",
    "     oo                    oo     ",
    "    oo  WELCOME TO QUILLON  oo    ",
    "    oo                      oo    ",
    "     oo        2018        oo     ",
    "      ooo                ooo      ",
    "        oooo          oooo        ",
    "            oooooooooo            ",
    "__________________________________",
    "",
    "",
    "Pardel GTM suite: the map builder.",
    "Generative Topographic Mapping of",
    "chemical space from descriptors.",
    "",
};

} // namespace

void DoClassicGTMB(const TRGtmOptions& Options, TRunLog& Log) {
  Running(Options, Log, [&](TRun& Run) {
    LogShown(Log, "block classical");
    // Every block of rows is read, and the map set up, before the first iteration.
    if (Options.UseModel && Options.ProjectFile.empty())
      throw std::runtime_error("ERROR: no file to project. You need to specify a datafile to "
                               "project if using block mode.");
    if (!Options.ProjectFile.empty() && !HasLine(Options.ProjectFile))
      throw NoRowsToProject(Options.ProjectFile);
    TcGTM Model;
    Model.Preprocess = Options.Preprocess;
    if (!Options.ModelFile.empty()) ReadGTMModel(Model, Options.ModelFile, true, Log);
    const bool training = !Options.InputFile.empty(), projecting = !Options.ProjectFile.empty();
    std::optional<TTextReader> input;
    if (training) {
      OpenLines(input, Options.InputFile);
      ReadingFile(Options.InputFile, [&] { Model.ReadMols(*input, Options.BlockSize); });
      SetUpClassicTraining(Run, Model, Options);
      CheckTrainingDescriptors(Options.InputFile, Model.D, Log);
      input->Reset();
      TFileDescriptors unused; // training blocks keep the map's D (CheckTrainingDescriptors)
      CheckClassicBlocks(Model, *input, Options.InputFile, Options.BlockSize, Log, unused);
    }
    TFileDescriptors projected;
    if (projecting) projected = PrepareClassicProjection(Run, Model, Options, training, Log);
    CheckClassicOutputs(Model, training, Options.SaveInfo && projecting);
    if (training) {
      const double LL = TrainClassicBlocks(Model, *input, Options, Log);
      input.reset();
      Run.WriteModel(Model, LL);
    }
    if (projecting) ProjectClassicBlocks(Run, Model, Options, training, projected, Log);
    Log.ProcessEvents();
  });
}

void DoIncrementalGTM(const TRGtmOptions& Options, TRunLog& Log) {
  Running(Options, Log, [&](TRun& Run) {
    if (Options.BlockSize <= 0)
      throw EGTMError("ERROR: invalid number of blocks value: " +
                      std::to_string(Options.BlockSize));
    if (Options.InputFile.empty())
      throw std::runtime_error("ERROR: no data to train on. Choose an input file (SVM format) "
                               "for an incremental map.");
    TiGTM Model;
    TMatrix rows;
    int count = 0;
    SetGTMMols(Model, rows, count, Options.InputFile, "", 0, false, Options.Preprocess, Log);
    const int K = Options.SampleCount, M = Options.TraitCount;
    CheckRegularization(Options.Regularization);
    Run.SetUp(K, M, ClassicMapBytes(K, M, Model.D, Model.N, true), [&] {
      Model.Init1(K, M, Options.BlockSize, Options.RbfWidth, Options.Regularization);
    });
    Model.Expectation();
    const double LL = Model.LogLikelyhood();
    Model.Maximization();
    LogShown(Log, "LLt=" + FloatToShort(LL));
    TIterationLine lines(Model.W, Model.D, Model.M);
    int pass = 0;
    Run.WriteModel(Model, RunEMLoop(Options, Log, lines, EStopRule::LogLikelihood,
                                    [&] { return IncrementalPass(Model, ++pass, Log); }));
  });
}

void DoMultinomialGTMB(const TRGtmOptions& Options, TRunLog& Log) {
  Running(Options, Log, [&](TRun& Run) {
    Log.Add("block multinomial");
    // The model, every block of rows and the set-up of the map come before the first iteration.
    if (Options.InputFile.empty())
      throw std::runtime_error("ERROR: no data to train on. Choose an input file (SVM format) "
                               "for a multinomial map trained block by block.");
    TuGTMMN Model;
    if (!Options.ModelFile.empty()) ReadGTMModel(Model, Options.ModelFile, true, Log);
    std::optional<TTextReader> input;
    OpenLines(input, Options.InputFile);
    TTextReader& reader = *input;
    const int loadedD = Model.D;
    ReadingFile(Options.InputFile, [&] { Model.ReadMols(reader, Options.BlockSize); });
    const int mapD = Model.ModelLoaded ? loadedD : Model.D;
    if (Model.N == 0 || mapD == 0) throw NoDataToTrainOn(Options.InputFile, Model.N);
    Model.D = mapD;
    const int K = Options.SampleCount, M = Options.TraitCount;
    Run.SetUp(K, M, MultinomialMapBytes(K, M, mapD, Model.N),
              [&] { Model.Init(K, M, Options.RbfWidth, Options.BlockSize); });
    CheckMultinomialBlocks(reader, Options.InputFile, Options.BlockSize, Log);
    CheckTrainingDescriptors(Options.InputFile, mapD, Log);
    TIterationLine lines(Model.W, Model.D, Model.M);
    reader.Reset();
    double LL = 0;
    while (!reader.Eof()) {
      ReadMultinomialBlock(Model, reader, Options.BlockSize, mapD);
      Model.Expectation();
      LL = RunEMLoop(Options, Log, lines, EStopRule::LogLikelihood, EMIteration(Model));
    }
    Run.WriteModel(Model, LL);
  });
}

void Welcome(TRunLog& Log) {
  for (const char* line : WelcomeLines) Log.Add(line);
  Log.ProcessEvents();
}

void ReadMols(TTextReader& Reader, TSMatrix& Rows, TVector& Labels, int Limit) {
  DimVector(Labels, -1);
  LRSMFv2 lines;
  do {
    lines.Add(ReadLnSVM(Reader, ERepeatedIndex::CountEach));
  } while (!Reader.Eof() && (Limit < 0 || lines.Count() < Limit));
  // A label vector holds at most 32767 rows; refused like the model readers' data.
  if (lines.Count() > MaxBound) throw OverMaximumAllowed("dataset size", lines.Count());
  DimVector(Labels, lines.Count());
  for (int i = 0; i < lines.Count(); ++i) {
    const LRDsc& line = lines.Items(i);
    Labels[i + 1] = line.Label;
    for (const RDsc& e : line) Rows.AddElement(i + 1, e.Idx, e.Val);
  }
}

void ReadMols(const std::string& FileName, TSMatrix& Rows, TVector& Labels, int First, int Last) {
  TTextReader reader(FileName);
  Rows.Clear();
  SkipLines(reader, First);
  ReadMols(reader, Rows, Labels, LineLimit(First, Last));
}

void ReadMols(const std::string& FileName, TSMatrix& Rows, int First, int Last) {
  TVector labels;
  ReadMols(FileName, Rows, labels, First, Last);
}

void RunDriver(const TRGtmOptions& Options, TRunLog& Log) {
  switch (Options.GtmType) {
  case BISHOP:
    if (Options.BlockSize >= 1)
      DoClassicGTMB(Options, Log);
    else
      DoClassicGTM(Options, Log);
    return;
  case INCREMENTAL:
    DoIncrementalGTM(Options, Log);
    return;
  case MULTINOMIAL:
    if (Options.BlockSize >= 1)
      DoMultinomialGTMB(Options, Log);
    else
      DoMultinomialGTM(Options, Log);
    return;
  default:
    throw std::runtime_error("ERROR: GTM type not recognized");
  }
}

} // namespace pardel
