// The example data through the map builder's drivers (training, then projection with the full
// information saved), opened in the map viewer's and the manifold viewer's cores; then every
// file of that road truncated at seeded random points: each step works or reports an error,
// and no step changes a file it was not asked to write.
#include "USelvaneFiles.h"
#include "USelvaneModel.h"
#include "USelvaneView.h"
#include "UnitMolDraw.h"
#include "uOmbrelScene.h"
#include "unitproc.h"

#include "ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using namespace pardel;

namespace {

const std::string Examples = PARDEL_EXAMPLES;

struct TQuietLog : TRunLog {
  void Add(const std::string&) override {}
};

std::string ReadBytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteBytes(const fs::path& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& Dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(Dir))
    files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

class EndToEnd : public ScratchFolderTest {};

// The files of one road, in one folder: the example data, the trained map and the projection
// of the example data on it.
struct TRoad {
  fs::path Dir;
  std::string Svm() const { return (Dir / "nci200.svm").string(); }
  std::string Sdf() const { return (Dir / "nci200.sdf").string(); }
  std::string Model() const { return (Dir / "map.xml").string(); }
  std::string Resp() const { return (Dir / "projR.svm").string(); }
  std::string Prj() const { return (Dir / "projPrj.mat").string(); }
  std::string Z3D() const { return (Dir / "projZ3D.mat").string(); }
  std::string WPhi3D() const { return (Dir / "projWPhi3D.mat").string(); }
};

// What the map builder's "OK" runs for a training run: 64 nodes, 9 RBF centres, standardised
// descriptors.
void Train(const std::string& Input, const std::string& Base) {
  TQuietLog log;
  TRGtmOptions train;
  train.InputFile = Input;
  train.OutputBase = Base;
  train.SampleCount = 64;
  train.TraitCount = 9;
  train.MaxIter = 20;
  train.Preprocess = 1;
  SetTrainDefaults(train);
  WriteTrainOptions(train, log);
  RunDriver(train, log);
}

// "Use model" with "Save full informations": the data projected on the map.
void Project(const std::string& Model, const std::string& Input, const std::string& Base) {
  TQuietLog log;
  TRGtmOptions project;
  project.UseModel = true;
  project.SaveInfo = true;
  project.ModelFile = Model;
  project.ProjectFile = Input;
  project.OutputBase = Base;
  ReadGTMModel(project, Model, log);
  RunDriver(project, log);
}

struct TViewed {
  int K = 0, Bubbles = 0, Points = 0, Records = 0, Drawn = 0;
};

// The map viewer's "OK" on the four files, then every record shown with its node bubbles.
TViewed OpenInMapViewer(const TRoad& R) {
  TViewed v;
  const RMapModel model = ReadMapModel(R.Model());
  v.K = model.K;
  TMatrix grid;
  DimMatrix(grid, model.K, 2);
  for (int k = 1; k <= model.K && k <= model.MatX.High(); ++k)
    for (int c = 1; c <= 2; ++c) grid[k][c] = model.MatX[k][c];
  TStringList lines;
  lines.LoadFromFile(R.Resp());
  TMatrix resp;
  TVector sums;
  ReadResponsibilities(lines, model.K, resp, sums);
  ScaleNodeSums(sums);
  v.Bubbles = static_cast<int>(ResponsibilityBubbles(grid, sums, SampleRadius(model.K)).size());
  lines.LoadFromFile(R.Prj());
  std::vector<RBubble> points;
  ReadProjections(lines, 0.01, points, R.Prj());
  v.Points = static_cast<int>(points.size());
  TStringList sdf;
  sdf.LoadFromFile(R.Sdf());
  const std::vector<int32_t> starts = FindRecordStarts(sdf);
  v.Records = static_cast<int>(starts.size()) - 1;
  for (const std::string& field : CollectFieldNames(sdf))
    CollectFieldValues(sdf, field, starts.size());
  // "OK" shows the first record, which a file without "$$$$" lacks; then each record in turn.
  TMol2DVec drawer;
  drawer.SetWidth(422);
  drawer.SetHeight(400);
  for (int rec = 0; rec == 0 || rec < v.Records; ++rec) {
    const TStringList record = RecordLines(sdf, starts, rec);
    drawer.ClearPage();
    drawer.DrawMol(record);
    NodeBubbles(resp, grid, rec, SampleRadius(model.K), clBlack);
    ++v.Drawn;
  }
  return v;
}

TOmbrelScene OpenInManifoldViewer(const TRoad& R) {
  TOmbrelScene scene;
  LoadScene(R.Z3D(), R.WPhi3D(), R.Model(), scene);
  return scene;
}

// The road from the example data in Dir.
TRoad MakeRoad(const fs::path& Dir) {
  fs::create_directories(Dir);
  const TRoad road{Dir};
  fs::copy_file(Examples + "/nci200.svm", road.Svm());
  fs::copy_file(Examples + "/nci200.sdf", road.Sdf());
  Train(road.Svm(), (Dir / "map").string());
  Project(road.Model(), road.Svm(), (Dir / "proj").string());
  return road;
}

// Runs a step; an error must carry a message. Answers whether the step worked.
template <class Step> bool WorksOrReports(Step step, const std::string& What) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    EXPECT_STRNE(e.what(), "") << What;
    return false;
  }
}

} // namespace

