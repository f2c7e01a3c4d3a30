// Cholesky factorisation A = L·Lᵀ of a symmetric positive definite matrix and the solves
// with its factor. Bounds are not checked; L, X and Inv must already have the needed size.
#pragma once

#include "utypes.h"

namespace pardel {

// Reads only the diagonal and lower triangle of A (L may be A) and clears L's upper
// triangle row by row. Error code KernelOk, or KernelNotPositiveDefinite at the first pivot
// not above 0, leaving the columns before it factored and the rest of L as it was.
void Cholesky(const TMatrix& A, const TMatrix& L, int Lb, int Ub);

// Solve L·Lᵀ·x = b. B is left unchanged and may be X.
void SolvCh(const TMatrix& L, int Lb, int Ub, const TVector& B, const TVector& X);
// One solve per column n in Lb2..Ub2: b = B[·][n], x into X[·][n]; X may be B.
void SolvCh(const TMatrix& L, int Lb, int Ub, int Lb2, int Ub2, const TMatrix& B, const TMatrix& X);
// As the previous one, but x goes into row n of X (X[n][·]); X must not be B.
void SolvChT(const TMatrix& L, int Lb, int Ub, int Lb2, int Ub2, const TMatrix& B,
             const TMatrix& X);

// Overwrites L with its inverse and writes A⁻¹ = (L⁻¹)ᵀ·L⁻¹ into Inv.
void InvCh(const TMatrix& L, int Lb, int Ub, const TMatrix& Inv);

} // namespace pardel
