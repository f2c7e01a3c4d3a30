// The commit that replaces the results of an output base: stopped at each of its steps, failing
// in a rename, in its undo or in a delete, on a base that another run holds or that a killed
// run left locked, with planted or swapped hidden files, with names at the file system's
// limit, with derived values that are not numbers, and what it syncs; what each report says
// the next run does, checked by running it.
#include "unitproc.h"
#include "unitproc_test_util.h"

#include "uparallel.h"
#include "upendingresults.h"
#include "urandom.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pardel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using TDriver = void (*)(const TRGtmOptions&, TRunLog&);
// The files of a folder with their bytes; a folder shows as "<folder>".
using TFolder = std::map<std::string, std::string>;

// The result files of an earlier run with the output base "out/run", its model file included.
const char* const EarlierFiles[] = {
    "runR.mat",      "runR.svm",      "runPrj.mat",      "runWPhi.mat",  "runPC123.mat",
    "runWPhi3D.mat", "runZtrain.mat", "runZ3Dtrain.mat", "runZtest.mat", "runZ3Dtest.mat",
    "runZ.mat",      "runZ3D.mat",    "run.xml"};

std::string TextOf(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TFolder Contents(const std::string& Dir) {
  TFolder files;
  for (const auto& entry : std::filesystem::directory_iterator(Dir)) {
    std::string& shown = files[entry.path().filename().string()];
    if (entry.is_symlink())
      shown = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
    else if (entry.is_directory())
      shown = "<folder>";
    else
      shown = entry.is_regular_file() ? TextOf(entry.path().string()) : "<special>";
  }
  return files;
}

// The calls that the commit's test seam saw, and the one (counted from 1) that ends the
// process or fails with Errno.
struct TSeam {
  std::vector<std::pair<std::string, std::string>> Calls;
  std::function<int(const std::string& Call, const std::string& Name)> Fail;
  int ExitAt = 0;
};
TSeam Seam;

int SeamHook(const char* Call, const std::string& Name) {
  Seam.Calls.emplace_back(Call, Name);
  if (static_cast<int>(Seam.Calls.size()) == Seam.ExitAt) _exit(3);
  return Seam.Fail ? Seam.Fail(Call, Name) : 0;
}

// The seam set for one scope.
struct THooked {
  explicit THooked(int ExitAt = 0, decltype(TSeam::Fail) Fail = {}) {
    Seam = TSeam{{}, std::move(Fail), ExitAt};
    CommitHook = SeamHook;
  }
  ~THooked() { CommitHook = nullptr; }
};

struct TDriverCase {
  std::string Name;
  TDriver Driver;
  TRGtmOptions Options;
};

// Where a test's folder is: on a file system held in memory, where the tables' thousands of
// syncs cost nothing (what each sync covers is tested through the seam), or on the disk of the
// build tree, which lists a folder's entries in another order.
std::filesystem::path ScratchParent(const std::string& Where) {
  if (Where == "disk") return PARDEL_DISK_SCRATCH;
  return std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                   : std::filesystem::temp_directory_path();
}

class Commit : public ScratchDir, public ::testing::WithParamInterface<std::string> {
protected:
  Commit() : ScratchDir(ScratchParent(GetParam())) {}
  void SetUp() override {
    for (const char* dir : {"in", "out", "ref"}) std::filesystem::create_directory(Path(dir));
    TRGtmOptions classic = TrainingOptions(Fixture("train.svm"), Path("in/classic"), 9, 4);
    classic.MaxIter = 2;
    TStringLog log;
    DoClassicGTM(classic, log);
  }

  std::string Out() const { return Path("out/run"); }

  // The earlier run, without the file Without when it is given.
  void WriteEarlierRun(const std::string& Without = "") const {
    std::filesystem::remove_all(Path("out"));
    std::filesystem::create_directory(Path("out"));
    for (const auto& [name, text] : EarlierRun(Without))
      std::ofstream(Path("out/") + name, std::ios::binary) << text;
  }
  static TFolder EarlierRun(const std::string& Without = "") {
    TFolder files;
    for (const char* name : EarlierFiles) files[name] = "earlier " + std::string(name) + "\n";
    files.erase(Without);
    return files;
  }

  TRGtmOptions Training(int BlockSize = 0) const {
    TRGtmOptions o = TrainingOptions(Fixture("train.svm"), Out(), 9, 4);
    o.MaxIter = 2;
    o.BlockSize = BlockSize;
    return o;
  }
  TRGtmOptions Projection() const {
    TRGtmOptions o;
    o.ModelFile = Path("in/classic.xml");
    o.ProjectFile = Fixture("project7.svm");
    o.OutputBase = Out();
    o.UseModel = true;
    o.SaveInfo = true;
    return o;
  }

  // One run of each driver, each writing several result files over an earlier run's.
  std::vector<TDriverCase> Drivers() const {
    TRGtmOptions block = Training(4);
    block.ProjectFile = Fixture("project7.svm");
    block.UseModel = block.SaveInfo = true;
    TRGtmOptions mn = MultinomialOptions(Fixture("counts.svm"), Out(), 2);
    mn.WriteRMatrix = true;
    TRGtmOptions incremental = Training(4);
    incremental.GtmType = INCREMENTAL;
    return {{"classic training", DoClassicGTM, Training()},
            {"classic projection, full informations", DoClassicGTM, Projection()},
            {"block classic training and projection", DoClassicGTMB, block},
            {"multinomial training", DoMultinomialGTM, mn},
            {"incremental training", DoIncrementalGTM, incremental}};
  }

  // The files that a run of the case leaves over the earlier run: what it writes in an empty
  // folder, under the same names, and the earlier model file when it writes none.
  TFolder NewRun(const TDriverCase& Case) const {
    TRGtmOptions o = Case.Options;
    o.OutputBase = Path("ref/run");
    TStringLog log;
    ErrorOf(Case.Driver, o, log);
    TFolder files = Contents(Path("ref"));
    files.try_emplace("run.xml", "earlier run.xml\n");
    std::filesystem::remove_all(Path("ref"));
    std::filesystem::create_directory(Path("ref"));
    return files;
  }

  // The same run, refused after its output check: its data file is missing.
  TRGtmOptions Refused(TRGtmOptions Options) const {
    (Options.InputFile.empty() ? Options.ProjectFile : Options.InputFile) = Path("in/missing.svm");
    return Options;
  }

  static void Quiet(const std::function<void()>& Run) {
    ::testing::internal::CaptureStdout();
    Run();
    ::testing::internal::GetCapturedStdout();
  }

  // The error of a run, "no error" when it succeeds. Every run starts from the same seed, so
  // that two runs of the same options write the same bytes.
  static std::string ErrorOf(TDriver Driver, const TRGtmOptions& Options, TStringLog& Log) {
    SetRandSeed(1);
    std::string error = "no error";
    Quiet([&] {
      try {
        Driver(Options, Log);
      } catch (const std::exception& e) {
        error = e.what();
      }
    });
    return error;
  }

  // Runs the case in a child process that Exit ends, as a kill would.
  void RunKilled(const TDriverCase& Case, const std::function<void()>& Exit) const {
    const pid_t child = fork();
    if (child == 0) {
      SetThreadCount(1); // the parent's worker threads do not exist in this process
      std::freopen("/dev/null", "w", stdout);
      Exit();
      TStringLog log;
      _exit(ErrorOf(Case.Driver, Case.Options, log) == "no error" ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << Case.Name;
  }

  // The earlier run without the file Without, then the case run killed at its call Step.
  void RunKilledAt(const TDriverCase& Case, int Step, const std::string& Without) const {
    WriteEarlierRun(Without);
    RunKilled(Case, [Step] {
      Seam = TSeam{{}, {}, Step};
      CommitHook = SeamHook;
    });
  }

  // How many calls the seam sees in a run of Options.
  static int CallsOf(const TDriverCase& Case, const TRGtmOptions& Options) {
    const THooked counting;
    TStringLog log;
    ErrorOf(Case.Driver, Options, log);
    return static_cast<int>(Seam.Calls.size());
  }

  // The error of a run of Options whose call Call fails: with EIO, or as a failed allocation.
  static std::string ErrorFailingAt(const TDriverCase& Case, const TRGtmOptions& Options, int Call,
                                    bool Throws, TStringLog& Log) {
    const THooked failing(0, [Call, Throws](const std::string&, const std::string&) {
      if (static_cast<int>(Seam.Calls.size()) != Call) return 0;
      if (Throws) throw std::bad_alloc();
      return EIO;
    });
    return ErrorOf(Case.Driver, Options, Log);
  }

  // The files without the earlier ones that a warning of the logs says could not be deleted:
  // a delete that fails is a warning, and what it leaves is the file's earlier text or nothing.
  TFolder Unwarned(TFolder Files, std::initializer_list<const TStringLog*> Logs) const {
    for (const char* name : EarlierFiles)
      for (const TStringLog* log : Logs)
        if (log->CountStarting("WARNING: File " + Path("out/") + name + " could not be") > 0)
          Files.erase(name);
    return Files;
  }

  // How many descriptors the process holds open.
  static std::ptrdiff_t OpenDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  }

  // The files of the folder that are not hidden.
  static TFolder Visible(TFolder Files) {
    std::erase_if(Files, [](const auto& file) { return file.first[0] == '.'; });
    return Files;
  }
};

// The tables that kill a run at each of its steps make a thousand commits each: in memory only,
// where their syncs cost nothing.
class CommitEveryStep : public Commit {};

// However a commit is stopped, the next run of the base finishes or undoes it first, whether
// that run is then refused or succeeds: every result name holds the earlier file or every one
// the new, nothing hidden is left, and no earlier file goes while it has no replacement.
TEST_P(CommitEveryStep, ARunStoppedAtEachStepOfItsCommitIsFinishedOrUndoneByTheNextRun) {
  for (const TDriverCase& c : Drivers()) {
    const TFolder fresh = NewRun(c);
    WriteEarlierRun();
    int steps = 0;
    {
      const THooked counting;
      TStringLog log;
      ErrorOf(c.Driver, c.Options, log);
      steps = static_cast<int>(Seam.Calls.size());
    }
    ASSERT_EQ(Contents(Path("out")), fresh) << c.Name;
    ASSERT_GT(steps, 10) << c.Name;
    for (int step = 1; step <= steps; ++step)
      for (const bool refused : {true, false}) {
        const std::string Case = c.Name + ", stopped at step " + std::to_string(step) +
                                 (refused ? ", next run refused" : ", next run succeeds");
        WriteEarlierRun();
        RunKilled(c, [step] {
          Seam = TSeam{{}, {}, step};
          CommitHook = SeamHook;
        });
        TStringLog log;
        const std::string error = ErrorOf(c.Driver, refused ? Refused(c.Options) : c.Options, log);
        const TFolder after = Contents(Path("out"));
        if (refused) {
          EXPECT_THAT(error, HasSubstr("in/missing.svm")) << Case;
          EXPECT_TRUE(after == EarlierRun() || after == fresh) << Case;
        } else {
          EXPECT_EQ(error, "no error") << Case;
          EXPECT_EQ(after, fresh) << Case;
        }
      }
  }
}

// What a failed run says the next run does, and what the results are after it: every new file
// when the commit is completed or the results are in place, the earlier ones otherwise.
bool NextRunHasTheNewResults(const std::string& Error) {
  for (const char* placed : {"no error", "completes the commit", "are in place"})
    if (Error.find(placed) != std::string::npos) return true;
  return false;
}

// One call of a run that fails, with EIO or as a failed allocation, whether a check or a step
// of the lock, the recovery or the commit: the run's report says what it left, the earlier
// results or every new one, and every hidden file it leaves; the next run does what the report
// says. An error is never taken for a file this suite did not make. A run that placed every
// result succeeds; what it could not clean up is a warning. No run leaves a descriptor open.
TEST_P(Commit, ACallThatFailsAtEachStepOfACommitLeavesWhatItsReportSays) {
  const TDriverCase cases[] = {{"classic training", DoClassicGTM, Training()},
                               {"classic projection", DoClassicGTM, Projection()}};
  for (const TDriverCase& c : cases)
    for (const std::string without : {"", "runR.svm"}) {
      const TFolder fresh = NewRun(c), earlier = EarlierRun(without);
      WriteEarlierRun(without);
      const int calls = CallsOf(c, c.Options);
      const auto descriptors = OpenDescriptors();
      for (int call = 1; call <= calls; ++call)
        for (const bool throws : {false, true}) {
          const std::string Case = c.Name + (without.empty() ? "" : ", no earlier R.svm") +
                                   ", call " + std::to_string(call) +
                                   (throws ? " fails to allocate" : " fails");
          WriteEarlierRun(without);
          TStringLog log;
          const std::string error = ErrorFailingAt(c, c.Options, call, throws, log);
          EXPECT_EQ(OpenDescriptors(), descriptors) << Case << ": " << error;
          const TFolder after = Contents(Path("out"));
          const bool left = after.size() != Visible(after).size();
          const bool leftToNextRun = error.find("the next run of") != std::string::npos;
          EXPECT_THAT(error, Not(HasSubstr("not one this suite made"))) << Case;
          if (error == "no error") {
            EXPECT_EQ(Unwarned(Visible(after), {&log}), fresh) << Case;
            EXPECT_TRUE(!left || log.CountStarting("WARNING: the results of") > 0) << Case;
          } else if (leftToNextRun) {
            EXPECT_TRUE(left) << Case << ": " << error;
          } else {
            EXPECT_EQ(Visible(after), earlier) << Case << ": " << error;
            EXPECT_FALSE(left) << Case << ": " << error;
          }
          TStringLog next;
          EXPECT_THAT(ErrorOf(c.Driver, Refused(c.Options), next), HasSubstr("in/missing.svm"))
              << Case;
          EXPECT_EQ(Unwarned(Contents(Path("out")), {&log, &next}),
                    NextRunHasTheNewResults(error) ? fresh : earlier)
              << Case << ": " << error;
        }
    }
}

// A run killed at each step of its commit, then the next run failing at each call: a recovery
// that fails refuses the run and leaves what it recovers for the run after; whichever run
// recovers, every result holds the earlier file or every one the new, as its log says.
TEST_P(CommitEveryStep, ARecoveryThatFailsAtEachCallLeavesTheCommitForTheNextRun) {
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const std::string without = "runR.svm"; // a new result, an undo removes it
  const TFolder fresh = NewRun(c), earlier = EarlierRun(without);
  WriteEarlierRun(without);
  const int steps = CallsOf(c, c.Options);
  const std::string finished =
      "WARNING: the interrupted commit of the results of \"" + Out() + "\" was finished";
  const std::string undone = "WARNING: the interrupted commit of the results of \"" + Out() +
                             "\" was undone; the earlier results are back";
  for (int step = 1; step <= steps; ++step) {
    RunKilledAt(c, step, without);
    // The calls of the lock and the recovery, up to the run's own staging folder.
    CallsOf(c, Refused(c.Options));
    const auto calls = std::find_if(Seam.Calls.begin(), Seam.Calls.end(),
                                    [](const auto& Call) { return Call.first == "mkdirat"; }) -
                       Seam.Calls.begin();
    for (int call = 1; call <= calls; ++call) {
      const std::string Case = "stopped at step " + std::to_string(step) +
                               ", the next run's call " + std::to_string(call) + " fails";
      RunKilledAt(c, step, without);
      TStringLog log, next;
      const std::string error = ErrorFailingAt(c, Refused(c.Options), call, false, log);
      const TFolder after = Visible(Contents(Path("out")));
      ErrorOf(c.Driver, Refused(c.Options), next);
      const TFolder final = Contents(Path("out"));
      const TFolder succeeded = Unwarned(final, {&log, &next});
      EXPECT_TRUE(final == earlier || succeeded == fresh) << Case << ": " << error;
      for (const TStringLog* recovering : {&log, &next}) {
        if (recovering->CountStarting(finished) > 0) {
          EXPECT_EQ(succeeded, fresh) << Case;
        }
        if (recovering->CountStarting(undone) > 0) {
          EXPECT_EQ(final, earlier) << Case;
        }
      }
      if (log.CountStarting(finished) > 0) {
        EXPECT_EQ(Unwarned(after, {&log}), fresh) << Case;
      }
      if (log.CountStarting(undone) > 0) {
        EXPECT_EQ(after, earlier) << Case;
      }
    }
  }
}

// A rename of the commit that fails is undone, from links of the earlier files or, on a file
// system without links, from copies; when a step of the undo fails too, the error names the
// hidden file that keeps the earlier result, and the next run puts it back.
TEST_P(Commit, AFailedRenameIsUndoneAndAFailedUndoIsRestoredByTheNextRun) {
  const TDriverCase c{"classic projection", DoClassicGTM, Projection()};
  const std::string hidden = Path("out/.run.run/");
  // Without an earlier R.svm, the new one is placed first and goes with the undo.
  const struct {
    bool LinksFail, UndoFails;
    std::string Without;
  } cases[] = {{false, false, ""},
               {true, false, ""},
               {false, true, ""},
               {false, false, "runR.svm"},
               {false, true, "runR.svm"}};
  for (const auto& [linksFail, undoFails, without] : cases) {
    WriteEarlierRun(without);
    int renames = 0;
    const THooked failing(0, [&](const std::string& Call, const std::string& Name) {
      if (Call == "link") return linksFail ? EPERM : 0;
      // The journal's rename, two results placed, the third fails, then the undo's step of
      // R.svm: its earlier file put back, or the new one removed.
      if (renames >= 4 && (Call == "rename" || Call == "unlink") && Name == Path("out/runR.svm"))
        return undoFails ? EIO : 0;
      if (Call != "rename") return 0;
      ++renames;
      return renames == 4 ? EIO : 0;
    });
    TStringLog log;
    const std::string error = ErrorOf(c.Driver, c.Options, log);
    EXPECT_EQ(log.CountStarting("WARNING: File "), 0);
    if (!undoFails) {
      EXPECT_EQ(error, "ERROR: cannot write the result file \"" + Path("out/runWPhi.mat") +
                           "\": Input/output error");
      EXPECT_EQ(Contents(Path("out")), EarlierRun(without)) << without;
      continue;
    }
    EXPECT_EQ(error,
              "ERROR: cannot write the result file \"" + Path("out/runWPhi.mat") +
                  "\": Input/output error; " +
                  (without.empty()
                       ? "the earlier \"" + Path("out/runR.svm") + "\" is kept as \"" + hidden +
                             "0.old\" until the next run of \"" + Out() + "\" restores it"
                       : "the next run of \"" + Out() + "\" completes the undo"))
        << without;
    if (without.empty()) {
      EXPECT_EQ(TextOf(hidden + "0.old"), "earlier runR.svm\n");
    }
    CommitHook = nullptr;
    TStringLog next;
    EXPECT_THAT(ErrorOf(c.Driver, Refused(c.Options), next), HasSubstr("in/missing.svm"));
    EXPECT_THAT(next.Lines,
                testing::Contains("WARNING: the interrupted commit of the results of \"" + Out() +
                                  "\" was undone; the earlier results are back"));
    EXPECT_EQ(Contents(Path("out")), EarlierRun(without)) << without;
  }
}

// A call that fails at its Nth time, counted from 1; -1: the last time, as a run without
// faults makes it.
struct TFault {
  std::string Call, Name;
  int Nth = 1;
};

// What a run says when one or two calls fail, or its log fails once every result is placed,
// after an earlier run was killed at a call or not: the error names the results folder, the
// result file, or the hidden file whose check failed or that it leaves; a run that placed every
// result succeeds, with a warning for what it could not remove. The next run does what the
// report says: it has every new file or the earlier ones, and nothing hidden is left.
TEST_P(Commit, EveryReportSaysWhatTheNextRunDoes) {
  const std::string hidden = Path("out/.run.run"), journal = hidden + "/journal";
  const std::string lock = Path("out/.run.lck"), R = Path("out/runR.svm");
  const std::string in = "ERROR: cannot write the results in \"" + Path("out") + "\": ";
  const std::string eio = in + "Input/output error", next = "the next run of \"" + Out() + "\"";
  const std::string lockLeft = "; \"" + lock + "\" is left, and " + next + " removes it";
  const std::string placing =
      "ERROR: cannot write the result file \"" + R + "\": Input/output error";
  const std::string inPlace = "WARNING: the results of \"" + Out() + "\" are in place, but ";
  const std::string finished =
      "the interrupted commit of the results of \"" + Out() + "\" was finished";
  const TFault journalPlaced{"rename", R}, journalWritten{"rename", journal};
  const struct {
    std::string Case;
    std::optional<TFault> Killed; // the earlier run killed there
    std::vector<TFault> Faults;
    bool LogFails;
    std::string Error, Warning;
    bool NewResults;
  } cases[] = {
      {"the folder's check", {}, {{"fstat", Path("out")}}, false, eio, "", false},
      {"the journal's write", {}, {{"write", journal}}, false, eio, "", false},
      {"the journal's sync", {}, {{"fsync", journal}}, false, eio, "", false},
      {"the journal's rename", {}, {{"rename", journal}}, false, eio, "", false},
      {"the journal's rename and the undo mark",
       {},
       {{"rename", journal}, {"openat", hidden + "/undo"}},
       false,
       eio,
       "",
       false},
      {"the staging folder's sync after the journal",
       {},
       {{"fsync", hidden}},
       false,
       eio,
       "",
       false},
      {"a placement and the undo mark",
       {},
       {{"rename", R}, {"openat", hidden + "/undo"}},
       false,
       placing + "; " + next + " completes the commit",
       "",
       true},
      {"a placement and the undo mark's sync",
       {},
       {{"rename", R}, {"fsync", hidden, 2}},
       false,
       placing + "; " + next + " completes the undo",
       "",
       false},
      {"the last sync", {}, {{"fsync", Path("out"), -1}}, false, "no error", "", true},
      {"the clean-up",
       {},
       {{"unlink", hidden + "/0.old"}},
       false,
       "no error",
       inPlace + "their commit could not be cleaned up (Input/output error); " + next + " does it",
       true},
      {"the lock's removal",
       {},
       {{"unlink", lock}},
       false,
       "no error",
       inPlace + "their lock \"" + lock + "\" could not be removed (Input/output error); " + next +
           " removes it",
       true},
      {"the log of the deletes", {}, {}, true, "no error", "", true},
      {"the journal's write and the clean-up",
       {},
       {{"write", journal}, {"rmdir", hidden}},
       false,
       eio + "; \"" + hidden + "\" is left, and " + next + " removes it",
       "",
       false},
      {"the journal's write and the lock's removal",
       {},
       {{"write", journal}, {"unlink", lock}},
       false,
       eio + lockLeft,
       "",
       false},
      {"the lock's fstat",
       {},
       {{"fstat", lock}},
       false,
       in + "\"" + lock + "\" cannot be checked: Input/output error" + lockLeft,
       "",
       false},
      {"the lock's flock",
       {},
       {{"flock", lock}},
       false,
       in + "\"" + lock + "\" cannot be checked: Input/output error" + lockLeft,
       "",
       false},
      {"the lock's look-up",
       {},
       {{"fstatat", lock, 2}},
       false,
       in + "\"" + lock + "\" cannot be checked: Input/output error" + lockLeft,
       "",
       false},
      {"the staging folder's fstat",
       journalPlaced,
       {{"fstat", hidden}},
       false,
       in + "\"" + hidden + "\" cannot be checked: Input/output error",
       "",
       true},
      {"the journal's fstat",
       journalPlaced,
       {{"fstat", journal}},
       false,
       in + "\"" + journal + "\" cannot be checked: Input/output error",
       "",
       true},
      {"a recovery's clean-up",
       journalPlaced,
       {{"rmdir", hidden}},
       false,
       in + finished + ", but \"" + hidden + "\" cannot be removed (Input/output error); " + next +
           " removes it",
       "",
       true},
      {"a leftover without a journal",
       journalWritten,
       {},
       false,
       "no error",
       "WARNING: \"" + hidden + "\", left by a run that did not commit, was removed",
       true},
      {"a leftover that cannot be removed",
       journalWritten,
       {{"rmdir", hidden}},
       false,
       in + "\"" + hidden + "\", left by a run that did not commit, cannot be removed " +
           "(Input/output error); " + next + " removes it",
       "",
       false},
  };
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const TFolder fresh = NewRun(c);
  // A log that fails to allocate at the first "deleted" line.
  struct TFailingLog : TStringLog {
    void Add(const std::string& Line) override {
      if (Line.rfind("WARNING: File", 0) == 0) throw std::bad_alloc();
      TStringLog::Add(Line);
    }
  };
  for (const auto& r : cases) {
    const auto setUp = [&] {
      WriteEarlierRun();
      if (!r.Killed) return;
      RunKilled(c, [&] {
        Seam = TSeam{{}, [&](const std::string& Call, const std::string& Name) {
                       if (Call == r.Killed->Call && Name == r.Killed->Name) _exit(3);
                       return 0;
                     }};
        CommitHook = SeamHook;
      });
    };
    std::vector<TFault> faults = r.Faults;
    for (TFault& f : faults) {
      if (f.Nth > 0) continue;
      setUp();
      CallsOf(c, c.Options);
      f.Nth = static_cast<int>(
          std::count(Seam.Calls.begin(), Seam.Calls.end(), std::pair{f.Call, f.Name}));
    }
    setUp();
    TStringLog plain;
    TFailingLog failing;
    TStringLog& log = r.LogFails ? failing : plain;
    std::string error;
    {
      std::map<std::pair<std::string, std::string>, int> seen;
      const THooked hooked(0, [&](const std::string& Call, const std::string& Name) {
        const int nth = ++seen[{Call, Name}];
        for (const TFault& f : faults)
          if (f.Call == Call && f.Name == Name && f.Nth == nth) return EIO;
        return 0;
      });
      error = ErrorOf(c.Driver, c.Options, log);
    }
    if (r.LogFails) {
      EXPECT_EQ(error, "ERROR: the results of \"" + Out() +
                           "\" are in place, but what the run deleted could not be logged")
          << r.Case;
    } else {
      EXPECT_EQ(error, r.Error) << r.Case;
    }
    if (!r.Warning.empty()) {
      EXPECT_THAT(log.Lines, testing::Contains(r.Warning)) << r.Case;
    }
    // a recovery refused, or an undo that could not end, leaves the commit to the next run
    if ((!r.Killed || error == "no error") && error.find("completes the") == std::string::npos) {
      EXPECT_EQ(Visible(Contents(Path("out"))), r.NewResults ? Visible(fresh) : EarlierRun())
          << r.Case;
    }
    TStringLog nextLog;
    EXPECT_THAT(ErrorOf(c.Driver, Refused(c.Options), nextLog), HasSubstr("in/missing.svm"))
        << r.Case;
    EXPECT_EQ(Contents(Path("out")), r.NewResults ? fresh : EarlierRun()) << r.Case;
  }
}

// A replaced result keeps the mode of the earlier file.
TEST_P(Commit, AReplacedResultKeepsItsMode) {
  WriteEarlierRun();
  chmod(Path("out/runR.svm").c_str(), 0600);
  chmod(Path("out/run.xml").c_str(), 0640);
  TStringLog log;
  ASSERT_EQ(ErrorOf(DoClassicGTM, Training(), log), "no error");
  EXPECT_EQ(std::filesystem::status(Path("out/runR.svm")).permissions(),
            std::filesystem::perms(0600));
  EXPECT_EQ(std::filesystem::status(Path("out/run.xml")).permissions(),
            std::filesystem::perms(0640));
}

// The bases "run.b" and "run" share their staging folder: a commit of the one, stopped, is
// finished by a run of the other, which names the base whose results it finished.
TEST_P(Commit, ARecoveryNamesTheBaseOfTheCommitItFinishes) {
  TRGtmOptions other = Projection();
  other.OutputBase = Path("out/run.b");
  const TDriverCase c{"classic projection of run.b", DoClassicGTM, other};
  WriteEarlierRun();
  RunKilled(c, [this] {
    Seam = TSeam{{}, [this](const std::string& Call, const std::string& Name) {
                   if (Call == "rename" && Name == Path("out/run.bZ3D.mat")) _exit(3);
                   return 0;
                 }};
    CommitHook = SeamHook;
  });
  TStringLog log;
  EXPECT_THAT(ErrorOf(DoClassicGTM, Refused(Training()), log), HasSubstr("in/missing.svm"));
  EXPECT_EQ(log.Lines,
            std::vector<std::string>{"WARNING: the interrupted commit of the results of \"" +
                                     other.OutputBase + "\" was finished"});
  // The files of run.b in place; runZ.mat and runZ3D.mat are those of run, kept.
  const TFolder after = Contents(Path("out"));
  std::vector<std::string> names;
  for (const auto& [name, text] : after) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "run.bZ.mat", "run.bZ3D.mat", "run.xml", "runPC123.mat", "runPrj.mat",
                       "runR.svm", "runWPhi.mat", "runWPhi3D.mat", "runZ.mat", "runZ3D.mat"}));
  EXPECT_NE(after.at("runR.svm"), EarlierRun().at("runR.svm"));
  EXPECT_EQ(after.at("runZ3D.mat"), EarlierRun().at("runZ3D.mat"));
}

