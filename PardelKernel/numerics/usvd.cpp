#include "usvd.h"

#include "uminmax.h"
#include "usimd.h"
#include "utrigo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pardel {

namespace {

constexpr int MaxSweeps = 30;

// The hot loops are built for each instruction-set level by AtLevel, at the level that the
// decomposition read at its start. Every lane does the same operations in the same order, so
// the results are the same bits. Only the rotations are written on the layer's vectors: the
// other bodies take no level ([&]<class>()) because they are element-wise updates of a row,
// acc[j] += a * x[j] over a range known only at run time, which GCC's vectoriser widens to
// each build's own level with every element on its own; the test of the level builds checks
// that each build holds arithmetic of its width.
using namespace simd;

// A plane rotation of columns P and Q of every row: (y, z) := (y*C + z*S, z*C - y*S).
struct TRotation {
  int P, Q;
  double C, S;
};

// Rows rotated side by side; column c of the block starts at block + (c - lo) * BlockRows.
constexpr int BlockRows = 16;

// The block's rows in vectors of Lanes doubles. A sweep rotates (j, j + 1), then
// (j + 1, j + 2), ...: the column just written stays in registers for the next rotation
// instead of being read back.
template <int Lanes>
PARDEL_INLINE void RotateLanes(double* block, int lo, const TRotation* log, size_t count) {
  using V = TVec<Lanes>;
  constexpr int Groups = BlockRows / Lanes;
  V carry[Groups] = {};
  int carried = -1;
  for (size_t t = 0; t < count; ++t) {
    double* py = block + size_t(log[t].P - lo) * BlockRows;
    double* pz = block + size_t(log[t].Q - lo) * BlockRows;
    const double c = log[t].C, s = log[t].S;
    const bool chained = log[t].P == carried;
    for (int q = 0; q < Groups; ++q) {
      V y, z;
      if (chained)
        y = carry[q];
      else
        std::memcpy(&y, py + q * Lanes, sizeof y);
      std::memcpy(&z, pz + q * Lanes, sizeof z);
      const V ny = y * c + z * s, nz = z * c - y * s;
      std::memcpy(py + q * Lanes, &ny, sizeof ny);
      std::memcpy(pz + q * Lanes, &nz, sizeof nz);
      carry[q] = nz;
    }
    carried = log[t].Q;
  }
}

// The diagonalisation rotates pairs of columns of U and of V but chooses every rotation
// from the bidiagonal form alone. So the rotations are recorded and applied later, a block
// of rows at a time: each element still undergoes the same rotations in the same order,
// while the rows of a block are rotated side by side in a column-major copy.
class TRotationLog {
public:
  TRotationLog(const TMatrix& M, int Lb, int Ub, int Cols, TIsaLevel Level)
      : m_(M), lb_(Lb), ub_(Ub), level_(Level),
        capacity_(std::clamp<size_t>(size_t(Cols) * Cols, 64, 32768)),
        block_(size_t(Cols) * BlockRows) {
    log_.reserve(capacity_);
  }

  void Add(int P, int Q, double C, double S) {
    log_.push_back({P, Q, C, S});
    lo_ = std::min(lo_, P);
    hi_ = std::max(hi_, Q);
    if (log_.size() == capacity_) Flush();
  }

  // Applies every recorded rotation to rows Lb..Ub and forgets them.
  void Flush() {
    if (log_.empty()) return;
    for (int r0 = lb_; r0 <= ub_; r0 += BlockRows) {
      const int rows = std::min(BlockRows, ub_ - r0 + 1);
      Gather(r0, rows);
      AtLevel(level_, [&]<class L>() PARDEL_BODY {
        RotateLanes<L::W>(block_.data(), lo_, log_.data(), log_.size());
      });
      Scatter(r0, rows);
    }
    log_.clear();
    lo_ = MaxBound;
    hi_ = -1;
  }

private:
  double* Column(int c) { return &block_[size_t(c - lo_) * BlockRows]; }

  void Gather(int r0, int rows) {
    for (int r = 0; r < rows; ++r) {
      const double* row = m_[r0 + r];
      for (int c = lo_; c <= hi_; ++c) Column(c)[r] = row[c];
    }
  }

  void Scatter(int r0, int rows) {
    for (int r = 0; r < rows; ++r) {
      double* row = m_[r0 + r];
      for (int c = lo_; c <= hi_; ++c) row[c] = Column(c)[r];
    }
  }

