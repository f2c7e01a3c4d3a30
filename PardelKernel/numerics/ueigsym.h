// Eigenvalues and eigenvectors of a symmetric positive semi-definite matrix, obtained from
// its singular value decomposition.
#pragma once

#include "utypes.h"

namespace pardel {

// Lambda[Lb..Ub] receives the eigenvalues in decreasing order and the columns of V the
// eigenvectors, each with a non-negative first component; A is overwritten. Error code
// as SV_Decomp; on failure the routine ends right after the decomposition. A matrix with
// negative eigenvalues gives their absolute values.
void EigenSym(const TMatrix& A, int Lb, int Ub, const TVector& Lambda, const TMatrix& V);

} // namespace pardel
