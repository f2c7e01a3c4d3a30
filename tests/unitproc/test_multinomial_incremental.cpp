// The multinomial drivers and the incremental driver.
#include "unitproc.h"
#include "unitproc_test_util.h"

#include "UGTMXML.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace pardel::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Prj.mat line prefix; a single projection run is expected to write exactly one line starting with
// it.
const char* const BlockHeader = "*.*.*.*.*/ ";

class MultinomialDriver : public ScratchDir {
protected:
  // Trains on the counts.svm fixture, writing the model and results under Base in the scratch
  // folder.
  TRGtmOptions TrainOptions(const std::string& Base) const {
    return MultinomialOptions(Fixture("counts.svm"), Path(Base), 5);
  }
  // The options of a "Use model" run as the window builds them from a model file.
  TRGtmOptions UseOptions(const std::string& Model, const std::string& Base, bool SaveInfo) {
    TRGtmOptions o;
    o.ModelFile = Model;
    o.ProjectFile = Fixture("counts.svm");
    o.OutputBase = Path(Base);
    o.UseModel = true;
    o.SaveInfo = SaveInfo;
    TStringLog log;
    // The model file supplies GtmType and the map sizes, which the tests rely on; the read's log
    // is discarded.
    ReadGTMModel(o, Model, log);
    return o;
  }
};

TEST_F(MultinomialDriver, TrainingWritesAMultinomialModelFile) {
  TStringLog log;
  RunDriver(TrainOptions("mn"), log);
  EXPECT_EQ(log.Lines.front(), "batch multinomial");
  EXPECT_EQ(log.CountStarting("Iter.: 1 LLmap="), 1);
  EXPECT_EQ(log.CountStarting("Likelyhood of projected data: "), 1); // also without projection
  TGTMXML xml;
  TRGtmOptions back;
  // Reading the written model back gives a multinomial map of 16 samples and 4 traits.
  xml.ReadGTMModel(back, Path("mn.xml"));
  EXPECT_EQ(back.GtmType, MULTINOMIAL);
  EXPECT_EQ(back.SampleCount, 16);
  EXPECT_EQ(back.TraitCount, 4);
  const std::vector<std::string> r = FileLines(Path("mnR.svm"));
  // R.svm gets 12 lines, each labelled "?", and no Prj.mat is written.
  EXPECT_EQ(r.size(), 12u);
  EXPECT_THAT(r, Each(StartsWith("? ")));
  EXPECT_FALSE(Exists(Path("mnPrj.mat")));
}

TEST_F(MultinomialDriver, UseModelWritesTheSameFilesWithOrWithoutFullInformation) {
  TStringLog train;
  RunDriver(TrainOptions("mn"), train);
  // Both runs use the same trained model; separate bases keep their files apart so each check sees
  // only its own run.
  for (bool saveInfo : {false, true}) {
    const std::string base = saveInfo ? "full" : "plain";
    const TRGtmOptions o = UseOptions(Path("mn.xml"), base, saveInfo);
    ASSERT_EQ(o.GtmType, MULTINOMIAL);
    TStringLog log;
    RunDriver(o, log);
    EXPECT_EQ(log.Lines.front(), "batch multinomial");
    // A use-model run does not iterate EM, yet still logs one likelihood of the projected data.
    EXPECT_EQ(log.CountStarting("Iter.: "), 0);
    EXPECT_EQ(log.CountStarting("Likelyhood of projected data: "), 1);
    EXPECT_EQ(CountLinesStarting(Path(base + "Prj.mat"), BlockHeader), 1);
    EXPECT_EQ(FileLines(Path(base + "R.svm")).size(), 12u);
    // Neither run writes the latent maps or a model file, even when SaveInfo asks for full
    // information.
    for (const char* f : {"Z.mat", "Z3D.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat", ".xml"})
      EXPECT_FALSE(Exists(Path(base + f))) << base + f;
  }
}

