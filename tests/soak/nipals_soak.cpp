// Runs NIPALS, the initialisation's principal components, over and over at 1, 2, 3 and 8
// threads while busy threads keep every core taken. A watchdog prints the stacks of all threads
// (through gdb) for any run stuck past the limit; the soak then fails. Every run must also give
// the bits of the one-thread run.
//   nipals_soak [--runs N] [--limit SECONDS] [--busy THREADS] [--rows N] [--columns M]
//               [--passes MOST]
#include "factor_data.h"
#include "unipals.h"
#include "urandom.h"
#include "utypes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace pardel;
using Clock = std::chrono::steady_clock;

namespace {

struct TOptions {
  int runs = 2000, limit = 20, busy = -1, rows = 2000, columns = 48, passes = 200;
};

TOptions ReadOptions(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (name == "--runs")
      o.runs = value;
    else if (name == "--limit")
      o.limit = value;
    else if (name == "--busy")
      o.busy = value;
    else if (name == "--rows")
      o.rows = value;
    else if (name == "--columns")
      o.columns = value;
    else if (name == "--passes")
      o.passes = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      std::exit(2);
    }
  }
  if (o.busy < 0) o.busy = static_cast<int>(std::thread::hardware_concurrency());
  return o;
}

// Threads that spin until told to stop, so the run's threads have to share the cores.
class TBusyNeighbours {
public:
  explicit TBusyNeighbours(int Count) {
    for (int i = 0; i < Count; ++i)
      threads_.emplace_back([this] {
        volatile double sink = 1;
        while (!stop_.load(std::memory_order_relaxed)) sink = sink * 1.0000001 + 1e-9;
      });
  }
  ~TBusyNeighbours() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void PrintAllStacks() {
  const std::string pid = std::to_string(getpid());
  const pid_t child = fork();
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execlp("gdb", "gdb", "-batch", "-p", pid.c_str(), "-ex", "thread apply all bt", nullptr);
    _exit(127);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

// Watches the run in progress; a run past the limit has its stacks printed once. Attaching
// the debugger interrupts every wait, so a run stuck on a lost wake-up may go on after it; one
// still stuck after a second limit ends the soak.
class TWatchdog {
public:
  explicit TWatchdog(int LimitSeconds) : limit_(LimitSeconds), thread_([this] { Watch(); }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Begin(int Run, int Threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    run_ = Run, threads_ = Threads, started_ = Clock::now(), reported_ = false;
  }
  int Hangs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return hangs_;
  }

private:
  void Watch();

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false, reported_ = false;
  int run_ = -1, threads_ = 0, hangs_ = 0;
  Clock::time_point started_ = Clock::now();
  std::thread thread_; // last: starts once the others exist
};

void TWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!changed_.wait_for(lock, std::chrono::milliseconds(200), [this] { return quit_; })) {
    const auto stuck = Clock::now() - started_;
    if (run_ < 0 || stuck < limit_) continue;
    if (reported_) {
      if (stuck < 2 * limit_) continue;
      std::fprintf(stderr, "run %d (%d threads) still stuck after the stacks: soak failed\n", run_,
                   threads_);
      std::_Exit(1);
    }
    reported_ = true;
    ++hangs_;
    std::fprintf(stderr, "run %d (%d threads) stuck for %d s; the stacks of all threads:\n", run_,
                 threads_, static_cast<int>(limit_.count()));
    PrintAllStacks();
  }
}

struct TResult {
  TMatrix loadings;
  TVector lambdas;
};

TResult RunOnce(const TMatrix& X, const TOptions& O, int Threads) {
  SetNIPALSThreads(Threads);
  SetRandSeed(5);
  TResult r;
  NIPALS(r.loadings, r.lambdas, 3, X, 1, O.rows, O.columns, 1E-16, O.passes);
  return r;
}

bool SameBits(const TResult& A, const TResult& B) {
  const size_t lsize = static_cast<size_t>(A.loadings.Length()) * A.loadings.RowLength();
  return std::memcmp(A.loadings[0], B.loadings[0], lsize * sizeof(double)) == 0 &&
         std::memcmp(A.lambdas.Data(), B.lambdas.Data(), A.lambdas.Length() * sizeof(double)) == 0;
}

} // namespace

int main(int argc, char** argv) {
  const TOptions o = ReadOptions(argc, argv);
  const TMatrix x = pardel::testing::FactorData(o.rows, o.columns, 11);
  SetNIPALSShortcut(false); // every pass runs: more waits per run
  const TResult reference = RunOnce(x, o, 1);
  const int counts[] = {1, 2, 3, 8};
  int wrong = 0;
  const auto start = Clock::now();
  {
    TBusyNeighbours busy(o.busy);
    TWatchdog watchdog(o.limit);
    for (int run = 0; run < o.runs; ++run) {
      const int threads = counts[run % 4];
      watchdog.Begin(run, threads);
      if (!SameBits(RunOnce(x, o, threads), reference)) {
        std::fprintf(stderr, "run %d (%d threads) gave other bits\n", run, threads);
        ++wrong;
      }
      if ((run + 1) % 100 == 0) {
        std::printf("%d runs, %d hung\n", run + 1, watchdog.Hangs());
        std::fflush(stdout);
      }
    }
    const int hangs = watchdog.Hangs();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("runs=%d hangs=%d wrong=%d busy=%d rows=%d columns=%d passes=%d seconds=%.1f\n",
                o.runs, hangs, wrong, o.busy, o.rows, o.columns, o.passes, seconds);
    if (hangs > 0) wrong += hangs;
  }
  return wrong == 0 ? 0 : 1;
}
