// The model readers' refusals, each at its line and naming what is wrong, what they still read,
// and their warning for values that are not numbers.
#include "UGTMMN.h"
#include "UGTMXML.h"
#include "UcGTM.h"
#include "quillon_test_util.h"
#include "ufileerror.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace pardel;

namespace {

// The model file fixture (lines: 2 GTM, 3 Mean, 5 SD, 7-8 PC123, 10-11 Manifold, 13-16
// LatentSamples, 18-19 LatentTraits, 21 </GTM>).
std::string ModelText() {
  return ReadAll(Fixture("model_d2_k4_m2.xml"));
}

// Each edit replaces only the first occurrence of its From, in order, so a later edit sees the
// text the earlier ones left. A From that is absent fails the test but leaves the text as it was,
// and the remaining edits are still applied. The "no root" case replaces the whole fixture,
// because its From is the entire text.
std::string Edited(std::string Text,
                   const std::vector<std::pair<std::string, std::string>>& Edits) {
  for (const auto& [from, to] : Edits) {
    const size_t at = Text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) Text.replace(at, from.size(), to);
  }
  return Text;
}

// The text of one element of the fixture, its start tag to its end tag and line feed.
std::string ElementText(const std::string& Name) {
  // The element must appear in the fixture. It is found by its indented start tag and its end tag
  // followed by a line feed.
  const std::string text = ModelText();
  const size_t from = text.find("  <" + Name), to = text.find("</" + Name + ">\n");
  // The end tag "</Name>" plus its line feed is Name.size() + 4 characters: for "SD", "</SD>\n" is
  // 2 + 4 = 6. The two-space indent is included, so erasing the result leaves no blank line
  // behind.
  return text.substr(from, to + Name.size() + 4 - from);
}

// The readers of a model file.
enum : unsigned { Classic = 1, Plain = 2, Sparse = 4, Options = 8, All = 15 };

// Each entry's Kind is one bit of the enum above, so a case's Refused and Elsewhere masks select
// readers by a bitwise and. The entries run classic, plain dense, sparse, options, and each lambda
// reads into a freshly built object, so no state carries from one reader's read to the next.
const struct {
  unsigned Kind;
  const char* Name;
  std::function<void(const std::string&)> Read;
} Readers[] = {
    {Classic, "classic",
     [](const std::string& F) {
       TcGTM m;
       TGTMXML().ReadGTMModel(m, F);
     }},
    {Plain, "plain dense",
     [](const std::string& F) {
       TGTMFull m;
       TGTMXML().ReadGTMModel(m, F);
     }},
    {Sparse, "sparse",
     [](const std::string& F) {
       TuGTMMN m;
       TGTMXML().ReadGTMModel(m, F);
     }},
    {Options, "options",
     [](const std::string& F) {
       TRGtmOptions o;
       TGTMXML().ReadGTMModel(o, F);
     }},
};

} // namespace

