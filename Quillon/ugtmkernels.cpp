#include "ugtmkernels.h"

#include "uexp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pardel::gtmk {

namespace {

typedef double v8d __attribute__((vector_size(64)));
typedef double v8du __attribute__((vector_size(64), aligned(8)));
typedef int64_t v8l __attribute__((vector_size(64)));

#define PARDEL_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#define PARDEL_INLINE inline __attribute__((always_inline))

constexpr double Cutoff = -103.2109;
constexpr double Huge = 1.7E308;

PARDEL_INLINE v8d Load(const double* p) {
  return *reinterpret_cast<const v8du*>(p);
}
PARDEL_INLINE void Store(double* p, v8d v) {
  *reinterpret_cast<v8du*>(p) = v;
}
PARDEL_INLINE v8d Splat(double x) {
  return v8d{x, x, x, x, x, x, x, x};
}

// The engine's exponential on eight lanes; the same operations as GTMExp for arguments whose
// result is a normal number, so vector lanes and scalar tails agree bit for bit.
PARDEL_INLINE v8d ExpV(v8d x) {
  v8d shifted;
  const v8d y = expdetail::Reduced(x, shifted);
  return y * (v8d)(((v8l)shifted + 1023) << 52);
}

PARDEL_INLINE v8d CutExpV(v8d t) {
  return t < Cutoff ? Splat(0.0) : ExpV(t);
}
PARDEL_INLINE double CutExp(double t) {
  return t < Cutoff ? 0.0 : GTMExp(t);
}

// Scratch of one thread: eight rows of node terms, node-major (buf[k * 8 + j] for row j).
double* RowBuffer(int K) {
  thread_local std::vector<double> buf;
  const size_t need = static_cast<size_t>(Padded(K)) * Lanes;
  if (buf.size() < need) buf.assign(need, 0.0);
  return buf.data();
}

// Smallest h = (beta * d2) * 0.5 over the row, replaced by every value not above it.
PARDEL_INLINE double MinScaled(const double* d2, int K, double beta) {
  v8d mv = Splat(Huge);
  int k = 0;
  for (; k + Lanes <= K; k += Lanes) {
    const v8d h = (beta * Load(d2 + k)) * 0.5;
    mv = h <= mv ? h : mv;
  }
  double m = Huge;
  for (int l = 0; l < Lanes; ++l)
    if (mv[l] <= m) m = mv[l];
  for (; k < K; ++k) {
    const double h = (beta * d2[k]) * 0.5;
    if (h <= m) m = h;
  }
  return m;
}

// Smallest distance of the row, replaced only by a strictly smaller value.
PARDEL_INLINE double MinDistance(const double* d2, int K) {
  v8d mv = Splat(Huge);
  int k = 0;
  for (; k + Lanes <= K; k += Lanes) {
    const v8d d = Load(d2 + k);
    mv = d < mv ? d : mv;
  }
  double m = Huge;
  for (int l = 0; l < Lanes; ++l)
    if (mv[l] < m) m = mv[l];
  for (; k < K; ++k)
    if (d2[k] < m) m = d2[k];
  return m;
}

PARDEL_INLINE void PutLanes(double* buf, int k, int j, v8d v) {
  for (int l = 0; l < Lanes; ++l) buf[(k + l) * Lanes + j] = v[l];
}

// Per-lane sums of the node terms in ascending node order.
PARDEL_INLINE v8d LaneSums(const double* buf, int K) {
  v8d s = Splat(0.0);
  for (int k = 0; k < K; ++k) s += Load(buf + k * Lanes);
  return s;
}

// The E-step terms of one row: exp(m - h) above the cut-off, into lane j of buf.
PARDEL_INLINE void ResponsibilityTerms(const double* d2, int K, double beta, double* buf, int j) {
  const double m = MinScaled(d2, K, beta);
  int k = 0;
  for (; k + Lanes <= K; k += Lanes) {
    const v8d t = m - (beta * Load(d2 + k)) * 0.5;
    PutLanes(buf, k, j, CutExpV(t));
  }
  for (; k < K; ++k) buf[k * Lanes + j] = CutExp(m - (beta * d2[k]) * 0.5);
}

// The log-likelihood terms of one row: exp(-beta * (d - dmin) * 0.5) above the cut-off.
PARDEL_INLINE double LikelihoodTerms(const double* d2, int K, double beta, double* buf, int j) {
  const double dmin = MinDistance(d2, K);
  int k = 0;
  for (; k + Lanes <= K; k += Lanes) {
    const v8d t = (-beta * (Load(d2 + k) - dmin)) * 0.5;
    PutLanes(buf, k, j, CutExpV(t));
  }
  for (; k < K; ++k) buf[k * Lanes + j] = CutExp((-beta * (d2[k] - dmin)) * 0.5);
  return dmin;
}

} // namespace

