// Runs refused before their commit: names beyond the file system's limit, derived values that
// are not numbers.
#include "commit_fixture.h"

namespace pardel::test {
namespace {

// The names of a run are made before its first iteration: a base whose names the file system
// cannot hold is refused at once, naming a result or the base, never a hidden name; one just
// within its limit runs fully. An incremental run writes only its model file, whose name is
// shorter than the hidden ones.
TEST_P(Commit, ABaseAtTheLimitOfANameRunsFullyOrIsRefusedAtOnce) {
  const struct {
    size_t Length;
    bool Runs, Incremental;
  } cases[] = {{235, true, false},  {245, true, false}, {250, true, false}, {251, false, false},
               {252, false, false}, {250, true, true},  {251, false, true}};
  for (const auto& c : cases) {
    const std::string Case =
        std::to_string(c.Length) + " bytes" + (c.Incremental ? ", incremental" : "");
    std::filesystem::remove_all(Path("out"));
    std::filesystem::create_directory(Path("out"));
    TRGtmOptions o = Training(c.Incremental ? 4 : 0);
    if (c.Incremental) o.GtmType = INCREMENTAL;
    o.OutputBase = Path("out/") + std::string(c.Length, 'b');
    TStringLog log;
    const std::string error = ErrorOf(c.Incremental ? DoIncrementalGTM : DoClassicGTM, o, log);
    if (c.Runs) {
      EXPECT_EQ(error, "no error") << Case;
      // the model file, and R.svm
      EXPECT_EQ(Contents(Path("out")).size(), c.Incremental ? 1u : 2u) << Case;
      continue;
    }
    EXPECT_THAT(error, HasSubstr("ERROR: cannot write the results in \"" + Path("out") + "\": \"" +
                                 o.OutputBase))
        << Case;
    EXPECT_THAT(error, HasSubstr("\": File name too long")) << Case;
    EXPECT_TRUE(log.Lines.empty()) << Case;
    EXPECT_TRUE(Contents(Path("out")).empty()) << Case;
  }
}

// A model whose principal axes are finite but so large that the rows on them are not: the
// 3D files are refused before the commit, every earlier file kept.
TEST_P(Commit, DerivedValuesThatAreNotNumbersAreRefused) {
  std::string model = TextOf(Path("in/classic.xml"));
  // The first axis 1e308 on every descriptor.
  for (size_t row = model.find("<PC123 D=\"3\">") + 13, end = model.find("</PC123>"); row < end;
       row = model.find('\n', row) + 1) {
    model.replace(row, model.find(',', row) - row, "1e308");
    end = model.find("</PC123>");
  }
  std::ofstream(Path("in/classic.xml"), std::ios::binary) << model;
  WriteEarlierRun();
  TStringLog log;
  EXPECT_EQ(ErrorOf(DoClassicGTM, Projection(), log),
            "ERROR: the projection gives values that are not numbers (" + Out() + "Z3D.mat)");
  EXPECT_EQ(Contents(Path("out")), EarlierRun());
}

} // namespace
} // namespace pardel::test