// Every refusal of a model file names the file and its line, and what is wrong: an attribute
// by its name and its element (its value, or that it is missing), text by its first line. The
// readers not named read the same file.
TEST(ModelFileRefusals, EachAtItsLineNamingWhatIsWrong) {
  TTempDir dir;
  const struct {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Edits;
    // Bit mask of the readers that must throw for this file. The readers outside it must read the
    // file without an error.
    unsigned Refused;
    // Error is the exception's own text; Cause is the detail naming the attribute or element.
    // Cause is "" where the refusal carries no separate detail.
    std::string Error, Cause;
    int Line;
    // Cases that read the same edit leniently and strictly come in pairs. Each of the pair
    // excludes the other's readers here, so every reader meets the file exactly once.
    unsigned Elsewhere = 0; // the readers whose refusal of the same file is another case
  } cases[] = {
      {"K not an integer",
       {{"K=\"4\"", "K=\"abc\""}},
       All,
       "\"abc\" is an invalid integer",
       "The attribute K of the element Manifold is not an integer: \"abc\".",
       10},
      {"M beyond an integer",
       {{"M=\"2\"", "M=\"2147483648\""}},
       All,
       "\"2147483648\" is an invalid integer",
       "The attribute M of the element Manifold is not an integer: \"2147483648\".",
       10},
      {"D empty",
       {{"N=\"3\" D=\"2\"", "N=\"3\" D=\"\""}},
       Classic | Plain | Sparse,
       "\"\" is an invalid integer",
       "The attribute D of the element GTM is not an integer: \"\".",
       2},
      {"N missing",
       {{" N=\"3\"", ""}},
       Classic | Plain | Sparse,
       "\"\" is an invalid integer",
       "The attribute N of the element GTM is missing.",
       2},
      {"nIter not an integer",
       {{"nIter=\"7\"", "nIter=\"abc\""}},
       Classic | Plain | Sparse,
       "\"abc\" is an invalid integer",
       "The attribute nIter of the element GTM is not an integer: \"abc\".",
       2},
      {"Preprocess beyond an integer",
       {{"Preprocess=\"1\"", "Preprocess=\"2147483648\""}},
       Classic | Plain | Options,
       "\"2147483648\" is an invalid integer",
       "The attribute Preprocess of the element GTM is not an integer: \"2147483648\".",
       2},
      {"D of 0",
       {{"N=\"3\" D=\"2\"", "N=\"3\" D=\"0\""}},
       Classic | Plain | Sparse,
       "ERROR: number of attributes D (0) below the minimum allowed (1)",
       "The attribute D of the element GTM is out of range: \"0\".",
       2},
      {"K beyond the lattices",
       {{"K=\"4\"", "K=\"40000\""}},
       Classic | Plain | Sparse,
       "ERROR: number of samples (40000) over the maximum allowed (32767)",
       "The attribute K of the element Manifold is out of range: \"40000\".",
       10},
      {"sigma of 0",
       {{"sigma=\"1.12800\"", "sigma=\"0\""}},
       Classic | Plain | Sparse,
       "ERROR: RBF width sigma (0) is not allowed (it must be finite and not 0)",
       "The attribute sigma of the element Manifold is out of range: \"0\".",
       10},
      {"sigma not a number, read leniently",
       {{"sigma=\"1.12800\"", "sigma=\"x\""}},
       Classic | Plain,
       "ERROR: RBF width sigma (x) is not allowed (it must be finite and not 0)",
       "The attribute sigma of the element Manifold is not a number: \"x\".",
       10,
       Sparse | Options},
      {"sigma not a number, read strictly",
       {{"sigma=\"1.12800\"", "sigma=\"x\""}},
       Sparse | Options,
       "\"x\" is an invalid float",
       "The attribute sigma of the element Manifold is not a number: \"x\".",
       10,
       Classic | Plain},
      {"beta missing from a classic model",
       {{" beta=\"2.50000\"", ""}},
       Classic,
       "ERROR: inverse noise variance beta () is not allowed (it must be finite and above 0)",
       "The attribute beta of the element Manifold is missing.",
       10},
      {"alpha not a number, read strictly",
       {{"alpha=\"0.00000\"", "alpha=\"abc\""}},
       Sparse | Options,
       "\"abc\" is an invalid float",
       "The attribute alpha of the element Manifold is not a number: \"abc\".",
       10,
       Classic | Plain},
      {"alpha not a number, read leniently",
       {{"alpha=\"0.00000\"", "alpha=\"x\""}},
       Classic | Plain,
       "ERROR: regularization coefficient alpha (x) is not allowed (it must be finite and 0 or "
       "more, or -1 for the default)",
       "The attribute alpha of the element Manifold is not a number: \"x\".",
       10,
       Sparse | Options},
      {"alpha below 0",
       {{"alpha=\"0.00000\"", "alpha=\"-2.00000\""}},
       All,
       "ERROR: regularization coefficient alpha (-2.00000) is not allowed (it must be finite and "
       "0 or more, or -1 for the default)",
       "The attribute alpha of the element Manifold is out of range: \"-2.00000\".",
       10},
      // A run applies only the codes 0 to 4; a multinomial model has no pre-processing.
      {"Preprocess just beyond the codes",
       {{"Preprocess=\"1\"", "Preprocess=\"5\""}},
       Classic | Plain | Options,
       "ERROR: unsupported value for the preprocess option: 5",
       "The attribute Preprocess of the element GTM is out of range: \"5\".",
       2},
      {"Preprocess far beyond the codes",
       {{"Preprocess=\"1\"", "Preprocess=\"7\""}},
       Classic | Plain | Options,
       "ERROR: unsupported value for the preprocess option: 7",
       "The attribute Preprocess of the element GTM is out of range: \"7\".",
       2},
      {"Preprocess below the codes",
       {{"Preprocess=\"1\"", "Preprocess=\"-1\""}},
       Classic | Plain | Options,
       "ERROR: unsupported value for the preprocess option: -1",
       "The attribute Preprocess of the element GTM is out of range: \"-1\".",
       2},
      {"N below 0",
       {{"N=\"3\"", "N=\"-5\""}},
       Classic | Plain | Sparse,
       "ERROR: dataset size N (-5) below the minimum allowed (0)",
       "The attribute N of the element GTM is out of range: \"-5\".",
       2},
      {"N beyond the rows a run reads",
       {{"N=\"3\"", "N=\"40000\""}},
       Classic | Plain | Sparse,
       "ERROR: dataset size (40000) over the maximum allowed (32767)",
       "The attribute N of the element GTM is out of range: \"40000\".",
       2},
      {"nIter below 0",
       {{"nIter=\"7\"", "nIter=\"-3\""}},
       Classic | Plain | Sparse,
       "ERROR: number of iterations nIter (-3) below the minimum allowed (0)",
       "The attribute nIter of the element GTM is out of range: \"-3\".",
       2},
      {"the Manifold's D not an integer, read strictly",
       {{"M=\"2\" D=\"2\"", "M=\"2\" D=\"seven\""}},
       Sparse,
       "\"seven\" is an invalid integer",
       "The attribute D of the element Manifold is not an integer: \"seven\".",
       10,
       Classic | Plain},
      {"the Manifold's D not an integer, held against the root's",
       {{"M=\"2\" D=\"2\"", "M=\"2\" D=\"seven\""}},
       Classic | Plain,
       "The element Manifold says D=\"seven\" but the root says D=\"2\".",
       "",
       10,
       Sparse},
      {"text among the root's elements",
       {{"  <Mean", "  a note\n  <Mean"}},
       Classic | Plain | Sparse,
       "Invalid type cast",
       "The element GTM holds the text \"a note\" among its elements.",
       3},
      {"a second model after the root",
       {{"</GTM>\n", "</GTM>\n" + ModelText()}},
       All,
       "The model file holds the element GTM after its root element.",
       "",
       23},
      {"text after the root",
       {{"</GTM>\n", "</GTM>\n\n  trailing words \nmore\n"}},
       All,
       "The model file holds the text \"trailing words\" after its root element.",
       "",
       23},
      {"text before the root",
       {{"<GTM ", "stray\n<GTM "}},
       All,
       "The model file holds the text \"stray\" before its root element.",
       "",
       2},
      {"a document type declaration after the root",
       {{"</GTM>\n", "</GTM>\n<!DOCTYPE GTM>\n"}},
       All,
       "The model file holds a document type declaration after its root element.",
       "",
       22},
      {"comments, instructions and blank lines after the root",
       {{"</GTM>\n", "</GTM>\n<!-- trained on set A -->\n<?editor keep?>\n\n  \n"}},
       0,
       "",
       "",
       0},
      {"no root", {{ModelText(), "<?xml version=\"1.0\"?>\n<!-- no model -->\n"}}, All, "", "", 3},
      {"no latent samples",
       {{ElementText("LatentSamples"), ""}},
       Classic | Plain | Sparse,
       "The model file holds no LatentSamples element.",
       "",
       2},
      {"no latent traits",
       {{ElementText("LatentTraits"), ""}},
       Classic | Plain | Sparse,
       "The model file holds no LatentTraits element.",
       "",
       2},
      {"no column means in a classic model",
       {{ElementText("Mean"), ""}},
       Classic,
       "The model file holds no Mean element.",
       "",
       2},
      {"no column scales in a classic model",
       {{ElementText("SD"), ""}},
       Classic,
       "The model file holds no SD element.",
       "",
       2},
      {"no manifold",
       {{ElementText("Manifold"), ""}},
       Classic | Plain | Sparse,
       "The model file holds no Manifold element.",
       "",
       2},
      {"the latent samples before the manifold",
       {{ElementText("Manifold"), ""},
        {ElementText("LatentTraits"), ElementText("LatentTraits") + ElementText("Manifold")}},
       Classic | Plain | Sparse,
       "The element LatentSamples stands before the element Manifold, which gives its number "
       "of rows.",
       "",
       10},
      {"a latent sample that is not a number",
       {{"-0.33333,-1.00000", "-0.33333,z"}},
       Classic | Plain | Sparse,
       "\"z\" is an invalid float",
       "The element LatentSamples holds a value that is not a number: \"z\".",
       14},
  };
  for (const auto& c : cases) {
    // Every case rewrites the same file name, so File and the error texts can be built from it the
    // same way for each case.
    const std::string file = dir.Write("model.xml", Edited(ModelText(), c.Edits));
    const std::string error =
        c.Error.empty() && c.Refused
            ? "XML error in \"" + file + "\": No document element found (column 1)"
            : c.Error;
    for (const auto& reader : Readers) {
      // Readers whose refusal of this file is checked by another case are skipped here.
      if (c.Elsewhere & reader.Kind) continue;
      const std::string what = std::string(c.What) + " (" + reader.Name + ")";
      try {
        reader.Read(file);
        // A read that succeeds must come from a reader outside Refused.
        EXPECT_FALSE(c.Refused & reader.Kind) << what;
      } catch (const EFileError& e) {
        EXPECT_TRUE(c.Refused & reader.Kind) << what << ": " << e.what();
        // A refusal from a reader that should have read the file has already failed above. The
        // detail checks are skipped because they would only repeat the failure against
        // expectations meant for other readers.
        if (!(c.Refused & reader.Kind)) continue;
        EXPECT_EQ(e.what(), error) << what;
        EXPECT_EQ(e.Cause, c.Cause) << what;
        EXPECT_EQ(e.File, file) << what;
        EXPECT_EQ(e.Line, c.Line) << what;
      }
    }
  }
}

