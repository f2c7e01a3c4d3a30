// A run refused short of the EM iterations (its model, its rows, the set-up of its map, what
// its result files need, the memory of its map) leaves the earlier run's files as they were,
// in every driver.
#include "unitproc.h"
#include "unitproc_test_util.h"

#include "UGTMXML.h"
#include "unumtext.h"
#include "uparallel.h"
#include "upendingresults.h"
#include "usysutils.h"

#include <gmock/gmock.h>

#include <csignal>
#include <functional>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PARDEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARDEL_TEST_ASAN 1
#endif
#endif

#ifdef PARDEL_TEST_ASAN
// Under AddressSanitizer an allocation that fails aborts unless told otherwise; with these
// options one beyond 2 GB fails at once and returns null, as a failed calloc does elsewhere.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=2048";
}
#endif

namespace pardel::test {
namespace {

using ::testing::HasSubstr;

using TDriver = void (*)(const TRGtmOptions&, TRunLog&);

// The result files of an earlier run with the output base "out/run", its model file included.
const char* const EarlierFiles[] = {
    "runR.mat",      "runR.svm",      "runPrj.mat",      "runWPhi.mat",  "runPC123.mat",
    "runWPhi3D.mat", "runZtrain.mat", "runZ3Dtrain.mat", "runZtest.mat", "runZ3Dtest.mat",
    "runZ.mat",      "runZ3D.mat",    "run.xml"};

// Text with the value of the first attribute Name set to Value.
std::string WithAttribute(std::string Text, const std::string& Name, const std::string& Value) {
  const size_t at = Text.find(" " + Name + "=\"");
  EXPECT_NE(at, std::string::npos) << Name;
  const size_t first = at + Name.size() + 3;
  Text.replace(first, Text.find('"', first) - first, Value);
  return Text;
}

// Text without its element Name.
std::string WithoutElement(std::string Text, const std::string& Name) {
  const size_t first = Text.find("  <" + Name), end = Text.find("</" + Name + ">\n");
  EXPECT_NE(end, std::string::npos) << Name;
  Text.erase(first, end + Name.size() + 4 - first);
  return Text;
}

std::string TextOf(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RefusedRun : public ScratchDir {
protected:
  using ScratchDir::ScratchDir;
  void SetUp() override {
    ScratchDir::SetUp();
    std::filesystem::create_directory(Path("in"));
    std::filesystem::create_directory(Path("out"));
  }

  std::string In(const std::string& Name) const { return Path("in/" + Name); }
  std::string Out() const { return Path("out/run"); }

  // Every file of an earlier run, each with its own text.
  void WriteEarlierRun() const {
    for (const char* name : EarlierFiles)
      WriteLines(Path("out/") + name, {"earlier " + std::string(name)});
  }
  // The earlier files keep their bytes, and no file was added beside them.
  void ExpectEarlierRunKept(const std::string& Case) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path("out")))
      names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>(std::begin(EarlierFiles), std::end(EarlierFiles)))
        << Case;
    for (const char* name : EarlierFiles)
      EXPECT_EQ(TextOf(Path("out/") + name), "earlier " + std::string(name) + "\n")
          << Case << ": " << name;
  }
  // Runs the driver, which must refuse the run with Message in its text before the clean-up.
  void ExpectRefused(const std::string& Case, TDriver Driver, const TRGtmOptions& Options,
                     const std::string& Message) const {
    WriteEarlierRun();
    TStringLog log;
    std::string error = "no error";
    ::testing::internal::CaptureStdout();
    try {
      Driver(Options, log);
    } catch (const std::exception& e) {
      error = e.what();
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(error, HasSubstr(Message)) << Case;
    EXPECT_EQ(log.CountStarting("WARNING: File "), 0) << Case;
    ExpectEarlierRunKept(Case);
  }

  // A classic and a multinomial model trained on the fixtures, as model files in "in".
  void TrainModels() const {
    TStringLog log;
    TRGtmOptions classic = TrainingOptions(Fixture("train.svm"), In("classic"), 9, 4);
    classic.MaxIter = 2;
    DoClassicGTM(classic, log);
    const TRGtmOptions mn = MultinomialOptions(Fixture("counts.svm"), In("mn"), 2);
    ::testing::internal::CaptureStdout();
    DoMultinomialGTM(mn, log);
    ::testing::internal::GetCapturedStdout();
  }

  // The options of a run that projects project7.svm on ModelFile.
  TRGtmOptions Projection(const std::string& ModelFile, bool SaveInfo = false) const {
    TRGtmOptions o;
    o.ModelFile = ModelFile;
    o.ProjectFile = Fixture("project7.svm");
    o.OutputBase = Out();
    o.UseModel = true;
    o.SaveInfo = SaveInfo;
    return o;
  }
  TRGtmOptions BlockProjection(const std::string& ModelFile, bool SaveInfo = false) const {
    TRGtmOptions o = Projection(ModelFile, SaveInfo);
    o.BlockSize = 3;
    return o;
  }
  // A multinomial map trained block by block on the counts, from ModelFile when it is given.
  TRGtmOptions MultinomialBlocks(const std::string& ModelFile,
                                 const std::string& Input = Fixture("counts.svm")) const {
    TRGtmOptions o = MultinomialOptions(Input, Out(), 2);
    o.ModelFile = ModelFile;
    o.BlockSize = 4;
    return o;
  }
  TRGtmOptions Training(const std::string& Input, int BlockSize = 0) const {
    TRGtmOptions o = TrainingOptions(Input, Out(), 9, 4);
    o.MaxIter = 2;
    o.BlockSize = BlockSize;
    return o;
  }
};

