// Trains a classic GTM map from an SVM file the way the classic run driver does (reader,
// Init1, E-step and log-likelihood, then per iteration M-step, E-step, log-likelihood), with
// no convergence stop, and prints the time and mean log-likelihood of every iteration. The
// kernels run at the level PARDEL_ISA names (plain, avx2, avx512; the widest the processor has
// by default), printed as isa=<level> before the first iteration.
//
//   gtm_bench --file F --k K --m M --preprocess P --iterations I [--threads T]

#include "UcGTM.h"
#include "bench_options.h"
#include "uisa.h"
#include "unumtext.h"
#include "uparallel.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

using namespace pardel;

namespace {

struct TArgs {
  std::string file;
  int k = 0, m = 0, preprocess = 1, iterations = 0, threads = 1;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: gtm_bench --file F --k K --m M --preprocess P --iterations I "
                       "[--threads T]\n");
  std::exit(2);
}

TArgs Parse(int argc, char** argv) {
  TArgs a;
  using bench::Number;
  const bool ok =
      bench::ParseOptions(argc, argv,
                          {bench::Text("--file", a.file), Number("--k", a.k), Number("--m", a.m),
                           Number("--preprocess", a.preprocess),
                           Number("--iterations", a.iterations), Number("--threads", a.threads)});
  if (!ok || a.file.empty() || a.k < 1 || a.m < 1) Usage();
  return a;
}

double Seconds(std::chrono::steady_clock::time_point From) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

} // namespace

int main(int argc, char** argv) {
  const TArgs args = Parse(argc, argv);
  CapIsaLevelFrom(std::getenv("PARDEL_ISA"), std::cerr);
  SetThreadCount(args.threads);
  try {
    TcGTM model;
    model.Preprocess = args.preprocess;
    auto start = std::chrono::steady_clock::now();
    {
      TTextReader reader(args.file);
      model.ReadMols(reader, -1);
    }
    std::fprintf(stderr, "read N=%d D=%d seconds=%.3f\n", model.N, model.D, Seconds(start));
    start = std::chrono::steady_clock::now();
    model.Init1(args.k, args.m, -1.0, -1.0);
    model.Expectation();
    double ll = model.LogLikelyhood();
    std::fprintf(stderr, "init seconds=%.3f LL=%s\n", Seconds(start),
                 FloatToGeneral(ll, 10).c_str());
    std::printf("isa=%s\n", IsaLevelName(IsaLevel()));
    for (int i = 1; i <= args.iterations; ++i) {
      start = std::chrono::steady_clock::now();
      model.Maximization();
      model.Expectation();
      ll = model.LogLikelyhood();
      std::printf("iter=%d seconds=%.4f LL=%s\n", i, Seconds(start),
                  FloatToGeneral(ll, 10).c_str());
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_mb=%.1f\n", usage.ru_maxrss / 1024.0);
  return 0;
}
