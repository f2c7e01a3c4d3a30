// Runs killed at each step of their commit, and the recovering run after them failing at each
// of its calls: the next run finishes or undoes what they left.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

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
        if (!Mine(step)) continue;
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
    if (!Mine(step)) continue;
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

} // namespace
} // namespace pardel::test