// A projection refused for its rows deletes nothing and says why there is nothing to project.
TEST_F(MultinomialDriver, ProjectionWithoutRowsWithinTheModelIsRefusedBeforeTheCleanUp) {
  TStringLog train;
  RunDriver(TrainOptions("mn"), train);
  // o is reused across the cases; only ProjectFile changes between them.
  TRGtmOptions o = UseOptions(Path("mn.xml"), "proj", false);
  const struct {
    std::vector<std::string> Rows;
    std::string Message;
    std::vector<std::string> Log;
  } cases[] = {
      {{},
       "ERROR: no data to project. The file " + Path("rows.svm") + " holds no line.",
       {"batch multinomial"}},
      {{"1 8:2 9:1", "0 12:3"},
       "ERROR: no data to project. No line of " + Path("rows.svm") +
           " holds a descriptor within the model's D (7).",
       {"batch multinomial", "WARNING: 3 values of " + Path("rows.svm") +
                                 " are for descriptors beyond the model's D (7) and were "
                                 "ignored (first at line 1)"}},
  };
  for (const auto& c : cases) {
    WriteLines(Path("rows.svm"), c.Rows);
    // projR.svm is seeded so the test can see that a refused run leaves earlier results untouched.
    WriteLines(Path("projR.svm"), {"old"});
    o.ProjectFile = Path("rows.svm");
    TStringLog log;
    std::string message = "no error";
    try {
      ::testing::internal::CaptureStdout();
      RunDriver(o, log);
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(log.Lines, c.Log);
    EXPECT_EQ(FileLines(Path("projR.svm")), std::vector<std::string>{"old"});
  }
}

// Every line of the file to project has its row in R.svm and Prj.mat, so that the viewer
// lines records up with points: a line whose values all lie beyond the model's D (7), or that
// has a label only, projects with the same responsibility on every node, also at the end.
TEST_F(MultinomialDriver, EveryLineToProjectHasItsResultRow) {
  TStringLog train;
  RunDriver(TrainOptions("mn"), train);
  TRGtmOptions o = UseOptions(Path("mn.xml"), "proj", false);
  std::string uniform = "?";
  // Expected row for a line with nothing inside the model: label "?" and 1/16 = 0.0625 on each of
  // the 16 nodes.
  for (int k = 1; k <= 16; ++k) uniform += " " + std::to_string(k) + ":0.0625";
  // The cases put a beyond-D line or a label-only line last, then both in the middle.
  const std::vector<std::vector<std::string>> cases = {
      {"0 1:4 2:3", "1 2:2 3:5", "1 9:3"},
      {"0 1:4 2:3", "1 2:2 3:5", "1"},
      {"0 1:4 2:3", "1 9:3", "1", "1 2:2 3:5"},
  };
  for (const auto& rows : cases) {
    WriteLines(Path("rows.svm"), rows);
    o.ProjectFile = Path("rows.svm");
    TStringLog log;
    RunDriver(o, log);
    // The value of descriptor 9, beyond the model's 7, is named once, in the run's log.
    const auto at = std::find(rows.begin(), rows.end(), "1 9:3");
    const std::vector<std::string> beyond =
        at == rows.end() ? std::vector<std::string>()
                         : std::vector<std::string>{
                               "WARNING: 1 value of " + Path("rows.svm") +
                               " is for a descriptor beyond the model's D (7) and was ignored "
                               "(first at line " +
                               std::to_string(at - rows.begin() + 1) + ")"};
    EXPECT_EQ(log.Starting("WARNING: 1 value"), beyond);
    const std::vector<std::string> r = FileLines(Path("projR.svm"));
    ASSERT_EQ(r.size(), rows.size()) << rows.back();
    // Prj.mat holds two lines more than there are rows.
    EXPECT_EQ(FileLines(Path("projPrj.mat")).size(), rows.size() + 2) << rows.back();
    for (size_t i = 0; i < rows.size(); ++i) {
      // Only the rows with no descriptor inside the model are compared with the uniform row.
      if (rows[i] == "1" || rows[i] == "1 9:3") {
        EXPECT_EQ(r[i], uniform) << i;
      }
    }
  }
}

TEST_F(MultinomialDriver, BlockTrainingKeepsTheDimensionOfItsFirstBlock) {
  TRGtmOptions o = TrainOptions("mnb");
  o.BlockSize = 4; // the third block has a descriptor, 7, that the first one lacks
  o.MaxIter = 2;
  TStringLog log;
  RunDriver(o, log);
  EXPECT_EQ(log.Lines.front(), "block multinomial");
  EXPECT_EQ(log.CountStarting("Iter.: 1 LLmap="), 3); // one loop per block
  EXPECT_EQ(log.CountStarting("Iter.: 2 LLmap="), 3);
  EXPECT_EQ(log.CountStarting("New block"), 0);
  TGTMXML xml;
  TuGTMMN back;
  xml.ReadGTMModel(back, Path("mnb.xml"));
  EXPECT_EQ(back.D, 6);
  EXPECT_FALSE(Exists(Path("mnbR.svm"))); // no result files
}

class IncrementalDriver : public ScratchDir {
protected:
  TRGtmOptions Options(size_t Lines, int BlockSize) const {
    // data.svm is rewritten with the first Lines rows of train.svm, so each case controls how many
    // rows the blocks split.
    WriteLines(Path("data.svm"), FixtureLines("train.svm", Lines));
    TRGtmOptions o;
    o.GtmType = INCREMENTAL;
    o.InputFile = Path("data.svm");
    o.OutputBase = Path("inc");
    o.SampleCount = 9;
    o.TraitCount = 4;
    o.MaxIter = 3;
    o.ConvPrecision = -1e9; // every pass runs
    o.BlockSize = BlockSize;
    return o;
  }
};

TEST_F(IncrementalDriver, EveryPassVisitsEveryRowOnce) {
  struct Case {
    size_t Lines;
    int BlockSize;
    std::vector<std::string> Increments;
  };
  // Blocks of 3 over 10 rows give 3, 3, 3 and 1, four increments; 9 rows give three; a block of 20
  // covers all 9 rows in one.
  const Case cases[] = {
      {10, 3, {"Increment:1", "Increment:2", "Increment:3", "Increment:4"}},
      {9, 3, {"Increment:1", "Increment:2", "Increment:3"}},
      {9, 20, {"Increment:1"}},
  };
  for (const Case& c : cases) {
    TStringLog log;
    RunDriver(Options(c.Lines, c.BlockSize), log);
    EXPECT_THAT(log.Lines.front(), StartsWith("LLt="));
    for (int pass = 1; pass <= 3; ++pass) {
      // Increment lines start with "*Iter.: <pass> "; the token after that prefix up to the next
      // space names the increment.
      const std::string prefix = "*Iter.: " + std::to_string(pass) + " ";
      std::vector<std::string> increments;
      for (const std::string& l : log.Starting(prefix))
        increments.push_back(l.substr(prefix.size(), l.find(' ', prefix.size()) - prefix.size()));
      EXPECT_EQ(increments, c.Increments) << c.Lines << " lines, pass " << pass;
      // Each pass also logs a single summary line without the star.
      EXPECT_EQ(log.CountStarting("Iter.: " + std::to_string(pass) + " LLmap="), 1);
    }
    // The pass line follows the pass's last increment.
    const auto last =
        std::find(log.Lines.begin(), log.Lines.end(), log.Starting("*Iter.: 1 ").back());
    EXPECT_THAT(*(last + 1), StartsWith("Iter.: 1 LLmap="));
    EXPECT_TRUE(Exists(Path("inc.xml")));
    EXPECT_FALSE(Exists(Path("incR.svm"))); // no projection, no result files
  }
}

} // namespace
} // namespace pardel::test
