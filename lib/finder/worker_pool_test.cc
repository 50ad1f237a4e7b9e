#include "finder/worker_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "finder/test_tree.h"

namespace vrn {
namespace {

size_t current_stack_size() {
  pthread_attr_t attr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

TEST(WorkerPool, MapKeepsOrderWhateverTheThreadCount) {
  std::vector<int> inputs(5000);
  for (size_t i = 0; i < inputs.size(); ++i) inputs[i] = static_cast<int>(i);
  auto square = [](const int& v) { return std::to_string(v * v); };
  std::vector<std::string> expected;
  for (int v : inputs) expected.push_back(square(v));
  for (size_t threads : {1u, 3u, 8u}) {
    std::string err;
    auto pool = WorkerPool::create(threads, kWorkerStackSize, &err);
    ASSERT_TRUE(pool) << err;
    EXPECT_EQ(pool->threads(), threads);
    EXPECT_EQ(pool->map(inputs, square), expected) << threads;
    EXPECT_TRUE(pool->map(std::vector<int>{}, square).empty());
  }
}

// Tasks run on the pool's large-stack threads, never on the caller's.
TEST(WorkerPool, TasksRunOnLargeStacks) {
  auto pool = build_pool(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> inputs(64);
  std::vector<size_t> stacks = pool->map(inputs, [&](const int&) {
    EXPECT_NE(std::this_thread::get_id(), caller);
    return current_stack_size();
  });
  for (size_t s : stacks) EXPECT_GE(s, kWorkerStackSize);
}

// Many short jobs back to back on one pool: every index runs exactly once.
TEST(WorkerPool, RepeatedJobsRunEachIndexOnce) {
  auto pool = build_pool(8);
  for (int round = 0; round < 500; ++round) {
    size_t count = static_cast<size_t>(round % 37);
    std::vector<std::atomic<int>> hits(count);
    pool->for_each_index(count, [&](size_t i) { hits[i].fetch_add(1); });
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 1) << round << " " << i;
  }
}

// Two callers at once, as the steps beside the analysis and the analysis:
// the workers leave the long job for the short ones and come back, and
// every index of every job runs exactly once, with one worker too.
TEST(WorkerPool, JobsFromTwoThreadsAtOnce) {
  for (size_t threads : {1u, 3u, 8u}) {
    auto pool = build_pool(threads);
    std::vector<std::atomic<int>> long_hits(20000);
    std::thread beside([&] {
      for (int round = 0; round < 200; ++round) {
        size_t count = static_cast<size_t>(round % 23);
        std::vector<std::atomic<int>> hits(count);
        pool->for_each_index(count, [&](size_t i) { hits[i].fetch_add(1); });
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 1) << threads << " " << round << " " << i;
      }
    });
    pool->for_each_index(long_hits.size(), [&](size_t i) {
      long_hits[i].fetch_add(1);
      // Some work, so the short jobs come while this one runs.
      volatile unsigned x = 0;
      for (int k = 0; k < 200; ++k) x = x + static_cast<unsigned>(k);
    });
    beside.join();
    for (size_t i = 0; i < long_hits.size(); ++i) ASSERT_EQ(long_hits[i].load(), 1) << threads << " " << i;
  }
}

// A long job handed in after a short one does not keep the short one
// waiting until it runs out: the workers share themselves out, and a
// single worker takes turns.
TEST(WorkerPool, ALaterLongJobDoesNotStarveAnEarlierShortOne) {
  for (size_t threads : {1u, 2u}) {
    auto pool = build_pool(threads);
    constexpr size_t kLong = 200;
    std::atomic<size_t> long_done{0};
    std::atomic<bool> short_started{false};
    size_t long_done_when_short_ended = kLong;
    std::thread beside([&] {
      pool->for_each_index(8, [&](size_t) {
        short_started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      });
      long_done_when_short_ended = long_done.load();
    });
    while (!short_started) std::this_thread::yield();
    pool->for_each_index(kLong, [&](size_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      long_done.fetch_add(1);
    });
    beside.join();
    EXPECT_LT(long_done_when_short_ended, kLong / 2) << threads;
  }
}

TEST(WorkerPool, ThreadCount) {
  const char* saved = ::getenv(kThreadsEnv);
  std::string saved_value = saved ? saved : "";
  const size_t processors = std::max(1u, std::thread::hardware_concurrency());
  struct Case {
    const char* env;  // nullptr: unset
    size_t expected;
  } cases[] = {{nullptr, processors}, {"3", 3},           {"0", processors},    {"x", processors},
               {"2x", processors},    {"1024", 1024},     {"1025", processors}, {"-1", processors},
               {"18446744073709551616", processors}};
  for (const Case& c : cases) {
    if (c.env) {
      ::setenv(kThreadsEnv, c.env, 1);
    } else {
      ::unsetenv(kThreadsEnv);
    }
    EXPECT_EQ(default_thread_count(), c.expected) << (c.env ? c.env : "unset");
  }
  ::setenv(kThreadsEnv, "2", 1);
  EXPECT_EQ(build_pool(std::nullopt)->threads(), 2u);
  EXPECT_EQ(build_pool(0)->threads(), 2u);  // 0 means the default
  EXPECT_EQ(build_pool(5)->threads(), 5u);
  if (saved) {
    ::setenv(kThreadsEnv, saved_value.c_str(), 1);
  } else {
    ::unsetenv(kThreadsEnv);
  }
}

TEST(WorkerPool, CreateReportsFailure) {
  std::string err;
  // No machine maps a stack this large.
  EXPECT_EQ(WorkerPool::create(2, size_t{1} << 62, &err), nullptr);
  EXPECT_FALSE(err.empty());
}

// Runs `body` under a limit on the address space of what is in use now
// plus `room` bytes, and ends the process with its result (0 when the
// limit cannot be set: nothing to test then).
[[noreturn]] void exit_with_room_for(uint64_t room, const std::function<int()>& body) {
  const uint64_t in_use = address_space_bytes();
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = in_use + room;
  if (in_use == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(0);
  std::_Exit(body());
}

// Threads that cannot start for want of memory: the pool goes on with
// those that started, and one that has none ends the run saying that no
// thread could start, and why that may be.
TEST(WorkerPool, ThreadsThatCannotStartForWantOfMemory) {
  // Room for a few large stacks, not for sixteen.
  auto some = [] {
    exit_with_room_for(3 * kWorkerStackSize + (16u << 20), [] {
      std::string err;
      auto pool = WorkerPool::create(16, kWorkerStackSize, &err);
      if (!pool || pool->threads() == 0 || pool->threads() >= 16) return 1;
      std::atomic<size_t> ran{0};
      pool->for_each_index(1000, [&](size_t) { ran.fetch_add(1); });
      return ran.load() == 1000 ? 0 : 2;
    });
  };
  EXPECT_EXIT(some(), ::testing::ExitedWithCode(0), "");
  // Room for no stack at all, large or of the default size.
  auto none = [] {
    exit_with_room_for(2u << 20, [] {
      build_pool(4);
      return 0;
    });
  };
  EXPECT_EXIT(none(), ::testing::ExitedWithCode(101),
              "^velko: fatal internal error: could not start a thread: out of memory or at the limit on processes "
              "\\(ulimit -u\\)\n$");
}

// What a task or a part throws (memory exhausted, say) reaches the caller
// on its own thread, whichever thread it was thrown on: never an abort,
// and no wait for work that will not come. The pool stays usable.
TEST(WorkerPool, ExceptionsReachTheCaller) {
  auto pool = build_pool(4);
  std::string err;
  auto one = WorkerPool::create(1, kWorkerStackSize, &err);
  ASSERT_TRUE(one) << err;
  struct Case {
    const char* name;
    std::function<void(const std::function<void(size_t)>&)> run;
  };
  const Case cases[] = {
      {"pool", [&](const auto& fn) { pool->for_each_index(100000, fn); }},
      {"pool of one", [&](const auto& fn) { one->for_each_index(100000, fn); }},
      {"side by side on the pool", [&](const auto& fn) { run_side_by_side(pool.get(), 4, fn); }},
      {"side by side on threads", [&](const auto& fn) { run_side_by_side(one.get(), 4, fn); }},
      {"side by side without a pool", [&](const auto& fn) { run_side_by_side(nullptr, 4, fn); }},
  };
  for (const Case& c : cases) {
    for (size_t thrower : {size_t{0}, size_t{3}}) {
      std::atomic<size_t> ran{0};
      EXPECT_THROW(c.run([&](size_t i) {
        ran.fetch_add(1);
        if (i == thrower) throw std::bad_alloc();
      }),
                   std::bad_alloc)
          << c.name << ", part " << thrower;
      // A throwing task ends its job: the indices left are not handed out
      // (with one worker, none after the thrower).
      if (std::string_view(c.name) == "pool of one") {
        EXPECT_EQ(ran.load(), thrower + 1);
      }
    }
  }
  std::atomic<size_t> ran{0};
  pool->for_each_index(1000, [&](size_t) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 1000u);
}

}  // namespace
}  // namespace vrn
