/*
 * Checks the model file reader and writer for the multinomial model, which has no pre-processing.
 * A trained TuGTMMN is written with WriteModelFile, then read back with TGTMXML::ReadGTMModel and
 * compared field by field. A small hand-written model shows that other elements and comments are
 * passed over with no output, and that a second read replaces the first. A table of edited copies
 * of that model pins the exact message for each bad number, missing attribute, size over the limit
 * and element order.
 */
#include "UGTMMN.h"
#include "UGTMXML.h"
#include "UcGTM.h"
#include "gtm2_test_util.h"
#include "quillon_test_util.h"
#include "ustrlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace pardel;

namespace {

// A multinomial model of 2 descriptors, 2 nodes and 1 trait, with an element of another
// name and a comment that the sparse reader passes over.
const std::string SmallModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<GTM Type="MULTINOMIAL" N="3" D="2" nIter="4">
  <!-- counts of two descriptors -->
  <Manifold K="2" M="1" D="2" sigma="0.50000">0.00000,0.25000
0.00000,0.75000
</Manifold>
  <Extra>1,2</Extra>
  <LatentSamples>-1.00000,1.00000
1.00000,-1.00000
</LatentSamples>
  <LatentTraits>0.00000,0.00000
</LatentTraits>
</GTM>
)";

// Only the first occurrence of From is replaced; the expectation marks the test failed and names
// From when it is absent.
std::string Replace(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  return Text.replace(at, From.size(), To);
}

} // namespace

TEST(SparseModelFile, MultinomialModelWrittenAndReadBack) {
  TTempDir dir;
  TuGTMMN model;
  // Three rows in "label index:value" form: the highest index, 4, gives D = 4 and the three lines
  // give N = 3, as the header check below expects.
  const std::string data = dir.Write("counts.svm", "1 1:3 2:1\n1 2:2 3:5\n1 3:1 1:1 4:2\n");
  model.ReadMols(data, 0, -1);
  model.Init(9, 4, 0.8);
  model.Expectation();
  model.Maximization();
  // Set explicitly so that the written header can be matched as an exact string.
  model.nIter = 1;
  const std::string file = dir.File("mn.xml");
  WriteModelFile(model, file);

  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("<GTM Type=\"MULTINOMIAL\" N=\"3\" D=\"4\" nIter=\"1\">"), std::string::npos);
  EXPECT_NE(text.find("<Manifold K=\"9\" M=\"4\" D=\"4\" sigma=\"0.80000\">0.00000,"),
            std::string::npos);
  // A multinomial file holds none of the dense model's pre-processing, mean, standard deviation,
  // components, beta or alpha.
  for (const char* absent : {"Preprocess", "<Mean", "<SD", "<PC123", "beta", "alpha"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  TuGTMMN back;
  TGTMXML().ReadGTMModel(back, file);
  EXPECT_EQ(back.N, 3);
  EXPECT_EQ(back.D, 4);
  EXPECT_EQ(back.nIter, 1);
  EXPECT_EQ(back.K, 9);
  EXPECT_EQ(back.M, 4);
  EXPECT_EQ(back.sigma, 0.8);
  EXPECT_FALSE(back.ModelLoaded); // the caller marks the model as loaded
  // W has rows 1..D and columns 0..M. The tolerance of 5e-6 matches the five decimals the writer
  // uses, as in sigma="0.80000".
  for (int d = 1; d <= 4; ++d)
    for (int m = 0; m <= 4; ++m) EXPECT_NEAR(back.W[d][m], model.W[d][m], 5e-6) << d << m;
  for (int k = 1; k <= 9; ++k)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(back.MatX[k][j], model.MatX[k][j], 5e-6);
  for (int m = 1; m <= 4; ++m)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(back.MatM[m][j], model.MatM[m][j], 5e-6);

  // The dense reader wants a pre-processing code, which a multinomial file does not hold.
  TcGTM dense;
  // The multinomial header has no pre-processing code, so the dense reader parses an empty string
  // as an integer.
  EXPECT_EQ(MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(dense, file); }),
            "\"\" is an invalid integer");
}

