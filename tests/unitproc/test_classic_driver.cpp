// The classic run driver and the procedures that the drivers share.
#include "unitproc.h"
#include "unitproc_test_util.h"

#include "UGTMXML.h"
#include "unitprocsteps.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace pardel::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Each block of a .mat result file begins with a line that starts with this text, so counting such
// lines counts the file's blocks.
const char* const BlockHeader = "*.*.*.*.*/ ";

class ClassicDriver : public ScratchDir {
protected:
  // The options use 25 samples and 4 as the fourth argument; the model read back in
  // OneIterationRunWritesTheModelAfterIt holds K 25 and M 4.
  TRGtmOptions TrainOptions(const std::string& Base) const {
    TRGtmOptions o = TrainingOptions(Fixture("train.svm"), Path(Base), 25, 4);
    o.MaxIter = 10;
    return o;
  }
  // A "Use model" run on the model that a training run with base "model" wrote.
  TRGtmOptions UseOptions(const std::string& Base, bool SaveInfo) {
    // Every call trains again and rewrites model.xml in the folder, so two calls in one test leave
    // the second training's model.
    TStringLog log;
    DoClassicGTM(TrainOptions("model"), log);
    TRGtmOptions o;
    o.ModelFile = Path("model.xml");
    o.ProjectFile = Fixture("project7.svm");
    o.OutputBase = Path(Base);
    o.UseModel = true;
    o.SaveInfo = SaveInfo;
    return o;
  }
};

TEST_F(ClassicDriver, TrainingRunLogsItsSetUpAndIterations) {
  TStringLog log;
  DoClassicGTM(TrainOptions("run"), log);
  // The first four lines are the reminder block, then the count of training rows, then the first
  // log-likelihood, then one line per iteration, so a run of 10 iterations gives at least 8 lines.
  ASSERT_GE(log.Lines.size(), 8u);
  EXPECT_THAT(std::vector<std::string>(log.Lines.begin(), log.Lines.begin() + 5),
              ElementsAre("******************Reminder******************", "Width of rbf: 1",
                          "Regularization coefficient: 1", std::string(44, '*'),
                          "Number of training instances: 12"));
  EXPECT_THAT(log.Lines[5], StartsWith("First LLt="));
  // gtest's own regular expressions (POSIX extended here): <regex> sets off false warnings of
  // uninitialised use in GCC 12's sanitizer builds.
  const std::string num = "-?[0-9]+\\.[0-9]{5}", pos = "[0-9]+\\.[0-9]{5}";
  // The first iteration has no earlier likelihood, so its line ends after LLmap with a trailing
  // space and has no change fields. Each number has five decimals.
  EXPECT_THAT(log.Lines[6], MatchesRegex("Iter\\.: 1 LLmap=" + num + " "));
  const std::string later = "Iter\\.: [0-9]+ LLmap=" + num + " DLLmap=" + num + " %DLLmap=" + pos +
                            " DW=" + pos + " %DW=" + pos;
  // Every line after the first iteration line must be an iteration line, so no warning or other
  // text may appear among them.
  for (size_t i = 7; i < log.Lines.size(); ++i) EXPECT_THAT(log.Lines[i], MatchesRegex(later));
  EXPECT_EQ(log.CountStarting("WARNING"), 0); // nothing to clean up in an empty folder
  EXPECT_TRUE(Exists(Path("run.xml")));
  // The training file has 12 rows, and runR.svm gets one line for each of them.
  EXPECT_EQ(FileLines(Path("runR.svm")).size(), 12u);
  EXPECT_FALSE(Exists(Path("runPrj.mat"))); // training projects nothing
  EXPECT_FALSE(Exists(Path("runWPhi.mat")));
}

TEST_F(ClassicDriver, OneIterationRunWritesTheModelAfterIt) {
  TRGtmOptions o = TrainOptions("run");
  o.MaxIter = 1;
  TStringLog log;
  DoClassicGTM(o, log);
  const std::vector<std::string> iters = log.Starting("Iter.: ");
  ASSERT_EQ(iters.size(), 1u);
  EXPECT_THAT(iters[0], ::testing::Not(HasSubstr("DLLmap")));
  TGTMXML xml;
  TcGTM back;
  xml.ReadGTMModel(back, Path("run.xml"));
  // The model file records the number of iterations that ran, together with K and M from the
  // options.
  EXPECT_EQ(back.nIter, 1);
  EXPECT_EQ(back.K, 25);
  EXPECT_EQ(back.M, 4);
}