PARDEL_CLONES void Dist2Rows(const TMatrix& Z, const double* YT, int Kp, int D, int K,
                             const TMatrix& Dist2, int n0, int n1) {
  constexpr int Rows = 4;
  constexpr int Tile = 256; // nodes whose images stay in the core's cache for a pass
  for (int kt = 0; kt < K; kt += Tile) {
    const int ke = std::min(K, kt + Tile);
    for (int n = n0; n < n1; n += Rows) {
      const int nr = std::min(Rows, n1 - n);
      const double* z[Rows];
      for (int r = 0; r < Rows; ++r) z[r] = Z[n + std::min(r, nr - 1)] + 1;
      for (int k = kt; k < ke; k += Lanes) {
        v8d a0 = Splat(0.0), a1 = a0, a2 = a0, a3 = a0;
        const double* y = YT + k;
        for (int d = 0; d < D; ++d, y += Kp) {
          const v8d yv = Load(y);
          const v8d t0 = yv - z[0][d], t1 = yv - z[1][d], t2 = yv - z[2][d], t3 = yv - z[3][d];
          a0 += t0 * t0;
          a1 += t1 * t1;
          a2 += t2 * t2;
          a3 += t3 * t3;
        }
        const v8d acc[Rows] = {a0, a1, a2, a3};
        const int kn = std::min(Lanes, K - k);
        for (int r = 0; r < nr; ++r) {
          double* out = Dist2[n + r] + 1 + k;
          if (kn == Lanes)
            Store(out, acc[r]);
          else
            for (int l = 0; l < kn; ++l) out[l] = acc[r][l];
        }
      }
    }
  }
}

PARDEL_CLONES void ResponsibilityRows(const TMatrix& Dist2, double beta, int K, const TMatrix& R,
                                      int n0, int n1) {
  double* buf = RowBuffer(K);
  for (int n = n0; n < n1; n += Lanes) {
    const int nr = std::min(Lanes, n1 - n);
    for (int j = 0; j < nr; ++j) ResponsibilityTerms(Dist2[n + j] + 1, K, beta, buf, j);
    const v8d s = LaneSums(buf, K);
    const auto zero = s == 0.0;
    for (int k = 0; k < K; ++k) {
      v8d v = Load(buf + k * Lanes) / s;
      v = zero ? Splat(0.0) : v;
      double* out = R[k + 1] + n;
      if (nr == Lanes)
        Store(out, v);
      else
        for (int j = 0; j < nr; ++j) out[j] = v[j];
    }
  }
}

PARDEL_CLONES void LogLikelihoodRows(const TMatrix& Dist2, double beta, int K, double Base,
                                     const TVector& LLn, int n0, int n1) {
  double* buf = RowBuffer(K);
  double dmin[Lanes];
  for (int n = n0; n < n1; n += Lanes) {
    const int nr = std::min(Lanes, n1 - n);
    for (int j = 0; j < nr; ++j) dmin[j] = LikelihoodTerms(Dist2[n + j] + 1, K, beta, buf, j);
    const v8d s = LaneSums(buf, K);
    for (int j = 0; j < nr; ++j) LLn[n + j] = (Base - (dmin[j] * beta) * 0.5) + std::log(s[j]);
  }
}

