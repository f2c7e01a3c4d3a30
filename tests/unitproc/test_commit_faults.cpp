// A call of a run failing at each step, with an I/O error or as a failed allocation: the report
// says what the next run does, and the next run does it.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// What a failed run says the next run does, and what the results are after it: every new file
// when it finishes the commit or the results are in place, the earlier ones otherwise.
bool NextRunHasTheNewResults(const std::string& Error) {
  for (const char* placed : {"no error", "\" finishes it", "are in place"})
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
          // what a report made in advance, or of a run that does not hold the lock, may say is
          // left is not known to be
          const bool leftToNextRun =
              (error.find(" left, and the next run of") != std::string::npos &&
               error.find("may be left") == std::string::npos) ||
              error.find("until the next run of") != std::string::npos;
          EXPECT_THAT(error, Not(HasSubstr("not one this suite made"))) << Case;
          // a failed allocation names the base, or the folder or the file whose step failed,
          // and what it leaves
          if (throws && error != "no error") {
            EXPECT_THAT(error, testing::AnyOf(HasSubstr("results of \"" + Out() + "\""),
                                              HasSubstr("results in \"" + Path("out") + "\""),
                                              HasSubstr("result file \"" + Path("out/"))))
                << Case;
            EXPECT_THAT(error, Not(HasSubstr("bad_alloc"))) << Case;
          }
          if (error == "no error") {
            EXPECT_EQ(Unwarned(Visible(after), {&log}), fresh) << Case;
            EXPECT_TRUE(!left || log.CountStarting("WARNING: the results of") > 0) << Case;
          } else if (leftToNextRun) {
            EXPECT_TRUE(left) << Case << ": " << error;
          } else if (error.find("may be left") == std::string::npos &&
                     error.find("is not known") == std::string::npos) {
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

} // namespace
} // namespace pardel::test