// A folder moved after its commit was stopped: the next run in its new place finishes the
// commit there, and names the base there.
TEST_P(Commit, ACommitInAFolderMovedSinceIsFinishedWhereItIs) {
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const TFolder fresh = NewRun(c);
  WriteEarlierRun();
  RunKilled(c, [this] {
    Seam = TSeam{{}, [this](const std::string& Call, const std::string& Name) {
                   if (Call == "rename" && Name == Path("out/runR.svm")) _exit(3);
                   return 0;
                 }};
    CommitHook = SeamHook;
  });
  std::filesystem::rename(Path("out"), Path("moved"));
  TRGtmOptions moved = Refused(Training());
  moved.OutputBase = Path("moved/run");
  TStringLog log;
  EXPECT_THAT(ErrorOf(DoClassicGTM, moved, log), HasSubstr("in/missing.svm"));
  EXPECT_EQ(log.Lines,
            std::vector<std::string>{"WARNING: the interrupted commit of the results of \"" +
                                     moved.OutputBase + "\" was finished"});
  EXPECT_EQ(Contents(Path("moved")), fresh);
}

// What is opened is what was checked: a file put in place of the lock, the staging folder or
// the journal between its check and its open, or of the lock between its open and its taking,
// is not taken for the one checked.
TEST_P(Commit, AFileSwappedInAfterItsCheckIsNotTakenForIt) {
  const std::string hidden = Path("out/.run.run"), journal = hidden + "/journal";
  const std::string lock = Path("out/.run.lck");
  const std::string refused = "ERROR: cannot write the results in \"" + Path("out") + "\": \"";
  const std::string advice = "); remove it if no run of yours is writing";
  TFd held; // the lock of "another run"
  const auto replace = [](const std::string& Name,
                          const std::function<void(const std::string&)>& Make) {
    Make(Name + ".new");
    std::filesystem::rename(Name + ".new", Name);
  };
  const struct {
    std::string Case;
    bool Interrupted; // by a run killed at its second placement
    std::string Call, Name;
    std::function<void()> Swap;
    std::string Error;
    bool EveryTime = false;
  } cases[] = {
      {"the lock, by a file that is not empty", false, "openat", lock,
       [&] { replace(lock, [](const std::string& New) { WriteLines(New, {"the user's own"}); }); },
       refused + lock + "\" is not one this suite made (larger than this suite makes it" + advice},
      {"the lock, by one that another run holds", false, "flock", lock,
       [&] {
         std::filesystem::remove(lock);
         held.Reset(open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
         ASSERT_EQ(flock(held.Get(), LOCK_EX), 0);
       },
       "ERROR: another run is writing the results of \"" + Out() +
           "\"; start this one when it has ended"},
      {"the lock, each time it is taken", false, "flock", lock,
       [&] { replace(lock, [](const std::string& New) { WriteLines(New, {}); }); },
       refused + lock + "\" cannot be checked: it is replaced each time it is opened", true},
      {"the staging folder, by a copy", true, "openat", hidden,
       [&] {
         std::filesystem::copy(hidden, hidden + ".new", std::filesystem::copy_options::recursive);
         chmod((hidden + ".new").c_str(), 0700);
         std::filesystem::remove_all(hidden);
         std::filesystem::rename(hidden + ".new", hidden);
       },
       refused + hidden + "\" is not one this suite made (replaced while it was checked" + advice},
      {"the journal, by a copy", true, "openat", journal,
       [&] {
         replace(journal,
                 [&](const std::string& New) { std::filesystem::copy_file(journal, New); });
       },
       refused + journal + "\" is not one this suite made (replaced while it was checked" + advice},
  };
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  for (const auto& r : cases) {
    WriteEarlierRun();
    held.Close();
    if (r.Interrupted)
      RunKilled(c, [this] {
        Seam = TSeam{{}, [this](const std::string& Call, const std::string& Name) {
                       if (Call == "rename" && Name == Path("out/runR.svm")) _exit(3);
                       return 0;
                     }};
        CommitHook = SeamHook;
      });
    else
      WriteLines(lock, {}); // as a killed run leaves it
    TFolder swapped;
    std::string error;
    {
      bool done = false;
      const THooked swapping(0, [&](const std::string& Call, const std::string& Name) {
        if ((done && !r.EveryTime) || Call != r.Call || Name != r.Name) return 0;
        done = true;
        r.Swap();
        swapped = Contents(Path("out"));
        return 0;
      });
      TStringLog log;
      error = ErrorOf(c.Driver, c.Options, log);
    }
    EXPECT_EQ(error, r.Error) << r.Case;
    if (r.Interrupted) swapped.erase(".run.lck"); // the run's own lock, which goes with it
    EXPECT_EQ(Contents(Path("out")), swapped) << r.Case;
  }
}

// What this suite did not make where it keeps its lock, staging folder and journal is not
// followed: the run is refused naming it, and it, the folder it names and the earlier files
// stay as they are. A FIFO for a journal does not block the run.
TEST_P(Commit, PlantedContentsAreRefusedAndLeftAsTheyAre) {
  using namespace std::string_literals;
  const std::string hidden = Path("out/.run.run");
  const std::string journal = hidden + "/journal";
  const std::string header = "B\0"s + "0\0"s + Out() + "\0"s;
  const auto makeStaging = [&] {
    std::filesystem::create_directory(hidden);
    chmod(hidden.c_str(), 0700);
    WriteLines(hidden + "/0.old", {"earlier runR.svm"});
  };
  const auto writeJournal = [&](const std::string& Bytes) {
    makeStaging();
    std::ofstream(journal, std::ios::binary) << Bytes;
  };
  const auto refused = [&](const std::string& What, const std::string& Why) {
    return "ERROR: cannot write the results in \"" + Path("out") + "\": \"" + What +
           "\" is not one this suite made (" + Why + "); remove it if no run of yours is writing";
  };
  const std::string lock = Path("out/.run.lck");
  pid_t reader = 0; // a process blocked on opening a FIFO for reading
  const struct {
    std::string Case;
    std::function<void()> Plant;
    std::string Error;
    bool NeedsRoot = false; // to give a file another owner
    std::function<void()> Then = {};
  } cases[] = {
      {"a journal of garbage", [&] { writeJournal("garbage"); },
       refused(journal, "not a journal this suite writes")},
      {"a journal of an unknown step",
       [&] { writeJournal(header + "X\0"s + "0\0"s + "runR.svm\0"s); },
       refused(journal, "not a journal this suite writes")},
      {"a journal of a step without its index",
       [&] { writeJournal(header + "R\0"s + "zero\0"s + "runR.svm\0"s); },
       refused(journal, "not a journal this suite writes")},
      {"a journal without its base", [&] { writeJournal("R\0"s + "0\0"s + "runR.svm\0"s); },
       refused(journal, "not a journal this suite writes")},
      {"a journal naming a file outside the folder",
       [&] { writeJournal(header + "R\0"s + "0\0"s + "../escaped\0"s); },
       refused(journal, "it names \"../escaped\", which is not a result of \"" + Out() + "\"")},
      {"a journal naming another file of the folder",
       [&] {
         WriteLines(Path("out/notes.txt"), {"the user's own"});
         writeJournal(header + "D\0"s + "0\0"s + "notes.txt\0"s);
       },
       refused(journal, "it names \"notes.txt\", which is not a result of \"" + Out() + "\"")},
      {"a journal of another base",
       [&] { writeJournal("B\0"s + "0\0"s + Path("out/other") + "\0"s); },
       refused(journal, "it is the journal of \"" + Path("out/other") + "\"")},
      {"a journal deleting the model file",
       [&] { writeJournal(header + "D\0"s + "0\0"s + "run.xml\0"s); },
       refused(journal, "it deletes the model file \"run.xml\"")},
      {"a journal naming a result twice",
       [&] {
         writeJournal(header + "R\0"s + "0\0"s + "runR.svm\0"s + "N\0"s + "1\0"s + "runR.svm\0"s);
       },
       refused(journal, "it names \"runR.svm\" twice")},
      {"a journal naming a pending file twice",
       [&] {
         writeJournal(header + "R\0"s + "0\0"s + "runR.svm\0"s + "N\0"s + "0\0"s + "runPrj.mat\0"s);
       },
       refused(journal, "it names the pending file \"0\" twice")},
      {"a journal naming a pending file that no run makes",
       [&] { writeJournal(header + "R\0"s + "99\0"s + "runR.svm\0"s); },
       refused(journal,
               "it names the pending file \"99\", which no run of \"" + Out() + "\" makes")},
      {"a journal that is too large", [&] { writeJournal(std::string(100000, 'x')); },
       refused(journal, "larger than this suite makes it")},
      {"a journal that is a link",
       [&] {
         makeStaging();
         std::filesystem::create_symlink(Path("out/runR.svm"), journal);
       },
       refused(journal, "a link")},
      {"a journal that is a FIFO",
       [&] {
         makeStaging();
         mkfifo(journal.c_str(), 0600);
       },
       refused(journal, "not a regular file")},
      {"a staging folder that is a link",
       [&] {
         std::filesystem::create_directory(Path("elsewhere"));
         WriteLines(Path("elsewhere/0"), {"a file of the user's"});
         std::filesystem::create_directory_symlink(Path("elsewhere"), hidden);
       },
       refused(hidden, "a link")},
      {"a staging folder of another user",
       [&] {
         makeStaging();
         ASSERT_EQ(chown(hidden.c_str(), 65534, 65534), 0);
       },
       refused(hidden, "another user's"), true},
      {"a staging folder open to other users",
       [&] {
         makeStaging();
         chmod(hidden.c_str(), 0755);
       },
       refused(hidden, "open to other users")},
      {"a staging folder holding a folder",
       [&] {
         makeStaging();
         std::filesystem::create_directory(hidden + "/inside");
       },
       refused(hidden + "/inside", "a folder")},
      {"a staging folder holding another file",
       [&] {
         makeStaging();
         WriteLines(hidden + "/notes.txt", {"the user's own"});
       },
       refused(hidden + "/notes.txt", "not a name this suite writes there")},
      {"a lock that is a link",
       [&] { std::filesystem::create_symlink(Path("elsewhere/lock"), Path("out/.run.lck")); },
       refused(Path("out/.run.lck"), "a link")},
      {"a lock that is a folder", [&] { std::filesystem::create_directory(Path("out/.run.lck")); },
       refused(Path("out/.run.lck"), "a folder")},
      {"a lock of another user",
       [&] {
         WriteLines(Path("out/.run.lck"), {});
         ASSERT_EQ(chown(Path("out/.run.lck").c_str(), 65534, 65534), 0);
       },
       refused(Path("out/.run.lck"), "another user's"), true},
      {"a lock that is not empty", [&] { WriteLines(lock, {"the user's own"}); },
       refused(lock, "larger than this suite makes it")},
      // Opening the FIFO would let the reader go on.
      {"a lock that is a FIFO with a reader on it",
       [&] {
         ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
         reader = fork();
         if (reader == 0) _exit(open(lock.c_str(), O_RDONLY) >= 0 ? 0 : 1);
       },
       refused(lock, "not a regular file"), false,
       [&] {
         usleep(100000); // time for a released reader to end
         int status = 0;
         EXPECT_EQ(waitpid(reader, &status, WNOHANG), 0) << "the reader was released";
         close(open(lock.c_str(), O_WRONLY | O_NONBLOCK));
         waitpid(reader, &status, 0);
       }},
  };
  for (const auto& c : cases) {
    // only root may give a file another owner
    if (c.NeedsRoot && geteuid() != 0) continue;
    WriteEarlierRun();
    std::filesystem::remove_all(Path("elsewhere"));
    std::filesystem::create_directory(Path("elsewhere"));
    c.Plant();
    const TFolder before = Contents(Path("out")), elsewhere = Contents(Path("elsewhere"));
    const TFolder staged = std::filesystem::is_directory(hidden) ? Contents(hidden) : TFolder{};
    TStringLog log;
    EXPECT_EQ(ErrorOf(DoClassicGTM, Training(), log), c.Error) << c.Case;
    EXPECT_TRUE(log.Lines.empty()) << c.Case;
    EXPECT_EQ(Contents(Path("out")), before) << c.Case;
    EXPECT_EQ(Contents(Path("elsewhere")), elsewhere) << c.Case;
    if (!staged.empty()) {
      EXPECT_EQ(Contents(hidden), staged) << c.Case;
    }
    if (c.Then) c.Then();
  }
}

// An undo that a recovery cannot complete refuses the run, naming what it keeps, and stays for
// the run after, which completes it.
TEST_P(Commit, AnUndoThatARecoveryCannotCompleteStaysForTheNextRun) {
  using namespace std::string_literals;
  const std::string hidden = Path("out/.run.run");
  const std::string journal = "B\0"s + "0\0"s + Out() + "\0"s;
  const std::string folder = "ERROR: cannot write the results in \"" + Path("out") +
                             "\": the earlier results cannot be restored (Input/output error)";
  // The new R.svm placed over the earlier one, the new Prj.mat placed where there was none.
  const struct {
    std::string Case, Failing, Error;
  } cases[] = {
      {"a new file that cannot be removed", Path("out/runPrj.mat"), folder},
      {"an earlier file that cannot be put back", Path("out/runR.svm"),
       folder + "; the earlier \"" + Path("out/runR.svm") + "\" is kept as \"" + hidden +
           "/0.old\""},
  };
  for (const auto& c : cases) {
    WriteEarlierRun("runPrj.mat");
    std::filesystem::create_directory(hidden);
    chmod(hidden.c_str(), 0700);
    std::filesystem::rename(Path("out/runR.svm"), hidden + "/0.old");
    WriteLines(Path("out/runR.svm"), {"new runR.svm"});
    WriteLines(Path("out/runPrj.mat"), {"new runPrj.mat"});
    std::ofstream(hidden + "/journal", std::ios::binary)
        << journal + "R\0"s + "0\0"s + "runR.svm\0"s + "N\0"s + "1\0"s + "runPrj.mat\0"s;
    WriteLines(hidden + "/undo", {});
    TStringLog log;
    {
      const THooked failing(0, [&](const std::string& Call, const std::string& Name) {
        return (Call == "rename" || Call == "unlink") && Name == c.Failing ? EIO : 0;
      });
      EXPECT_EQ(ErrorOf(DoClassicGTM, Training(), log), c.Error) << c.Case;
    }
    EXPECT_TRUE(std::filesystem::exists(hidden + "/journal")) << c.Case;
    TStringLog next;
    EXPECT_THAT(ErrorOf(DoClassicGTM, Refused(Training()), next), HasSubstr("in/missing.svm"))
        << c.Case;
    EXPECT_EQ(Contents(Path("out")), EarlierRun("runPrj.mat")) << c.Case;
  }
}

// An earlier file that cannot be deleted once the new results are in place (a folder put there
// during the run) is a warning: the run succeeds and the other earlier files are deleted.
TEST_P(Commit, ADeleteThatFailsAfterTheCommitIsAWarning) {
  WriteEarlierRun();
  const std::string taken = Path("out/runZ3D.mat");
  struct TFolderPutThere : TStringLog {
    std::string Taken;
    void Add(const std::string& Line) override {
      TStringLog::Add(Line);
      if (Line.rfind("Iter.: 2", 0) != 0) return;
      std::filesystem::remove(Taken);
      std::filesystem::create_directories(Taken + "/inside");
    }
  } log;
  log.Taken = taken;
  EXPECT_EQ(ErrorOf(DoClassicGTM, Training(), log), "no error");
  std::vector<std::string> expected;
  for (const char* name : EarlierFiles)
    if (std::string(name) != "run.xml")
      expected.push_back("WARNING: File " + Path("out/") + name +
                         (name == std::string("runZ3D.mat")
                              ? " could not be deleted (Is a directory)"
                              : " is deleted"));
  EXPECT_EQ(log.Starting("WARNING"), expected);
  TFolder left = Contents(Path("out"));
  EXPECT_EQ(left.size(), 3u); // the model file, the responsibilities and the folder
  EXPECT_EQ(left["runZ3D.mat"], "<folder>");
  EXPECT_NE(left["run.xml"], "earlier run.xml\n");
  EXPECT_EQ(FileLines(Path("out/runR.svm")).size(), 12u);
}

// While another process holds the base's lock, a run is refused at once and touches nothing;
// a lock that a killed run left is free, and the next run proceeds.
TEST_P(Commit, OneRunPerBaseAtATime) {
  WriteEarlierRun();
  const std::string lock = Path("out/.run.lck");
  const int held = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  TStringLog log;
  EXPECT_EQ(ErrorOf(DoClassicGTM, Training(), log),
            "ERROR: another run is writing the results of \"" + Out() +
                "\"; start this one when it has ended");
  EXPECT_TRUE(log.Lines.empty());
  TFolder expected = EarlierRun();
  expected[".run.lck"] = "";
  EXPECT_EQ(Contents(Path("out")), expected);
  close(held);
  std::filesystem::remove(lock);

  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const TFolder fresh = NewRun(c);
  WriteEarlierRun();
  struct TKillingLog : TStringLog {
    void Add(const std::string& Line) override {
      if (Line.rfind("Iter.: 2", 0) == 0) _exit(3);
    }
  };
  const pid_t child = fork();
  if (child == 0) {
    SetThreadCount(1);
    TKillingLog killing;
    ErrorOf(DoClassicGTM, Training(), killing);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_TRUE(Exists(lock));
  EXPECT_TRUE(Exists(Path("out/.run.run")));
  TStringLog next;
  EXPECT_EQ(ErrorOf(DoClassicGTM, Training(), next), "no error");
  EXPECT_EQ(Contents(Path("out")), fresh);
}

// The names of a run are made before its first iteration: a base whose names the file system
// cannot hold is refused at once, naming a result or the base, never a hidden name; one just
// within its limit runs fully. An incremental run writes only its model file, whose name is
// shorter than the hidden ones.
TEST_P(Commit, ABaseAtTheLimitOfANameRunsFullyOrIsRefusedAtOnce) {
  const struct {
    size_t Length;
    bool Runs, Incremental;
  } cases[] = {{235, true, false},  {245, true, false}, {250, true, false}, {251, false, false},
               {252, false, false}, {250, true, true},  {251, false, true}};
  for (const auto& c : cases) {
    const std::string Case =
        std::to_string(c.Length) + " bytes" + (c.Incremental ? ", incremental" : "");
    std::filesystem::remove_all(Path("out"));
    std::filesystem::create_directory(Path("out"));
    TRGtmOptions o = Training(c.Incremental ? 4 : 0);
    if (c.Incremental) o.GtmType = INCREMENTAL;
    o.OutputBase = Path("out/") + std::string(c.Length, 'b');
    TStringLog log;
    const std::string error = ErrorOf(c.Incremental ? DoIncrementalGTM : DoClassicGTM, o, log);
    if (c.Runs) {
      EXPECT_EQ(error, "no error") << Case;
      // the model file, and R.svm
      EXPECT_EQ(Contents(Path("out")).size(), c.Incremental ? 1u : 2u) << Case;
      continue;
    }
    EXPECT_THAT(error, HasSubstr("ERROR: cannot write the results in \"" + Path("out") + "\": \"" +
                                 o.OutputBase))
        << Case;
    EXPECT_THAT(error, HasSubstr("\": File name too long")) << Case;
    EXPECT_TRUE(log.Lines.empty()) << Case;
    EXPECT_TRUE(Contents(Path("out")).empty()) << Case;
  }
}

// A model whose principal axes are finite but so large that the rows on them are not: the
// 3D files are refused before the commit, every earlier file kept.
TEST_P(Commit, DerivedValuesThatAreNotNumbersAreRefused) {
  std::string model = TextOf(Path("in/classic.xml"));
  // The first axis 1e308 on every descriptor.
  for (size_t row = model.find("<PC123 D=\"3\">") + 13, end = model.find("</PC123>"); row < end;
       row = model.find('\n', row) + 1) {
    model.replace(row, model.find(',', row) - row, "1e308");
    end = model.find("</PC123>");
  }
  std::ofstream(Path("in/classic.xml"), std::ios::binary) << model;
  WriteEarlierRun();
  TStringLog log;
  EXPECT_EQ(ErrorOf(DoClassicGTM, Projection(), log),
            "ERROR: the projection gives values that are not numbers (" + Out() + "Z3D.mat)");
  EXPECT_EQ(Contents(Path("out")), EarlierRun());
}

// Each new file is synced before the first result is replaced; the staging folder is synced
// into the results folder when it is made, the journal before it is put in place and the
// deletes before the journal goes, which goes first of the staging folder, whose removal is
// synced too. A recovery that finishes a commit orders its deletes and the journal the same way.
TEST_P(Commit, EveryWrittenFileAndTheFolderAreSyncedBeforeTheyCount) {
  using TCall = std::pair<std::string, std::string>;
  using TCalls = std::vector<TCall>;
  const auto first = [](const TCalls& Calls, const std::function<bool(const TCall&)>& Is,
                        std::ptrdiff_t From = 0) {
    return std::find_if(Calls.begin() + From, Calls.end(), Is) - Calls.begin();
  };
  const auto last = [](const TCalls& Calls, const std::function<bool(const TCall&)>& Is) {
    return Calls.rend() - std::find_if(Calls.rbegin(), Calls.rend(), Is) - 1;
  };
  const auto is = [](const char* Call, const std::string& Name) {
    return [=](const TCall& c) { return c == TCall(Call, Name); };
  };
  const auto onResult = [&](const char* Call) {
    return [=, this](const TCall& c) { return c.first == Call && c.second.rfind(Out(), 0) == 0; };
  };
  const std::string hidden = Path("out/.run.run"), journal = hidden + "/journal";

  WriteEarlierRun();
  TCalls commit;
  {
    // An entry made after the journal, so that whatever order the folder lists its entries in,
    // creation or its reverse, the journal is not the first of them.
    bool added = false;
    const THooked seen(0, [&](const std::string& Call, const std::string& Name) {
      if (Call == "fsync" && Name == hidden && !std::exchange(added, true))
        WriteLines(hidden + "/9.old", {});
      return 0;
    });
    TStringLog log;
    Quiet([&] { DoClassicGTM(Projection(), log); });
    commit = Seam.Calls;
  }
  const auto n = static_cast<std::ptrdiff_t>(commit.size());
  const auto firstPlacement = first(commit, onResult("rename"));
  ASSERT_LT(firstPlacement, n);
  for (const char* suffix :
       {"R.svm", "Prj.mat", "WPhi.mat", "PC123.mat", "WPhi3D.mat", "Z.mat", "Z3D.mat"})
    EXPECT_LT(first(commit, is("fsync", Out() + suffix)), firstPlacement) << suffix;

  const auto made = first(commit, is("mkdirat", hidden));
  const auto firstPending = first(commit, is("openat", hidden + "/0"));
  EXPECT_LT(made, firstPending);
  EXPECT_LT(first(commit, is("fsync", Path("out")), made), firstPending);

  EXPECT_LT(first(commit, is("fsync", journal)), first(commit, is("rename", journal)));
  EXPECT_LT(first(commit, is("rename", journal)), first(commit, is("fsync", hidden)));
  EXPECT_LT(first(commit, is("fsync", hidden)), firstPlacement);

  // A training run stopped at its first placement leaves the deletes to the next run.
  const TDriverCase training{"classic training", DoClassicGTM, Training()};
  RunKilled(training, [this] {
    Seam = TSeam{{}, [this](const std::string& Call, const std::string& Name) {
                   if (Call == "rename" && Name == Path("out/run.xml")) _exit(3);
                   return 0;
                 }};
    CommitHook = SeamHook;
  });
  TCalls recovery;
  {
    const THooked seen;
    TStringLog log;
    ErrorOf(DoClassicGTM, Refused(Training()), log);
    ASSERT_EQ(log.CountStarting("WARNING: the interrupted commit"), 1);
    recovery = Seam.Calls;
  }

  for (const auto& [what, calls] : {std::pair{"the commit", commit}, {"the recovery", recovery}}) {
    const auto lastDelete = last(calls, onResult("unlink"));
    const auto journalGone = first(calls, is("unlink", journal));
    ASSERT_GE(lastDelete, 0) << what;
    ASSERT_LT(journalGone, static_cast<std::ptrdiff_t>(calls.size())) << what;
    EXPECT_LT(lastDelete, journalGone) << what;
    EXPECT_LT(first(calls, is("fsync", Path("out")), lastDelete), journalGone) << what;
    EXPECT_LT(journalGone, first(calls,
                                 [&](const TCall& c) {
                                   return c.first == "unlink" &&
                                          c.second.rfind(hidden + "/", 0) == 0 &&
                                          c.second != journal;
                                 }))
        << what;
    const auto removed = first(calls, is("rmdir", hidden));
    EXPECT_LT(removed, static_cast<std::ptrdiff_t>(calls.size())) << what;
    EXPECT_LT(removed, last(calls, is("fsync", Path("out")))) << what;
  }

  // An undo: its mark is synced before the first earlier file is put back.
  WriteEarlierRun();
  TCalls undo;
  {
    const THooked failing(0, [this](const std::string& Call, const std::string& Name) {
      return Call == "rename" && Name == Path("out/runPrj.mat") ? EIO : 0;
    });
    TStringLog log;
    Quiet([&] { EXPECT_THROW(DoClassicGTM(Projection(), log), std::runtime_error); });
    undo = Seam.Calls;
  }
  const auto mark = first(undo, is("openat", hidden + "/undo"));
  const auto markSynced = first(undo, is("fsync", hidden), mark);
  ASSERT_LT(mark, static_cast<std::ptrdiff_t>(undo.size()));
  EXPECT_LT(markSynced, first(undo, is("rename", Out() + "R.svm"), mark));
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, Commit, ::testing::Values("memory", "disk"),
                         [](const auto& Info) { return Info.param; });
INSTANTIATE_TEST_SUITE_P(InMemory, CommitEveryStep, ::testing::Values("memory"),
                         [](const auto& Info) { return Info.param; });

} // namespace
} // namespace pardel::test