  TMatrix m_;
  int lb_, ub_;
  TIsaLevel level_;
  size_t capacity_;
  std::vector<TRotation> log_;
  std::vector<double> block_;
  int lo_ = MaxBound, hi_ = -1;
};

// acc[lo..hi] += a * x[lo..hi], each element on its own.
PARDEL_INLINE void AddMultiple(double* __restrict acc, const double* __restrict x, double a, int lo,
                               int hi) {
  for (int j = lo; j <= hi; ++j) acc[j] += a * x[j];
}

// The published Golub-Reinsch steps on A (rows Lb..m, columns Lb..n). Each sum keeps the
// textbook's order of terms; the loops that the textbook runs down columns run along rows
// here, accumulating one sum per column side by side.
class TGolubReinsch {
public:
  TGolubReinsch(const TMatrix& A, int Lb, int Ub1, int Ub2, const TVector& S, const TMatrix& V)
      : level_(IsaLevel()), a_(A), w_(S), v_(V), lb_(Lb), m_(Ub1), n_(Ub2), f_(size_t(Ub2) + 2),
        sums_(size_t(Ub2) + 2) {
    DimVector(e_, Ub2);
  }

  void Bidiagonalise();
  void AccumulateRight() {
    AtLevel(level_, [&]<class>() PARDEL_BODY { AccumulateRightAt(); });
  }
  void AccumulateLeft() {
    AtLevel(level_, [&]<class>() PARDEL_BODY { AccumulateLeftAt(); });
  }
  bool Diagonalise();

  // The bodies of the loops built per level; the public steps and the reflections run them
  // through AtLevel.
  PARDEL_INLINE void AccumulateRightAt();
  PARDEL_INLINE void AccumulateLeftAt();
  PARDEL_INLINE void LeftSumsAt(int i);
  PARDEL_INLINE void ReflectRowsAt(int i, bool left, double colScale, bool right);

private:
  static constexpr int DotRows = 4; // dot products of the right reflection run side by side

  double LeftReflector(int i, double scale);
  PARDEL_INLINE void ApplyLeft(int i, int k, double scale) {
    double* row = a_[k];
    const double aki = row[i];
    AddMultiple(row, f_.data(), aki, i + 1, n_);
    row[i] = aki * scale;
  }
  double RightReflector(int i, double scale);
  PARDEL_INLINE void ApplyRight(int i, int j, int count);
  PARDEL_INLINE void LeftStepRow(int i, int k, bool active, double g);
  bool Negligible(double x) const { return std::fabs(x) + anorm_ == anorm_; }
  bool FindSplit(int k, int& l) const;
  void Cancel(int l, int k, TRotationLog& u);
  void Sweep(int l, int k, TRotationLog& u, TRotationLog& v);

