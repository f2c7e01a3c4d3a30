/*
 * Runs the EM steps of the multinomial map over sparse count cells. Expectation builds each node's
 * descriptor distribution P from Phi and W, scales every node's column to sum 1, takes its
 * logarithms, groups the cells of S by row and fills R from them. Maximization regroups the cells
 * and updates W multiplicatively in blocks of traits, then rescales it and returns the mean
 * change. GroupCells fills mutable row-offset buffers shared by Expectation, Maximization and
 * LogLikelyhood, so each of them calls it first. Projection puts the rows to project into S before
 * its E-step.
 */
#include "UGTMMN.h"

#include "ugtmkernels.h"
#include "ugtmmnkernels.h"
#include "ulinalg.h"
#include "ulog.h"
#include "unumtext.h"
#include "uparallel.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

namespace pardel {

namespace {

bool AnyNaN(const TMatrix& X, int Rows, int Cols) {
  for (int i = 1; i <= Rows; ++i)
    for (int j = 1; j <= Cols; ++j)
      if (std::isnan(X[i][j])) return true;
  return false;
}

} // namespace

bool Equal(double a, double b, double eps) {
  return std::abs(a - b) < eps;
}

double MultinomialMapBytes(int K, int M, int D, int N) {
  // Each size counts one more for the index-0 slot of the arrays; K = M = D = N = 1 gives (4 + 8 +
  // 12 + 4) * 8 = 224 bytes.
  const double k = K + 1.0, m = M + 1.0, d = D + 1.0, n = N + 1.0;
  return (k * m + 2 * d * m + 3 * d * k + k * n) * sizeof(double);
}

std::unique_ptr<TGTMBase> TuGTMMN::Create() {
  return std::make_unique<TuGTMMN>();
}

void TuGTMMN::Init() {
  TGTMSparse::Init();
  NormalizeByLine(Phi, 1, K, 1, M);
  FitMatrix(P, D, K);
  FitMatrix(LogP, D, K);
}

void TuGTMMN::Init(int n) {
  N = n;
  Init();
}

void TuGTMMN::Init(int K, int M, double Width) {
  // Only 0 and negative widths take the default; a NaN width passes on unchanged to the sparse
  // Init.
  if (!(Width > 0) && !std::isnan(Width)) {
    if (M < 2)
      throw EGTMError("ERROR TuGTMMN.Init: the automatic RBF width needs at least two traits "
                      "(M = " +
                      std::to_string(M) + ").");
    // Equals sqrt(M - 1) / 2: M = 5 gives 4 / 4 = 1, sqrt 1, and 2 / 2 = 1.
    Width = 2 / (2 * std::sqrt(4.0 / (M - 1)));
    std::cout << "Default RBF width value: " << FloatToGeneral(Width, 15) << '\n';
  }
  TGTMSparse::Init(K, M, Width);
}

void TuGTMMN::Init(int K, int M, double Width, int) {
  Init(K, M, Width);
}

void TuGTMMN::ResetZ() {
  S.Clear();
}

void TuGTMMN::ReDimR(int a, int b) {
  DimR(b, a);
}

void TuGTMMN::GroupCells() const {
  // A counting sort: slot Row + 1 counts row Row's cells, and the prefix sums make RowStart_[n]
  // the first cell of row n and RowStart_[N + 1] the total. Rows 1, 1, 2 with N = 2 give counts 0,
  // 0, 2, 1 and starts 0, 0, 2, 3.
  RowStart_.assign(static_cast<size_t>(N) + 2, 0);
  for (const TRecMatrix& c : S) {
    // Checked before the count, since Row + 1 indexes RowStart_.
    if (c.Row < 1 || c.Row > N || c.Col < 1 || c.Col > D)
      throw EGTMError("ERROR TuGTMMN: the cell at row " + std::to_string(c.Row) +
                      " and descriptor " + std::to_string(c.Col) + " lies outside the " +
                      std::to_string(N) + " rows and " + std::to_string(D) +
                      " descriptors of the model.");
    ++RowStart_[c.Row + 1];
  }
  for (int n = 1; n <= N + 1; ++n) RowStart_[n] += RowStart_[n - 1];
  // Cursor_ advances while cells are placed, so RowStart_ keeps the starts, and a row's cells stay
  // in list order.
  Cursor_ = RowStart_;
  CellCol_.resize(S.Count());
  CellVal_.resize(S.Count());
  for (const TRecMatrix& c : S) {
    const int at = Cursor_[c.Row]++;
    CellCol_[at] = c.Col;
    CellVal_[at] = c.Value;
  }
}

void TuGTMMN::NodeDistributions() {
  // P = (Phi W^T)^T through the node-image kernel, then each node's column scaled to sum 1.
  gtmk::PackWeights(W, D, M, WT_);
  FitMatrix(PT_, K, D);
  ForBlocks(1, K, 16, [&](int k0, int k1) { gtmk::NodeImages(Phi, WT_, M, D, PT_, k0, k1); });
  // Eight descriptors at a time, so that a line of PT_ is read once.
  ForBlocks(1, D, 8, [&](int d0, int d1) {
    for (int k = 1; k <= K; ++k)
      for (int d = d0; d < d1; ++d) P[d][k] = PT_[k][d];
  });
  // After the kernel, P[d][k] holds unnormalised images; every node's column now sums to 1 over
  // the D descriptors.
  NormalizeByColumn(P, 1, D, 1, K);
  ForBlocks(1, D, 16, [&](int d0, int d1) { mnk::LogRows(P, LogP, K, d0, d1); });
}

void TuGTMMN::Expectation() {
  NodeDistributions();
  GroupCells();
  const mnk::TRowCells cells{RowStart_.data(), CellCol_.data(), CellVal_.data()};
  ForBlocks(1, N, 8, [&](int n0, int n1) { mnk::ResponsibilityBlock(cells, LogP, K, R, n0, n1); });
}

double TuGTMMN::Maximization() {
  GroupCells(); // refuses cells outside the model's matrices
  FitMatrix(Wn_, D, M);
  for (int d = 1; d <= D; ++d) std::fill(Wn_[d] + 1, Wn_[d] + 1 + M, 0.0);
  const bool skipZeros = AllFinite(Phi, K, 1, M) && !AnyNaN(P, D, K);
  ForBlocks(1, M, 8, [&](int m0, int m1) {
    mnk::SweepCells(mnk::TSweep{S, Phi, R, P, W, Wn_, K, m0, m1, skipZeros});
  });
  NormalizeByColumn(Wn_, 1, D, 1, M);
  double delta = 0;
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) {
      delta += std::abs(W[d][m] - Wn_[d][m]);
      W[d][m] = Wn_[d][m];
    }
  // Mean absolute change over all D * M weights.
  return delta / (D * M);
}

