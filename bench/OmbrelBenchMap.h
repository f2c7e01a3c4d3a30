// A large map for the manifold viewer's benchmarks: 1600 nodes on the golden-ratio lattice,
// lifted onto a curved surface, and 32767 data items scattered about it.
#pragma once

#include "uLatentSamples.h"
#include "uOmbrelScene.h"
#include "uWireframe.h"

#include <cmath>
#include <vector>

namespace pardel::ombrel_bench {

inline std::vector<pardel::TLatentSample> Lattice(int N) {
  std::vector<pardel::TLatentSample> ls;
  const double phi = (1 + std::sqrt(5.0)) / 2, h = 1.0 / N;
  for (int i = 1; i <= N; ++i) {
    const double y = i * phi - std::floor(i * phi);
    ls.push_back({2 * (double(i) / N - h) / (1 - h) - 1, 2 * y - 1});
  }
  return ls;
}

inline pardel::T3DPointF Surface(double U, double V) {
  return {float(U), float(V), float(0.5 * std::sin(3 * U) * std::cos(2 * V))};
}

inline pardel::TOmbrelScene Scene(int Nodes = 1600, int Items = 32767) {
  pardel::TOmbrelScene s;
  const std::vector<pardel::TLatentSample> ls = Lattice(Nodes);
  for (const auto& l : ls) {
    s.GLPtsW.push_back(Surface(l.x, l.y));
    s.GLPtsWColors.push_back(pardel::NodeColor);
  }
  for (int i = 0; i < Items; ++i) {
    const double u = std::fmod(i * 0.618034, 2.0) - 1, v = std::fmod(i * 0.754878, 2.0) - 1;
    s.GLPts.push_back(Surface(u, v));
  }
  s.GLwMesh = pardel::BuildWireframe(ls, s.GLPtsW);
  return s;
}

} // namespace pardel::ombrel_bench
