// Every driver and mode of the map builder, whole file and blocks, "Save full informations" on
// and off: each file the run leaves that a viewer reads is opened by the readers of both
// viewers, and a projection in blocks gives the points of the whole-file projection.
#include "USelvaneFiles.h"
#include "USelvaneModel.h"
#include "uLatentSamples.h"
#include "uOmbrelScene.h"
#include "ulinalg.h"
#include "unitproc.h"

#include "ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace pardel;

namespace {

constexpr int Rows = 120, Nodes = 16, Block = 50; // blocks of 50, 50 and 20 rows

struct TQuietLog : TRunLog {
  void Add(const std::string&) override {}
};

// Counts of three descriptors, so that a multinomial map takes them too and Z.mat holds rows
// of three values, as the 3D viewer reads them.
void WriteData(const std::string& FileName) {
  std::ofstream out(FileName);
  for (int r = 1; r <= Rows; ++r)
    out << r << " 1:" << (r * 7) % 5 + 1 << " 2:" << (r * 3) % 4 << " 3:" << (r * 5) % 6 + 1
        << "\n";
}

enum TStep { Train, Project, TrainAndProject };

struct TRoundTrip {
  const char* What;
  EGTMType Type;
  int BlockSize;
  bool SaveInfo;
  TStep Step;
  std::set<std::string> Files; // what the run leaves that a viewer reads, by suffix
  const char* ModelOf;         // for a projection: the training run whose model it uses
  const char* SameAs;          // for a projection in blocks: the whole-file projection
};

const std::set<std::string> Full = {"R.svm", "Prj.mat", "Z.mat", "Z3D.mat", "WPhi3D.mat"};

const TRoundTrip Runs[] = {
    {"classic training", BISHOP, 0, false, Train, {".xml", "R.svm"}, "", ""},
    {"classic training, full", BISHOP, 0, true, Train, {".xml", "R.svm", "WPhi3D.mat"}, "", ""},
    {"classic projection", BISHOP, 0, false, Project, {"R.svm", "Prj.mat"}, "classic training", ""},
    {"classic projection, full", BISHOP, 0, true, Project, Full, "classic training", ""},
    {"classic training and projection",
     BISHOP,
     0,
     false,
     TrainAndProject,
     {".xml", "R.svm", "Prj.mat"},
     "",
     ""},
    {"classic training and projection, full",
     BISHOP,
     0,
     true,
     TrainAndProject,
     {".xml", "R.svm", "Prj.mat", "Z.mat", "Z3D.mat", "WPhi3D.mat"},
     "",
     ""},
    {"block classic training", BISHOP, Block, false, Train, {".xml"}, "", ""},
    {"block classic training, full", BISHOP, Block, true, Train, {".xml"}, "", ""},
    {"block classic projection",
     BISHOP,
     Block,
     false,
     Project,
     {"R.svm", "Prj.mat"},
     "classic training",
     "classic projection"},
    {"block classic projection, full", BISHOP, Block, true, Project, Full, "classic training",
     "classic projection, full"},
    {"block classic training and projection",
     BISHOP,
     Block,
     false,
     TrainAndProject,
     {".xml", "R.svm", "Prj.mat"},
     "",
     ""},
    {"block classic training and projection, full",
     BISHOP,
     Block,
     true,
     TrainAndProject,
     {".xml", "R.svm", "Prj.mat", "Z.mat", "Z3D.mat", "WPhi3D.mat"},
     "",
     ""},
    {"incremental training", INCREMENTAL, Block, false, Train, {".xml"}, "", ""},
    {"incremental training, full", INCREMENTAL, Block, true, Train, {".xml"}, "", ""},
    {"multinomial training", MULTINOMIAL, 0, false, Train, {".xml", "R.svm"}, "", ""},
    {"multinomial training, full", MULTINOMIAL, 0, true, Train, {".xml", "R.svm"}, "", ""},
    {"multinomial projection",
     MULTINOMIAL,
     0,
     false,
     Project,
     {"R.svm", "Prj.mat"},
     "multinomial training",
     ""},
    {"multinomial projection, full",
     MULTINOMIAL,
     0,
     true,
     Project,
     {"R.svm", "Prj.mat"},
     "multinomial training",
     ""},
    {"multinomial training and projection",
     MULTINOMIAL,
     0,
     false,
     TrainAndProject,
     {".xml", "R.svm", "Prj.mat"},
     "",
     ""},
    {"block multinomial training", MULTINOMIAL, Block, false, Train, {".xml"}, "", ""},
    {"block multinomial training, full", MULTINOMIAL, Block, true, Train, {".xml"}, "", ""},
};

// The options the map builder's "OK" runs: a training run on the data, or "Use model" on the
// model file with the data to project, or both in one run.
TRGtmOptions RunOptions(const TRoundTrip& R, const std::string& Data, const std::string& Model,
                        const std::string& Base) {
  TQuietLog log;
  TRGtmOptions o;
  if (R.Step == Project) {
    ReadGTMModel(o, Model, log);
    o.ModelFile = Model;
  } else {
    o.GtmType = R.Type;
    o.InputFile = Data;
    o.SampleCount = Nodes;
    o.TraitCount = 4;
    o.MaxIter = 5;
    SetTrainDefaults(o);
  }
  o.UseModel = R.Step != Train;
  if (o.UseModel) o.ProjectFile = Data;
  o.OutputBase = Base;
  o.BlockSize = R.BlockSize;
  o.SaveInfo = R.SaveInfo;
  return o;
}

using TXYZ = std::array<double, 3>;

std::vector<TXYZ> CoordinateRows(const std::string& FileName) {
  std::vector<TXYZ> rows;
  for (const T3DPoint& p : ReadCoordinateRows(FileName)) rows.push_back({p.x, p.y, p.z});
  return rows;
}

int BlockHeaders(const std::string& FileName) {
  TStringList lines;
  lines.LoadFromFile(FileName);
  return static_cast<int>(std::count_if(lines.Lines.begin(), lines.Lines.end(), IsBlockHeader));
}

// What the viewers read of one run's files.
struct TOpened {
  std::vector<std::pair<double, double>> Prj;
  std::vector<std::vector<double>> Resp; // one row of node values per line of R.svm
  std::vector<TXYZ> Z, Z3D, WPhi3D;
};

std::vector<std::vector<double>> RespRows(const TMatrix& R) {
  std::vector<std::vector<double>> rows;
  for (int i = 1; i <= R.High(); ++i) rows.emplace_back(&R[i][1], &R[i][1] + R.ColHigh());
  return rows;
}

// Opens each file in the readers of the viewers that read it: the map viewer takes the model
// (a classic one: it reads models into a dense map), R.svm and Prj.mat; the 3D viewer the model's
// latent samples, Z3D.mat and WPhi3D.mat in one scene, and Z.mat, whose rows are 3D here.
TOpened OpenOutputs(const TRoundTrip& R, const std::string& Base, const std::string& Model) {
  TOpened o;
  const auto has = [&](const char* Suffix) { return R.Files.count(Suffix) > 0; };
  const std::vector<TLatentSample> samples = ReadLatentSamples(Model);
  EXPECT_EQ(samples.size(), static_cast<size_t>(Nodes));
  if (R.Type == MULTINOMIAL) {
    try { // the map viewer shows classic maps only, and says so
      ReadMapModel(Model);
      ADD_FAILURE() << "a multinomial model read as a classic map";
    } catch (const EFileError& e) {
      EXPECT_TRUE(CarriesError<EMultinomialMap>(e)) << ErrorText(e);
    }
  } else {
    EXPECT_EQ(ReadMapModel(Model).K, Nodes);
  }
  TStringList lines;
  if (has("R.svm")) {
    lines = LoadResponsibilityLines(Base + "R.svm");
    TMatrix resp;
    TVector sums;
    ReadResponsibilities(lines, Nodes, resp, sums, Base + "R.svm");
    o.Resp = RespRows(resp);
  }
  if (has("Prj.mat")) {
    lines.LoadFromFile(Base + "Prj.mat");
    std::vector<RBubble> points;
    ReadProjections(lines, 0.01, points, Base + "Prj.mat");
    for (const RBubble& p : points) o.Prj.emplace_back(p.X, p.Y);
  }
  if (has("Z.mat")) o.Z = CoordinateRows(Base + "Z.mat");
  if (has("Z3D.mat")) o.Z3D = CoordinateRows(Base + "Z3D.mat");
  if (has("WPhi3D.mat")) o.WPhi3D = CoordinateRows(Base + "WPhi3D.mat");
  if (has("Z3D.mat") && has("WPhi3D.mat")) {
    TOmbrelScene scene;
    LoadScene(Base + "Z3D.mat", Base + "WPhi3D.mat", Model, scene);
    EXPECT_EQ(scene.GLPts.size(), static_cast<size_t>(Rows));
    EXPECT_FALSE(scene.GLwMesh.empty());
  }
  return o;
}

// The suffixes of the files a viewer reads that the run left under Base.
std::set<std::string> LeftFiles(const std::string& Base) {
  std::set<std::string> left;
  for (const char* suffix : {".xml", "R.svm", "Prj.mat", "Z.mat", "Z3D.mat", "WPhi3D.mat"})
    if (fs::exists(Base + suffix)) left.insert(suffix);
  return left;
}

class RoundTrip : public ScratchFolderTest {};

} // namespace

