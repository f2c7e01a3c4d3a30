// The undo of a commit whose rename fails, from links or copies, a recovery that cannot complete
// one, and the modes of the files it puts back.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// A rename of the commit that fails is undone, from links of the earlier files or, on a file
// system without links, from copies, each earlier file with its own mode (one the umask would
// narrow); when a step of the undo fails too, the error names the hidden file that keeps the
// earlier result, and the next run puts it back.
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
  const auto modes = [this] {
    std::map<std::string, std::filesystem::perms> modes;
    for (const auto& entry : std::filesystem::directory_iterator(Path("out")))
      modes[entry.path().filename().string()] = entry.status().permissions();
    return modes;
  };
  for (const auto& [linksFail, undoFails, without] : cases) {
    WriteEarlierRun(without);
    for (const auto& entry : std::filesystem::directory_iterator(Path("out")))
      chmod(entry.path().c_str(), 0666);
    const auto earlierModes = modes();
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
      EXPECT_EQ(modes(), earlierModes) << without << (linksFail ? ", copies" : "");
      continue;
    }
    EXPECT_EQ(error,
              "ERROR: cannot write the result file \"" + Path("out/runWPhi.mat") +
                  "\": Input/output error; " +
                  (without.empty()
                       ? "the earlier \"" + Path("out/runR.svm") + "\" is kept as \"" + hidden +
                             "0.old\" until the next run of \"" + Out() + "\" restores it"
                       : "the undo in \"" + Path("out/.run.run") +
                             "\" is left, and the next run of \"" + Out() + "\" completes it"))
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
    EXPECT_EQ(modes(), earlierModes) << without;
  }
}

// An undo that a recovery cannot complete refuses the run, saying "cannot be restored" only of
// an earlier file that is not back and naming what keeps it, and stays for the run after, which
// completes it.
TEST_P(Commit, AnUndoThatARecoveryCannotCompleteStaysForTheNextRun) {
  using namespace std::string_literals;
  const std::string hidden = Path("out/.run.run");
  const std::string journal = "B\0"s + "0\0"s + Out() + "\0"s;
  const std::string folder = "ERROR: cannot write the results in \"" + Path("out") + "\": ";
  const std::string next = "the next run of \"" + Out() + "\"";
  // The new R.svm placed over the earlier one, the new Prj.mat placed where there was none.
  const struct {
    std::string Case, Failing, Error;
  } cases[] = {
      {"a new file that cannot be removed", Path("out/runPrj.mat"),
       folder + "the interrupted undo in \"" + hidden +
           "\" cannot be completed (Input/output error); the undo in \"" + hidden +
           "\" is left, and " + next + " completes it"},
      {"an earlier file that cannot be put back", Path("out/runR.svm"),
       folder + "the earlier results cannot be restored (Input/output error); the earlier \"" +
           Path("out/runR.svm") + "\" is kept as \"" + hidden + "/0.old\" until " + next +
           " restores it"},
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

} // namespace
} // namespace pardel::test
