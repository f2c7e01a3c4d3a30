#include "UGTMXML.h"
#include "UcGTM.h"
#include "UiGTM.h"
#include "quillon_test_util.h"
#include "ufileerror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

using namespace pardel;

namespace {

// The classic model of the model file fixture: D = 2, K = 4, M = 2.
void SmallModel(TcGTM& m) {
  m.N = 3;
  m.D = 2;
  m.K = 4;
  m.M = 2;
  m.nIter = 7;
  m.sigma = 1.128;
  m.beta = 2.5;
  m.alpha = 0.0000001;
  m.DimMean();
  m.DimSD();
  m.DimPC123();
  m.DimW();
  m.Mean[1] = 1.5;
  m.Mean[2] = -2.25;
  m.SD[1] = 0.5;
  m.SD[2] = 4;
  const double pc[2][3] = {{0.1, 0.2, 0.3}, {-0.4, 0.5, -0.6}};
  for (int d = 1; d <= 2; ++d)
    for (int c = 1; c <= 3; ++c) m.PC123[d][c] = pc[d - 1][c - 1];
  m.W[1][1] = 1.25;
  m.W[1][2] = -0.5;
  m.W[2][1] = 0.0000049;
  m.W[2][2] = 3;
  m.MatX = CreateMMatrix(4);
  m.MatM = CreateMMatrix(2);
}

std::string Replace(std::string Text, const std::string& From, const std::string& To) {
  Text.replace(Text.find(From), From.size(), To);
  return Text;
}

std::string ReplaceAll(std::string Text, const std::string& From, const std::string& To) {
  for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
    Text.replace(at, From.size(), To);
  return Text;
}

std::string ModelText() {
  return ReadAll(Fixture("model_d2_k4_m2.xml"));
}

} // namespace

TEST(WriteGTMModel, ClassicModelFileLineByLine) {
  TcGTM m;
  SmallModel(m);
  const std::string bytes = ModelBytes(m);
  std::istringstream got(bytes), want(ModelText());
  std::string g, w;
  int line = 0;
  while (std::getline(want, w)) {
    ++line;
    ASSERT_TRUE(std::getline(got, g)) << "missing line " << line;
    EXPECT_EQ(g, w) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, g)) << "extra line: " << g;
  EXPECT_EQ(bytes, ModelText()) << "the line ends and the last one";
}

TEST(WriteGTMModel, PlainDenseModelAndASecondWrite) {
  TGTMFull m;
  m.N = 1;
  m.D = 1;
  m.K = 1;
  m.M = 1;
  m.DimW();
  m.MatX = CreateMMatrix(1);
  m.MatM = CreateMMatrix(1);
  TGTMXML xml;
  TMemorySink sink;
  sink.Bytes = "what the file held";
  xml.WriteGTMModel(m, sink);
  const std::string text = sink.Bytes;
  EXPECT_EQ(text.rfind("<?xml", 0), 0u) << "the file's earlier bytes are replaced";
  EXPECT_NE(text.find("<GTM N=\"1\" D=\"1\" nIter=\"0\" Preprocess=\"1\">"), std::string::npos);
  EXPECT_NE(text.find("<Manifold K=\"1\" M=\"1\" D=\"1\" sigma=\"1.00000\">0.00000,0.00000\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Mean"), std::string::npos);
  EXPECT_EQ(text.find("beta"), std::string::npos);
  TMemorySink again;
  EXPECT_THROW(xml.WriteGTMModel(m, again), EXMLError);
  EXPECT_EQ(again.Bytes, "");
}

