// Singular value decomposition A = U * diag(S) * V^T of a matrix with at least as many
// rows as columns, and what is built on it: zeroing of small singular values, the
// pseudo-inverse, the least-squares solve and the rebuilt approximation.
//
// Arrays are handles: the routines read and write the caller's elements, which the caller
// has sized. Rows run Lb..Ub1 and columns Lb..Ub2; index 0 is not touched when Lb is 1.
#pragma once

#include "utypes.h"

#include <cstdint>

namespace pardel {

// Golub-Reinsch: A is replaced by U (orthonormal columns), S[Lb..Ub2] receives the
// singular values (each >= 0, unsorted: S[j] belongs to column j of U and of V) and
// V[Lb..Ub2][Lb..Ub2] the orthogonal V. Error code: KernelOk; KernelBadDimension when
// Ub2 > Ub1 (nothing changed); KernelNonConvergence when a value needs more than 30 QR
// sweeps (the arrays are then left partly transformed).
void SV_Decomp(const TMatrix& A, int Lb, int Ub1, int Ub2, const TVector& S, const TMatrix& V);

// Sets every S[i] below Tol * max(S) to 0; returns how many values were kept (NaN stays).
int32_t SV_SetZero(const TVector& S, int Lb, int Ub, double Tol);

// B[Lb..Ub2][Lb..Ub1] := V * diag(1/S) * U^T, skipping every S[k] equal to 0.
void InvSVD(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
            const TMatrix& B);

// X[Lb..Ub2] := V * diag(1/S) * U^T * B, skipping every S[k] not greater than 0: the
// least-squares solution of A x = B for the vector B[Lb..Ub1].
void SV_Solve(const TMatrix& U, const TVector& S, const TMatrix& V, const TVector& B, int Lb,
              int Ub1, int Ub2, const TVector& X);

// A[i][j] := sum over k with S[k] > 0 of S[k] * U[i][k] * V[j][k], rows Lb..Ub1 and
// columns Lb..Ub2.
void SV_Approx(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
               const TMatrix& A);

} // namespace pardel
