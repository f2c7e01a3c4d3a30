// The sweep: a kill and an error (EIO, ENOSPC, EACCES, EMFILE) at every system call of a live
// run and of a run that recovers what an earlier one left, killed or failed, each followed by
// the next run, over earlier results of every kind. What the first run said of the next run is
// what the next run does; the folder is wholly old or wholly new, with nothing hidden left but
// what the report names (or a killed run left); no report contradicts the files; a run that
// does not hold the lock says nothing of what is left and changes nothing. One ctest entry per
// start, fault kinds, earlier results and shard of the calls, so that they run side by side.
#include "commit_fixture.h"

#include <sstream>

namespace pardel::test {
namespace {

// The leftover states a killed run leaves, each by the call that ends it: the lock alone, a
// staging folder without a journal, a journal not yet in place, a commit half placed, one whose
// deletes have begun, an undo begun (the second placement failed, the run killed at the undo's
// first step). And those a run leaves that fails, so that the run after it recovers with a
// second fault: a delete that failed once every result was placed, an undo that could not put
// R.svm back (or remove it), an undo whose mark could not be made.
struct TStart {
  const char* Name;
  // Kills the run at the call, or makes it fail with an errno; 0 goes on.
  std::function<int(const std::string& Call, const std::string& Name, const std::string& Out)> Stop;
  bool Journal = false; // whether it leaves one
  bool Killed = true;   // or fails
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
      {"DeleteFailed",
       [](const std::string& C, const std::string& N, const std::string& Out) {
         return C == "unlink" && N.rfind(Out + "/run", 0) == 0 ? EIO : 0;
       },
       true, false},
      {"UndoFailed",
       [placed = 0](const std::string& C, const std::string& N, const std::string& Out) mutable {
         if (N.rfind(Out + "/run", 0) != 0 || (C != "rename" && C != "unlink")) return 0;
         if (placed == 2) return N == Out + "/runR.svm" ? EIO : 0;
         return ++placed == 2 ? EIO : 0;
       },
       true, false},
      {"UndoUnmarked",
       [placed = 0](const std::string& C, const std::string& N, const std::string& Out) mutable {
         if (C == "openat" && N == Out + "/.run.run/undo") return EIO;
         if (N.rfind(Out + "/run", 0) != 0 || C != "rename") return 0;
         return ++placed == 2 ? EIO : 0;
       },
       true, false},
  };
}

// The errors of the sweep, by name.
const std::map<std::string, int> Errors{
    {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EMFILE", EMFILE}};

// One entry of the sweep, its parameter "<where>/<start>/<faults>/<earlier>/<shard>/<shards>":
// where its folder is, its start, its faults at each call ("kill" or an error's name, joined by
// '+'), its earlier results, and the shard of the calls it tries.
struct TSweep {
  std::string Where, Start;
  std::vector<std::string> Faults;
  std::string Earlier; // "plain", or "special": R.svm a link, a FIFO, a colleague's file
  int Shard = 0, Shards = 1;

  std::string Param() const {
    std::string faults;
    for (const std::string& f : Faults) faults += (faults.empty() ? "" : "+") + f;
    return Where + "/" + Start + "/" + faults + "/" + Earlier + "/" + std::to_string(Shard) + "/" +
           std::to_string(Shards);
  }
  static TSweep Of(const std::string& Param) {
    std::vector<std::string> fields, faults;
    std::stringstream in(Param), joined;
    for (std::string f; std::getline(in, f, '/');) fields.push_back(f);
    joined.str(fields.at(2));
    for (std::string f; std::getline(joined, f, '+');) faults.push_back(f);
    return {fields.at(0),           fields.at(1), faults, fields.at(3), std::stoi(fields.at(4)),
            std::stoi(fields.at(5))};
  }
};

class CommitSweep : public Commit {
protected:
  std::string Hidden() const { return Path("out/.run.run"); }
  std::string Lock() const { return Path("out/.run.lck"); }
  std::string NextRun() const { return "the next run of \"" + Out() + "\""; }

  // The earlier folder of the sweep: empty, the earlier run, it without R.svm, or with R.svm
  // the user's own link, a FIFO or, in a group folder, a colleague's file.
  void WriteEarlier(const std::string& Folder) const {
    if (Folder == "empty") {
      std::filesystem::remove_all(Path("out"));
      std::filesystem::create_directory(Path("out"));
      return;
    }
    const bool special = Folder == "link" || Folder == "FIFO" || Folder == "colleague";
    WriteEarlierRun(special ? "" : Folder);
    const std::string R = Path("out/runR.svm");
    if (Folder == "link") {
      WriteLines(Path("in/elsewhere.svm"), {"the user's own"});
      std::filesystem::remove(R);
      std::filesystem::create_symlink(Path("in/elsewhere.svm"), R);
    } else if (Folder == "FIFO") {
      std::filesystem::remove(R);
      mkfifo(R.c_str(), 0640);
    } else if (Folder == "colleague") {
      chmod(Path("out").c_str(), 02775);
      EXPECT_EQ(chown(R.c_str(), 65534, 65534), 0);
      chmod(R.c_str(), 0664);
    }
  }
  TFolder Earlier(const std::string& Folder) const {
    if (Folder == "empty") return {};
    if (Folder == "colleague") return EarlierRun();
    TFolder files = EarlierRun(Folder == "link" || Folder == "FIFO" ? "" : Folder);
    if (Folder == "link") files["runR.svm"] = "<link to " + Path("in/elsewhere.svm") + ">";
    if (Folder == "FIFO") files["runR.svm"] = "<special>";
    return files;
  }

  // The earlier folder, then the start's run, killed or failing.
  void SetUpStart(const TStart& Start, const TDriverCase& Case, const std::string& Folder) const {
    WriteEarlier(Folder);
    if (!Start.Stop) return;
    const std::string out = Path("out");
    auto stop = Start.Stop; // its own count of the calls
    const auto hook = [stop, out](const std::string& Call, const std::string& Name) mutable {
      return stop(Call, Name, out);
    };
    if (!Start.Killed) {
      const THooked failing(0, hook);
      TStringLog log;
      ErrorOf(Case.Driver, Case.Options, log);
      return;
    }
    RunKilled(Case, [&] {
      Seam = TSeam{{}, hook};
      CommitHook = SeamHook;
    });
  }

  // The error of a run of Case whose call Call fails with Error.
  static std::string ErrorFailingWith(const TDriverCase& Case, int Call, int Error,
                                      TStringLog& Log) {
    const THooked failing(0, [Call, Error](const std::string&, const std::string&) {
      return static_cast<int>(Seam.Calls.size()) == Call ? Error : 0;
    });
    return ErrorOf(Case.Driver, Case.Options, Log);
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

  // The three checks of one point, of a run Recovering what an earlier one left (a Journal or
  // not) or not: Killed, or the first run's Error and Log; then the next run. Held: whether the
  // run held the lock when it stopped; Start: the folder before it.
  void Check(const std::string& Case, bool Recovering, bool Journal, bool Killed, bool Held,
             const std::string& Error, const TStringLog& Log, const TDriverCase& Run,
             const TFolder& Fresh, const TFolder& Earlier, TFolder Start) const {
    const std::string report = ReportOf(Error, Log);
    TFolder before = Contents(Path("out"));
    const bool unknown = report.find("may be left") != std::string::npos ||
                         report.find("is not known") != std::string::npos;
    const TActs said = Said(report);
    if (!Killed && !Held) {
      // nothing said of what is left, nothing changed but the lock's file it may have made
      EXPECT_EQ(said, TActs{}) << Case << ": " << report;
      EXPECT_THAT(report, Not(HasSubstr("may be left"))) << Case;
      if (!Start.contains(".run.lck")) before.erase(".run.lck");
      EXPECT_EQ(before, Start) << Case << ": " << report;
    } else if (!Killed) {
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
    if (!Killed && Held && !unknown) {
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
// removes) and, for a live run, an empty folder; or the earlier run with a special R.svm.
TEST_P(CommitSweep, EveryCallKilledOrFailingLeavesWhatTheReportSaysTheNextRunDoes) {
  const TSweep sweep = TSweep::Of(GetParam());
  const std::vector<TStart> starts = Starts();
  const TStart& s = *std::find_if(starts.begin(), starts.end(),
                                  [&](const TStart& t) { return t.Name == sweep.Start; });
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const TFolder fresh = NewRun(c);
  std::vector<std::string> folders{"", "runR.svm"};
  if (!s.Stop) folders.push_back("empty");
  if (sweep.Earlier == "special") {
    folders = {"link", "FIFO"};
    // only root may give a file another owner
    if (geteuid() == 0) folders.push_back("colleague");
  }
  for (size_t f = 0; f < folders.size(); ++f) {
    const std::string& folder = folders[f];
    SetUpStart(s, c, folder);
    const int calls = CallsOf(c, c.Options);
    // the lock is held once its file, locked, is checked again by its name and descriptor
    const auto flock = std::find_if(Seam.Calls.begin(), Seam.Calls.end(),
                                    [](const auto& Call) { return Call.first == "flock"; });
    const int held = static_cast<int>(flock - Seam.Calls.begin()) + 3;
    for (int call = 1; call <= calls; ++call) {
      if (call % sweep.Shards != sweep.Shard) continue;
      // the special earlier results take the calls in turn
      if (sweep.Earlier == "special" && call % folders.size() != f) continue;
      for (const std::string& fault : sweep.Faults) {
        const bool killed = fault == "kill";
        const std::string Case = std::string(s.Name) + ", " +
                                 (folder.empty() ? "earlier run" : folder) + ", call " +
                                 std::to_string(call) + (killed ? " killed" : " fails, " + fault);
        SetUpStart(s, c, folder);
        const TFolder start = Contents(Path("out"));
        TStringLog log;
        std::string error;
        if (killed)
          RunKilled(c, [call] {
            Seam = TSeam{{}, {}, call};
            CommitHook = SeamHook;
          });
        else
          error = ErrorFailingWith(c, call, Errors.at(fault), log);
        Check(Case, s.Stop != nullptr, s.Journal, killed, call > held, error, log, c, fresh,
              Earlier(folder), start);
      }
    }
  }
}

// Every start, in memory, killed and with EIO at every call, and with each other error at every
// call; with special earlier results, in memory, killed and with EIO, each kind of result at
// every third call; on disk, the starts of a killed run, killed and with EIO, in two shards of
// the calls.
std::vector<std::string> SweepParams() {
  std::vector<std::string> params;
  const auto add = [&](const TSweep& Sweep) { params.push_back(Sweep.Param()); };
  for (const TStart& s : Starts()) {
    add({"memory", s.Name, {"kill", "EIO"}, "plain"});
    add({"memory", s.Name, {"ENOSPC", "EACCES", "EMFILE"}, "plain"});
    add({"memory", s.Name, {"kill", "EIO"}, "special"});
    if (s.Killed)
      for (int shard = 0; shard < 2; ++shard)
        add({"disk", s.Name, {"kill", "EIO"}, "plain", shard, 2});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(EachStart, CommitSweep, ::testing::ValuesIn(SweepParams()),
                         [](const auto& Info) {
                           std::string name = Info.param;
                           for (char& ch : name)
                             if (ch == '/' || ch == '+') ch = '_';
                           return name;
                         });

} // namespace
} // namespace pardel::test
