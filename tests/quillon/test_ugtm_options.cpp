/*
 * Tests for TRGtmOptions: its defaults, what Assign copies and what Reset clears, and the text
 * WriteOptions sends line by line to a run log. A TLines log records the lines in order, so a
 * whole run can be compared with an expected list that Join builds from the fixed header, a body
 * that depends on the type, and the fixed trailer. Other cases check only whether particular lines
 * are present or absent. For an invalid setup, WriteOptions must throw EGTMOptionsError and also
 * leave the error text as the log's last line.
 */
#include "ugtm_options.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pardel;

namespace {

// Keeps every line that WriteOptions adds, in the order added, so a test can compare the whole log
// with one expected vector.
struct TLines : TRunLog {
  std::vector<std::string> Lines;
  void Add(const std::string& Line) override { Lines.push_back(Line); }
};

// Banner rules: 63 asterisks frame the header and the trailer, and 44 close each parameter
// section.
const std::string R63(63, '*'), R44(44, '*');

// The opening written before any option: two blank lines, the YOUR OPTIONS banner between rules, a
// blank line, then another rule.
std::vector<std::string> Head() {
  return {"",  "", R63, "**************************YOUR OPTIONS*************************",
          R63, "", R63};
}

std::vector<std::string> Tail() {
  return {"", R63, "***********************BEGIN COMPUTATIONS**********************", R63, "", ""};
}

// Appends the parts in the order given, so an expected log reads as header, body, then tail.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> Parts) {
  std::vector<std::string> all;
  for (const auto& p : Parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

} // namespace

TEST(TRGtmOptions, DefaultsResetAndAssign) {
  TRGtmOptions o;
  EXPECT_EQ(o.GtmType, BISHOP);
  EXPECT_EQ(o.OutputBase, "defaultOut");
  EXPECT_EQ(o.TraitCount, 25);
  EXPECT_EQ(o.RbfWidth, -1.0);
  EXPECT_EQ(o.MaxIter, 100);
  EXPECT_EQ(o.ConvPrecision, 0.001);
  EXPECT_EQ(o.TrainLines, -1);
  EXPECT_EQ(o.Preprocess, 1);

  TRGtmOptions src;
  src.InputFile = "in.svm";
  src.OutputBase = "out";
  src.SampleCount = 400;
  src.TraitCount = 36;
  src.MaxIter = 7;
  o.Assign(src);
  EXPECT_EQ(o.InputFile, "in.svm");
  EXPECT_EQ(o.OutputBase, "out");
  EXPECT_EQ(o.SampleCount, 400);
  EXPECT_EQ(o.TraitCount, 36);
  // MaxIter keeps its default of 100 although src set it to 7, so Assign does not copy this field.
  EXPECT_EQ(o.MaxIter, 100);

  o.Reset();
  EXPECT_EQ(o.InputFile, "");
  EXPECT_EQ(o.SampleCount, 0);
}

TEST(WriteOptions, ClassicTrainingBlock) {
  TRGtmOptions o;
  o.InputFile = "data.svm";
  o.OutputBase = "run";
  o.SampleCount = 100;
  o.TraitCount = 100;
  o.RbfWidth = 4.0;
  // A negative coefficient is printed as "default" in the normal parameters section.
  o.Regularization = -1.0;
  o.SaveInfo = true;
  TLines log;
  o.WriteOptions(log);
  const auto expected = Join(
      {Head(),
       {"Classical GTM", "***********INPUT AND OUTPUT PATHS***********", "Input file: data.svm",
        "Output file: run", R44, "", "********BASIC ALGORITHM PARAMETERS**********",
        "Width of rbf: 4",
        "Number of traits of the latent probability distribution (e.g. rbf centers): 100",
        "Number of samples of the probability distribution: 100",
        "Maximum number of iterations: 100", "Convergence precision: +/- 0.001", R44,
        "********NORMAL ALGORITHM PARAMETERS*********", "Regularization coefficient: default",
        "Output initial space coordinates requested", "Input attributes are standardized.", R44},
       Tail()});
  EXPECT_EQ(log.Lines, expected);
}

TEST(WriteOptions, MultinomialModelWithBlocksAndProjection) {
  TRGtmOptions o;
  o.GtmType = MULTINOMIAL;
  o.ModelFile = "m.xml";
  o.UseModel = true;
  o.ProjectFile = "p.svm";
  o.SampleCount = 400;
  // A width of 0 is printed as given in the basic block, while the multinomial block reports an
  // automatic width instead.
  o.RbfWidth = 0;
  // No regularization line appears for a multinomial run, so this value never shows in the log.
  o.Regularization = -1.00000001;
  o.Preprocess = 17; // not looked at for a multinomial run
  // A block size adds the block section, and the multinomial section repeats the same number per
  // block.
  o.BlockSize = 50;
  TLines log;
  o.WriteOptions(log);
  const auto expected =
      Join({Head(),
            {"Load model file: m.xml",
             "Multinomial GTM",
             "***********INPUT AND OUTPUT PATHS***********",
             "Input file: ",
             "Output file: defaultOut",
             "Projection of data from file: p.svm",
             R44,
             "",
             "********BASIC ALGORITHM PARAMETERS**********",
             "Width of rbf: 0",
             "Number of traits of the latent probability distribution (e.g. rbf centers): 25",
             "Number of samples of the probability distribution: 400",
             "Maximum number of iterations: 100",
             "Convergence precision: +/- 0.001",
             R44,
             "*********BLOCK ALGORITHM PARAMETERS*********",
             "Number of data/molecules per increment: 50",
             R44,
             "*****MULTINOMIAL ALGORITHM PARAMETERS*****",
             "RBF width automatic setting. width=1.22474487139159",
             "Number of data/molecules per block: 50",
             R44},
            Tail()});
  EXPECT_EQ(log.Lines, expected);
}

TEST(WriteOptions, TypeProjectionAndPreprocessLines) {
  struct TCase {
    EGTMType type;
    bool useModel;
    std::string projectFile;
    int trainLines, preprocess;
    std::vector<std::string> present, absent;
  };
  // Preprocess values 0 to 4 each print their own transform line. Without a loaded model, neither
  // the projection file nor the map-first line is printed. An unrecognised type prints no
  // parameter section, and a value outside the enumeration prints no type line at all.
  const TCase cases[] = {
      {INCREMENTAL,
       true,
       "",
       30,
       0,
       {"Incremental GTM", "Map first 30 lines, project remaining on map",
        "Input attributes are NOT transformed."},
       {}},
      {BISHOP,
       true,
       "",
       -1,
       2,
       {"Project input data on generated map", "Input attributes are centered."},
       {}},
      {BISHOP,
       false,
       "p.svm",
       30,
       3,
       {"Input attributes are normalized into [-1,1]"},
       {"Projection of data from file: p.svm", "Map first 30 lines, project remaining on map"}},
      {BISHOP, false, "", -1, 4, {"Input attributes are normalized into [-1,1] then centered"}, {}},
      {UNK,
       false,
       "",
       -1,
       9,
       {"GTM type not recognized"},
       {"********NORMAL ALGORITHM PARAMETERS*********",
        "*****MULTINOMIAL ALGORITHM PARAMETERS*****"}},
      {static_cast<EGTMType>(7),
       false,
       "",
       -1,
       1,
       {},
       {"Classical GTM", "GTM type not recognized"}},
  };
  for (const TCase& c : cases) {
    TRGtmOptions o;
    o.GtmType = c.type;
    o.UseModel = c.useModel;
    o.ProjectFile = c.projectFile;
    o.TrainLines = c.trainLines;
    o.Preprocess = c.preprocess;
    o.SampleCount = 30;
    TLines log;
    o.WriteOptions(log);
    const auto has = [&](const std::string& s) {
      return std::find(log.Lines.begin(), log.Lines.end(), s) != log.Lines.end();
    };
    for (const auto& s : c.present) EXPECT_TRUE(has(s)) << s;
    for (const auto& s : c.absent) EXPECT_FALSE(has(s)) << s;
    // Every accepted setup ends with the trailer's blank line.
    EXPECT_EQ(log.Lines.back(), "");
  }
}

TEST(WriteOptions, InvalidSetupsAppendTheirLineThenStop) {
  struct TCase {
    int samples, traits, preprocess;
    std::string error;
  };
  // More traits than nodes is refused, as are preprocess values -1 and 5, which lie outside the
  // accepted range of 0 to 4.
  const TCase cases[] = {
      {100, 101, 1,
       "ERROR: invalid setup. The number of traits (101) cannot be larger than the number of "
       "nodes (100)."},
      {100, 25, -1, "ERROR: unsupported value for the preprocess option: -1"},
      {100, 25, 5, "ERROR: unsupported value for the preprocess option: 5"},
  };
  for (const TCase& c : cases) {
    TRGtmOptions o;
    o.SampleCount = c.samples;
    o.TraitCount = c.traits;
    o.Preprocess = c.preprocess;
    TLines log;
    // The error line is logged before the throw, so the log's last line must equal the exception
    // text.
    try {
      o.WriteOptions(log);
      ADD_FAILURE() << "accepted " << c.error;
    } catch (const EGTMOptionsError& e) {
      EXPECT_EQ(e.what(), c.error);
    }
    ASSERT_FALSE(log.Lines.empty());
    EXPECT_EQ(log.Lines.back(), c.error);
  }
}
