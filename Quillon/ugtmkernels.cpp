// Each kernel is written once as a template on its level, whose tiles it takes, and built by
// AtLevel for every level; the level setting chooses the build at each call. The tiles keep
// their accumulators and loads within the level's registers (32 zmm at AVX-512, 16 ymm or xmm
// below). Every lane computes its own
// output in the same order whatever the width, so all builds give the same bits. The vector
// helpers take and return vectors up to 64 bytes; they are always inlined, so no call ever
// passes one, and the ABI note for such parameters (silenced in the build) does not apply.
#include "ugtmkernels.h"

#include "uexp.h"
#include "ulog.h"
#include "usimd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pardel::gtmk {

namespace {

using namespace simd;

// The tiles of a level, by its lanes and its vector registers, so that a level that shares a
// width with another but not its registers has tiles of its own. W: lanes of a vector.
// DistRows: data rows against one group of eight nodes (DistRows * 8 / W accumulators).
// Shared, SharedBlock: nodes summed together and the vectors of descriptors each of them
// accumulates at once; Single: the vectors of one node alone. ImageVectors: the vectors of
// descriptors of one node image summed at once.
template <int W, int Registers> struct TTilesOf;
template <> struct TTilesOf<2, 16> {
  static constexpr int DistRows = 2, Shared = 2, SharedBlock = 5, Single = 12, ImageVectors = 8;
};
template <> struct TTilesOf<4, 16> {
  static constexpr int DistRows = 4, Shared = 4, SharedBlock = 2, Single = 12, ImageVectors = 8;
};
template <> struct TTilesOf<8, 32> {
  static constexpr int DistRows = 8, Shared = 4, SharedBlock = 5, Single = 23, ImageVectors = 8;
};
template <class L> struct TTiles : L, TTilesOf<L::W, L::Registers> {};

constexpr double Huge = 1.7E308;

// The engine's exponential on W lanes; the same operations as GTMExp for arguments whose
// result is a normal number, so vector lanes and scalar tails agree bit for bit.
template <int W> PARDEL_INLINE TVec<W> ExpV(TVec<W> x) {
  TVec<W> shifted;
  const TVec<W> y = expdetail::Reduced(x, shifted);
  return y * (TVec<W>)(((TInt<W>)shifted + 1023) << 52);
}

// Terms below the cut-off are 0; a vector whose lanes are all cut needs no exponential.
template <int W> PARDEL_INLINE TVec<W> CutExpV(TVec<W> t, double Cut) {
  const TMask<W> cut = Less<W>(t, Splat<W>(Cut));
  if (All<W>(cut)) return Splat<W>(0.0);
  return Select<W>(cut, Splat<W>(0.0), ExpV<W>(t));
}
PARDEL_INLINE double CutExp(double t, double Cut) {
  return t < Cut ? 0.0 : GTMExp(t);
}

// Scratch of one thread, allocated once and reused by every later call.
double* Scratch(size_t Size) {
  thread_local TAlignedVector buf;
  if (buf.size() < Size) buf.assign(Size, 0.0);
  return buf.data();
}

// Smallest h = (beta * d2) * 0.5 over the row, replaced by every value not above it.
template <int W> PARDEL_INLINE double MinScaled(const double* d2, int K, double beta) {
  TVec<W> mv = Splat<W>(Huge);
  int k = 0;
  for (; k + W <= K; k += W) {
    const TVec<W> h = (beta * Load<W>(d2 + k)) * 0.5;
    mv = h <= mv ? h : mv;
  }
  double m = Huge;
  for (int l = 0; l < W; ++l)
    if (mv[l] <= m) m = mv[l];
  for (; k < K; ++k) {
    const double h = (beta * d2[k]) * 0.5;
    if (h <= m) m = h;
  }
  return m;
}

// Smallest distance of the row, replaced only by a strictly smaller value.
template <int W> PARDEL_INLINE double MinDistance(const double* d2, int K) {
  TVec<W> mv = Splat<W>(Huge);
  int k = 0;
  for (; k + W <= K; k += W) {
    const TVec<W> d = Load<W>(d2 + k);
    mv = d < mv ? d : mv;
  }
  double m = Huge;
  for (int l = 0; l < W; ++l)
    if (mv[l] < m) m = mv[l];
  for (; k < K; ++k)
    if (d2[k] < m) m = d2[k];
  return m;
}

// W rows at a time, lane j being row First + j (the last row repeated past Count): the
// distances of W nodes are loaded row by row and transposed, so that every lane sums its own
// row in ascending node order.
template <int W> struct TRowGroup {
  const double* d2[W];
  TRowGroup(const TMatrix& Dist2, int First, int Count) {
    for (int j = 0; j < W; ++j) d2[j] = Dist2[First + std::min(j, Count - 1)] + 1;
  }
  // c[i] = the distances of node k + i for the W rows.
  PARDEL_INLINE void Nodes(int k, TVec<W>* c) const {
    for (int i = 0; i < W; ++i) c[i] = Load<W>(d2[i] + k);
    Transpose(c);
  }
  PARDEL_INLINE TVec<W> Node(int k) const {
    TVec<W> c;
    for (int j = 0; j < W; ++j) c[j] = d2[j][k];
    return c;
  }
};

// The E-step terms of a row group, exp(m - h) above the cut-off, into buf[k * W + j]; returns
// their sums.
template <int W>
PARDEL_INLINE TVec<W> ResponsibilityGroup(const TRowGroup<W>& G, int K, double beta, double Cut,
                                          double* buf) {
  TVec<W> m;
  for (int j = 0; j < W; ++j) m[j] = MinScaled<W>(G.d2[j], K, beta);
  TVec<W> s = Splat<W>(0.0);
  int k = 0;
  for (; k + W <= K; k += W) {
    TVec<W> c[W];
    G.Nodes(k, c);
    for (int i = 0; i < W; ++i) {
      const TVec<W> e = CutExpV<W>(m - (beta * c[i]) * 0.5, Cut);
      Store<W>(buf + (k + i) * W, e);
      s += e;
    }
  }
  for (; k < K; ++k) {
    const TVec<W> t = m - (beta * G.Node(k)) * 0.5;
    TVec<W> e;
    for (int j = 0; j < W; ++j) e[j] = CutExp(t[j], Cut);
    Store<W>(buf + k * W, e);
    s += e;
  }
  return s;
}

// The sums of the log-likelihood terms exp(-beta * (d - dmin) * 0.5) of a row group.
template <int W>
PARDEL_INLINE TVec<W> LikelihoodGroup(const TRowGroup<W>& G, int K, double beta, TVec<W>& dmin) {
  for (int j = 0; j < W; ++j) dmin[j] = MinDistance<W>(G.d2[j], K);
  TVec<W> s = Splat<W>(0.0);
  int k = 0;
  for (; k + W <= K; k += W) {
    TVec<W> c[W];
    G.Nodes(k, c);
    for (int i = 0; i < W; ++i) s += CutExpV<W>((-beta * (c[i] - dmin)) * 0.5, Cutoff);
  }
  for (; k < K; ++k) {
    const TVec<W> t = (-beta * (G.Node(k) - dmin)) * 0.5;
    for (int j = 0; j < W; ++j) s[j] += CutExp(t[j], Cutoff);
  }
  return s;
}

// Squared distances of rows n0..n1-1 to every node, DistRows data rows against each group of
// eight nodes (8 / W vectors); the node groups are taken in tiles that stay in the core's cache.
template <class L>
PARDEL_INLINE void Dist2Body(const TMatrix& Z, const double* Y, int D, int K, const TMatrix& Dist2,
                             int n0, int n1) {
  constexpr int W = L::W, Rows = L::DistRows, Parts = Lanes / W, TileGroups = 32;
  const int groups = (K + Lanes - 1) / Lanes;
  for (int gt = 0; gt < groups; gt += TileGroups) {
    const int ge = std::min(groups, gt + TileGroups);
    for (int n = n0; n < n1; n += Rows) {
      const int nr = std::min(Rows, n1 - n);
      const double* z[Rows];
      for (int r = 0; r < Rows; ++r) z[r] = Z[n + std::min(r, nr - 1)] + 1;
      for (int g = gt; g < ge; ++g) {
        const double* y = Y + static_cast<size_t>(g) * D * Lanes;
        TVec<W> acc[Rows][Parts];
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r)
#pragma GCC unroll 8
          for (int p = 0; p < Parts; ++p) acc[r][p] = Splat<W>(0.0);
        for (int d = 0; d < D; ++d) {
          TVec<W> yv[Parts];
#pragma GCC unroll 8
          for (int p = 0; p < Parts; ++p) yv[p] = Load<W>(y + d * Lanes + p * W);
#pragma GCC unroll 16
          for (int r = 0; r < Rows; ++r) {
            const double zr = z[r][d];
#pragma GCC unroll 8
            for (int p = 0; p < Parts; ++p) {
              TVec<W> t;
              if ((r + p) % 2) // half of them off the adders, which the sums also need
                t = SubtractOnMultiplier<L>(yv[p], zr);
              else
                t = yv[p] - zr;
              acc[r][p] += t * t;
            }
          }
        }
        const int kn = std::min(Lanes, K - g * Lanes);
        for (int r = 0; r < nr; ++r) {
          double* out = Dist2[n + r] + 1 + g * Lanes;
          for (int p = 0; p < Parts; ++p) {
            if (kn == Lanes)
              Store<W>(out + p * W, acc[r][p]);
            else
              for (int l = 0; l < W && p * W + l < kn; ++l) out[p * W + l] = acc[r][p][l];
          }
        }
      }
    }
  }
}

