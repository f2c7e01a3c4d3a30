// Data on which NIPALS settles into an exact cycle, shared by its tests and its soak.
#pragma once

#include "utypes.h"

#include <random>
#include <vector>

namespace pardel::testing {

// n items of m variables: three latent factors of decreasing spread plus a little noise,
// the kind of data whose NIPALS iteration settles into an exact cycle.
inline TMatrix FactorData(int n, int m, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> nd;
  std::vector<double> f(3 * m);
  for (double& v : f) v = nd(gen);
  TMatrix x;
  DimMatrix(x, n, m);
  for (int i = 1; i <= n; ++i) {
    const double a[3] = {6 * nd(gen), 3 * nd(gen), nd(gen)};
    for (int j = 1; j <= m; ++j) {
      double v = 0.05 * nd(gen);
      for (int k = 0; k < 3; ++k) v += a[k] * f[k * m + j - 1];
      x[i][j] = v;
    }
  }
  return x;
}

} // namespace pardel::testing
