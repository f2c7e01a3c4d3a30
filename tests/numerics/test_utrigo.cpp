/*
 * Checks the trigonometric helpers of utrigo.h against exact expected doubles and against the
 * error code each leaves behind, read through MathErr. Each table row is built by CALL, which
 * plants a stale code, runs the call and captures its result and its code in one Case. Check then
 * compares the results, with NaN matching only NaN. Further tests cover Pythag at extreme
 * magnitudes, and FixAngle near -pi and on huge or infinite angles.
 */
#include "utrigo.h"
#include "utypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pardel;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const double Pi = 3.14159265358979323846;
// Expected values that shift by pi are summed in long double and rounded once, so they can differ
// in the last bit from the same sum done with Pi in doubles.
const long double PiExt = 3.14159265358979323846264338327950288L;

struct Case {
  const char* call;
  double result, expected;
  int code, expectedCode; // error code right after the call
};

// NaN never compares equal to itself, so a NaN expectation is checked with isnan; every other
// value must match exactly, with no tolerance.
void Check(const Case& c) {
  if (std::isnan(c.expected))
    EXPECT_TRUE(std::isnan(c.result)) << c.call << " = " << c.result;
  else
    EXPECT_EQ(c.result, c.expected) << c.call;
}
} // namespace

// Each call runs with a stale code in place, so the table also shows that every function
// resets it when it starts.
#define CALL(expr, expected, code)                                                                 \
  [&] {                                                                                            \
    SetErrCode(-4);                                                                                \
    const double r = expr;                                                                         \
    return Case{#expr, r, expected, MathErr(), code};                                              \
  }()

// Out-of-domain ArcSin and ArcCos expect 0 with code -1. ArcTan2(NaN, 0) is pinned to -Pi/2 rather
// than NaN, while ArcTan2(1, NaN) gives NaN.
TEST(Trigo, ResultsAndErrorCodes) {
  const Case cases[] = {
      CALL(Pythag(3, 4), 5, 0),
      CALL(Pythag(-4, 3), 5, 0),
      CALL(Pythag(0, 0), 0, 0),
      CALL(Pythag(0, -2), 2, 0),
      CALL(Pythag(NaN, 0), NaN, 0),
      CALL(Pythag(0, NaN), NaN, 0),
      CALL(Pythag(Inf, 1), Inf, 0),
      CALL(FixAngle(Pi), Pi, 0),
      CALL(FixAngle(7), double(7 - 2 * PiExt), 0), // differs from 7 - 2 pi in doubles
      CALL(FixAngle(-7), double(-7 + 2 * PiExt), 0),
      CALL(FixAngle(0.5), 0.5, 0),
      CALL(FixAngle(NaN), NaN, 0),
      CALL(Tan(0), 0, 0),
      CALL(Tan(NaN), NaN, 0),
      CALL(ArcSin(1.5), 0, -1),
      CALL(ArcSin(-1.0000001), 0, -1),
      CALL(ArcSin(1), Pi / 2, 0),
      CALL(ArcSin(-1), -Pi / 2, 0),
      CALL(ArcSin(0.5), std::atan(0.5 / std::sqrt(0.75)), 0),
      CALL(ArcSin(NaN), NaN, 0),
      CALL(ArcCos(-1), Pi, 0),
      CALL(ArcCos(1), 0, 0),
      CALL(ArcCos(2), 0, -1),
      CALL(ArcCos(0.5), Pi / 2 - std::atan(0.5 / std::sqrt(0.75)), 0),
      CALL(ArcTan2(0, -1), Pi, 0),
      CALL(ArcTan2(-1, -1), double(std::atan(1.0) - PiExt), 0),
      CALL(ArcTan2(1, 0), Pi / 2, 0),
      CALL(ArcTan2(-1, 0), -Pi / 2, 0),
      CALL(ArcTan2(NaN, 0), -Pi / 2, 0),
      CALL(ArcTan2(0, 0), 0, 0),
      CALL(ArcTan2(1, 1), std::atan(1.0), 0),
      CALL(ArcTan2(1, -1), double(std::atan(-1.0) + PiExt), 0),
      CALL(ArcTan2(1, NaN), NaN, 0),
      // Here pi at double precision would change the last bit.
      CALL(ArcTan2(3, -1), double(std::atan(-3.0) + PiExt), 0),
      CALL(ArcTan2(-3, -1), double(std::atan(3.0) - PiExt), 0),
  };
  for (const Case& c : cases) {
    Check(c);
    // The code is checked apart from the result, so a row can report both failures, each tagged
    // with the call's text.
    EXPECT_EQ(c.code, c.expectedCode) << c.call;
  }
}

TEST(Trigo, PythagAvoidsOverflow) {
  // 1E200 squared exceeds the double range and 1E-200 squared underflows to zero, so summing the
  // squares directly would give Inf or 0 instead of these ratios.
  EXPECT_NEAR(Pythag(1E200, 1E200) / 1E200, std::sqrt(2.0), 1E-15);
  EXPECT_NEAR(Pythag(1E-200, 3E-200) / 1E-200, std::sqrt(10.0), 1E-14);
}

// The double nearest to -pi lies just above the true -pi, so it is already in range.
TEST(Trigo, FixAngleComparesWithExtendedPi) {
  EXPECT_EQ(FixAngle(-Pi), -Pi);
  // One step below -Pi lies below the true -pi, so it is shifted up by 2 pi, computed here in
  // extended precision.
  EXPECT_EQ(FixAngle(std::nextafter(-Pi, -4.0)), double(std::nextafter(-Pi, -4.0) + 2 * PiExt));
}

TEST(Trigo, FixAngleEndsOnHugeAndInfiniteAngles) {
  for (double theta : {1E6, -1E6, 1E17, -3E300, 1.7E308}) {
    // Every result must lie in (-pi - 1E-15, pi], even for 1.7E308, near the largest double.
    const double r = FixAngle(theta);
    EXPECT_GT(r, -Pi - 1E-15) << theta;
    EXPECT_LE(r, Pi) << theta;
  }
  // The sine and cosine checks show that the reduced angle keeps its value modulo 2 pi to within
  // 1E-12.
  EXPECT_NEAR(std::sin(FixAngle(1E6)), std::sin(1E6), 1E-12);
  EXPECT_NEAR(std::cos(FixAngle(-1E6)), std::cos(-1E6), 1E-12);
  // Infinities come back unchanged from the call.
  EXPECT_EQ(FixAngle(Inf), Inf);
  EXPECT_EQ(FixAngle(-Inf), -Inf);
}
