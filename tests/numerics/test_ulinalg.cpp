/*
 * Tests the matrix and vector helpers: text output as bare lines or as named blocks with a header
 * and footer, checks that a block file is complete, normalising to unit sums, copies, transposes,
 * column scalings and products. Matrices are built from index 1. Many checks compare whole
 * matrices bit for bit, row 0 and column 0 included, so they also show that nothing outside the
 * given block was written. The error code is set before some calls and read after them, to see
 * whether a kernel changed it.
 */
#include "ulinalg.h"

#include "ufileerror.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace pardel;

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A matrix of rows 0..rows.size(), data from row and column 1; row 0 and column 0 zero.
TMatrix Mat(std::vector<std::vector<double>> rows) {
  TMatrix m;
  DimMatrix(m, static_cast<int>(rows.size()), static_cast<int>(rows.at(0).size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) m[i + 1][j + 1] = rows[i][j];
  return m;
}

TVector Vec(std::vector<double> values) {
  TVector v;
  DimVector(v, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v[i + 1] = values[i];
  return v;
}

// Copies the index-0 row and column too, so bitwise comparisons against the copy also cover the
// border.
TMatrix Copy(const TMatrix& m) {
  TMatrix c;
  DimMatrix(c, m.High(), m.ColHigh());
  for (int i = 0; i <= m.High(); ++i)
    for (int j = 0; j <= m.ColHigh(); ++j) c[i][j] = m[i][j];
  return c;
}

// Same bits everywhere, row 0 and column 0 included (NaN equals NaN).
void ExpectSameBits(const TMatrix& a, const TMatrix& b) {
  ASSERT_EQ(a.Length(), b.Length());
  ASSERT_EQ(a.RowLength(), b.RowLength());
  for (int i = 0; i <= a.High(); ++i)
    for (int j = 0; j <= a.ColHigh(); ++j)
      EXPECT_EQ(std::bit_cast<uint64_t>(a[i][j]), std::bit_cast<uint64_t>(b[i][j]))
          << "[" << i << "][" << j << "] " << a[i][j] << " vs " << b[i][j];
}

// Any NaN is accepted when a NaN is expected. Otherwise EXPECT_EQ treats -0 and +0 as equal, which
// is why signbit is checked on its own below.
void ExpectEqualOrBothNan(double actual, double expected, const char* what) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << what;
  else
    EXPECT_EQ(actual, expected) << what;
}

// These are the lines PrintMat is expected to write before and after a block named Z; the test
// below asserts the header is 23 bytes long.
const std::string kHeaderZ = "\x2A\x2E\x2A\x2E\x2A\x2E\x2A\x2E\x2A\x2F\x20Z\x20\x5C\x2A\x2E\x2A\x2E"
                             "\x2A\x2E\x2A\x2E\x2A";
const std::string kFooterZ = "\x2E\x2A\x2E\x2A\x2E\x2A\x2E\x2A\x2E\x5C\x20Z\x20\x2F\x2E\x2A\x2E\x2A"
                             "\x2E\x2A\x2E\x2A\x2E";

const TMatrix& TwoByThree() {
  // At five decimals, 0.1234549 prints as 0.12345.
  static const TMatrix m = Mat({{1, 2.5, -3}, {0.1234549, 10, 0}});
  return m;
}

} // namespace

// ---- Text blocks ----

TEST(PrintMat, RowsAndColumnsOfTheTwoByThreeExample) {
  TStringList rows, cols;
  PrintMat(TwoByThree(), 1, 2, 1, 3, rows);
  // PrintMat writes one line per row and PrintMatT one line per column; values are comma-separated
  // with five decimals.
  PrintMatT(TwoByThree(), 1, 2, 1, 3, cols);
  EXPECT_EQ(rows.Lines,
            (std::vector<std::string>{"1.00000,2.50000,-3.00000", "0.12345,10.00000,0.00000"}));
  EXPECT_EQ(cols.Lines,
            (std::vector<std::string>{"1.00000,0.12345", "2.50000,10.00000", "-3.00000,0.00000"}));
}

