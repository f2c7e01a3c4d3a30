// NIPALS: the leading principal components of a data matrix by power iteration, on the
// engine's threads, with the same bits at any thread count.
#pragma once

#include "utypes.h"

#include <cstdint>

namespace pardel {

// First principal component of X: unit loading P (created, 0..Nvar) and eigenvalue estimate
// Lambda; X is deflated in place. Start scores are drawn from the process-wide generator.
// Sets KernelNonConvergence when the iteration limit is passed (MaxIter + 1 passes). An
// exception of any of its threads is rethrown here once all have stopped; X, P and Lambda
// are then as they were.
void NIPALS(const TMatrix& X, TVector& P, double& Lambda, int Lb, int Ub, int Nvar, double Tol,
            int MaxIter);
// The first Ncomp components of a copy of X: column q of Loadings (created, 0..Nvar by
// 0..Ncomp) and Lambdas[q] (created, 0..Ncomp). X is not changed.
void NIPALS(TMatrix& Loadings, TVector& Lambdas, int Ncomp, const TMatrix& X, int Lb, int Ub,
            int Nvar, double Tol, int MaxIter);

// Worker threads of NIPALS; Count <= 0 means all cores (the default). The engine passes its
// own thread count down here. Any count gives the same bits, so a thread that cannot start
// leaves its work to those that did.
void SetNIPALSThreads(int Count);
int NIPALSThreads();
// When on (the default), NIPALS recognises an exact repetition of its scores and skips the
// passes whose outcome is then known; results, pass count and error code stay the same.
void SetNIPALSShortcut(bool Enabled);
// Passes the shortcut skipped in the latest one-component NIPALS.
int64_t NIPALSSkippedPasses();

namespace detail {
// For tests: each NIPALS lets only Starts of its threads start (below 0: no limit); a start
// beyond them fails as std::thread's does when the system has no room.
void LimitNIPALSThreadStartsForTests(int Starts);
// For tests: thread Thread of NIPALS (the calling thread is 0) throws std::bad_alloc as it
// begins sweep Sweep (0: the sweep before the first pass); Thread -1 is the step that ends
// sweep Sweep, run by the last thread to finish it. Thread below -1: no fault.
void FailNIPALSForTests(int Thread, int Sweep);
// For tests: the threads of the latest one-component NIPALS, beside the calling thread: how many
// it started, and how many distinct threads ran its sweeps.
struct TNIPALSThreadsForTests {
  int Started, Worked;
};
TNIPALSThreadsForTests NIPALSThreadsOfLatestRunForTests();
} // namespace detail

} // namespace pardel
