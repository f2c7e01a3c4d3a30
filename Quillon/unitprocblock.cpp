// The drivers that train a map block by block or increment by increment, the banner and the
// sparse row readers.
#include "unitproc.h"

#include "Pardel_descriptor.h"
#include "UGTMXML.h"
#include "ioSVM.h"
#include "unitprocsteps.h"
#include "unumtext.h"

namespace pardel {

namespace {

// Trains on the blocks of BlockSize lines of the open reader, from its first line on.
void TrainClassicBlocks(TcGTM& Model, TTextReader& Reader, const TRGtmOptions& Options,
                        TRunLog& Log) {
  TIterationLine lines(Model.W, Model.D, Model.M);
  TMatrix rows;
  int n = 0;
  Reader.Reset();
  while (!Reader.Eof()) {
    Model.ReadMols(Reader, rows, n, Options.BlockSize);
    Model.InitB(rows, n);
    Model.Expectation();
    LogShown(Log,
             "New block. Likelyhood of new block: " + FloatToGeneral(Model.LogLikelyhood(), 8));
    RunEMLoop(Options, Log, lines, EStopRule::LogLikelihood, [&] {
      Model.Maximization();
      Model.Expectation();
      return Model.LogLikelyhood();
    });
    LogShown(Log, "End block");
  }
}

// Projects the rows of ProjectFile block by block, one result block per projected block.
void ProjectClassicBlocks(TcGTM& Model, const TRGtmOptions& Options, TRunLog& Log) {
  TTextReader reader(Options.ProjectFile);
  TMatrix rows;
  int n = 0;
  Model.ReadMols(reader, rows, n, Options.BlockSize);
  Model.Init(n);
  double LL = 0;
  for (;;) {
    LL = ProjectData(Model, n, LL, rows, Options.SaveInfo, Options.UseModel, Options.OutputBase);
    LogShown(Log, "Likelyhood of projected data: " + FloatToGeneral(LL, 8));
    WriteGTMMat(Model, Options.OutputBase, Options.SaveInfo, Options.WriteRMatrix);
    if (reader.Eof()) break;
    Model.ReadMols(reader, rows, n, Options.BlockSize);
    LogShown(Log, "End block");
  }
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
  LogShown(Log, "block classical");
  FileCleanUp(Options.OutputBase, Log);
  TcGTM Model;
  Model.Preprocess = Options.Preprocess;
  if (!Options.ModelFile.empty()) ReadGTMModel(Model, Options.ModelFile, true);
  if (!Options.InputFile.empty()) {
    TTextReader reader(Options.InputFile);
    Model.ReadMols(reader, Options.BlockSize);
    Model.Init1(Options.SampleCount, Options.TraitCount, Options.RbfWidth, Options.Regularization);
    TrainClassicBlocks(Model, reader, Options, Log);
    TGTMXML().WriteGTMModel(Model, ModelFileName(Options.OutputBase));
  }
  if (!Options.ProjectFile.empty())
    ProjectClassicBlocks(Model, Options, Log);
  else if (Options.UseModel)
    Log.Add("WARNING: Projection ignored. You need to specify a datafile to project if using "
            "block mode.");
  Log.ProcessEvents();
}

void Welcome(TRunLog& Log) {
  for (const char* line : WelcomeLines) Log.Add(line);
  Log.ProcessEvents();
}

void ReadMols(TTextReader& Reader, TSMatrix& Rows, TVector& Labels, int Limit) {
  DimVector(Labels, -1);
  LRSMFv2 lines;
  do {
    lines.Add(ReadLnSVM(Reader.ReadLine()));
  } while (!Reader.Eof() && (Limit < 0 || lines.Count() < Limit));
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
  for (int skipped = 0; skipped < First && !reader.Eof(); ++skipped) reader.ReadLine();
  ReadMols(reader, Rows, Labels, Last > 0 ? Last - First : -1);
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
  default:
    throw std::runtime_error("ERROR: GTM type not recognized");
  }
}

} // namespace pardel
