#include "uthreadwaits.h"

#include <utility>

namespace pardel {

namespace {

// A wait spins this many rounds before it sleeps. It does not yield the core: on a machine with
// more threads than cores each yield can hand the core away for a whole time slice, and the
// passes, which meet at every block, then crawl.
constexpr int SpinRounds = 256;

// One round of the wait before sleeping; returns false once the rounds are over.
bool SpinRound(int& Rounds) {
  if (Rounds >= SpinRounds) return false;
  ++Rounds;
  __builtin_ia32_pause();
  return true;
}

} // namespace

TPassBarrier::TPassBarrier(int Count, std::function<void()> Completion)
    : completion_(std::move(Completion)), expected_(Count), remaining_(Count) {}

// The pass cannot end before this thread arrives, so reading it first is safe.
void TPassBarrier::ArriveAndWait() {
  const uint64_t pass = pass_.load(std::memory_order_acquire);
  if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) return EndPass();
  for (int rounds = 0; SpinRound(rounds);)
    if (pass_.load(std::memory_order_acquire) != pass) return;
  std::unique_lock<std::mutex> lock(mutex_);
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  passed_.wait(lock, [&] { return pass_.load(std::memory_order_seq_cst) != pass; });
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

// The drop is seen by the last arrival: it comes before this thread's arrival, which that one's
// acquire reads.
void TPassBarrier::ArriveAndDrop() {
  expected_.fetch_sub(1, std::memory_order_relaxed);
  if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) EndPass();
}

// Run by the last arrival, while every other thread of the pass waits.
void TPassBarrier::EndPass() {
  completion_();
  remaining_.store(expected_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  pass_.fetch_add(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
  std::lock_guard<std::mutex> lock(mutex_); // the sleeper is in its wait or past its check
  passed_.notify_all();
}

void TStateBoard::Reset(int State) {
  for (std::atomic<int>& s : states_) s.store(State, std::memory_order_relaxed);
}

void TStateBoard::Set(int Slot, int State) {
  states_[Slot].store(State, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
  std::lock_guard<std::mutex> lock(mutex_); // the sleeper is in its wait or past its check
  changed_.notify_all();
}

void TStateBoard::ReplaceAll(int From, int To) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::atomic<int>& s : states_)
    if (s.load(std::memory_order_relaxed) == From) s.store(To, std::memory_order_seq_cst);
  changed_.notify_all();
}

void TStateBoard::AwaitChange(int Slot, int State, int& Rounds) {
  if (SpinRound(Rounds)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  changed_.wait(lock, [&] { return states_[Slot].load(std::memory_order_seq_cst) != State; });
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace pardel
