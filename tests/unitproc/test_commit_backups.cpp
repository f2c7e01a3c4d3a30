// The earlier result that a commit keeps while it replaces it, whatever that file is: another
// user's, the user's own link, a FIFO.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// An earlier R.svm that is not a plain file of the user: a colleague's file in a group folder,
// the user's own link, a FIFO. Its kept link is the suite's own, and is never reported as a
// file the suite did not make.
struct TEarlier {
  std::string Case;
  bool NeedsRoot; // to give a file another owner
  std::function<void(const std::string& R)> Make;
  std::string Shown; // how Contents shows it
};

// How the run is stopped: killed at its third placement, so that the next run finishes the
// commit; or with its third placement failing and then killed at the first step of its undo, or
// with the undo's rename of R.svm failing too; the next run completes the undo.
struct TStop {
  std::string Case;
  bool Undone;
  // the call, the Renames-th rename or a later call
  std::function<int(int Renames, const std::string& Call, bool OnR)> Stop;
};

class CommitBackups : public Commit {
protected:
  std::vector<TEarlier> Earliers() const {
    const std::string target = Path("in/elsewhere.svm");
    return {{"a colleague's file in a group folder", true,
             [this](const std::string& R) {
               chmod(Path("out").c_str(), 02775);
               ASSERT_EQ(chown(R.c_str(), 65534, 65534), 0);
               chmod(R.c_str(), 0664);
             },
             "earlier runR.svm\n"},
            {"the user's own link", false,
             [target](const std::string& R) {
               WriteLines(target, {"the user's own"});
               std::filesystem::remove(R);
               std::filesystem::create_symlink(target, R);
             },
             "<link to " + target + ">"},
            {"a FIFO", false,
             [](const std::string& R) {
               std::filesystem::remove(R);
               ASSERT_EQ(mkfifo(R.c_str(), 0640), 0);
             },
             "<special>"}};
  }

  static std::vector<TStop> Stops() {
    return {{"killed in the commit", false,
             [](int Renames, const std::string& Call, bool) {
               if (Call == "rename" && Renames == 4) _exit(3);
               return 0;
             }},
            {"killed in the undo", true,
             [](int Renames, const std::string& Call, bool) {
               if (Renames == 4 && Call == "rename") return EIO;
               if (Renames > 4 && (Call == "rename" || Call == "unlink")) _exit(3);
               return 0;
             }},
            {"failing in the undo", true, [](int Renames, const std::string& Call, bool OnR) {
               return Call == "rename" && (Renames == 4 || (Renames > 4 && OnR)) ? EIO : 0;
             }}};
  }

  // The owner, mode and kind of R.svm, as they were and must be again after an undo.
  std::tuple<uid_t, mode_t> Identity() const {
    struct stat st {};
    lstat(Path("out/runR.svm").c_str(), &st);
    return {st.st_uid, st.st_mode};
  }
};

// Whichever way the run stops, the next runs have the earlier results, R.svm the same file of
// the same owner and mode, or every new one, never a mix; no run is refused for what the suite
// made, and a run that fails names the kept link as what the next run restores.
TEST_P(CommitBackups, AnEarlierResultOfAnyKindIsKeptAsTheSuitesOwn) {
  const TDriverCase c{"classic projection, full informations", DoClassicGTM, Projection()};
  const TFolder fresh = NewRun(c);
  const std::string R = Path("out/runR.svm"), hidden = Path("out/.run.run");
  for (const TEarlier& e : Earliers())
    for (const TStop& s : Stops()) {
      if (e.NeedsRoot && geteuid() != 0) continue;
      const std::string Case = e.Case + ", " + s.Case;
      WriteEarlierRun();
      e.Make(R);
      TFolder earlier = EarlierRun();
      earlier["runR.svm"] = e.Shown;
      const auto identity = Identity();
      const auto stop = [&s, R, renames = 0](const std::string& Call,
                                             const std::string& Name) mutable {
        if (Call == "rename") ++renames;
        return s.Stop(renames, Call, Name == R);
      };
      std::string error = "killed";
      if (s.Case.rfind("killed", 0) == 0) {
        RunKilled(c, [&] {
          Seam = TSeam{{}, stop};
          CommitHook = SeamHook;
        });
      } else {
        const THooked failing(0, stop);
        TStringLog log;
        error = ErrorOf(c.Driver, c.Options, log);
        EXPECT_EQ(error, "ERROR: cannot write the result file \"" + Path("out/runWPhi.mat") +
                             "\": Input/output error; the earlier \"" + R + "\" is kept as \"" +
                             hidden + "/0.old\" until the next run of \"" + Out() +
                             "\" restores it")
            << Case;
      }
      TStringLog next;
      EXPECT_THAT(ErrorOf(c.Driver, Refused(c.Options), next), HasSubstr("in/missing.svm"))
          << Case << ": " << error;
      EXPECT_EQ(next.CountStarting(
                    "WARNING: the interrupted commit of the results of \"" + Out() +
                    (s.Undone ? "\" was undone; the earlier results are back" : "\" was finished")),
                1)
          << Case;
      EXPECT_EQ(Contents(Path("out")), s.Undone ? earlier : fresh) << Case;
      if (s.Undone) {
        EXPECT_EQ(Identity(), identity) << Case;
      }
      TStringLog last;
      EXPECT_EQ(ErrorOf(c.Driver, c.Options, last), "no error") << Case;
      EXPECT_EQ(Contents(Path("out")), fresh) << Case;
    }
}

// An undo whose kept link was removed meanwhile does not say that the earlier results are
// back: it names the earlier file it cannot restore, and the base runs again.
TEST_P(CommitBackups, AnUndoWhoseKeptLinkIsGoneNamesTheEarlierFileItCannotRestore) {
  const TDriverCase c{"classic projection, full informations", DoClassicGTM, Projection()};
  const std::string R = Path("out/runR.svm"), hidden = Path("out/.run.run");
  WriteEarlierRun();
  RunKilled(c, [] {
    Seam = TSeam{{}, [renames = 0](const std::string& Call, const std::string&) mutable {
                   if (Call == "rename" && ++renames == 4) return EIO;
                   if (renames > 4 && Call == "rename") _exit(3);
                   return 0;
                 }};
    CommitHook = SeamHook;
  });
  ASSERT_TRUE(std::filesystem::remove(hidden + "/0.old"));
  TStringLog next;
  EXPECT_THAT(ErrorOf(c.Driver, Refused(c.Options), next), HasSubstr("in/missing.svm"));
  EXPECT_THAT(next.Lines, testing::Contains("WARNING: the interrupted commit of the results of \"" +
                                            Out() + "\" was undone, but the earlier \"" + R +
                                            "\" cannot be restored: \"" + hidden +
                                            "/0.old\", which kept it, is gone"));
  TFolder expected = EarlierRun();
  expected.erase("runR.svm");
  TFolder after = Contents(Path("out"));
  EXPECT_NE(after["runR.svm"], "earlier runR.svm\n");
  after.erase("runR.svm");
  EXPECT_EQ(after, expected);
  TStringLog last;
  EXPECT_EQ(ErrorOf(c.Driver, c.Options, last), "no error");
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, CommitBackups, ::testing::Values("memory", "disk"),
                         [](const auto& Info) { return Info.param; });

} // namespace
} // namespace pardel::test
