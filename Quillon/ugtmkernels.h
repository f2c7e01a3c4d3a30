// The loops of one classic EM iteration, vectorised across independent outputs (nodes, data
// rows, descriptors) and built for AVX-512, AVX2 and plain x86-64. Each routine fills a range
// of outputs, so callers split ranges over threads; every sum keeps the order of its formula
// (no reassociation, no fused multiply-add but a subtraction written as one by 1, which rounds
// as the subtraction does), so any split and any machine give the same bits.
// Rows and nodes are numbered from 1 as in the model's matrices.
#pragma once

#include "utypes.h"

#include <cstddef>
#include <new>
#include <vector>

namespace pardel::gtmk {

// Nodes are handled eight at a time: packed node images come in groups of eight.
constexpr int Lanes = 8;
inline int Padded(int n) {
  return (n + Lanes - 1) / Lanes * Lanes;
}

// Terms of the E-step and of the log-likelihood whose exponent lies below this are 0; the
// incremental E-step passes a narrower cut-off of its own.
constexpr double Cutoff = -103.2109;

// Scratch whose rows start on cache lines, so that vector loads never straddle two.
template <class T> struct TAlignedAllocator {
  using value_type = T;
  TAlignedAllocator() = default;
  template <class U> TAlignedAllocator(const TAlignedAllocator<U>&) {}
  T* allocate(size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64)));
  }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
  bool operator==(const TAlignedAllocator&) const { return true; }
};
using TAlignedVector = std::vector<double, TAlignedAllocator<double>>;

// The node images packed for the distance loop: for each group g of eight nodes, D vectors
// of eight values, Packed[(g * D + d - 1) * 8 + l] = MatY[8g + l + 1][d] (zero past K).
void PackNodeImages(const TMatrix& MatY, int K, int D, TAlignedVector& Packed);

// Dist2[n][k] = sum over d of (MatY[k][d] - Z[n][d])^2 for rows n0 <= n < n1, every node.
void Dist2Rows(const TMatrix& Z, const TAlignedVector& Packed, int D, int K, const TMatrix& Dist2,
               int n0, int n1);

// The E-step of rows n0 <= n < n1: R[k][n] from the scaled distances, terms below Cut
// set to 0, each column normalised to sum 1 (a zero sum gives zeros).
void ResponsibilityRows(const TMatrix& Dist2, double beta, double Cut, int K, const TMatrix& R,
                        int n0, int n1);

// LLn[n] for rows n0 <= n < n1; Base = 0.5 * (D * ln(beta / 2pi)) - ln(K).
void LogLikelihoodRows(const TMatrix& Dist2, double beta, int K, double Base, const TVector& LLn,
                       int n0, int n1);

// G[k] = sum over n of R[k][n] and B[k][d] = sum over n of Z[n][d] * R[k][n], for nodes
// k0 <= k < k1, rows 1..N in ascending order.
void WeightedSums(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B,
                  const TVector& G, int k0, int k1);

// The incremental M-step's sums for nodes k0 <= k < k1 over rows First..Last, ROld[k][n - First]
// holding the responsibilities before the increment's E-step: G[k] += R[k][n] - ROld[k][n - First]
// row after row, and B[k][d] += the sum over the rows, in order, of that change times Z[n][d].
void IncrementSums(const TMatrix& R, const TMatrix& ROld, const TMatrix& Z, int First, int Last,
                   int D, const TMatrix& B, const TVector& G, int k0, int k1);

// The sum over n = 1..N and k = 1..K (n outer) of Dist2[n][k] * R[k][n], one accumulator.
double WeightedDistanceSum(const TMatrix& Dist2, const TMatrix& R, int N, int K);

// A[i][j] = sum over k of Phi[k][j] * Phi[k][i] * G[k], rows i0 <= i < i1, columns 1..M.
void NormalRows(const TMatrix& Phi, const TVector& G, int K, int M, const TMatrix& A, int i0,
                int i1);

// Rhs[m] = sum over k of B[k][d] * Phi[k][m], m = 1..M.
void RightHandSide(const TMatrix& B, const TMatrix& Phi, int K, int M, int d, const TVector& Rhs);

// The weights transposed for the node images: WT[(m - 1) * Padded(D) + d - 1] = W[d][m],
// zero-padded.
void PackWeights(const TMatrix& W, int D, int M, TAlignedVector& WT);

// Y[k][d] = sum over m of Phi[k][m] * W[d][m] for nodes k0 <= k < k1, WT packed from W.
void NodeImages(const TMatrix& Phi, const TAlignedVector& WT, int M, int D, const TMatrix& Y,
                int k0, int k1);

} // namespace pardel::gtmk
