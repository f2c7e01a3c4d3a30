#include "UGTMFull.h"
#include "UGTMSparse.h"
#include "gtm2_test_util.h"
#include "unitproc.h"
#include "ustrlist.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace pardel;

namespace {

using TCells = std::vector<std::tuple<int, int, double>>;

TCells CellsOf(const TSMatrix& S) {
  TCells cells;
  for (const TRecMatrix& c : S) cells.emplace_back(c.Row, c.Col, c.Value);
  return cells;
}

std::string Lines(int Count, const std::string& Line) {
  std::string text;
  for (int i = 0; i < Count; ++i) text += Line + "\n";
  return text;
}

std::string NegativeCount(const std::string& Entry) {
  return "ERROR: the entry " + Entry +
         " holds a negative count. A multinomial map reads counts of descriptors, 0 or more.";
}

} // namespace

TEST(SparseTrainingReader, RowsInLineOrderAndDescriptorsFromEveryIndex) {
  TTempDir dir;
  const std::string file = dir.Write("three.svm", "1 5:1 2:3\r\n2 1:2\r3");
  TGTMSparse model;
  model.ReadMols(file, 0, -1);
  EXPECT_EQ(model.N, 3); // the label-only line counts as a row
  EXPECT_EQ(model.D, 5); // the largest index, although the line ends with 2
  EXPECT_EQ(CellsOf(model.S), (TCells{{1, 5, 1}, {1, 2, 3}, {2, 1, 2}}));

  // A further read adds its cells after those already held.
  model.ReadMols(file, 1, -1);
  EXPECT_EQ(model.N, 2);
  EXPECT_EQ(model.S.Count(), 4);
  EXPECT_EQ(CellsOf(model.S)[3], std::make_tuple(1, 1, 2.0));
}

TEST(SparseTrainingReader, LineLimitsAndRanges) {
  struct TCase {
    int First, Last, nMax; // nMax used when First < 0 (reader form)
    int N;
    int FirstValue; // the value of row 1, which is the line number
  };
  const TCase cases[] = {
      {-1, 0, 2, 2, 1}, {-1, 0, 0, 1, 1}, {-1, 0, -1, 5, 1},
      {2, 4, 0, 2, 3},  {2, 0, 0, 3, 3},  {4, -1, 0, 1, 5},
  };
  TTempDir dir;
  const std::string file = dir.Write("five.svm", "0 1:1\n0 1:2\n0 1:3\n0 1:4\n0 1:5\n");
  for (const TCase& c : cases) {
    TGTMSparse model;
    if (c.First < 0) {
      TTextReader reader(file);
      model.ReadMols(reader, c.nMax);
    } else {
      model.ReadMols(file, c.First, c.Last);
    }
    EXPECT_EQ(model.N, c.N) << c.First << " " << c.Last << " " << c.nMax;
    EXPECT_EQ(model.S.Items(0)->Value, c.FirstValue) << c.First << " " << c.Last;
  }
}

TEST(SparseTrainingReader, ParserErrorKeepsEarlierCells) {
  TTempDir dir;
  const std::string file = dir.Write("bad.svm", "1 1:1 2:2\n1 3\n1 4:4\n");
  TGTMSparse model;
  try {
    model.ReadMols(file, 0, -1);
    ADD_FAILURE();
  } catch (const EFileError& e) {
    EXPECT_STREQ(e.what(), "List index (1) out of bounds");
    EXPECT_EQ(e.Line, 2);
    EXPECT_TRUE(CarriesError<EListError>(e));
  }
  EXPECT_EQ(model.S.Count(), 2);
}

// A refusal of a line names the file's own line (none for one of the whole read), counted from
// the file's first line also when lines are skipped before the read: sizes that the dense
// matrices cannot hold, and a negative value, which is no count.
TEST(SparseReaders, RefuseWhatTheMapCannotRead) {
  struct TCase {
    std::string Text;
    bool Projection;
    int First; // the lines skipped before the read
    std::string Message;
    int Line;
  };
  const TCase cases[] = {
      {"1 1:1\n1 32768:1\n", false, 0,
       "ERROR: number of attributes (32768) over the maximum allowed (32767)", 2},
      {Lines(32768, "1 1:1"), false, 0,
       "ERROR: dataset size (32768) over the maximum allowed (32767)", 0},
      {Lines(32770, "1 1:1"), true, 0,
       "ERROR: dataset size (32770) over the maximum allowed (32767)", 0},
      {"1 1:1 2:3\n1 1:2 2:-5 3:1\n", false, 0, NegativeCount("2:-5"), 2},
      {"1 1:1\n1 1:1\n1 3:1 1:-0.25\n", true, 1, NegativeCount("1:-0.25"), 3},
      {"1 9:-1 1:2\n", true, 0, NegativeCount("9:-1"), 1}, // beyond the model's D as well
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    const std::string file = dir.Write("limits.svm", c.Text);
    TGTMSparse model;
    model.D = 4;
    TSMatrix rows;
    int n = 0;
    try {
      if (c.Projection)
        model.ReadMols(file, rows, n, c.First, -1);
      else
        model.ReadMols(file, c.First, -1);
      ADD_FAILURE() << c.Message;
    } catch (const EFileError& e) {
      EXPECT_EQ(e.what(), c.Message);
      EXPECT_EQ(e.Line, c.Line) << c.Message;
      EXPECT_EQ(ErrorText(e), c.Message + "\nFile: " + file + ", line " + std::to_string(c.Line));
      EXPECT_TRUE(CarriesError<EGTMError>(e));
    } catch (const EGTMError& e) {
      EXPECT_EQ(e.what(), c.Message);
      EXPECT_EQ(c.Line, 0) << c.Message;
    }
  }
  // A size just within the limits is read whole.
  TGTMSparse model;
  model.ReadMols(dir.Write("ok.svm", "1 32767:1\n" + Lines(32765, "1 1:1") + "1 1:1"), 0, -1);
  EXPECT_EQ(model.N, 32767);
  EXPECT_EQ(model.D, 32767);
}

