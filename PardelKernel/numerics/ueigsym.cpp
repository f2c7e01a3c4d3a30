/*
 * Turns a singular value decomposition of a square matrix into an ordered eigen-decomposition:
 * EigenSym decomposes, sorts the values with their columns of V, then fixes each column's sign.
 */
#include "ueigsym.h"

#include "uminmax.h"
#include "usvd.h"

namespace pardel {

namespace {

void SwapColumns(const TMatrix& V, int Lb, int Ub, int i, int k) {
  for (int r = Lb; r <= Ub; ++r) FSwap(V[r][i], V[r][k]);
}

// Selection sort, decreasing; among equal values the first stays first.
void SortDecreasing(const TVector& Lambda, const TMatrix& V, int Lb, int Ub) {
  for (int i = Lb; i < Ub; ++i) {
    int k = i;
    for (int j = i + 1; j <= Ub; ++j)
      if (Lambda[j] > Lambda[k]) k = j;
    FSwap(Lambda[i], Lambda[k]);
    SwapColumns(V, Lb, Ub, i, k);
  }
}

} // namespace

void EigenSym(const TMatrix& A, int Lb, int Ub, const TVector& Lambda, const TMatrix& V) {
  SV_Decomp(A, Lb, Ub, Ub, Lambda, V);
  if (MathErr() != KernelOk) return;
  SortDecreasing(Lambda, V, Lb, Ub);
  // Flipping each column whose first component is negative fixes an eigenvector's free sign; a
  // first component of exactly 0 keeps the sign the decomposition gave.
  for (int j = Lb; j <= Ub; ++j)
    if (V[Lb][j] < 0.0)
      for (int r = Lb; r <= Ub; ++r) V[r][j] = -V[r][j];
}

} // namespace pardel