// A line end straight after a start tag, and blank lines around the rows, are the element's
// layout: the rows read as the fixture's, and their faults keep their own lines.
TEST(ModelFileLayout, ALineEndAfterAStartTagIsRead) {
  TTempDir dir;
  // The breaks add 1 line after Mean, 2 after PC123, 1 after the Manifold start tag and 2 after
  // LatentSamples. The LatentSamples break is a CR LF followed by a line of spaces. LatentTraits
  // gets 1 more.
  const std::vector<std::pair<std::string, std::string>> breaks = {
      {"<Mean D=\"2\">", "<Mean D=\"2\">\n"},
      {"<PC123 D=\"2\">", "<PC123 D=\"2\">\n\n"},
      {"alpha=\"0.00000\">", "alpha=\"0.00000\">\n"},
      {"<LatentSamples>", "<LatentSamples>\r\n  \r\n"},
      {"<LatentTraits>", "<LatentTraits>\n"},
  };
  const std::string file = dir.Write("broken.xml", Edited(ModelText(), breaks));
  TcGTM fixture, broken;
  // The unedited fixture is read by a separate model, so every value of the broken file is
  // compared with what the same reader makes of the original layout.
  TGTMXML().ReadGTMModel(fixture, Fixture("model_d2_k4_m2.xml"));
  TGTMXML().ReadGTMModel(broken, file);
  // Compares rows 1 to Rows and columns From to To, which lets each matrix be checked over just
  // the range its element fills.
  const auto same = [](const TMatrix& A, const TMatrix& B, int Rows, int From, int To) {
    for (int r = 1; r <= Rows; ++r)
      for (int c = From; c <= To; ++c) EXPECT_EQ(A[r][c], B[r][c]) << r << "," << c;
  };
  EXPECT_EQ(broken.Mean[2], fixture.Mean[2]);
  same(broken.PC123, fixture.PC123, 2, 1, 3);
  // The weights are compared from column 0 to M, matching the M + 1 values on each Manifold row.
  same(broken.W, fixture.W, 2, 0, 2);
  same(broken.MatX, fixture.MatX, 4, 1, 2);
  same(broken.MatM, fixture.MatM, 2, 1, 2);
  // The sparse reader is checked only on the latent samples, the block whose start tag had the CR
  // LF and blank-line break.
  TuGTMMN sparse;
  TGTMXML().ReadGTMModel(sparse, file);
  same(sparse.MatX, fixture.MatX, 4, 1, 2);

  // The rows moved down by 1 + 2 + 1 lines and the samples by 2 more: the fifth sample row is
  // the third latent sample's line, 15 in the fixture.
  const std::string shifted = dir.Write(
      "shifted.xml",
      Edited(ModelText(), {breaks[0], breaks[1], breaks[2], breaks[3], {"K=\"4\"", "K=\"2\""}}));
  TcGTM model;
  try {
    TGTMXML().ReadGTMModel(model, shifted);
    ADD_FAILURE() << "read";
  } catch (const EFileError& e) {
    // The message counts all 4 sample rows, but the line reported is that of the first row beyond
    // K.
    EXPECT_STREQ(e.what(), "The element LatentSamples holds 4 rows, more than its 2.");
    // 15 is the third sample's fixture line. Add 4 lines from the Mean, PC123 and Manifold breaks,
    // and 2 from the samples' own break, giving 21.
    EXPECT_EQ(e.Line, 15 + 4 + 2);
  }
}

