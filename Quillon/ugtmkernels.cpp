// The vector helpers here and in uexp.h take and return 64-byte vectors; they are always
// inlined, so no call ever passes one, and the ABI note for such parameters (silenced in the
// build) does not apply.
#include "ugtmkernels.h"

#include "uexp.h"
#include "ulog.h"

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

PARDEL_INLINE bool AllLanes(v8l Mask) {
  bool all = true;
  for (int l = 0; l < Lanes; ++l) all = all && Mask[l];
  return all;
}

PARDEL_INLINE bool AllZero(v8d v) {
  return AllLanes(v == 0.0);
}

// Terms below the cut-off are 0; a vector whose lanes are all cut needs no exponential.
PARDEL_INLINE v8d CutExpV(v8d t, double Cut) {
  const v8l cut = t < Cut;
  if (AllLanes(cut)) return Splat(0.0);
  return cut ? Splat(0.0) : ExpV(t);
}
PARDEL_INLINE double CutExp(double t, double Cut) {
  return t < Cut ? 0.0 : GTMExp(t);
}

#define PARDEL_TARGET(isa) __attribute__((target(isa)))

// The widest of three builds of a loop that this machine runs.
template <class F> F Dispatch(F Avx512, F Avx2, F Plain) {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return Avx512;
  return __builtin_cpu_supports("avx2") ? Avx2 : Plain;
}