TEST(ReadGTMModel, RoundTripRoundsToFiveDecimals) {
  TTempDir dir;
  TcGTM m;
  SmallModel(m);
  m.Mean[1] = 1.2345678;
  WriteModelFile(m, dir.File("m.xml"));
  TcGTM r;
  TGTMXML().ReadGTMModel(r, dir.File("m.xml"));
  EXPECT_EQ(r.N, 3);
  EXPECT_EQ(r.D, 2);
  EXPECT_EQ(r.nIter, 7);
  EXPECT_EQ(r.Preprocess, 1);
  EXPECT_EQ(r.K, 4);
  EXPECT_EQ(r.M, 2);
  EXPECT_EQ(r.sigma, 1.128);
  EXPECT_EQ(r.beta, 2.5);
  EXPECT_EQ(r.alpha, 0.0) << "the model reader leaves alpha";
  EXPECT_EQ(r.Mean[1], 1.23457);
  EXPECT_EQ(r.SD[2], 4.0);
  EXPECT_EQ(r.PC123[2][3], -0.6);
  EXPECT_EQ(r.W[2][1], 0.0);
  EXPECT_EQ(r.W[1][2], -0.5);
  EXPECT_EQ(r.MatX[2][1], -0.33333);
  EXPECT_EQ(r.MatM[2][2], -1.0);
}

// Raw data of a large spread give a beta below the five decimals; written as 0, the map would
// be lost. Values that the decimals hold keep their bytes.
TEST(ReadGTMModel, ParametersBelowTheFiveDecimalsKeepTheirDigits) {
  const struct {
    double Beta, Sigma;
    std::string BetaText, SigmaText;
  } cases[] = {
      {3.25e-7, 1.5e-6, "beta=\"3.25E-7\"", "sigma=\"1.5E-6\""},
      {-4e-9, 2.5, "beta=\"-4E-9\"", "sigma=\"2.50000\""},
      {0.000012, 0.5, "beta=\"0.00001\"", "sigma=\"0.50000\""},
      {0, 1, "beta=\"0.00000\"", "sigma=\"1.00000\""},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    TcGTM m;
    SmallModel(m);
    m.beta = c.Beta;
    m.sigma = c.Sigma;
    WriteModelFile(m, dir.File("m.xml"));
    const std::string text = ReadAll(dir.File("m.xml"));
    EXPECT_NE(text.find(c.BetaText), std::string::npos) << text;
    EXPECT_NE(text.find(c.SigmaText), std::string::npos) << text;
    if (c.Beta <= 0) continue;
    TcGTM r;
    TGTMXML().ReadGTMModel(r, dir.File("m.xml"));
    EXPECT_DOUBLE_EQ(r.beta, c.Beta == 0.000012 ? 0.00001 : c.Beta);
  }
}

TEST(ReadGTMModel, LenientStrictAndMissingValues) {
  TTempDir dir;
  struct TCase {
    std::string from, to, error;
  };
  const TCase cases[] = {
      {"1.50000,-2.25000", "abc,-2.25000", ""}, // lenient: reads as 0
      // a malformed width reads as 0, which leaves the basis without a width
      {"sigma=\"1.12800\"", "sigma=\"x\"",
       "ERROR: RBF width sigma (x) is not allowed (it must be finite and not 0)"},
      {"-1.00000,0.23607", "-1.00000,0.2x", "\"0.2x\" is an invalid float"},
      {"nIter=\"7\"", "nIter=\"seven\"", "\"seven\" is an invalid integer"},
      {" Preprocess=\"1\"", "", "\"\" is an invalid integer"},
      {"K=\"4\"", "K=\"5\"", "List index (4) out of bounds"},
      {"0.10000,0.20000,0.30000", "0.10000,0.20000", "List index (2) out of bounds"},
      {"<SD D=\"2\">0.50000,4.00000\n</SD>", "<SD D=\"2\"></SD>",
       "ERROR: the XML element SD holds no values."},
      {"<Mean", "a note<Mean", "Invalid type cast"}, // text, not an element
      {"</GTM>", "<GTM/></GTM>",
       "The element LatentSamples stands before the element Manifold, which gives its number of "
       "rows."},
  };
  for (const TCase& c : cases) {
    std::string text = ModelText();
    if (c.to == "<GTM/></GTM>") { // latent samples before the manifold
      const size_t from = text.find("  <LatentSamples>"), to = text.find("  <LatentTraits>");
      const std::string samples = text.substr(from, to - from);
      text = Replace(text.erase(from, to - from), "  <Mean", samples + "  <Mean");
    } else
      text = Replace(text, c.from, c.to);
    const auto file = dir.Write("case.xml", text);
    TcGTM m;
    const std::string got = MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(m, file); });
    EXPECT_EQ(got, c.error.empty() ? "no error" : c.error) << c.to;
    if (c.error.empty()) {
      EXPECT_EQ(m.Mean[1], c.to.starts_with("abc") ? 0.0 : 1.5);
      EXPECT_EQ(m.sigma, 1.128);
      EXPECT_EQ(m.beta, 2.5);
    }
  }
}

