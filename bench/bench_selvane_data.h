// Synthetic files of a large map for the viewer's benchmarks: K = 1600 nodes on a 40 x 40
// lattice, 32767 projected molecules, their responsibilities and a 32767-record SDF file.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace selvane_bench {

// A 40-node side gives K = 1600 nodes; M = 100 sets the latent traits and the row width of the
// manifold block.
constexpr int Side = 40, K = Side * Side, M = 100, N = 32767;

// Evenly spaced values from -1 at i = 0 to 1 at i = n - 1; for example, Lattice(20, 40) = -1 +
// 40/39, about 0.0256. n must exceed 1.
inline double Lattice(int i, int n) {
  return -1.0 + 2.0 * i / (n - 1);
}

// A node lattice position of molecule n, spread over the map.
inline void MoleculeAt(int n, double& x, double& y) {
  // Sine and cosine scaled by 0.95 keep each coordinate within [-0.95, 0.95], inside the node
  // lattice.
  x = std::sin(n * 0.7548776662) * 0.95;
  y = std::cos(n * 0.5698402910) * 0.95;
}

inline std::string ModelXML() {
  // The header declares N = 32767 items in D = 2 dimensions, with an identity-like mean, spread
  // and PC123 block.
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GTM Type=\"BISHOP\" N=\"32767\" "
                  "D=\"2\" nIter=\"50\" Preprocess=\"0\">\n";
  s += "  <Mean D=\"2\">0.00000,0.00000\n</Mean>\n  <SD D=\"2\">1.00000,1.00000\n</SD>\n";
  s += "  <PC123 D=\"2\">1.00000,0.00000,0.00000\n0.00000,1.00000,0.00000\n</PC123>\n";
  s += "  <Manifold K=\"1600\" M=\"100\" D=\"2\" sigma=\"0.30000\" beta=\"10.00000\" "
       "alpha=\"0.00100\">";
  // D = 2 lines of M + 1 = 101 values each: a leading 0 followed by 100 copies of 0.1.
  for (int d = 0; d < 2; ++d) {
    for (int m = 0; m <= M; ++m) s += (m ? ",0.10000" : "0.00000");
    s += "\n";
  }
  s += "</Manifold>\n  <LatentSamples>";
  char buf[64];
  // Samples run with x fastest: k = 0..39 fill the bottom row, at y = -1.
  for (int k = 0; k < K; ++k) {
    std::snprintf(buf, sizeof buf, "%.5f,%.5f\n", Lattice(k % Side, Side), Lattice(k / Side, Side));
    s += buf;
  }
  s += "</LatentSamples>\n  <LatentTraits>";
  for (int m = 0; m < M; ++m) {
    // The 100 traits lie on a 10 x 10 lattice laid out the same way.
    std::snprintf(buf, sizeof buf, "%.5f,%.5f\n", Lattice(m % 10, 10), Lattice(m / 10, 10));
    s += buf;
  }
  return s + "</LatentTraits>\n</GTM>\n";
}

// Each line names the 25 nodes around the molecule and the last node.
inline std::string ResponsibilityText() {
  std::string s;
  char buf[64];
  for (int n = 0; n < N; ++n) {
    double x, y;
    MoleculeAt(n, x, y);
    // The nearest lattice column to x; for example, x = 0 gives 0.5 * 39 = 19.5, which lround
    // takes to 20.
    const int cx = static_cast<int>(std::lround((x + 1) / 2 * (Side - 1)));
    const int cy = static_cast<int>(std::lround((y + 1) / 2 * (Side - 1)));
    s += "-123.45678";
    // A 5 x 5 window around that node, clipped at the lattice edges, so a corner molecule names 9
    // nodes and an interior one 25.
    for (int j = std::max(0, cy - 2); j <= std::min(Side - 1, cy + 2); ++j)
      for (int i = std::max(0, cx - 2); i <= std::min(Side - 1, cx + 2); ++i) {
        // Node numbers run from 1, matching the grid's rows.
        const int k = j * Side + i + 1;
        // Node K is left out of the window, so the closing " 1600:0" is its only entry on the
        // line.
        if (k == K) continue;
        std::snprintf(buf, sizeof buf, " %d:%.8g", k,
                      std::exp(-((i - cx) * (i - cx) + (j - cy) * (j - cy))) / 4.5);
        s += buf;
      }
    s += " 1600:0\n";
  }
  return s;
}

inline std::string ProjectionText() {
  // One x,y line per molecule, in the same order as the responsibility lines, between the banner
  // lines of a block named Proj.
  std::string s = "*.*.*.*.*/ Proj \\*.*.*.*.*\n";
  char buf[64];
  for (int n = 0; n < N; ++n) {
    double x, y;
    MoleculeAt(n, x, y);
    std::snprintf(buf, sizeof buf, "%.5f,%.5f\n", x, y);
    s += buf;
  }
  return s + ".*.*.*.*.\\ Proj /.*.*.*.*.\n";
}

// Benzoic acid in every record, with three data fields.
inline std::string SDFText() {
  static const char* const molecule =
      "\n  bench\n\n  9  9  0  0  0  0  0  0  0  0999 V2000\n"
      "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.5981   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.2990   -2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.2990    2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.5981    3.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    3.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n  6  1  1  0\n"
      "  1  7  1  0\n  7  8  2  0\n  7  9  1  0\nM  END\n";
  std::string s;
  for (int n = 0; n < N; ++n) {
    // The molecule text begins with a newline, which ends the title line "molN".
    s += "mol" + std::to_string(n + 1) + molecule;
    s += ">  <ID>  (" + std::to_string(n + 1) + ")\n" + std::to_string(n + 1) + "\n\n";
    s += ">  <CLASS>  (" + std::to_string(n + 1) + ")\n" + "ABCD"[n % 4] + std::string("\n\n");
    // % binds before /, so n = 37 gives 4 + 7/10.0 = 4.7; std::to_string writes it as "4.700000".
    s += ">  <PIC50>  (" + std::to_string(n + 1) + ")\n" + std::to_string(4 + n % 50 / 10.0) +
         "\n\n";
    // Each record ends with the "$$$$" line, after its three fields.
    s += "$$$$\n";
  }
  return s;
}

} // namespace selvane_bench
