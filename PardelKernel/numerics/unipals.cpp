#include "unipals.h"

#include "urandom.h"
#include "usimd.h"
#include "uthreadwaits.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pardel {

// ---------------------------------------------------------------------------------------
// NIPALS
//
// A pass is  P := Xᵀ·T / |Xᵀ·T|,  T := X·P.  The product Xᵀ·T of the next pass needs only the
// new scores, so a pass streams X once: a block of rows gets its scores and is added into the
// next product while it is still in cache. Scores are whole-row sums, formed block by block,
// each block by one thread (block b by thread b mod the thread count). Each thread owns a
// contiguous range of columns of the product and adds every block into it in ascending order
// as soon as the block's scores are final. Every sum keeps its order, so any thread count
// gives the same bits: the threads are started before any work is shared out, and the work
// goes to those that did start.

namespace {

int gThreads = 0;
bool gShortcut = true;
int64_t gSkipped = 0;
int gStartLimit = -1;
int gFaultThread = -2, gFaultSweep = 0;
detail::TNIPALSThreadsForTests gLatestThreads{0, 0};

constexpr int BlockRows = 32;                // rows scored by one thread at a time
constexpr int64_t MinThreadedWork = 1 << 16; // below this many elements one thread is used
constexpr int MinThreadColumns = 4;

// The kernels are written once on their vector width, with tiles of their level, and built per
// instruction-set level by AtLevel; helpers are always inlined, so each build has its own copy.
using namespace simd;

// Per level, by its lanes and its vector registers: the groups of W rows that ScoreRows keeps
// in flight, and the rows AddRows adds into a vector of columns at once (enumerators, which
// clang does not call unused where it builds the plain level alone).
template <int W, int Registers> struct TTilesOf;
template <> struct TTilesOf<2, 16> {
  enum : int { ScoreGroups = 8, AddGroup = 8 };
};
template <> struct TTilesOf<4, 16> {
  enum : int { ScoreGroups = 4, AddGroup = 8 };
};
template <> struct TTilesOf<8, 32> {
  enum : int { ScoreGroups = 2, AddGroup = 8 };
};
template <class L> using TTiles = TTilesOf<L::W, L::Registers>;

// s[r] := s[r] + Σ over j0 <= j < j1 of p[j]·x_r[j], for the W·G rows x_r = x + r·stride.
// Each vector lane is one row's sum, so every sum still runs over ascending j; G groups of
// rows keep as many sums in flight.
template <int W, int G>
PARDEL_INLINE void DotRows(const double* x, size_t stride, const double* p, int j0, int j1,
                           double* s) {
  using V = TVec<W>;
  constexpr int H = W / 2;
  V acc[G];
  std::memcpy(acc, s, sizeof acc);
  int j = j0;
  for (; j + W <= j1; j += W) {
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      const double* xg = x + g * W * stride + j;
#pragma GCC unroll 16
      for (int c = 0; c < W; c += H) {
        V u[H];
#pragma GCC unroll 16
        for (int r = 0; r < H; ++r)
          LoadHalves<W>(xg + r * stride + c, xg + (r + H) * stride + c, u[r]);
        TransposeHalves(u);
#pragma GCC unroll 16
        for (int k = 0; k < H; ++k) acc[g] += p[j + c + k] * u[k];
      }
    }
  }
  for (; j < j1; ++j)
    for (int g = 0; g < G; ++g) {
      V v;
      for (int r = 0; r < W; ++r) v[r] = x[(g * W + r) * stride + j];
      acc[g] += p[j] * v;
    }
  std::memcpy(s, acc, sizeof acc);
}

PARDEL_INLINE void DotRow(const double* x, const double* p, int j0, int j1, double& s) {
  for (int j = j0; j < j1; ++j) s += p[j] * x[j];
}

