/*
 * Tests for per_thread: one value-initialised object per type and thread, created on first use,
 * separate on every other thread. A thread's objects are destroyed newest first when it ends,
 * which the Noted destructors record in `freed`.
 */
#include "support/per_thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vrn {
namespace {

struct First {
  int value = 0;
};
struct Second {
  int value = 0;
};

// Records the order in which the objects of a thread are freed.
std::vector<int> freed;
// NotedA and NotedB are distinct types, so each gets its own slot and its own object.
struct Noted {
  int id = 0;
  ~Noted() { freed.push_back(id); }
};
struct NotedA : Noted {};
struct NotedB : Noted {};

TEST(PerThread, OneObjectPerTypeAndThread) {
  First& first = per_thread<First>();
  first.value = 1;
  EXPECT_EQ(&per_thread<First>(), &first);
  EXPECT_EQ(per_thread<First>().value, 1);
  EXPECT_NE(static_cast<void*>(&per_thread<Second>()), static_cast<void*>(&first));
  std::thread([&] {
    EXPECT_EQ(per_thread_if_made<First>(), nullptr);
    EXPECT_EQ(per_thread<First>().value, 0);
    EXPECT_NE(&per_thread<First>(), &first);
    EXPECT_EQ(per_thread_if_made<First>(), &per_thread<First>());
  }).join();
  EXPECT_EQ(per_thread<First>().value, 1);
}

TEST(PerThread, FreedNewestFirstWhenTheThreadEnds) {
  freed.clear();
  std::thread([] {
    per_thread<NotedA>().id = 1;
    per_thread<NotedB>().id = 2;
    EXPECT_TRUE(freed.empty());
  }).join();
  // NotedB was made last, so it is freed first.
  EXPECT_EQ(freed, (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace vrn
