/*
 * Computes column statistics over rows Lb..Ub of a data matrix, rescales its columns and derives
 * principal components. Means from VecMean feed VecSD and MatVarCov, the covariance feeds
 * MatCorrel, and its correlation matrix feeds PCA, whose eigenvectors Q turn scaled data into
 * scores in PrinFac. The eight-argument ScaleVar always ends in the seven-argument form or a copy,
 * so M and S describe Z.
 */
#include "upca.h"

#include "ueigsym.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pardel {

using LongReal = long double; // the x87 80-bit format: a 64-bit significand

// ---------------------------------------------------------------------------------------
// Column statistics. Every routine streams the rows in order and keeps one running sum per
// column (or column pair), so each sum still runs over ascending rows.

void VecMean(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M) {
  std::vector<LongReal> sum(Nvar + 1, 0.0L);
  for (int i = Lb; i <= Ub; ++i) {
    const double* x = X[i];
    for (int j = 1; j <= Nvar; ++j) sum[j] += x[j];
  }
  // n counts rows inclusively, e.g. Lb = 1, Ub = 4 gives 4; the quotient stays extended until
  // rounded to double.
  const LongReal n = Ub - Lb + 1;
  for (int j = 1; j <= Nvar; ++j) M[j] = static_cast<double>(sum[j] / n);
}

void VecSD(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S) {
  std::vector<LongReal> sum(Nvar + 1, 0.0L);
  for (int i = Lb; i <= Ub; ++i) {
    const double* x = X[i];
    for (int j = 1; j <= Nvar; ++j) {
      const LongReal d = static_cast<LongReal>(x[j]) - M[j];
      sum[j] += d * d;
    }
  }
  // The divisor is n - 1, while MatVarCov divides by n, so for rows 1..3 S[j] squared is V[j][j]
  // times 3 / 2.
  const LongReal n1 = Ub - Lb; // n - 1
  for (int j = 1; j <= Nvar; ++j) S[j] = static_cast<double>(std::sqrt(sum[j] / n1));
}

void MatVarCov(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TMatrix& V) {
  // The sum of pair (i, j), i <= j, is sum[(i - 1) * Nvar + j - 1].
  std::vector<LongReal> sum(static_cast<size_t>(Nvar) * Nvar, 0.0L);
  std::vector<LongReal> d(Nvar + 1);
  for (int k = Lb; k <= Ub; ++k) {
    const double* x = X[k];
    for (int j = 1; j <= Nvar; ++j) d[j] = static_cast<LongReal>(x[j]) - M[j];
    // Only pairs with j >= i are summed, each in its own extended sum; the deviations d are formed
    // once per row.
    for (int i = 1; i <= Nvar; ++i) {
      LongReal* row = sum.data() + static_cast<size_t>(i - 1) * Nvar;
      for (int j = i; j <= Nvar; ++j) row[j - 1] += d[i] * d[j];
    }
  }
  const LongReal n = Ub - Lb + 1;
  for (int i = 1; i <= Nvar; ++i)
    for (int j = i; j <= Nvar; ++j) {
      V[i][j] = static_cast<double>(sum[static_cast<size_t>(i - 1) * Nvar + j - 1] / n);
      V[j][i] = V[i][j];
    }
}

void MatCorrel(const TMatrix& V, int Nvar, const TMatrix& R) {
  for (int i = 1; i <= Nvar; ++i) {
    R[i][i] = 1.0;
    for (int j = i + 1; j <= Nvar; ++j) {
      // The product of the variances is formed in extended precision; a product that is not above
      // 0, as for a constant column, gives correlation 0.
      const LongReal prod = static_cast<LongReal>(V[i][i]) * V[j][j];
      R[i][j] = prod > 0 ? static_cast<double>(V[i][j] / std::sqrt(prod)) : 0.0;
      R[j][i] = R[i][j];
    }
  }
}

void PCA(const TMatrix& R, int Nvar, const TVector& Lambda, const TMatrix& Q, const TMatrix& Rc) {
  EigenSym(R, 1, Nvar, Lambda, Q);
  if (MathErr() != KernelOk) return;
  // Each column j of Q is scaled by the square root of its eigenvalue Lambda[j].
  for (int i = 1; i <= Nvar; ++i)
    for (int j = 1; j <= Nvar; ++j) Rc[i][j] = Q[i][j] * std::sqrt(Lambda[j]);
}

// ---------------------------------------------------------------------------------------
// Scaling

