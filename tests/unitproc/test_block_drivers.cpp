// The block drivers, the banner and the sparse row readers.
#include "unitproc.h"
#include "unitproc_test_util.h"

#include "ufileerror.h"
#include "ustrlist.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace pardel::test {
namespace {

using ::testing::ElementsAre;

const char* const BlockHeader = "*.*.*.*.*/ ";

class BlockDriver : public ScratchDir {
protected:
  TRGtmOptions BlockOptions(const std::string& Base, int BlockSize) const {
    TRGtmOptions o = TrainingOptions(Fixture("train.svm"), Path(Base), 16, 4);
    o.MaxIter = 3;
    o.BlockSize = BlockSize;
    return o;
  }
};

TEST_F(BlockDriver, ClassicTrainsBlockByBlock) {
  TStringLog log;
  DoClassicGTMB(BlockOptions("run", 5), log); // 12 lines: blocks of 5, 5 and 2
  EXPECT_EQ(log.Lines.front(), "block classical");
  EXPECT_EQ(log.CountStarting("New block. Likelyhood of new block: "), 3);
  EXPECT_EQ(log.CountStarting("End block"), 3);
  // Every block restarts the iteration count.
  EXPECT_EQ(log.CountStarting("Iter.: 1 "), 3);
  EXPECT_EQ(log.CountStarting("Iter.: 3 "), 3);
  EXPECT_TRUE(Exists(Path("run.xml")));
  EXPECT_FALSE(Exists(Path("runR.svm"))); // no projection file, no result files
}

TEST_F(BlockDriver, ClassicProjectsEachBlockOnce) {
  TRGtmOptions o = BlockOptions("run", 3);
  o.ProjectFile = Fixture("project7.svm");
  o.UseModel = true;
  TStringLog log;
  DoClassicGTMB(o, log);
  // Training has 4 blocks of 3; projection 3 blocks (3, 3, 1) with "End block" between them.
  std::vector<std::string> tail;
  for (const std::string& l : log.Lines)
    if (l.rfind("Likelyhood of projected data: ", 0) == 0 || !tail.empty())
      tail.push_back(l.substr(0, 12));
  EXPECT_THAT(
      tail, ElementsAre("Likelyhood o", "End block", "Likelyhood o", "End block", "Likelyhood o"));
  EXPECT_EQ(CountLinesStarting(Path("runPrj.mat"), BlockHeader), 3);
  EXPECT_EQ(FileLines(Path("runPrj.mat")).size(), 3u * 2 + 7);
  EXPECT_EQ(FileLines(Path("runR.svm")).size(), 7u);
}

// The map has 3 descriptors. Rows to project of another D give one warning for the run, which
// tells the file's largest index whatever block holds it, as a run without blocks does: none for
// a file that reaches 3 in one block only, the largest index for one beyond it in one block.
TEST_F(BlockDriver, ClassicWarnsOnceWithTheFilesDescriptorCount) {
  const std::string two = "0 1:0.5 2:1.5";
  const std::string other = "WARNING: the data to project have ";
  const struct {
    const char* what;
    std::string line6; // the sixth of the seven lines, the others being `two`
    std::vector<std::string> warnings;
  } cases[] = {
      {"2 descriptors in every block",
       two,
       {other + "2 descriptors, the model has 3. Descriptors beyond the model's are ignored, "
                "missing ones read as 0."}},
      {"the model's 3 in one block", "0 1:0.5 3:1", {}},
      {"5 in one block",
       "0 1:0.5 5:1",
       {other + "5 descriptors, the model has 3. Descriptors beyond the model's are ignored "
                "(first at line 6), missing ones read as 0."}},
  };
  const auto warnings = [&](const TStringLog& Log) { return Log.Starting(other); };
  TStringLog trained;
  DoClassicGTMB(BlockOptions("model", 4), trained);
  TRGtmOptions unblocked;
  unblocked.ModelFile = Path("model.xml");
  unblocked.ProjectFile = Path("rows.svm");
  unblocked.OutputBase = Path("one");
  unblocked.UseModel = true;
  for (const auto& c : cases) {
    std::vector<std::string> rows(7, two);
    rows[5] = c.line6;
    WriteLines(Path("rows.svm"), rows);
    TStringLog once;
    DoClassicGTM(unblocked, once);
    EXPECT_EQ(warnings(once), c.warnings) << c.what << ", without blocks";
    // On the model file in blocks of 2 and 4, and on a map trained in the same run.
    for (const auto& [blockSize, trains] : {std::pair{2, false}, {4, false}, {4, true}}) {
      TRGtmOptions o = BlockOptions("run", blockSize);
      if (!trains) {
        o.InputFile.clear();
        o.ModelFile = Path("model.xml");
      }
      o.ProjectFile = Path("rows.svm");
      o.UseModel = true;
      TStringLog log;
      DoClassicGTMB(o, log);
      EXPECT_EQ(warnings(log), c.warnings) << c.what << ", blocks of " << blockSize;
      EXPECT_EQ(log.CountStarting("Likelyhood of projected data: "), blockSize == 2 ? 4 : 2);
      if (c.warnings.empty()) continue;
      // Before the first block's projection.
      const auto first = std::find_if(log.Lines.begin(), log.Lines.end(), [](const auto& l) {
        return l.rfind("Likelyhood of projected data: ", 0) == 0;
      });
      ASSERT_NE(first, log.Lines.begin());
      EXPECT_EQ(*std::prev(first), c.warnings[0]) << c.what;
    }
  }
}

TEST_F(BlockDriver, ClassicWithAnEmptyProjectionFileIsRefusedBeforeTheCleanUp) {
  TRGtmOptions o = BlockOptions("run", 4);
  WriteLines(Path("empty.svm"), {});
  o.ProjectFile = Path("empty.svm");
  o.UseModel = true;
  WriteLines(Path("runR.svm"), {"old"});
  TStringLog log;
  EXPECT_THROW(DoClassicGTMB(o, log), std::runtime_error);
  EXPECT_THAT(log.Lines, ElementsAre("block classical"));
  EXPECT_EQ(FileLines(Path("runR.svm")), std::vector<std::string>{"old"});
  EXPECT_FALSE(Exists(Path("run.xml")));
}

// The map's D comes from its first block: the later blocks' descriptors beyond it (5 at line 6,
// 6 at line 10 as the first entry of its line) get one warning before the first iteration.
// The same file in one block makes a map of all six.
TEST_F(BlockDriver, TrainingNamesTheDescriptorsOfLaterBlocksBeyondTheMap) {
  const std::string warning = "WARNING: the training data have 6 descriptors, the map has 3. "
                              "Descriptors beyond the map's are ignored (first at line 6).";
  const struct {
    const char* what;
    EGTMType type;
    int blockSize, D;
  } cases[] = {
      {"classic blocks", BISHOP, 4, 3},
      {"multinomial blocks", MULTINOMIAL, 4, 3},
      {"classic, one block", BISHOP, 0, 6},
      {"multinomial, one block", MULTINOMIAL, 0, 6},
  };
  for (const auto& c : cases) {
    TRGtmOptions o = BlockOptions("run", c.blockSize);
    o.InputFile = Fixture("later_blocks.svm");
    o.GtmType = c.type;
    TStringLog log;
    RunDriver(o, log);
    const auto position = [&](const std::string& Prefix) { // in the log
      return std::find_if(log.Lines.begin(), log.Lines.end(),
                          [&](const std::string& l) { return l.rfind(Prefix, 0) == 0; }) -
             log.Lines.begin();
    };
    EXPECT_EQ(log.CountStarting("WARNING: the training data"), c.blockSize > 0 ? 1 : 0) << c.what;
    if (c.blockSize > 0) {
      EXPECT_LT(position(warning), position("Iter.: 1 ")) << c.what;
    }
    std::unique_ptr<TGTMBase> model;
    if (c.type == BISHOP)
      model = std::make_unique<TcGTM>();
    else
      model = std::make_unique<TuGTMMN>();
    ReadGTMModel(*model, Path("run.xml"), true, log);
    EXPECT_EQ(model->D, c.D) << c.what;
  }
}

TEST(Welcome, BannerOfTwentyLines) {
  TStringLog log;
  Welcome(log);
  ASSERT_EQ(log.Lines.size(), 20u);
  EXPECT_EQ(log.Events, 1);
  EXPECT_EQ(log.Lines[0], "");
  EXPECT_EQ(log.Lines[1], std::string(34, '_'));
  EXPECT_EQ(log.Lines[2], std::string(34, ' '));
  EXPECT_EQ(log.Lines[13], std::string(34, '_'));
  std::string drawing;
  for (int i = 3; i < 13; ++i) {
    EXPECT_EQ(log.Lines[i].size(), 34u) << i;
    drawing += log.Lines[i];
  }
  EXPECT_NE(drawing.find("WELCOME TO QUILLON"), std::string::npos);
  EXPECT_NE(drawing.find("2018"), std::string::npos);
  EXPECT_THAT(std::vector<std::string>(log.Lines.begin() + 14, log.Lines.begin() + 16),
              ElementsAre("", ""));
  EXPECT_EQ(log.Lines[19], "");
}

class RowReaders : public ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
      lines.push_back(std::to_string(i) + " 1:" + std::to_string(i) + " " +
                      std::to_string(3 + i % 2) + ":0.5");
    WriteLines(Path("ten.svm"), lines);
  }
};