TEST(PrintMat, NamedBlockBytes) {
  TStringList sl;
  sl.Add("kept");
  // The list's existing line "kept" stays in front, so output is appended. 0.000005 comes out as
  // 0.00001.
  PrintMat(Mat({{0.000005}}), "Z", 1, 1, 1, 1, sl);
  EXPECT_EQ(sl.Lines, (std::vector<std::string>{"kept", kHeaderZ, "0.00001", kFooterZ}));
  ASSERT_EQ(kHeaderZ.size(), 23u);

  TStringList named;
  PrintMat(TwoByThree(), "Proj", 1, 2, 1, 3, named);
  ASSERT_EQ(named.Count(), 4);
  EXPECT_EQ(named[0], "*.*.*.*.*/ Proj \\*.*.*.*.*");
  EXPECT_EQ(named[3], ".*.*.*.*.\\ Proj /.*.*.*.*.");
  // Only the whole footer counts: the header, a data row, the first 15 characters of the footer
  // and an empty string are all rejected.
  EXPECT_TRUE(IsBlockFooter(named[3]));
  // A file cut short ends in a data row or in part of a footer.
  for (const std::string& cut : {named[0], named[2], named[3].substr(0, 15), std::string()})
    EXPECT_FALSE(IsBlockFooter(cut)) << cut;
}

TEST(RequireBlockFooter, RefusesAFileWhoseLastLineIsNoFooter) {
  TStringList whole;
  PrintMat(TwoByThree(), "Z3D", 1, 2, 1, 3, whole);
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int line; // of the refusal; -1: the file is whole
  } cases[] = {
      {"as written", whole.Lines, -1},
      {"an empty block", {whole[0], whole[3]}, -1},
      // Editors and scripts leave blank lines and blanks at line ends: the file is whole.
      {"blank lines after the footer", {whole[0], whole[1], whole[2], whole[3], "", "  \t"}, -1},
      {"blanks after the footer", {whole[0], whole[1], whole[2], whole[3] + " \t"}, -1},
      {"cut after a row", {whole[0], whole[1]}, 2},
      {"cut inside a row", {whole[0], whole[1], whole[2].substr(0, 4)}, 3},
      {"cut inside the footer", {whole[0], whole[1], whole[2], whole[3].substr(0, 12)}, 4},
      {"cut after a row, then blank lines", {whole[0], whole[1], "", " "}, 2},
      {"a footer followed by text", {whole[0], whole[1], whole[2], whole[3] + " x"}, 4},
      {"header only", {whole[0]}, 1},
      {"empty", {}, 0},
      {"blank lines only", {"", " "}, 0},
  };
  for (const auto& c : cases) {
    TStringList lines;
    lines.Lines = c.lines;
    try {
      RequireBlockFooter(lines, "Z3D.mat");
      EXPECT_EQ(c.line, -1) << c.what;
    } catch (const EFileError& e) {
      EXPECT_STREQ(e.what(), "The file \"Z3D.mat\" looks cut short: its last line is not the "
                             "footer of a named block.")
          << c.what;
      EXPECT_EQ(e.File, "Z3D.mat");
      EXPECT_EQ(e.Line, c.line) << c.what;
      // The cut-short kind rides nested inside the EFileError.
      EXPECT_THROW(std::rethrow_if_nested(e), ECutShort) << c.what;
    }
  }
}

