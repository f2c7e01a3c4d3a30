/*
 * Checks the resizable vector and matrix of utypes.h, the shared error code and the generator of
 * urandom.h. DimVector and DimMatrix take upper indices, so a bound n gives n + 1 elements.
 * Out-of-range bounds empty the container, kept values survive a resize and new ones are zero.
 * Copies and rows are handles that share one storage.
 */
#include "urandom.h"
#include "utypes.h"

#include <gtest/gtest.h>

#include <random>

using namespace pardel;

TEST(DimVector, BoundsOutsideRangeGiveEmpty) {
  // Bounds from 0 to 32767 are accepted; each of these empties a vector that held four elements.
  for (int ub : {-1, 32768, -100}) {
    TVector v;
    DimVector(v, 3);
    DimVector(v, ub);
    EXPECT_EQ(v.Length(), 0) << ub;
  }
  TVector v;
  DimVector(v, 0);
  EXPECT_EQ(v.Length(), 1);
  EXPECT_EQ(v[0], 0.0);
  DimVector(v, 32767);
  EXPECT_EQ(v.Length(), 32768);
}

TEST(DimVector, KeepsExtendsAndDrops) {
  TVector v;
  DimVector(v, 3);
  for (int i = 0; i <= 3; ++i) v[i] = i;
  DimVector(v, 5);
  const double grown[] = {0, 1, 2, 3, 0, 0};
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(v[i], grown[i]);
  DimVector(v, 1);
  // Shrinking to bound 1 keeps indices 0 and 1.
  ASSERT_EQ(v.High(), 1);
  EXPECT_EQ(v[1], 1.0);
}

TEST(DimVector, AutoInitClearsKeptValues) {
  TVector v;
  DimVector(v, 2);
  v[1] = 7;
  SetAutoInit(true);
  DimVector(v, 2);
  SetAutoInit(false);
  EXPECT_EQ(v[1], 0.0);
}

TEST(DimMatrix, KeepsExtendsAndDrops) {
  TMatrix m;
  // A column bound of 40000 or a row bound of -1 leaves the matrix empty.
  DimMatrix(m, 2, 40000);
  EXPECT_TRUE(m.Empty());
  DimMatrix(m, -1, 5);
  EXPECT_TRUE(m.Empty());
  DimMatrix(m, 2, 2);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) m[i][j] = 10 * i + j + 1;
  // A 3 by 3 matrix becomes 5 rows of 2 columns: old values are cut to two columns, and rows 3 and
  // 4 are zero.
  DimMatrix(m, 4, 1);
  ASSERT_EQ(m.Length(), 5);
  ASSERT_EQ(m.RowLength(), 2);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 1; ++j) EXPECT_EQ(m[i][j], 10 * i + j + 1);
  for (int i = 3; i <= 4; ++i)
    for (int j = 0; j <= 1; ++j) EXPECT_EQ(m[i][j], 0.0);
}

TEST(Handles, ShareElements) {
  TMatrix m;
  DimMatrix(m, 2, 2);
  TMatrix alias = m;
  alias[1][2] = 5;
  EXPECT_EQ(m[1][2], 5.0);
  TVector row = m.Row(1);
  row[1] = 3;
  EXPECT_EQ(m[1][1], 3.0);
  m = TMatrix(); // the row keeps the storage alive
  EXPECT_EQ(row[2], 5.0);
}

TEST(ErrCode, SetReadAndDefault) {
  SetErrCode(-4);
  EXPECT_EQ(MathErr(), -4);
  EXPECT_EQ(MathErr(), -4);
  // Reading the code twice shows that MathErr does not clear it; DefaultVal returns its value and
  // sets the code.
  EXPECT_EQ(DefaultVal(-2, 5.0), 5.0);
  EXPECT_EQ(MathErr(), -2);
  // Restores KernelOk so that later tests in the process do not see -4 or -2.
  SetErrCode(KernelOk);
}

TEST(Generator, SeedRules) {
  // Runs first in this process only if nothing else drew before; write the start seed explicitly.
  SetRandSeed(0);
  EXPECT_EQ(RandomU32(), 2357136044u);
  // After a draw, RandSeed reads the bitwise complement of the seed that was set.
  EXPECT_EQ(RandSeed(), ~0);
  SetRandSeed(12345);
  EXPECT_EQ(RandSeed(), 12345);
  std::mt19937 ref(12345);
  const uint32_t g = ref();
  // RandomReal scales a 32-bit draw by 2^-32, and Random(n) takes the high 32 bits of draw times
  // n; for example, a draw of 2^31 gives 500 for n = 1000.
  EXPECT_EQ(RandomReal(), g / 4294967296.0);
  EXPECT_EQ(RandSeed(), ~12345);
  const uint32_t g2 = ref();
  EXPECT_EQ(Random(1000), static_cast<int32_t>((uint64_t(g2) * 1000) >> 32));
  // A negative seed seeds the reference engine as its unsigned 32-bit value.
  SetRandSeed(-7);
  std::mt19937 neg(static_cast<uint32_t>(-7));
  EXPECT_EQ(RandomU32(), neg());
}
