// The loops of one classic EM iteration, vectorised across independent outputs (nodes, data
// rows, descriptors) and built for AVX-512, AVX2 and plain x86-64. Each routine fills a range
// of outputs, so callers split ranges over threads; every sum keeps the order of its formula
// (no reassociation, no fused multiply-add), so any split and any machine give the same bits.
// Rows and nodes are numbered from 1 as in the model's matrices.
#pragma once

#include "utypes.h"

#include <cstddef>

namespace pardel::gtmk {

// Nodes are handled eight at a time; node-major scratch rows are padded to this multiple.
constexpr int Lanes = 8;
inline int Padded(int n) {
  return (n + Lanes - 1) / Lanes * Lanes;
}

// Dist2[n][k] = sum over d of (Y[k][d] - Z[n][d])^2 for rows n0 <= n < n1, every node;
// YT holds the node images transposed, YT[d * Kp + k - 1] = MatY[k][d + 1], zero-padded.
void Dist2Rows(const TMatrix& Z, const double* YT, int Kp, int D, int K, const TMatrix& Dist2,
               int n0, int n1);

// The E-step of rows n0 <= n < n1: R[k][n] from the scaled distances, cut off below
// -103.2109, each column normalised to sum 1 (a zero sum gives zeros).
void ResponsibilityRows(const TMatrix& Dist2, double beta, int K, const TMatrix& R, int n0, int n1);

// LLn[n] for rows n0 <= n < n1; Base = 0.5 * (D * ln(beta / 2pi)) - ln(K).
void LogLikelihoodRows(const TMatrix& Dist2, double beta, int K, double Base, const TVector& LLn,
                       int n0, int n1);

// G[k] = sum over n of R[k][n] and B[k][d] = sum over n of Z[n][d] * R[k][n], for nodes
// k0 <= k < k1, rows 1..N in ascending order.
void WeightedSums(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B,
                  const TVector& G, int k0, int k1);

// A[i][j] = sum over k of Phi[k][j] * Phi[k][i] * G[k], rows i0 <= i < i1, columns 1..M.
void NormalRows(const TMatrix& Phi, const TVector& G, int K, int M, const TMatrix& A, int i0,
                int i1);

// Rhs[m] = sum over k of B[k][d] * Phi[k][m], m = 1..M.
void RightHandSide(const TMatrix& B, const TMatrix& Phi, int K, int M, int d, const TVector& Rhs);

// MatY[k][d] = sum over m of Phi[k][m] * W[d][m] for nodes k0 <= k < k1; WT holds the
// weights transposed, WT[(m - 1) * Dp + d - 1] = W[d][m], zero-padded.
void NodeImages(const TMatrix& Phi, const double* WT, int Dp, int M, int D, const TMatrix& MatY,
                int k0, int k1);

} // namespace pardel::gtmk
