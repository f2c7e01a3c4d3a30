// Waits between the threads of one parallel run. Every wait ends on a mutex and a condition
// variable with a predicate, so a wake-up cannot be lost; a short spin on an atomic copy of
// the state comes first, since most waits end within microseconds while each thread has a core.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace pardel {

// Threads that meet at the end of each pass. The last one to arrive runs the completion step
// while the others wait; then all go on. Arriving takes no lock, so threads that reach the end
// together do not queue on a mutex; only a thread that sleeps takes it.
class TPassBarrier {
public:
  TPassBarrier(int Count, std::function<void()> Completion);
  void ArriveAndWait();
  // Arrives for this pass and takes no part in later ones.
  void ArriveAndDrop();

private:
  void EndPass();

  std::function<void()> completion_;
  std::atomic<int> expected_;  // threads taking part in the next pass
  std::atomic<int> remaining_; // arrivals this pass still waits for
  std::atomic<uint64_t> pass_{0};
  std::mutex mutex_;
  std::condition_variable passed_;
  std::atomic<int> sleepers_{0}; // as in TStateBoard below
};

// Slots of small states, each set by one thread and awaited by others until it leaves a
// given value.
class TStateBoard {
public:
  explicit TStateBoard(int Count) : states_(Count) {}
  int Get(int Slot) const { return states_[Slot].load(std::memory_order_acquire); }
  // Sets every slot, with no thread waiting (between passes).
  void Reset(int State);
  void Set(int Slot, int State);
  // Sets every slot that holds From to To, waking the waiters.
  void ReplaceAll(int From, int To);
  // One round of waiting while the slot holds State: a pause during the first rounds (Rounds
  // counts them), then sleep until the slot changes.
  void AwaitChange(int Slot, int State, int& Rounds);

private:
  std::vector<std::atomic<int>> states_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Changed under mutex_. A setter reads it after its store and a sleeper changes it before
  // its check, both in the one total order of sequentially consistent operations, so either
  // the setter sees the sleeper and wakes it under the mutex, or the sleeper sees the state.
  std::atomic<int> sleepers_{0};
};

} // namespace pardel