TEST_F(ClassicDriver, SecondRunDeletesTheFirstRunsFilesInOrder) {
  TRGtmOptions o = TrainOptions("run");
  o.SaveInfo = true;
  TStringLog first, second;
  DoClassicGTM(o, first);
  EXPECT_EQ(first.CountStarting("WARNING"), 0);
  // The second run over the same base, with SaveInfo set, must delete the first run's files in
  // this order: R, WPhi, PC123, WPhi3D.
  DoClassicGTM(o, second);
  EXPECT_THAT(second.Starting("WARNING"),
              ElementsAre("WARNING: File " + Path("runR.svm") + " is deleted",
                          "WARNING: File " + Path("runWPhi.mat") + " is deleted",
                          "WARNING: File " + Path("runPC123.mat") + " is deleted",
                          "WARNING: File " + Path("runWPhi3D.mat") + " is deleted"));
  // Twelve lines and not 24 show that runR.svm was replaced, not appended to.
  EXPECT_EQ(FileLines(Path("runR.svm")).size(), 12u); // one run's lines, not two
}

TEST_F(ClassicDriver, ARunDeletesTheEarlierFilesNamedAsTheirWritersNameThem) {
  // The base's extension is replaced for the result files, kept for Z.mat and Z3D.mat.
  for (const char* name :
       {"runR.mat", "runZtest.mat", "run.oldZ.mat", "run.oldZ3D.mat", "run.xml", "run.oldZ.txt"})
    WriteLines(Path(name), {"x"});
  TStringLog log;
  // With the base "run.old", the result files take the name "run", with the extension replaced,
  // while Z.mat and Z3D.mat keep "run.old". The model file run.xml is overwritten without a
  // warning, and run.oldZ.txt matches no name any writer uses, so it stays.
  DoClassicGTM(TrainOptions("run.old"), log);
  EXPECT_THAT(log.Starting("WARNING"),
              ElementsAre("WARNING: File " + Path("runR.mat") + " is deleted",
                          "WARNING: File " + Path("runZtest.mat") + " is deleted",
                          "WARNING: File " + Path("run.oldZ.mat") + " is deleted",
                          "WARNING: File " + Path("run.oldZ3D.mat") + " is deleted"));
  EXPECT_FALSE(Exists(Path("runR.mat")));
  EXPECT_NE(FileLines(Path("run.xml")), std::vector<std::string>{"x"}); // the new model file
  EXPECT_TRUE(Exists(Path("run.oldZ.txt")));
}

TEST_F(ClassicDriver, UseModelWritesTheProjectionFiles) {
  struct Case {
    bool SaveInfo;
    std::vector<std::string> Present, Absent;
  };
  // Without SaveInfo a projection writes only R.svm and Prj.mat. With it, the Z, Z3D, WPhi, PC123
  // and WPhi3D files are added.
  const Case cases[] = {
      {false, {"R.svm", "Prj.mat"}, {"Z.mat", "Z3D.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat"}},
      {true, {"R.svm", "Prj.mat", "Z.mat", "Z3D.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat"}, {}},
  };
  for (const Case& c : cases) {
    const std::string base = c.SaveInfo ? "full" : "plain";
    TStringLog log;
    DoClassicGTM(UseOptions(base, c.SaveInfo), log);
    EXPECT_EQ(log.CountStarting("Likelyhood of projected data: "), 1);
    EXPECT_EQ(log.CountStarting("Iter.: "), 0);
    for (const std::string& f : c.Present) EXPECT_TRUE(Exists(Path(base + f))) << base + f;
    for (const std::string& f : c.Absent) EXPECT_FALSE(Exists(Path(base + f))) << base + f;
    EXPECT_EQ(FileLines(Path(base + "R.svm")).size(), 7u);
    EXPECT_EQ(FileLines(Path(base + "Prj.mat")).size(), 9u); // header, 7 rows, footer
    EXPECT_FALSE(Exists(Path(base + ".xml")));               // projection writes no model
  }
}

