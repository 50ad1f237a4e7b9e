#include "support/descriptors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "support/file.h"

namespace vrn {

namespace {

// Descriptors are the process's, so is what tells that they move: the
// opens that wait now, and the opens that succeeded while any did.
std::atomic<uint32_t> waiting{0};
std::atomic<uint64_t> opened_while_waiting{0};

}  // namespace

bool lacks_descriptors(int err) { return err == EMFILE || err == ENFILE; }

void note_descriptor_opened() {
  if (waiting.load(std::memory_order_relaxed) != 0) opened_while_waiting.fetch_add(1, std::memory_order_relaxed);
}

int wait_for_descriptor(const std::function<int()>& open, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  waiting.fetch_add(1, std::memory_order_relaxed);
  struct Leave {
    ~Leave() { waiting.fetch_sub(1, std::memory_order_relaxed); }
  } leave;
  uint64_t seen = opened_while_waiting.load(std::memory_order_relaxed);
  Clock::time_point moved = Clock::now();
  // Short at first: most often another thread closes its file at once.
  std::chrono::microseconds pause{50};
  while (true) {
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    const int fd = open();
    if (fd >= 0) {
      opened_while_waiting.fetch_add(1, std::memory_order_relaxed);
      return fd;
    }
    const int err = errno;
    if (!lacks_descriptors(err)) return fd;
    const Clock::time_point now = Clock::now();
    if (const uint64_t count = opened_while_waiting.load(std::memory_order_relaxed); count != seen) {
      seen = count;
      moved = now;
    } else if (now - moved >= wait) {
      throw OutOfDescriptors("out of file descriptors (none came free in " + std::to_string(wait.count()) +
                             " ms): " + os_error_text(err));
    }
  }
}

}  // namespace vrn