TEST_F(RefusedRun, EveryDriverKeepsTheEarlierFilesWhenItsInputIsRefused) {
  TrainModels();
  const std::string classic = TextOf(In("classic.xml")), mn = TextOf(In("mn.xml"));
  const auto Model = [&](const std::string& Name, const std::string& Text) {
    std::ofstream(In(Name), std::ios::binary) << Text;
    return In(Name);
  };
  const std::string sigma0 = Model("sigma0.xml", WithAttribute(classic, "sigma", "0"));
  const std::string mNeg = Model("m-2.xml", WithAttribute(classic, "M", "-2"));
  const std::string dNeg = Model("d-1.xml", WithAttribute(classic, "D", "-1"));
  const std::string noPC = Model("nopc.xml", WithoutElement(classic, "PC123"));
  const std::string mnSigma0 = Model("mnsigma0.xml", WithAttribute(mn, "sigma", "0"));
  const std::string mnMNeg = Model("mnm-2.xml", WithAttribute(mn, "M", "-2"));
  // Data: rows without spread, and files whose later lines do not read.
  WriteLines(In("flat.svm"), std::vector<std::string>(12, "0 1:1 2:2 3:3"));
  std::vector<std::string> train = FixtureLines("train.svm", 12),
                           project = FixtureLines("project7.svm", 7),
                           counts = FixtureLines("counts.svm", 12);
  train[9] = project[6] = counts[9] = "0 x:1";
  WriteLines(In("train_bad10.svm"), train);
  WriteLines(In("project_bad7.svm"), project);
  WriteLines(In("counts_bad10.svm"), counts);

  const std::string sigmaText = "ERROR: RBF width sigma (0) is not allowed";
  const std::string noSpread = "ERROR Init: the data have no spread (all rows equal)";
  const std::string badNumber = "\"x\" is an invalid integer";
  TRGtmOptions incremental = Training(In("flat.svm"), 4);
  incremental.GtmType = INCREMENTAL;
  TRGtmOptions incrementalBad = Training(In("train_bad10.svm"), 4);
  incrementalBad.GtmType = INCREMENTAL;
  TRGtmOptions blockProjectBad = BlockProjection(In("classic.xml"));
  blockProjectBad.ProjectFile = In("project_bad7.svm");
  TRGtmOptions blockNoProjectFile = BlockProjection(In("classic.xml"));
  blockNoProjectFile.ProjectFile.clear();
  blockNoProjectFile.InputFile = Fixture("train.svm");
  TRGtmOptions incrementalBlock0 = Training(Fixture("train.svm"), 0);
  incrementalBlock0.GtmType = INCREMENTAL;
  TRGtmOptions mnBlocksNoInput = MultinomialBlocks(In("mn.xml"), "");
  mnBlocksNoInput.ProjectFile = Fixture("counts.svm");
  TRGtmOptions regularizationNeg = Training(Fixture("train.svm"));
  regularizationNeg.Regularization = -5;
  TRGtmOptions incrementalRegNeg = Training(Fixture("train.svm"), 4);
  incrementalRegNeg.GtmType = INCREMENTAL;
  incrementalRegNeg.Regularization = -5;
  TRGtmOptions mnAutomaticWidth = MultinomialBlocks("");
  mnAutomaticWidth.BlockSize = 0;
  mnAutomaticWidth.TraitCount = 1;
  mnAutomaticWidth.RbfWidth = -1;
  // Rows to project over three read blocks, for read errors inside the file.
  std::vector<std::string> many;
  while (many.size() < 8000) many.insert(many.end(), project.begin(), project.end() - 1);
  WriteLines(In("many.svm"), many);
  TRGtmOptions projectMany = Projection(In("classic.xml")),
               blockProjectMany = BlockProjection(In("classic.xml"));
  projectMany.ProjectFile = blockProjectMany.ProjectFile = In("many.svm");
  const auto Unreadable = [](const std::string& FileName) {
    return "Unable to read file \"" + FileName + "\" (Input/output error)";
  };
  const struct {
    std::string Case;
    TDriver Driver;
    TRGtmOptions Options;
    std::string Message;
    std::string Unread = {}; // a file whose read number FailingRead fails
    int FailingRead = 0;
  } cases[] = {
      {"sigma 0, classic", DoClassicGTM, Projection(sigma0), sigmaText},
      {"sigma 0, block classic", DoClassicGTMB, BlockProjection(sigma0), sigmaText},
      {"M -2, classic", DoClassicGTM, Projection(mNeg),
       "ERROR: number of traits M (-2) below the minimum allowed (1)"},
      {"M -2, block classic", DoClassicGTMB, BlockProjection(mNeg),
       "ERROR: number of traits M (-2) below the minimum allowed (1)"},
      {"D -1, classic", DoClassicGTM, Projection(dNeg),
       "ERROR: number of attributes D (-1) below the minimum allowed (1)"},
      {"D -1, block classic", DoClassicGTMB, BlockProjection(dNeg),
       "ERROR: number of attributes D (-1) below the minimum allowed (1)"},
      {"no PC123 with full information, classic", DoClassicGTM, Projection(noPC, true),
       "ERROR: the model holds no principal axes (PC123) for its 3 descriptors."},
      {"no PC123 with full information, block classic", DoClassicGTMB, BlockProjection(noPC, true),
       "ERROR: the model holds no principal axes (PC123) for its 3 descriptors."},
      {"sigma 0, multinomial", DoMultinomialGTM, Projection(mnSigma0), sigmaText},
      {"sigma 0, block multinomial", DoMultinomialGTMB, MultinomialBlocks(mnSigma0), sigmaText},
      {"M -2, multinomial", DoMultinomialGTM, Projection(mnMNeg),
       "ERROR: number of traits M (-2) below the minimum allowed (1)"},
      {"M -2, block multinomial", DoMultinomialGTMB, MultinomialBlocks(mnMNeg),
       "ERROR: number of traits M (-2) below the minimum allowed (1)"},
      {"automatic width of one trait, multinomial training", DoMultinomialGTM, mnAutomaticWidth,
       "ERROR TuGTMMN.Init: the automatic RBF width needs at least two traits (M = 1)."},
      {"no spread, classic training", DoClassicGTM, Training(In("flat.svm")), noSpread},
      {"no spread, block classic training", DoClassicGTMB, Training(In("flat.svm"), 4), noSpread},
      {"no spread, incremental training", DoIncrementalGTM, incremental, noSpread},
      {"line 10, block classic training", DoClassicGTMB, Training(In("train_bad10.svm"), 4),
       badNumber},
      {"line 10, incremental training", DoIncrementalGTM, incrementalBad, badNumber},
      {"line 10, block multinomial training", DoMultinomialGTMB,
       MultinomialBlocks("", In("counts_bad10.svm")), badNumber},
      {"line 7 of the third block, block classic projection", DoClassicGTMB, blockProjectBad,
       badNumber},
      {"use model without a file to project, block classic", DoClassicGTMB, blockNoProjectFile,
       "ERROR: no file to project. You need to specify a datafile to project if using block mode."},
      {"no input file, block multinomial", DoMultinomialGTMB, mnBlocksNoInput,
       "ERROR: no data to train on."},
      {"block size 0, incremental", RunDriver, incrementalBlock0,
       "ERROR: invalid number of blocks value: 0"},
      {"regularization -5, classic training", DoClassicGTM, regularizationNeg,
       "ERROR: invalid setup. The regularization coefficient (-5) must be 0 or more"},
      {"regularization -5, incremental training", DoIncrementalGTM, incrementalRegNeg,
       "ERROR: invalid setup. The regularization coefficient (-5) must be 0 or more"},
      {"a read error of the input at its first read, classic projection", DoClassicGTM, projectMany,
       Unreadable(In("many.svm")), In("many.svm"), 1},
      {"a read error of the input inside it, classic projection", DoClassicGTM, projectMany,
       Unreadable(In("many.svm")), In("many.svm"), 3},
      {"a read error of the input inside it, block classic projection", DoClassicGTMB,
       blockProjectMany, Unreadable(In("many.svm")), In("many.svm"), 3},
      {"a read error of the model, classic projection", DoClassicGTM, projectMany,
       Unreadable(In("classic.xml")), In("classic.xml"), 1},
      {"a read error of the model, block multinomial", DoMultinomialGTMB,
       MultinomialBlocks(In("mn.xml")), Unreadable(In("mn.xml")), In("mn.xml"), 1},
      {"a read error of the input, classic training", DoClassicGTM, Training(Fixture("train.svm")),
       Unreadable(Fixture("train.svm")), Fixture("train.svm"), 2},
      {"a read error of the input, block multinomial training", DoMultinomialGTMB,
       MultinomialBlocks(""), Unreadable(Fixture("counts.svm")), Fixture("counts.svm"), 2},
  };
  for (const auto& c : cases) {
    FailFileReadForTests(c.Unread, c.FailingRead);
    ExpectRefused(c.Case, c.Driver, c.Options, c.Message);
  }
  FailFileReadForTests({}, 0);
}

