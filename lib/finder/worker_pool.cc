#include "finder/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include "support/fatal.h"
#include "support/memory.h"

namespace vrn {

size_t default_thread_count() {
  if (const char* env = std::getenv(kThreadsEnv)) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(env, &end, 10);
    if (end != env && *end == '\0' && n > 0) return static_cast<size_t>(n);
  }
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

std::unique_ptr<WorkerPool> WorkerPool::create(size_t threads, size_t stack_size, std::string* err) {
  if (threads == 0) threads = default_thread_count();
  std::unique_ptr<WorkerPool> pool(new WorkerPool());
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack_size != 0) {
    int rc = pthread_attr_setstacksize(&attr, stack_size);
    if (rc != 0) {
      *err = std::strerror(rc);
      pthread_attr_destroy(&attr);
      return nullptr;
    }
  }
  for (size_t i = 0; i < threads; ++i) {
    pthread_t tid;
    int rc = pthread_create(&tid, &attr, &WorkerPool::thread_main, pool.get());
    if (rc != 0) {
      *err = std::string("could not start a worker thread: ") + std::strerror(rc);
      pthread_attr_destroy(&attr);
      return nullptr;  // the destructor joins the threads already started
    }
    pool->threads_.push_back(static_cast<unsigned long>(tid));
  }
  pthread_attr_destroy(&attr);
  return pool;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  for (unsigned long tid : threads_) pthread_join(static_cast<pthread_t>(tid), nullptr);
}

void* WorkerPool::thread_main(void* self) {
  static_cast<WorkerPool*>(self)->work();
  return nullptr;
}

void WorkerPool::work() {
  uint64_t seen = 0;
  while (true) {
    const std::function<void(size_t)>* job;
    size_t count;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      job = job_;
      // Woken after the job already finished: nothing left to take.
      if (job == nullptr) continue;
      count = job_count_;
      ++active_;
    }
    // Items are taken one at a time from a shared counter, so a slow file
    // never holds up a whole chunk.
    while (true) {
      size_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) break;
      // An exception cannot cross back to the caller's thread; ending here
      // keeps the exit code of an internal failure.
      try {
        (*job)(i);
      } catch (const std::exception& e) {
        fatal(std::string("a worker task failed: ") + e.what());
      } catch (...) {
        fatal("a worker task failed");
      }
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      --active_;
    }
    done_.notify_all();
  }
}

void WorkerPool::for_each_index(size_t count, const std::function<void(size_t)>& fn) {
  if (count == 0) return;
  std::unique_lock<std::mutex> lock(mu_);
  job_ = &fn;
  job_count_ = count;
  next_.store(0, std::memory_order_relaxed);
  ++generation_;
  wake_.notify_all();
  // Done when every index was taken and no worker is still inside the job.
  done_.wait(lock, [&] { return next_.load(std::memory_order_relaxed) >= count && active_ == 0; });
  job_ = nullptr;
}

void WorkerPool::back_pages(const void* data, size_t bytes) {
  // Below this the faults cost about what handing out the parts does.
  constexpr size_t kWorthIt = size_t{256} << 10;
  constexpr size_t kBytesPerPart = size_t{4} << 20;
  if (data == nullptr || bytes < kWorthIt) return;
  advise_huge_pages(data, bytes);
  const char* base = static_cast<const char*>(data);
  for_each_index((bytes + kBytesPerPart - 1) / kBytesPerPart, [&](size_t p) {
    const size_t begin = p * kBytesPerPart;
    populate_pages(base + begin, std::min(bytes, begin + kBytesPerPart) - begin);
  });
}

std::unique_ptr<WorkerPool> build_pool(std::optional<size_t> workers) {
  std::string err;
  size_t threads = workers.value_or(0);
  if (auto pool = WorkerPool::create(threads, kWorkerStackSize, &err)) return pool;
  std::string second;
  if (auto pool = WorkerPool::create(0, 0, &second)) return pool;
  fatal("could not build the worker pool: " + second);
}

void run_side_by_side(WorkerPool* pool, size_t n, const std::function<void(size_t)>& fn) {
  if (n == 0) return;
  if (pool != nullptr && pool->threads() >= n) {
    pool->for_each_index(n, fn);
    return;
  }
  std::vector<std::thread> others;
  others.reserve(n);
  size_t started = 1;
  for (; started < n; ++started) {
    try {
      others.emplace_back([&fn, started] { fn(started); });
    } catch (const std::system_error&) {
      break;
    }
  }
  for (size_t i = started; i < n; ++i) fn(i);
  fn(0);
  for (std::thread& t : others) t.join();
}

}  // namespace vrn