  const TIsaLevel level_; // the level of every loop of this decomposition
  TMatrix a_;
  TVector w_;
  TMatrix v_;
  int lb_, m_, n_;
  TVector e_;                // superdiagonal, e_[i] above w_[i]; e_[Lb] stays 0
  std::vector<double> f_;    // per-column factors of the reflection being applied
  std::vector<double> sums_; // per-column sums of the next reflection
  double anorm_ = 0.0;
};

// Normalises column i (rows i..m) by scale, builds the left reflector in it and leaves in
// f_[i+1..n] the factor of each trailing column; returns g (the diagonal is scale * g).
double TGolubReinsch::LeftReflector(int i, double scale) {
  double s = 0.0;
  for (int k = i; k <= m_; ++k) {
    a_[k][i] /= scale;
    s += a_[k][i] * a_[k][i];
  }
  const double f = a_[i][i];
  const double g = -DSgn(std::sqrt(s), f);
  const double h = f * g - s;
  a_[i][i] = f - g;
  AtLevel(level_, [&]<class>() PARDEL_BODY { LeftSumsAt(i); });
  for (int j = i + 1; j <= n_; ++j) f_[j] /= h;
  return g;
}

PARDEL_INLINE void TGolubReinsch::LeftSumsAt(int i) {
  std::fill(f_.begin() + i + 1, f_.end(), 0.0);
  for (int k = i; k <= m_; ++k) AddMultiple(f_.data(), a_[k], a_[k][i], i + 1, n_);
}

// Normalises row i (columns i+1..n) by scale, builds the right reflector in it and leaves
// its columns divided by h in e_; returns g (the superdiagonal is scale * g).
double TGolubReinsch::RightReflector(int i, double scale) {
  double* row = a_[i];
  const int l = i + 1;
  double s = 0.0;
  for (int k = l; k <= n_; ++k) {
    row[k] /= scale;
    s += row[k] * row[k];
  }
  const double f = row[l];
  const double g = -DSgn(std::sqrt(s), f);
  const double h = f * g - s;
  row[l] = f - g;
  for (int k = l; k <= n_; ++k) e_[k] = row[k] / h;
  return g;
}

// Reflects rows j..j+count-1 by the right reflector of row i.
PARDEL_INLINE void TGolubReinsch::ApplyRight(int i, int j, int count) {
  const double* ri = a_[i];
  double* rows[DotRows];
  double s[DotRows] = {};
  for (int r = 0; r < count; ++r) rows[r] = a_[j + r];
  if (count == DotRows) {
    for (int k = i + 1; k <= n_; ++k)
      for (int r = 0; r < DotRows; ++r) s[r] += rows[r][k] * ri[k];
  } else {
    for (int r = 0; r < count; ++r)
      for (int k = i + 1; k <= n_; ++k) s[r] += rows[r][k] * ri[k];
  }
  for (int r = 0; r < count; ++r) AddMultiple(rows[r], e_.Data(), s[r], i + 1, n_);
}

// Householder reduction to bidiagonal form: w_ receives the diagonal, e_ the superdiagonal.
// Row k undergoes the left reflection of step i just before it meets the right one, which
// reads only row i: the same values as reflecting every row from the left first.
void TGolubReinsch::Bidiagonalise() {
  double g = 0.0, scale = 0.0;
  for (int i = lb_; i <= n_; ++i) {
    const int l = i + 1;
    e_[i] = scale * g;
    scale = 0.0;
    for (int k = i; k <= m_; ++k) scale += std::fabs(a_[k][i]);
    const double colScale = scale;
    const bool left = colScale != 0.0;
    g = left ? LeftReflector(i, colScale) : 0.0;
    w_[i] = colScale * g;
    if (left) ApplyLeft(i, i, colScale);
    g = scale = 0.0;
    if (i != n_) {
      for (int k = l; k <= n_; ++k) scale += std::fabs(a_[i][k]);
    }
    const bool right = scale != 0.0;
    if (right) g = RightReflector(i, scale);
    if (left || right)
      AtLevel(level_, [&]<class>() PARDEL_BODY { ReflectRowsAt(i, left, colScale, right); });
    if (right)
      for (int k = l; k <= n_; ++k) a_[i][k] *= scale;
    anorm_ = FMax(anorm_, std::fabs(w_[i]) + std::fabs(e_[i]));
  }
}

// Rows i+1..m undergo the left reflection of step i, when there is one, and then the right.
PARDEL_INLINE void TGolubReinsch::ReflectRowsAt(int i, bool left, double colScale, bool right) {
  for (int j = i + 1; j <= m_; j += DotRows) {
    const int count = std::min(DotRows, m_ - j + 1);
    if (left)
      for (int r = 0; r < count; ++r) ApplyLeft(i, j + r, colScale);
    if (right) ApplyRight(i, j, count);
  }
}

// Accumulates the right-hand transformations in V.
PARDEL_INLINE void TGolubReinsch::AccumulateRightAt() {
  double g = 0.0;
  int l = n_ + 1;
  for (int i = n_; i >= lb_; --i) {
    if (i < n_) {
      if (g != 0.0) {
        const double* ai = a_[i];
        for (int j = l; j <= n_; ++j) v_[j][i] = (ai[j] / ai[l]) / g;
        std::fill(f_.begin() + l, f_.end(), 0.0);
        for (int k = l; k <= n_; ++k) AddMultiple(f_.data(), v_[k], ai[k], l, n_);
        for (int k = l; k <= n_; ++k) AddMultiple(v_[k], f_.data(), v_[k][i], l, n_);
      }
      for (int j = l; j <= n_; ++j) v_[i][j] = v_[j][i] = 0.0;
    }
    v_[i][i] = 1.0;
    g = e_[i];
    l = i;
  }
}

// Row k's share of step i of the left accumulation (g being 1 / w_[i] when active).
PARDEL_INLINE void TGolubReinsch::LeftStepRow(int i, int k, bool active, double g) {
  double* row = a_[k];
  if (active) {
    const double aki = row[i];
    AddMultiple(row, f_.data(), aki, i + 1, n_);
    row[i] = aki * g;
  } else {
    row[i] = 0.0;
  }
  if (k == i) row[i] += 1.0;
}

// Accumulates the left-hand transformations in A, which becomes U. Each step walks its
// rows once: it transforms a row, then adds that row's terms to the sums of the next step,
// in the same ascending order of rows as a separate pass would.
PARDEL_INLINE void TGolubReinsch::AccumulateLeftAt() {
  for (int i = IMin(m_, n_); i >= lb_; --i) {
    const int l = i + 1;
    double g = w_[i];
    double* ai = a_[i];
    for (int j = l; j <= n_; ++j) ai[j] = 0.0;
    const bool active = g != 0.0;
    if (active) {
      g = 1.0 / g;
      for (int j = l; j <= n_; ++j) f_[j] = (sums_[j] / ai[i]) * g;
    }
    const bool next = i > lb_ && w_[i - 1] != 0.0;
    if (next) std::fill(sums_.begin() + i, sums_.end(), 0.0);
    for (int k = i; k <= m_; ++k) {
      LeftStepRow(i, k, active, g);
      if (next) AddMultiple(sums_.data(), a_[k], a_[k][i - 1], i, n_);
    }
  }
}

// Finds the top l of the unreduced block that ends at k; true when e_[l] must first be
// cancelled because the diagonal element left of it is negligible. The search stops at
// Lb, whose superdiagonal is always 0, also when anorm is NaN.
bool TGolubReinsch::FindSplit(int k, int& l) const {
  for (l = k; l > lb_; --l) {
    if (Negligible(e_[l])) return false;
    if (Negligible(w_[l - 1])) return true;
  }
  return false;
}

// Cancels e_[l] by rotations with row l - 1 of the bidiagonal form.
void TGolubReinsch::Cancel(int l, int k, TRotationLog& u) {
  const int nm = l - 1;
  double c = 0.0, s = 1.0;
  for (int i = l; i <= k; ++i) {
    const double f = s * e_[i];
    e_[i] = c * e_[i];
    if (Negligible(f)) break;
    const double g = w_[i];
    const double h = Pythag(f, g);
    w_[i] = h;
    c = g / h;
    s = -f / h;
    u.Add(nm, i, c, s);
  }
}

// One implicitly shifted QR sweep over the block l..k, shifted from its bottom 2 x 2 minor.
void TGolubReinsch::Sweep(int l, int k, TRotationLog& u, TRotationLog& v) {
  double x = w_[l], z = w_[k];
  const int nm = k - 1;
  double y = w_[nm], g = e_[nm], h = e_[k];
  double f = 0.5 * ((z + g) * (g - z) / (h * y) + y / h - h / y);
  g = Pythag(f, 1.0);
  f = x - z * z / x + (h / x) * (y / (f + DSgn(g, f)) - h);
  double c = 1.0, s = 1.0;
  for (int j = l; j <= nm; ++j) {
    const int i = j + 1;
    g = e_[i];
    y = w_[i];
    h = s * g;
    g = c * g;
    z = Pythag(f, h);
    e_[j] = z;
    c = f / z;
    s = h / z;
    f = x * c + g * s;
    g = g * c - x * s;
    h = y * s;
    y = y * c;
    v.Add(j, i, c, s);
    z = Pythag(f, h);
    w_[j] = z;
    if (z != 0.0) {
      c = f / z;
      s = h / z;
    }
    f = c * g + s * y;
    x = c * y - s * g;
    u.Add(j, i, c, s);
  }
  e_[l] = 0.0;
  e_[k] = f;
  w_[k] = x;
}

// Diagonalises the bidiagonal form, one singular value at a time from the last; false
// when a value needs more than MaxSweeps sweeps (what was done so far is applied).
bool TGolubReinsch::Diagonalise() {
  TRotationLog u(a_, lb_, m_, n_ - lb_ + 1, level_), v(v_, lb_, n_, n_ - lb_ + 1, level_);
  std::vector<bool> negate(size_t(n_) + 1, false);
  bool converged = true;
  for (int k = n_; k >= lb_ && converged; --k) {
    for (int sweeps = 0;; ++sweeps) {
      int l;
      if (FindSplit(k, l)) Cancel(l, k, u);
      if (l == k) {
        const double z = w_[k];
        if (!(z >= 0.0)) { // also NaN
          w_[k] = -z;
          negate[k] = true;
        }
        break;
      }
      if (sweeps == MaxSweeps) {
        converged = false;
        break;
      }
      Sweep(l, k, u, v);
    }
  }
  u.Flush();
  v.Flush();
  // No rotation touches a column of V after its value has converged, so the sign change
  // can wait until the rotations are applied.
  for (int j = lb_; j <= n_; ++j)
    if (negate[j])
      for (int r = lb_; r <= n_; ++r) v_[r][j] = -v_[r][j];
  return converged;
}

} // namespace