// A file that does not start with a block's header is no named block at all, whatever its last
// line (a responsibility file picked for coordinates); only a file that starts as one and stops
// early is cut short. Either is refused before any row is taken.
TEST(EachBlockRow, TellsAFileOfAnotherKindFromOneCutShort) {
  TStringList whole;
  PrintMat(TwoByThree(), "Z3D", 1, 2, 1, 3, whole);
  const std::string pairs = "-12.5 1:0.25 2:0.125 3:0.0625 4:0.03125 5:0.015625 9:0.5";
  const std::string notBlock = "The file \"mapR.svm\" is not a named matrix block: its first "
                               "line, \"%\", is not a block's header.";
  const std::string cutShort = "The file \"mapR.svm\" looks cut short: its last line is not the "
                               "footer of a named block.";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string shown; // of the first line in the refusal; empty: refused as cut short
    int line;
    bool blockKind; // EBlockLayout, else ECutShort
  } cases[] = {
      {"responsibility lines", {"-1.5 1:0.2 5:0.8 9:0", "? 9:1"}, "-1.5 1:0.2 5:0.8 9:0", 1, true},
      {"a long first line", {pairs, "? 9:1"}, pairs.substr(0, 40) + "...", 1, true},
      {"rows and a footer", {whole[1], whole[2], whole[3]}, whole[1], 1, true},
      {"a footer only", {whole[3]}, whole[3], 1, true},
      {"cut after a row", {whole[0], whole[1]}, "", 2, false},
      {"header only", {whole[0]}, "", 1, false},
      {"blank lines only", {"", " "}, "", 0, false},
  };
  for (const auto& c : cases) {
    TStringList lines;
    lines.Lines = c.lines;
    int rows = 0;
    try {
      // Each case is refused before the callback runs; the counter checks that.
      EachBlockRow(lines, "mapR.svm", [&](int) { ++rows; });
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const EFileError& e) {
      std::string expected = cutShort;
      if (!c.shown.empty())
        expected = notBlock.substr(0, notBlock.find('%')) + c.shown +
                   notBlock.substr(notBlock.find('%') + 1);
      EXPECT_EQ(e.what(), expected) << c.what;
      EXPECT_EQ(e.Line, c.line) << c.what;
      EXPECT_EQ(CarriesError<EBlockLayout>(e), c.blockKind) << c.what;
      EXPECT_EQ(CarriesError<ECutShort>(e), !c.blockKind) << c.what;
    }
    EXPECT_EQ(rows, 0) << c.what;
  }
}

TEST(PrintMat, NamedFormsWrapTheirBareLines) {
  const TMatrix& m = TwoByThree();
  const TVector v = Vec({1, -2});
  struct Case {
    const char* what;
    void (*bare)(const TMatrix&, const TVector&, TStringList&);
    void (*named)(const TMatrix&, const TVector&, TStringList&);
  } cases[] = {
      {"PrintMatT",
       [](const TMatrix& m, const TVector&, TStringList& sl) { PrintMatT(m, 1, 2, 1, 3, sl); },
       [](const TMatrix& m, const TVector&, TStringList& sl) {
         PrintMatT(m, "Z", 1, 2, 1, 3, sl);
       }},
      {"PrintVec", [](const TMatrix&, const TVector& v, TStringList& sl) { PrintVec(v, 1, 2, sl); },
       [](const TMatrix&, const TVector& v, TStringList& sl) { PrintVec(v, "Z", 1, 2, sl); }},
  };
  for (const Case& c : cases) {
    TStringList bare, named;
    c.bare(m, v, bare);
    c.named(m, v, named);
    // A named form must equal its bare lines with the Z header in front and the Z footer after.
    bare.Lines.insert(bare.Lines.begin(), kHeaderZ);
    bare.Add(kFooterZ);
    EXPECT_EQ(named.Lines, bare.Lines) << c.what;
  }
}