TEST_F(EndToEnd, ExampleDataTrainedProjectedAndOpenedInBothViewers) {
  const TRoad road = MakeRoad(Dir / "road");
  const TViewed viewed = OpenInMapViewer(road);
  EXPECT_EQ(viewed.K, 64);
  EXPECT_EQ(viewed.Bubbles, 2 * 64);
  EXPECT_EQ(viewed.Points, 200);
  EXPECT_EQ(viewed.Records, 200);
  EXPECT_EQ(viewed.Drawn, 200);
  const TOmbrelScene scene = OpenInManifoldViewer(road);
  EXPECT_EQ(scene.GLPts.size(), 200u);
  EXPECT_EQ(scene.GLPtsW.size(), 64u);
  EXPECT_GT(scene.GLwMesh.size(), 0u);
  for (const T3DPointF& p : scene.GLPts)
    for (float c : p) EXPECT_TRUE(c >= -1.0f && c <= 1.0f);
}

TEST_F(EndToEnd, TruncatedFilesWorkOrReportAnErrorAndOtherFilesStayAsTheyWere) {
  const TRoad intact = MakeRoad(Dir / "intact");
  const std::map<std::string, std::string> files = Snapshot(intact.Dir);
  // Steps: train on the data, project the data on the map, open the map viewer, open the
  // manifold viewer. Emptied, these files stop the steps that need them; the empty result
  // files read as files without rows.
  const std::map<std::string, std::vector<bool>> emptied = {
      {"map.xml", {true, false, false, false}},
      {"nci200.svm", {false, false, true, true}},
      {"nci200.sdf", {true, true, false, true}},
  };
  std::mt19937 random(20181105);
  int trial = 0, worked = 0, reported = 0;
  for (const auto& [name, bytes] : files) {
    // The empty file, the file without its last byte, and three cuts anywhere.
    std::vector<size_t> cuts = {0, bytes.size() - 1};
    for (int i = 0; i < 3; ++i) cuts.push_back(random() % bytes.size());
    for (const size_t cut : cuts) {
      const std::string what = name + " cut at byte " + std::to_string(cut);
      const TRoad road{Dir / ("trial" + std::to_string(trial++))};
      fs::create_directories(road.Dir);
      for (const auto& [other, content] : files)
        WriteBytes(road.Dir / other, other == name ? content.substr(0, cut) : content);
      const std::map<std::string, std::string> before = Snapshot(road.Dir);

      // Each step writes only under its own new output base.
      const std::vector<bool> outcomes = {
          WorksOrReports([&] { Train(road.Svm(), (road.Dir / "retrain").string()); }, what),
          WorksOrReports(
              [&] { Project(road.Model(), road.Svm(), (road.Dir / "reproject").string()); }, what),
          WorksOrReports([&] { OpenInMapViewer(road); }, what),
          WorksOrReports([&] { OpenInManifoldViewer(road); }, what)};
      for (const bool ok : outcomes) (ok ? worked : reported) += 1;
      if (cut == 0 && emptied.count(name)) {
        EXPECT_EQ(outcomes, emptied.at(name)) << what;
      }

      const std::map<std::string, std::string> after = Snapshot(road.Dir);
      for (const auto& [file, content] : before) {
        ASSERT_TRUE(after.count(file)) << file << " removed, " << what;
        EXPECT_TRUE(after.at(file) == content) << file << " changed, " << what;
      }
      fs::remove_all(road.Dir);
    }
  }
  // The cuts reach both outcomes: some steps read what is left, others refuse it.
  EXPECT_GT(worked, 0);
  EXPECT_GT(reported, 0);
}
