// What a run says of the next run when one or two calls fail, its log fails or a delete fails
// once every result is placed, checked by running the next run.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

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
  const std::string notKnown = ", so what " + next + " does is not known";
  const std::string hiddenLeft = "; \"" + hidden + "\" is left, and " + next + " removes it";
  const std::string journalLeft =
      "; the commit in \"" + hidden + "\" is left, and " + next + " finishes it";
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
      // the journal's rename may be lost on the disk, or kept
      {"the staging folder's sync after the journal and the undo mark",
       {},
       {{"fsync", hidden}, {"openat", hidden + "/undo"}},
       false,
       eio + "; the commit in \"" + hidden + "\" may be left, and " + next +
           " finishes it; or, as the disk may have lost its journal, removes \"" + hidden + "\"",
       "",
       true},
      {"a placement and the undo mark",
       {},
       {{"rename", R}, {"openat", hidden + "/undo"}},
       false,
       placing + "; the commit in \"" + hidden + "\" is left, and " + next + " finishes it",
       "",
       true},
      {"a placement and the undo mark's sync",
       {},
       {{"rename", R}, {"fsync", hidden, 2}},
       false,
       placing + "; the earlier \"" + Path("out/run.xml") + "\" is kept as \"" + hidden +
           "/0.old\" until " + next + " restores it",
       "",
       false},
      {"the last sync", {}, {{"fsync", Path("out"), -1}}, false, "no error", "", true},
      {"the clean-up",
       {},
       {{"unlink", hidden + "/0.old"}},
       false,
       "no error",
       inPlace + "their commit could not be cleaned up (Input/output error); the commit in \"" +
           hidden + "\" is left, and " + next + " finishes it",
       true},
      {"the lock's removal",
       {},
       {{"unlink", lock}},
       false,
       "no error",
       inPlace + "their lock \"" + lock + "\" could not be removed (Input/output error); \"" +
           lock + "\" is left, and " + next + " removes it",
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
      // a run that does not hold the lock does not know what is left
      {"the lock's fstat",
       {},
       {{"fstat", lock}},
       false,
       in + "\"" + lock + "\" cannot be checked: Input/output error" + notKnown,
       "",
       false},
      {"the lock's flock",
       {},
       {{"flock", lock}},
       false,
       in + "\"" + lock + "\" cannot be checked: Input/output error" + notKnown,
       "",
       false},
      {"the lock's look-up",
       {},
       {{"fstatat", lock, 2}},
       false,
       in + "\"" + lock + "\" cannot be checked: Input/output error" + notKnown,
       "",
       false},
      {"the staging folder's fstat",
       journalPlaced,
       {{"fstat", hidden}},
       false,
       in + "\"" + hidden + "\" cannot be checked: Input/output error" + journalLeft,
       "",
       true},
      {"the journal's fstat",
       journalPlaced,
       {{"fstat", journal}},
       false,
       in + "\"" + journal + "\" cannot be checked: Input/output error" + journalLeft,
       "",
       true},
      {"a recovery's clean-up",
       journalPlaced,
       {{"rmdir", hidden}},
       false,
       in + finished + ", but \"" + hidden + "\" cannot be removed (Input/output error)" +
           hiddenLeft,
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
           "(Input/output error)" + hiddenLeft,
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
    // a recovery refused, or a commit or an undo that could not end, leaves it to the next run
    if ((!r.Killed || error == "no error") &&
        error.find("until the next run") == std::string::npos &&
        error.find("\" finishes it") == std::string::npos) {
      EXPECT_EQ(Visible(Contents(Path("out"))), r.NewResults ? Visible(fresh) : EarlierRun())
          << r.Case;
    }
    TStringLog nextLog;
    EXPECT_THAT(ErrorOf(c.Driver, Refused(c.Options), nextLog), HasSubstr("in/missing.svm"))
        << r.Case;
    EXPECT_EQ(Contents(Path("out")), r.NewResults ? fresh : EarlierRun()) << r.Case;
  }
}

// An earlier file that cannot be deleted once the new results are in place (a folder put there
// during the run) is a warning naming it: the run succeeds, the other earlier files are
// deleted, and the journal stays for the next run. That run deletes the file first and logs it;
// when it fails again, it is refused, naming the file, and the journal stays until a run can
// delete it: no run says the commit was finished while an earlier result is left beside the
// new ones.
TEST_P(Commit, ADeleteThatFailsAfterTheCommitIsAWarningAndTheNextRunDoesIt) {
  const std::string taken = Path("out/runZ3D.mat"), hidden = Path("out/.run.run");
  const std::string next = "the next run of \"" + Out() + "\"";
  const std::string finished =
      "WARNING: the interrupted commit of the results of \"" + Out() + "\" was finished";
  struct TFolderPutThere : TStringLog {
    std::string Taken;
    void Add(const std::string& Line) override {
      TStringLog::Add(Line);
      if (Line.rfind("Iter.: 2", 0) != 0) return;
      std::filesystem::remove(Taken);
      std::filesystem::create_directories(Taken + "/inside");
    }
  };
  std::vector<std::string> expected;
  for (const char* name : EarlierFiles)
    if (std::string(name) != "run.xml")
      expected.push_back("WARNING: File " + Path("out/") + name +
                         (name == std::string("runZ3D.mat")
                              ? " could not be deleted (Is a directory)"
                              : " is deleted"));
  expected.push_back("WARNING: the results of \"" + Out() +
                     "\" are in place, but the commit in \"" + hidden + "\" is left, and " + next +
                     " finishes it");
  for (const bool failsAgain : {false, true}) {
    WriteEarlierRun();
    TFolderPutThere log;
    log.Taken = taken;
    EXPECT_EQ(ErrorOf(DoClassicGTM, Training(), log), "no error");
    EXPECT_EQ(log.Starting("WARNING"), expected);
    TFolder left = Contents(Path("out"));
    // the model file, the responsibilities, the folder, and the journal of its delete
    EXPECT_EQ(left.size(), 4u);
    EXPECT_EQ(left["runZ3D.mat"], "<folder>");
    EXPECT_EQ(left[".run.run"], "<folder>");
    EXPECT_NE(left["run.xml"], "earlier run.xml\n");
    EXPECT_EQ(FileLines(Path("out/runR.svm")).size(), 12u);

    if (!failsAgain) { // a file again, which can go
      std::filesystem::remove_all(taken);
      WriteLines(taken, {"earlier runZ3D.mat"});
    }
    TStringLog after;
    const std::string error = ErrorOf(DoClassicGTM, Refused(Training()), after);
    if (failsAgain) {
      EXPECT_EQ(error, "ERROR: cannot write the results in \"" + Path("out") +
                           "\": the interrupted commit in \"" + hidden +
                           "\" cannot be completed: \"" + taken +
                           "\" could not be deleted (Is a directory); the commit in \"" + hidden +
                           "\" is left, and " + next + " finishes it");
      EXPECT_TRUE(after.Lines.empty());
      EXPECT_EQ(Contents(Path("out")), left);
      std::filesystem::remove_all(taken);
      TStringLog last;
      EXPECT_THAT(ErrorOf(DoClassicGTM, Refused(Training()), last), HasSubstr("in/missing.svm"));
      EXPECT_EQ(last.Lines, std::vector<std::string>{finished});
    } else {
      EXPECT_EQ(after.Lines,
                (std::vector<std::string>{"WARNING: File " + taken + " is deleted", finished}));
      EXPECT_THAT(error, HasSubstr("in/missing.svm"));
    }
    EXPECT_EQ(Contents(Path("out")).size(), 2u);
  }
}

} // namespace
} // namespace pardel::test
