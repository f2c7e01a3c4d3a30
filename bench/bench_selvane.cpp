// The map viewer's reading and browsing steps on a large map (K = 1600, 32767 molecules).
#include "USelvaneView.h"

#include "bench_selvane_data.h"

#include <benchmark/benchmark.h>

using namespace pardel;
using namespace selvane_bench;

namespace {

// Splits Text into a line list through SetText.
TStringList Lines(const std::string& Text) {
  TStringList lines;
  lines.SetText(Text);
  return lines;
}

// Node k sits at column (k - 1) % Side and row (k - 1) / Side, each running from -1 to 1; for
// example, k = 41 gives (-1, -1 + 2/39), about (-1, -0.949). This is the same order ModelXML
// writes its samples in.
TMatrix Grid() {
  TMatrix grid;
  DimMatrix(grid, K, 2);
  for (int k = 1; k <= K; ++k) {
    grid[k][1] = Lattice((k - 1) % Side, Side);
    grid[k][2] = Lattice((k - 1) / Side, Side);
  }
  return grid;
}

void BM_ReadResponsibilities(benchmark::State& state) {
  // The text is split once, outside the timing, so only the parsing and scaling are measured.
  const TStringList lines = Lines(ResponsibilityText());
  for (auto _ : state) {
    TMatrix R;
    TVector sums;
    ReadResponsibilities(lines, K, R, sums);
    ScaleNodeSums(sums);
    benchmark::DoNotOptimize(sums[1]);
  }
}
BENCHMARK(BM_ReadResponsibilities)->Unit(benchmark::kMillisecond);

void BM_ReadProjections(benchmark::State& state) {
  const TStringList lines = Lines(ProjectionText());
  for (auto _ : state) {
    std::vector<RBubble> points;
    ReadProjections(lines, 0.0025, points, "mapPrj.mat");
    benchmark::DoNotOptimize(points.data());
  }
}
BENCHMARK(BM_ReadProjections)->Unit(benchmark::kMillisecond);

// What "OK" does with the SDF file once it is in memory: records and field names.
void BM_SplitSDF(benchmark::State& state) {
  // The line split happens inside the loop, since "OK" also has to split the loaded text.
  const std::string text = SDFText();
  for (auto _ : state) {
    TStringList sdf = Lines(text);
    const std::vector<int32_t> starts = FindRecordStarts(sdf);
    const std::vector<std::string> names = CollectFieldNames(sdf);
    benchmark::DoNotOptimize(starts.data());
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_SplitSDF)->Unit(benchmark::kMillisecond);

// Choosing a field: its values, their ranks and every point's colour.
void BM_ColourByField(benchmark::State& state) {
  const TStringList sdf = Lines(SDFText());
  const std::vector<int32_t> starts = FindRecordStarts(sdf);
  // Argument 0 picks CLASS, with 4 distinct values, and 1 picks ID, with one value per record, so
  // ranking is timed with few values and with many.
  const char* field = state.range(0) ? "ID" : "CLASS";
  std::vector<TColor> colours(starts.size());
  for (auto _ : state) {
    const RFieldValues v = CollectFieldValues(sdf, field, starts.size());
    for (size_t r = 1; r < starts.size(); ++r)
      colours[r] =
          ValueColor(static_cast<int>(v.Values.size()), RankOf(v.Values, v.RecordValue[r]));
    benchmark::DoNotOptimize(colours.data());
  }
}
BENCHMARK(BM_ColourByField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Browsing one record: its lines and its node bubbles.
void BM_BrowseRecord(benchmark::State& state) {
  // Everything up to the loop is setup and is not timed; only the record's lines and node bubbles
  // are.
  const TStringList sdf = Lines(SDFText());
  const std::vector<int32_t> starts = FindRecordStarts(sdf);
  TMatrix R;
  TVector sums;
  ReadResponsibilities(Lines(ResponsibilityText()), K, R, sums);
  const TMatrix grid = Grid();
  int rec = 0;
  for (auto _ : state) {
    const TStringList lines = RecordLines(sdf, starts, rec);
    const std::vector<RBubble> nodes = NodeBubbles(R, grid, rec, 0.025, clBlack);
    benchmark::DoNotOptimize(nodes.data());
    benchmark::DoNotOptimize(lines.Lines.data());
    // Steps by 7919 modulo N, so successive records lie far apart in the file: 0, 7919, 15838,
    // 23757, 31676, then 39595 - 32767 = 6828.
    rec = (rec + 7919) % N;
  }
}
BENCHMARK(BM_BrowseRecord)->Unit(benchmark::kMicrosecond);

} // namespace
