#include "UGTMXML.h"
#include "UcGTM.h"
#include "quillon_test_util.h"
#include "usysutils.h"

#include <gtest/gtest.h>

#include <cmath>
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

std::string ModelText() {
  return ReadAll(Fixture("model_d2_k4_m2.xml"));
}

} // namespace

TEST(WriteGTMModel, ClassicModelFileLineByLine) {
  TTempDir dir;
  TcGTM m;
  SmallModel(m);
  TGTMXML().WriteGTMModel(m, dir.File("m.xml"));
  std::istringstream got(ReadAll(dir.File("m.xml"))), want(ModelText());
  std::string g, w;
  int line = 0;
  while (std::getline(want, w)) {
    ++line;
    ASSERT_TRUE(std::getline(got, g)) << "missing line " << line;
    EXPECT_EQ(g, w) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, g)) << "extra line: " << g;
}

TEST(WriteGTMModel, PlainDenseModelAndASecondWrite) {
  TTempDir dir;
  TGTMFull m;
  m.N = 1;
  m.D = 1;
  m.K = 1;
  m.M = 1;
  m.DimW();
  m.MatX = CreateMMatrix(1);
  m.MatM = CreateMMatrix(1);
  TGTMXML xml;
  xml.WriteGTMModel(m, dir.File("plain.xml"));
  const std::string text = ReadAll(dir.File("plain.xml"));
  EXPECT_NE(text.find("<GTM N=\"1\" D=\"1\" nIter=\"0\" Preprocess=\"1\">"), std::string::npos);
  EXPECT_NE(text.find("<Manifold K=\"1\" M=\"1\" D=\"1\" sigma=\"1.00000\">0.00000,0.00000\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Mean"), std::string::npos);
  EXPECT_EQ(text.find("beta"), std::string::npos);
  EXPECT_THROW(xml.WriteGTMModel(m, dir.File("again.xml")), EXMLError);
  EXPECT_THROW(TGTMXML().WriteGTMModel(m, dir.File("no/such/dir.xml")), EFCreateError);
}

TEST(ReadGTMModel, RoundTripRoundsToFiveDecimals) {
  TTempDir dir;
  TcGTM m;
  SmallModel(m);
  m.Mean[1] = 1.2345678;
  TGTMXML().WriteGTMModel(m, dir.File("m.xml"));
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

TEST(ReadGTMModel, LenientStrictAndMissingValues) {
  TTempDir dir;
  struct TCase {
    std::string from, to, error;
  };
  const TCase cases[] = {
      {"1.50000,-2.25000", "abc,-2.25000", ""}, // lenient: reads as 0
      {" beta=\"2.50000\"", " beta=\"x\"", ""}, // lenient
      {" beta=\"2.50000\"", "", ""},            // absent beta reads as 0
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
      {"<Mean", "<!-- note --><Mean", "Invalid type cast"},
      {"</GTM>", "<GTM/></GTM>", "ERROR TGTMBase.DimMatX: number of samples K not set."},
  };
  for (const TCase& c : cases) {
    std::string text = ModelText();
    if (c.to == "<GTM/></GTM>") // latent samples before the manifold
      text = Replace(text, "  <Mean", "  <LatentSamples>0,0\n</LatentSamples>\n  <Mean");
    else
      text = Replace(text, c.from, c.to);
    const auto file = dir.Write("case.xml", text);
    TcGTM m;
    const std::string got = MessageOf<std::exception>([&] { TGTMXML().ReadGTMModel(m, file); });
    EXPECT_EQ(got, c.error.empty() ? "no error" : c.error) << c.to;
    if (c.error.empty()) {
      EXPECT_EQ(m.Mean[1], c.to.starts_with("abc") ? 0.0 : 1.5);
      EXPECT_EQ(m.sigma, 1.128);
      EXPECT_EQ(m.beta, c.to.empty() || c.to == " beta=\"x\"" ? 0.0 : 2.5);
    }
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
    EXPECT_EQ(MessageOf<EGTMError>([&] { TGTMXML().ReadGTMModel(dense, file); }), c.message)
        << c.to;
    TGTMSparse sparse;
    EXPECT_EQ(MessageOf<EGTMError>([&] { TGTMXML().ReadGTMModel(sparse, file); }), c.message)
        << c.to;
  }
  // A negative width is a width: the basis squares it.
  const auto file =
      dir.Write("negative.xml", Replace(ModelText(), "sigma=\"1.12800\"", "sigma=\"-1.12800\""));
  TcGTM dense;
  TGTMXML().ReadGTMModel(dense, file);
  EXPECT_EQ(dense.sigma, -1.128);
}

// More nodes than a lattice holds, and no latent samples to size from them: the read is
// refused before the projection set-up builds the lattice.
TEST(ReadGTMModel, NodeCountBeyondALatticeStopsBeforeTheProjectionSetUp) {
  TcGTM model;
  EXPECT_EQ(MessageOf<EGTMError>([&] {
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
  testing::internal::CaptureStdout();
  TGTMXML().ReadGTMModel(m, file);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "XML reader - ignored node: Note\n");
  EXPECT_EQ(m.MatX[4][1], 1.0);

  EXPECT_THROW(TGTMXML().ReadGTMModel(m, dir.Write("bad.xml", "<GTM N=\"1\"><Mean>")), EXMLError);
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TGTMXML().ReadGTMModel(m, dir.File("none.xml")); }),
            "Unable to open file \"" + dir.File("none.xml") + "\"");
}

