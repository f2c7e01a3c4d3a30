// 3-component NIPALS of the dense model's initialisation, per call, at the level PARDEL_ISA
// names (printed as isa=<level>). Usage: [PARDEL_ISA=plain|avx2|avx512] bench_nipals
#include "unipals.h"
#include "urandom.h"

#include <benchmark/benchmark.h>

#include <random>
#include <thread>

using namespace pardel;

namespace {

// The largest data the dense model takes: 32767 items of 200 descriptors, uniform in [0, 1).
const TMatrix& Data() {
  static const TMatrix x = [] {
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(0, 1);
    TMatrix m;
    DimMatrix(m, 32767, 200);
    for (int i = 1; i <= 32767; ++i)
      for (int j = 1; j <= 200; ++j) m[i][j] = u(gen);
    return m;
  }();
  return x;
}

// The dense model's call: 3 components, tolerance 1E-16, at most 1000 iterations, on the first
// Rows rows. On this data the first component reaches an exact cycle and the other two run
// all 1001 passes. Arguments: rows, worker threads (0: all cores), shortcut on (1) or off (0).
void BM_NIPALS3(benchmark::State& state) {
  const TMatrix& x = Data();
  const int rows = static_cast<int>(state.range(0));
  SetNIPALSThreads(static_cast<int>(state.range(1)));
  SetNIPALSShortcut(state.range(2) != 0);
  for (auto _ : state) {
    SetRandSeed(0);
    TMatrix loadings;
    TVector lambdas;
    NIPALS(loadings, lambdas, 3, x, 1, rows, 200, 1E-16, 1000);
    benchmark::DoNotOptimize(lambdas.Data());
  }
  state.counters["threads"] = NIPALSThreads();
  SetNIPALSThreads(0);
  SetNIPALSShortcut(true);
}
BENCHMARK(BM_NIPALS3)
    ->ArgNames({"rows", "threads", "shortcut"})
    ->Args({8000, 1, 1})
    ->Args({8000, 0, 1})
    ->Args({32767, 1, 1})
    ->Args({32767, 0, 1})
    ->Args({32767, 0, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
