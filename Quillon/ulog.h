// The engine's natural logarithm. Like the engine's exponential it uses only additions,
// multiplications, one division and exact power-of-two scaling, so every machine gives the
// same bits (the C library picks a variant by processor and may differ in the last bit).
// Error about one unit in the last place: x = 2^e * m with m in [sqrt(1/2), sqrt(2)], then
// ln(m) = 2 atanh(s), s = (m - 1) / (m + 1), from its series up to s^25.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace pardel {

namespace logdetail {

constexpr double Ln2Hi = 6.93147180369123816490e-01; // 33 significant bits: e*Ln2Hi is exact
constexpr double Ln2Lo = 1.90821492927058770002e-10;
constexpr double Sqrt2 = 1.41421356237309504880;

// (2 atanh(s) - 2s) / s for |s| <= 0.1716: the terms 2 s^(2i) / (2i+1), i = 1..12. Templates
// so that vector kernels evaluate the same operations lane by lane.
template <class T> inline __attribute__((always_inline)) T AtanhTail(T z) {
  T q = T{} + 1.0 / 25.0;
  q = 1.0 / 23.0 + z * q;
  q = 1.0 / 21.0 + z * q;
  q = 1.0 / 19.0 + z * q;
  q = 1.0 / 17.0 + z * q;
  q = 1.0 / 15.0 + z * q;
  q = 1.0 / 13.0 + z * q;
  q = 1.0 / 11.0 + z * q;
  q = 1.0 / 9.0 + z * q;
  q = 1.0 / 7.0 + z * q;
  q = 1.0 / 5.0 + z * q;
  q = 1.0 / 3.0 + z * q;
  return (2.0 * z) * q;
}

// ln(1 + f) + ed * ln 2 for the reduced argument f = m - 1 of x = 2^e * m. ln(1 + f) = 2s + s*R
// = f - (f^2/2 - s*(f^2/2 + R)), which keeps the rounding error of s in a small correction term.
template <class T> inline __attribute__((always_inline)) T FromReduced(T f, T ed) {
  const T s = f / (2.0 + f);
  const T hfsq = 0.5 * f * f;
  const T R = AtanhTail(s * s);
  return ed * Ln2Hi + (f - (hfsq - (s * (hfsq + R) + ed * Ln2Lo)));
}

} // namespace logdetail

// ln x for every double: 0 gives -Inf, a negative value or NaN gives NaN, +Inf stays +Inf.
inline double GTMLog(double x) {
  if (x != x || x == std::numeric_limits<double>::infinity()) return x;
  if (x < 0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<double>::infinity();
  uint64_t bits = std::bit_cast<uint64_t>(x);
  int e = 0;
  if (bits < (uint64_t{1} << 52)) { // subnormal: scale into the normal range first
    bits = std::bit_cast<uint64_t>(x * 0x1p54);
    e = -54;
  }
  e += static_cast<int>(bits >> 52) - 1023;
  double m = std::bit_cast<double>((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
  if (m > logdetail::Sqrt2) {
    m *= 0.5;
    ++e;
  }
  return logdetail::FromReduced(m - 1.0, static_cast<double>(e)); // m - 1 is exact
}

} // namespace pardel