TEST_F(RowReaders, RangeOfLinesBecomesRowsFromOne) {
  TSMatrix rows;
  TVector labels;
  rows.AddElement(9, 9, 9); // cleared first
  ReadMols(Path("ten.svm"), rows, labels, 2, 5);
  ASSERT_EQ(labels.High(), 3);
  EXPECT_EQ(labels[1], 2);
  EXPECT_EQ(labels[3], 4);
  ASSERT_EQ(rows.Count(), 6);
  EXPECT_EQ(rows.MaxRow, 3);
  const TRecMatrix* first = rows.Items(0);
  EXPECT_EQ(first->Row, 1);
  EXPECT_EQ(first->Col, 1);
  EXPECT_EQ(first->Value, 2);
  const TRecMatrix* last = rows.Items(5);
  EXPECT_EQ(last->Row, 3);
  EXPECT_EQ(last->Col, 3);
  EXPECT_EQ(last->Value, 0.5);
}

TEST_F(RowReaders, LimitsOfTheRead) {
  struct Case {
    int First, Last, Rows;
  };
  // Last - First of 0 still reads one line; a range past the end stops at the end.
  for (const Case c : {Case{0, -1, 10}, Case{7, 0, 3}, Case{4, 4, 1}, Case{8, 20, 2}}) {
    TSMatrix rows;
    ReadMols(Path("ten.svm"), rows, c.First, c.Last);
    EXPECT_EQ(rows.MaxRow, c.Rows) << c.First << ".." << c.Last;
  }
  TTextReader reader(Path("ten.svm"));
  TSMatrix rows;
  TVector labels;
  ReadMols(reader, rows, labels, 4);
  ReadMols(reader, rows, labels, 0);
  EXPECT_EQ(labels.High(), 1);
  EXPECT_EQ(labels[1], 4); // the reader went on after the first four lines
}

