/*
 * Pins down the text written by FloatToFixed5 and FloatToGeneral, each checked against a table of
 * values and expected strings. FloatToFixed5 rounds to 17 significant digits first and then to
 * five decimals, with ties away from zero. It keeps a minus sign on an all-zero result and spells
 * NaN and the infinities as Nan, +Inf and -Inf. FloatToGeneral writes at most the given number of
 * significant digits, drops trailing zeros and writes an exponent with no plus sign or padding.
 */
#include "unumtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pardel;

TEST(FloatToFixed5, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.015625, "0.01563"}, // an exact tie rounds away from zero
      {-0.015625, "-0.01563"},
      {0.000005, "0.00001"},   // 17 digits first: 5.0000000000000004E-6
      {-0.000004, "-0.00000"}, // the sign stays on an all-zero text
      {0.000004, "0.00000"},
      {-0.0, "-0.00000"},
      {0.0, "0.00000"},
      {12.345678, "12.34568"},
      {0.1234549, "0.12345"},
      {2.5, "2.50000"},
      {99999.999995, "100000.00000"},
      {1e9, "1000000000.00000"},
      {1e20, "100000000000000000000.00000"},
      {123456789012345678901.0, "123456789012345680000.00000"},
      {std::nan(""), "Nan"},
      {inf, "+Inf"},
      {-inf, "-Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToFixed5(c.value), c.text) << c.value;
}

TEST(FloatToFixed5, HugeValuesUseExponentForm) {
  // 1E248 prints as 249 integer digits, a point and five decimals, which is 255 characters. With
  // the negative case at 256 going to exponent form, the fixed form is used only up to 255
  // characters.
  EXPECT_EQ(FloatToFixed5(1e248).size(), 249u + 6u);
  EXPECT_EQ(FloatToFixed5(1e249).size(), 255u); // 9.9999999999999992E248: 249 digits
  EXPECT_EQ(FloatToFixed5(-1e248), "-1.0000000000000000E+248"); // the sign makes it 256
  const std::string huge = FloatToFixed5(1e300);
  EXPECT_LT(huge.size(), 40u);
  EXPECT_NE(huge.find('E'), std::string::npos);
}

// Exponent form starts when the decimal exponent reaches the digit count or falls below -5. For
// example, 123456789 at 8 digits gives 1.2345679E8 while 12345678 stays fixed, and 0.00001 stays
// fixed while 0.0000099 becomes 9.9E-6.
TEST(FloatToGeneral, Table) {
  const struct {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {0.001, 15, "0.001"},
      {4.0, 15, "4"},
      {0.5, 8, "0.5"},
      {-12.5, 8, "-12.5"},
      {1.0 / 3, 8, "0.33333333"},
      {123456789, 8, "1.2345679E8"},
      {12345678, 8, "12345678"},
      {0.0001, 8, "0.0001"},
      {0.00001, 8, "0.00001"},
      {0.000011, 8, "0.000011"},
      {0.0000099, 8, "9.9E-6"},
      {1.5e-7, 15, "1.5E-7"},
      {2e20, 15, "2E20"},
      {0.1, 15, "0.1"},
      {0.0, 15, "0"},
      {std::nan(""), 8, "Nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToGeneral(c.value, c.digits), c.text) << c.value;
}