// A count that disagrees with the rows or values of its element was read as another map: a K
// one below the latent rows projected on a lattice rebuilt from K, ending in success. Every
// count is held against what is there, an element given twice or under another root is
// refused, and the notes a user adds as comments or processing instructions are passed over.
// Line numbers refer to the fixture (the Manifold element starts on line 10, the latent
// samples on lines 13 to 16).
TEST(ReadGTMModel, CountsRepeatsAndRootsThatDisagreeWithTheRowsAreRefused) {
  TTempDir dir;
  const std::string samples = "-0.33333,-1.00000\n", traits = "1.00000,-1.00000\n";
  const std::string anotherManifold =
      "  <Manifold K=\"9\" M=\"2\" D=\"2\" sigma=\"1.12800\">0,0,0\n0,0,0\n</Manifold>\n";
  struct TCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits; // each From replaced by To
    std::string error, cause;                               // "": read as the fixture
    int line;
    bool sparse; // the sparse reader meets the fault too
  };
  const TCase cases[] = {
      {"K one below the latent rows",
       {{"K=\"4\"", "K=\"3\""}},
       "The element LatentSamples holds 4 rows, more than its 3.",
       "",
       16,
       true},
      {"the same after a comment line",
       {{"K=\"4\"", "K=\"3\""}, {samples, samples + "<!-- -->\n"}},
       "The element LatentSamples holds 4 rows, more than its 3.",
       "",
       17,
       true},
      {"M below the weight columns",
       {{"M=\"2\"", "M=\"1\""}},
       "Row 1 of the element Manifold holds 3 values, more than its 2.",
       "",
       10,
       true},
      {"a weight row more than D",
       {{"3.00000\n", "3.00000\n0,0,0\n"}},
       "The element Manifold holds 3 rows, more than its 2.",
       "",
       12,
       true},
      {"a latent trait more than M",
       {{traits, traits + "0,0\n"}},
       "The element LatentTraits holds 3 rows, more than its 2.",
       "",
       20,
       true},
      {"a latent sample of three values",
       {{samples, "-0.33333,-1.00000,0\n"}},
       "Row 2 of the element LatentSamples holds 3 values, more than its 2.",
       "",
       14,
       true},
      {"a principal axis row more than D",
       {{"-0.60000\n", "-0.60000\n0,0,0\n"}},
       "The element PC123 holds 3 rows, more than its 2.",
       "",
       9,
       false},
      {"a column mean more than D",
       {{"1.50000,-2.25000", "1.50000,-2.25000,7"}},
       "The element Mean holds 3 values, more than its 2.",
       "",
       3,
       false},
      {"a column mean less than D",
       {{"1.50000,-2.25000", "1.50000"}},
       "List index (1) out of bounds",
       "The element Mean holds 1 of its 2 values.",
       3,
       false},
      {"an element's D other than the root's",
       {{"M=\"2\" D=\"2\"", "M=\"2\" D=\"3\""}},
       "The element Manifold says D=\"3\" but the root says D=\"2\".",
       "",
       10,
       true},
      {"a column scale's D other than the root's",
       {{"<SD D=\"2\"", "<SD D=\"x\""}},
       "The element SD says D=\"x\" but the root says D=\"2\".",
       "",
       5,
       false},
      {"a second manifold",
       {{"  <LatentSamples>", anotherManifold + "  <LatentSamples>"}},
       "The model file holds a second Manifold element.",
       "",
       13,
       true},
      {"a second element of another name",
       {{"</GTM>", "  <Note/>\n  <Note/>\n</GTM>"}},
       "The model file holds a second Note element.",
       "",
       22,
       true},
      {"another root",
       {{"GTM", "Map"}},
       "The root element of the model file is Map, not GTM.",
       "",
       2,
       true},
      {"comments and instructions between the elements",
       {{"  <Manifold", "  <!-- trained on set A -->\n  <?editor keep?>\n  <Manifold"}},
       "",
       "",
       0,
       true},
      {"a comment line, a comment inside a row and a comment over two lines",
       {{samples, samples + "  <!-- the third node -->\n"},
        {"0.33333,1.00000", "0.33333,<!-- y -->1.00000"},
        {"3.00000\n", "3.00000\n<!-- checked\n by hand -->\n"}},
       "",
       "",
       0,
       true},
  };
  for (const TCase& c : cases) {
    std::string text = ModelText();
    for (const auto& [from, to] : c.edits) text = ReplaceAll(text, from, to);
    const std::string file = dir.Write("counts.xml", text);
    const auto check = [&](auto& Model, const char* Kind) {
      try {
        TGTMXML().ReadGTMModel(Model, file);
        EXPECT_EQ(c.error, "") << c.what << Kind;
        EXPECT_EQ(Model.K, 4);
        EXPECT_EQ(Model.MatX[3][1], 0.33333) << c.what << Kind;
        EXPECT_EQ(Model.MatX[3][2], 1.0) << c.what << Kind;
        EXPECT_EQ(Model.W[2][2], 3.0) << c.what << Kind;
      } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), c.error) << c.what << Kind;
        EXPECT_EQ(e.Cause, c.cause) << c.what << Kind;
        EXPECT_EQ(e.File, file) << c.what << Kind;
        EXPECT_EQ(e.Line, c.line) << c.what << Kind;
      }
    };
    TcGTM dense;
    check(dense, " (dense)");
    TGTMSparse sparse;
    if (c.sparse) check(sparse, " (sparse)");
  }
}

