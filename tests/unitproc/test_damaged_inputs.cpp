// The map builder's runs on damaged and mistyped files: each refusal names its file and, where
// the reader knows it, its line, as the window shows it; values that are not numbers are read
// as 0, with one warning line per file.
#include "unitproc.h"
#include "unitproc_test_util.h"

#include "UGTMXML.h"
#include "ufileerror.h"
#include "urandom.h"
#include "ustrlist.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace pardel::test {
namespace {

using ::testing::ElementsAre;

// The warning lines of values read as 0.
std::vector<std::string> NotNumberWarnings(const TStringLog& Log) {
  std::vector<std::string> lines;
  for (const std::string& l : Log.Starting("WARNING: "))
    if (l.find(" read as 0 ") != l.npos) lines.push_back(l);
  return lines;
}

class DamagedInputs : public ScratchDir {
protected:
  // The training fixture (Base) with line At (from 1) replaced by Line, or with the lines from
  // At on replaced by it when Cut.
  std::string TrainFile(const std::string& Name, size_t At, const std::string& Line,
                        bool Cut = false, const char* Base = "train.svm") {
    std::vector<std::string> lines = FileLines(Fixture(Base));
    if (Cut) lines.resize(At);
    lines[At - 1] = Line;
    WriteLines(Path(Name), lines);
    return Path(Name);
  }
  // The model that a short training run on the fixture wrote, as text.
  std::string ModelText() {
    TStringLog log;
    TRGtmOptions o = TrainingOptions(Fixture("train.svm"), Path("model"), 9, 4);
    o.MaxIter = 2;
    DoClassicGTM(o, log);
    TStringList lines;
    lines.LoadFromFile(Path("model.xml"));
    return lines.Text();
  }
  std::string WriteModel(const std::string& Name, const std::string& Text) {
    std::ofstream(Path(Name), std::ios::binary) << Text;
    return Path(Name);
  }
  static TRGtmOptions Projection(const std::string& Model, const std::string& Rows,
                                 const std::string& Base) {
    TRGtmOptions o;
    o.ModelFile = Model;
    o.ProjectFile = Rows;
    o.OutputBase = Base;
    o.UseModel = true;
    return o;
  }
};

TEST_F(DamagedInputs, RefusalsNameTheirFileAndLine) {
  const std::string model = ModelText();
  // Cut after its second latent sample (line 16), and without it.
  const size_t second = model.find('\n', model.find("<LatentSamples>")) + 1;
  const size_t third = model.find('\n', second) + 1;
  const std::string cutModel = WriteModel("cut.xml", model.substr(0, third));
  const std::string lessSamples = model.substr(0, second) + model.substr(third);
  const std::string shortModel = WriteModel("short.xml", lessSamples);
  const std::string secondRow = model.substr(second, third - second);
  const std::string shortRow =
      WriteModel("row.xml", model.substr(0, second) + secondRow.substr(0, secondRow.find(',')) +
                                "\n" + model.substr(third));
  const std::string goodModel = WriteModel("good.xml", model);
  const std::string rows = Fixture("project7.svm");
  const struct {
    const char* what;
    TRGtmOptions options;
    std::string file; // the file refused
    std::string first;
    std::string rest; // the lines after the first, %f standing for the file's name
    int line;
    bool (*kind)(const EFileError&);
  } cases[] = {
      {"training file missing", TrainingOptions(Path("none.svm"), Path("run"), 9, 4),
       Path("none.svm"), "Unable to open file \"" + Path("none.svm") + "\"", "", 0,
       CarriesError<EFOpenError>},
      {"training file cut inside an entry",
       TrainingOptions(TrainFile("cut.svm", 6, "1 1:3.3 2", true), Path("run"), 9, 4),
       Path("cut.svm"), "List index (1) out of bounds",
       "\nAn entry has no \":\" between its descriptor index and its value.\nFile: %f, line 6", 6,
       CarriesError<EListError>},
      {"empty line in the training file",
       TrainingOptions(TrainFile("gap.svm", 4, ""), Path("run"), 9, 4), Path("gap.svm"),
       "List index (0) out of bounds",
       "\nThe line is empty: an SVM line starts with a label.\nFile: %f, line 4", 4,
       CarriesError<EListError>},
      {"index that is not a number",
       TrainingOptions(TrainFile("index.svm", 2, "1 x:2"), Path("run"), 9, 4), Path("index.svm"),
       "\"x\" is an invalid integer",
       "\nThe descriptor index of an entry is not an integer.\nFile: %f, line 2", 2,
       CarriesError<EConvertError>},
      {"file to project cut inside an entry",
       Projection(goodModel, TrainFile("cutp.svm", 3, "0 1:0.1 2", true), Path("proj")),
       Path("cutp.svm"), "List index (1) out of bounds",
       "\nAn entry has no \":\" between its descriptor index and its value.\nFile: %f, line 3", 3,
       CarriesError<EListError>},
      {"model file missing", Projection(Path("none.xml"), rows, Path("proj")), Path("none.xml"),
       "Unable to open file \"" + Path("none.xml") + "\"", "", 0, CarriesError<EFOpenError>},
      {"model file cut short", Projection(cutModel, rows, Path("proj")), cutModel,
       "XML error in \"" + cutModel + "\": Start-end tags mismatch (column 18)",
       "\nFile: %f, line 16", 16, CarriesError<EXMLError>},
      {"model with fewer latent samples than K", Projection(shortModel, rows, Path("proj")),
       shortModel, "List index (8) out of bounds",
       "\nThe element LatentSamples holds 8 of its 9 rows.\nFile: %f, line 23", 23,
       CarriesError<EListError>},
      {"latent sample with one value", Projection(shortRow, rows, Path("proj")), shortRow,
       "List index (1) out of bounds",
       "\nRow 2 of the element LatentSamples holds 1 of its 2 values.\nFile: %f, line 16", 16,
       CarriesError<EListError>},
  };
  for (const auto& c : cases) {
    TStringLog log;
    try {
      DoClassicGTM(c.options, log);
      ADD_FAILURE() << c.what;
    } catch (const EFileError& e) {
      std::string rest = c.rest;
      if (const size_t at = rest.find("%f"); at != rest.npos) rest.replace(at, 2, c.file);
      EXPECT_EQ(e.what(), c.first) << c.what;
      EXPECT_EQ(e.File, c.file) << c.what;
      EXPECT_EQ(e.Line, c.line) << c.what;
      EXPECT_EQ(ErrorText(e), c.first + rest) << c.what;
      EXPECT_TRUE(c.kind(e)) << c.what;
    }
  }
}

TEST_F(DamagedInputs, ValuesThatAreNotNumbersAreReadAsZeroWithOneWarningPerFile) {
  std::vector<std::string> lines = FileLines(Fixture("train.svm"));
  const std::string clean = lines[2];
  lines[2] = "2 1:0.293 2:abc 3:2.26";
  lines[6] = lines[6] + " 4:";
  WriteLines(Path("text.svm"), lines);
  lines[2] = "2 1:0.293 2:0 3:2.26";
  lines[6] += "0";
  WriteLines(Path("zeros.svm"), lines);
  TStringLog log, zeros;
  SetRandSeed(0); // the same start of the principal axes for both runs
  DoClassicGTM(TrainingOptions(Path("text.svm"), Path("text"), 9, 4), log);
  SetRandSeed(0);
  DoClassicGTM(TrainingOptions(Path("zeros.svm"), Path("zeros"), 9, 4), zeros);
  EXPECT_THAT(NotNumberWarnings(log),
              ElementsAre("WARNING: 2 values of " + Path("text.svm") +
                          " are not numbers and were read as 0 (first at line 3)"));
  EXPECT_TRUE(NotNumberWarnings(zeros).empty());
  // Trained on 0 for those values, as the line reader has always read them.
  EXPECT_EQ(FileLines(Path("textR.svm")), FileLines(Path("zerosR.svm")));

  // A file to project, and the sparse reader of a multinomial run.
  WriteLines(Path("proj.svm"), {clean, "1 1:0.5 2:,5 3:1", clean});
  TStringLog projected;
  DoClassicGTM(Projection(Path("text.xml"), Path("proj.svm"), Path("p")), projected);
  EXPECT_THAT(NotNumberWarnings(projected),
              ElementsAre("WARNING: 1 value of " + Path("proj.svm") +
                          " is not a number and was read as 0 (first at line 2)"));
  WriteLines(Path("counts.svm"), {"0 1:4 2:3 3:1", "1 2:x 3:5", "0 1:3 3:1 2:2"});
  const TRGtmOptions m = MultinomialOptions(Path("counts.svm"), Path("mn"), 2);
  TStringLog multinomial;
  DoMultinomialGTM(m, multinomial);
  EXPECT_THAT(NotNumberWarnings(multinomial),
              ElementsAre("WARNING: 1 value of " + Path("counts.svm") +
                          " is not a number and was read as 0 (first at line 2)"));
}

// The block drivers read their files block by block: a damaged line of any block is named with
// its file and line, and values that are not numbers give one warning for the file.
TEST_F(DamagedInputs, BlockRunsNameTheLineAndWarnOncePerFile) {
  const auto classic = [this](const std::string& Input, const std::string& Project) {
    TRGtmOptions o = TrainingOptions(Input, Path("run"), 9, 4);
    o.MaxIter = 2;
    o.BlockSize = 4;
    o.ProjectFile = Project;
    o.UseModel = !Project.empty();
    return o;
  };
  const auto multinomial = [this](const std::string& Input) {
    TRGtmOptions o = TrainingOptions(Input, Path("run"), 9, 4);
    o.GtmType = MULTINOMIAL;
    o.MaxIter = 2;
    o.BlockSize = 4;
    return o;
  };
  const std::string cut = "1 1:3.3 2", text = "1 1:0.5 2:abc 3:1";
  const struct {
    const char* what;
    std::function<TRGtmOptions(const std::string&)> options;
    void (*run)(const TRGtmOptions&, TRunLog&);
    const char* fixture; // the rows, values for a classic map, counts for a multinomial one
  } drivers[] = {
      {"classic block training", [&](const std::string& F) { return classic(F, ""); },
       DoClassicGTMB, "train.svm"},
      {"classic block projection",
       [&](const std::string& F) { return classic(Fixture("train.svm"), F); }, DoClassicGTMB,
       "train.svm"},
      {"multinomial block training", multinomial, DoMultinomialGTMB, "counts.svm"},
  };
  for (const auto& d : drivers) {
    // A line of the second block, and one of the first, cut inside an entry.
    for (size_t at : {6u, 2u}) {
      const std::string file = TrainFile("cut.svm", at, cut, false, d.fixture);
      TStringLog log;
      try {
        d.run(d.options(file), log);
        ADD_FAILURE() << d.what << " " << at;
      } catch (const EFileError& e) {
        EXPECT_EQ(ErrorText(e), "List index (1) out of bounds\nAn entry has no \":\" between its "
                                "descriptor index and its value.\nFile: " +
                                    file + ", line " + std::to_string(at))
            << d.what;
      }
    }
    const std::string file = TrainFile("text.svm", 7, text, false, d.fixture);
    TStringLog log;
    d.run(d.options(file), log);
    EXPECT_THAT(NotNumberWarnings(log),
                ElementsAre("WARNING: 1 value of " + file +
                            " is not a number and was read as 0 (first at line 7)"))
        << d.what;
  }
}

// A refusal names the line of the file it met, whichever block, read call or training part of
// the file the line fell in, once: in the error's line, not in its text, and before the first
// iteration. The multinomial runs read five copies of the count fixture, the classic runs of the
// dense one, which a multinomial run refuses at its first negative value.
TEST_F(DamagedInputs, RefusalsNameTheFilesOwnLineAcrossBlocksAndParts) {
  const auto blocks = [](TRGtmOptions o) {
    o.MaxIter = 2;
    o.BlockSize = 50;
    return o;
  };
  const auto trainLines = [](TRGtmOptions o) {
    o.TrainLines = 6;
    o.UseModel = true;
    return o;
  };
  const std::string tooLarge =
      "ERROR: number of attributes (40000) over the maximum allowed (32767)";
  const auto negative = [](const std::string& Entry) {
    return "ERROR: the entry " + Entry +
           " holds a negative count. A multinomial map reads counts of descriptors, 0 or more.";
  };
  const auto copies = [](const std::string& Fixture) {
    std::vector<std::string> lines;
    for (int copy = 0; copy < 5; ++copy)
      for (const std::string& l : FileLines(Fixture)) lines.push_back(l);
    return lines;
  };
  const std::vector<std::string> counts = copies(Fixture("counts.svm")),
                                 values = copies(Fixture("train.svm"));
  const struct {
    const char* what;
    TRGtmOptions options;
    void (*run)(const TRGtmOptions&, TRunLog&);
    size_t at;
    std::string line, first, cause;
    const std::vector<std::string>* rows = nullptr; // the copies of the run's kind when null
  } cases[] = {
      {"multinomial blocks of 50", blocks(MultinomialOptions(Path("f.svm"), Path("run"), 2)),
       DoMultinomialGTMB, 51, "1 1:2 4", "List index (1) out of bounds",
       "\nAn entry has no \":\" between its descriptor index and its value."},
      {"multinomial, the first 6 lines trained",
       trainLines(MultinomialOptions(Path("f.svm"), Path("run"), 2)), DoMultinomialGTM, 10, "1 x:1",
       "\"x\" is an invalid integer", "\nThe descriptor index of an entry is not an integer."},
      {"multinomial, a negative count", MultinomialOptions(Path("f.svm"), Path("run"), 2),
       DoMultinomialGTM, 40, "1 1:2 2:-5", negative("2:-5"), ""},
      {"multinomial, a negative count among the rows to project",
       trainLines(MultinomialOptions(Path("f.svm"), Path("run"), 2)), DoMultinomialGTM, 10,
       "1 1:2 2:-5", negative("2:-5"), ""},
      {"multinomial blocks of 50, a negative count",
       blocks(MultinomialOptions(Path("f.svm"), Path("run"), 2)), DoMultinomialGTMB, 51,
       "1 1:2 2:-5", negative("2:-5"), ""},
      {"multinomial, a dense file", MultinomialOptions(Path("f.svm"), Path("run"), 2),
       DoMultinomialGTM, 1, values[0], negative("1:-0.282"), "", &values},
      {"classic blocks of 50", blocks(TrainingOptions(Path("f.svm"), Path("run"), 9, 4)),
       DoClassicGTMB, 51, "1 1:3.3 2", "List index (1) out of bounds",
       "\nAn entry has no \":\" between its descriptor index and its value."},
      // An index that no map holds, in the whole file and in a later block alike.
      {"classic, an index too large", TrainingOptions(Path("f.svm"), Path("run"), 9, 4),
       DoClassicGTM, 51, "1 1:3.3 40000:1 2:1", tooLarge, ""},
      {"classic blocks of 50, an index too large",
       blocks(TrainingOptions(Path("f.svm"), Path("run"), 9, 4)), DoClassicGTMB, 51,
       "1 1:3.3 40000:1 2:1", tooLarge, ""},
      {"multinomial blocks of 50, an index too large",
       blocks(MultinomialOptions(Path("f.svm"), Path("run"), 2)), DoMultinomialGTMB, 51,
       "1 1:3 40000:1 2:1", tooLarge, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> damaged = c.rows                             ? *c.rows
                                       : c.options.GtmType == MULTINOMIAL ? counts
                                                                          : values;
    damaged[c.at - 1] = c.line;
    WriteLines(Path("f.svm"), damaged);
    TStringLog log;
    try {
      c.run(c.options, log);
      ADD_FAILURE() << c.what;
    } catch (const EFileError& e) {
      EXPECT_EQ(log.CountStarting("Iter."), 0) << c.what;
      EXPECT_EQ(e.what(), c.first) << c.what;
      EXPECT_EQ(e.Line, static_cast<int>(c.at)) << c.what;
      EXPECT_EQ(ErrorText(e),
                c.first + c.cause + "\nFile: " + Path("f.svm") + ", line " + std::to_string(c.at))
          << c.what;
    }
  }
}

// An input that gives nothing to train on or to project says so, naming the file, in every
// driver, before any earlier result is touched.
TEST_F(DamagedInputs, EmptyOrLabelOnlyInputsSaySoNamingTheFile) {
  ModelText(); // model.xml, a classic map to project on
  TStringLog trained;
  DoMultinomialGTM(MultinomialOptions(Fixture("counts.svm"), Path("mn"), 2), trained);
  WriteLines(Path("empty.svm"), {});
  WriteLines(Path("labels.svm"), {"1", "0 0:2", "? "});
  const std::string noData = "ERROR: no data to train on. ";
  const std::string noLine = noData + "The file " + Path("empty.svm") + " holds no line.";
  const std::string labels = noData + "None of the 3 lines read from " + Path("labels.svm") +
                             " holds a descriptor (an index:value entry with an index of 1 or "
                             "more).";
  const auto kind = [](TRGtmOptions o, EGTMType Type, int BlockSize) {
    o.GtmType = Type;
    o.BlockSize = BlockSize;
    o.MaxIter = 2;
    return o;
  };
  const auto train = [&](const std::string& File) {
    return TrainingOptions(Path(File), Path("run"), 9, 4);
  };
  TRGtmOptions incrementalWithModel = kind(train("labels.svm"), INCREMENTAL, 4);
  incrementalWithModel.ModelFile = Path("model.xml");
  incrementalWithModel.ProjectFile = Fixture("project7.svm");
  incrementalWithModel.UseModel = true;
  TRGtmOptions project = train("");
  project.InputFile.clear();
  project.UseModel = true;
  project.ProjectFile = Path("empty.svm");
  TRGtmOptions classicProjection = project, multinomialProjection = project;
  classicProjection.ModelFile = Path("model.xml");
  multinomialProjection.ModelFile = Path("mn.xml");
  multinomialProjection.GtmType = MULTINOMIAL;
  const std::string noRows =
      "ERROR: no data to project. The file " + Path("empty.svm") + " holds no line.";
  const struct {
    const char* what;
    TRGtmOptions options;
    std::string message;
  } cases[] = {
      {"classic, empty", kind(train("empty.svm"), BISHOP, 0), noLine},
      {"classic, labels only", kind(train("labels.svm"), BISHOP, 0), labels},
      {"multinomial, empty", kind(train("empty.svm"), MULTINOMIAL, 0), noLine},
      {"multinomial, labels only", kind(train("labels.svm"), MULTINOMIAL, 0), labels},
      {"classic blocks, empty", kind(train("empty.svm"), BISHOP, 4), noLine},
      {"classic blocks, labels only", kind(train("labels.svm"), BISHOP, 4), labels},
      {"multinomial blocks, empty", kind(train("empty.svm"), MULTINOMIAL, 4), noLine},
      {"multinomial blocks, labels only", kind(train("labels.svm"), MULTINOMIAL, 4), labels},
      {"incremental, empty", kind(train("empty.svm"), INCREMENTAL, 4), noLine},
      {"incremental with a model and rows to project", incrementalWithModel, labels},
      {"incremental without a file", kind(train(""), INCREMENTAL, 4),
       noData + "Choose an input file (SVM format) for an incremental map."},
      {"classic projection, empty", classicProjection, noRows},
      {"multinomial projection, empty", multinomialProjection, noRows},
  };
  for (const auto& c : cases) {
    TRGtmOptions o = c.options;
    if (o.InputFile == Path("")) o.InputFile.clear();
    WriteLines(Path("runR.svm"), {"old"});
    TStringLog log;
    std::string shown = "no error";
    try {
      RunDriver(o, log);
    } catch (const std::exception& e) {
      shown = ErrorText(e);
    }
    EXPECT_EQ(shown, c.message) << c.what;
    EXPECT_EQ(FileLines(Path("runR.svm")), std::vector<std::string>{"old"}) << c.what;
  }
}

// Entries of index 0 or below are ignored by every driver. A repeated index keeps its last value
// in the classic drivers, and counts each value in the multinomial ones. Either way one warning
// for the file in the run's log says which rule applied and names the first line that held one.
TEST_F(DamagedInputs, IndexFaultsAreWarnedOncePerFileInEveryDriver) {
  ModelText(); // model.xml, a classic map to project on
  TStringLog trained;
  DoMultinomialGTM(MultinomialOptions(Fixture("counts.svm"), Path("mn"), 2), trained);
  std::vector<std::string> lines = FileLines(Fixture("train.svm"));
  lines[2] = "2 1:0.293 0:7 2:5.012 3:2.26";
  lines[6] += " 2:1 -3:1";
  WriteLines(Path("faults.svm"), lines);
  std::vector<std::string> counts = FileLines(Fixture("counts.svm"));
  counts[2] += " 1:4 1:2";
  WriteLines(Path("countfaults.svm"), counts);
  const auto warning = [this](const std::string& File, int Entries, int Line) {
    return "WARNING: " + std::to_string(Entries) + " entries of " + Path(File) +
           " have an index below 1 or repeated in their line (first at line " +
           std::to_string(Line) +
           "); an index below 1 is ignored, a repeated index keeps the value of its last entry";
  };
  const auto countWarning = [this](const std::string& File, int Entries, int Line) {
    return "WARNING: " + std::to_string(Entries) + " entries of " + Path(File) +
           " have an index below 1 or repeated in their line (first at line " +
           std::to_string(Line) +
           "); an index below 1 is ignored, a repeated index counts each "
           "of its values";
  };
  const auto kind = [](TRGtmOptions o, EGTMType Type, int BlockSize) {
    o.GtmType = Type;
    o.BlockSize = BlockSize;
    o.MaxIter = 2;
    return o;
  };
  const auto project = [&](TRGtmOptions o, const std::string& Model, const std::string& File) {
    o.ModelFile = Path(Model);
    o.ProjectFile = Path(File);
    o.UseModel = true;
    return o;
  };
  const TRGtmOptions train = TrainingOptions(Path("faults.svm"), Path("run"), 9, 4);
  TRGtmOptions useModel = train;
  useModel.InputFile.clear();
  TRGtmOptions countsTrain = MultinomialOptions(Path("countfaults.svm"), Path("run"), 2);
  const struct {
    const char* what;
    TRGtmOptions options;
    std::vector<std::string> warnings;
  } cases[] = {
      {"classic", kind(train, BISHOP, 0), {warning("faults.svm", 3, 3)}},
      {"classic blocks", kind(train, BISHOP, 4), {warning("faults.svm", 3, 3)}},
      {"classic blocks with rows to project",
       project(kind(train, BISHOP, 4), "model.xml", "faults.svm"),
       {warning("faults.svm", 3, 3), warning("faults.svm", 3, 3)}},
      {"incremental", kind(train, INCREMENTAL, 4), {warning("faults.svm", 3, 3)}},
      {"classic projection",
       project(useModel, "model.xml", "faults.svm"),
       {warning("faults.svm", 3, 3)}},
      {"multinomial", kind(countsTrain, MULTINOMIAL, 0), {countWarning("countfaults.svm", 2, 3)}},
      {"multinomial blocks",
       kind(countsTrain, MULTINOMIAL, 2),
       {countWarning("countfaults.svm", 2, 3)}},
      {"multinomial projection",
       project(kind(useModel, MULTINOMIAL, 0), "mn.xml", "countfaults.svm"),
       {countWarning("countfaults.svm", 2, 3)}},
  };
  for (const auto& c : cases) {
    TStringLog log;
    RunDriver(c.options, log);
    std::vector<std::string> warnings;
    for (const std::string& l : log.Starting("WARNING: "))
      if (l.find(" an index below 1 ") != l.npos) warnings.push_back(l);
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
  // The classic values: the same map as from the file without those entries.
  WriteLines(Path("clean.svm"), FileLines(Fixture("train.svm")));
  TStringLog clean, faults;
  SetRandSeed(0);
  DoClassicGTM(TrainingOptions(Path("clean.svm"), Path("clean"), 9, 4), clean);
  lines = FileLines(Fixture("train.svm"));
  lines[2] = "2 1:0.293 0:7 2:5.012 3:2.26 2:5.012";
  WriteLines(Path("faults.svm"), lines);
  SetRandSeed(0);
  DoClassicGTM(TrainingOptions(Path("faults.svm"), Path("faults"), 9, 4), faults);
  EXPECT_EQ(FileLines(Path("faultsR.svm")), FileLines(Path("cleanR.svm")));
  // The multinomial values: "7:1 7:1" trains and projects as "7:2", not as "7:1" (first in the
  // line, so that the sums over the cells meet the same numbers in the same order). Line 3 is
  // trained, line 9 projected.
  const auto countFile = [&](const std::string& Name, const std::string& Entries) {
    counts = FileLines(Fixture("counts.svm"));
    counts[2] = "0 " + Entries + " 1:3 2:1 3:1 4:3 6:1";
    counts[8] = "0 " + Entries + " 1:4 2:2 4:4 6:2";
    WriteLines(Path(Name + ".svm"), counts);
  };
  countFile("summed", "7:2");
  countFile("repeated", "7:1 7:1");
  countFile("once", "7:1");
  for (const char* base : {"summed", "repeated", "once"}) {
    TStringLog log;
    TRGtmOptions o = MultinomialOptions(Path(std::string(base) + ".svm"), Path(base), 5);
    o.TrainLines = 6;
    o.UseModel = true;
    DoMultinomialGTM(o, log);
  }
  EXPECT_EQ(FileLines(Path("repeatedR.svm")), FileLines(Path("summedR.svm")));
  EXPECT_EQ(FileLines(Path("repeated.xml")), FileLines(Path("summed.xml")));
  EXPECT_NE(FileLines(Path("repeatedR.svm")), FileLines(Path("onceR.svm")));
}

// An element of the model file that no run reads is named in the run's log, with its line.
TEST_F(DamagedInputs, AnIgnoredModelElementIsWarnedInTheRunLog) {
  std::string model = ModelText();
  model.insert(model.find("  <LatentTraits>"), "  <Note>trained on set A</Note>\n");
  const std::string file = WriteModel("noted.xml", model);
  const int line = static_cast<int>(
      std::count(model.begin(), model.begin() + static_cast<long>(model.find("<Note>")), '\n') + 1);
  TStringLog log;
  ::testing::internal::CaptureStdout();
  DoClassicGTM(Projection(file, Fixture("project7.svm"), Path("p")), log);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_THAT(log.Starting("XML reader"), ElementsAre("XML reader - ignored node: Note (" + file +
                                                      ", line " + std::to_string(line) + ")"));
}

} // namespace
} // namespace pardel::test