// s[r] := Σ over 1 <= j <= nvar of p[j]·x_r[j], from 0, for the rows x_r = x + r·stride.
template <int W, int G>
PARDEL_INLINE void ScoreRows(const double* x, size_t stride, int rows, const double* p, int nvar,
                             double* s) {
  std::fill(s, s + rows, 0.0);
  int r = 0;
  for (; r + W * G <= rows; r += W * G)
    DotRows<W, G>(x + r * stride, stride, p, 1, nvar + 1, s + r);
  for (; r + W <= rows; r += W) DotRows<W, 1>(x + r * stride, stride, p, 1, nvar + 1, s + r);
  for (; r < rows; ++r) DotRow(x + r * stride, p, 1, nvar + 1, s[r]);
}

// a[j - j0] := a[j - j0] + t[r]·x_r[j] for the R rows x_r = x + r·stride in turn; the lanes
// are columns.
template <int W, int R>
PARDEL_INLINE void AddRowGroup(const double* x, size_t stride, const double* t, int j0, int j1,
                               double* __restrict a) {
  using V = TVec<W>;
  int j = j0;
  for (; j + W <= j1; j += W) {
    V v;
    std::memcpy(&v, a + (j - j0), sizeof v);
#pragma GCC unroll 16
    for (int r = 0; r < R; ++r) {
      V xr;
      std::memcpy(&xr, x + r * stride + j, sizeof xr);
      v += t[r] * xr;
    }
    std::memcpy(a + (j - j0), &v, sizeof v);
  }
  for (; j < j1; ++j) {
    double v = a[j - j0];
    for (int r = 0; r < R; ++r) v += t[r] * x[r * stride + j];
    a[j - j0] = v;
  }
}

// a[j - j0] := a[j - j0] + Σ over the rows, in order, of t[r]·x_r[j].
template <int W, int R>
PARDEL_INLINE void AddRows(const double* x, size_t stride, int rows, const double* t, int j0,
                           int j1, double* a) {
  int r = 0;
  for (; r + R <= rows; r += R) AddRowGroup<W, R>(x + r * stride, stride, t + r, j0, j1, a);
  for (; r < rows; ++r) AddRowGroup<W, 1>(x + r * stride, stride, t + r, j0, j1, a);
}

