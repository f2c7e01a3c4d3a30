/*
 * Tests of the thread pool behind ParallelFor: every item of a loop goes to exactly one range, an
 * exception thrown in any range reaches the caller only after the other ranges finish, and threads
 * that cannot start leave their ranges to the caller and to the started threads. Ranges that wait
 * for one another hold one range on each thread, so the number of distinct thread ids shows how
 * many threads ran. TearDown lifts the start limit and sets the count back to 0 after each test.
 */
#include "uparallel.h"

#include "unipals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace pardel;

namespace {

class ThreadPool : public testing::Test {
protected:
  void TearDown() override {
    detail::LimitThreadStartsForTests(-1);
    SetThreadCount(0);
  }

  // Every item of 0..Count-1 is handed out exactly once; returns the threads that ran them.
  static std::set<std::thread::id> CoverOnce(int Count) {
    // A count of 0 means an item was skipped, and 2 means two ranges overlapped.
    std::vector<int> hits(Count);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    ParallelFor(Count, [&](int b, int e) {
      for (int i = b; i < e; ++i) ++hits[i];
      // hits is written without the lock because each index falls in one range; the lock guards
      // only the shared set.
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
    });
    for (int i = 0; i < Count; ++i) EXPECT_EQ(hits[i], 1) << i;
    return threads;
  }
};

// Waits until Count ranges have begun, so that each thread holds one of them.
void AllBegun(std::atomic<int>& Begun, int Count) {
  ++Begun;
  // The 10-second limit keeps a pool with fewer threads than Count from spinning forever; it then
  // returns with fewer begun.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Begun < Count && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// The threads that run Count ranges that each wait for all to begin.
std::set<std::thread::id> ThreadsHolding(int Count) {
  std::atomic<int> begun{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  // No range can finish before all Count have begun, so with Count threads none takes two ranges
  // and the set's size counts the threads.
  ParallelFor(Count, [&](int, int) {
    AllBegun(begun, Count);
    std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
  });
  return threads;
}

std::vector<std::pair<int, int>> RangesOf(int Count) {
  std::vector<std::pair<int, int>> ranges;
  std::mutex mutex;
  ParallelFor(Count, [&](int b, int e) {
    std::lock_guard<std::mutex> lock(mutex);
    ranges.emplace_back(b, e);
  });
  // Sorting removes the order in which threads finished, so the ranges of two runs can be
  // compared.
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

} // namespace

TEST_F(ThreadPool, AnExceptionOfAnyPartReachesTheCallerOnceEveryPartHasFinished) {
  enum Thrower { Worker, Caller, Both };
  const struct {
    const char* name;
    Thrower who;
  } cases[] = {{"a worker's part", Worker}, {"the caller's part", Caller}, {"both", Both}};
  // With each part waiting in AllBegun, the caller runs one part and each of three workers runs
  // one.
  constexpr int Parts = 4;
  SetThreadCount(Parts);
  for (const auto& c : cases) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> begun{0}, finished{0};
    std::string thrown = "nothing";
    try {
      ParallelFor(Parts, [&](int, int) {
        AllBegun(begun, Parts);
        const bool inCaller = std::this_thread::get_id() == caller;
        if (inCaller && c.who != Worker) throw std::runtime_error("caller");
        if (!inCaller && c.who != Caller) throw std::bad_alloc();
        // The pause makes the parts that do not throw finish late, so the count below shows that
        // ParallelFor waited for them before rethrowing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
      });
    } catch (const std::bad_alloc&) {
      thrown = "a worker's exception";
    } catch (const std::runtime_error&) {
      thrown = "the caller's exception";
    }
    EXPECT_EQ(begun, Parts) << c.name;
    if (c.who == Both)
      EXPECT_NE(thrown, "nothing");
    else
      EXPECT_EQ(thrown, c.who == Worker ? "a worker's exception" : "the caller's exception");
    // Worker case: only the caller's part finishes, giving 1. Caller case: the three workers
    // finish, giving 3. Both: none finishes, giving 0.
    const int expected = c.who == Worker ? 1 : c.who == Caller ? Parts - 1 : 0;
    EXPECT_EQ(finished, expected) << c.name << ": the parts that did not throw had finished";
    // After the exception the pool must still cover every item and hold four threads.
    CoverOnce(1000);
    EXPECT_EQ(ThreadsHolding(Parts).size(), static_cast<size_t>(Parts)) << c.name;
  }
}

TEST_F(ThreadPool, ThreadsThatCannotStartLeaveTheirRangesToTheOthers) {
  SetThreadCount(5);
  const std::vector<std::pair<int, int>> normal = RangesOf(103);
  // 103 items on 5 threads give 5 ranges, and the start limits below must not change this split.
  ASSERT_EQ(normal.size(), 5u);
  for (int starts : {0, 2}) {
    detail::LimitThreadStartsForTests(starts);
    EXPECT_EQ(RangesOf(103), normal) << starts << " threads started";
    // Only the started threads plus the caller can run items.
    EXPECT_LE(CoverOnce(1000).size(), static_cast<size_t>(starts) + 1) << starts;
  }
  detail::LimitThreadStartsForTests(-1);
  EXPECT_EQ(ThreadsHolding(5).size(), 5u) << "threads start again";
}

TEST_F(ThreadPool, AThreadThatCouldNotStartIsNotTriedAgain) {
  for (int starts : {0, 2}) {
    detail::LimitThreadStartsForTests(starts);
    for (int threads : {5, 5, 3, 8}) {
      SetThreadCount(threads);
      EXPECT_EQ(CoverOnce(1000).size(), static_cast<size_t>(std::min(threads, starts + 1)))
          << starts << " started, " << threads << " threads: the started ones keep working";
    }
    // Across the counts 5, 5, 3 and 8, only one start is expected to be refused.
    EXPECT_EQ(detail::RefusedThreadStartsForTests(), 1) << starts << " threads started";
  }
}

// The initialisation's NIPALS sits in the numerical kernel, below the pool: a run held to one
// thread must not start one per core there.
TEST_F(ThreadPool, TheThreadCountReachesTheInitialisation) {
  // hardware_concurrency may report 0, hence the floor of 1.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  for (const auto& [set, expected] : {std::pair{1, 1}, {3, 3}, {0, cores}, {-2, cores}}) {
    SetThreadCount(set);
    EXPECT_EQ(NIPALSThreads(), expected) << set;
  }
}