// Found by fuzzing: a count beyond what an array holds wrote past the empty column means, and
// the largest M overflowed the weights' column count.
// And with a hand-edited model: D="-1" passed the read and "Use model" then copied rows of
// a negative length. A size below 1 leaves an array without a row, and a width of 0 or one
// that is not finite leaves the basis without a value: both readers refuse them, naming the
// attribute and its value.
TEST(ReadGTMModel, SizesOutsideTheirRangeAndWidthsWithoutABasisAreRefused) {
  TTempDir dir;
  struct TCase {
    std::string from, to, message;
  };
  const TCase cases[] = {
      {"N=\"3\" D=\"2\"", "N=\"3\" D=\"40000\"",
       "ERROR: number of attributes (40000) over the maximum allowed (32767)"},
      {"M=\"2\"", "M=\"40000\"",
       "ERROR: number of traits (40000) over the maximum allowed (32767)"},
      {"M=\"2\"", "M=\"2147483647\"",
       "ERROR: number of traits (2147483647) over the maximum allowed (32767)"},
      {"K=\"4\"", "K=\"40000\"",
       "ERROR: number of samples (40000) over the maximum allowed (32767)"},
      {"N=\"3\" D=\"2\"", "N=\"3\" D=\"-1\"",
       "ERROR: number of attributes D (-1) below the minimum allowed (1)"},
      {"N=\"3\" D=\"2\"", "N=\"3\" D=\"0\"",
       "ERROR: number of attributes D (0) below the minimum allowed (1)"},
      {"K=\"4\"", "K=\"0\"", "ERROR: number of samples K (0) below the minimum allowed (1)"},
      {"M=\"2\"", "M=\"-2\"", "ERROR: number of traits M (-2) below the minimum allowed (1)"},
      {"sigma=\"1.12800\"", "sigma=\"0.00000\"",
       "ERROR: RBF width sigma (0.00000) is not allowed (it must be finite and not 0)"},
      {"sigma=\"1.12800\"", "sigma=\"-0\"",
       "ERROR: RBF width sigma (-0) is not allowed (it must be finite and not 0)"},
  };
  for (const TCase& c : cases) {
    const auto file = dir.Write("sizes.xml", Replace(ModelText(), c.from, c.to));
    TcGTM dense;
    EXPECT_EQ(MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(dense, file); }), c.message)
        << c.to;
    TGTMSparse sparse;
    EXPECT_EQ(MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(sparse, file); }), c.message)
        << c.to;
  }
  // A negative width is a width: the basis squares it.
  const auto file =
      dir.Write("negative.xml", Replace(ModelText(), "sigma=\"1.12800\"", "sigma=\"-1.12800\""));
  TcGTM dense;
  TGTMXML().ReadGTMModel(dense, file);
  EXPECT_EQ(dense.sigma, -1.128);
}

