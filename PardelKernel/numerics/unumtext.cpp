#include "unumtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pardel {

namespace {

const char* SpecialText(double Value) {
  if (std::isnan(Value)) return "Nan";
  if (std::isinf(Value)) return Value > 0 ? "+Inf" : "-Inf";
  return nullptr;
}

// Decimal digits and exponent of |Value| rounded to Digits significant digits:
// |Value| = 0.d1d2d3... * 10^(Exp+1), digits without a decimal point.
struct TDecimal {
  std::string digits;
  int exp = 0; // decimal exponent of the first digit
};

TDecimal Decompose(double Value, int Digits) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific,
                         Digits - 1);
  std::string s(buf, r.ptr);
  TDecimal d;
  const size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.digits += s[i];
  d.exp = std::atoi(s.c_str() + e + 1);
  return d;
}

std::string ExponentForm(double Value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16E", Value); // only reached above about 1E249
  return buf;
}

} // namespace

std::string FloatToFixed5(double Value) {
  if (const char* special = SpecialText(Value)) return special;
  const bool negative = std::signbit(Value);
  TDecimal d = Decompose(Value, 17);
  if (Value == 0) d.exp = 0;
  // Place the 17 digits on a grid of integer digits and five decimals.
  const int intDigits = d.exp >= 0 ? d.exp + 1 : 0;
  std::string grid(static_cast<size_t>(intDigits) + 6, '0'); // one guard digit after the fifth
  const int first = d.exp >= 0 ? 0 : -d.exp - 1;             // grid position of the first digit
  for (size_t i = 0; i < d.digits.size(); ++i) {
    const size_t pos = first + i;
    if (pos < grid.size()) grid[pos] = d.digits[i];
  }
  // Everything past the guard digit counts only for its presence; halves round away, so
  // the guard digit alone decides.
  const bool up = grid.back() >= '5';
  grid.pop_back();
  if (up) {
    int i = static_cast<int>(grid.size()) - 1;
    while (i >= 0 && grid[i] == '9') grid[i--] = '0';
    if (i >= 0)
      ++grid[i];
    else
      grid.insert(grid.begin(), '1');
  }
  std::string intPart = grid.substr(0, grid.size() - 5);
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  std::string text = (negative ? "-" : "") + intPart + "." + grid.substr(grid.size() - 5);
  return text.size() > 255 ? ExponentForm(Value) : text;
}

std::string FloatToGeneral(double Value, int Digits) {
  if (const char* special = SpecialText(Value)) return special;
  if (Value == 0) return std::signbit(Value) ? "-0" : "0";
  TDecimal d = Decompose(Value, Digits);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int n = static_cast<int>(d.digits.size());
  std::string text = Value < 0 ? "-" : "";
  if (d.exp < -4 || d.exp >= Digits) {
    text += d.digits[0];
    if (n > 1) {
      text += '.';
      text.append(d.digits, 1);
    }
    text += 'E';
    return text + std::to_string(d.exp);
  }
  if (d.exp < 0) return text + "0." + std::string(-d.exp - 1, '0') + d.digits;
  if (n <= d.exp + 1) return text + d.digits + std::string(d.exp + 1 - n, '0');
  return text + d.digits.substr(0, d.exp + 1) + "." + d.digits.substr(d.exp + 1);
}

} // namespace pardel
