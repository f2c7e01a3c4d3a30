#include "unumtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

// Scientific text with 17 significant digits and an upper-case E; only reached above about
// 1E249. Written with to_chars, so the separator is "." whatever the locale.
std::string ExponentForm(double Value) {
  char buf[64];
  char* end = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 16).ptr;
  *std::find(buf, end, 'e') = 'E';
  return std::string(buf, end);
}

// Adds one unit at the last position of Digits[0..Count), carrying to the left; Digits[0]
// is a spare 0 that takes the carry.
void RoundUp(char* Digits, int Count) {
  int i = Count - 1;
  while (Digits[i] == '9') Digits[i--] = '0';
  ++Digits[i];
}

} // namespace

// Works in fixed-size buffers: it writes every value of every matrix file.
std::string FloatToFixed5(double Value) {
  if (const char* special = SpecialText(Value)) return special;
  // |Value| correctly rounded to 17 significant digits: "d.dddddddddddddddde+XX".
  char sci[32];
  char* sciEnd =
      std::to_chars(sci, sci + sizeof sci, std::fabs(Value), std::chars_format::scientific, 16).ptr;
  const char* e = std::find(sci, sciEnd, 'e');
  int exp = 0; // decimal exponent of the first digit
  std::from_chars(e + (e[1] == '+' ? 2 : 1), sciEnd, exp);
  // Slot 0 takes a carry into a new leading digit, slots 1..intDigits hold the integer
  // digits, then five decimals and one guard digit.
  const int intDigits = exp >= 0 ? exp + 1 : 0;
  const int guard = intDigits + 6;
  char grid[320];
  std::fill(grid, grid + guard + 1, '0');
  int slot = exp >= 0 ? 1 : -exp; // slot of the first significant digit
  for (const char* p = sci; p < e && slot <= guard; ++p)
    if (*p != '.') grid[slot++] = *p;
  // Digits past the guard cannot turn a remainder below one half into one half or more, so
  // the guard digit alone decides (halves round away from zero).
  if (grid[guard] >= '5') RoundUp(grid, guard);
  char out[320];
  int n = 0;
  if (std::signbit(Value)) out[n++] = '-';
  int i = 0;
  while (i < intDigits && grid[i] == '0') ++i; // no leading zeros, but one digit at least
  for (; i < guard; ++i) {
    if (i == intDigits + 1) out[n++] = '.';
    out[n++] = grid[i];
  }
  if (n > 255) return ExponentForm(Value);
  return std::string(out, n);
}

std::string FloatToGeneral(double Value, int Digits) {
  if (const char* special = SpecialText(Value)) return special;
  if (Value == 0) return std::signbit(Value) ? "-0" : "0";
  TDecimal d = Decompose(Value, Digits);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int n = static_cast<int>(d.digits.size());
  std::string text = Value < 0 ? "-" : "";
  if (d.exp < -5 || d.exp >= Digits) {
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