// The responsibilities scale every distance by beta: a beta of 0 put every row on the map's
// centre and a negative one on its farthest node, without a word. Both readers refuse a beta
// that is not finite and above 0, and an alpha that is not finite, where the file has them;
// every kind of model the writer writes still reads back.
TEST(ReadGTMModel, NoiseVarianceAndRegularizationOutsideTheirRangeAreRefused) {
  TTempDir dir;
  const std::string beta = "beta=\"2.50000\"", alpha = "alpha=\"0.00000\"";
  const auto betaText = [](const std::string& Value) {
    return "ERROR: inverse noise variance beta (" + Value +
           ") is not allowed (it must be finite and above 0)";
  };
  const auto alphaText = [](const std::string& Value) {
    return "ERROR: regularization coefficient alpha (" + Value +
           ") is not allowed (it must be finite and 0 or more, or -1 for the default)";
  };
  const struct {
    std::string from, to, dense, sparse;
  } cases[] = {
      {beta, "beta=\"0.00000\"", betaText("0.00000"), betaText("0.00000")},
      {beta, "beta=\"-2.50000\"", betaText("-2.50000"), betaText("-2.50000")},
      {beta, "beta=\"+Inf\"", betaText("+Inf"), betaText("+Inf")},
      {beta, "beta=\"Nan\"", betaText("Nan"), betaText("Nan")},
      {beta, "beta=\"x\"", betaText("x"), "\"x\" is an invalid float"}, // lenient: 0
      {alpha, "alpha=\"-Inf\"", alphaText("-Inf"), alphaText("-Inf")},
      {alpha, "alpha=\"Nan\"", alphaText("Nan"), alphaText("Nan")},
      {alpha, "alpha=\"-0.50000\"", alphaText("-0.50000"), alphaText("-0.50000")},
      {alpha, "alpha=\"-1.00000\"", "no error", "no error"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write("noise.xml", Replace(ModelText(), c.from, c.to));
    TcGTM dense;
    EXPECT_EQ(MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(dense, file); }), c.dense)
        << c.to;
    TGTMSparse sparse;
    EXPECT_EQ(MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(sparse, file); }), c.sparse)
        << c.to;
  }
  // What the writer writes: beta and alpha for a classic and an incremental model, neither for
  // a plain dense one (nor for a multinomial one, see the sparse model file's tests).
  TcGTM classic;
  TiGTM incremental;
  SmallModel(classic);
  SmallModel(incremental);
  TGTMFull plain;
  plain.N = plain.D = plain.K = plain.M = 1;
  plain.DimW();
  plain.MatX = CreateMMatrix(1);
  plain.MatM = CreateMMatrix(1);
  const TGTMBase* written[] = {&classic, &incremental, &plain};
  for (const TGTMBase* model : written) {
    const std::string file = dir.File("written.xml");
    WriteModelFile(*model, file);
    TGTMFull back;
    EXPECT_EQ(MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(back, file); }), "no error");
    EXPECT_EQ(back.beta, model == &plain ? 0.0 : 2.5);
  }
}

