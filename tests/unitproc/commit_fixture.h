// The fixture of the commit's tests: an earlier run of the output base "out/run" in a scratch
// folder in memory or on disk, one run of each driver over it, the commit's test seam, runs
// killed in a child process, and what a folder holds.
#pragma once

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

std::string TextOf(const std::string& FileName);

TFolder Contents(const std::string& Dir);

// The calls that the commit's test seam saw, and the one (counted from 1) that ends the
// process or fails with Errno.
struct TSeam {
  std::vector<std::pair<std::string, std::string>> Calls;
  std::function<int(const std::string& Call, const std::string& Name)> Fail;
  int ExitAt = 0;
};
extern TSeam Seam;

int SeamHook(const char* Call, const std::string& Name);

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

// Where a test's folder is: "memory" or "disk", the start of the test's parameter.
std::filesystem::path ScratchParent(const std::string& Where);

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

  // The error of a run, "no error" when it succeeds, its standard output captured. Every run
  // starts from the same seed, so that two runs of the same options write the same bytes.
  static std::string ErrorOf(TDriver Driver, const TRGtmOptions& Options, TStringLog& Log) {
    std::string error;
    Quiet([&] { error = UncapturedErrorOf(Driver, Options, Log); });
    return error;
  }
  // The same where standard output goes where it goes: in a child that may be killed before a
  // capture would end, and would leave the capture's file behind.
  static std::string UncapturedErrorOf(TDriver Driver, const TRGtmOptions& Options,
                                       TStringLog& Log) {
    SetRandSeed(1);
    try {
      Driver(Options, Log);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }

  // Runs the case in a child process that Exit ends, as a kill would.
  void RunKilled(const TDriverCase& Case, const std::function<void()>& Exit) const {
    const pid_t child = fork();
    if (child == 0) {
      SetThreadCount(1); // the parent's worker threads do not exist in this process
      std::freopen("/dev/null", "w", stdout);
      Exit();
      TStringLog log;
      _exit(UncapturedErrorOf(Case.Driver, Case.Options, log) == "no error" ? 0 : 2);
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

  // The case run killed as it makes the system call Call on the file File (a path in the
  // scratch folder's "out/").
  void RunKilledAtCall(const TDriverCase& Case, const std::string& Call,
                       const std::string& File) const {
    const std::string path = Path("out/" + File);
    RunKilled(Case, [Call, path] {
      Seam = TSeam{{}, [Call, path](const std::string& C, const std::string& Name) {
                     if (C == Call && Name == path) _exit(3);
                     return 0;
                   }};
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
// where their syncs cost nothing, and in shards ("memory/<k>" takes the steps k, k + Shards,
// ...), so that they run side by side.
class CommitEveryStep : public Commit {
protected:
  static constexpr int Shards = 4;
  bool Mine(int Step) const { return Step % Shards == std::stoi(GetParam().substr(7)); }
};

} // namespace pardel::test