// Rows of a tile of weighted sums share one copy of their data values, vector by vector:
// vector v (descriptors v * W + 1.., zero past D) of row n of the tile lies at
// P + (v * SumTile + n) * W, so that a pass over the rows reads each vector's values in order.
constexpr int SumTile = 512;

// Packs rows First..First+Count-1; false when one of their values is not finite.
template <int W>
PARDEL_INLINE bool PackRows(const TMatrix& Z, int D, int Vectors, int First, int Count, double* P) {
  bool finite = true;
  for (int n = 0; n < Count; ++n) {
    const double* z = Z[First + n] + 1;
    for (int d = 0; d < Vectors * W; ++d) {
      const double v = d < D ? z[d] : 0.0;
      finite = finite && std::isfinite(v);
      P[(static_cast<size_t>(d / W) * SumTile + n) * W + d % W] = v;
    }
  }
  return finite;
}

// The rows of the tile that add anything for nodes r[0..Nodes-1], and their responsibilities,
// Nodes a row. A zero responsibility times a finite value adds a zero, which leaves every sum
// as it is, so such rows are skipped when the tile's values are all finite.
template <int Nodes>
PARDEL_INLINE int ActiveRows(const double* const* r, int Count, bool Finite, int* Rows,
                             double* Resp) {
  int m = 0;
  for (int n = 0; n < Count; ++n) {
    bool any = !Finite;
    for (int i = 0; i < Nodes; ++i) {
      Resp[m * Nodes + i] = r[i][n];
      any = any || r[i][n] != 0.0;
    }
    Rows[m] = n;
    m += any;
  }
  return m;
}