// An entry whose index is below 1 names no descriptor: every reader, dense and sparse, for
// training and for projection, takes it out. A repeated index names one descriptor twice: the
// classic (dense) readers keep its last value in the place of the first, one value per
// descriptor; the sparse readers, whose rows are counts, keep a cell for each entry, so that
// "2:1 2:1" counts as "2:2". Each counts them on its line reader with the first line that held
// one, and the rule it applied, for the run's warning.
TEST(IndexRule, BelowOneIsDroppedARepeatCountsEachOrKeepsTheLast) {
  const struct {
    const char* What;
    std::string Text;
    TCells Counts; // (line, index, value) kept by the sparse readers, in line order
    TCells Values; // and by the dense readers
    int Faults, FirstLine;
  } cases[] = {
      {"ascending from 1",
       "1 1:1 2:2\n1 3:1\n",
       {{1, 1, 1}, {1, 2, 2}, {2, 3, 1}},
       {{1, 1, 1}, {1, 2, 2}, {2, 3, 1}},
       0,
       0},
      {"not ascending, no fault",
       "1 9:3 2:1\n",
       {{1, 9, 3}, {1, 2, 1}},
       {{1, 9, 3}, {1, 2, 1}},
       0,
       0},
      {"index 0", "1 2:1\n1 0:5 3:2\n", {{1, 2, 1}, {2, 3, 2}}, {{1, 2, 1}, {2, 3, 2}}, 1, 2},
      {"negative and 0",
       "1 3:1\n1 -4:2 0:6 1:5\n",
       {{1, 3, 1}, {2, 1, 5}},
       {{1, 3, 1}, {2, 1, 5}},
       2,
       2},
      {"repeated",
       "1 3:1 1:2 3:4\n1 2:2 2:8 0:1 2:1\n",
       {{1, 3, 1}, {1, 1, 2}, {1, 3, 4}, {2, 2, 2}, {2, 2, 8}, {2, 2, 1}},
       {{1, 3, 4}, {1, 1, 2}, {2, 2, 1}},
       4,
       1},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string file = dir.Write("faults.svm", c.Text);
    const auto tally = [&](const TTextReader& Reader, ERepeatedIndex Rule, const char* Which) {
      EXPECT_EQ(Reader.IndexFaults.Count, c.Faults) << c.What << " (" << Which << ")";
      EXPECT_EQ(Reader.IndexFaults.FirstLine, c.FirstLine) << c.What << " (" << Which << ")";
      EXPECT_EQ(Reader.IndexRule, Rule) << c.What << " (" << Which << ")";
    };
    const ERepeatedIndex counts = ERepeatedIndex::CountEach, values = ERepeatedIndex::KeepLast;
    TGTMSparse sparse;
    {
      TTextReader reader(file);
      sparse.ReadMols(reader, -1);
      tally(reader, counts, "sparse training");
    }
    EXPECT_EQ(CellsOf(sparse.S), c.Counts) << c.What;
    TSMatrix rows;
    int n = 0;
    {
      TTextReader reader(file);
      sparse.ReadMols(reader, rows, n, -1);
      tally(reader, counts, "sparse projection");
    }
    EXPECT_EQ(CellsOf(rows), c.Counts) << c.What;
    TGTMFull dense;
    dense.Preprocess = 0;
    {
      TTextReader reader(file);
      dense.ReadMols(reader, -1);
      tally(reader, values, "dense training");
    }
    TMatrix projected;
    {
      TTextReader reader(file);
      dense.ReadMols(reader, projected, n, -1);
      tally(reader, values, "dense projection");
    }
    for (const auto& [line, index, value] : c.Values) {
      EXPECT_EQ(dense.Data[line][index], value) << c.What;
      EXPECT_EQ(projected[line][index], value) << c.What;
    }
    for (int r = 1; r <= dense.N; ++r) EXPECT_EQ(dense.Data[r][0], 0.0) << c.What; // unused
    TSMatrix block;
    TVector labels;
    {
      TTextReader reader(file);
      ReadMols(reader, block, labels, -1);
      tally(reader, counts, "block rows");
    }
    EXPECT_EQ(CellsOf(block), c.Counts) << c.What;
  }
}