// Values of the column statistics, the principal axes and the weights that are not numbers
// read as 0 as before, with one warning for the file naming the first one's element and line.
TEST(ModelFileWarning, ValuesThatAreNotNumbersAreCountedOnce) {
  TTempDir dir;
  const struct {
    std::vector<std::pair<std::string, std::string>> Edits;
    // The placeholder F is the first capital F in each warning text. That is why a single replace
    // at warning.find('F') puts the file name in the right place.
    std::string Warning; // after "WARNING: "; the file's name stands for F
  } cases[] = {
      {{}, ""},
      {{{"0.20000,0.30000", "0.20000,nan"}},
       "1 value of F is not a number and was read as 0 (first at line 7, in the element PC123)"},
      {{{"1.50000,-2.25000", "abc,-2.25000"},
        {"4.00000", "inf"},
        {"0.00000,1.25000", "0.00000,1e999"},
        {"3.00000", ""}},
       "4 values of F are not numbers and were read as 0 (first at line 3, in the element Mean)"},
  };
  for (const auto& c : cases) {
    // The edits put a non-numeric value in Mean, SD, PC123 or the weights. These values are read
    // leniently, so the read succeeds and only the warning reports them.
    const std::string file = dir.Write("warned.xml", Edited(ModelText(), c.Edits));
    TGTMXML reader;
    TcGTM model;
    reader.ReadGTMModel(model, file);
    std::string warning = c.Warning;
    // An empty expectation stays empty: a file without such values must give no warning at all,
    // not even the "WARNING: " prefix.
    if (!warning.empty()) warning = "WARNING: " + warning.replace(warning.find('F'), 1, file);
    EXPECT_EQ(reader.NotNumbersWarning(), warning);
    // Only the four-edit case has its values checked. The 0 it reads for each spoiled value comes
    // from "abc" in Mean, "inf" in SD, the overflowing 1e999 in W[1][1] and the empty value in
    // W[2][2]. Each of these is one of the four values counted in the warning.
    if (c.Edits.size() < 3) continue;
    EXPECT_EQ(model.Mean[1], 0.0);
    // The value next to a spoiled one keeps its number, so a bad value costs only its own slot.
    EXPECT_EQ(model.Mean[2], -2.25);
    EXPECT_EQ(model.SD[2], 0.0);
    EXPECT_EQ(model.W[1][1], 0.0);
    EXPECT_EQ(model.W[2][2], 0.0);
    // The next read of the same reader counts its own file only.
    reader.ReadGTMModel(model, Fixture("model_d2_k4_m2.xml"));
    EXPECT_EQ(reader.NotNumbersWarning(), "");
  }
}