// K = M = 32767 pass the size checks, but the basis and the two M x M matrices of the weight
// solve take about 26 GB. The address space is limited, so the allocation fails at once.
class MemoryRefusal : public RefusedRun {
protected:
  void SetUp() override {
    RefusedRun::SetUp();
#ifndef PARDEL_TEST_ASAN
    getrlimit(RLIMIT_AS, &Saved_);
    rlimit limit = Saved_;
    limit.rlim_cur = CurrentAddressSpace() + (rlim_t{2} << 30);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
#endif
  }
  void TearDown() override {
#ifndef PARDEL_TEST_ASAN
    setrlimit(RLIMIT_AS, &Saved_);
#endif
    RefusedRun::TearDown();
  }

  // The map of the largest sizes on one descriptor, written as a model file.
  std::string LargestMap() const {
    TcGTM model;
    model.N = 1;
    model.D = 1;
    model.K = model.M = MaxBound;
    model.sigma = 0.05;
    model.beta = 1;
    model.DimMean();
    model.DimSD();
    model.DimPC123();
    model.DimW();
    model.MatX = CreateMMatrix(MaxBound);
    model.MatM = CreateMMatrix(MaxBound);
    const int fd = open(In("largest.xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    TFileSink sink(fd, In("largest.xml"));
    TGTMXML().WriteGTMModel(model, sink);
    close(fd);
    return In("largest.xml");
  }

private:
  static rlim_t CurrentAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  }

  rlimit Saved_{};
};

TEST_F(MemoryRefusal, AMapThatDoesNotFitIsRefusedWithItsSizes) {
  const std::string model = LargestMap();
  TRGtmOptions training = Training(Fixture("train.svm"));
  training.SampleCount = training.TraitCount = MaxBound;
  ExpectRefused("projection", DoClassicGTM, Projection(model),
                "ERROR: not enough memory for a map of 32767 nodes and 32767 basis functions "
                "(about 26 GB)");
  ExpectRefused("training", DoClassicGTM, training,
                "ERROR: not enough memory for a map of 32767 nodes and 32767 basis functions "
                "(about 52 GB)");
}

// A machine that overcommits lets a map larger than its memory be allocated and ends the
// program later, so the set-up compares the map's size with the physical memory first.
TEST_F(RefusedRun, AMapLargerThanThePhysicalMemoryIsRefusedBeforeItsSetUp) {
  const double bytes = ClassicMapBytes(9, 4, 3, 12, true);
  const struct {
    double Memory; // 0: the machine's
    bool Refused;
  } cases[] = {{bytes - 1, true}, {bytes, false}, {0, false}};
  for (const auto& c : cases) {
    SetPhysicalMemoryForTests(c.Memory);
    const std::string Case = "memory " + std::to_string(c.Memory);
    if (c.Refused) {
      ExpectRefused(Case, DoClassicGTM, Training(Fixture("train.svm")),
                    "ERROR: not enough memory for a map of 9 nodes and 4 basis functions (about " +
                        FloatToGeneral(bytes / 1e9, 2) + " GB)");
    } else {
      TStringLog log;
      EXPECT_NO_THROW(DoClassicGTM(Training(Fixture("train.svm")), log)) << Case;
    }
  }
  SetPhysicalMemoryForTests(0);
}

// A run log that fails at the first line starting with Prefix, as a run fails at that step.
struct TFailingLog : TStringLog {
  TFailingLog(std::string Prefix, std::function<void()> Fail)
      : Prefix_(std::move(Prefix)), Fail_(std::move(Fail)) {}
  void Add(const std::string& Line) override {
    TStringLog::Add(Line);
    if (Line.rfind(Prefix_, 0) == 0) Fail_();
  }

private:
  std::string Prefix_;
  std::function<void()> Fail_;
};

// Writes to regular files are refused beyond Bytes while it lives, as on a full disk.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &Saved_);
    rlimit limit = Saved_;
    limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &Saved_); }

