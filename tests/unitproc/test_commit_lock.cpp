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

// A run stopped in each phase of its run beside a second run of the same base refused by a name
// check before it takes the lock: the second says nothing of the first one's files, changes
// nothing, and the first goes on to commit its results.
TEST_P(Commit, ARunRefusedBeforeTheLockSaysNothingOfALiveRunsFiles) {
  // A base whose training names fit the file system, and whose projection's longest does not.
  const std::string base = Path("out/") + std::string(246, 'b'), stem = EntryOf(base);
  const std::string hidden = Path("out/." + stem + ".run");
  TRGtmOptions training = Training();
  training.OutputBase = base;
  TRGtmOptions projection = Projection();
  projection.OutputBase = base;
  const struct {
    std::string Phase, Call, Name;
  } phases[] = {{"with its staging folder made", "openat", hidden + "/0"},
                {"writing its journal", "rename", hidden + "/journal"},
                {"placing its results", "rename", base + "R.svm"},
                {"deleting the earlier results", "unlink", base + "Z.mat"}};
  for (const auto& p : phases) {
    std::filesystem::remove_all(Path("out"));
    std::filesystem::create_directory(Path("out"));
    WriteLines(base + "R.svm", {"earlier R.svm"});
    WriteLines(base + "Z.mat", {"earlier Z.mat"});
    int stopped[2], go[2];
    ASSERT_EQ(pipe(stopped), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t live = fork();
    if (live == 0) {
      SetThreadCount(1);
      std::freopen("/dev/null", "w", stdout);
      Seam = TSeam{{}, [&](const std::string& Call, const std::string& Name) {
                     if (Call != p.Call || Name != p.Name) return 0;
                     char byte = 0;
                     if (write(stopped[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(4);
                     return 0;
                   }};
      CommitHook = SeamHook;
      TStringLog log;
      _exit(UncapturedErrorOf(DoClassicGTM, training, log) == "no error" ? 0 : 2);
    }
    char byte = 0;
    ASSERT_EQ(read(stopped[0], &byte, 1), 1) << p.Phase;
    const TFolder during = Contents(Path("out"));
    TStringLog log;
    EXPECT_EQ(ErrorOf(DoClassicGTM, projection, log), "ERROR: cannot write the results in \"" +
                                                          Path("out") + "\": \"" + base +
                                                          "WPhi3D.mat\": File name too long")
        << p.Phase;
    EXPECT_TRUE(log.Lines.empty()) << p.Phase;
    EXPECT_EQ(Contents(Path("out")), during) << p.Phase;
    EXPECT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    waitpid(live, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.Phase;
    for (int fd : {stopped[0], stopped[1], go[0], go[1]}) close(fd);
    const TFolder after = Contents(Path("out"));
    EXPECT_EQ(Visible(after), after) << p.Phase;
    EXPECT_FALSE(after.contains(stem + "Z.mat")) << p.Phase;
    EXPECT_NE(after.at(stem + "R.svm"), "earlier R.svm\n") << p.Phase;
  }
}

} // namespace
} // namespace pardel::test