// Where the packed rows of a tile of weighted sums lie, and the nodes summed over them.
struct TSumTile {
  const double* P; // the packed rows
  int Vectors;     // vectors per packed row
  int D;
  const int* Rows;    // the active rows, Active of them
  const double* Resp; // their responsibilities, a row's nodes side by side
  int Active;
};

// Adds the tile's terms of the active rows to B[k][vectors c..c+Count-1] for the nodes k of
// b[0..Nodes-1], in row order; each value loaded serves every node. The responsibilities come
// packed with the rows, so that the loop holds two pointers and its accumulators in registers.
template <int W, int Nodes, int Count>
PARDEL_INLINE void SumVectors(const TSumTile& T, int c, double* const* b) {
  TVec<W> acc[Nodes][Count];
#pragma GCC unroll 32
  for (int i = 0; i < Nodes; ++i)
#pragma GCC unroll 32
    for (int v = 0; v < Count; ++v) acc[i][v] = LoadPart<W>(b[i] + (c + v) * W, T.D - (c + v) * W);
  // Counted up to 0 from the end of the rows, so that the loop needs no bound beside its index.
  const double* base = T.P + static_cast<size_t>(c) * SumTile * W;
  const int* rows = T.Rows + T.Active;
  const double* resp = T.Resp + static_cast<size_t>(T.Active) * Nodes;
  for (ptrdiff_t a = -static_cast<ptrdiff_t>(T.Active); a != 0; ++a) {
    const double* p = base + static_cast<size_t>(rows[a]) * W;
    double rn[Nodes];
#pragma GCC unroll 32
    for (int i = 0; i < Nodes; ++i) rn[i] = resp[a * Nodes + i];
#pragma GCC unroll 32
    for (int v = 0; v < Count; ++v) {
      const TVec<W> z = Load<W>(p + static_cast<size_t>(v) * SumTile * W);
#pragma GCC unroll 32
      for (int i = 0; i < Nodes; ++i) acc[i][v] += z * rn[i];
    }
  }
#pragma GCC unroll 32
  for (int i = 0; i < Nodes; ++i)
#pragma GCC unroll 32
    for (int v = 0; v < Count; ++v) StorePart<W>(b[i] + (c + v) * W, acc[i][v], T.D - (c + v) * W);
}