private:
  rlimit Saved_{};
};

class FailedRun : public RefusedRun {
protected:
  struct TDriverRun {
    std::string Name;
    TDriver Driver;
    TRGtmOptions Options;
    std::string Midway; // a line that the run logs after its set-up, before its last result
    std::string Huge;   // data whose values give results that are not numbers ("": none do)
  };

  // One run of each driver, training and projection, on sound data.
  std::vector<TDriverRun> Runs() const {
    TRGtmOptions incremental = Training(Fixture("train.svm"), 4);
    incremental.GtmType = INCREMENTAL;
    TRGtmOptions mnTraining = MultinomialOptions(Fixture("counts.svm"), Out(), 2);
    TRGtmOptions blockProjection = BlockProjection(In("classic.xml"));
    TRGtmOptions mnProjection = Projection(In("mn.xml"));
    mnProjection.ProjectFile = Fixture("counts.svm"); // a multinomial map projects counts
    // The batch and incremental EM of the classic map keep rows of 1e308 finite.
    const std::string huge = In("huge.svm"), hugeCounts = In("hugecounts.svm");
    return {
        {"classic training", DoClassicGTM, Training(Fixture("train.svm")), "Iter.: 2", ""},
        {"classic projection", DoClassicGTM, Projection(In("classic.xml"), true),
         "Likelyhood of projected data", huge},
        {"block classic training", DoClassicGTMB, Training(Fixture("train.svm"), 4), "Iter.: 2",
         huge},
        {"block classic projection", DoClassicGTMB, blockProjection, "End block", huge},
        {"incremental training", DoIncrementalGTM, incremental, "Iter.: 2", ""},
        {"multinomial training", DoMultinomialGTM, mnTraining, "Iter.: 2", hugeCounts},
        {"multinomial projection", DoMultinomialGTM, mnProjection, "Likelyhood of projected data",
         hugeCounts},
        {"block multinomial training", DoMultinomialGTMB, MultinomialBlocks(""), "Iter.: 2",
         hugeCounts},
    };
  }

