#include "UGTMFull.h"
#include "UGTMSparse.h"
#include "quillon_test_util.h"
#include "ufileerror.h"
#include "ustrlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace pardel;

namespace {

std::string Lines(int Count, const std::string& Line) {
  std::string text;
  for (int i = 0; i < Count; ++i) text += Line + "\n";
  return text;
}

// The text with the entries of every line (the words after its label) put in another order.
std::string Reordered(const std::string& Text,
                      const std::function<void(std::vector<std::string>&)>& Order) {
  std::istringstream in(Text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string label;
    words >> label;
    std::vector<std::string> entries;
    for (std::string w; words >> w;) entries.push_back(w);
    Order(entries);
    out += label;
    for (const std::string& e : entries) out += " " + e;
    out += "\n";
  }
  return out;
}

} // namespace

TEST(ReadMolsTraining, RowsFollowLinesAndDIsTheLargestIndex) {
  TTempDir dir;
  const auto file = dir.Write("a.svm", "1 1:1 3:2\r\n0 2:5 5:7\r1 1:-1 2:4");
  TGTMFull m;
  m.Preprocess = 0;
  m.ReadMols(file, 0, 0);
  EXPECT_EQ(m.N, 3);
  EXPECT_EQ(m.D, 5);
  const double expected[4][6] = {{}, {0, 1, 0, 2, 0, 0}, {0, 0, 5, 0, 0, 7}, {0, -1, 4, 0, 0, 0}};
  for (int n = 1; n <= 3; ++n)
    for (int d = 1; d <= 5; ++d) {
      EXPECT_EQ(m.Data[n][d], expected[n][d]) << n << "," << d;
      EXPECT_EQ(m.Z[n][d], expected[n][d]) << "mode 0 copies the data";
    }
  for (int d = 1; d <= 5; ++d) {
    EXPECT_EQ(m.Mean[d], 0.0);
    EXPECT_EQ(m.SD[d], 1.0);
  }
}

// Whatever the order of a line's entries, the dense reader takes the largest index of any entry
// as D, as the sparse reader does, and keeps every entry in its column. The physico-chemical
// rows have every descriptor on every line; the fingerprint rows name their largest descriptor
// on one line only, in the middle of the file.
TEST(ReadMolsTraining, DenseAndSparseFindOneDWhateverTheOrderOfALine) {
  TTempDir dir;
  const std::string physico = ReadAll(Fixture("small.svm"));
  const std::string fingerprint = "1 1:1 5:1 9:1\n0 2:1 3:1\n1 4:1 12:1 1024:0\n0 7:1 8:1\n";
  const struct {
    const char* what;
    std::function<void(std::vector<std::string>&)> order;
  } orders[] = {
      {"reversed", [](auto& e) { std::reverse(e.begin(), e.end()); }},
      {"last entry first", [](auto& e) { std::rotate(e.rbegin(), e.rbegin() + 1, e.rend()); }},
      {"first entry last", [](auto& e) { std::rotate(e.begin(), e.begin() + 1, e.end()); }},
      {"two last swapped",
       [](auto& e) {
         if (e.size() >= 2) std::swap(e[e.size() - 1], e[e.size() - 2]);
       }},
  };
  // The sparse reader reads counts: it refuses the physico-chemical rows' negative values.
  for (const auto& [text, D, counts] :
       {std::tuple{physico, 5, false}, std::tuple{fingerprint, 1024, true}}) {
    TGTMFull ascending;
    ascending.ReadMols(dir.Write("ascending.svm", text), 0, -1);
    ASSERT_EQ(ascending.D, D);
    for (const auto& o : orders) {
      const std::string file = dir.Write("reordered.svm", Reordered(text, o.order));
      TGTMFull dense;
      dense.ReadMols(file, 0, -1);
      EXPECT_EQ(dense.D, D) << o.what;
      ASSERT_EQ(dense.N, ascending.N) << o.what;
      for (int n = 1; n <= dense.N; ++n)
        for (int d = 1; d <= D; ++d) {
          ASSERT_EQ(dense.Data[n][d], ascending.Data[n][d]) << o.what << " " << n << "," << d;
          ASSERT_EQ(dense.Z[n][d], ascending.Z[n][d]) << o.what << " " << n << "," << d;
        }
      TGTMSparse sparse;
      if (!counts) {
        EXPECT_THROW(sparse.ReadMols(file, 0, -1), EFileError) << o.what;
        continue;
      }
      sparse.ReadMols(file, 0, -1);
      EXPECT_EQ(sparse.D, D) << o.what;
      for (const TRecMatrix& c : sparse.S)
        EXPECT_EQ(dense.Data[c.Row][c.Col], c.Value) << o.what << " " << c.Row << "," << c.Col;
    }
  }
}