TEST(PrintMat, EmptyRanges) {
  const TMatrix& m = TwoByThree();
  struct Case {
    const char* what;
    void (*print)(const TMatrix&, TStringList&);
    std::vector<std::string> lines;
  } cases[] = {
      {"rows 2..1", [](const TMatrix& m, TStringList& sl) { PrintMat(m, 2, 1, 1, 3, sl); }, {}},
      {"named rows 2..1",
       [](const TMatrix& m, TStringList& sl) { PrintMat(m, "Z", 2, 1, 1, 3, sl); },
       {kHeaderZ, kFooterZ}},
      {"named columns 3..1",
       [](const TMatrix& m, TStringList& sl) { PrintMatT(m, "Z", 1, 2, 3, 1, sl); },
       {kHeaderZ, kFooterZ}},
      // An empty inner range still writes the first element of each line.
      {"columns 2..1",
       [](const TMatrix& m, TStringList& sl) { PrintMat(m, 1, 2, 2, 1, sl); },
       {"2.50000", "10.00000"}},
      {"transposed rows 2..1",
       [](const TMatrix& m, TStringList& sl) { PrintMatT(m, 2, 1, 1, 2, sl); },
       {"0.12345", "10.00000"}},
      {"vector 2..2",
       [](const TMatrix& m, TStringList& sl) { PrintVec(m.Row(1), 2, 2, sl); },
       {"2.50000"}},
  };
  for (const Case& c : cases) {
    TStringList sl;
    c.print(m, sl);
    EXPECT_EQ(sl.Lines, c.lines) << c.what;
  }
}