void SV_Decomp(const TMatrix& A, int Lb, int Ub1, int Ub2, const TVector& S, const TMatrix& V) {
  if (Ub2 > Ub1) {
    SetErrCode(KernelBadDimension);
    return;
  }
  if (Ub2 < Lb) {
    SetErrCode(KernelOk);
    return;
  }
  TGolubReinsch gr(A, Lb, Ub1, Ub2, S, V);
  gr.Bidiagonalise();
  gr.AccumulateRight();
  gr.AccumulateLeft();
  SetErrCode(gr.Diagonalise() ? KernelOk : KernelNonConvergence);
}

int32_t SV_SetZero(const TVector& S, int Lb, int Ub, double Tol) {
  double max = S[Lb];
  for (int i = Lb + 1; i <= Ub; ++i)
    if (S[i] > max) max = S[i];
  const double t = max * Tol;
  int32_t kept = 0;
  for (int i = Lb; i <= Ub; ++i) {
    if (S[i] < t)
      S[i] = 0.0;
    else
      ++kept;
  }
  return kept;
}

void InvSVD(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
            const TMatrix& B) {
  // A block of rows of U is copied column by column, so that every B[i][j] of the block
  // accumulates its terms in ascending k along a row of B.
  constexpr int BlockRows = 256;
  const size_t width = size_t(BlockRows);
  std::vector<double> ut(size_t(Ub2 + 1) * width);
  for (int i = Lb; i <= Ub2; ++i)
    for (int j = Lb; j <= Ub1; ++j) B[i][j] = 0.0;
  for (int j0 = Lb; j0 <= Ub1; j0 += BlockRows) {
    const int rows = std::min(BlockRows, Ub1 - j0 + 1);
    for (int r = 0; r < rows; ++r)
      for (int k = Lb; k <= Ub2; ++k) ut[size_t(k) * width + r] = U[j0 + r][k];
    for (int i = Lb; i <= Ub2; ++i) {
      double* bi = B[i] + j0;
      const double* vi = V[i];
      for (int k = Lb; k <= Ub2; ++k) {
        const double sk = S[k];
        if (sk == 0.0) continue;
        const double vik = vi[k];
        const double* uk = &ut[size_t(k) * width];
        for (int r = 0; r < rows; ++r) bi[r] += uk[r] * vik / sk;
      }
    }
  }
}