// Scratch of one thread, allocated once and reused by every later call.
double* Scratch(size_t Size) {
  thread_local TAlignedVector buf;
  if (buf.size() < Size) buf.assign(Size, 0.0);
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

// Transposes eight rows of eight values: afterwards c[j][i] holds what c[i][j] held.
PARDEL_INLINE void Transpose(v8d* c) {
  v8d t[Lanes], u[Lanes];
  for (int i = 0; i < Lanes; i += 2) {
    t[i] = __builtin_shufflevector(c[i], c[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[i + 1] = __builtin_shufflevector(c[i], c[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
  for (int i = 0; i < Lanes; i += 4)
    for (int h = 0; h < 2; ++h) {
      u[i + h] = __builtin_shufflevector(t[i + h], t[i + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + h + 2] = __builtin_shufflevector(t[i + h], t[i + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  for (int h = 0; h < 4; ++h) {
    c[h] = __builtin_shufflevector(u[h], u[h + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    c[h + 4] = __builtin_shufflevector(u[h], u[h + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// Eight rows at a time, lane j being row First + j (the last row repeated past Count): the
// distances of eight nodes are loaded row by row and transposed, so that every lane sums its
// own row in ascending node order.
struct TRowGroup {
  const double* d2[Lanes];
  TRowGroup(const TMatrix& Dist2, int First, int Count) {
    for (int j = 0; j < Lanes; ++j) d2[j] = Dist2[First + std::min(j, Count - 1)] + 1;
  }
  // c[i] = the distances of node k + i for the eight rows.
  PARDEL_INLINE void Nodes(int k, v8d* c) const {
    for (int i = 0; i < Lanes; ++i) c[i] = Load(d2[i] + k);
    Transpose(c);
  }
  PARDEL_INLINE v8d Node(int k) const {
    v8d c;
    for (int j = 0; j < Lanes; ++j) c[j] = d2[j][k];
    return c;
  }
};

// The E-step terms of a row group, exp(m - h) above the cut-off, into buf[k * 8 + j]; returns
// their sums.
PARDEL_INLINE v8d ResponsibilityGroup(const TRowGroup& G, int K, double beta, double Cut,
                                      double* buf) {
  v8d m;
  for (int j = 0; j < Lanes; ++j) m[j] = MinScaled(G.d2[j], K, beta);
  v8d s = Splat(0.0);
  int k = 0;
  for (; k + Lanes <= K; k += Lanes) {
    v8d c[Lanes];
    G.Nodes(k, c);
    for (int i = 0; i < Lanes; ++i) {
      const v8d e = CutExpV(m - (beta * c[i]) * 0.5, Cut);
      Store(buf + (k + i) * Lanes, e);
      s += e;
    }
  }
  for (; k < K; ++k) {
    const v8d t = m - (beta * G.Node(k)) * 0.5;
    v8d e;
    for (int j = 0; j < Lanes; ++j) e[j] = CutExp(t[j], Cut);
    Store(buf + k * Lanes, e);
    s += e;
  }
  return s;
}

// The sums of the log-likelihood terms exp(-beta * (d - dmin) * 0.5) of a row group.
PARDEL_INLINE v8d LikelihoodGroup(const TRowGroup& G, int K, double beta, v8d& dmin) {
  for (int j = 0; j < Lanes; ++j) dmin[j] = MinDistance(G.d2[j], K);
  v8d s = Splat(0.0);
  int k = 0;
  for (; k + Lanes <= K; k += Lanes) {
    v8d c[Lanes];
    G.Nodes(k, c);
    for (int i = 0; i < Lanes; ++i) s += CutExpV((-beta * (c[i] - dmin)) * 0.5, Cutoff);
  }
  for (; k < K; ++k) {
    const v8d t = (-beta * (G.Node(k) - dmin)) * 0.5;
    for (int j = 0; j < Lanes; ++j) s[j] += CutExp(t[j], Cutoff);
  }
  return s;
}

// Squared distances of rows n0..n1-1 to every node, Rows data rows against each group of
// eight nodes; the node groups are taken in tiles that stay in the core's cache.
template <int Rows>
PARDEL_INLINE void Dist2Tiles(const TMatrix& Z, const double* Y, int D, int K, const TMatrix& Dist2,
                              int n0, int n1) {
  constexpr int TileGroups = 32;
  const int groups = (K + Lanes - 1) / Lanes;
  for (int gt = 0; gt < groups; gt += TileGroups) {
    const int ge = std::min(groups, gt + TileGroups);
    for (int n = n0; n < n1; n += Rows) {
      const int nr = std::min(Rows, n1 - n);
      const double* z[Rows];
      for (int r = 0; r < Rows; ++r) z[r] = Z[n + std::min(r, nr - 1)] + 1;
      for (int g = gt; g < ge; ++g) {
        const double* y = Y + static_cast<size_t>(g) * D * Lanes;
        v8d acc[Rows];
#pragma GCC unroll 8
        for (int r = 0; r < Rows; ++r) acc[r] = Splat(0.0);
        for (int d = 0; d < D; ++d) {
          const v8d yv = Load(y + d * Lanes);
#pragma GCC unroll 8
          for (int r = 0; r < Rows; ++r) {
            const v8d t = yv - z[r][d];
            acc[r] += t * t;
          }
        }
        const int kn = std::min(Lanes, K - g * Lanes);
        for (int r = 0; r < nr; ++r) {
          double* out = Dist2[n + r] + 1 + g * Lanes;
          if (kn == Lanes)
            Store(out, acc[r]);
          else
            for (int l = 0; l < kn; ++l) out[l] = acc[r][l];
        }
      }
    }
  }
}

using TDist2Fn = void (*)(const TMatrix&, const double*, int, int, const TMatrix&, int, int);

PARDEL_TARGET("avx512f")
void Dist2Avx512(const TMatrix& Z, const double* Y, int D, int K, const TMatrix& Dist2, int n0,
                 int n1) {
  Dist2Tiles<8>(Z, Y, D, K, Dist2, n0, n1);
}
PARDEL_TARGET("avx2")
void Dist2Avx2(const TMatrix& Z, const double* Y, int D, int K, const TMatrix& Dist2, int n0,
               int n1) {
  Dist2Tiles<4>(Z, Y, D, K, Dist2, n0, n1);
}
void Dist2Plain(const TMatrix& Z, const double* Y, int D, int K, const TMatrix& Dist2, int n0,
                int n1) {
  Dist2Tiles<2>(Z, Y, D, K, Dist2, n0, n1);
}

// Rows of a tile of weighted sums share one copy of their data values: row n of the tile
// holds its descriptors padded to whole vectors, at P + n * Chunks * 8.
constexpr int SumTile = 512;

// Packs rows First..First+Count-1; false when one of their values is not finite.
PARDEL_INLINE bool PackRows(const TMatrix& Z, int D, int Chunks, int First, int Count, double* P) {
  bool finite = true;
  for (int n = 0; n < Count; ++n) {
    const double* z = Z[First + n] + 1;
    double* p = P + static_cast<size_t>(n) * Chunks * Lanes;
    for (int d = 0; d < Chunks * Lanes; ++d) {
      const double v = d < D ? z[d] : 0.0;
      finite = finite && std::isfinite(v);
      p[d] = v;
    }
  }
  return finite;
}

// The rows of the tile that add anything for nodes r[0..Nodes-1]. A zero responsibility
// times a finite value adds a zero, which leaves every sum as it is, so such rows are
// skipped when the tile's values are all finite.
template <int Nodes>
PARDEL_INLINE int ActiveRows(const double* const* r, int Count, bool Finite, int* Rows) {
  int m = 0;
  for (int n = 0; n < Count; ++n) {
    bool any = !Finite;
    for (int i = 0; i < Nodes; ++i) any = any || r[i][n] != 0.0;
    Rows[m] = n;
    m += any;
  }
  return m;
}

// Loads and stores of the first Count lanes, whole vectors when Count covers them all.
PARDEL_INLINE v8d LoadPart(const double* p, int Count) {
  if (Count >= Lanes) return Load(p);
  v8d v = Splat(0.0);
  for (int l = 0; l < Lanes; ++l)
    if (l < Count) v[l] = p[l];
  return v;
}

PARDEL_INLINE void StorePart(double* p, v8d v, int Count) {
  if (Count >= Lanes) return Store(p, v);
  for (int l = 0; l < Lanes; ++l)
    if (l < Count) p[l] = v[l];
}

// Adds the tile's terms of the active rows to B[k][chunks c..c+Count-1] for the nodes k of
// b[0..Nodes-1] (responsibilities r[i]), in row order; each value loaded serves every node.
template <int Nodes, int Count>
PARDEL_INLINE void SumChunks(const double* P, int Chunks, const double* const* r, const int* Rows,
                             int Active, int D, int c, double* const* b) {
  v8d acc[Nodes][Count];
#pragma GCC unroll 32
  for (int i = 0; i < Nodes; ++i)
#pragma GCC unroll 32
    for (int v = 0; v < Count; ++v)
      acc[i][v] = LoadPart(b[i] + (c + v) * Lanes, D - (c + v) * Lanes);
  for (int a = 0; a < Active; ++a) {
    const int n = Rows[a];
    const double* p = P + (static_cast<size_t>(n) * Chunks + c) * Lanes;
#pragma GCC unroll 32
    for (int v = 0; v < Count; ++v) {
      const v8d z = Load(p + v * Lanes);
#pragma GCC unroll 32
      for (int i = 0; i < Nodes; ++i) acc[i][v] += z * r[i][n];
    }
  }
#pragma GCC unroll 32
  for (int i = 0; i < Nodes; ++i)
#pragma GCC unroll 32
    for (int v = 0; v < Count; ++v)
      StorePart(b[i] + (c + v) * Lanes, acc[i][v], D - (c + v) * Lanes);
}

// The tile's terms for nodes k..k+Nodes-1 over the given active rows.
template <int Nodes, int Block>
PARDEL_INLINE void SumNodes(const TMatrix& R, const double* P, int Chunks, int First, int D,
                            const TMatrix& B, int k, const int* Rows, int Active) {
  const double* r[Nodes];
  double* b[Nodes];
  for (int i = 0; i < Nodes; ++i) {
    r[i] = R[k + i] + First;
    b[i] = B[k + i] + 1;
  }
  int c = 0;
  for (; c + Block <= Chunks; c += Block)
    SumChunks<Nodes, Block>(P, Chunks, r, Rows, Active, D, c, b);
  for (; c < Chunks; ++c) SumChunks<Nodes, 1>(P, Chunks, r, Rows, Active, D, c, b);
}

// G and B of nodes k0..k1-1, the data rows taken tile by tile. Shared nodes go through the
// tile together, each value loaded serving all of them, when they share most of their active
// rows; otherwise each node goes alone over its own rows (Single chunks summed at once).
template <int Shared, int SharedBlock, int Single>
PARDEL_INLINE void WeightedSumTiles(const TMatrix& R, const TMatrix& Z, int N, int D,
                                    const TMatrix& B, const TVector& G, int k0, int k1) {
  const int chunks = (D + Lanes - 1) / Lanes;
  double* P = Scratch(static_cast<size_t>(chunks) * SumTile * Lanes);
  int any[SumTile], own[Shared][SumTile];
  for (int k = k0; k < k1; ++k) {
    G[k] = 0;
    std::fill(B[k] + 1, B[k] + 1 + D, 0.0);
  }
  for (int nt = 1; nt <= N; nt += SumTile) {
    const int count = std::min(SumTile, N + 1 - nt);
    const bool finite = PackRows(Z, D, chunks, nt, count, P);
    for (int k = k0; k < k1; k += 4) { // four node totals side by side, each in row order
      const int nodes = std::min(4, k1 - k);
      double g[4] = {};
      const double* r[4];
      for (int i = 0; i < 4; ++i) {
        r[i] = R[k + std::min(i, nodes - 1)] + nt;
        g[i] = G[k + std::min(i, nodes - 1)];
      }
      for (int n = 0; n < count; ++n)
        for (int i = 0; i < 4; ++i) g[i] += r[i][n];
      for (int i = 0; i < nodes; ++i) G[k + i] = g[i];
    }
    for (int k = k0; k < k1; k += Shared) {
      const int nodes = std::min(Shared, k1 - k);
      const double* r[Shared];
      int active[Shared], alone = 0;
      for (int i = 0; i < nodes; ++i) {
        r[i] = R[k + i] + nt;
        alone += active[i] = ActiveRows<1>(&r[i], count, finite, own[i]);
      }
      const int together = nodes == Shared ? ActiveRows<Shared>(r, count, finite, any) : 0;
      // A shared row costs each node about 5/8 of what a row of its own costs.
      if (nodes == Shared && together * Shared * 5 < alone * 8) {
        SumNodes<Shared, SharedBlock>(R, P, chunks, nt, D, B, k, any, together);
        continue;
      }
      for (int i = 0; i < nodes; ++i)
        SumNodes<1, Single>(R, P, chunks, nt, D, B, k + i, own[i], active[i]);
    }
  }
}

using TSumsFn = void (*)(const TMatrix&, const TMatrix&, int, int, const TMatrix&, const TVector&,
                         int, int);

PARDEL_TARGET("avx512f")
void SumsAvx512(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B,
                const TVector& G, int k0, int k1) {
  WeightedSumTiles<4, 6, 24>(R, Z, N, D, B, G, k0, k1);
}
PARDEL_TARGET("avx2")
void SumsAvx2(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B, const TVector& G,
              int k0, int k1) {
  WeightedSumTiles<2, 2, 6>(R, Z, N, D, B, G, k0, k1);
}
void SumsPlain(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B, const TVector& G,
               int k0, int k1) {
  WeightedSumTiles<2, 1, 3>(R, Z, N, D, B, G, k0, k1);
}

} // namespace

void PackNodeImages(const TMatrix& MatY, int K, int D, TAlignedVector& Packed) {
  Packed.assign(static_cast<size_t>(Padded(K)) * D, 0.0);
  for (int k = 0; k < K; ++k) {
    double* p = Packed.data() + static_cast<size_t>(k / Lanes) * D * Lanes + k % Lanes;
    const double* y = MatY[k + 1] + 1;
    for (int d = 0; d < D; ++d) p[d * Lanes] = y[d];
  }
}

void Dist2Rows(const TMatrix& Z, const TAlignedVector& Packed, int D, int K, const TMatrix& Dist2,
               int n0, int n1) {
  static const TDist2Fn impl = Dispatch<TDist2Fn>(Dist2Avx512, Dist2Avx2, Dist2Plain);
  impl(Z, Packed.data(), D, K, Dist2, n0, n1);
}

// A block takes as many row groups as fit in about 1.6 MB of scratch (at most 16), so that
// each row of R receives many vectors at once.
PARDEL_CLONES void ResponsibilityRows(const TMatrix& Dist2, double beta, double Cut, int K,
                                      const TMatrix& R, int n0, int n1) {
  constexpr int MaxGroups = 16;
  const size_t stride = static_cast<size_t>(K) * Lanes;
  const int most =
      std::clamp(static_cast<int>((size_t{1600} << 10) / (stride * sizeof(double))), 1, MaxGroups);
  double* buf = Scratch(stride * most);
  for (int n = n0; n < n1; n += most * Lanes) {
    const int nr = std::min(most * Lanes, n1 - n);
    const int groups = (nr + Lanes - 1) / Lanes;
    v8d s[MaxGroups];
    bool ordered[MaxGroups]; // no NaN sum: a vector of zeros then stays zeros (0 / s is 0)
    for (int g = 0; g < groups; ++g) {
      const TRowGroup rows(Dist2, n + g * Lanes, std::min(Lanes, nr - g * Lanes));
      s[g] = ResponsibilityGroup(rows, K, beta, Cut, buf + g * stride);
      ordered[g] = AllLanes(s[g] == s[g]);
    }
    for (int k = 0; k < K; ++k) {
      double* out = R[k + 1] + n;
      for (int g = 0; g < groups; ++g) {
        v8d v = Load(buf + g * stride + k * Lanes);
        if (!(AllZero(v) && ordered[g])) v = s[g] == 0.0 ? Splat(0.0) : v / s[g];
        StorePart(out + g * Lanes, v, nr - g * Lanes);
      }
    }
  }
}

PARDEL_CLONES void LogLikelihoodRows(const TMatrix& Dist2, double beta, int K, double Base,
                                     const TVector& LLn, int n0, int n1) {
  for (int n = n0; n < n1; n += Lanes) {
    const int nr = std::min(Lanes, n1 - n);
    v8d dmin;
    const v8d s = LikelihoodGroup(TRowGroup(Dist2, n, nr), K, beta, dmin);
    for (int j = 0; j < nr; ++j) LLn[n + j] = (Base - (dmin[j] * beta) * 0.5) + GTMLog(s[j]);
  }
}

void WeightedSums(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B,
                  const TVector& G, int k0, int k1) {
  static const TSumsFn impl = Dispatch<TSumsFn>(SumsAvx512, SumsAvx2, SumsPlain);
  impl(R, Z, N, D, B, G, k0, k1);
}

// Products Dist2[n][k] * R[k][n] of 64 rows at a time, R read through 8 x 8 transposes so
// that each of its rows gives 64 values at once; then the one sum in row-major order.
PARDEL_CLONES double WeightedDistanceSum(const TMatrix& Dist2, const TMatrix& R, int N, int K) {
  constexpr int Groups = 8;
  const int Kp = Padded(K);
  double* prod = Scratch(static_cast<size_t>(Kp) * Lanes * Groups);
  double s = 0;
  for (int nb = 1; nb <= N; nb += Groups * Lanes) {
    const int nr = std::min(Groups * Lanes, N + 1 - nb);
    const int full = nr / Lanes; // groups of eight rows
    int k = 0;
    for (; k + Lanes <= K; k += Lanes)
      for (int g = 0; g < full; ++g) {
        v8d c[Lanes];
        for (int i = 0; i < Lanes; ++i) c[i] = Load(R[k + 1 + i] + nb + g * Lanes);
        Transpose(c);
        for (int j = 0; j < Lanes; ++j) {
          const int row = g * Lanes + j;
          Store(prod + static_cast<size_t>(row) * Kp + k, Load(Dist2[nb + row] + 1 + k) * c[j]);
        }
      }
    for (int row = 0; row < nr; ++row) {
      const int from = row < full * Lanes ? k : 0; // rows past the groups and the last nodes
      for (int kk = from; kk < K; ++kk)
        prod[static_cast<size_t>(row) * Kp + kk] = Dist2[nb + row][kk + 1] * R[kk + 1][nb + row];
    }
    for (int row = 0; row < nr; ++row) {
      const double* p = prod + static_cast<size_t>(row) * Kp;
      for (int kk = 0; kk < K; ++kk) s += p[kk];
    }
  }
  return s;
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

void PackWeights(const TMatrix& W, int D, int M, TAlignedVector& WT) {
  const size_t Dp = Padded(D);
  WT.assign(M * Dp, 0.0);
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) WT[(m - 1) * Dp + d - 1] = W[d][m];
}

PARDEL_CLONES void NodeImages(const TMatrix& Phi, const TAlignedVector& WT, int M, int D,
                              const TMatrix& Y, int k0, int k1) {
  constexpr int Chunk = 4; // vectors of descriptors summed at once
  const int Dp = Padded(D);
  for (int k = k0; k < k1; ++k) {
    const double* p = Phi[k] + 1;
    double* y = Y[k] + 1;
    for (int d = 0; d < D; d += Chunk * Lanes) {
      v8d a0 = Splat(0.0), a1 = a0, a2 = a0, a3 = a0;
      const double* w = WT.data() + d;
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