// The tile's terms for nodes k..k+Nodes-1 over its active rows, Block vectors at a time.
// Each pass over the rows is a function of its own in the level's build: inlined into the
// loops around it, it would leave their values in the registers and reload its own pointers,
// or an accumulator, from the stack on every row.
template <class L, int Nodes, int Block>
PARDEL_INLINE void SumNodes(const TSumTile& T, const TMatrix& B, int k) {
  constexpr int W = L::W;
  double* b[Nodes];
  for (int i = 0; i < Nodes; ++i) b[i] = B[k + i] + 1;
  const int vectors = T.Vectors;
  int c = 0;
  for (; c + Block <= vectors; c += Block)
    InBuildOf<L>([&]<class>() PARDEL_BODY { SumVectors<W, Nodes, Block>(T, c, b); });
  for (; c < vectors; ++c)
    InBuildOf<L>([&]<class>() PARDEL_BODY { SumVectors<W, Nodes, 1>(T, c, b); });
}

// The rows of the tile that add anything for the node of responsibilities r, and their
// responsibilities, as ActiveRows finds them, while its total goes on adding the tile's
// responsibilities in row order.
PARDEL_INLINE int OwnRows(const double* r, int Count, bool Finite, int* Rows, double* Resp,
                          double& Total) {
  double g = Total;
  int m = 0;
  for (int n = 0; n < Count; ++n) {
    g += r[n];
    Rows[m] = n;
    Resp[m] = r[n];
    m += !Finite || r[n] != 0.0;
  }
  Total = g;
  return m;
}

// G and B of nodes k0..k1-1, the data rows taken tile by tile. Shared nodes go through the
// tile together, each value loaded serving all of them, when they share most of their active
// rows; otherwise each node goes alone over its own rows.
template <class L>
PARDEL_INLINE void SumsBody(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B,
                            const TVector& G, int k0, int k1) {
  constexpr int W = L::W, Shared = L::Shared;
  const int vectors = (D + W - 1) / W;
  double* P = Scratch(static_cast<size_t>(vectors) * W * SumTile);
  int any[SumTile], own[Shared][SumTile];
  double anyResp[Shared * SumTile], ownResp[Shared][SumTile];
  for (int k = k0; k < k1; ++k) {
    G[k] = 0;
    std::fill(B[k] + 1, B[k] + 1 + D, 0.0);
  }
  for (int nt = 1; nt <= N; nt += SumTile) {
    const int count = std::min(SumTile, N + 1 - nt);
    const bool finite = PackRows<W>(Z, D, vectors, nt, count, P);
    for (int k = k0; k < k1; k += Shared) {
      const int nodes = std::min(Shared, k1 - k);
      const double* r[Shared];
      int active[Shared], alone = 0;
      for (int i = 0; i < nodes; ++i) {
        r[i] = R[k + i] + nt;
        alone += active[i] = OwnRows(r[i], count, finite, own[i], ownResp[i], G[k + i]);
      }
      const int together = nodes == Shared ? ActiveRows<Shared>(r, count, finite, any, anyResp) : 0;
      // A shared row costs each node about 5/8 of what a row of its own costs.
      if (nodes == Shared && together * Shared * 5 < alone * 8) {
        SumNodes<L, Shared, L::SharedBlock>(TSumTile{P, vectors, D, any, anyResp, together}, B, k);
        continue;
      }
      for (int i = 0; i < nodes; ++i)
        SumNodes<L, 1, L::Single>(TSumTile{P, vectors, D, own[i], ownResp[i], active[i]}, B, k + i);
    }
  }
}