// More nodes than a lattice holds, and no latent samples to size from them: the read is
// refused before the projection set-up builds the lattice.
TEST(ReadGTMModel, NodeCountBeyondALatticeStopsBeforeTheProjectionSetUp) {
  TcGTM model;
  EXPECT_EQ(MessageOf<std::exception>([&] {
              TGTMXML().ReadGTMModel(model, Fixture("model_k40000_no_samples.xml"));
              model.ModelLoaded = true;
              model.Init(3);
            }),
            "ERROR: number of samples (40000) over the maximum allowed (32767)");
}

TEST(ReadGTMModel, IgnoredElementAndFileErrors) {
  TTempDir dir;
  const auto file = dir.Write("extra.xml", Replace(ModelText(), "  <LatentSamples>",
                                                   "  <Note>x</Note>\n  <LatentSamples>"));
  TcGTM m;
  TGTMXML reader;
  testing::internal::CaptureStdout();
  reader.ReadGTMModel(m, file);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(reader.IgnoredWarning(), "XML reader - ignored node: Note (" + file + ", line 13)");
  EXPECT_EQ(m.MatX[4][1], 1.0);
  const auto two = dir.Write(
      "two.xml", Replace(ModelText(), "  <Mean", "  <Extra/>\n  <Note>x</Note>\n  <Mean"));
  reader.ReadGTMModel(m, two);
  EXPECT_EQ(reader.IgnoredWarning(),
            "XML reader - ignored nodes: Extra, Note (" + two + ", first at line 3)");
  reader.ReadGTMModel(m, Fixture("model_d2_k4_m2.xml"));
  EXPECT_EQ(reader.IgnoredWarning(), "");

  EXPECT_THROW(TGTMXML().ReadGTMModel(m, dir.Write("bad.xml", "<GTM N=\"1\"><Mean>")), EFileError);
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TGTMXML().ReadGTMModel(m, dir.File("none.xml")); }),
            "Unable to open file \"" + dir.File("none.xml") + "\"");
}

// The line of an XML error is the error's line, which the window shows once; the column is
// in its text.
TEST(ReadGTMModel, AnXMLErrorGivesItsLineAndColumn) {
  TTempDir dir;
  // The same fault with LF, CR LF and CR line ends: line 3, at the name of the end tag.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"lf.xml", "<GTM N=\"1\">\n  <Mean D=\"1\">1\n</Me>\n</GTM>\n"},
      {"crlf.xml", "<GTM N=\"1\">\r\n  <Mean D=\"1\">1\r\n</Me>\r\n</GTM>\r\n"},
      {"cr.xml", "<GTM N=\"1\">\r  <Mean D=\"1\">1\r</Me>\r</GTM>\r"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write(c.name, c.text);
    TcGTM m;
    try {
      TGTMXML().ReadGTMModel(m, file);
      ADD_FAILURE() << c.name;
    } catch (const EFileError& e) {
      const std::string text = "XML error in \"" + file + "\": Start-end tags mismatch (column 3)";
      EXPECT_EQ(e.what(), text) << c.name;
      EXPECT_EQ(e.File, file) << c.name;
      EXPECT_EQ(e.Line, 3) << c.name;
      EXPECT_EQ(ErrorText(e), text + "\nFile: " + file + ", line 3") << c.name;
      EXPECT_TRUE(CarriesError<EXMLError>(e)) << c.name;
    }
  }
}

