// The engine's exponential. It uses only additions, multiplications and exact power-of-two
// scaling, so the scalar form and every vector width give the same bits on every machine,
// and the hot loops can evaluate it on vectors of any width. Error below one unit in the last
// place: a Taylor polynomial of degree 13 on |r| <= ln2/2 after x = k*ln2 + r.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace pardel {

namespace expdetail {

constexpr double Log2e = 1.4426950408889634;
constexpr double Ln2Hi = 6.93147180369123816490e-01; // 33 significant bits: k*Ln2Hi is exact
constexpr double Ln2Lo = 1.90821492927058770002e-10;
constexpr double Shifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer

// exp(r) for the reduced argument of x = k*ln2 + r; Shifted holds Shifter + k. Always inlined:
// the vector kernels are built for several instruction sets, which pass a vector argument in
// different places, so no vector may cross a call into one shared out-of-line copy.
template <class T> inline __attribute__((always_inline)) T Reduced(T x, T& Shifted) {
  Shifted = x * Log2e + Shifter;
  const T kd = Shifted - Shifter;
  const T r = (x - kd * Ln2Hi) - kd * Ln2Lo;
  T q = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
  q = 1.0 / 39916800.0 + r * q;
  q = 1.0 / 3628800.0 + r * q;
  q = 1.0 / 362880.0 + r * q;
  q = 1.0 / 40320.0 + r * q;
  q = 1.0 / 5040.0 + r * q;
  q = 1.0 / 720.0 + r * q;
  q = 1.0 / 120.0 + r * q;
  q = 1.0 / 24.0 + r * q;
  q = 1.0 / 6.0 + r * q;
  q = 0.5 + r * q;
  return 1.0 + (r + (r * r) * q);
}

// 2^k for -1022 <= k <= 1023.
inline double Pow2(int64_t k) {
  return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

} // namespace expdetail

// e^x for every double: NaN stays NaN, overflow gives +Inf, underflow 0 or a subnormal.
inline double GTMExp(double x) {
  if (x != x) return x;
  if (x > 709.8) return std::numeric_limits<double>::infinity();
  if (x < -746.0) return 0.0;
  double shifted;
  const double y = expdetail::Reduced(x, shifted);
  const int64_t k = static_cast<int64_t>(shifted - expdetail::Shifter);
  if (k > 1000) return y * expdetail::Pow2(k - 100) * 0x1p100;
  if (k < -1000) return y * expdetail::Pow2(k + 100) * 0x1p-100;
  return y * expdetail::Pow2(k);
}

} // namespace pardel
