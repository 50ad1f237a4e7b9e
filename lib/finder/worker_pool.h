// A fixed pool of threads with large stacks and an order-keeping parallel
// map. Tasks never run on the calling thread, whose stack may be small: the
// per-file parsers that run here recurse deeply. Several threads may hand
// the pool jobs at once (a run's steps on paths alone go beside the
// analysis of the files): the workers share themselves out among them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vrn {

inline constexpr size_t kWorkerStackSize = 64ull * 1024 * 1024;

// The environment variable that sets the default thread count.
inline constexpr const char* kThreadsEnv = "VELKO_THREADS";

// The most threads that may be asked for. More than the processors only
// wait their turn, and this is more than nearly every machine has; each
// thread reserves a stack of kWorkerStackSize, and at this count a run
// already spends most of its time starting and switching threads.
inline constexpr size_t kMaxThreads = 1024;

// What a run that could not start one thread ends with.
inline constexpr const char* kNoThreadMessage =
    "could not start a thread: out of memory or at the limit on processes (ulimit -u)";

class WorkerPool {
 public:
  // Starts `threads` threads (0: the default) with the given stack size
  // (0: the platform default). A thread that the system has no room for
  // (EAGAIN, ENOMEM: memory for its stack, or the limit on the user's
  // processes) ends the start-up, and the pool goes on with the threads
  // already started, when there is one. Returns nothing and sets `err` on
  // failure, and `*no_thread` (when given) to whether no room for a thread
  // was what failed.
  static std::unique_ptr<WorkerPool> create(size_t threads, size_t stack_size, std::string* err,
                                            bool* no_thread = nullptr);
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  size_t threads() const { return threads_.size(); }

  // Runs fn(i) for every i in [0, count) on the pool and waits. Callers on
  // other threads may do the same meanwhile: while several jobs are open,
  // every worker chooses again after each task, taking the open job with
  // the fewest workers, so that a short job is not kept waiting until a
  // long one runs out (a single worker takes turns). Not from inside a
  // task. When a task throws, no further index is handed out and the
  // first exception is rethrown here once the tasks already running end.
  void for_each_index(size_t count, const std::function<void(size_t)>& fn);

  // Backs [data, data + bytes) with memory now, hinted for huge pages, in
  // parts on the pool: for fresh memory about to be written whole. Its
  // first touch costs a page fault per page, dear on some machines, and
  // taken on one thread it leaves the others idle.
  void back_pages(const void* data, size_t bytes);

  // Maps every input through fn on the pool; results keep the input order.
  template <typename In, typename Fn>
  auto map(const std::vector<In>& inputs, Fn&& fn) -> std::vector<std::invoke_result_t<Fn&, const In&>> {
    return map_indices<std::invoke_result_t<Fn&, const In&>>(inputs.size(), [&](size_t i) { return fn(inputs[i]); });
  }

  // The same, handing each input to fn as an rvalue; the inputs are
  // consumed and freed before the results are returned.
  template <typename In, typename Fn>
  auto map(std::vector<In>&& inputs, Fn&& fn) -> std::vector<std::invoke_result_t<Fn&, In&&>> {
    std::vector<In> owned = std::move(inputs);
    auto out = map_indices<std::invoke_result_t<Fn&, In&&>>(owned.size(),
                                                              [&](size_t i) { return fn(std::move(owned[i])); });
    return out;
  }

 private:
  // Results are written in place when they can be made empty first, so a
  // large map holds one result vector, not two. The results' memory is
  // backed on the pool before the empty values are written on this thread.
  template <typename Out, typename Fn>
  std::vector<Out> map_indices(size_t count, const Fn& fn) {
    // (vector<bool> packs bits: neighbours would race.)
    if constexpr (std::is_default_constructible_v<Out> && std::is_move_assignable_v<Out> &&
                  !std::is_same_v<Out, bool>) {
      std::vector<Out> out;
      out.reserve(count);
      back_pages(out.data(), count * sizeof(Out));
      out.resize(count);
      for_each_index(count, [&](size_t i) { out[i] = fn(i); });
      return out;
    } else {
      std::vector<std::optional<Out>> slots;
      slots.reserve(count);
      back_pages(slots.data(), count * sizeof(std::optional<Out>));
      slots.resize(count);
      for_each_index(count, [&](size_t i) { slots[i].emplace(fn(i)); });
      std::vector<Out> out;
      out.reserve(count);
      for (auto& slot : slots) out.push_back(std::move(*slot));
      return out;
    }
  }

  // One caller's job, on its stack while it waits.
  struct Job {
    const std::function<void(size_t)>* fn = nullptr;
    size_t count = 0;
    std::atomic<size_t> next{0};  // the next index to hand out
    size_t active = 0;            // workers inside it; under mu_
    uint64_t serial = 0;          // from 1, in the order jobs are handed in
    std::exception_ptr error;     // the first a task threw; under mu_
  };

  WorkerPool() = default;
  static void* thread_main(void* self);
  void work();
  // The job with an index left that has the fewest workers, or null;
  // `last` is the serial of the job the worker left. Under mu_.
  Job* open_job(uint64_t last);

  std::vector<unsigned long> threads_;  // pthread_t
  std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<Job*> jobs_;  // waiting callers' jobs, oldest first; under mu_
  uint64_t serials_ = 0;    // under mu_
  // The size of jobs_, written under mu_: a worker reads it after each task
  // to learn, without the lock, that another caller's job wants workers.
  std::atomic<size_t> callers_{0};
  bool stop_ = false;
};

// The default thread count: VELKO_THREADS when it holds a number from 1 to
// kMaxThreads, else the logical processors (at least 1).
size_t default_thread_count();

// Builds the run's pool: `workers` threads (absent or 0: the default) with
// 64 MiB stacks; on failure once more with default stack size and thread
// count; a second failure is a fatal internal error, told as
// kNoThreadMessage when the system had room for not one thread. Under a
// limit on the address space, large stacks that would take more than half
// of it count as a failure. Either pool may have fewer threads than asked
// for (create). `workers` is at most kMaxThreads: the command line refuses
// more.
std::unique_ptr<WorkerPool> build_pool(std::optional<size_t> workers);

// Runs fn(0) .. fn(n - 1) side by side and waits: on `pool` when it has at
// least n threads (a thread started and stopped costs about half a
// millisecond on some machines), else on threads of their own, the calling
// thread being one; the parts whose thread cannot start run on the calling
// thread. fn must not wait for another part, as the pool may run two parts
// one after the other on one thread. When a part throws, the first
// exception is rethrown here once every part has ended.
void run_side_by_side(WorkerPool* pool, size_t n, const std::function<void(size_t)>& fn);

}  // namespace vrn
