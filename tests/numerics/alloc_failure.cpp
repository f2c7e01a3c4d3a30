/*
 * Replaces the global operator new and delete with malloc and free wrappers that, while a
 * TAllocationFailure is armed, number every allocation in all threads and throw std::bad_alloc at
 * the chosen one. The constructor writes gFailAt and resets the count before its release store
 * arms, so the acquire load in Allocate also sees them.
 */
#include "alloc_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gArmed{false};
std::atomic<int64_t> gCount{0};
int64_t gFailAt = -1; // set before arming

void* Allocate(std::size_t Size) {
  // fetch_add returns the value before incrementing, so allocations are numbered 0, 1, 2, and the
  // failing one is counted too. A negative gFailAt never matches.
  if (gArmed.load(std::memory_order_acquire) &&
      gCount.fetch_add(1, std::memory_order_relaxed) == gFailAt)
    throw std::bad_alloc();
  // malloc(0) may return null, so asking for 1 byte keeps a zero-size request from looking like a
  // failure.
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}

} // namespace

namespace pardel::testing {

TAllocationFailure::TAllocationFailure(int64_t FailAt) {
  gFailAt = FailAt;
  gCount.store(0, std::memory_order_relaxed);
  gArmed.store(true, std::memory_order_release);
}

TAllocationFailure::~TAllocationFailure() {
  gArmed.store(false, std::memory_order_release);
}

int64_t TAllocationFailure::Count() const {
  return gCount.load(std::memory_order_relaxed);
}

} // namespace pardel::testing

// Every form that the aligned ones do not cover, so that what is allocated here is freed here.
void* operator new(std::size_t Size) {
  return Allocate(Size);
}
void* operator new[](std::size_t Size) {
  return Allocate(Size);
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  // Forwards to the nothrow scalar form, which turns the throw into nullptr.
  return operator new(Size, std::nothrow);
}
void operator delete(void* P) noexcept {
  std::free(P);
}
void operator delete[](void* P) noexcept {
  std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
  std::free(P);
}
void operator delete[](void* P, std::size_t) noexcept {
  std::free(P);
}
void operator delete(void* P, const std::nothrow_t&) noexcept {
  std::free(P);
}
void operator delete[](void* P, const std::nothrow_t&) noexcept {
  std::free(P);
}
