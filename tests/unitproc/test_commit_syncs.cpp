// What the commit and a recovery sync, and in which order.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// Each new file is synced before the first result is replaced; the staging folder is synced
// into the results folder when it is made, the journal before it is put in place and the
// deletes before the journal goes, which goes last of the staging folder's files, whose removal is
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
  RunKilledAtCall(training, "rename", "run.xml");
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
    // the journal goes last of what the staging folder holds: after it, the folder itself
    const auto otherHidden = [&](const TCall& c) {
      return c.first == "unlink" && c.second.rfind(hidden + "/", 0) == 0 && c.second != journal;
    };
    EXPECT_GT(journalGone, first(calls, otherHidden)) << what;
    EXPECT_LT(first(calls, is("rmdir", hidden), journalGone),
              first(calls, otherHidden, journalGone))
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

} // namespace
} // namespace pardel::test
