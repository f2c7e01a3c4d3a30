// One run per output base at a time, and the lock a killed run leaves.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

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
    std::freopen("/dev/null", "w", stdout);
    TKillingLog killing;
    UncapturedErrorOf(DoClassicGTM, Training(), killing);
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

} // namespace
} // namespace pardel::test
