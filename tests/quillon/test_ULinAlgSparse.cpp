#include "ULinAlgSparse.h"
#include "ustrlist.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <vector>

using namespace pardel;

namespace {

using Cell = std::tuple<int32_t, int32_t, double>;

std::vector<Cell> CellsOf(const TSMatrix& m) {
  std::vector<Cell> out;
  for (const TRecMatrix& c : m) out.emplace_back(c.Row, c.Col, c.Value);
  return out;
}

void Fill(TSMatrix& m, const std::vector<Cell>& cells) {
  for (const auto& [r, c, v] : cells) m.AddElement(r, c, v);
}

TMatrix Dense(int ub1, int ub2, double start) {
  TMatrix m;
  DimMatrix(m, ub1, ub2);
  for (int i = 1; i <= ub1; ++i)
    for (int j = 1; j <= ub2; ++j) m[i][j] = start + 10 * i + j;
  return m;
}

} // namespace

TEST(TSMatrix, AddKeepsOrderAndRaisesMaxima) {
  TSMatrix m;
  m.AddElement(-1, -4, 2.0);
  EXPECT_EQ(m.MaxRow, 0);
  EXPECT_EQ(m.MaxCol, 0);
  m.AddElement(3, 5, 1.0);
  m.AddElement(2, 9, 0.5);
  EXPECT_EQ(CellsOf(m), (std::vector<Cell>{{-1, -4, 2.0}, {3, 5, 1.0}, {2, 9, 0.5}}));
  EXPECT_EQ(m.MaxRow, 3);
  EXPECT_EQ(m.MaxCol, 9);
  m.Clear();
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.MaxRow, 0);
  EXPECT_EQ(m.MaxCol, 0);
  m.AddElement(1, 2, 3.0);
  EXPECT_EQ(m.MaxCol, 2);
}

TEST(TSMatrix, DeleteAndFind) {
  TSMatrix m;
  Fill(m, {{3, 1, 1.0}, {1, 4, 2.0}, {1, 4, 3.0}});
  int pos = 7;
  EXPECT_EQ(m.FindValue(1, 4, pos), 2.0);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(m.FindItem(1, 4, pos), m.Items(1));
  EXPECT_EQ(m.FindValue(4, 1, pos), 0.0);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(m.FindItem(4, 1, pos), nullptr);

  m.DeleteElement(1, 4); // the first of the two cells at (1, 4)
  EXPECT_EQ(CellsOf(m), (std::vector<Cell>{{3, 1, 1.0}, {1, 4, 3.0}}));
  m.DeleteElement(8, 8);
  EXPECT_EQ(m.Count(), 2);

  try {
    m.DeleteElement(2);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index (2) out of bounds");
  }
  EXPECT_EQ(m.Count(), 2);
  m.DeleteElement(0); // the only cell of row 3
  EXPECT_EQ(m.MaxRow, 1);
  EXPECT_EQ(m.MaxCol, 4);
  m.DeleteElement(0);
  EXPECT_EQ(m.MaxRow, 0);
  EXPECT_EQ(m.MaxCol, 0);
}

TEST(TSMatrix, ElementWiseProductAndQuotient) {
  const struct {
    bool divide;
    std::vector<Cell> a, b, res;
  } cases[] = {
      {false, {{1, 1, 2}, {1, 2, 3}}, {{1, 2, 4}, {2, 2, 5}}, {{1, 2, 12}}},
      {true, {{1, 1, 2}, {1, 2, 3}}, {{1, 2, 4}}, {{1, 2, 0.75}}},
      // Each cell meets the first unmatched partner; a zero partner gives no cell.
      {false, {{1, 1, 2}, {1, 1, 3}}, {{1, 1, 10}, {1, 1, 0}, {1, 1, 20}}, {{1, 1, 20}}},
      // The operand with fewer cells is walked: its order is the result's.
      {false, {{1, 1, 2}, {2, 2, 3}, {5, 5, 1}}, {{2, 2, 4}, {1, 1, 5}}, {{2, 2, 12}, {1, 1, 10}}},
      {true, {{1, 1, 2}, {1, 1, 3}, {2, 2, 1}}, {{1, 1, 4}, {2, 2, 0}}, {{1, 1, 0.5}}},
  };
  for (const auto& c : cases) {
    TSMatrix a, b, res;
    Fill(a, c.a);
    Fill(b, c.b);
    res.AddElement(9, 9, 9);
    if (c.divide)
      MatElemDiv(a, b, res);
    else
      MatElemProduct(a, b, res);
    EXPECT_EQ(CellsOf(res), c.res);
    EXPECT_EQ(CellsOf(a), c.a);
    EXPECT_EQ(CellsOf(b), c.b);
  }
}

