// Trains a multinomial or an incremental GTM map the way their run drivers do, with no
// convergence stop, and prints the time of every iteration (incremental: of every pass).
//
//   gtm_more_bench --make-counts FILE [--rows N --dims D --nnz E]   writes a count file
//   gtm_more_bench --kind multinomial --file F --k K --m M --iterations I [--threads T]
//   gtm_more_bench --kind incremental --file F --k K --m M --block B --iterations I
//                  [--preprocess P] [--threads T]
//
// PARDEL_ISA=plain|avx2|avx512 caps the kernels' level; the line isa=<level> names the level
// they run. A multinomial run closes with the median times per call of the iteration and of
// its M-step, E-step and likelihood, and with the M-step's floor at this level: its exact
// quotients divided by the rate at which one core computes them.

#include "UGTMMN.h"
#include "UiGTM.h"
#include "uisa.h"
#include "unumtext.h"
#include "uparallel.h"
#include "usimd.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace pardel;

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point From) {
  return std::chrono::duration<double>(TClock::now() - From).count();
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: see the head of gtm_more_bench.cpp\n");
  std::exit(2);
}

std::map<std::string, std::string> Parse(int argc, char** argv) {
  std::map<std::string, std::string> a;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]).rfind("--", 0) != 0) Usage();
    a[argv[i] + 2] = argv[i + 1];
  }
  if (argc % 2 == 0) Usage();
  return a;
}

int Int(const std::map<std::string, std::string>& a, const char* Key, int Default = -1) {
  const auto it = a.find(Key);
  if (it == a.end()) {
    if (Default < 0) Usage();
    return Default;
  }
  return std::atoi(it->second.c_str());
}

