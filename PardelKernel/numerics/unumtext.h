// Locale-independent number texts, "." as decimal separator everywhere.
#pragma once

#include <string>

namespace pardel {

// Fixed notation with five decimals: the value correctly rounded to 17 significant digits,
// then to five decimals with halves away from zero; "Nan", "+Inf", "-Inf"; a negative
// value keeps its sign even when every digit written is 0. Texts longer than 255
// characters switch to exponent form.
std::string FloatToFixed5(double Value);

// General notation with up to Digits significant digits, trailing zeros dropped
// (0.001 gives "0.001", 4.0 gives "4"); exponent form ("1.5E-7", "2E20") when the decimal
// exponent is below -5 or not below Digits, so every value from 0.00001 up is written
// without exponent (the responsibilities of R.svm rely on it).
std::string FloatToGeneral(double Value, int Digits);

// The short form of log lines: general notation with up to 15 significant digits.
inline std::string FloatToShort(double Value) {
  return FloatToGeneral(Value, 15);
}

} // namespace pardel