void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z) {
  for (int i = Lb; i <= Ub; ++i) {
    const double* x = X[i];
    double* z = Z[i];
    // A zero scale gives 0 instead of a division, so a constant column becomes zeros.
    for (int j = 1; j <= Nvar; ++j) z[j] = S[j] == 0 ? 0.0 : (x[j] - M[j]) / S[j];
  }
}

namespace {

// M = 0 and S = 1 make the seven-argument ScaleVar map X onto this copy, as the eight-argument
// contract requires.
void CopyUnscaled(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
                  const TMatrix& Z) {
  for (int j = 1; j <= Nvar; ++j) {
    M[j] = 0.0;
    S[j] = 1.0;
  }
  for (int i = Lb; i <= Ub; ++i) std::copy(X[i] + 1, X[i] + Nvar + 1, Z[i] + 1);
}

// M := midpoint and S := half-width of each column's range (NaN takes part in neither).
void ColumnRange(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S) {
  // NaN fails both comparisons and is skipped. Example: a column holding 2, 5 and 10 ends with lo
  // 2 and hi 10.
  std::vector<double> lo(Nvar + 1, 1.7E308), hi(Nvar + 1, -1.7E308);
  for (int i = Lb; i <= Ub; ++i) {
    const double* x = X[i];
    for (int j = 1; j <= Nvar; ++j) {
      if (x[j] < lo[j]) lo[j] = x[j];
      if (x[j] > hi[j]) hi[j] = x[j];
    }
  }
  // Extended precision keeps the sum and the difference of huge values from overflowing.
  for (int j = 1; j <= Nvar; ++j) {
    // Continuing the example, M = 6 and S = 4, so the column maps onto -1..1.
    M[j] = static_cast<double>((static_cast<LongReal>(lo[j]) + hi[j]) * 0.5L);
    S[j] = static_cast<double>((static_cast<LongReal>(hi[j]) - lo[j]) * 0.5L);
  }
}

// Subtracts each column's mean from Z and moves it into M, so that M and S still reproduce Z.
void CenterColumns(int Lb, int Ub, int Nvar, const TVector& M, const TVector& S, const TMatrix& Z) {
  std::vector<double> t(Nvar + 1, 0.0);
  for (int i = Lb; i <= Ub; ++i) {
    const double* z = Z[i];
    for (int j = 1; j <= Nvar; ++j) t[j] += z[j];
  }
  const double n = Ub - Lb + 1;
  for (int j = 1; j <= Nvar; ++j) {
    t[j] = t[j] / n;
    // As z = (x - M) / S, z - t equals (x - (M + S * t)) / S. Example: M = 6, S = 4 and column
    // mean t = -0.25 give M = 5.
    M[j] = S[j] * t[j] + M[j];
  }
  for (int i = Lb; i <= Ub; ++i) {
    double* z = Z[i];
    for (int j = 1; j <= Nvar; ++j) z[j] = z[j] - t[j];
  }
}

} // namespace

void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z, int Mode) {
  switch (Mode) {
  case ScaleStandardize:
    ScaleVar(X, Lb, Ub, Nvar, M, S, Z);
    break;
  case ScaleCenter:
    // Centring forces unit scales but keeps the caller's M, which must already hold means;
    // Standardize takes both M and S as given.
    for (int j = 1; j <= Nvar; ++j) S[j] = 1.0;
    ScaleVar(X, Lb, Ub, Nvar, M, S, Z);
    break;
  case ScaleNormalize:
  case ScaleNormalizeCenter:
    // These modes overwrite the caller's M and S with the column ranges.
    ColumnRange(X, Lb, Ub, Nvar, M, S);
    ScaleVar(X, Lb, Ub, Nvar, M, S, Z);
    if (Mode == ScaleNormalizeCenter) CenterColumns(Lb, Ub, Nvar, M, S, Z);
    break;
  default:
    CopyUnscaled(X, Lb, Ub, Nvar, M, S, Z);
  }
}

void PrinFac(const TMatrix& Z, int Lb, int Ub, int Nvar, const TMatrix& Q, const TMatrix& F) {
  for (int i = Lb; i <= Ub; ++i) {
    const double* z = Z[i];
    double* f = F[i];
    // The row is cleared because it accumulates over k one row of Q at a time, in ascending k.
    std::fill(f + 1, f + Nvar + 1, 0.0);
    for (int k = 1; k <= Nvar; ++k) {
      const double* q = Q[k];
      for (int j = 1; j <= Nvar; ++j) f[j] += z[k] * q[j];
    }
  }
}
} // namespace pardel
