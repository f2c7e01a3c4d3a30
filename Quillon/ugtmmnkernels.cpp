#include "ugtmmnkernels.h"

#include "uexp.h"
#include "ulog.h"
#include "usimd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The kernels here are written once on their level and built per level by AtLevel, each at
// its level's vector width. They vectorise across independent outputs (nodes,
// traits) and keep the order of every sum, so neither the level nor the thread count changes a
// bit. Their vector helpers are always inlined, so no vector crosses a call (hence -Wno-psabi).
namespace pardel::mnk {

namespace {

using namespace simd;

// GTMExp of W values in place. Where no lane is NaN or in (693, 709.8] (where GTMExp scales
// up in two steps), the vector form of GTMExp's own steps gives the same bits: 0 below -746,
// +Inf above 709.8, and a result scaled down in two steps where it is subnormal. Any other
// vector goes through GTMExp itself.
template <int W> PARDEL_INLINE void ExpInPlace(double* t) {
  using V = TVec<W>;
  using I = TInt<W>;
  const V x = Load<W>(t);
  const TMask<W> zero = Less<W>(x, Splat<W>(-746.0)), inf = Greater<W>(x, Splat<W>(709.8));
  const TMask<W> plain = GreaterEq<W>(x, Splat<W>(-746.0)) & LessEq<W>(x, Splat<W>(693.0));
  if (!All<W>(zero | inf | plain)) {
    for (int l = 0; l < W; ++l) t[l] = GTMExp(t[l]);
    return;
  }
  V shifted;
  const V y = expdetail::Reduced(x, shifted);
  // 2^(k + 100), then 2^-100
  const TMask<W> small = Less<W>(shifted - expdetail::Shifter, Splat<W>(-1000.0));
  V e = y * (V)(((I)shifted + 1023 + Select<W>(small, I{} + 100, I{})) << 52);
  e = Select<W>(small, e * 0x1p-100, e);
  const V infinity = Splat<W>(std::numeric_limits<double>::infinity());
  Store<W>(t, Select<W>(zero, V{}, Select<W>(inf, infinity, e)));
}

// Out = (X == 0 ? 0 : GTMLog(X)) for W values. Where every lane is 0 or a positive normal
// number, the vector form of GTMLog's own steps gives the same bits; any other vector goes
// through GTMLog itself.
template <int W> PARDEL_INLINE void LogOrZero(const double* X, double* Out) {
  using V = TVec<W>;
  using I = TInt<W>;
  using B = TUInt<W>;
  const V x = Load<W>(X);
  const TMask<W> zero = Equal<W>(x, V{});
  const TMask<W> normal = GreaterEq<W>(x, Splat<W>(std::numeric_limits<double>::min())) &
                          LessEq<W>(x, Splat<W>(std::numeric_limits<double>::max()));
  if (!All<W>(zero | normal)) {
    for (int l = 0; l < W; ++l) Out[l] = X[l] == 0 ? 0.0 : GTMLog(X[l]);
    return;
  }
  const B bits = (B)Select<W>(zero, Splat<W>(1.0), x); // a zero lane takes ln 1, then 0
  I e = (I)(bits >> 52) - 1023;
  V m = (V)((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
  const TMask<W> big = Greater<W>(m, Splat<W>(logdetail::Sqrt2));
  m = Select<W>(big, m * 0.5, m);
  e += Select<W>(big, I{} + 1, I{});
  // e as a double, exactly: the integer sits in the low bits of 1.5 * 2^52.
  const V ed = (V)(e + (I)(V{} + expdetail::Shifter)) - expdetail::Shifter;
  const V r = logdetail::FromReduced(m - 1.0, ed);
  Store<W>(Out, Select<W>(zero, V{}, r));
}

// T[k..k + U*W - 1] = the sums over the cells (n, d, x) of the row, in list order, of
// x * LogP[d][k + 1..], kept in U registers.
template <int W, int U>
PARDEL_INLINE void RowSumTile(const TRowCells& C, int n, const TMatrix& LogP, int k, double* T) {
  TVec<W> acc[U] = {};
  for (int c = C.Start[n]; c < C.Start[n + 1]; ++c) {
    const double x = C.Val[c];
    const double* lp = LogP[C.Col[c]] + 1 + k;
    for (int u = 0; u < U; ++u) acc[u] += x * Load<W>(lp + u * W);
  }
  for (int u = 0; u < U; ++u) Store<W>(T + k + u * W, acc[u]);
}

// T[k - 1] = sum over the cells (n, d, x) of the row, in list order, of x * LogP[d][k].
template <int W>
PARDEL_INLINE void RowSums(const TRowCells& C, int n, const TMatrix& LogP, int K, double* T) {
  constexpr int U = 4;
  int k = 0;
  for (; k + U * W <= K; k += U * W) RowSumTile<W, U>(C, n, LogP, k, T);
  for (; k + W <= K; k += W) RowSumTile<W, 1>(C, n, LogP, k, T);
  for (; k < K; ++k) {
    double acc = 0;
    for (int c = C.Start[n]; c < C.Start[n + 1]; ++c) acc += C.Val[c] * LogP[C.Col[c]][k + 1];
    T[k] = acc;
  }
}

// GTMExp of T[0..K - 1] in place.
template <int W> PARDEL_INLINE void ExpRow(double* T, int K) {
  int k = 0;
  for (; k + W <= K; k += W) ExpInPlace<W>(T + k);
  for (; k < K; ++k) T[k] = GTMExp(T[k]);
}

// One row's responsibilities from its sums: exp(T - max T) over the nodes, scaled to sum 1.
template <int W> PARDEL_INLINE void Responsibilities(double* t, int K) {
  double mx = t[0];
  for (int k = 0; k < K; ++k)
    if (t[k] > mx) mx = t[k];
  int k = 0;
  for (; k + W <= K; k += W) Store<W>(t + k, Load<W>(t + k) - mx);
  for (; k < K; ++k) t[k] -= mx;
  ExpRow<W>(t, K);
  double s = 0;
  for (k = 0; k < K; ++k) s += t[k];
  if (s == 0) {
    std::fill(t, t + K, 0.0);
    return;
  }
  for (k = 0; k + W <= K; k += W) Store<W>(t + k, Load<W>(t + k) / s);
  for (; k < K; ++k) t[k] /= s;
}

// Responsibilities of rows n0 <= n < n1, eight rows at a time so that R is written along
// its rows.
template <class L>
PARDEL_INLINE void ResponsibilityBlockL(const TRowCells& C, const TMatrix& LogP, int K,
                                        const TMatrix& R, int n0, int n1) {
  constexpr int W = L::W, Rows = 8;
  thread_local std::vector<double> buf;
  buf.resize(static_cast<size_t>(K) * Rows);
  for (int n = n0; n < n1; n += Rows) {
    const int nr = std::min(Rows, n1 - n);
    for (int j = 0; j < nr; ++j) {
      double* t = buf.data() + static_cast<size_t>(j) * K;
      RowSums<W>(C, n + j, LogP, K, t);
      Responsibilities<W>(t, K);
    }
    for (int k = 0; k < K; ++k) {
      double* r = R[k + 1] + n;
      for (int j = 0; j < nr; ++j) r[j] = buf[static_cast<size_t>(j) * K + k];
    }
  }
}

// exp(T[n][k]) for rows n0 <= n < n1 into Out, row after row.
template <class L>
PARDEL_INLINE void LikelihoodTermsL(const TRowCells& C, const TMatrix& LogP, int K, int n0, int n1,
                                    double* Out) {
  constexpr int W = L::W;
  for (int n = n0; n < n1; ++n) {
    double* t = Out + static_cast<size_t>(n - n0) * K;
    RowSums<W>(C, n, LogP, K, t);
    ExpRow<W>(t, K);
  }
}

// LogP[d] = ln P[d] (0 where P is exactly 0) for the descriptors d0 <= d < d1.
template <class L>
PARDEL_INLINE void LogRowsL(const TMatrix& P, const TMatrix& LogP, int K, int d0, int d1) {
  constexpr int W = L::W;
  for (int d = d0; d < d1; ++d) {
    const double* p = P[d] + 1;
    double* lp = LogP[d] + 1;
    int k = 0;
    for (; k + W <= K; k += W) LogOrZero<W>(p + k, lp + k);
    for (; k < K; ++k) lp[k] = p[k] == 0 ? 0.0 : GTMLog(p[k]);
  }
}

// The nodes of row n that take part, and for the a-th of them Q[a][i] = Phi[k][m0 + i] *
// R[k][n], stored tile after tile: the tile of columns o..o + t - 1 (t = Tile, or what is
// left of Padded) holds its na x t block at Q + na * o, and columns past the traits hold 0.
inline int RowProductTiles(const TSweep& s, int n, int Tile, int Padded, double* __restrict Q,
                           int* Active) {
  int na = 0;
  for (int k = 1; k <= s.K; ++k)
    if (!(s.SkipZeros && s.R[k][n] == 0)) Active[na++] = k;
  const int w = s.m1 - s.m0;
  for (int o = 0; o < Padded; o += Tile) {
    const int t = std::min(Tile, Padded - o), used = std::min(t, w - o);
    for (int a = 0; a < na; ++a) {
      const double r = s.R[Active[a]][n];
      const double* phi = s.Phi[Active[a]] + s.m0 + o;
      double* q = Q + static_cast<size_t>(na) * o + static_cast<size_t>(a) * t;
      for (int j = 0; j < used; ++j) q[j] = phi[j] * r;
      std::fill(q + used, q + t, 0.0);
    }
  }
  return na;
}

// The cells' sums on the traits o..o + U*W - 1 (those below the range's end), from the tile
// at Q: for every cell (n, d, x) in list order, Wn[d][m] += (s_m * x) * W[d][m], with s_m the
// sum over the nodes k with P[d][k] <> 0 of Phi[k][m] * R[k][n] / P[d][k], in node order.
template <int W, int U>
PARDEL_INLINE void SweepTile(const TSweep& s, const TRecMatrix* Cells, int Count, const double* Q,
                             const int* Active, int na, int o) {
  const int used = std::min(U * W, s.m1 - s.m0 - o);
  for (int c = 0; c < Count; ++c) {
    const double* pd = s.P[Cells[c].Col];
    TVec<W> acc[U] = {};
    for (int a = 0; a < na; ++a) {
      const double p = pd[Active[a]];
      if (p == 0) continue;
      const double* q = Q + static_cast<size_t>(a) * (U * W);
      for (int u = 0; u < U; ++u) acc[u] += Load<W>(q + u * W) / p;
    }
    double sum[U * W];
    for (int u = 0; u < U; ++u) Store<W>(sum + u * W, acc[u]);
    double* wn = s.Wn[Cells[c].Col] + s.m0 + o;
    const double* wd = s.W[Cells[c].Col] + s.m0 + o;
    for (int i = 0; i < used; ++i) wn[i] += (sum[i] * Cells[c].Value) * wd[i];
  }
}

// The M-step's sweep over the cells, a run of consecutive cells of one row at a time: the
// run's node products once, then for each tile of traits every cell of the run. A tile is
// four vectors, the last one what is left; the accumulators and loads fit every level's
// registers.
template <class L> PARDEL_INLINE void SweepCellsL(const TSweep& s) {
  constexpr int W = L::W, Vectors = 4, Tile = Vectors * W;
  const int padded = (s.m1 - s.m0 + W - 1) / W * W;
  thread_local std::vector<double> Q;
  thread_local std::vector<int> active;
  Q.resize(static_cast<size_t>(s.K) * padded);
  active.resize(s.K);
  const TRecMatrix* cells = s.S.Count() ? &*s.S.begin() : nullptr;
  for (int c0 = 0, c1 = 0; c0 < s.S.Count(); c0 = c1) {
    while (c1 < s.S.Count() && cells[c1].Row == cells[c0].Row) ++c1;
    const int na = RowProductTiles(s, cells[c0].Row, Tile, padded, Q.data(), active.data());
    for (int o = 0; o < padded; o += Tile) {
      const double* q = Q.data() + static_cast<size_t>(na) * o;
      switch (std::min(Tile, padded - o) / W) {
      case 4:
        SweepTile<W, 4>(s, cells + c0, c1 - c0, q, active.data(), na, o);
        break;
      case 3:
        SweepTile<W, 3>(s, cells + c0, c1 - c0, q, active.data(), na, o);
        break;
      case 2:
        SweepTile<W, 2>(s, cells + c0, c1 - c0, q, active.data(), na, o);
        break;
      default:
        SweepTile<W, 1>(s, cells + c0, c1 - c0, q, active.data(), na, o);
      }
    }
  }
}

} // namespace

void ResponsibilityBlock(const TRowCells& C, const TMatrix& LogP, int K, const TMatrix& R, int n0,
                         int n1) {
  AtLevel([&]<class L>() PARDEL_BODY { ResponsibilityBlockL<L>(C, LogP, K, R, n0, n1); });
}

void LikelihoodTerms(const TRowCells& C, const TMatrix& LogP, int K, int n0, int n1, double* Out) {
  AtLevel([&]<class L>() PARDEL_BODY { LikelihoodTermsL<L>(C, LogP, K, n0, n1, Out); });
}

void SweepCells(const TSweep& s) {
  AtLevel([&]<class L>() PARDEL_BODY { SweepCellsL<L>(s); });
}

void LogRows(const TMatrix& P, const TMatrix& LogP, int K, int d0, int d1) {
  AtLevel([&]<class L>() PARDEL_BODY { LogRowsL<L>(P, LogP, K, d0, d1); });
}

} // namespace pardel::mnk
