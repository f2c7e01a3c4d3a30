/*
 * Checks the pardel min, max, sign and swap helpers where IEEE rules matter: NaN arguments, signed
 * zeros and negative integers. Results are compared with Same, so a NaN result and the sign of a
 * zero both count.
 */
#include "uminmax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pardel;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Equal including NaN and the sign of zero.
bool Same(double a, double b) {
  // NaN never equals itself, so two NaNs are matched by isnan rather than by ==.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // == alone treats 0.0 and -0.0 as equal; signbit tells them apart.
  return a == b && std::signbit(a) == std::signbit(b);
}
} // namespace

// Read from the table: FMin and FMax return y whenever the comparison fails. DSgn gives the
// magnitude of x with the sign of y, and a zero of either sign or a NaN y counts as positive, so
// DSgn(3, -0.0) = 3.
TEST(MinMax, DoublesTakeTheSecondArgumentOnNaN) {
  struct Case {
    double (*fn)(double, double);
    const char* name;
    double x, y, expected;
  } cases[] = {
      {FMin, "FMin", 2, NaN, NaN}, {FMin, "FMin", NaN, 2, 2},   {FMin, "FMin", 1, 2, 1},
      {FMin, "FMin", 2, 1, 1},     {FMax, "FMax", 3, 3, 3},     {FMax, "FMax", 2, NaN, NaN},
      {FMax, "FMax", NaN, 2, 2},   {FMax, "FMax", -1, -2, -1},  {FMax, "FMax", -2, -1, -1},
      {DSgn, "DSgn", -3, 0, 3},    {DSgn, "DSgn", 3, -0.1, -3}, {DSgn, "DSgn", -3, NaN, 3},
      {DSgn, "DSgn", 3, -0.0, 3},  {DSgn, "DSgn", NaN, 1, NaN},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Same(c.fn(c.x, c.y), c.expected))
        << c.name << "(" << c.x << ", " << c.y << ") = " << c.fn(c.x, c.y);
}

// Sgn reports a zero of either sign as 1 and Sgn0 as 0; both give -1 for NaN.
TEST(MinMax, Signs) {
  struct Case {
    double x;
    int sgn, sgn0;
  } cases[] = {{0.0, 1, 0}, {-0.0, 1, 0}, {-0.5, -1, -1}, {2.5, 1, 1}, {NaN, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Sgn(c.x), c.sgn) << c.x;
    EXPECT_EQ(Sgn0(c.x), c.sgn0) << c.x;
  }
}

TEST(MinMax, IntegersAndSwaps) {
  EXPECT_EQ(IMin(3, -4), -4);
  EXPECT_EQ(IMin(-4, 3), -4);
  EXPECT_EQ(IMax(3, -4), 3);
  EXPECT_EQ(IMax(-4, 3), 3);
  double a = 1.5, b = NaN;
  FSwap(a, b);
  EXPECT_TRUE(std::isnan(a));
  EXPECT_EQ(b, 1.5);
  int32_t i = 7, j = -2;
  ISwap(i, j);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(j, 7);
}
