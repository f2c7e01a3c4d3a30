// Times each kernel of the classic EM iteration, and the incremental model's step, at every
// instruction-set level the machine runs (or only the one PARDEL_ISA names), on the state of a
// map trained for a few iterations on an SVM file. Levels take turns within each repeat so
// that a change of machine load reaches all of them alike. Prints one line per kernel and
// level: the median and the fastest seconds per call and, for the distances and the weighted sums,
// GFLOP/s (the sums counted as if no row were skipped: 2NKD).
//
//   gtm_kernels_bench --file F --k K --m M [--preprocess P] [--warmup I] [--repeats R]
//                     [--block B] [--threads T] [--kernel NAME]

#include "UiGTM.h"
#include "bench_options.h"
#include "ugtmkernels.h"
#include "uisa.h"
#include "ulog.h"
#include "unumtext.h"
#include "uparallel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace pardel;

namespace {

struct TArgs {
  std::string file, kernel; // kernel: the one kernel to time, all when empty
  int k = 0, m = 0, preprocess = 1, warmup = 2, repeats = 5, block = 500, threads = 1;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: gtm_kernels_bench --file F --k K --m M [--preprocess P] "
                       "[--warmup I] [--repeats R] [--block B] [--threads T] [--kernel NAME]\n");
  std::exit(2);
}

TArgs Parse(int argc, char** argv) {
  TArgs a;
  using bench::Number;
  const bool ok = bench::ParseOptions(
      argc, argv,
      {bench::Text("--file", a.file), bench::Text("--kernel", a.kernel), Number("--k", a.k),
       Number("--m", a.m), Number("--preprocess", a.preprocess), Number("--warmup", a.warmup),
       Number("--repeats", a.repeats), Number("--block", a.block), Number("--threads", a.threads)});
  if (!ok || a.file.empty() || a.k < 1 || a.m < 1 || a.repeats < 1 || a.block < 1) Usage();
  return a;
}

struct TKernel {
  const char* name;
  double flops; // per call, 0 where none is reported
  std::function<void()> run;
};

