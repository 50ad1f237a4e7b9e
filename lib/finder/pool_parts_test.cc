#include "finder/pool_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vrn {
namespace {

// Sorted in parts and merged, items come out exactly as std::stable_sort
// leaves them, ties in their first order, at sizes around the run length
// and with as many threads as runs or fewer; each merge cut into pieces.
TEST(PoolParts, StableSortInPartsMatchesStableSort) {
  for (size_t threads : {1, 3, 8}) {
    std::string err;
    std::unique_ptr<WorkerPool> pool = WorkerPool::create(threads, 0, &err);
    ASSERT_TRUE(pool) << err;
    for (size_t count : {0, 1, 4095, 4096, 4097, 9000, 16385, 40000, 100003}) {
      std::vector<std::pair<uint32_t, uint32_t>> items(count);  // (key with many ties, first position)
      uint64_t state = 12345 + count;
      for (size_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        items[i] = {static_cast<uint32_t>(state >> 58), static_cast<uint32_t>(i)};
      }
      auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
      std::vector<std::pair<uint32_t, uint32_t>> want = items;
      std::stable_sort(want.begin(), want.end(), by_key);
      stable_sort_parts(pool.get(), &items, by_key);
      EXPECT_EQ(items, want) << count << " items, " << threads << " threads";
    }
  }
}

TEST(PoolParts, SortedHashesMatchesSort) {
  std::string err;
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(4, 0, &err);
  ASSERT_TRUE(pool) << err;
  for (size_t count : {0, 1, 16383, 16385, 100003}) {
    std::vector<uint64_t> hashes(count);
    uint64_t state = 777 + count;
    for (size_t i = 0; i < count; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      hashes[i] = i % 5 == 0 && i > 0 ? hashes[i - 1] : state;  // some repeated
    }
    std::vector<uint64_t> want = hashes;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted_hashes(pool.get(), hashes), want) << count;
    EXPECT_EQ(sorted_hashes(nullptr, hashes), want) << count;
  }
}

}  // namespace
}  // namespace vrn
