// For tests that show a step takes no memory: counts every allocation of
// the test program through the global operator new. Include it in one
// source file of a test program only, as it defines that operator.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace vrn::test {

// Allocations made so far by the whole program.
inline std::atomic<size_t> allocation_count{0};

inline void* counted_allocation(size_t size) noexcept {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace vrn::test

// Every form but the aligned ones, which keep to their own pair: a form
// left out would pair the library's `new` with this `delete`. The compiler
// takes free() after a `new` for a mismatch; here they match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
  if (void* p = vrn::test::counted_allocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = vrn::test::counted_allocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return vrn::test::counted_allocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return vrn::test::counted_allocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