// The incremental M-step's sums of nodes k0..k1-1: G[k] += the change R[k][n] - ROld[k][j] row
// after row, and B[k][d] += the sum over the increment of change * Z[n][d], each sum in row
// order, Vectors vectors of descriptors at a time.
template <class L>
PARDEL_INLINE void IncrementBody(const TMatrix& R, const TMatrix& ROld, const TMatrix& Z, int First,
                                 int Last, int D, const TMatrix& B, const TVector& G, int k0,
                                 int k1) {
  constexpr int W = L::W, Vectors = L::ImageVectors;
  const int rows = Last - First + 1;
  double* change = Scratch(rows);
  for (int k = k0; k < k1; ++k) {
    double g = G[k];
    for (int j = 0; j < rows; ++j) {
      change[j] = R[k][First + j] - ROld[k][j];
      g += change[j];
    }
    G[k] = g;
    for (int d = 0; d < D; d += Vectors * W) {
      TVec<W> acc[Vectors];
#pragma GCC unroll 16
      for (int v = 0; v < Vectors; ++v) acc[v] = Splat<W>(0.0);
      for (int j = 0; j < rows; ++j) {
        const double* z = Z[First + j] + 1 + d;
        const double c = change[j];
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v)
          if (d + v * W < D) acc[v] += c * LoadPart<W>(z + v * W, D - d - v * W);
      }
      double* b = B[k] + 1 + d;
      for (int v = 0; v < Vectors && d + v * W < D; ++v)
        StorePart<W>(b + v * W, LoadPart<W>(b + v * W, D - d - v * W) + acc[v], D - d - v * W);
    }
  }
}

// A block takes as many row groups as fit in about 1.6 MB of scratch (at most 128 rows), so
// that each row of R receives many vectors at once.
template <class L>
PARDEL_INLINE void ResponsibilityBody(const TMatrix& Dist2, double beta, double Cut, int K,
                                      const TMatrix& R, int n0, int n1) {
  constexpr int W = L::W, MaxGroups = 128 / W;
  const size_t stride = static_cast<size_t>(K) * W;
  const int most =
      std::clamp(static_cast<int>((size_t{1600} << 10) / (stride * sizeof(double))), 1, MaxGroups);
  double* buf = Scratch(stride * most);
  for (int n = n0; n < n1; n += most * W) {
    const int nr = std::min(most * W, n1 - n);
    const int groups = (nr + W - 1) / W;
    TVec<W> s[MaxGroups];
    bool ordered[MaxGroups]; // no NaN sum: a vector of zeros then stays zeros (0 / s is 0)
    for (int g = 0; g < groups; ++g) {
      const TRowGroup<W> rows(Dist2, n + g * W, std::min(W, nr - g * W));
      s[g] = ResponsibilityGroup<W>(rows, K, beta, Cut, buf + g * stride);
      ordered[g] = All<W>(Equal<W>(s[g], s[g]));
    }
    for (int k = 0; k < K; ++k) {
      double* out = R[k + 1] + n;
      for (int g = 0; g < groups; ++g) {
        TVec<W> v = Load<W>(buf + g * stride + k * W);
        if (!(All<W>(Equal<W>(v, Splat<W>(0.0))) && ordered[g]))
          v = s[g] == 0.0 ? Splat<W>(0.0) : v / s[g];
        StorePart<W>(out + g * W, v, nr - g * W);
      }
    }
  }
}