TEST_F(RowReaders, EmptyFileFailsOnItsEmptyFirstLine) {
  WriteLines(Path("empty.svm"), {});
  TSMatrix rows;
  try {
    ReadMols(Path("empty.svm"), rows, 0, -1);
    ADD_FAILURE();
  } catch (const EFileError& e) {
    EXPECT_EQ(e.File, Path("empty.svm"));
    EXPECT_TRUE(CarriesError<EListError>(e));
  }
  EXPECT_THROW(ReadMols(Path("none.svm"), rows, 0, -1), EFOpenError);
}

TEST_F(RowReaders, AtMost32767RowsAreRead) {
  TSMatrix rows;
  TVector labels;
  WriteLines(Path("max.svm"), std::vector<std::string>(32767, "1 2:0.5"));
  ReadMols(Path("max.svm"), rows, labels, 0, -1);
  EXPECT_EQ(labels.High(), 32767);
  EXPECT_EQ(rows.MaxRow, 32767);
  // Found by fuzzing: one line more wrote its label past an empty label vector.
  WriteLines(Path("over.svm"), std::vector<std::string>(32768, "1 2:0.5"));
  try {
    ReadMols(Path("over.svm"), rows, labels, 0, -1);
    ADD_FAILURE() << "32768 rows read";
  } catch (const EGTMError& e) {
    EXPECT_STREQ(e.what(), "ERROR: dataset size (32768) over the maximum allowed (32767)");
  }
}

TEST(TrainDefaults, FillWidthSamplesAndRegularization) {
  struct Case {
    int K, M;
    double Width, Reg;
    int ExpectedK;
    double ExpectedWidth, ExpectedReg;
  };
  const Case cases[] = {
      {-1, 1, -1, -1, 25, 4.0, 1.0}, // the window's start values
      {100, 1, -1, -1, 100, 0.564, 1.0},
      {100, 1, 0.3, 0.5, 100, 0.3, 0.5},
      {0, 4, -1, -1, 100, 2.0, 1.0},
      {-5, 2, 0.7, -1.0000001, 50, 0.7, -1.0000001}, // only exactly -1 means automatic
  };
  for (const Case& c : cases) {
    TRGtmOptions o;
    o.SampleCount = c.K;
    o.TraitCount = c.M;
    o.RbfWidth = c.Width;
    o.Regularization = c.Reg;
    SetTrainDefaults(o);
    EXPECT_EQ(o.SampleCount, c.ExpectedK);
    EXPECT_DOUBLE_EQ(o.RbfWidth, c.ExpectedWidth);
    EXPECT_EQ(o.Regularization, c.ExpectedReg);
  }
}

TEST(TrainDefaults, SampleCountsThatNoMapHoldsAreRefusedAfterTheOptionsBlock) {
  struct Case {
    int K, M;
    std::string Samples;
  };
  // No samples; more than a matrix holds; 25 M beyond 32 bits.
  for (const Case& c :
       {Case{-3, 0, "0"}, Case{40000, 1, "40000"}, Case{-1, 100000000, "2147483647"}}) {
    TRGtmOptions o;
    o.SampleCount = c.K;
    o.TraitCount = c.M;
    SetTrainDefaults(o);
    TStringLog log;
    EXPECT_THROW(WriteTrainOptions(o, log), EGTMOptionsError);
    EXPECT_EQ(log.Lines.back(), "ERROR: invalid setup. The number of samples (" + c.Samples +
                                    ") must be 1 to 32767.");
    EXPECT_EQ(log.CountStarting("***********************BEGIN COMPUTATIONS"), 1);
  }
  TRGtmOptions largest;
  largest.SampleCount = 32767;
  TStringLog log;
  EXPECT_NO_THROW(WriteTrainOptions(largest, log));
}

TEST(RunDriver, UnknownKindIsRefused) {
  TRGtmOptions o;
  o.GtmType = UNK;
  TStringLog log;
  try {
    RunDriver(o, log);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ERROR: GTM type not recognized");
  }
  EXPECT_TRUE(log.Lines.empty());
}

} // namespace
} // namespace pardel::test
