#include "ucholesk.h"

#include <cmath>

namespace pardel {

namespace {

// One right-hand side, its elements Bs apart at b, the solution's Xs apart at x.
void SolveOne(const TMatrix& L, int Lb, int Ub, const double* b, size_t Bs, double* x, size_t Xs) {
  for (int i = Lb; i <= Ub; ++i) {
    const double* li = L[i];
    double s = b[i * Bs];
    for (int j = i - 1; j >= Lb; --j) s = s - x[j * Xs] * li[j];
    x[i * Xs] = s / li[i];
  }
  for (int i = Ub; i >= Lb; --i) {
    double s = x[i * Xs];
    for (int j = i + 1; j <= Ub; ++j) s = s - x[j * Xs] * L[j][i];
    x[i * Xs] = s / L[i][i];
  }
}

} // namespace

void Cholesky(const TMatrix& A, const TMatrix& L, int Lb, int Ub) {
  for (int k = Lb; k <= Ub; ++k) {
    double* lk = L[k];
    double s = A[k][k];
    for (int j = Lb; j < k; ++j) s = s - lk[j] * lk[j];
    if (s <= 0) { // a NaN pivot goes on
      SetErrCode(KernelNotPositiveDefinite);
      return;
    }
    lk[k] = std::sqrt(s);
    for (int i = k + 1; i <= Ub; ++i) {
      double* li = L[i];
      double t = A[i][k];
      for (int j = Lb; j < k; ++j) t = t - li[j] * lk[j];
      li[k] = t / lk[k];
      lk[i] = 0;
    }
  }
  SetErrCode(KernelOk);
}

void SolvCh(const TMatrix& L, int Lb, int Ub, const TVector& B, const TVector& X) {
  SolveOne(L, Lb, Ub, B.Data(), 1, X.Data(), 1);
}

// All right-hand sides advance together, row by row, so the inner loops run along rows of
// B and X; each column still sees the subtractions of the single solve in the same order.
void SolvCh(const TMatrix& L, int Lb, int Ub, int Lb2, int Ub2, const TMatrix& B,
            const TMatrix& X) {
  for (int i = Lb; i <= Ub; ++i) {
    const double* li = L[i];
    const double* bi = B[i];
    double* xi = X[i];
    for (int n = Lb2; n <= Ub2; ++n) xi[n] = bi[n];
    for (int j = i - 1; j >= Lb; --j) {
      const double lij = li[j];
      const double* xj = X[j];
      for (int n = Lb2; n <= Ub2; ++n) xi[n] = xi[n] - xj[n] * lij;
    }
    for (int n = Lb2; n <= Ub2; ++n) xi[n] = xi[n] / li[i];
  }
  for (int i = Ub; i >= Lb; --i) {
    double* xi = X[i];
    for (int j = i + 1; j <= Ub; ++j) {
      const double lji = L[j][i];
      const double* xj = X[j];
      for (int n = Lb2; n <= Ub2; ++n) xi[n] = xi[n] - xj[n] * lji;
    }
    const double lii = L[i][i];
    for (int n = Lb2; n <= Ub2; ++n) xi[n] = xi[n] / lii;
  }
}

void SolvChT(const TMatrix& L, int Lb, int Ub, int Lb2, int Ub2, const TMatrix& B,
             const TMatrix& X) {
  const size_t stride = static_cast<size_t>(B.RowLength());
  for (int n = Lb2; n <= Ub2; ++n) SolveOne(L, Lb, Ub, &B[0][n], stride, X[n], 1);
}

void InvCh(const TMatrix& L, int Lb, int Ub, const TMatrix& Inv) {
  // L⁻¹ column by column: row j of the factor against column i of the inverse so far.
  for (int i = Lb; i <= Ub; ++i) {
    L[i][i] = 1 / L[i][i];
    for (int j = i + 1; j <= Ub; ++j) {
      const double* lj = L[j];
      double s = 0;
      for (int k = i; k < j; ++k) s = s + lj[k] * L[k][i];
      L[j][i] = -s / lj[j];
    }
  }
  for (int i = Lb; i <= Ub; ++i)
    for (int j = Lb; j <= i; ++j) {
      double s = 0;
      for (int k = i; k <= Ub; ++k) s = s + L[k][j] * L[k][i];
      Inv[i][j] = s;
      Inv[j][i] = s;
    }
}

} // namespace pardel