TEST(ReadGTMModelOptions, KindPreprocessingAndMapParameters) {
  TTempDir dir;
  struct TCase {
    std::string from, to;
    EGTMType type;
    int preprocess;
    double regularization;
  };
  const TCase cases[] = {
      {"Type=\"BISHOP\"", "Type=\"BISHOP\"", BISHOP, 1, 0},
      {"Type=\"BISHOP\" N=\"3\" D=\"2\" nIter=\"7\" Preprocess=\"1\"",
       "Type=\"INCREMENTAL\" N=\"3\" D=\"2\" nIter=\"7\" Preprocess=\"3\"", BISHOP, 3, 0},
      {"Type=\"BISHOP\"", "Type=\"MULTINOMIAL\"", MULTINOMIAL, -1, -1},
      {"Type=\"BISHOP\"", "Type=\"bishop\"", UNK, -1, -1},
      {"Type=\"BISHOP\" ", "", UNK, -1, -1},
      {" Preprocess=\"1\"", "", BISHOP, -1, 0},
      {" alpha=\"0.00000\"", "", BISHOP, 1, -1},
  };
  for (const TCase& c : cases) {
    const auto file = dir.Write("o.xml", Replace(ModelText(), c.from, c.to));
    TRGtmOptions o;
    o.Preprocess = -1;
    o.MaxIter = 12;
    TGTMXML().ReadGTMModel(o, file);
    EXPECT_EQ(o.GtmType, c.type) << c.to;
    EXPECT_EQ(o.Preprocess, c.preprocess) << c.to;
    EXPECT_EQ(o.SampleCount, 4);
    EXPECT_EQ(o.TraitCount, 2);
    EXPECT_EQ(o.RbfWidth, 1.128);
    EXPECT_EQ(o.Regularization, c.regularization) << c.to;
    EXPECT_EQ(o.MaxIter, 12);
  }
  // No manifold: the counts stay; a malformed width is refused.
  TRGtmOptions o;
  TGTMXML().ReadGTMModel(o, dir.Write("none.xml", "<GTM Type=\"BISHOP\"/>"));
  EXPECT_EQ(o.TraitCount, 25);
  EXPECT_THROW(TGTMXML().ReadGTMModel(o, dir.Write("w.xml", Replace(ModelText(), "1.12800", "w"))),
               EFileError);
}

TEST(ResultFileName, ExtensionOfTheFileNamePartIsReplaced) {
  const struct {
    std::string base, name;
  } cases[] = {{"/data/run", "/data/runR.svm"},
               {"/data/run.old", "/data/runR.svm"},
               {"/da.ta/run", "/da.ta/runR.svm"},
               {"run.a.b", "run.aR.svm"},
               {"", "R.svm"}};
  for (const auto& c : cases) EXPECT_EQ(ResultFileName(c.base, "R.svm"), c.name) << c.base;
}

TEST(WriteGTMMat, ResponsibilityLines) {
  TcGTM m;
  m.N = 3;
  m.K = 4;
  m.DimR();
  DimVector(m.LLn, 3);
  m.LLn[1] = -12.345678912;
  m.LLn[2] = 0.5;
  m.LLn[3] = -1e-7;
  m.R[3][1] = 1; // all on node 3
  m.R[1][2] = 0.5;
  m.R[2][2] = 0.00001; // not above the threshold
  m.R[4][2] = 0.49999;
  m.R[4][3] = 0.000011;
  m.R[2][3] = 0.999989;
  TMemoryFiles files;
  WriteGTMMat(m, "/data/run.old", false, false, files.Place(), "training");
  EXPECT_EQ(files.Bytes("/data/runR.svm"), "-12.345679 3:1 4:0\n"
                                           "0.5 1:0.5 4:0.49999\n"
                                           "-1E-7 2:0.999989 4:0.000011\n");
  EXPECT_FALSE(files.Holds("/data/runPrj.mat")) << "a training run has no projections";
  EXPECT_FALSE(files.Holds("/data/runR.mat"));

  TGTMFull plain; // any other model has no row log-likelihoods
  plain.N = 1;
  plain.K = 1;
  plain.DimR();
  plain.R[1][1] = 1;
  WriteGTMMat(plain, "p", true, true, files.Place(), "training");
  EXPECT_EQ(files.Bytes("pR.svm"), "? 1:1\n");
  EXPECT_FALSE(files.Holds("pWPhi.mat"));
  EXPECT_EQ(files.Bytes("pR.mat"), "*.*.*.*.*/ R \\*.*.*.*.*\n1.00000\n.*.*.*.*.\\ R /.*.*.*.*.\n");
}

