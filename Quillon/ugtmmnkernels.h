// The multinomial model's loops, vectorised across independent outputs (nodes, traits) and
// built for AVX-512, AVX2 and plain x86-64. Each routine fills a range of outputs, so callers
// split ranges over threads; every sum keeps the order of its formula, so any split and any
// machine give the same bits. Rows, descriptors and nodes are numbered from 1.
#pragma once

#include "ULinAlgSparse.h"
#include "utypes.h"

#include <cstdint>

namespace pardel::mnk {

// The cells of S grouped by row: row n owns positions Start[n]..Start[n + 1] - 1.
struct TRowCells {
  const int* Start;
  const int32_t* Col;
  const double* Val;
};

// What the M-step sweep over the cells reads and writes, for the traits m0 <= m < m1.
struct TSweep {
  const TSMatrix& S;
  const TMatrix &Phi, &R, &P, &W, &Wn;
  int K, m0, m1;
  bool SkipZeros; // a node with responsibility exactly 0 adds exactly 0: leave it out
};

// R[k][n] for rows n0 <= n < n1: the row's sums T[k] over its cells (d, x) of x * LogP[d][k],
// then exp(T - max T) over the nodes, scaled to sum 1 (zeros where that sum is 0).
void ResponsibilityBlock(const TRowCells& C, const TMatrix& LogP, int K, const TMatrix& R, int n0,
                         int n1);

// exp(T[k]) of rows n0 <= n < n1 and every node, T as above, into Out row after row.
void LikelihoodTerms(const TRowCells& C, const TMatrix& LogP, int K, int n0, int n1, double* Out);

// For every cell (n, d, x) in list order, Wn[d][m] += (s_m * x) * W[d][m] for the traits of
// the sweep, s_m being the sum over the nodes k with P[d][k] <> 0 of Phi[k][m] * R[k][n] /
// P[d][k], in node order.
void SweepCells(const TSweep& s);

// LogP[d] = ln P[d] (0 where P is exactly 0) for the descriptors d0 <= d < d1.
void LogRows(const TMatrix& P, const TMatrix& LogP, int K, int d0, int d1);

} // namespace pardel::mnk
