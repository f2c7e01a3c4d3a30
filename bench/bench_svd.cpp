// SV_Decomp and InvSVD on random matrices of the sizes of the engine's basis matrix
// (nodes x basis functions), at the level PARDEL_ISA names (printed as isa=<level>).
// Usage: [PARDEL_ISA=plain|avx2|avx512] bench_svd [--benchmark_filter=...]
#include "usvd.h"
#include "utypes.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace pardel;

namespace {

void FillRandom(const TMatrix& a, int m, int n) {
  std::mt19937 gen(1);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = gen() / 4294967296.0 - 0.5;
}

void BM_SV_Decomp(benchmark::State& state) {
  const int m = int(state.range(0)), n = int(state.range(1));
  TMatrix a, v;
  TVector s;
  DimMatrix(a, m, n);
  DimMatrix(v, n, n);
  DimVector(s, n);
  for (auto _ : state) {
    state.PauseTiming();
    FillRandom(a, m, n);
    state.ResumeTiming();
    SV_Decomp(a, 1, m, n, s, v);
    benchmark::DoNotOptimize(s.Data());
  }
  if (MathErr() != KernelOk) state.SkipWithError("SV_Decomp failed");
}

// The pseudo-inverse that the engine builds from the decomposition.
void BM_InvSVD(benchmark::State& state) {
  const int m = int(state.range(0)), n = int(state.range(1));
  TMatrix a, v, b;
  TVector s;
  DimMatrix(a, m, n);
  DimMatrix(v, n, n);
  DimMatrix(b, n, m);
  DimVector(s, n);
  FillRandom(a, m, n);
  SV_Decomp(a, 1, m, n, s, v);
  for (auto _ : state) {
    InvSVD(a, s, v, 1, m, n, b);
    benchmark::DoNotOptimize(b[1]);
  }
}

} // namespace

BENCHMARK(BM_SV_Decomp)->Args({1600, 101})->Args({1600, 400})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvSVD)->Args({1600, 101})->Args({1600, 400})->Unit(benchmark::kMillisecond);
