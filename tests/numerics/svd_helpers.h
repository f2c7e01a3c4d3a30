// Matrices and checks shared by the decomposition tests.
#pragma once

#include "utypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>

namespace pardel::testing {

// Rows of values at indices 1..; row 0 and column 0 stay 0.
inline TMatrix Mat(std::initializer_list<std::initializer_list<double>> rows) {
  TMatrix m;
  const int cols = rows.size() ? int(rows.begin()->size()) : 0;
  DimMatrix(m, int(rows.size()), cols);
  int i = 1;
  for (const auto& r : rows) {
    int j = 1;
    for (double x : r) m[i][j++] = x;
    ++i;
  }
  return m;
}

inline TMatrix Copy(const TMatrix& a) {
  TMatrix c;
  DimMatrix(c, a.High(), a.ColHigh());
  for (int i = 0; i <= a.High(); ++i)
    for (int j = 0; j <= a.ColHigh(); ++j) c[i][j] = a[i][j];
  return c;
}

// Entries uniform in [-0.5, 0.5) from a fixed generator (independent of the library's).
inline TMatrix RandomMatrix(int m, int n, uint32_t seed) {
  std::mt19937 gen(seed);
  TMatrix a;
  DimMatrix(a, m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = gen() / 4294967296.0 - 0.5;
  return a;
}

// Largest |X^T Y - I| over columns 1..n of X and Y (rows 1..m).
inline double OrthoError(const TMatrix& x, int m, int n) {
  double worst = 0;
  for (int p = 1; p <= n; ++p)
    for (int q = 1; q <= n; ++q) {
      double s = 0;
      for (int i = 1; i <= m; ++i) s += x[i][p] * x[i][q];
      worst = std::fmax(worst, std::fabs(s - (p == q ? 1.0 : 0.0)));
    }
  return worst;
}

// Frobenius norm of A - U diag(S) V^T relative to that of A.
inline double RebuildError(const TMatrix& a, const TMatrix& u, const TVector& s, const TMatrix& v,
                           int m, int n) {
  double num = 0, den = 0;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double r = 0;
      for (int k = 1; k <= n; ++k) r += u[i][k] * s[k] * v[j][k];
      num += (a[i][j] - r) * (a[i][j] - r);
      den += a[i][j] * a[i][j];
    }
  return den == 0 ? std::sqrt(num) : std::sqrt(num / den);
}

// Equal bit for bit, NaNs and signed zeros included.
inline bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline ::testing::AssertionResult SameBits(const TMatrix& a, const TMatrix& b) {
  if (a.Length() != b.Length() || a.RowLength() != b.RowLength())
    return ::testing::AssertionFailure() << "shapes differ";
  for (int i = 0; i < a.Length(); ++i)
    for (int j = 0; j < a.RowLength(); ++j)
      if (!SameBits(a[i][j], b[i][j]))
        return ::testing::AssertionFailure()
               << "[" << i << "][" << j << "]: " << a[i][j] << " vs " << b[i][j];
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameBits(const TVector& a, const TVector& b) {
  if (a.Length() != b.Length()) return ::testing::AssertionFailure() << "lengths differ";
  for (int i = 0; i < a.Length(); ++i)
    if (!SameBits(a[i], b[i]))
      return ::testing::AssertionFailure() << "[" << i << "]: " << a[i] << " vs " << b[i];
  return ::testing::AssertionSuccess();
}

} // namespace pardel::testing
