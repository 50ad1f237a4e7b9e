// Freeing large data away from the thread that goes on with the work.
#pragma once

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vrn {

// Frees what it is handed on threads of its own while the caller goes on,
// and waits for them when it goes out of scope. Millions of records take a
// good part of a second to free; on the worker pool the frees would wait
// on one another for the allocator's locks.
class Releaser {
 public:
  Releaser() = default;
  Releaser(const Releaser&) = delete;
  Releaser& operator=(const Releaser&) = delete;
  ~Releaser() { wait(); }

  // Takes `value` over and frees it; on this thread when no thread starts.
  template <typename T>
  void release(T value) {
    try {
      threads_.emplace_back([owned = std::move(value)]() mutable { T dropped = std::move(owned); });
    } catch (const std::system_error&) {
      // The value went with the task that could not start: freed here.
    }
  }

  // Waits until everything handed over is freed.
  void wait() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};

// Keeps `value` until the process exits, which returns its memory at once:
// freeing a run's records one by one just before the exit only costs time.
// The pointers stay reachable, so leak checkers do not count them. For the
// main thread.
template <typename T>
T& keep_until_exit(T value) {
  static auto* kept = new std::vector<void*>();  // never freed either
  T* held = new T(std::move(value));
  kept->push_back(held);
  return *held;
}

}  // namespace vrn