uint64_t ScoreHash(double v, int r) {
  uint64_t z;
  std::memcpy(&z, &v, sizeof z);
  z += (static_cast<uint64_t>(r) + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// States of a block's scores in a pass.
enum : int { BlockPending = 0, BlockScored = 1, BlockAbandoned = 2 };

// Recognises an exact repetition of the scores. The next pass depends on the scores alone,
// so scores equal to those of p passes before repeat with period p from there on, and every
// later pass repeats a distance that did not stop the loop. A hash match is only a
// candidate: the scores are kept and must come back bit for bit p passes later.
class TCycleWatch {
public:
  // After pass Iter; returns the pass count to go on from (advanced by whole periods).
  int64_t Observe(int64_t Iter, uint64_t Hash, const std::vector<double>& T, int64_t LastPass);
  int64_t Skipped() const { return skipped_; }

private:
  std::unordered_map<uint64_t, int64_t> seen_; // hash of the scores -> latest pass
  std::vector<double> kept_;
  int64_t keptPass_ = 0, period_ = 0, skipped_ = 0;
  bool done_ = false;
};

int64_t TCycleWatch::Observe(int64_t Iter, uint64_t Hash, const std::vector<double>& T,
                             int64_t LastPass) {
  if (done_) return Iter;
  if (period_ > 0 && Iter == keptPass_ + period_) {
    if (T.empty() || std::memcmp(T.data(), kept_.data(), T.size() * sizeof(double)) == 0) {
      done_ = true;
      skipped_ = (LastPass - Iter) / period_ * period_;
      return Iter + skipped_;
    }
    period_ = 0;
  }
  const auto [it, fresh] = seen_.try_emplace(Hash, Iter);
  if (!fresh) {
    const int64_t p = Iter - it->second;
    if (period_ == 0 && LastPass - Iter >= 2 * p) { // worth a check: a period would remain
      kept_ = T;
      keptPass_ = Iter;
      period_ = p;
    }
    it->second = Iter;
  }
  return Iter;
}

void FaultForTests(int Thread, int64_t Sweep) {
  if (Thread == gFaultThread && Sweep == gFaultSweep) throw std::bad_alloc();
}

// Threads 1..Wanted-1 of a run, held at a gate until the run knows how many of them started.
// Leaving the crew without Open sends them home without work; it then joins them.
class TCrew {
public:
  ~TCrew() { Release(false); }
  // Returns the threads there are, the calling thread included.
  template <class F> int Start(int Wanted, F Body);
  void Open() { Release(true); }

private:
  enum TGate { Closed, Go, Home };
  bool Wait();
  void Release(bool Work);

  std::mutex mutex_;
  std::condition_variable opened_;
  TGate gate_ = Closed;
  std::vector<std::jthread> threads_; // last: joined before the gate goes
};

// A thread that cannot start (no room for its stack) ends the starts.
template <class F> int TCrew::Start(int Wanted, F Body) {
  try {
    threads_.reserve(Wanted - 1); // so that keeping a started thread cannot fail
    for (int t = 1; t < Wanted; ++t) {
      if (gStartLimit >= 0 && t > gStartLimit)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      threads_.emplace_back([this, t, Body] {
        if (Wait()) Body(t);
      });
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return static_cast<int>(threads_.size()) + 1;
}

bool TCrew::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  opened_.wait(lock, [this] { return gate_ != Closed; });
  return gate_ == Go;
}

void TCrew::Release(bool Work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gate_ == Closed) gate_ = Work ? Go : Home;
  }
  opened_.notify_all();
}

// One component: the iteration, the eigenvalue and the deflation of X.
class TNipalsRun {
public:
  TNipalsRun(const TMatrix& X, int Lb, int Ub, int Nvar, double Tol, int MaxIter);
  void Run(TVector& P, double& Lambda);
  void EndPass() noexcept;

private:
  // Row r of the working copy, column j at Row(r)[j].
  const double* Row(int r) const { return copy_ + static_cast<size_t>(r) * width_; }
  void CopyRows();
  int BlockEnd(int b) const { return std::min(n_, (b + 1) * BlockRows); }
  void RunThreads();
  void Share(int Count);
  void Worker(int t);
  int DistinctWorkers();
  void Sweeps(int t);
  void Fail(std::exception_ptr Error);
  void ScaleLoading(int t);
  void ScoresAndProduct(int t, double* a);
  void Prefetch(int b, int j0, int j1) const;
  void ScoreBlock(int b, const double* p);
  void FinishBlock(int b, double& d2, uint64_t& hash) const;
  void AddBlock(int b, const double* t, int j0, int j1, double* a) const;
  void NextPass();
  void Deflate(int t);
  double Eigenvalue() const;

  double* x_;
  size_t stride_;
  // The passes read a copy of X whose rows start on a cache line (column 1 aligned), so the
  // vectors never straddle two lines; X itself is only deflated.
  std::unique_ptr<double[]> buffer_;
  const double* copy_ = nullptr;
  size_t width_ = 0;
  int n_, nvar_, nb_, nt_;
  const TIsaLevel level_ = IsaLevel(); // every block of the run at the level of its start
  double tol_;
  int64_t maxIter_;
  std::vector<double> told_, tnew_;    // scores of the previous and of the current pass
  std::vector<double> acur_, anext_;   // Xᵀ·T of the previous and of the current scores
  std::vector<std::vector<double>> p_; // the loading, one copy per thread
  std::vector<int> col_;               // thread t owns columns col_[t] .. col_[t + 1] - 1
  TStateBoard ready_;                  // per block: the state of its scores in this pass
  std::unique_ptr<TPassBarrier> barrier_;
  std::atomic<bool> failed_{false}; // a thread has thrown: the others stop at once
  std::mutex errorMutex_;
  std::exception_ptr error_; // the first exception
  // Thread t writes its id at t: sized before the threads open, so a worker allocates nothing
  // outside the part that turns its error into a failed run.
  std::vector<std::thread::id> workers_;
  // Set between passes, while every worker waits at the barrier.
  bool started_ = false;
  int64_t iter_ = 0, sweep_ = 0;
  bool stop_ = false;
  double d2_ = 0;
  uint64_t hash_ = 0;
  TCycleWatch watch_;
};

int ThreadCount(int n, int nvar) {
  if (static_cast<int64_t>(n) * nvar < MinThreadedWork) return 1;
  return std::clamp(NIPALSThreads(), 1, std::max(1, nvar / MinThreadColumns));
}

TNipalsRun::TNipalsRun(const TMatrix& X, int Lb, int Ub, int Nvar, double Tol, int MaxIter)
    : x_(Ub >= Lb ? X[Lb] : nullptr), stride_(X.RowLength()), n_(std::max(0, Ub - Lb + 1)),
      nvar_(std::max(0, Nvar)), nb_((n_ + BlockRows - 1) / BlockRows), nt_(ThreadCount(n_, nvar_)),
      tol_(Tol), maxIter_(MaxIter), told_(n_), tnew_(n_), acur_(nvar_ + 1), anext_(nvar_ + 1),
      ready_(nb_) {
  CopyRows();
}

void TNipalsRun::CopyRows() {
  constexpr size_t Line = 64 / sizeof(double);
  width_ = (static_cast<size_t>(nvar_) + Line - 1) / Line * Line;
  buffer_.reset(new double[static_cast<size_t>(n_) * width_ + 2 * Line]);
  // Column 1 of row 0 at the first line boundary after the buffer's first element.
  double* first = buffer_.get() + 1;
  first += (Line - reinterpret_cast<uintptr_t>(first) / sizeof(double) % Line) % Line;
  double* base = first - 1;
  for (int r = 0; r < n_; ++r) {
    const double* x = x_ + static_cast<size_t>(r) * stride_;
    std::copy(x + 1, x + nvar_ + 1, base + static_cast<size_t>(r) * width_ + 1);
  }
  copy_ = base;
}

void TNipalsRun::Run(TVector& P, double& Lambda) {
  // Start scores in [2^-32, 1], drawn in row order.
  for (double& t : told_) t = 1.0 - RandomU32() / 4294967296.0;
  for (int r = 0; r < n_; ++r) hash_ += ScoreHash(told_[r], r);
  RunThreads();
  if (error_) std::rethrow_exception(error_);
  gSkipped = watch_.Skipped();
  TVector loading;
  DimVector(loading, nvar_);
  std::copy(p_[0].begin() + 1, p_[0].end(), loading.Data() + 1);
  P = loading;
  Lambda = Eigenvalue();
  if (iter_ > maxIter_) SetErrCode(KernelNonConvergence);
}

// Returns when every thread that started is done.
void TNipalsRun::RunThreads() {
  {
    TCrew crew;
    Share(crew.Start(nt_, [this](int t) { Worker(t); }));
    crew.Open();
    Worker(0);
  }
  gLatestThreads = {nt_ - 1, DistinctWorkers()};
}

int TNipalsRun::DistinctWorkers() {
  std::sort(workers_.begin(), workers_.end());
  return static_cast<int>(std::unique(workers_.begin(), workers_.end()) - workers_.begin());
}

void TNipalsRun::Share(int Count) {
  nt_ = Count;
  col_.resize(nt_ + 1);
  for (int t = 0; t <= nt_; ++t) col_[t] = 1 + static_cast<int>(int64_t{nvar_} * t / nt_);
  p_.assign(nt_, std::vector<double>(nvar_ + 1));
  workers_.assign(nt_, std::thread::id());
  barrier_ = std::make_unique<TPassBarrier>(nt_, [this] { EndPass(); });
}

// A thread that throws leaves the barrier, so the others' passes still end; they stop there
// and X is not deflated.
void TNipalsRun::Worker(int t) {
  workers_[t] = std::this_thread::get_id();
  try {
    Sweeps(t);
  } catch (...) {
    Fail(std::current_exception());
    barrier_->ArriveAndDrop();
    return;
  }
  if (!failed_.load(std::memory_order_relaxed)) Deflate(t);
}

// Wakes the threads that wait for a block which may now never be scored.
void TNipalsRun::Fail(std::exception_ptr Error) {
  {
    std::lock_guard<std::mutex> lock(errorMutex_);
    if (!error_) error_ = Error;
    failed_.store(true, std::memory_order_relaxed);
  }
  ready_.ReplaceAll(BlockPending, BlockAbandoned);
}

// The first sweep forms Xᵀ·T of the start scores; each later one is a pass.
void TNipalsRun::Sweeps(int t) {
  const int j0 = col_[t], j1 = col_[t + 1];
  std::vector<double> a(j1 - j0); // this thread's columns of the next product
  for (bool first = true; first || !stop_; first = false) {
    FaultForTests(t, sweep_);
    std::fill(a.begin(), a.end(), 0.0);
    if (first) {
      for (int b = 0; b < nb_; ++b) AddBlock(b, told_.data(), j0, j1, a.data());
    } else {
      ScaleLoading(t);
      ScoresAndProduct(t, a.data());
    }
    std::copy(a.begin(), a.end(), anext_.begin() + j0);
    barrier_->ArriveAndWait();
  }
}

// Each thread forms the whole loading for itself, in the same order, so all copies agree.
void TNipalsRun::ScaleLoading(int t) {
  double ss = 0;
  for (int j = 1; j <= nvar_; ++j) ss += acur_[j] * acur_[j];
  const double norm = std::sqrt(ss);
  for (int j = 1; j <= nvar_; ++j) p_[t][j] = acur_[j] / norm;
}

// A thread adds the blocks in order as their scores become final, and scores its own blocks
// when it has nothing to add. So no thread waits while it has work, and one that lost its
// core holds the others up only where they need its blocks.
void TNipalsRun::ScoresAndProduct(int t, double* a) {
  const int j0 = col_[t], j1 = col_[t + 1];
  double d2 = 0;
  uint64_t hash = 0;
  int next = t; // this thread's next block to score
  for (int added = 0, rounds = 0; added < nb_;) {
    if (failed_.load(std::memory_order_relaxed)) return; // the block may never come
    if (ready_.Get(added) == BlockScored) {
      if (t == 0) FinishBlock(added, d2, hash);
      if (added + 1 < nb_) Prefetch(added + 1, j0, j1);
      AddBlock(added++, tnew_.data(), j0, j1, a);
      rounds = 0;
    } else if (next < nb_) {
      ScoreBlock(next, p_[t].data());
      ready_.Set(next, BlockScored);
      next += nt_;
    } else {
      ready_.AwaitChange(added, BlockPending, rounds);
    }
  }
  if (t == 0) d2_ = d2, hash_ = hash;
}

// Asks for the block's rows ahead of use: the hardware does not follow the jump from one of
// a thread's blocks to the next.
void TNipalsRun::Prefetch(int b, int j0, int j1) const {
  for (int r = b * BlockRows; r < BlockEnd(b); ++r) {
    const char* first = reinterpret_cast<const char*>(Row(r) + j0);
    const char* end = reinterpret_cast<const char*>(Row(r) + j1);
    for (const char* c = first; c < end; c += 64) __builtin_prefetch(c, 0, 2);
    __builtin_prefetch(end - 1, 0, 2);
  }
}

// The scores of the block's rows: sums over all columns, from 0.
void TNipalsRun::ScoreBlock(int b, const double* p) {
  if (b + nt_ < nb_) Prefetch(b + nt_, 1, nvar_ + 1);
  const int r0 = b * BlockRows;
  AtLevel(level_, [&]<class L>() PARDEL_BODY {
    ScoreRows<L::W, TTiles<L>::ScoreGroups>(Row(r0), width_, BlockEnd(b) - r0, p, nvar_,
                                            tnew_.data() + r0);
  });
}

// The distance to the previous scores, summed over ascending rows, and the scores' hash.
void TNipalsRun::FinishBlock(int b, double& d2, uint64_t& hash) const {
  for (int r = b * BlockRows; r < BlockEnd(b); ++r) {
    const double e = told_[r] - tnew_[r];
    d2 += e * e;
    hash += ScoreHash(tnew_[r], r);
  }
}

void TNipalsRun::AddBlock(int b, const double* t, int j0, int j1, double* a) const {
  const int r0 = b * BlockRows;
  AtLevel(level_, [&]<class L>() PARDEL_BODY {
    AddRows<L::W, TTiles<L>::AddGroup>(Row(r0), width_, BlockEnd(b) - r0, t + r0, j0, j1, a);
  });
}

// Runs in the last thread to end a sweep, so an exception here stops the run like one of the
// thread's own.
void TNipalsRun::EndPass() noexcept {
  try {
    if (!failed_.load(std::memory_order_relaxed)) NextPass();
  } catch (...) {
    Fail(std::current_exception());
  }
  stop_ = stop_ || failed_.load(std::memory_order_relaxed);
}

void TNipalsRun::NextPass() {
  FaultForTests(-1, sweep_++);
  std::swap(acur_, anext_);
  ready_.Reset(BlockPending);
  if (!started_) { // the start scores, before any pass
    started_ = true;
    watch_.Observe(0, hash_, told_, maxIter_ + 1);
    return;
  }
  std::swap(told_, tnew_);
  ++iter_;
  stop_ = tol_ > std::sqrt(d2_) || iter_ > maxIter_;
  if (!stop_ && gShortcut) {
    iter_ = watch_.Observe(iter_, hash_, told_, maxIter_ + 1);
    stop_ = iter_ > maxIter_;
  }
}

// The final scores are exactly X·P, so they serve as the deflation's projections.
void TNipalsRun::Deflate(int t) {
  const int j0 = col_[t], j1 = col_[t + 1];
  const double* p = p_[t].data();
  for (int r = 0; r < n_; ++r) {
    double* x = x_ + static_cast<size_t>(r) * stride_;
    const double s = told_[r];
    for (int j = j0; j < j1; ++j) x[j] = x[j] - s * p[j];
  }
}

// acur_ holds Xᵀ·T of the final scores.
double TNipalsRun::Eigenvalue() const {
  double lambda = 0;
  int count = 0;
  const std::vector<double>& p = p_[0];
  for (int j = 1; j <= nvar_; ++j)
    if (p[j] != 0) { // NaN included
      lambda += acur_[j] / p[j];
      ++count;
    }
  if (count > 0) lambda /= count;
  if (n_ > 1) lambda /= n_ - 1;
  return lambda;
}

} // namespace

