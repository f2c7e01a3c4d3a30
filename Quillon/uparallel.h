// Worker threads for the engine's hot loops. A parallel loop hands each thread a contiguous
// range of independent outputs; no sum is split, so every thread count gives the same bits.
#pragma once

#include <algorithm>

namespace pardel {

// Number of threads the loops use, and the numerical kernel's NIPALS with them; 0 or less means
// one per core. The default is one per core.
void SetThreadCount(int Count);
int ThreadCount();

namespace detail {
using TRangeFn = void (*)(const void* Ctx, int Begin, int End);
void RunParallel(int Count, TRangeFn Fn, const void* Ctx);
// For tests: stops the pool's workers and forgets a failed start, then lets only Starts more
// threads start (below 0: no limit); a start beyond them fails as std::thread's does when the
// system has no room.
void LimitThreadStartsForTests(int Starts);
// For tests: how many starts that limit has refused since it was set.
int RefusedThreadStartsForTests();
} // namespace detail

// Calls Body(Begin, End) on disjoint ranges covering 0..Count-1 and returns when all are done.
// The ranges depend on Count and ThreadCount() only: a thread that could not start leaves its
// ranges to the others, and no thread is started after one could not be. An exception of Body,
// in any thread, is rethrown here once no range is running any more (ranges not yet begun are
// dropped); when several throw, one of them.
template <class F> void ParallelFor(int Count, const F& Body) {
  detail::RunParallel(
      Count, [](const void* ctx, int b, int e) { (*static_cast<const F*>(ctx))(b, e); }, &Body);
}

// Calls Body(Begin, End) on blocks of Block items covering First..Last (End is one past the
// block's last item), whole blocks shared out among the threads.
template <class F> void ForBlocks(int First, int Last, int Block, const F& Body) {
  ParallelFor((Last - First + Block) / Block, [&](int b0, int b1) {
    Body(First + b0 * Block, std::min(Last + 1, First + b1 * Block));
  });
}

} // namespace pardel