template <class L>
PARDEL_INLINE void LogLikelihoodBody(const TMatrix& Dist2, double beta, int K, double Base,
                                     const TVector& LLn, int n0, int n1) {
  constexpr int W = L::W;
  for (int n = n0; n < n1; n += W) {
    const int nr = std::min(W, n1 - n);
    TVec<W> dmin;
    const TVec<W> s = LikelihoodGroup<W>(TRowGroup<W>(Dist2, n, nr), K, beta, dmin);
    for (int j = 0; j < nr; ++j) LLn[n + j] = (Base - (dmin[j] * beta) * 0.5) + GTMLog(s[j]);
  }
}

// Products Dist2[n][k] * R[k][n] of 64 rows at a time, R read through W x W transposes so
// that each of its rows gives 64 values at once; then the one sum in row-major order.
template <class L>
PARDEL_INLINE double DistanceSumBody(const TMatrix& Dist2, const TMatrix& R, int N, int K) {
  constexpr int W = L::W, Block = 64;
  const int Kp = Padded(K);
  double* prod = Scratch(static_cast<size_t>(Kp) * Block);
  double s = 0;
  for (int nb = 1; nb <= N; nb += Block) {
    const int nr = std::min(Block, N + 1 - nb);
    const int full = nr / W; // groups of W rows
    int k = 0;
    for (; k + W <= K; k += W)
      for (int g = 0; g < full; ++g) {
        TVec<W> c[W];
        for (int i = 0; i < W; ++i) c[i] = Load<W>(R[k + 1 + i] + nb + g * W);
        Transpose(c);
        for (int j = 0; j < W; ++j) {
          const int row = g * W + j;
          Store<W>(prod + static_cast<size_t>(row) * Kp + k,
                   Load<W>(Dist2[nb + row] + 1 + k) * c[j]);
        }
      }
    for (int row = 0; row < nr; ++row) {
      const int from = row < full * W ? k : 0; // rows past the groups and the last nodes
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

// A[i][j] for Vectors vectors of columns at a time, held in registers over the nodes.
template <class L>
PARDEL_INLINE void NormalBody(const TMatrix& Phi, const TVector& G, int K, int M, const TMatrix& A,
                              int i0, int i1) {
  constexpr int W = L::W, Vectors = L::ImageVectors;
  for (int i = i0; i < i1; ++i)
    for (int j = 0; j < M; j += Vectors * W) {
      TVec<W> acc[Vectors];
#pragma GCC unroll 16
      for (int v = 0; v < Vectors; ++v) acc[v] = Splat<W>(0.0);
      for (int k = 1; k <= K; ++k) {
        const double* p = Phi[k] + 1 + j;
        const double pi = Phi[k][i], g = G[k];
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v)
          if (j + v * W < M) acc[v] += (LoadPart<W>(p + v * W, M - j - v * W) * pi) * g;
      }
      for (int v = 0; v < Vectors && j + v * W < M; ++v)
        StorePart<W>(A[i] + 1 + j + v * W, acc[v], M - j - v * W);
    }
}

// Rhs[m] for Vectors vectors of m at a time, held in registers over the nodes.
template <class L>
PARDEL_INLINE void RhsBody(const TMatrix& B, const TMatrix& Phi, int K, int M, int d,
                           const TVector& Rhs) {
  constexpr int W = L::W, Vectors = L::ImageVectors;
  double* s = Rhs.Data() + 1;
  for (int m = 0; m < M; m += Vectors * W) {
    TVec<W> acc[Vectors];
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v) acc[v] = Splat<W>(0.0);
    for (int k = 1; k <= K; ++k) {
      const double b = B[k][d];
      const double* p = Phi[k] + 1 + m;
#pragma GCC unroll 16
      for (int v = 0; v < Vectors; ++v)
        if (m + v * W < M) acc[v] += b * LoadPart<W>(p + v * W, M - m - v * W);
    }
    for (int v = 0; v < Vectors && m + v * W < M; ++v)
      StorePart<W>(s + m + v * W, acc[v], M - m - v * W);
  }
}

// ImageVectors vectors of descriptors of one node summed at once, over m in order.
template <class L>
PARDEL_INLINE void ImagesBody(const TMatrix& Phi, const TAlignedVector& WT, int M, int D,
                              const TMatrix& Y, int k0, int k1) {
  constexpr int W = L::W, Chunk = L::ImageVectors;
  const int Dp = Padded(D);
  for (int k = k0; k < k1; ++k) {
    const double* p = Phi[k] + 1;
    double* y = Y[k] + 1;
    for (int d = 0; d < D; d += Chunk * W) {
      TVec<W> acc[Chunk];
#pragma GCC unroll 16
      for (int v = 0; v < Chunk; ++v) acc[v] = Splat<W>(0.0);
      const double* w = WT.data() + d;
      for (int m = 0; m < M; ++m, w += Dp) {
#pragma GCC unroll 16
        for (int v = 0; v < Chunk; ++v)
          if (d + v * W < Dp) acc[v] += p[m] * Load<W>(w + v * W);
      }
      const int dn = std::min(Chunk * W, D - d);
      for (int l = 0; l < dn; ++l) y[d + l] = acc[l / W][l % W];
    }
  }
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
  AtLevel([&]<class L>()
              PARDEL_BODY { Dist2Body<TTiles<L>>(Z, Packed.data(), D, K, Dist2, n0, n1); });
}

void ResponsibilityRows(const TMatrix& Dist2, double beta, double Cut, int K, const TMatrix& R,
                        int n0, int n1) {
  AtLevel([&]<class L>()
              PARDEL_BODY { ResponsibilityBody<TTiles<L>>(Dist2, beta, Cut, K, R, n0, n1); });
}

void LogLikelihoodRows(const TMatrix& Dist2, double beta, int K, double Base, const TVector& LLn,
                       int n0, int n1) {
  AtLevel([&]<class L>()
              PARDEL_BODY { LogLikelihoodBody<TTiles<L>>(Dist2, beta, K, Base, LLn, n0, n1); });
}

void WeightedSums(const TMatrix& R, const TMatrix& Z, int N, int D, const TMatrix& B,
                  const TVector& G, int k0, int k1) {
  AtLevel([&]<class L>() PARDEL_BODY { SumsBody<TTiles<L>>(R, Z, N, D, B, G, k0, k1); });
}

double WeightedDistanceSum(const TMatrix& Dist2, const TMatrix& R, int N, int K) {
  return AtLevel([&]<class L>() PARDEL_BODY { return DistanceSumBody<TTiles<L>>(Dist2, R, N, K); });
}

void IncrementSums(const TMatrix& R, const TMatrix& ROld, const TMatrix& Z, int First, int Last,
                   int D, const TMatrix& B, const TVector& G, int k0, int k1) {
  AtLevel([&]<class L>()
              PARDEL_BODY { IncrementBody<TTiles<L>>(R, ROld, Z, First, Last, D, B, G, k0, k1); });
}

void NormalRows(const TMatrix& Phi, const TVector& G, int K, int M, const TMatrix& A, int i0,
                int i1) {
  AtLevel([&]<class L>() PARDEL_BODY { NormalBody<TTiles<L>>(Phi, G, K, M, A, i0, i1); });
}

void RightHandSide(const TMatrix& B, const TMatrix& Phi, int K, int M, int d, const TVector& Rhs) {
  AtLevel([&]<class L>() PARDEL_BODY { RhsBody<TTiles<L>>(B, Phi, K, M, d, Rhs); });
}

void PackWeights(const TMatrix& W, int D, int M, TAlignedVector& WT) {
  const size_t Dp = Padded(D);
  WT.assign(M * Dp, 0.0);
  for (int d = 1; d <= D; ++d)
    for (int m = 1; m <= M; ++m) WT[(m - 1) * Dp + d - 1] = W[d][m];
}

void NodeImages(const TMatrix& Phi, const TAlignedVector& WT, int M, int D, const TMatrix& Y,
                int k0, int k1) {
  AtLevel([&]<class L>() PARDEL_BODY { ImagesBody<TTiles<L>>(Phi, WT, M, D, Y, k0, k1); });
}

} // namespace pardel::gtmk
