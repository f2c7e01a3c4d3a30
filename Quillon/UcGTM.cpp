/*
 * Trains and applies a GTM map by expectation-maximisation on dense rows. The sizing methods
 * allocate the arrays, and the E-step turns the squared distances Dist2 and beta into
 * responsibilities R. The M-step sums R into G and B, solves the regularised normal equations by
 * Cholesky for W, then rebuilds the node images MatY, Dist2 and beta. Dist2 must be current with
 * MatY before each E-step. The kernels run in blocks through ForBlocks, and packed copies WT_ and
 * YT_ are rebuilt before each parallel pass.
 */
#include "UcGTM.h"

#include "ucholesk.h"
#include "ugtmkernels.h"
#include "ulog.h"
#include "uparallel.h"

#include <algorithm>
#include <cmath>

namespace pardel {

double ClassicMapBytes(int K, int M, int D, int N, bool Training) {
  // Each dimension is counted plus one, and the arithmetic is in double to avoid int overflow.
  // With K=3 and M=D=N=1, the cells come to 8+8+12+16+16+8 = 68, which is 544 bytes with 8-byte
  // doubles, and training adds 20 cells.
  const double k = K + 1.0, m = M + 1.0, d = D + 1.0, n = N + 1.0;
  double cells = k * m + 2 * m * m + 3 * d * m + 2 * k * d + 2 * n * k + 2 * n * d;
  if (Training) cells += 2 * k * m + m * m;
  return cells * sizeof(double);
}

std::unique_ptr<TGTMBase> TcGTM::Create() {
  return std::make_unique<TcGTM>();
}

void TcGTM::UpdateMatY() {
  // Every block reads WT_, so it is packed once before the blocks start.
  gtmk::PackWeights(W, D, M, WT_);
  ForBlocks(1, K, 16, [&](int k0, int k1) { gtmk::NodeImages(Phi, WT_, M, D, MatY, k0, k1); });
}

void TcGTM::CompDist2() {
  CompDist2Rows(1, N);
}

void TcGTM::CompDist2Rows(int First, int Last) {
  // YT_ is packed from MatY at call time, so UpdateMatY must come first for the distances to
  // reflect the new weights.
  gtmk::PackNodeImages(MatY, K, D, YT_);
  ForBlocks(First, Last, 16, [&](int n0, int n1) { gtmk::Dist2Rows(Z, YT_, D, K, Dist2, n0, n1); });
}

void TcGTM::LoadZ(const TMatrix& X) {
  // Copies columns 1..D of each row; X must hold at least N rows of D columns.
  for (int n = 1; n <= N; ++n) std::copy(X[n] + 1, X[n] + 1 + D, Z[n] + 1);
}

void TcGTM::Init() {
  TGTMFull::Init();
  SizeArrays();
}

void TcGTM::SizeArrays() {
  // Z and R are not sized here; Init(n) and InitB size Z for their rows.
  FitMatrix(MatY, K, D);
  FitVector(Rhs, M);
  FitVector(Sol, M);
  FitMatrix(B, K, D);
  FitMatrix(Dist2, N, K);
  FitVector(G, K);
  FitMatrix(A, M, M);
  FitMatrix(L, M, M);
  FitVector(LLn, N);
  FitMatrix(RhsRows_, D, M);
  FitMatrix(SolRows_, D, M);
}

void TcGTM::Init(int n) {
  // N is set first because Init() sizes Dist2 and LLn by N.
  N = n;
  Init();
  FitMatrix(Z, N, D);
}

void TcGTM::Init(int K, int M, double sigma) {
  TGTMFull::Init(K, M, sigma);
  SizeArrays();
  UpdateMatY();
  CompDist2();
}

void TcGTM::Init1(int K, int M, double sigma, double alpha) {
  Init(K, M, sigma);
  // -1 is the sentinel for the default alpha.
  this->alpha = alpha == -1.0 ? 1.0 : alpha;
}

void TcGTM::InitB(const TMatrix& X, int n) {
  N = n;
  // Only the arrays that depend on N are resized, and Dist2 before CompDist2 fills it.
  FitMatrix(Z, N, D);
  FitMatrix(Dist2, N, K);
  FitMatrix(R, K, N);
  FitVector(LLn, N); // the block's log-likelihoods need room for its rows
  LoadZ(X);
  CompDist2();
}

void TcGTM::Expectation() {
  ExpectationRows(1, N, gtmk::Cutoff);
}

void TcGTM::ExpectationRows(int First, int Last, double Cut) {
  ForBlocks(First, Last, gtmk::Lanes,
            [&](int n0, int n1) { gtmk::ResponsibilityRows(Dist2, beta, Cut, K, R, n0, n1); });
}

void TcGTM::Maximization() {
  ForBlocks(1, K, 4, [&](int k0, int k1) { gtmk::WeightedSums(R, Z, N, D, B, G, k0, k1); });
  SolveWeights();
  UpdateMatY();
  CompDist2();
  // The new distances are weighted by the R of the E-step: N=100, D=2 and a sum of 50 give beta 4.
  beta = static_cast<double>(N * D) / gtmk::WeightedDistanceSum(Dist2, R, N, K);
  ++nIter;
}

void TcGTM::SolveWeights() {
  ForBlocks(1, M, 1, [&](int i0, int i1) { gtmk::NormalRows(Phi, G, K, M, A, i0, i1); });
  // With alpha 1 and beta 4, each diagonal element grows by 0.25.
  for (int i = 1; i <= M; ++i) A[i][i] += alpha / beta;
  Cholesky(A, L, 1, M);
  // Checked before any solve, so W keeps its old values when factoring fails.
  if (MathErr() == KernelNotPositiveDefinite)
    throw EGTMError("ERROR Maximization: the regularised normal matrix is not positive "
                    "definite (Cholesky factorisation failed); training stopped.");
  // One solve per descriptor, each in its own rows of the scratch; Rhs and Sol keep the last.
  ForBlocks(1, D, 1, [&](int d0, int d1) {
    for (int d = d0; d < d1; ++d) {
      // Each descriptor has its own scratch rows, so parallel blocks never share a right-hand
      // side.
      const TVector rhs = RhsRows_.Row(d), sol = SolRows_.Row(d);
      gtmk::RightHandSide(B, Phi, K, M, d, rhs);
      SolvCh(L, 1, M, rhs, sol);
      for (int m = 1; m <= M; ++m) W[d][m] = sol[m];
    }
  });
  // M+1 values, index 0 included, are copied from row D.
  std::copy(RhsRows_[D], RhsRows_[D] + M + 1, Rhs.Data());
  std::copy(SolRows_[D], SolRows_[D] + M + 1, Sol.Data());
}

double TcGTM::LogLikelyhood() {
  return LogLikelihoodRows(1, N);
}

double TcGTM::LogLikelihoodRows(int First, int Last) {
  // Computed once and passed to every block.
  const double base = 0.5 * (D * GTMLog(beta / 6.28318530718)) - GTMLog(K);
  ForBlocks(First, Last, gtmk::Lanes,
            [&](int n0, int n1) { gtmk::LogLikelihoodRows(Dist2, beta, K, base, LLn, n0, n1); });
  double sum = 0;
  // Summed in order after the blocks finish, so the result does not depend on how rows were split.
  for (int n = First; n <= Last; ++n) sum += LLn[n];
  return sum / (Last - First + 1);
}

void TcGTM::Project(const TMatrix& Rows, int n) {
  // Arrays are re-dimensioned only when the row count changes.
  if (n != N) {
    N = n;
    for (TMatrix* m : {&Z, &Dist2, &R}) DimMatrix(*m, -1, -1);
    DimVector(LLn, -1);
    DimMatrix(Z, N, D);
    DimMatrix(Dist2, N, K);
    DimMatrix(R, K, N);
    DimVector(LLn, N);
  }
  LoadZ(Rows);
  // The E-step needs Dist2 of the new rows, which needs node images, hence this order.
  UpdateMatY();
  CompDist2();
  Expectation();
  TGTMBase::Project();
}

} // namespace pardel