TEST(SparseModelFile, ReadsStrictlyAndSkipsOtherElementsSilently) {
  TTempDir dir;
  TuGTMMN model;
  // Empty output shows that the Extra element and the comment are skipped without a message.
  const std::string out =
      StdoutOf([&] { TGTMXML().ReadGTMModel(model, dir.Write("m.xml", SmallModel)); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(model.D, 2);
  // W is sized from D = 2 and M = 1. W[2][1] is the second value of the second Manifold line, and
  // MatX[2][1] is the first value of the second LatentSamples line.
  EXPECT_EQ(model.W.High(), 2);
  EXPECT_EQ(model.W.ColHigh(), 1);
  EXPECT_EQ(model.W[2][1], 0.75);
  EXPECT_EQ(model.MatX[2][1], 1);
  EXPECT_EQ(model.sigma, 0.5);

  // The same file read into a model that already has a document replaces it.
  TGTMXML reader;
  reader.ReadGTMModel(model, dir.Write("a.xml", SmallModel));
  // The same reader reads a second file whose nIter is 6; reading 6 back shows that the later
  // document's values replace the earlier ones.
  reader.ReadGTMModel(model, dir.Write("b.xml", Replace(SmallModel, "nIter=\"4\"", "nIter=\"6\"")));
  EXPECT_EQ(model.nIter, 6);
}

TEST(SparseModelFile, RefusesMalformedFiles) {
  struct TCase {
    std::string From, To, Message;
  };
  // Removes LatentTraits from its place and puts it directly after the GTM tag, ahead of Manifold.
  const std::string latentFirst =
      Replace(Replace(SmallModel, "  <LatentTraits>0.00000,0.00000\n</LatentTraits>\n", ""),
              "<GTM Type=\"MULTINOMIAL\" N=\"3\" D=\"2\" nIter=\"4\">",
              "<GTM Type=\"MULTINOMIAL\" N=\"3\" D=\"2\" nIter=\"4\">\n  <LatentTraits>0,0\n"
              "</LatentTraits>");
  // Each case replaces From with To in SmallModel. For example, K="3" asks for three rows while
  // LatentSamples has only two lines, so row index 2 is out of bounds. Removing sigma makes the
  // reader parse an empty string.
  const TCase cases[] = {
      {"0.00000,0.75000", "0.00000,0.7x", "\"0.7x\" is an invalid float"},
      {"M=\"1\" D=\"2\"", "M=\"1\" D=\"seven\"", "\"seven\" is an invalid integer"},
      {" sigma=\"0.50000\"", "", "\"\" is an invalid float"},
      {" sigma=\"0.50000\"", " sigma=\"0.5a\"", "\"0.5a\" is an invalid float"},
      {"K=\"2\"", "K=\"3\"", "List index (2) out of bounds"},
      {"1.00000,-1.00000\n", "1.00000,y\n", "\"y\" is an invalid float"},
      {"nIter=\"4\"", "nIter=\"\"", "\"\" is an invalid integer"},
      {"D=\"2\" nIter", "D=\"40000\" nIter",
       "ERROR: number of attributes (40000) over the maximum allowed (32767)"},
      {"M=\"1\"", "M=\"32768\"",
       "ERROR: number of traits (32768) over the maximum allowed (32767)"},
      {"<Extra>1,2</Extra>", "a note", "Invalid type cast"},
      {SmallModel, latentFirst,
       "The element LatentTraits stands before the element Manifold, which gives its number of "
       "rows."},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    const std::string file = dir.Write("bad.xml", Replace(SmallModel, c.From, c.To));
    TuGTMMN model;
    // Stays "no error" when the read succeeds, so a file that is wrongly accepted fails the
    // comparison.
    std::string message = "no error";
    try {
      TGTMXML().ReadGTMModel(model, file);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.Message) << c.To;
  }
}
