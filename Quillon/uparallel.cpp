#include "uparallel.h"

#include "unipals.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace pardel {

namespace {

int CoreCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// Workers sleep until a job is posted. The job's ranges are fixed by its count and number of
// parts; worker i runs part i, as in every job, so that each thread keeps to the same rows,
// and the calling thread runs part 0 and the parts of workers that could not start. Once a
// thread could not start, the pool keeps the workers it has: a system out of room for threads
// is not asked again on every loop.
class TPool {
public:
  ~TPool() { StopWorkers(); }

  void Run(int Count, detail::TRangeFn Fn, const void* Ctx, int Threads) {
    const int parts = std::min(Threads, Count);
    if (parts <= 1) {
      if (Count > 0) Fn(Ctx, 0, Count);
      return;
    }
    std::unique_lock<std::mutex> lock(Mutex_);
    StartWorkers(parts - 1);
    Fn_ = Fn;
    Ctx_ = Ctx;
    Count_ = Count;
    Parts_ = parts;
    const int helped = std::min(parts - 1, static_cast<int>(Workers_.size()));
    Pending_ = helped;
    ++Generation_;
    lock.unlock();
    Wake_.notify_all();
    RunPart(0);
    for (int part = helped + 1; part < parts; ++part) RunPart(part);
    lock.lock();
    Done_.wait(lock, [this] { return Pending_ == 0; });
    std::exception_ptr error;
    std::swap(error, Error_);
    lock.unlock();
    if (error) std::rethrow_exception(error);
  }

  void LimitStarts(int Starts) {
    StopWorkers();
    std::lock_guard<std::mutex> lock(Mutex_);
    StartsLeft_ = Starts;
    StartsRefused_ = 0;
    CannotStart_ = false;
  }

  int StartsRefused() {
    std::lock_guard<std::mutex> lock(Mutex_);
    return StartsRefused_;
  }

private:
  // Called with the lock held. A thread that cannot start (no room for its stack) is not
  // tried again.
  void StartWorkers(int Wanted) {
    if (CannotStart_) return;
    try {
      Workers_.reserve(Wanted); // so that keeping a started thread cannot fail
      while (static_cast<int>(Workers_.size()) < Wanted) Workers_.push_back(Launch());
    } catch (const std::system_error&) {
      CannotStart_ = true;
    } catch (const std::bad_alloc&) {
      CannotStart_ = true;
    }
  }

  std::thread Launch() {
    if (StartsLeft_ == 0) {
      ++StartsRefused_;
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    if (StartsLeft_ > 0) --StartsLeft_;
    const int id = static_cast<int>(Workers_.size()) + 1;
    return std::thread([this, id, seen = Generation_] { Work(id, seen); });
  }

  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      Quit_ = true;
    }
    Wake_.notify_all();
    for (std::thread& t : Workers_) t.join();
    Workers_.clear();
    Quit_ = false;
  }

  // Runs one range; its exception is kept for the caller (the first one), and a range that
  // has not begun when one was met is left undone.
  void RunPart(int Part) {
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      if (Error_) return;
    }
    const long begin = static_cast<long>(Count_) * Part / Parts_;
    const long end = static_cast<long>(Count_) * (Part + 1) / Parts_;
    try {
      if (begin < end) Fn_(Ctx_, static_cast<int>(begin), static_cast<int>(end));
    } catch (...) {
      std::lock_guard<std::mutex> lock(Mutex_);
      if (!Error_) Error_ = std::current_exception();
    }
  }

  void Work(int Id, unsigned long Seen) {
    std::unique_lock<std::mutex> lock(Mutex_);
    for (;;) {
      Wake_.wait(lock, [&] { return Quit_ || Generation_ != Seen; });
      if (Quit_) return;
      Seen = Generation_;
      if (Id >= Parts_) continue;
      lock.unlock();
      RunPart(Id);
      lock.lock();
      if (--Pending_ == 0) Done_.notify_one();
    }
  }

  std::mutex Mutex_;
  std::condition_variable Wake_, Done_;
  std::vector<std::thread> Workers_;
  detail::TRangeFn Fn_ = nullptr;
  const void* Ctx_ = nullptr;
  int Count_ = 0, Parts_ = 0, Pending_ = 0;
  int StartsLeft_ = -1, StartsRefused_ = 0;
  bool CannotStart_ = false;
  std::exception_ptr Error_;
  unsigned long Generation_ = 0;
  bool Quit_ = false;
};

TPool& Pool() {
  static TPool pool;
  return pool;
}

int gThreads = 0;

} // namespace

void SetThreadCount(int Count) {
  gThreads = Count;
  SetNIPALSThreads(Count); // the initialisation's principal components run below the engine
}

int ThreadCount() {
  return gThreads > 0 ? gThreads : CoreCount();
}

void detail::RunParallel(int Count, TRangeFn Fn, const void* Ctx) {
  Pool().Run(Count, Fn, Ctx, ThreadCount());
}

void detail::LimitThreadStartsForTests(int Starts) {
  Pool().LimitStarts(Starts);
}

int detail::RefusedThreadStartsForTests() {
  return Pool().StartsRefused();
}

} // namespace pardel