double SecondsOf(const std::function<void()>& Run) {
  const auto start = std::chrono::steady_clock::now();
  Run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The kernels on the model's current state; each call leaves the state as the iteration would.
std::vector<TKernel> Kernels(TiGTM& G, int Block) {
  const double nkd = static_cast<double>(G.N) * G.K * G.D;
  auto packed = std::make_shared<gtmk::TAlignedVector>();
  auto weights = std::make_shared<gtmk::TAlignedVector>();
  auto rhs = std::make_shared<TMatrix>();
  DimMatrix(*rhs, G.D, G.M);
  gtmk::PackNodeImages(G.MatY, G.K, G.D, *packed);
  gtmk::PackWeights(G.W, G.D, G.M, *weights);
  const double base = 0.5 * (G.D * GTMLog(G.beta / 6.28318530718)) - GTMLog(G.K);
  const int last = std::min(Block, G.N);
  return {
      {"distances", 3 * nkd,
       [&G, packed] {
         ForBlocks(1, G.N, 16, [&](int n0, int n1) {
           gtmk::Dist2Rows(G.Z, *packed, G.D, G.K, G.Dist2, n0, n1);
         });
       }},
      {"weighted_sums", 2 * nkd,
       [&G] {
         ForBlocks(1, G.K, 4, [&](int k0, int k1) {
           gtmk::WeightedSums(G.R, G.Z, G.N, G.D, G.B, G.G, k0, k1);
         });
       }},
      {"responsibility_rows", 0,
       [&G] {
         ForBlocks(1, G.N, gtmk::Lanes, [&](int n0, int n1) {
           gtmk::ResponsibilityRows(G.Dist2, G.beta, gtmk::Cutoff, G.K, G.R, n0, n1);
         });
       }},
      {"loglikelihood_rows", 0,
       [&G, base] {
         ForBlocks(1, G.N, gtmk::Lanes, [&](int n0, int n1) {
           gtmk::LogLikelihoodRows(G.Dist2, G.beta, G.K, base, G.LLn, n0, n1);
         });
       }},
      {"weighted_distance_sum", 0,
       [&G] {
         volatile double s = gtmk::WeightedDistanceSum(G.Dist2, G.R, G.N, G.K);
         (void)s;
       }},
      {"normal_rows", 0,
       [&G] {
         ForBlocks(1, G.M, 1,
                   [&](int i0, int i1) { gtmk::NormalRows(G.Phi, G.G, G.K, G.M, G.A, i0, i1); });
       }},
      {"right_hand_sides", 0,
       [&G, rhs] {
         ForBlocks(1, G.D, 1, [&](int d0, int d1) {
           for (int d = d0; d < d1; ++d) gtmk::RightHandSide(G.B, G.Phi, G.K, G.M, d, rhs->Row(d));
         });
       }},
      {"node_images", 0,
       [&G, weights] {
         ForBlocks(1, G.K, 16, [&](int k0, int k1) {
           gtmk::NodeImages(G.Phi, *weights, G.M, G.D, G.MatY, k0, k1);
         });
       }},
      {"incremental_step", 0,
       [&G, last] {
         G.Expectation(1, last);
         G.Maximization(1, last);
       }},
  };
}

// The share of responsibilities that are not 0: the weighted sums skip the others.
double NonzeroShare(const TMatrix& R, int K, int N) {
  size_t nonzero = 0;
  for (int k = 1; k <= K; ++k)
    for (int n = 1; n <= N; ++n) nonzero += R[k][n] != 0.0;
  return static_cast<double>(nonzero) / (static_cast<double>(K) * N);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  const TArgs args = Parse(argc, argv);
  const char* only = std::getenv("PARDEL_ISA");
  CapIsaLevelFrom(only, std::cerr);
  SetThreadCount(args.threads);
  try {
    TiGTM model;
    model.Preprocess = args.preprocess;
    {
      TTextReader reader(args.file);
      model.ReadMols(reader, -1);
    }
    model.Init1(args.k, args.m, std::min(args.block, model.N), -1.0, -1.0);
    model.Expectation();
    for (int i = 0; i < args.warmup; ++i) {
      model.Maximization();
      model.Expectation();
    }
    std::vector<TIsaLevel> levels = MachineIsaLevels();
    if (only && *only) levels = {IsaLevel()}; // PARDEL_ISA named one level
    const std::vector<TKernel> kernels = Kernels(model, args.block);
    std::printf("N=%d D=%d K=%d M=%d threads=%d nonzero_responsibilities=%.4f\n", model.N, model.D,
                model.K, model.M, ThreadCount(), NonzeroShare(model.R, model.K, model.N));
    std::printf("%-22s %-7s %12s %12s %9s\n", "kernel", "isa", "seconds", "fastest", "GFLOP/s");
    for (const TKernel& kernel : kernels) {
      if (!args.kernel.empty() && args.kernel != kernel.name) continue;
      std::vector<std::vector<double>> times(levels.size());
      for (int r = 0; r <= args.repeats; ++r)
        for (size_t l = 0; l < levels.size(); ++l) {
          SetIsaLevelCap(levels[l]);
          const double t = SecondsOf(kernel.run);
          if (r > 0) times[l].push_back(t); // the first round warms caches and scratch
        }
      for (size_t l = 0; l < levels.size(); ++l) {
        const double t = Median(times[l]);
        std::printf("%-22s %-7s %12.6f %12.6f", kernel.name, IsaLevelName(levels[l]), t,
                    *std::min_element(times[l].begin(), times[l].end()));
        if (kernel.flops > 0)
          std::printf(" %9.2f\n", kernel.flops / t * 1E-9);
        else
          std::printf(" %9s\n", "-");
      }
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