TEST(ReadMolsTraining, LineLimitsAndRanges) {
  TTempDir dir;
  const auto file = dir.Write("five.svm", "1 1:1\n1 1:2\n1 1:3\n1 1:4\n1 1:5\n");
  const struct {
    int first, last, n;
    double firstValue;
  } ranges[] = {{2, 5, 3, 3}, {2, 0, 3, 3}, {0, -1, 5, 1},
                {3, 3, 1, 4}, {0, 2, 2, 1}, {7, 0, 0, 0}};
  for (const auto& r : ranges) {
    TGTMFull m;
    m.Preprocess = 0;
    if (r.n == 0) {
      EXPECT_THROW(m.ReadMols(file, r.first, r.last), EGTMError) << "no data: D is not set";
      continue;
    }
    m.ReadMols(file, r.first, r.last);
    EXPECT_EQ(m.N, r.n) << r.first << ".." << r.last;
    EXPECT_EQ(m.Data[1][1], r.firstValue) << r.first << ".." << r.last;
  }

  // nMax = 2 leaves the reader at line 3, where the projection reader goes on.
  TTextReader reader(file);
  TGTMFull m;
  m.Preprocess = 0;
  m.ReadMols(reader, 2);
  EXPECT_EQ(m.N, 2);
  TMatrix rows;
  int n = 0;
  m.ReadMols(reader, rows, n, -1);
  ASSERT_EQ(n, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(rows[i][1], i + 2.0);
}

TEST(ReadMolsTraining, ParseErrorsEndTheRead) {
  TTempDir dir;
  const struct {
    std::string text, error;
  } cases[] = {{"1 1:1\n\n1 1:2\n", "List index (0) out of bounds"},
               {"1 1:1 3\n", "List index (1) out of bounds"},
               {"1 x:1\n", "\"x\" is an invalid integer"}};
  for (const auto& c : cases) {
    TGTMFull m;
    const auto file = dir.Write("bad.svm", c.text);
    const std::string got = MessageOf<std::exception>([&] { m.ReadMols(file, 0, -1); });
    EXPECT_EQ(got, c.error);
  }
  TGTMFull m;
  EXPECT_EQ(MessageOf<EFOpenError>([&] { m.ReadMols(dir.File("none.svm"), 0, -1); }),
            "Unable to open file \"" + dir.File("none.svm") + "\"");
}

TEST(ReadMolsTraining, SizeLimits) {
  TTempDir dir;
  TGTMFull ok;
  ok.ReadMols(dir.Write("max.svm", Lines(32767, "1 1:1 2:3")), 0, -1);
  EXPECT_EQ(ok.N, 32767);

  TGTMFull rows;
  EXPECT_EQ(MessageOf<EGTMError>(
                [&] { rows.ReadMols(dir.Write("over.svm", Lines(32768, "1 1:1")), 0, -1); }),
            "ERROR: dataset size (32768) over the maximum allowed (32767)");
  // An index that no map holds is refused at its line, wherever it stands in the line.
  for (const char* line : {"1 1:1 32768:2", "1 32768:2 1:1"}) {
    const std::string file = dir.Write("wide.svm", std::string("1 1:1\n") + line + "\n1 2:1\n");
    TGTMFull wide;
    try {
      wide.ReadMols(file, 0, -1);
      ADD_FAILURE() << line;
    } catch (const EFileError& e) {
      EXPECT_EQ(ErrorText(e), "ERROR: number of attributes (32768) over the maximum allowed "
                              "(32767)\nFile: " +
                                  file + ", line 2")
          << line;
      EXPECT_TRUE(CarriesError<EGTMError>(e)) << line;
    }
  }
}

TEST(ReadMolsTraining, PreprocessingModesAndTheirStatistics) {
  TTempDir dir;
  // Columns (2, 4, 10) and (-3, -1, 5).
  const auto file = dir.Write("m.svm", "1 1:2 2:-3\n1 1:4 2:-1\n1 1:10 2:5\n");
  const double mean = 16.0 / 3;
  const double sd = std::sqrt(
      ((2 - mean) * (2 - mean) + (4 - mean) * (4 - mean) + (10 - mean) * (10 - mean)) / 2);
  struct TCase {
    int mode;
    double mean1, sd1, z11;
  };
  const TCase cases[] = {
      {0, 0, 1, 2},  {1, mean, sd, (2 - mean) / sd},    {2, mean, 1, 2 - mean},
      {3, 6, 4, -1}, {4, 6 - 4.0 / 6, 4, -1 + 1.0 / 6}, {7, 0, 1, 2},
  };
  for (const TCase& c : cases) {
    TGTMFull m;
    m.Preprocess = c.mode;
    m.ReadMols(file, 0, -1);
    EXPECT_NEAR(m.Mean[1], c.mean1, 1e-12) << "mode " << c.mode;
    EXPECT_NEAR(m.SD[1], c.sd1, 1e-12) << "mode " << c.mode;
    EXPECT_NEAR(m.Z[1][1], c.z11, 1e-12) << "mode " << c.mode;
    // The projection reader reproduces the training transform with the returned statistics.
    TMatrix rows;
    int n = 0;
    m.ReadMols(file, rows, n, 0, -1);
    ASSERT_EQ(n, 3);
    for (int i = 1; i <= 3; ++i)
      for (int d = 1; d <= 2; ++d)
        EXPECT_NEAR(rows[i][d], m.Z[i][d], 1e-12) << "mode " << c.mode << " " << i << "," << d;
  }
}

TEST(ReadMolsProjection, DropsIndicesBeyondTheModelAndKeepsItsRows) {
  TTempDir dir;
  TGTMFull m;
  m.Preprocess = 0;
  m.ReadMols(dir.Write("train.svm", "1 1:1 4:1\n1 2:3 4:2\n"), 0, -1);
  ASSERT_EQ(m.D, 4);
  TMatrix rows;
  int n = 0;
  m.ReadMols(dir.Write("p.svm", "? 2:5 4:6 6:7\n? 1:1 9:9\n"), rows, n, 0, -1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(rows.ColHigh(), 4);
  EXPECT_EQ(rows[1][2], 5.0);
  EXPECT_EQ(rows[1][4], 6.0);
  EXPECT_EQ(rows[2][1], 1.0);
  EXPECT_EQ(m.N, 2);
  EXPECT_EQ(m.Data[2][2], 3.0);

  TGTMFull bare; // D set, as from a model file, but no column statistics
  bare.D = 3;
  EXPECT_THROW(bare.ReadMols(dir.File("p.svm"), rows, n, 0, -1), EGTMError);
}

TEST(TGTMFullInit, NewModelFromPrincipalComponents) {
  TGTMFull m;
  m.ReadMols(Fixture("small.svm"), 0, -1);
  m.Init(16, 4, -1);
  EXPECT_EQ(m.R.High(), 16);
  EXPECT_EQ(m.R.ColHigh(), m.N);
  // beta is the reciprocal of the larger of a quarter of the squared distance between the
  // images of nodes 1 and 2 and the third eigenvalue.
  double s = 0;
  for (int d = 1; d <= m.D; ++d) {
    const double a1 = m.PC123[d][1] * m.MatX[1][1] + m.PC123[d][2] * m.MatX[1][2];
    const double a2 = m.PC123[d][1] * m.MatX[2][1] + m.PC123[d][2] * m.MatX[2][2];
    s += (a1 - a2) * (a1 - a2);
  }
  double third = 0; // the third eigenvalue is the squared norm of the scaled third loading
  for (int d = 1; d <= m.D; ++d) third += m.PC123[d][3] * m.PC123[d][3];
  EXPECT_NEAR(m.beta, 1 / std::max(0.25 * s, third), 1e-9 * m.beta);
  // The weights map the basis onto the node images: Phi * W^T fits them.
  for (int d = 1; d <= m.D; ++d) EXPECT_EQ(m.W[d][0], 0.0);
}

TEST(TGTMFullInit, LoadedModelKeepsWeightsStatisticsAndBeta) {
  TGTMFull m;
  m.D = 2;
  m.K = 4;
  m.M = 2;
  m.N = 3;
  m.DimW();
  m.W[2][1] = 0.75;
  m.DimMean();
  m.Mean[1] = 9;
  m.beta = 3.5;
  m.ModelLoaded = true;
  m.Init(4, 2, 0.5);
  EXPECT_EQ(m.W[2][1], 0.75);
  EXPECT_EQ(m.Mean[1], 9.0);
  EXPECT_EQ(m.beta, 3.5);
  EXPECT_TRUE(m.PC123.Empty());
  EXPECT_EQ(m.R.High(), 4);
  EXPECT_EQ(m.Phi.High(), 4);
}

TEST(TGTMFullInit, RefusedSetUps) {
  TTempDir dir;
  TGTMFull wide;
  wide.ReadMols(Fixture("small.svm"), 0, -1);
  EXPECT_EQ(MessageOf<EGTMError>([&] { wide.Init(3, 5, -1); }),
            "ERROR Init: BUG!! nrows=3< ncols=5. SVD not defined. Number of nodes should be "
            "larger than number of RBF.");

  TGTMFull flat; // every row equal: no spread to set the noise from
  flat.ReadMols(dir.Write("flat.svm", Lines(5, "1 1:2 2:3")), 0, -1);
  EXPECT_THROW(flat.Init(4, 2, -1), EGTMError);

  TGTMFull one; // a map of one node takes the noise from the third eigenvalue
  one.ReadMols(Fixture("small.svm"), 0, -1);
  one.Init(1, 1, -1);
  EXPECT_TRUE(std::isfinite(one.beta));
  EXPECT_GT(one.beta, 0);
}

TEST(TGTMFullSizing, UnsetDimensionIsRefused) {
  TGTMFull m;
  EXPECT_EQ(MessageOf<EGTMError>([&] { m.DimMean(); }),
            "ERROR TGTMFull.DimMean: input space dimension D not set.");
  EXPECT_EQ(MessageOf<EGTMError>([&] { m.DimSD(); }),
            "ERROR TGTMFull.DimSD: input space dimension D not set.");
  EXPECT_EQ(MessageOf<EGTMError>([&] { m.DimPC123(); }),
            "ERROR TGTMFull.DimPC123: input space dimension D not set.");
  EXPECT_THROW(m.Project(TMatrix(), 0), EAbstractError);
}