TEST(ReadGTMModel, AnXMLErrorGivesItsLineAndColumn) {
  TTempDir dir;
  // The same fault with LF and with CR LF line ends: line 3, at the name of the end tag.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"lf.xml", "<GTM N=\"1\">\n  <Mean D=\"1\">1\n</Me>\n</GTM>\n"},
      {"crlf.xml", "<GTM N=\"1\">\r\n  <Mean D=\"1\">1\r\n</Me>\r\n</GTM>\r\n"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write(c.name, c.text);
    TcGTM m;
    EXPECT_EQ(MessageOf<EXMLError>([&] { TGTMXML().ReadGTMModel(m, file); }),
              "XML error in \"" + file + "\" at line 3, column 3: Start-end tags mismatch")
        << c.name;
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
               EConvertError);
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
  TTempDir dir;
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
  WriteGTMMat(m, dir.File("run.old"), false, false);
  EXPECT_EQ(ReadAll(dir.File("runR.svm")), "-12.345679 3:1 4:0\n"
                                           "0.5 1:0.5 4:0.49999\n"
                                           "-1E-7 2:0.999989 4:0.000011\n");
  EXPECT_FALSE(FileExists(dir.File("runPrj.mat"))) << "a training run has no projections";
  EXPECT_FALSE(FileExists(dir.File("runR.mat")));

  TGTMFull plain; // any other model has no row log-likelihoods
  plain.N = 1;
  plain.K = 1;
  plain.DimR();
  plain.R[1][1] = 1;
  WriteGTMMat(plain, dir.File("p"), true, true);
  EXPECT_EQ(ReadAll(dir.File("pR.svm")), "? 1:1\n");
  EXPECT_FALSE(FileExists(dir.File("pWPhi.mat")));
  EXPECT_EQ(ReadAll(dir.File("pR.mat")),
            "*.*.*.*.*/ R \\*.*.*.*.*\n1.00000\n.*.*.*.*.\\ R /.*.*.*.*.\n");
}

TEST(WriteGTMMat, ProjectionsAppendAndInfoFilesReplace) {
  TTempDir dir;
  TcGTM m;
  SmallModel(m);
  DimMatrix(m.MatY, 4, 2);
  m.MatY[1][1] = 2;
  m.MatY[4][2] = -1;
  m.N = 1;
  DimMatrix(m.Proj, 1, 2);
  m.Proj[1][1] = 0.25;
  m.Proj[1][2] = -0.125;
  const std::string base = dir.File("out.txt");
  WriteGTMMat(m, base, true, false);
  WriteGTMMat(m, base, true, false);
  const std::string block = "*.*.*.*.*/ Proj \\*.*.*.*.*\n0.25000,-0.12500\n"
                            ".*.*.*.*.\\ Proj /.*.*.*.*.\n";
  EXPECT_EQ(ReadAll(dir.File("outPrj.mat")), block + block);
  EXPECT_FALSE(FileExists(dir.File("outR.svm"))) << "no responsibilities sized";
  EXPECT_EQ(ReadAll(dir.File("outWPhi.mat")),
            "*.*.*.*.*/ WPhi \\*.*.*.*.*\n2.00000,0.00000\n0.00000,0.00000\n0.00000,0.00000\n"
            "0.00000,-1.00000\n.*.*.*.*.\\ WPhi /.*.*.*.*.\n");
  EXPECT_EQ(ReadAll(dir.File("outPC123.mat")),
            "*.*.*.*.*/ PC123 \\*.*.*.*.*\n0.10000,0.20000,0.30000\n-0.40000,0.50000,-0.60000\n"
            ".*.*.*.*.\\ PC123 /.*.*.*.*.\n");
  // WPhi3D[k][j] = sum over d of PC123[d][j] * WPhi[k][d]: node 1 is (2, 0), node 4 (0, -1).
  TcGTM bare; // read from a model file that has no principal axes
  SmallModel(bare);
  bare.MatY = m.MatY;
  DimMatrix(bare.PC123, -1, -1);
  EXPECT_THROW(WriteGTMMat(bare, dir.File("bare"), true, false), EGTMError);
  EXPECT_THROW(TGTMXML().WriteGTMModel(bare, dir.File("bare.xml")), EGTMError);
  EXPECT_FALSE(FileExists(dir.File("bare.xml")));
  EXPECT_EQ(ReadAll(dir.File("outWPhi3D.mat")),
            "*.*.*.*.*/ WPhi3D \\*.*.*.*.*\n0.20000,0.40000,0.60000\n0.00000,0.00000,0.00000\n"
            "0.00000,0.00000,0.00000\n0.40000,-0.50000,0.60000\n.*.*.*.*.\\ WPhi3D /.*.*.*.*.\n");
}
