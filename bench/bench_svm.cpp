// Parses a descriptor file of the largest size the map builder reads: 32767 lines of 200
// entries, with ascending indices up to 5000. Reports lines per second.
#include "ioSVM.h"

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 32767;
constexpr int kEntries = 200;

// Integer counts ("12:3") as fragment descriptors have them, or reals with six decimals.
std::vector<std::string> MakeLines(bool reals) {
  std::mt19937 gen(12345);
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int n = 0; n < kLines; ++n) {
    std::string line = reals ? std::to_string(gen() % 1000 / 100.0 - 5) : std::to_string(gen() % 2);
    int idx = 0;
    for (int k = 0; k < kEntries; ++k) {
      idx += 1 + gen() % 49;
      line += ' ' + std::to_string(idx) + ':';
      line += reals ? std::to_string(gen() % 10000000 / 1e6) : std::to_string(1 + gen() % 30);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void ReportLines(benchmark::State& state) {
  state.counters["lines/s"] =
      benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadLnSVM_Line(benchmark::State& state) {
  const std::vector<std::string> lines = MakeLines(state.range(0) != 0);
  for (auto _ : state)
    for (const std::string& line : lines) benchmark::DoNotOptimize(pardel::ReadLnSVM(line));
  ReportLines(state);
}
BENCHMARK(BM_ReadLnSVM_Line)->ArgName("reals")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadLnSVM_File(benchmark::State& state) {
  std::string text;
  for (const std::string& line : MakeLines(state.range(0) != 0)) text += line + '\n';
  for (auto _ : state) {
    std::istringstream in(text);
    for (int n = 0; n < kLines; ++n) benchmark::DoNotOptimize(pardel::ReadLnSVM(in));
  }
  ReportLines(state);
}
BENCHMARK(BM_ReadLnSVM_File)->ArgName("reals")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
