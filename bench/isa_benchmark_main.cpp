// The main of the Google Benchmark tools whose kernels have a build per level: they run at the
// level PARDEL_ISA names, printed as isa=<level> before the first benchmark.
#include "uisa.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  pardel::CapIsaLevelFrom(std::getenv("PARDEL_ISA"), std::cerr);
  std::printf("isa=%s\n", pardel::IsaLevelName(pardel::IsaLevel()));
  std::fflush(stdout);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
