#include "uparallel.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pardel {

namespace {

int CoreCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// Workers sleep until a job is posted; the calling thread runs the first range itself.
class TPool {
public:
  ~TPool() {
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      Quit_ = true;
    }
    Wake_.notify_all();
    for (std::thread& t : Workers_) t.join();
  }

  void Run(int Count, detail::TRangeFn Fn, const void* Ctx, int Threads) {
    const int parts = std::min(Threads, Count);
    if (parts <= 1) {
      if (Count > 0) Fn(Ctx, 0, Count);
      return;
    }
    std::unique_lock<std::mutex> lock(Mutex_);
    while (static_cast<int>(Workers_.size()) < parts - 1) {
      const int id = static_cast<int>(Workers_.size()) + 1;
      Workers_.emplace_back([this, id] { Work(id); });
    }
    Fn_ = Fn;
    Ctx_ = Ctx;
    Count_ = Count;
    Parts_ = parts;
    Pending_ = parts - 1;
    ++Generation_;
    lock.unlock();
    Wake_.notify_all();
    RunPart(0);
    lock.lock();
    Done_.wait(lock, [this] { return Pending_ == 0; });
  }

private:
  void RunPart(int Part) const {
    const long begin = static_cast<long>(Count_) * Part / Parts_;
    const long end = static_cast<long>(Count_) * (Part + 1) / Parts_;
    if (begin < end) Fn_(Ctx_, static_cast<int>(begin), static_cast<int>(end));
  }

  void Work(int Id) {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(Mutex_);
    for (;;) {
      Wake_.wait(lock, [&] { return Quit_ || Generation_ != seen; });
      if (Quit_) return;
      seen = Generation_;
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
}

int ThreadCount() {
  return gThreads > 0 ? gThreads : CoreCount();
}

void detail::RunParallel(int Count, TRangeFn Fn, const void* Ctx) {
  Pool().Run(Count, Fn, Ctx, ThreadCount());
}

} // namespace pardel