// Every block that a result file holds refuses values that are not numbers, naming the file,
// before any of it is written; a block derived for writing (WPhi3D) included.
TEST(WriteGTMMat, ValuesThatAreNotNumbersAreRefusedNamingTheirFile) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::string Case;
    std::function<void(TcGTM&)> Spoil;
    std::string File;
  } cases[] = {
      {"responsibility", [&](TcGTM& m) { m.R[2][1] = nan; }, "outR.mat"},
      {"row log-likelihood", [](TcGTM& m) { m.LLn[3] = -HUGE_VAL; }, "outR.svm"},
      {"projection", [&](TcGTM& m) { m.Proj[1][2] = nan; }, "outPrj.mat"},
      {"manifold", [&](TcGTM& m) { m.MatY[4][1] = nan; }, "outWPhi.mat"},
      {"principal axes too large", [](TcGTM& m) { m.PC123[1][1] = 1e308; }, "outWPhi3D.mat"},
  };
  for (const auto& c : cases) {
    TcGTM m;
    SmallModel(m);
    m.DimR();
    DimVector(m.LLn, m.N);
    DimMatrix(m.Proj, m.N, 2);
    DimMatrix(m.MatY, m.K, m.D);
    m.MatY[1][1] = -2;
    c.Spoil(m);
    TMemoryFiles files;
    EXPECT_EQ(MessageOf<EGTMError>(
                  [&] { WriteGTMMat(m, "out", true, true, files.Place(), "projection"); }),
              "ERROR: the projection gives values that are not numbers (" + c.File + ")")
        << c.Case;
    EXPECT_EQ(files.Bytes(c.File), "") << c.Case;
  }
}

TEST(WriteGTMMat, ProjectionsAppendAndInfoFilesReplace) {
  TcGTM m;
  SmallModel(m);
  DimMatrix(m.MatY, 4, 2);
  m.MatY[1][1] = 2;
  m.MatY[4][2] = -1;
  m.N = 1;
  DimMatrix(m.Proj, 1, 2);
  m.Proj[1][1] = 0.25;
  m.Proj[1][2] = -0.125;
  const std::string base = "out.txt";
  TMemoryFiles files;
  WriteGTMMat(m, base, true, false, files.Place(), "projection");
  WriteGTMMat(m, base, true, false, files.Place(), "projection");
  const std::string block = "*.*.*.*.*/ Proj \\*.*.*.*.*\n0.25000,-0.12500\n"
                            ".*.*.*.*.\\ Proj /.*.*.*.*.\n";
  EXPECT_EQ(files.Bytes("outPrj.mat"), block + block);
  EXPECT_FALSE(files.Holds("outR.svm")) << "no responsibilities sized";
  EXPECT_EQ(files.Bytes("outWPhi.mat"),
            "*.*.*.*.*/ WPhi \\*.*.*.*.*\n2.00000,0.00000\n0.00000,0.00000\n0.00000,0.00000\n"
            "0.00000,-1.00000\n.*.*.*.*.\\ WPhi /.*.*.*.*.\n");
  EXPECT_EQ(files.Bytes("outPC123.mat"),
            "*.*.*.*.*/ PC123 \\*.*.*.*.*\n0.10000,0.20000,0.30000\n-0.40000,0.50000,-0.60000\n"
            ".*.*.*.*.\\ PC123 /.*.*.*.*.\n");
  // WPhi3D[k][j] = sum over d of PC123[d][j] * WPhi[k][d]: node 1 is (2, 0), node 4 (0, -1).
  TcGTM bare; // read from a model file that has no principal axes
  SmallModel(bare);
  bare.MatY = m.MatY;
  DimMatrix(bare.PC123, -1, -1);
  EXPECT_THROW(WriteGTMMat(bare, "bare", true, false, files.Place(), "projection"), EGTMError);
  EXPECT_THROW(ModelBytes(bare), EGTMError);
  EXPECT_EQ(files.Bytes("outWPhi3D.mat"),
            "*.*.*.*.*/ WPhi3D \\*.*.*.*.*\n0.20000,0.40000,0.60000\n0.00000,0.00000,0.00000\n"
            "0.00000,0.00000,0.00000\n0.40000,-0.50000,0.60000\n.*.*.*.*.\\ WPhi3D /.*.*.*.*.\n");
}
