// Building the scene of a large map: the wireframe's nearest-node search, and the reading of
// the coordinate files and the model file.
#include "OmbrelBenchMap.h"
#include "unumtext.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

// Builds the lattice and its surface points outside the loop, so only BuildWireframe is timed, for
// 400 and 1600 nodes.
void BM_BuildWireframe(benchmark::State& State) {
  const auto ls = pardel::ombrel_bench::Lattice(static_cast<int>(State.range(0)));
  std::vector<pardel::T3DPointF> nodes;
  for (const auto& l : ls) nodes.push_back(pardel::ombrel_bench::Surface(l.x, l.y));
  for (auto _ : State) benchmark::DoNotOptimize(pardel::BuildWireframe(ls, nodes));
}
BENCHMARK(BM_BuildWireframe)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

// Writes each row as three comma-separated FloatToFixed5 numbers between the two banner lines of a
// block named B.
void WriteBlock(const std::string& Path, const std::vector<pardel::T3DPointF>& Rows) {
  std::ofstream out(Path);
  out << "*.*.*.*.*/ B \\*.*.*.*.*\n";
  for (const auto& r : Rows)
    out << pardel::FloatToFixed5(r[0]) << ',' << pardel::FloatToFixed5(r[1]) << ','
        << pardel::FloatToFixed5(r[2]) << '\n';
  out << ".*.*.*.*.\\ B /.*.*.*.*.\n";
}

// Writes the data items to Z3D.mat, the nodes to WPhi3D.mat and a model file into a temporary
// directory; only LoadScene is timed, reusing one scene, and the directory is removed afterwards.
void BM_LoadScene(benchmark::State& State) {
  const pardel::TOmbrelScene map = pardel::ombrel_bench::Scene();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_ombrel";
  std::filesystem::create_directories(dir);
  const std::string z = (dir / "Z3D.mat").string(), w = (dir / "WPhi3D.mat").string(),
                    xml = (dir / "model.xml").string();
  WriteBlock(z, map.GLPts);
  WriteBlock(w, map.GLPtsW);
  {
    std::ofstream out(xml);
    out << "<GTM>\n  <LatentSamples>";
    // The same 1600-node lattice Scene uses by default, so the model's samples match the nodes in
    // WPhi3D.mat.
    for (const auto& l : pardel::ombrel_bench::Lattice(1600))
      out << pardel::FloatToFixed5(l.x) << ',' << pardel::FloatToFixed5(l.y) << '\n';
    out << "</LatentSamples>\n</GTM>\n";
  }
  pardel::TOmbrelScene scene;
  for (auto _ : State) pardel::LoadScene(z, w, xml, scene);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