TEST(PrintMat, StandardOutputForms) {
  const TMatrix& m = TwoByThree();
  // -0.000004 rounds to zero at five decimals but keeps its minus sign.
  const TVector v = Vec({0.000004, -0.000004});
  struct Case {
    const char* what;
    void (*print)(const TMatrix&, const TVector&);
    const char* text;
  } cases[] = {
      {"PrintVec one element", [](const TMatrix&, const TVector& v) { PrintVec(v, 1, 1); },
       "0.00000\n\n"},
      {"PrintVec named", [](const TMatrix&, const TVector& v) { PrintVec(v, "V", 1, 2); },
       "*.*.*.*.*/ V \\*.*.*.*.*\n0.00000,-0.00000\n.*.*.*.*.\\ V /.*.*.*.*.\n\n"},
      {"PrintMat", [](const TMatrix& m, const TVector&) { PrintMat(m, 1, 2, 2, 2); },
       "2.50000\n10.00000\n\n"},
      {"PrintMat named empty",
       [](const TMatrix& m, const TVector&) { PrintMat(m, "M", 1, 0, 1, 3); },
       "*.*.*.*.*/ M \\*.*.*.*.*\n.*.*.*.*.\\ M /.*.*.*.*.\n\n"},
      {"PrintMatT", [](const TMatrix& m, const TVector&) { PrintMatT(m, 1, 2, 3, 3); },
       "-3.00000,0.00000\n\n"},
      {"PrintMatT named", [](const TMatrix& m, const TVector&) { PrintMatT(m, "T", 1, 1, 1, 2); },
       "*.*.*.*.*/ T \\*.*.*.*.*\n1.00000\n2.50000\n.*.*.*.*.\\ T /.*.*.*.*.\n\n"},
      {"nothing but the empty line",
       [](const TMatrix& m, const TVector&) { PrintMat(m, 1, 0, 1, 3); }, "\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.print(m, v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.what;
  }
}

// ---- Normalisation ----

struct TNormCase {
  double a, b;   // the two values of the range
  double ea, eb; // expected (NaN: expect NaN)
};

// Each value is divided by the sum: {1,3} has sum 4 and gives 0.25 and 0.75. {-1,-3} has sum -4
// and gives the same. A zero sum, as in {0,0} or {1,-1}, gives zeros. With {Inf,1}, Inf/Inf is NaN
// and 1/Inf is 0.
const TNormCase kNormCases[] = {
    {1, 3, 0.25, 0.75},    {-1, -3, 0.25, 0.75}, {0, 0, 0, 0},
    {1, -1, 0, 0}, // sums to exactly 0
    {kNan, 1, kNan, kNan}, {kInf, 1, kNan, 0},   {-0.0, 0, 0, 0},
};

TEST(Normalize, ColumnAndLineCases) {
  for (const TNormCase& c : kNormCases) {
    // The range sits in column 2, or row 2 of row, with 7s around it, so any write outside the
    // range shows up.
    TMatrix col = Mat({{7, c.a, 7}, {7, c.b, 7}});
    NormalizeByColumn1(col, 1, 2, 2);
    TMatrix row = Mat({{7, 7}, {c.a, c.b}, {7, 7}});
    NormalizeByLine1(row, 1, 2, 2);
    // The second column holds the values swapped, so it must normalise to the swapped expected
    // pair.
    TMatrix cols = Mat({{c.a, c.b}, {c.b, c.a}});
    NormalizeByColumn(cols, 1, 2, 1, 2);
    TMatrix rows = Mat({{c.a, c.b}, {c.b, c.a}});
    NormalizeByLine(rows, 1, 2, 1, 2);
    const struct {
      const char* what;
      double actual, expected;
    } checks[] = {
        {"column 1", col[1][2], c.ea},    {"column 2", col[2][2], c.eb},
        {"line 1", row[2][1], c.ea},      {"line 2", row[2][2], c.eb},
        {"columns 11", cols[1][1], c.ea}, {"columns 21", cols[2][1], c.eb},
        {"columns 12", cols[1][2], c.eb}, {"columns 22", cols[2][2], c.ea},
        {"lines 11", rows[1][1], c.ea},   {"lines 12", rows[1][2], c.eb},
        {"lines 21", rows[2][1], c.eb},   {"lines 22", rows[2][2], c.ea},
    };
    for (const auto& k : checks) ExpectEqualOrBothNan(k.actual, k.expected, k.what);
    // Zeros are positive zeros, and the neighbours are untouched.
    if (c.ea == 0 && c.eb == 0) {
      EXPECT_FALSE(std::signbit(col[1][2]) || std::signbit(col[2][2]));
    }
    // The four neighbours are all 7, so their sum is 28 only if none was changed.
    EXPECT_EQ(col[1][1] + col[2][3] + row[1][1] + row[3][2], 28);
  }
}

TEST(Normalize, EmptyRangesChangeNothing) {
  // Every range below ends before it starts.
  const TMatrix before = Mat({{1, 2}, {3, 4}});
  TMatrix m = Copy(before);
  NormalizeByLine(m, 2, 1, 1, 2);
  NormalizeByColumn(m, 1, 2, 2, 1);
  NormalizeByColumn(m, 2, 1, 1, 2); // no rows: every column sums to 0 over nothing
  NormalizeByLine1(m, 2, 1, 1);
  NormalizeByColumn1(m, 2, 1, 1);
  ExpectSameBits(m, before);
}

// The row-by-row walk must give the bits of one column after the other, on a sub-block,
// with zero-sum, NaN and infinite columns among ordinary ones.
TEST(Normalize, ByColumnEqualsColumnAfterColumn) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0, 1);
  TMatrix m;
  DimMatrix(m, 40, 37);
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 37; ++j) m[i][j] = u(gen) < 0.3 ? 0.0 : std::exp(-50 * u(gen)) - 0.01;
  for (int i = 0; i <= 40; ++i) {
    m[i][5] = 0;
    // Column 5 sums to exactly zero, and column 9 holds ±1e-300 values that almost cancel.
    m[i][9] = i % 2 ? 1e-300 : -1e-300;
  }
  // Both the NaN and the Inf lie inside rows 3..39, so they reach the sums of columns 11 and 12.
  m[17][11] = kNan;
  m[3][12] = kInf;
  TMatrix expected = Copy(m);
  // The reference normalises one column at a time over the same rows. The border rows and columns
  // 0, 1 and 37 stay untouched in both matrices.
  for (int j = 2; j <= 36; ++j) NormalizeByColumn1(expected, 3, 39, j);
  NormalizeByColumn(m, 3, 39, 2, 36);
  ExpectSameBits(m, expected);
}