TEST(TSMatrix, PrintSMatrixBreaksLinesAtEachNewRow) {
  const struct {
    std::vector<Cell> cells;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{{1, 1, 0.5}, {1, 3, 2}, {2, 1, 1}}, "1,1:0.5 1,3:2 \n2,1:1 \n"},
      {{{2, 1, 1.0 / 3}, {1, 1, 12345}, {2, 2, -0.0001234}},
       "2,1:0.333 \n1,1:1.23E4 \n2,2:-0.000123 \n"},
  };
  for (const auto& c : cases) {
    TSMatrix m;
    Fill(m, c.cells);
    testing::internal::CaptureStdout();
    m.PrintSMatrix();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
}

TEST(TSMatrix, DenseProductsMatchDenseArithmetic) {
  // S holds a 3 by 3 matrix with a repeated cell; the products over 1..3 by 1..3 must match
  // the dense products of its sum.
  TSMatrix s;
  Fill(s, {{1, 2, 2.0}, {3, 1, -1.0}, {2, 3, 0.5}, {1, 2, 1.0}});
  double dense[4][4] = {};
  for (const TRecMatrix& c : s) dense[c.Row][c.Col] += c.Value;
  const TMatrix t = Dense(3, 3, 0);
  const struct {
    void (*product)(const TSMatrix&, const TMatrix&, const TMatrix&, int, int, int, int);
    int kind; // 0: T S, 1: T' S, 2: S T
  } cases[] = {{TMatSMatMult, 0}, {TMatTSMatMult, 1}, {SMatTMatMult, 2}, {SMatTMatMultT, 2}};
  for (const auto& c : cases) {
    TMatrix res = Dense(3, 3, 1000);
    c.product(s, t, res, 1, 3, 1, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double expected = 0;
        for (int k = 1; k <= 3; ++k)
          expected += c.kind == 0   ? t[i][k] * dense[k][j]
                      : c.kind == 1 ? t[k][i] * dense[k][j]
                                    : dense[i][k] * t[k][j];
        EXPECT_DOUBLE_EQ(res[i][j], expected) << c.kind << " " << i << "," << j;
      }
  }
}

TEST(TSMatrix, DenseProductBounds) {
  TSMatrix s;
  s.AddElement(1, 2, 2.0);
  TMatrix t;
  DimMatrix(t, 2, 2);
  t[2][1] = 3;
  t[2][2] = 4;
  TMatrix res = Dense(2, 3, 100);
  SMatTMatMult(s, t, res, 1, 1, 1, 2);
  EXPECT_EQ(res[1][1], 6);
  EXPECT_EQ(res[1][2], 8);
  EXPECT_EQ(res[1][3], 113); // outside the cleared block
  EXPECT_EQ(res[2][1], 121);

  // The transposed-range form takes its columns from the first pair of bounds, while the
  // cleared block stays rows Lb1..Ub1 by columns Lb2..Ub2.
  res = Dense(2, 3, 100);
  SMatTMatMultT(s, t, res, 1, 2, 3, 3);
  EXPECT_EQ(res[1][1], 6 + 111);
  EXPECT_EQ(res[1][2], 8 + 112);
  EXPECT_EQ(res[1][3], 0);
  EXPECT_EQ(res[2][3], 0);

  // A cell or a block beyond the dense matrices is refused before anything changes.
  TSMatrix far;
  far.AddElement(1, 7, 1.0);
  res = Dense(2, 3, 100);
  EXPECT_THROW(SMatTMatMult(far, t, res, 1, 1, 1, 2), std::out_of_range);
  EXPECT_THROW(TMatSMatMult(far, t, res, 1, 2, 1, 2), std::out_of_range);
  EXPECT_THROW(TMatTSMatMult(s, t, res, 1, 2, 1, 9), std::out_of_range);
  EXPECT_EQ(res[1][1], 111);
}