// Projecting twice over the same base must leave one block in each Z file and in Prj.mat, so the
// second run replaces them and does not append. Its likelihood lines must also equal the first
// run's.
TEST_F(ClassicDriver, RepeatedProjectionKeepsOneBlockInZFiles) {
  const TRGtmOptions o = UseOptions("proj", true);
  TStringLog first, second;
  DoClassicGTM(o, first);
  DoClassicGTM(o, second);
  EXPECT_EQ(CountLinesStarting(Path("projZ.mat"), BlockHeader), 1);
  EXPECT_EQ(CountLinesStarting(Path("projZ3D.mat"), BlockHeader), 1);
  EXPECT_EQ(CountLinesStarting(Path("projPrj.mat"), BlockHeader), 1);
  EXPECT_EQ(first.Starting("Likelyhood"), second.Starting("Likelyhood"));
}

TEST_F(ClassicDriver, UseModelWithoutRowsIsRefusedBeforeAnythingIsDeleted) {
  TRGtmOptions o = UseOptions("proj", false);
  WriteLines(Path("empty.svm"), {});
  // Two cases: a project file name that is empty, and a file with no lines. Both must be refused
  // before any log line is written and before the earlier result files are deleted.
  for (const std::string& projectFile : {std::string(), Path("empty.svm")}) {
    WriteLines(Path("projR.svm"), {"old"});
    WriteLines(Path("projPrj.mat"), {"old"});
    o.ProjectFile = projectFile;
    TStringLog log;
    try {
      DoClassicGTM(o, log);
      ADD_FAILURE() << "no error for " << projectFile;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), StartsWith("ERROR: no data to project."));
    }
    EXPECT_TRUE(log.Lines.empty()) << projectFile;
    EXPECT_EQ(FileLines(Path("projR.svm")), std::vector<std::string>{"old"}) << projectFile;
    EXPECT_TRUE(Exists(Path("projPrj.mat"))) << projectFile;
  }
}

// The model has 3 descriptors: rows of another count are projected as before, with one
// warning line that names both counts, and the first line beyond the model's, before the
// likelihood of the projected data.
TEST_F(ClassicDriver, RowsOfAnotherDescriptorCountAreProjectedWithAWarning) {
  TRGtmOptions o = UseOptions("proj", false);
  const struct {
    std::vector<std::string> Rows;
    std::string Warning;
  } cases[] = {
      {{"0 1:0.5 2:1.5", "1 2:0.5"},
       "WARNING: the data to project have 2 descriptors, the model has 3."},
      {{"0 1:0.5 3:1", "0 1:0.5 3:1 5:2"},
       "WARNING: the data to project have 5 descriptors, the model has 3. Descriptors beyond the "
       "model's are ignored (first at line 2), missing ones read as 0."},
      {{"0 1:0.5 2:1.5 3:1"}, ""},
  };
  for (const auto& c : cases) {
    WriteLines(Path("rows.svm"), c.Rows);
    o.ProjectFile = Path("rows.svm");
    TStringLog log;
    DoClassicGTM(o, log);
    const std::vector<std::string> warnings = log.Starting("WARNING: the data to project");
    if (c.Warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << c.Warning;
    // Only the start is compared, because the warning for fewer descriptors goes on past the
    // counts.
    EXPECT_THAT(warnings[0], StartsWith(c.Warning));
    // The warning comes just before the likelihood; the clean-up's lines of a second run follow.
    const auto likelihood = std::find_if(log.Lines.begin(), log.Lines.end(), [](const auto& l) {
      return l.rfind("Likelyhood of projected data: ", 0) == 0;
    });
    ASSERT_NE(likelihood, log.Lines.begin());
    EXPECT_THAT(*(likelihood - 1), StartsWith(c.Warning));
    // R.svm has one line per projected row, whatever the row's descriptor count.
    EXPECT_EQ(FileLines(Path("projR.svm")).size(), c.Rows.size());
  }
}

TEST_F(ClassicDriver, TrainAndProjectTheRemainingLines) {
  TRGtmOptions o = TrainOptions("run");
  // The first 8 of the 12 lines train the model and the other 4 are projected, so R.svm has 4
  // lines and Prj.mat has 4 rows plus its header and footer.
  o.TrainLines = 8;
  o.UseModel = true;
  TStringLog log;
  DoClassicGTM(o, log);
  EXPECT_THAT(log.Lines, ::testing::Contains("Number of training instances: 8"));
  EXPECT_EQ(log.CountStarting("Likelyhood of projected data: "), 1);
  EXPECT_EQ(FileLines(Path("runR.svm")).size(), 4u);
  EXPECT_EQ(FileLines(Path("runPrj.mat")).size(), 6u);
}

TEST_F(ClassicDriver, MissingInputFileStopsTheRunWithTheOpenError) {
  TRGtmOptions o = TrainOptions("run");
  o.InputFile = Path("nothing.svm");
  TStringLog log;
  try {
    DoClassicGTM(o, log);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // The whole message is compared, so the quotes around the path are part of what is checked.
    EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + Path("nothing.svm") + "\"");
  }
}