void detail::LimitNIPALSThreadStartsForTests(int Starts) {
  gStartLimit = Starts;
}

detail::TNIPALSThreadsForTests detail::NIPALSThreadsOfLatestRunForTests() {
  return gLatestThreads;
}

void detail::FailNIPALSForTests(int Thread, int Sweep) {
  gFaultThread = Thread;
  gFaultSweep = Sweep;
}

void SetNIPALSThreads(int Count) {
  gThreads = Count;
}

int NIPALSThreads() {
  if (gThreads > 0) return gThreads;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void SetNIPALSShortcut(bool Enabled) {
  gShortcut = Enabled;
}

int64_t NIPALSSkippedPasses() {
  return gSkipped;
}

void NIPALS(const TMatrix& X, TVector& P, double& Lambda, int Lb, int Ub, int Nvar, double Tol,
            int MaxIter) {
  TNipalsRun(X, Lb, Ub, Nvar, Tol, MaxIter).Run(P, Lambda);
}

void NIPALS(TMatrix& Loadings, TVector& Lambdas, int Ncomp, const TMatrix& X, int Lb, int Ub,
            int Nvar, double Tol, int MaxIter) {
  TMatrix work;
  DimMatrix(work, X.High(), X.ColHigh());
  if (!X.Empty()) std::copy(X[0], X[0] + static_cast<size_t>(X.Length()) * X.RowLength(), work[0]);
  TMatrix loadings;
  DimMatrix(loadings, Nvar, Ncomp);
  TVector lambdas;
  DimVector(lambdas, Ncomp);
  for (int q = 1; q <= Ncomp; ++q) {
    TVector p;
    NIPALS(work, p, lambdas[q], Lb, Ub, Nvar, Tol, MaxIter);
    for (int j = 0; j <= Nvar; ++j) loadings[j][q] = p[j];
  }
  Loadings = loadings;
  Lambdas = lambdas;
}

} // namespace pardel