double TuGTMMN::LogLikelyhood() const {
  GroupCells();
  const mnk::TRowCells cells{RowStart_.data(), CellCol_.data(), CellVal_.data()};
  // The terms are computed in parallel a chunk of rows at a time and summed in row order.
  constexpr int Chunk = 256;
  // Reused across calls on the same thread; rows c0 + b of a chunk write K terms at offset b * K,
  // so the workers fill disjoint slices.
  thread_local std::vector<double> buffer; // of the calling thread; the workers fill it
  buffer.resize(static_cast<size_t>(Chunk) * K);
  double* terms = buffer.data();
  double s = 0;
  for (int c0 = 1; c0 <= N; c0 += Chunk) {
    // c1 is exclusive and the last chunk is shorter: N = 300 gives rows 1..256, then 257..300.
    const int c1 = std::min(N + 1, c0 + Chunk);
    ParallelFor(c1 - c0, [&](int b, int e) {
      mnk::LikelihoodTerms(cells, LogP, K, c0 + b, c0 + e, terms + static_cast<size_t>(b) * K);
    });
    const size_t count = static_cast<size_t>(c1 - c0) * K;
    // The sum runs in row order after each chunk, so it does not depend on how ParallelFor splits
    // the rows.
    for (size_t i = 0; i < count; ++i) s += terms[i];
  }
  return GTMLog(s) / (N * K);
}

void TuGTMMN::Project() {
  TGTMSparse::Project();
}

void TuGTMMN::Project(const TSMatrix& Rows) {
  Project(Rows, Rows.MaxRow);
}

void TuGTMMN::Project(const TSMatrix& Rows, int n) {
  // When Rows is S itself, clearing S first would empty the source of the copy.
  if (&Rows != &S) {
    S.Clear();
    for (const TRecMatrix& c : Rows) S.AddElement(c.Row, c.Col, c.Value);
  }
  // N comes from n, not from the cells, so trailing rows without a cell are projected too.
  N = n;
  DimR();
  Expectation();
  Project();
}

} // namespace pardel