// Training on an empty file is refused while it is read, before the clean-up: the earlier
// run's files stay.
TEST_F(ClassicDriver, TrainingOnAnEmptyFileIsRefusedBeforeAnythingIsDeleted) {
  TRGtmOptions o = TrainOptions("run");
  WriteLines(Path("empty.svm"), {});
  WriteLines(Path("runR.svm"), {"old"});
  o.InputFile = Path("empty.svm");
  TStringLog log;
  EXPECT_THROW(DoClassicGTM(o, log), std::runtime_error);
  // An empty log shows that the refusal comes even before the reminder block is written.
  EXPECT_TRUE(log.Lines.empty());
  EXPECT_EQ(FileLines(Path("runR.svm")), std::vector<std::string>{"old"});
}

TEST(SetGTMMols, NewModelTakesThePreprocessingLoadedModelKeepsItsOwn) {
  struct Case {
    int ModelCode, Argument, Expected;
  };
  // In these cases a model whose Preprocess is 1 takes the argument, 3, while codes 2 and 0 keep
  // their own. Each read leaves count at 0 and N at the training file's 12 rows.
  for (const Case c : {Case{1, 3, 3}, Case{2, 3, 2}, Case{0, 4, 0}}) {
    TcGTM model;
    model.Preprocess = c.ModelCode;
    TMatrix rows;
    int count = -1;
    TStringLog log;
    SetGTMMols(model, rows, count, Fixture("train.svm"), "", -1, false, c.Argument, log);
    EXPECT_EQ(model.Preprocess, c.Expected);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(model.N, 12);
  }
}

TEST(ReadGTMModelIntoModel, SetsTheLoadedFlagAndWarnsOfValuesThatAreNotNumbers) {
  const TScratchFolder scratch("unitproc_");
  const std::string dir = scratch.Path().string();
  TRGtmOptions o;
  o.InputFile = Fixture("train.svm");
  o.OutputBase = dir + "/m";
  o.SampleCount = 9;
  o.TraitCount = 4;
  o.MaxIter = 2;
  TStringLog log;
  DoClassicGTM(o, log);
  // Reading with the loaded flag set or cleared sets ModelLoaded to match, and K is 9 either way.
  for (bool loaded : {true, false}) {
    TcGTM model;
    ReadGTMModel(model, dir + "/m.xml", loaded, log);
    EXPECT_EQ(model.ModelLoaded, loaded);
    EXPECT_EQ(model.K, 9);
  }
  EXPECT_EQ(log.CountStarting("WARNING"), 0);
  // A column mean and a weight that are not numbers read as 0, with one warning for the file
  // at the first of them: the first value of each element's first row.
  std::vector<std::string> lines = FileLines(dir + "/m.xml");
  // The lambda finds the first line that begins with "  <" and the tag. It replaces the text
  // between that line's first '>' and its first ',' with Value, which is the first value of the
  // element's first row.
  const auto damage = [&](const std::string& Tag, const char* Value) {
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind("  <" + Tag, 0) == 0;
    });
    const size_t from = line->find('>') + 1;
    line->replace(from, line->find(',') - from, Value);
  };
  damage("Mean", "abc");
  damage("Manifold", "nan");
  const std::string damaged = dir + "/damaged.xml";
  WriteLines(damaged, lines);
  o.UseModel = true;
  o.ModelFile = damaged;
  o.ProjectFile = o.InputFile;
  o.InputFile.clear();
  o.OutputBase = dir + "/p";
  TStringLog projection;
  DoClassicGTM(o, projection);
  EXPECT_THAT(
      projection.Lines,
      Contains("WARNING: 2 values of " + damaged +
               " are not numbers and were read as 0 (first at line 3, in the element Mean)"));
  EXPECT_EQ(projection.CountStarting("WARNING"), 1);
  std::filesystem::remove_all(dir);
}