  // Runs the driver with the earlier run's files in place; the run must fail with Message and
  // leave those files as they were.
  void ExpectFailed(
      const std::string& Case, TDriver Driver, const TRGtmOptions& Options, TRunLog& Log,
      const std::string& Message, const std::function<void()>& Before = [] {}) const {
    WriteEarlierRun();
    std::string error = "no error";
    ::testing::internal::CaptureStdout();
    try {
      Before();
      Driver(Options, Log);
    } catch (const std::exception& e) {
      error = e.what();
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(error, HasSubstr(Message)) << Case;
    ExpectEarlierRunKept(Case);
  }
};

TEST_F(FailedRun, EveryDriverKeepsTheEarlierFilesWhateverStopsItsRun) {
  TrainModels();
  std::vector<std::string> huge = FixtureLines("train.svm", 12),
                           hugeCounts = FixtureLines("counts.svm", 12);
  huge[4] = "0 1:1e308 2:-1e308 3:1e308";
  hugeCounts[4] = "0 1:1e308 2:1e308";
  WriteLines(In("huge.svm"), huge);
  WriteLines(In("hugecounts.svm"), hugeCounts);
  for (const TDriverRun& run : Runs()) {
    TFailingLog stopped(run.Midway, [] { throw std::runtime_error("stopped by the window"); });
    ExpectFailed(run.Name + ", stopped midway", run.Driver, run.Options, stopped,
                 "stopped by the window");
    TFailingLog noMemory(run.Midway, [] { throw std::bad_alloc(); });
    ExpectFailed(run.Name + ", memory gone midway", run.Driver, run.Options, noMemory,
                 "ERROR: not enough memory for a map of ");
    TStringLog log;
    std::optional<TFileSizeLimit> full;
    // "Unable to write file" or "Unable to create file", with the result file's own name.
    ExpectFailed(run.Name + ", disk full", run.Driver, run.Options, log, " file \"" + Out(),
                 [&] { full.emplace(100); });
    full.reset();
    if (run.Huge.empty()) continue;
    TRGtmOptions notNumbers = run.Options;
    (notNumbers.InputFile.empty() ? notNumbers.ProjectFile : notNumbers.InputFile) = run.Huge;
    ExpectFailed(run.Name + ", values not numbers", run.Driver, notNumbers, log,
                 "gives values that are not numbers");
  }
  TRGtmOptions twoRows = Training(In("two.svm"));
  twoRows.MaxIter = 100;
  twoRows.Preprocess = 2;
  WriteLines(In("two.svm"), FixtureLines("train.svm", 2));
  TStringLog log;
  ExpectFailed("two rows, classic training", DoClassicGTM, twoRows, log,
               "ERROR Maximization: the regularised normal matrix is not positive definite");
}

TEST_F(FailedRun, AnOutputThatCannotBeWrittenIsRefusedBeforeTheRun) {
  std::filesystem::create_directories(Path("taken/runPrj.mat"));
  const struct {
    std::string Case;
    std::string Base;
    std::string Message;
  } cases[] = {
      {"folder missing", Path("missing/run"),
       "ERROR: cannot write the results in \"" + Path("missing") + "\": no such folder"},
      {"folder is a file", Path("out/runZ.mat") + "/run",
       "ERROR: cannot write the results in \"" + Path("out/runZ.mat") + "\": not a folder"},
      {"result name taken by a folder", Path("taken/run"),
       "ERROR: cannot write the results in \"" + Path("taken") + "\": \"" +
           Path("taken/runPrj.mat") + "\" is a folder"},
  };
  for (const auto& c : cases) {
    TStringLog log;
    TRGtmOptions o = Training(Fixture("train.svm"));
    o.OutputBase = c.Base;
    ExpectFailed(c.Case, DoClassicGTM, o, log, c.Message);
    EXPECT_EQ(log.CountStarting("Iter.: "), 0) << c.Case;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("taken")), {}), 1);
}

