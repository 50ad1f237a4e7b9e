#include "support/memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#endif

namespace vrn {

void advise_huge_pages(const void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Below this the hint cannot save a fault.
  constexpr size_t kWorthIt = size_t{4} << 20;
  if (data == nullptr || bytes < kWorthIt) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void populate_pages(const void* data, size_t bytes) {
#if defined(__linux__)
// Linux 5.14 and later; an older kernel refuses the advice, which is harmless.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
  if (data == nullptr || bytes == 0) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // Whole pages: the advice writes nothing, so the bytes around the block
  // on its first and last page are safe.
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

namespace {

// The address space the main heap takes ahead of its needs: each step
// costs a system call that changes the memory map, which the threads that
// fault pages in wait for.
constexpr uint64_t kTopPad = uint64_t{64} << 20;

// Under a limit of `address_space` bytes: the top pad, at most a
// sixteenth of the limit, and how many heaps the run may have, each of
// which reserves 64 MiB (twice that while it is made), all of them at most
// a quarter of the limit. The rest is for the threads' stacks, the
// program and what the heaps hold.
[[maybe_unused]] uint64_t top_pad_within(uint64_t address_space) { return std::min(kTopPad, address_space / 16); }
[[maybe_unused]] int heaps_within(uint64_t address_space) {
  constexpr uint64_t kHeapReserve = uint64_t{128} << 20;
  return static_cast<int>(std::clamp<uint64_t>(address_space / 4 / kHeapReserve, 1, INT_MAX));
}

}  // namespace

void set_up_heaps() {
#if defined(__GLIBC__)
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    mallopt(M_TOP_PAD, static_cast<int>(top_pad_within(limit.rlim_cur)));
    mallopt(M_ARENA_MAX, heaps_within(limit.rlim_cur));
    return;
  }
  mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
#endif
}

namespace {

// Whether the system backs memory with huge pages only where it is asked to.
[[maybe_unused]] bool huge_pages_on_request() {
#if defined(__linux__)
  const int fd = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[128] = {};
  const ssize_t n = read(fd, text, sizeof(text) - 1);
  close(fd);
  return n > 0 && std::strstr(text, "[madvise]") != nullptr;
#else
  return false;
#endif
}

}  // namespace

// A sanitizer brings its own allocator, which ignores the setting.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VRN_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VRN_OWN_ALLOCATOR 1
#endif
#endif

void restart_with_huge_page_heap(char** argv) {
#if defined(__GLIBC__) && defined(__linux__) && !defined(VRN_OWN_ALLOCATOR)
  constexpr const char* kSetting = "glibc.malloc.hugetlb";
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  // Also what keeps the restarted program from restarting again.
  if (tunables != nullptr && std::strstr(tunables, kSetting) != nullptr) return;
  if (!huge_pages_on_request()) return;
  const std::string before = tunables != nullptr ? tunables : "";
  const std::string value = before.empty() ? std::string(kSetting) + "=1" : before + ":" + kSetting + "=1";
  if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  // No restart (no /proc, say): go on as started.
  if (tunables != nullptr) {
    setenv("GLIBC_TUNABLES", before.c_str(), 1);
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
#else
  (void)argv;
#endif
}

}  // namespace vrn
