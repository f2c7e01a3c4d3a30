// The sweep: a kill and an I/O error at every system call of a live run and of a run that
// recovers what an earlier one left, each followed by the next run. What the first run said of
// the next run is what the next run does; the folder is wholly old or wholly new, with nothing
// hidden left but what the report names (or a killed run left); no report contradicts the
// files. One ctest entry per leftover state and folder, so that they run side by side.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// The leftover states a killed run leaves, each by the call that ends it: the lock alone, a
// staging folder without a journal, a journal not yet in place, a commit half placed, one whose
// deletes have begun, an undo begun (the second placement failed, the run killed at the undo's
// first step).
struct TStart {
  const char* Name;
  // Kills the run at the call, or makes it fail with an errno; 0 goes on.
  std::function<int(const std::string& Call, const std::string& Name, const std::string& Out)> Stop;
  bool Journal = false; // whether it leaves one
};

std::vector<TStart> Starts() {
  const auto at = [](const char* Call, std::string Suffix) {
    return [=](const std::string& C, const std::string& N, const std::string& Out) {
      if (C == Call && N == Out + Suffix) _exit(3);
      return 0;
    };
  };
  return {
      {"EarlierRun", {}},
      {"LockAlone", at("mkdirat", "/.run.run")},
      {"Leftover", at("fsync", "/runR.svm")},
      {"JournalWritten", at("rename", "/.run.run/journal")},
      {"HalfPlaced", at("rename", "/runR.svm"), true},
      {"Deleting",
       [](const std::string& C, const std::string& N, const std::string& Out) {
         if (C == "unlink" && N.rfind(Out + "/run", 0) == 0) _exit(3);
         return 0;
       },
       true},
      {"Undoing",
       [placed = 0](const std::string& C, const std::string& N, const std::string& Out) mutable {
         if (N.rfind(Out + "/run", 0) != 0 || (C != "rename" && C != "unlink")) return 0;
         if (placed == 2) _exit(3);
         return ++placed == 2 ? EIO : 0;
       },
       true},
  };
}

class CommitSweep : public Commit {
protected:
  std::string Hidden() const { return Path("out/.run.run"); }
  std::string Lock() const { return Path("out/.run.lck"); }
  std::string NextRun() const { return "the next run of \"" + Out() + "\""; }

  // The earlier folder of the sweep: empty, the earlier run, or it without R.svm.
  void WriteEarlier(const std::string& Folder) const {
    if (Folder != "empty") return WriteEarlierRun(Folder);
    std::filesystem::remove_all(Path("out"));
    std::filesystem::create_directory(Path("out"));
  }
  TFolder Earlier(const std::string& Folder) const {
    return Folder == "empty" ? TFolder{} : EarlierRun(Folder);
  }

  // The earlier folder, then the start's killed run.
  void SetUpStart(const TStart& Start, const TDriverCase& Case, const std::string& Folder) const {
    WriteEarlier(Folder);
    if (!Start.Stop) return;
    const std::string out = Path("out");
    RunKilled(Case, [&, out] {
      Seam = TSeam{{}, [&, out](const std::string& Call, const std::string& Name) {
                     return Start.Stop(Call, Name, out);
                   }};
      CommitHook = SeamHook;
    });
  }

  // The report of a run: its error, or its last line when it succeeds.
  static std::string ReportOf(const std::string& Error, const TStringLog& Log) {
    if (Error != "no error") return Error;
    return Log.Lines.empty() ? "" : Log.Lines.back();
  }

  // What a report says the next run does, and what a next run's log says it did, in the same
  // terms: finishes the commit, completes the undo, removes the staging folder, removes the lock.
  struct TActs {
    bool Commit = false, Undo = false, Staging = false, Lock = false;
    bool operator==(const TActs&) const = default;
  };
  TActs Said(const std::string& Report) const {
    const auto has = [&](const std::string& Text) {
      return Report.find(Text) != std::string::npos;
    };
    const std::string hidden = "\"" + Hidden() + "\"", lock = "\"" + Lock() + "\"";
    return {has("the commit in " + hidden + " is left, and " + NextRun() + " finishes it"),
            has("until " + NextRun() + " restores") || has("the undo in " + hidden + " is left"),
            has("; " + hidden + " is left") || has(hidden + " and " + lock + " are left"),
            has("; " + lock + " is left") || has(" and " + lock + " are left")};
  }
  TActs Did(const TStringLog& Log) const {
    const std::string recovered = "WARNING: the interrupted commit of the results of \"" + Out();
    return {Log.CountStarting(recovered + "\" was finished") > 0,
            Log.CountStarting(recovered + "\" was undone") > 0,
            Log.CountStarting("WARNING: \"" + Hidden() + "\", left ") > 0,
            Log.CountStarting("WARNING: \"" + Lock() + "\", left by an earlier run") > 0};
  }