// ---- Copies and transposes ----

TEST(MatCopy, CopiesTheSquareBlockOnly) {
  const TMatrix a = Mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  TMatrix b = Mat({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  // Rows and columns 2..3 are copied, and everything else in b stays 0.
  MatCopy(a, b, 2, 3);
  ExpectSameBits(b, Mat({{0, 0, 0}, {0, 5, 6}, {0, 8, 9}}));
  const TVector v = Vec({1, 2, 3});
  TVector w = Vec({0, 0, 0});
  // Only elements 1..2 are copied, so w becomes (1, 2, 0).
  VecCopy(v, w, 1, 2);
  EXPECT_EQ(w[1] + w[2] + w[3], 3);
}

TEST(MatTTranspose, InPlace) {
  TMatrix one = Mat({{1, 2}, {3, 4}});
  // A range of 2..2 covers only a diagonal element, so nothing changes.
  MatTTranspose(one, 2, 2);
  ExpectSameBits(one, Mat({{1, 2}, {3, 4}}));
  MatTTranspose(one, 1, 2);
  ExpectSameBits(one, Mat({{1, 3}, {2, 4}}));
}

TEST(MatTTranspose, TwoBlocks) {
  const TMatrix x = TwoByThree();
  TMatrix y = Mat({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
  SetErrCode(KernelSingular);
  MatTTranspose(x, y, 1, 1, 2, 3, 1, 2, 3, 3); // into rows 1..3, columns 2..3
  // A successful transpose leaves an earlier error code as it was.
  EXPECT_EQ(MathErr(), KernelSingular);
  ExpectSameBits(y, Mat({{9, 1, 0.1234549}, {9, 2.5, 10}, {9, -3, 0}}));

  // Each destination here is 2×3, 3×3 or 2×2 instead of the 3×2 that the 2×3 source needs. It is
  // refused with KernelBadDimension, and z is left untouched.
  const struct { int s1, d1, s2, d2; } wrong[] = {{1, 1, 2, 3}, {1, 1, 3, 3}, {1, 1, 2, 2}};
  for (const auto& w : wrong) {
    TMatrix z = Mat({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    SetErrCode(KernelOk);
    MatTTranspose(x, z, 1, 1, 2, 3, w.s1, w.d1, w.s2, w.d2);
    EXPECT_EQ(MathErr(), KernelBadDimension) << w.s2 << "," << w.d2;
    ExpectSameBits(z, Mat({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}));
  }
}

// ---- Column scalings ----

TEST(MatColDiv, DividesTheBlockByColumn) {
  TMatrix m = Mat({{2, 4, 6}, {8, 10, 12}});
  MatColDiv(m, Vec({2, 0, 3}), 1, 2, 2, 3); // first row, first column, last row, last column
  // Dividing by 0 gives Inf (4/0 and 10/0); 6/3 = 2 and 12/3 = 4. Column 1 lies outside the block.
  ExpectSameBits(m, Mat({{2, kInf, 2}, {8, kInf, 4}}));
}

TEST(MatColEuclNorm, UnitColumnsAndZeroColumnGivesNan) {
  TMatrix m = Mat({{3, 0, 1}, {4, 0, 7}, {5, 5, 5}});
  MatColEuclNorm(m, 1, 1, 2, 2);
  // Column 1 is (3, 4), whose norm is 5, giving 0.6 and 0.8. The zero column becomes 0/0, which is
  // NaN.
  EXPECT_EQ(m[1][1], 0.6);
  EXPECT_EQ(m[2][1], 0.8);
  EXPECT_TRUE(std::isnan(m[1][2]) && std::isnan(m[2][2]));
  // The values outside the block are 1, 7, 5 and 5.
  EXPECT_EQ(m[1][3] + m[2][3] + m[3][1] + m[3][2], 18); // outside the block
}

// ---- Sums and products ----

TEST(MatMatAdd, SizesTheResultAfresh) {
  const TMatrix a = Mat({{1, 2}, {3, 4}});
  const TMatrix b = Mat({{10, 20}, {30, 40}});
  TMatrix r = Mat({{5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}});
  r[0][0] = 5;
  // r started as 4×4 and must come out 2×2, so the result is re-dimensioned rather than written
  // into.
  MatMatAdd(a, b, r, 1, 2, 1, 2);
  ExpectSameBits(r, Mat({{11, 22}, {33, 44}}));

  TMatrix partial = Mat({{5, 5}, {5, 5}});
  MatMatAdd(a, b, partial, 2, 2, 1, 2); // row 1 is outside the block: zero, not kept
  ExpectSameBits(partial, Mat({{0, 0}, {33, 44}}));

  TMatrix self = Copy(a);
  // A sum written into one of its own operands still gives the right result.
  MatMatAdd(self, b, self, 1, 2, 1, 2);
  ExpectSameBits(self, Mat({{11, 22}, {33, 44}}));
}

TEST(Products, ElementsAndSums) {
  const TMatrix a = Mat({{1, 2}, {3, 4}});
  const TMatrix b = Mat({{5, 6}, {7, 8}});
  TMatrix r = Mat({{9, 9}, {9, 9}});
  MatMatMult(a, b, r, 1, 2);
  // For example, 1·5 + 2·7 = 19 and 3·6 + 4·8 = 50.
  ExpectSameBits(r, Mat({{19, 22}, {43, 50}}));
  // The ranges run as first row, last row, first column, last column. Only column 2 is divided
  // here: 6/2 = 3 and 8/4 = 2.
  MatMatDivEle(b, a, r, 1, 2, 2, 2);
  ExpectSameBits(r, Mat({{19, 3}, {43, 2}}));
  // Only row 2 changes: 3·7 = 21 and 4·8 = 32. Row 1 keeps the previous results.
  MatMatMultEle(a, b, r, 2, 2, 1, 2);
  ExpectSameBits(r, Mat({{19, 3}, {21, 32}}));
  TVector w = Vec({9, 9});
  MatVecMult(a, Vec({1, -1}), w, 1, 2);
  EXPECT_EQ(w[1], -1);
  EXPECT_EQ(w[2], -1);
  EXPECT_EQ(w[0], 0);
}

// Ascending k, rounded after each step: 1E16 + 1 is 1E16, so the terms below sum to 0.
TEST(Products, SumsRunInAscendingOrder) {
  const TMatrix a = Mat({{1e16, 1, -1e16}, {1, 2, 3}});
  const TMatrix b = Mat({{1, 0}, {1, 0}, {1, 1}});
  TMatrix r = Mat({{9, 9, 9}, {9, 9, 9}});
  MatMatMult(a, b, r, 1, 3, 1, 2, 1, 2); // k 1..3, rows 1..2, columns 1..2
  // Row 1, column 1 works out as 1E16 + 1 = 1E16, then minus 1E16 gives 0. Row 2 gives 1 + 2 + 3 =
  // 6 and 3. Column 3 is outside the range and keeps 9.
  ExpectSameBits(r, Mat({{0, -1e16, 9}, {6, 3, 9}}));
  TMatrix sq = Mat({{1e16, 1, -1e16}, {0, 0, 0}, {0, 0, 0}});
  TVector w = Vec({9, 9, 9});
  // The same three terms summed in ascending order give 0 again.
  MatVecMult(sq, Vec({1, 1, 1}), w, 1, 3);
  EXPECT_EQ(w[1], 0);
  TMatrix empty = Mat({{9}});
  MatMatMult(a, b, empty, 2, 1, 1, 1, 1, 1); // no k: the element starts and stays at 0
  EXPECT_EQ(empty[1][1], 0);
}