// Rows of E distinct descriptors out of D with counts 1..5, each row drawn around one of 16
// topics so that the nodes have structure to find.
void MakeCounts(const std::string& File, int Rows, int D, int E) {
  std::mt19937 g(1);
  std::ofstream out(File, std::ios::binary);
  std::vector<int> picked;
  for (int n = 0; n < Rows; ++n) {
    const int topic = static_cast<int>(g() % 16);
    picked.clear();
    while (static_cast<int>(picked.size()) < E) {
      const int near = topic * (D / 16) + static_cast<int>(g() % (D / 4));
      const int d = 1 + (g() % 3 == 0 ? static_cast<int>(g() % D) : near % D);
      if (std::find(picked.begin(), picked.end(), d) == picked.end()) picked.push_back(d);
    }
    std::sort(picked.begin(), picked.end());
    out << topic;
    for (int d : picked) out << ' ' << d << ':' << 1 + g() % 5;
    out << '\n';
  }
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const size_t n = Values.size();
  return n == 0 ? 0 : n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

// The M-step's quotients Phi * R / P: one per cell, trait and node whose responsibility and
// probability are not 0. They are exact divisions (a reciprocal would change bits), so the
// machine's rate of them at the level bounds the step.
double Quotients(const TuGTMMN& Model) {
  double count = 0;
  for (const TRecMatrix& c : Model.S)
    for (int k = 1; k <= Model.K; ++k) count += Model.R[k][c.Row] != 0 && Model.P[c.Col][k] != 0;
  return count * Model.M;
}

// Rounds passes of the M-step's inner operation, four vectors of quotients added to their
// accumulators, over the 512 values at Q.
template <int W> PARDEL_INLINE double SumQuotients(const double* Q, int Rounds) {
  simd::TVec<W> acc[4] = {};
  double p = 1.7;
  for (int r = 0; r < Rounds; ++r, p += 1e-9)
    for (int a = 0; a < 512; a += 4 * W)
      for (int u = 0; u < 4; ++u) acc[u] += simd::Load<W>(Q + a + u * W) / p;
  double s = 0;
  for (int u = 0; u < 4; ++u)
    for (int l = 0; l < W; ++l) s += acc[u][l];
  return s;
}

// Quotients per second that one core computes at the current level.
double QuotientRate() {
  alignas(64) static double q[512];
  for (int i = 0; i < 512; ++i) q[i] = 1 + i * 1e-3;
  constexpr int Rounds = 100000;
  const auto start = TClock::now();
  const volatile double s =
      simd::AtLevel([&]<class L>() PARDEL_BODY { return SumQuotients<L::W>(q, Rounds); });
  (void)s;
  return 512.0 * Rounds / Seconds(start);
}

void Multinomial(const std::string& File, int K, int M, int Iterations) {
  TuGTMMN model;
  auto start = TClock::now();
  model.ReadMols(File, 0, -1);
  std::fprintf(stderr, "read N=%d D=%d cells=%d seconds=%.3f\n", model.N, model.D, model.S.Count(),
               Seconds(start));
  start = TClock::now();
  model.Init(K, M, -1.0);
  model.Expectation();
  std::fprintf(stderr, "init seconds=%.3f\n", Seconds(start));
  const double quotients = Quotients(model);
  std::vector<double> times[4]; // iteration, M-step, E-step, likelihood
  for (int i = 1; i <= Iterations; ++i) {
    start = TClock::now();
    const double dw = model.Maximization();
    const double mstep = Seconds(start);
    auto e = TClock::now();
    model.Expectation();
    const double estep = Seconds(e);
    e = TClock::now();
    const double ll = model.LogLikelyhood();
    const double step[4] = {Seconds(start), mstep, estep, Seconds(e)};
    for (int t = 0; t < 4; ++t) times[t].push_back(step[t]);
    std::printf("iter=%d seconds=%.3f mstep=%.3f estep=%.3f ll=%.3f LL=%s DW=%s\n", i, step[0],
                mstep, estep, step[3], FloatToGeneral(ll, 10).c_str(),
                FloatToGeneral(dw, 6).c_str());
    std::fflush(stdout);
  }
  std::printf("median seconds=%.3f mstep=%.3f estep=%.3f ll=%.3f\n", Median(times[0]),
              Median(times[1]), Median(times[2]), Median(times[3]));
  const double rate = QuotientRate();
  std::printf("mstep_quotients=%.4g quotient_rate=%.4g/s mstep_floor=%.3f (one core)\n", quotients,
              rate, quotients / rate);
}

void Incremental(const std::string& File, int K, int M, int Block, int Preprocess, int Iterations) {
  TiGTM model;
  model.Preprocess = Preprocess;
  auto start = TClock::now();
  model.ReadMols(File, 0, -1);
  std::fprintf(stderr, "read N=%d D=%d seconds=%.3f\n", model.N, model.D, Seconds(start));
  start = TClock::now();
  model.Init1(K, M, Block, -1.0, -1.0);
  model.Expectation();
  model.LogLikelyhood();
  model.Maximization();
  std::fprintf(stderr, "init and full step seconds=%.3f\n", Seconds(start));
  for (int i = 1; i <= Iterations; ++i) {
    start = TClock::now();
    double ll = 0;
    for (int first = 1; first <= model.N; first += Block) {
      const int last = std::min(model.N, first + Block - 1);
      model.Expectation(first, last);
      model.Maximization(first, last);
      ll = model.LogLikelyhood(first, last);
    }
    std::printf("pass=%d seconds=%.3f LL=%s\n", i, Seconds(start), FloatToGeneral(ll, 10).c_str());
    std::fflush(stdout);
  }
}

} // namespace

int main(int argc, char** argv) {
  const auto a = Parse(argc, argv);
  CapIsaLevelFrom(std::getenv("PARDEL_ISA"), std::cerr);
  try {
    if (a.count("make-counts")) {
      MakeCounts(a.at("make-counts"), Int(a, "rows", 32767), Int(a, "dims", 1024),
                 Int(a, "nnz", 50));
      return 0;
    }
    if (!a.count("kind") || !a.count("file")) Usage();
    SetThreadCount(Int(a, "threads", 1));
    std::printf("isa=%s\n", IsaLevelName(IsaLevel()));
    const std::string kind = a.at("kind");
    if (kind == "multinomial")
      Multinomial(a.at("file"), Int(a, "k"), Int(a, "m"), Int(a, "iterations"));
    else if (kind == "incremental")
      Incremental(a.at("file"), Int(a, "k"), Int(a, "m"), Int(a, "block"), Int(a, "preprocess", 1),
                  Int(a, "iterations"));
    else
      Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_mb=%.1f\n", usage.ru_maxrss / 1024.0);
  return 0;
}
