/*
 * Google Benchmark timings of the linear algebra behind the model: normalising a 1600 x 32767
 * matrix by column, factoring a 101 x 101 symmetric matrix with Cholesky, solving 200 right-hand
 * sides against that factor one vector at a time and then as one block, and printing a 32767 x 200
 * matrix as text. RandomMatrix and SpdMatrix build the inputs with fixed seeds, so every run times
 * the same numbers. Matrices are indexed from 1, as DimMatrix sizes them.
 */
#include "ucholesk.h"
#include "ulinalg.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace pardel;

namespace {

TMatrix RandomMatrix(int rows, int cols, unsigned seed) {
  // A fixed seed gives the same matrix on every run, so timings of separate runs compare.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0, 1);
  TMatrix m;
  DimMatrix(m, rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m[i][j] = u(gen);
  return m;
}

// The classic model's responsibilities: K = 1600 nodes by N = 32767 items.
void BM_NormalizeByColumn(benchmark::State& state) {
  const int k = 1600, n = 32767;
  // The matrix is made once, outside the timing; each pass works on what the previous pass left in
  // r.
  TMatrix r = RandomMatrix(k, n, 1);
  for (auto _ : state) {
    NormalizeByColumn(r, 1, k, 1, n);
    // Makes the compiler treat memory as written, so the call's stores cannot be dropped as
    // unused.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NormalizeByColumn)->Unit(benchmark::kMillisecond);

// The M-step: factor of dimension M + 1 = 101, then D = 200 right-hand sides.
TMatrix SpdMatrix(int n) {
  const TMatrix g = RandomMatrix(n, n, 2);
  TMatrix a;
  DimMatrix(a, n, n);
  MatMatMult(g, g, a, 1, n);
  for (int i = 1; i <= n; ++i) {
    // Mirrors the lower triangle into the upper one, so the matrix is symmetric whatever order
    // MatMatMult multiplies in.
    for (int j = 1; j < i; ++j) a[j][i] = a[i][j];
    // Adds n to each diagonal entry, strengthening the diagonal for the factorisation.
    a[i][i] += n;
  }
  return a;
}

void BM_Cholesky(benchmark::State& state) {
  const int m = 101;
  const TMatrix a = SpdMatrix(m);
  TMatrix l;
  DimMatrix(l, m, m);
  for (auto _ : state) {
    Cholesky(a, l, 1, m);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Cholesky)->Unit(benchmark::kMicrosecond);

void BM_SolvChVectors(benchmark::State& state) {
  const int m = 101, d = 200;
  TMatrix l;
  DimMatrix(l, m, m);
  Cholesky(SpdMatrix(m), l, 1, m);
  const TMatrix b = RandomMatrix(d, m, 3);
  for (auto _ : state)
    for (int k = 1; k <= d; ++k) {
      // Only sizes x; SolvCh writes the solution of row k into it.
      TVector x = b.Row(k);
      SolvCh(l, 1, m, b.Row(k), x);
      benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SolvChVectors)->Unit(benchmark::kMicrosecond);

void BM_SolvChMatrix(benchmark::State& state) {
  const int m = 101, d = 200;
  TMatrix l, x;
  DimMatrix(l, m, m);
  DimMatrix(x, m, d);
  Cholesky(SpdMatrix(m), l, 1, m);
  // Here the 200 right-hand sides are the columns of an m x d block, where the vector version
  // takes the rows of a d x m one.
  const TMatrix b = RandomMatrix(m, d, 3);
  for (auto _ : state) {
    SolvCh(l, 1, m, 1, d, b, x);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SolvChMatrix)->Unit(benchmark::kMicrosecond);

// One projected block's pre-processed rows: 32767 x 200 values as text.
void BM_PrintMat(benchmark::State& state) {
  const TMatrix z = RandomMatrix(32767, 200, 4);
  for (auto _ : state) {
    // A fresh list on each pass, so the text of earlier passes does not pile up.
    TStringList sl;
    PrintMat(z, "Z", 1, 32767, 1, 200, sl);
    benchmark::DoNotOptimize(sl.Lines.data());
  }
}
BENCHMARK(BM_PrintMat)->Unit(benchmark::kMillisecond);

} // namespace
