#include "finder/worker_pool.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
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
    if (end != env && *end == '\0' && n > 0 && n <= kMaxThreads) return static_cast<size_t>(n);
  }
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

std::unique_ptr<WorkerPool> WorkerPool::create(size_t threads, size_t stack_size, std::string* err,
                                               bool* no_thread) {
  if (no_thread != nullptr) *no_thread = false;
  if (threads == 0) threads = default_thread_count();
  std::unique_ptr<WorkerPool> pool(new WorkerPool());
  // Before any thread starts: a thread the pool did not note would outlive it.
  pool->threads_.reserve(threads);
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
      pthread_attr_destroy(&attr);
      // The threads already started are what is left to work with: the
      // run is slower on fewer threads, not wrong.
      const bool none_to_give = rc == EAGAIN || rc == ENOMEM;
      if (none_to_give && !pool->threads_.empty()) return pool;
      if (no_thread != nullptr) *no_thread = none_to_give;
      *err = std::string("could not start a worker thread: ") + std::strerror(rc);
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

WorkerPool::Job* WorkerPool::open_job(uint64_t last) {
  // The fewest workers first, so that no caller waits for another's job to
  // run out; among equals not the job the worker just left (one worker
  // takes turns), then the newest.
  Job* best = nullptr;
  for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
    Job* job = *it;
    if (job->next.load(std::memory_order_relaxed) >= job->count) continue;
    if (best == nullptr || job->active < best->active ||
        (job->active == best->active && best->serial == last && job->serial != last)) {
      best = job;
    }
  }
  return best;
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> lock(mu_);
  uint64_t last = 0;
  while (true) {
    Job* job = nullptr;
    wake_.wait(lock, [&] { return stop_ || (job = open_job(last)) != nullptr; });
    if (stop_) return;
    ++job->active;
    lock.unlock();
    // Items are taken one at a time from a shared counter, so a slow file
    // never holds up a whole chunk. While another caller's job is open too,
    // the worker chooses again after each item.
    std::exception_ptr error;
    do {
      size_t i = job->next.fetch_add(1, std::memory_order_relaxed);
      if (i >= job->count) break;
      // What a task throws (memory exhausted, say) goes to the caller,
      // which rethrows it once the job is over; the job's other indices
      // are not handed out. Nothing here may allocate: memory may be
      // what ran out.
      try {
        (*job->fn)(i);
      } catch (...) {
        error = std::current_exception();
        job->next.store(job->count, std::memory_order_relaxed);
        break;
      }
    } while (callers_.load(std::memory_order_relaxed) == 1);
    lock.lock();
    if (error && !job->error) job->error = std::move(error);
    last = job->serial;
    // The caller is woken once, when its job is done, not each time a
    // worker leaves it for another.
    if (--job->active == 0 && job->next.load(std::memory_order_relaxed) >= job->count) done_.notify_all();
  }
}

void WorkerPool::for_each_index(size_t count, const std::function<void(size_t)>& fn) {
  if (count == 0) return;
  Job job;
  job.fn = &fn;
  job.count = count;
  std::unique_lock<std::mutex> lock(mu_);
  job.serial = ++serials_;
  jobs_.push_back(&job);
  callers_.store(jobs_.size(), std::memory_order_relaxed);
  wake_.notify_all();
  // Done when every index was taken and no worker is still inside the job.
  done_.wait(lock, [&] { return job.next.load(std::memory_order_relaxed) >= count && job.active == 0; });
  jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
  callers_.store(jobs_.size(), std::memory_order_relaxed);
  lock.unlock();
  if (job.error) std::rethrow_exception(job.error);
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

namespace {

// Under a limit on the address space (ulimit -v) each thread's stack counts
// against it in full, used or not. Large stacks that would take more than
// half of it would leave the run's data too little room: such a pool
// counts as one that cannot be built.
bool stacks_fit(size_t threads, size_t stack_size) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return threads <= limit.rlim_cur / 2 / stack_size;
}

}  // namespace

std::unique_ptr<WorkerPool> build_pool(std::optional<size_t> workers) {
  std::string err;
  size_t threads = workers.value_or(0);
  if (threads == 0) threads = default_thread_count();
  if (stacks_fit(threads, kWorkerStackSize)) {
    if (auto pool = WorkerPool::create(threads, kWorkerStackSize, &err)) return pool;
  }
  std::string second;
  bool no_thread = false;
  if (auto pool = WorkerPool::create(0, 0, &second, &no_thread)) return pool;
  // The system says the same (EAGAIN) whether memory for a stack ran out
  // or the user's processes reached their limit: the message names both.
  if (no_thread) fatal(kNoThreadMessage);
  fatal("could not build the worker pool: " + second);
}

void run_side_by_side(WorkerPool* pool, size_t n, const std::function<void(size_t)>& fn) {
  if (n == 0) return;
  if (pool != nullptr && pool->threads() >= n) {
    pool->for_each_index(n, fn);
    return;
  }
  // What a part throws is kept, the first only, and rethrown here once
  // every thread is joined: it cannot leave a thread of its own.
  std::mutex mu;
  std::exception_ptr error;
  auto run = [&](size_t i) {
    try {
      fn(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mu);
      if (!error) error = std::current_exception();
    }
  };
  std::vector<std::thread> others;
  size_t started = 1;
  try {
    others.reserve(n);
    for (; started < n; ++started) others.emplace_back([&run, started] { run(started); });
  } catch (...) {
    // No thread to spare, or no memory for one: the rest run here.
  }
  for (size_t i = started; i < n; ++i) run(i);
  run(0);
  for (std::thread& t : others) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace vrn