// The error of a classic training run made by another user (nobody) in a child process.
std::string ErrorAsAnotherUser(const TRGtmOptions& Options) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string error = "no error";
    if (setuid(65534) != 0) error = "setuid failed";
    SetThreadCount(1); // the parent's worker threads do not exist in this process
    try {
      TStringLog log;
      DoClassicGTM(Options, log);
    } catch (const std::exception& e) {
      error = e.what();
    }
    (void)!write(fds[1], error.data(), error.size());
    _exit(0);
  }
  close(fds[1]);
  std::string error;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return error;
}

// Folders whose earlier files, all writable, belong to another user: a read-only folder, a
// read-only model file, and a shared folder (sticky bit), where new files may be written but
// not put in the place of another user's, are refused before the run.
// Another user must be able to enter the folders, and the build tree, where the other tests
// keep theirs, may sit in a folder only this user can enter: these live in the system's one.
class FailedRunOfAnotherUser : public RefusedRun {
protected:
  FailedRunOfAnotherUser() : RefusedRun("/tmp") {}
};

TEST_F(FailedRunOfAnotherUser, AFolderOfAnotherUserKeepsItsFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the earlier files another owner";
  std::filesystem::copy_file(Fixture("train.svm"), In("train.svm"));
  for (const std::string& dir : {Dir, Path("in")}) chmod(dir.c_str(), 0755);
  const struct {
    std::string Case;
    mode_t Mode, ModelMode;
    std::string Error;
  } cases[] = {
      {"read-only model file", 0777, 0444,
       "ERROR: cannot write the results in \"" + Path("out") + "\": \"" + Path("out/run.xml") +
           "\" is read-only"},
      {"read-only folder", 0555, 0666,
       "ERROR: cannot write the results in \"" + Path("out") + "\": Permission denied"},
      {"shared folder", 01777, 0666,
       "ERROR: cannot write the results in \"" + Path("out") + "\": \"" + Path("out/runR.mat") +
           "\" belongs to another user"},
  };
  for (const auto& c : cases) {
    WriteEarlierRun();
    for (const char* name : EarlierFiles) chmod((Path("out/") + name).c_str(), 0666);
    chmod(Path("out/run.xml").c_str(), c.ModelMode);
    chmod(Path("out").c_str(), c.Mode);
    EXPECT_EQ(ErrorAsAnotherUser(Training(In("train.svm"))), c.Error) << c.Case;
    ExpectEarlierRunKept(c.Case);
    chmod(Path("out").c_str(), 0755);
  }
}

} // namespace
} // namespace pardel::test