TEST(SparseReaders, MissingFile) {
  TGTMSparse model;
  TSMatrix rows;
  int n = 0;
  const std::string name = "/no/such/file.svm";
  EXPECT_EQ(MessageOf<EFOpenError>([&] { model.ReadMols(name, 0, -1); }),
            "Unable to open file \"/no/such/file.svm\"");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { model.ReadMols(name, rows, n, 0, -1); }),
            "Unable to open file \"/no/such/file.svm\"");
}

// Values beyond the model's D are dropped and counted on the reader, for the run's one warning.
TEST(SparseProjectionReader, DropsNewDescriptorsCountingThem) {
  TTempDir dir;
  TGTMSparse model;
  model.D = 4;
  TSMatrix rows;
  int n = 0;
  TTextReader reader(dir.Write("p.svm", "1 2:1\n1 2:1 6:3\n? 007:2 4:1 9:1\n"));
  EXPECT_EQ(StdoutOf([&] { model.ReadMols(reader, rows, n, -1); }), "");
  EXPECT_EQ(reader.BeyondModel.Count, 3);
  EXPECT_EQ(reader.BeyondModel.FirstLine, 2);
  EXPECT_EQ(CellsOf(rows), (TCells{{1, 2, 1}, {2, 2, 1}, {3, 4, 1}}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(model.N, 0); // the model's own rows are not touched
  EXPECT_EQ(model.S.Count(), 0);
}

TEST(SparseProjectionReader, CountIsTheLastRowHoldingACell) {
  struct TCase {
    std::string Text;
    int First;
    int n; // the count starts at -7, so an unchanged count shows
  };
  const TCase cases[] = {
      {"1 1:1\n1 2:1\n1 9:1\n", 0, 2}, // the third line keeps no value
      {"1 1:1\n1\n1 2:1\n", 0, 3},     // a row without cells between others
      {"", 0, -7},                     // nothing to read
      {"1 1:1\n1 2:1\n", 2, -7},       // the reader is already at the end
      {"1 1:1\n1 2:1\n1 3:1\n", 1, 2}, // rows count from the first line read
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    TGTMSparse model;
    model.D = 4;
    TSMatrix rows;
    int n = -7;
    StdoutOf([&] { model.ReadMols(dir.Write("c.svm", c.Text), rows, n, c.First, -1); });
    EXPECT_EQ(n, c.n) << c.Text;
  }
}

TEST(SparseInit, BandedWeightsWithNormalisedColumns) {
  TGTMSparse model;
  model.D = 3;
  model.N = 1;
  model.Init(4, 2, 1.0);
  // Before normalisation ((1, 0.5), (0.5, 1), (0, 0.5)).
  const double expected[4][3] = {{0, 0, 0}, {0, 2.0 / 3, 0.25}, {0, 1.0 / 3, 0.5}, {0, 0, 0.25}};
  for (int d = 1; d <= 3; ++d)
    for (int m = 0; m <= 2; ++m) EXPECT_DOUBLE_EQ(model.W[d][m], expected[d][m]) << d << m;
  EXPECT_EQ(model.R.High(), 4);
  EXPECT_EQ(model.R.ColHigh(), 1);
}

TEST(SparseInit, LoadedWeightsAreOnlyNormalisedAgain) {
  TGTMSparse model;
  model.D = 2;
  model.N = 1;
  model.M = 2;
  model.DimW(2, 2);
  model.W[1][1] = 3;
  model.W[2][1] = 1;
  model.W[1][2] = 0;
  model.W[2][2] = 0.5;
  model.ModelLoaded = true;
  model.Init(4, 2, 1.0);
  EXPECT_DOUBLE_EQ(model.W[1][1], 0.75);
  EXPECT_DOUBLE_EQ(model.W[2][1], 0.25);
  EXPECT_DOUBLE_EQ(model.W[1][2], 0);
  EXPECT_DOUBLE_EQ(model.W[2][2], 1);
}

TEST(SparseInit, OneDescriptorAndOneTraitHaveNoBand) {
  TGTMSparse model;
  model.D = 1;
  model.N = 1;
  EXPECT_EQ(MessageOf<EGTMError>([&] { model.Init(4, 1, 1.0); }),
            "ERROR TGTMSparse.Init: the initial weights need more than one descriptor or more "
            "than one trait (D = 1 and M = 1).");
  model.Init(4, 2, 1.0); // D = 1, M = 2: the band spans one step
  EXPECT_EQ(model.W[1][1], 1);
  EXPECT_EQ(model.W[1][2], 0); // a column of zeros stays 0
}

TEST(SparseModel, ProjectingSparseRowsNeedsTheMultinomialModel) {
  TGTMSparse model;
  TSMatrix rows;
  EXPECT_THROW(model.Project(rows), EAbstractError);
}