// The iteration line and the stopping rules, on weights and log-likelihoods set by hand.
TEST(IterationLine, ReportsChangesFromTheSecondIterationOn) {
  TMatrix W;
  DimMatrix(W, 2, 2);
  W[1][1] = 1;
  W[2][2] = 2;
  W[1][0] = 99; // column 0 takes no part
  // The change fields are measured on columns 1 and 2 of the rows, which is why W[1][0] can change
  // freely between calls without moving DW.
  TIterationLine lines(W, 2, 2);
  bool converged = true;
  EXPECT_EQ(lines.Line(1, -5, 0, EStopRule::LogLikelihood, 0.001, converged),
            "Iter.: 1 LLmap=-5.00000 ");
  EXPECT_FALSE(converged);
  W[1][1] = 1.5;  // change 0.5
  W[2][1] = -0.8; // change 0.8, the largest
  W[1][0] = -99;
  // DLLmap is -4 minus -5, which is 1, and %DLLmap is 1 against the earlier 5, which is 20. DW is
  // the largest single change of the weights, 0.8.
  EXPECT_EQ(lines.Line(2, -4, -5, EStopRule::LogLikelihood, 0.001, converged),
            "Iter.: 2 LLmap=-4.00000 DLLmap=1.00000 %DLLmap=20.00000 DW=0.80000 %DW=20.00000");
  EXPECT_FALSE(converged);
  // Unchanged weights: the change is measured from the previous iteration, not from zero.
  EXPECT_EQ(lines.Line(3, -4.5, -4, EStopRule::LogLikelihood, 0.001, converged),
            "Iter.: 3 LLmap=-4.50000 DLLmap=-0.50000 %DLLmap=12.50000 DW=0.00000 %DW=0.00000");
  EXPECT_TRUE(converged); // a decrease stops the run
  // Under the Weights rule it is the weight change, not the likelihood, that decides convergence.
  lines.Line(4, -4, -4.5, EStopRule::Weights, 0.001, converged);
  EXPECT_TRUE(converged); // no weight change
}

TEST(RunEMLoop, StopsAtConvergenceOrAfterMaxIter) {
  struct Case {
    std::vector<double> LL;
    int MaxIter;
    double Precision;
    size_t Iterations;
  };
  // A precision of -1 lets the run go on past the fall at iteration 4 to MaxIter. A MaxIter of 0
  // still runs one iteration. A rise of 0.0001 from -10 is too small for the precision of 0.001
  // and stops the run at the second iteration.
  const Case cases[] = {
      {{-10, -9, -8.5, -8.6, -8}, 5, 0.001, 4}, // the decrease at iteration 4 stops it
      {{-10, -9, -8.5, -8.6, -8}, 5, -1, 5},
      {{-10, -9, -8.5}, 2, 0.001, 2},
      {{-10}, 0, 0.001, 1}, // at least one iteration
      {{-10, -9.9999}, 5, 0.001, 2},
  };
  for (const Case& c : cases) {
    TMatrix W;
    DimMatrix(W, 1, 1);
    TIterationLine lines(W, 1, 1);
    TRGtmOptions o;
    o.MaxIter = c.MaxIter;
    o.ConvPrecision = c.Precision;
    TStringLog log;
    size_t next = 0;
    // at() throws if the loop asks for more likelihoods than a case lists, so each case's list
    // also bounds how many iterations may run.
    RunEMLoop(o, log, lines, EStopRule::LogLikelihood, [&] { return c.LL.at(next++); });
    EXPECT_EQ(log.Lines.size(), c.Iterations) << c.MaxIter << " " << c.Precision;
    // Each iteration writes its line as a separate log event.
    EXPECT_EQ(log.Events, static_cast<int>(log.Lines.size()));
  }
}

} // namespace
} // namespace pardel::test
