// Times whole runs of the map builder's classic driver, as "OK" makes them: the rows read, the
// map trained, the model file written, then the same rows projected with every result file
// ("Save full informations") written. Each run writes over the results of the one before, so
// the time includes replacing them.
//
//   run_bench --file F --out BASE --k K --m M --iterations I [--repeats R] [--threads T]

#include "UGTMXML.h"
#include "bench_options.h"
#include "unitproc.h"
#include "uparallel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace pardel;

namespace {

struct TArgs {
  std::string file, out;
  int k = 0, m = 0, iterations = 0, repeats = 5, threads = 1;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: run_bench --file F --out BASE --k K --m M --iterations I "
                       "[--repeats R] [--threads T]\n");
  std::exit(2);
}

TArgs Parse(int argc, char** argv) {
  TArgs a;
  using bench::Number;
  const bool ok = bench::ParseOptions(
      argc, argv,
      {bench::Text("--file", a.file), bench::Text("--out", a.out), Number("--k", a.k),
       Number("--m", a.m), Number("--iterations", a.iterations), Number("--repeats", a.repeats),
       Number("--threads", a.threads)});
  if (!ok || a.file.empty() || a.out.empty() || a.k < 1 || a.m < 1 || a.repeats < 1) Usage();
  return a;
}

struct TQuietLog : TRunLog {
  void Add(const std::string&) override {}
};

// The seconds of one training run, then one projection run, of the rows of Args.file.
double TimeRuns(const TArgs& Args) {
  TRGtmOptions train;
  train.InputFile = Args.file;
  train.OutputBase = Args.out;
  train.SampleCount = Args.k;
  train.TraitCount = Args.m;
  train.MaxIter = Args.iterations;
  train.ConvPrecision = -1e300; // no convergence stop: every run makes the same iterations
  train.Preprocess = 2;
  SetTrainDefaults(train);
  TRGtmOptions project;
  project.ModelFile = ResultFileName(Args.out, ".xml");
  project.ProjectFile = Args.file;
  project.OutputBase = Args.out;
  project.UseModel = true;
  project.SaveInfo = true;
  TQuietLog log;
  const auto start = std::chrono::steady_clock::now();
  DoClassicGTM(train, log);
  DoClassicGTM(project, log);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  const TArgs args = Parse(argc, argv);
  SetThreadCount(args.threads);
  try {
    std::vector<double> seconds;
    for (int r = 0; r < args.repeats; ++r) {
      seconds.push_back(TimeRuns(args));
      std::printf("run=%d seconds=%.4f\n", r + 1, seconds.back());
      std::fflush(stdout);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("median_seconds=%.4f\n", seconds[seconds.size() / 2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
