// The base a recovery names: the journal's, in the folder where it is now.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// The bases "run.b" and "run" share their staging folder: a commit of the one, stopped, is
// finished by a run of the other, which names the base whose results it finished.
TEST_P(Commit, ARecoveryNamesTheBaseOfTheCommitItFinishes) {
  TRGtmOptions other = Projection();
  other.OutputBase = Path("out/run.b");
  const TDriverCase c{"classic projection of run.b", DoClassicGTM, other};
  WriteEarlierRun();
  RunKilledAtCall(c, "rename", "run.bZ3D.mat");
  TStringLog log;
  EXPECT_THAT(ErrorOf(DoClassicGTM, Refused(Training()), log), HasSubstr("in/missing.svm"));
  // the earlier files that its commit deletes, deleted and logged
  std::vector<std::string> expected{"WARNING: \"" + Path("out/.run.lck") +
                                    "\", left by an earlier run, is removed when this run ends"};
  for (const char* name :
       {"runR.mat", "runZtrain.mat", "runZ3Dtrain.mat", "runZtest.mat", "runZ3Dtest.mat"})
    expected.push_back("WARNING: File " + Path("out/") + name + " is deleted");
  expected.push_back("WARNING: the interrupted commit of the results of \"" + other.OutputBase +
                     "\" was finished");
  EXPECT_EQ(log.Lines, expected);
  // The files of run.b in place; runZ.mat and runZ3D.mat are those of run, kept.
  const TFolder after = Contents(Path("out"));
  std::vector<std::string> names;
  for (const auto& [name, text] : after) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "run.bZ.mat", "run.bZ3D.mat", "run.xml", "runPC123.mat", "runPrj.mat",
                       "runR.svm", "runWPhi.mat", "runWPhi3D.mat", "runZ.mat", "runZ3D.mat"}));
  EXPECT_NE(after.at("runR.svm"), EarlierRun().at("runR.svm"));
  EXPECT_EQ(after.at("runZ3D.mat"), EarlierRun().at("runZ3D.mat"));
}

// A folder moved after its commit was stopped: the next run in its new place finishes the
// commit there, its deletes included, and names the base and the files there.
TEST_P(Commit, ACommitInAFolderMovedSinceIsFinishedWhereItIs) {
  const TDriverCase c{"classic training", DoClassicGTM, Training()};
  const TFolder fresh = NewRun(c);
  WriteEarlierRun();
  RunKilledAtCall(c, "rename", "runR.svm");
  std::filesystem::rename(Path("out"), Path("moved"));
  TRGtmOptions moved = Refused(Training());
  moved.OutputBase = Path("moved/run");
  TStringLog log;
  EXPECT_THAT(ErrorOf(DoClassicGTM, moved, log), HasSubstr("in/missing.svm"));
  // the earlier files that training does not write, deleted where they are now
  std::vector<std::string> expected{"WARNING: \"" + Path("moved/.run.lck") +
                                    "\", left by an earlier run, is removed when this run ends"};
  for (const char* name : EarlierFiles)
    if (!fresh.contains(name))
      expected.push_back("WARNING: File " + Path("moved/") + name + " is deleted");
  expected.push_back("WARNING: the interrupted commit of the results of \"" + moved.OutputBase +
                     "\" was finished");
  EXPECT_EQ(log.Lines, expected);
  EXPECT_EQ(Contents(Path("moved")), fresh);
}

} // namespace
} // namespace pardel::test