void SV_Solve(const TMatrix& U, const TVector& S, const TMatrix& V, const TVector& B, int Lb,
              int Ub1, int Ub2, const TVector& X) {
  TVector t;
  DimVector(t, Ub2);
  for (int i = Lb; i <= Ub1; ++i) {
    const double* ui = U[i];
    const double bi = B[i];
    for (int j = Lb; j <= Ub2; ++j) t[j] += bi * ui[j];
  }
  for (int j = Lb; j <= Ub2; ++j) t[j] = S[j] > 0.0 ? t[j] / S[j] : 0.0;
  for (int j = Lb; j <= Ub2; ++j) {
    const double* vj = V[j];
    double x = 0.0;
    for (int k = Lb; k <= Ub2; ++k) x += t[k] * vj[k];
    X[j] = x;
  }
}

void SV_Approx(const TMatrix& U, const TVector& S, const TMatrix& V, int Lb, int Ub1, int Ub2,
               const TMatrix& A) {
  for (int i = Lb; i <= Ub1; ++i) {
    const double* ui = U[i];
    double* ai = A[i];
    for (int j = Lb; j <= Ub2; ++j) {
      const double* vj = V[j];
      double sum = 0.0;
      for (int k = Lb; k <= Ub2; ++k)
        if (S[k] > 0.0) sum += S[k] * ui[k] * vj[k];
      ai[j] = sum;
    }
  }
}

} // namespace pardel
