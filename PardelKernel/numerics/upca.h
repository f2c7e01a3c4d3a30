// Column statistics, pre-processing of data matrices and principal components of a
// correlation matrix.
//
// Rows Lb..Ub of a data matrix are the items, columns 1..Nvar the variables. Results go
// into arrays the caller sized.
#pragma once

#include "utypes.h"

namespace pardel {

// Pre-processing modes of the eight-argument ScaleVar; any other value acts as ScaleNone.
enum : int {
  ScaleNone = 0,
  ScaleStandardize = 1,
  ScaleCenter = 2,
  ScaleNormalize = 3,
  ScaleNormalizeCenter = 4,
};

// M[j] := column mean over rows Lb..Ub, summed in extended precision.
void VecMean(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M);
// S[j] := sample standard deviation (divisor n - 1) around the given means M.
void VecSD(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S);
// V := variance-covariance matrix (divisor n) around the given means M.
void MatVarCov(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TMatrix& V);
// R := correlation matrix of the variance-covariance matrix V (0 where a variance is not > 0).
void MatCorrel(const TMatrix& V, int Nvar, const TMatrix& R);
// Eigenvalues Lambda and eigenvectors Q of R (overwritten), Rc[i][j] := Q[i][j]·√Lambda[j].
void PCA(const TMatrix& R, int Nvar, const TVector& Lambda, const TMatrix& Q, const TMatrix& Rc);

// Z[i][j] := (X[i][j] - M[j]) / S[j], or 0 where S[j] is exactly 0.
void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z);
// Transforms X into Z by Mode and leaves in M and S the means and scales that reproduce it
// with the seven-argument form.
void ScaleVar(const TMatrix& X, int Lb, int Ub, int Nvar, const TVector& M, const TVector& S,
              const TMatrix& Z, int Mode);

// F[i][j] := Σ over k of Z[i][k]·Q[k][j], for rows Lb..Ub and columns 1..Nvar.
void PrinFac(const TMatrix& Z, int Lb, int Ub, int Nvar, const TMatrix& Q, const TMatrix& F);

} // namespace pardel