  // The three checks of one point, of a run Recovering what a killed one left (a Journal or
  // not) or not: Killed, or the first run's Error and Log; then the next run.
  void Check(const std::string& Case, bool Recovering, bool Journal, bool Killed,
             const std::string& Error, const TStringLog& Log, const TDriverCase& Run,
             const TFolder& Fresh, const TFolder& Earlier) const {
    const std::string report = ReportOf(Error, Log);
    const TFolder before = Contents(Path("out"));
    const bool unknown = report.find("may be left") != std::string::npos ||
                         report.find("is not known") != std::string::npos;
    const TActs said = Said(report);
    if (!Killed) {
      // nothing hidden but what the report names
      for (const std::string& hidden : {Hidden(), Lock()})
        if (before.contains(EntryOf(hidden)) && !unknown) {
          EXPECT_THAT(report, HasSubstr("\"" + hidden)) << Case;
        }
      // no report contradicts the files: a success has every new file, a failure that leaves
      // no commit or undo the earlier ones, or those of the commit its recovery finished
      const std::string finished = "commit of the results of \"" + Out() + "\" was finished";
      const bool recoveredNew = report.find(finished) != std::string::npos ||
                                Log.CountStarting("WARNING: the interrupted " + finished) > 0;
      if (Error == "no error") {
        EXPECT_EQ(Unwarned(Visible(before), {&Log}), Fresh) << Case;
      } else if (!said.Commit && !said.Undo && !unknown) {
        EXPECT_EQ(Visible(before), recoveredNew ? Fresh : Earlier) << Case << ": " << Error;
      }
      // "interrupted commit" only where a journal records one
      if (!Journal) {
        EXPECT_THAT(report, Not(HasSubstr("interrupted commit"))) << Case;
      }
      if (report.find("cannot be restored") != std::string::npos) {
        EXPECT_THAT(report, HasSubstr("is kept as")) << Case;
      }
    }
    TStringLog next;
    EXPECT_EQ(ErrorOf(Run.Driver, Run.Options, next), "no error") << Case;
    if (!Killed && !unknown) {
      EXPECT_EQ(Did(next), said) << Case << ": " << report;
    }
    // a leftover called uncommitted, where no commit was there to recover, holds no placed result
    if (!Recovering && next.CountStarting("WARNING: \"" + Hidden() +
                                          "\", left by a run that did not commit") > 0) {
      EXPECT_NE(Visible(before), Fresh) << Case;
    }
    EXPECT_EQ(Contents(Path("out")), Fresh) << Case << ": " << report;
  }
};

// The starting folders: the earlier run, the same without R.svm (a new result that an undo
// removes) and, for a live run, an empty folder.
TEST_P(CommitSweep, EveryCallKilledOrFailingLeavesWhatTheReportSaysTheNextRunDoes) {
  const std::string start = GetParam().substr(GetParam().find('/') + 1);
  const std::vector<TStart> starts = Starts();
  const TStart& s =
      *std::find_if(starts.begin(), starts.end(), [&](const TStart& t) { return t.Name == start; });
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const TFolder fresh = NewRun(c);
  std::vector<std::string> folders{"", "runR.svm"};
  if (!s.Stop) folders.push_back("empty");
  for (const std::string& folder : folders) {
    SetUpStart(s, c, folder);
    const int calls = CallsOf(c, c.Options);
    for (int call = 1; call <= calls; ++call)
      for (const bool killed : {true, false}) {
        const std::string Case = std::string(s.Name) + ", " +
                                 (folder.empty() ? "earlier run" : folder) + ", call " +
                                 std::to_string(call) + (killed ? " killed" : " fails");
        SetUpStart(s, c, folder);
        TStringLog log;
        std::string error;
        if (killed)
          RunKilled(c, [call] {
            Seam = TSeam{{}, {}, call};
            CommitHook = SeamHook;
          });
        else
          error = ErrorFailingAt(c, c.Options, call, false, log);
        Check(Case, s.Stop != nullptr, s.Journal, killed, error, log, c, fresh, Earlier(folder));
      }
  }
}

std::vector<std::string> SweepParams() {
  std::vector<std::string> params;
  for (const char* where : {"memory", "disk"})
    for (const TStart& s : Starts()) params.push_back(std::string(where) + "/" + s.Name);
  return params;
}

INSTANTIATE_TEST_SUITE_P(EachStart, CommitSweep, ::testing::ValuesIn(SweepParams()),
                         [](const auto& Info) {
                           std::string name = Info.param;
                           std::replace(name.begin(), name.end(), '/', '_');
                           return name;
                         });

} // namespace
} // namespace pardel::test