PARDEL_CLONES void WeightedSums(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B,
                                const TVector& G, int k0, int k1) {
  constexpr int Nodes = 4;
  constexpr int Tile = 128; // data rows whose values stay in the core's cache for a pass
  for (int k = k0; k < k1; ++k) {
    G[k] = 0;
    std::fill(B[k] + 1, B[k] + 1 + D, 0.0);
  }
  for (int nt = 1; nt <= N; nt += Tile) {
    const int ne = std::min(N + 1, nt + Tile);
    for (int kb = k0; kb < k1; kb += Nodes) {
      const int kr = std::min(Nodes, k1 - kb);
      const double* r[Nodes];
      for (int i = 0; i < Nodes; ++i) r[i] = R[kb + std::min(i, kr - 1)];
      for (int i = 0; i < kr; ++i) {
        double g = G[kb + i];
        for (int n = nt; n < ne; ++n) g += r[i][n];
        G[kb + i] = g;
      }
      int d = 1;
      for (; d + Lanes - 1 <= D; d += Lanes) {
        v8d a0 = Load(B[kb] + d), a1 = Load(B[kb + std::min(1, kr - 1)] + d),
            a2 = Load(B[kb + std::min(2, kr - 1)] + d), a3 = Load(B[kb + std::min(3, kr - 1)] + d);
        for (int n = nt; n < ne; ++n) {
          const v8d z = Load(Z[n] + d);
          a0 += z * r[0][n];
          a1 += z * r[1][n];
          a2 += z * r[2][n];
          a3 += z * r[3][n];
        }
        const v8d acc[Nodes] = {a0, a1, a2, a3};
        for (int i = 0; i < kr; ++i) Store(B[kb + i] + d, acc[i]);
      }
      for (; d <= D; ++d)
        for (int i = 0; i < kr; ++i) {
          double b = B[kb + i][d];
          for (int n = nt; n < ne; ++n) b += Z[n][d] * r[i][n];
          B[kb + i][d] = b;
        }
    }
  }
}

PARDEL_CLONES void NormalRows(const TMatrix& Phi, const TVector& G, int K, int M, const TMatrix& A,
                              int i0, int i1) {
  for (int i = i0; i < i1; ++i) {
    double* a = A[i] + 1;
    std::fill(a, a + M, 0.0);
    for (int k = 1; k <= K; ++k) {
      const double* p = Phi[k] + 1;
      const double pi = Phi[k][i], g = G[k];
      int j = 0;
      for (; j + Lanes <= M; j += Lanes) Store(a + j, Load(a + j) + (Load(p + j) * pi) * g);
      for (; j < M; ++j) a[j] += (p[j] * pi) * g;
    }
  }
}

PARDEL_CLONES void RightHandSide(const TMatrix& B, const TMatrix& Phi, int K, int M, int d,
                                 const TVector& Rhs) {
  double* s = Rhs.Data() + 1;
  std::fill(s, s + M, 0.0);
  for (int k = 1; k <= K; ++k) {
    const double b = B[k][d];
    const double* p = Phi[k] + 1;
    int m = 0;
    for (; m + Lanes <= M; m += Lanes) Store(s + m, Load(s + m) + b * Load(p + m));
    for (; m < M; ++m) s[m] += b * p[m];
  }
}

PARDEL_CLONES void NodeImages(const TMatrix& Phi, const double* WT, int Dp, int M, int D,
                              const TMatrix& MatY, int k0, int k1) {
  constexpr int Chunk = 4; // vectors of descriptors summed at once
  for (int k = k0; k < k1; ++k) {
    const double* p = Phi[k] + 1;
    double* y = MatY[k] + 1;
    for (int d = 0; d < D; d += Chunk * Lanes) {
      v8d a0 = Splat(0.0), a1 = a0, a2 = a0, a3 = a0;
      const double* w = WT + d;
      for (int m = 0; m < M; ++m, w += Dp) {
        a0 += p[m] * Load(w);
        if (d + Lanes < Dp) a1 += p[m] * Load(w + Lanes);
        if (d + 2 * Lanes < Dp) a2 += p[m] * Load(w + 2 * Lanes);
        if (d + 3 * Lanes < Dp) a3 += p[m] * Load(w + 3 * Lanes);
      }
      const v8d acc[Chunk] = {a0, a1, a2, a3};
      const int dn = std::min(Chunk * Lanes, D - d);
      for (int l = 0; l < dn; ++l) y[d + l] = acc[l / Lanes][l % Lanes];
    }
  }
}

} // namespace pardel::gtmk