TEST_F(RoundTrip, EveryDriverAndModeOpensInBothViewers) {
  const std::string data = (Dir / "data.svm").string();
  WriteData(data);
  std::map<std::string, TOpened> opened;
  std::map<std::string, std::string> models;
  for (size_t i = 0; i < std::size(Runs); ++i) {
    const TRoundTrip& r = Runs[i];
    SCOPED_TRACE(r.What);
    fs::create_directory(Dir / std::to_string(i));
    const std::string base = (Dir / std::to_string(i) / "run").string();
    const std::string model = r.Step == Project ? models.at(r.ModelOf) : base + ".xml";
    TQuietLog log;
    RunDriver(RunOptions(r, data, model, base), log);
    models[r.What] = model;
    EXPECT_EQ(LeftFiles(base), r.Files);
    const TOpened o = OpenOutputs(r, base, model);
    const auto rows = [](size_t n) { return n == 0 ? 0 : static_cast<size_t>(Rows); };
    EXPECT_EQ(o.Resp.size(), rows(r.Files.count("R.svm")));
    EXPECT_EQ(o.Prj.size(), rows(r.Files.count("Prj.mat")));
    EXPECT_EQ(o.Z.size(), rows(r.Files.count("Z.mat")));
    EXPECT_EQ(o.Z3D.size(), rows(r.Files.count("Z3D.mat")));
    EXPECT_EQ(o.WPhi3D.size(), r.Files.count("WPhi3D.mat") ? size_t{Nodes} : 0);
    // A run in blocks writes one block per block of rows into each file of rows.
    for (const char* perRow : {"Prj.mat", "Z.mat", "Z3D.mat"}) {
      if (r.Files.count(perRow)) {
        EXPECT_EQ(BlockHeaders(base + perRow), r.BlockSize ? 3 : 1) << perRow;
      }
    }
    if (*r.SameAs) {
      const TOpened& whole = opened.at(r.SameAs);
      EXPECT_EQ(o.Resp, whole.Resp);
      EXPECT_EQ(o.Prj, whole.Prj);
      EXPECT_EQ(o.Z, whole.Z);
      EXPECT_EQ(o.Z3D, whole.Z3D);
      EXPECT_EQ(o.WPhi3D, whole.WPhi3D);
    }
    opened[r.What] = o;
  }
}