// A model file the writer wrote reads back into a model that writes the same bytes, without a
// warning: classic and multinomial.
TEST(ModelFileRoundTrip, AWrittenModelReadsBackToTheSameBytes) {
  TTempDir dir;
  TcGTM classic;
  TGTMXML().ReadGTMModel(classic, Fixture("model_d2_k4_m2.xml"));
  TuGTMMN multinomial;
  multinomial.ReadMols(dir.Write("counts.svm", "1 1:3 2:1\n1 2:2 3:5\n1 3:1 1:1 4:2\n"), 0, -1);
  multinomial.Init(9, 4, 0.8);
  // Writes Written, reads the file back into Back, and writes Back again. Matching bytes in the
  // two files show that the read keeps every value the writer prints, at the writer's precision.
  // The warning check shows the writer never prints a value the reader counts as not a number.
  const auto roundTrip = [&](const TGTMBase& Written, auto& Back) {
    WriteModelFile(Written, dir.File("first.xml"));
    TGTMXML reader;
    reader.ReadGTMModel(Back, dir.File("first.xml"));
    EXPECT_EQ(reader.NotNumbersWarning(), "");
    WriteModelFile(Back, dir.File("second.xml"));
    EXPECT_EQ(ReadAll(dir.File("second.xml")), ReadAll(dir.File("first.xml")));
  };
  TcGTM classicBack;
  roundTrip(classic, classicBack);
  // The classic fixture, read and written, gives exactly the fixture's bytes. So the fixture is
  // itself a file the writer produces, and the line numbers used throughout these tests hold for
  // written models.
  EXPECT_EQ(ReadAll(dir.File("first.xml")), ModelText());
  TuGTMMN multinomialBack;
  // The multinomial model is built from counts rather than read from a fixture. Its round trip is
  // checked only through the two files it writes itself.
  roundTrip(multinomial, multinomialBack);
}
