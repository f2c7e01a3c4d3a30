#include "UGTMMN.h"

#include "uexp.h"
#include "ugtmkernels.h"
#include "ulinalg.h"
#include "ulog.h"
#include "unumtext.h"
#include "uparallel.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

// The loops below vectorise across independent outputs (nodes, traits) and keep the order
// of every sum, so the machine's vector width and the thread count do not change a bit.
#define PARDEL_MN_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))

namespace pardel {

namespace {

// The cells of S grouped by row: row n owns positions Start[n]..Start[n + 1] - 1.
struct TRowCells {
  const int* Start;
  const int32_t* Col;
  const double* Val;
};

// T[k - 1] = sum over the cells (n, d, x) of the row, in list order, of x * LogP[d][k].
inline __attribute__((always_inline)) void RowSums(const TRowCells& C, int n, const TMatrix& LogP,
                                                   int K, double* __restrict T) {
  std::fill(T, T + K, 0.0);
  for (int c = C.Start[n]; c < C.Start[n + 1]; ++c) {
    const double x = C.Val[c];
    const double* __restrict lp = LogP[C.Col[c]] + 1;
    for (int k = 0; k < K; ++k) T[k] += x * lp[k];
  }
}

// Responsibilities of rows n0 <= n < n1, eight rows at a time so that R is written along
// its rows: exp(T - max T) over the nodes, scaled to sum 1.
PARDEL_MN_CLONES void ResponsibilityBlock(const TRowCells& C, const TMatrix& LogP, int K,
                                          const TMatrix& R, int n0, int n1) {
  constexpr int Rows = 8;
  thread_local std::vector<double> buf;
  buf.resize(static_cast<size_t>(K) * Rows);
  for (int n = n0; n < n1; n += Rows) {
    const int nr = std::min(Rows, n1 - n);
    for (int j = 0; j < nr; ++j) {
      double* t = buf.data() + static_cast<size_t>(j) * K;
      RowSums(C, n + j, LogP, K, t);
      double mx = t[0];
      for (int k = 0; k < K; ++k)
        if (t[k] > mx) mx = t[k];
      double s = 0;
      for (int k = 0; k < K; ++k) {
        t[k] = GTMExp(t[k] - mx);
        s += t[k];
      }
      for (int k = 0; k < K; ++k) t[k] = s == 0 ? 0.0 : t[k] / s;
    }
    for (int k = 0; k < K; ++k) {
      double* r = R[k + 1] + n;
      for (int j = 0; j < nr; ++j) r[j] = buf[static_cast<size_t>(j) * K + k];
    }
  }
}

// exp(T[n][k]) for rows n0 <= n < n1 into Out, row after row.
PARDEL_MN_CLONES void LikelihoodTerms(const TRowCells& C, const TMatrix& LogP, int K, int n0,
                                      int n1, double* Out) {
  for (int n = n0; n < n1; ++n) {
    double* t = Out + static_cast<size_t>(n - n0) * K;
    RowSums(C, n, LogP, K, t);
    for (int k = 0; k < K; ++k) t[k] = GTMExp(t[k]);
  }
}

// What the M-step sweep over the cells reads and writes, for the traits m0 <= m < m1.
struct TSweep {
  const TSMatrix& S;
  const TMatrix &Phi, &R, &P, &W, &Wn;
  int K, m0, m1;
  bool SkipZeros; // a node with responsibility exactly 0 adds exactly 0: leave it out
};

// The nodes of row n that take part, with Q[a][i] = Phi[k][m0 + i] * R[k][n] for the a-th.
inline int RowProducts(const TSweep& s, int n, double* __restrict Q, int* Active) {
  const int w = s.m1 - s.m0;
  int a = 0;
  for (int k = 1; k <= s.K; ++k) {
    const double r = s.R[k][n];
    if (s.SkipZeros && r == 0) continue;
    const double* phi = s.Phi[k] + s.m0;
    double* q = Q + static_cast<size_t>(a) * w;
    for (int i = 0; i < w; ++i) q[i] = phi[i] * r;
    Active[a++] = k;
  }
  return a;
}

// For every cell (n, d, x) in list order: Wn[d][m] += (s_m * x) * W[d][m], with s_m the sum
// over the nodes k with P[d][k] <> 0 of Phi[k][m] * R[k][n] / P[d][k].
PARDEL_MN_CLONES void SweepCells(const TSweep& s) {
  const int w = s.m1 - s.m0;
  thread_local std::vector<double> Q, acc;
  thread_local std::vector<int> active;
  Q.resize(static_cast<size_t>(s.K) * w);
  acc.resize(w);
  active.resize(s.K);
  int row = 0, na = 0;
  for (const TRecMatrix& c : s.S) {
    if (c.Row != row) {
      row = c.Row;
      na = RowProducts(s, row, Q.data(), active.data());
    }
    const double* pd = s.P[c.Col];
    double* __restrict sum = acc.data();
    std::fill(sum, sum + w, 0.0);
    for (int a = 0; a < na; ++a) {
      const double p = pd[active[a]];
      if (p == 0) continue;
      const double* __restrict q = Q.data() + static_cast<size_t>(a) * w;
      for (int i = 0; i < w; ++i) sum[i] += q[i] / p;
    }
    double* __restrict wn = s.Wn[c.Col] + s.m0;
    const double* wd = s.W[c.Col] + s.m0;
    for (int i = 0; i < w; ++i) wn[i] += (sum[i] * c.Value) * wd[i];
  }
}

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
  if (!(Width > 0) && !std::isnan(Width)) {
    if (M < 2)
      throw EGTMError("ERROR TuGTMMN.Init: the automatic RBF width needs at least two traits "
                      "(M = " +
                      std::to_string(M) + ").");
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
  RowStart_.assign(static_cast<size_t>(N) + 2, 0);
  for (const TRecMatrix& c : S) {
    if (c.Row < 1 || c.Row > N || c.Col < 1 || c.Col > D)
      throw EGTMError("ERROR TuGTMMN: the cell at row " + std::to_string(c.Row) +
                      " and descriptor " + std::to_string(c.Col) + " lies outside the " +
                      std::to_string(N) + " rows and " + std::to_string(D) +
                      " descriptors of the model.");
    ++RowStart_[c.Row + 1];
  }
  for (int n = 1; n <= N + 1; ++n) RowStart_[n] += RowStart_[n - 1];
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
  for (int d = 1; d <= D; ++d)
    for (int k = 1; k <= K; ++k) P[d][k] = PT_[k][d];
  NormalizeByColumn(P, 1, D, 1, K);
  ForBlocks(1, D, 16, [&](int d0, int d1) {
    for (int d = d0; d < d1; ++d)
      for (int k = 1; k <= K; ++k) LogP[d][k] = P[d][k] == 0 ? 0.0 : GTMLog(P[d][k]);
  });
}

void TuGTMMN::Expectation() {
  NodeDistributions();
  GroupCells();
  const TRowCells cells{RowStart_.data(), CellCol_.data(), CellVal_.data()};
  ForBlocks(1, N, 8, [&](int n0, int n1) { ResponsibilityBlock(cells, LogP, K, R, n0, n1); });
}

double TuGTMMN::Maximization() {
  GroupCells(); // refuses cells outside the model's matrices
  FitMatrix(Wn_, D, M);
  for (int d = 1; d <= D; ++d) std::fill(Wn_[d] + 1, Wn_[d] + 1 + M, 0.0);
  const bool skipZeros = AllFinite(Phi, K, 1, M) && !AnyNaN(P, D, K);
  ForBlocks(1, M, 8, [&](int m0, int m1) {
    SweepCells(TSweep{S, Phi, R, P, W, Wn_, K, m0, m1, skipZeros});
  });
  NormalizeByColumn(Wn_, 1, D, 1, M);
  double delta = 0;
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) {
      delta += std::abs(W[d][m] - Wn_[d][m]);
      W[d][m] = Wn_[d][m];
    }
  return delta / (D * M);
}

double TuGTMMN::LogLikelyhood() const {
  GroupCells();
  const TRowCells cells{RowStart_.data(), CellCol_.data(), CellVal_.data()};
  // The terms are computed in parallel a chunk of rows at a time and summed in row order.
  constexpr int Chunk = 256;
  thread_local std::vector<double> buffer; // of the calling thread; the workers fill it
  buffer.resize(static_cast<size_t>(Chunk) * K);
  double* terms = buffer.data();
  double s = 0;
  for (int c0 = 1; c0 <= N; c0 += Chunk) {
    const int c1 = std::min(N + 1, c0 + Chunk);
    ParallelFor(c1 - c0, [&](int b, int e) {
      LikelihoodTerms(cells, LogP, K, c0 + b, c0 + e, terms + static_cast<size_t>(b) * K);
    });
    const size_t count = static_cast<size_t>(c1 - c0) * K;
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
  if (&Rows != &S) {
    S.Clear();
    for (const TRecMatrix& c : Rows) S.AddElement(c.Row, c.Col, c.Value);
  }
  N = n;
  DimR();
  Expectation();
  Project();
}

} // namespace pardel
