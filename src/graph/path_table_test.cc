/*
 * Tests that PathTable treats equal paths as one key, keeps every entry and the first text through
 * growth and reserve, and hands back its own copy of each key.
 */
#include "graph/path_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vrn {
namespace {

TEST(PathTable, PathsCompareByComponent) {
  PathTable t;
  EXPECT_TRUE(t.insert("/p/a.ts", 1));
  // "//" and "." do not change the path, so this counts as a duplicate.
  EXPECT_FALSE(t.insert("/p//./a.ts", 2));  // the same path: the first value stays
  EXPECT_EQ(t.find("/p/a.ts/"), 1u);
  t.insert_or_assign("/p/./a.ts", 3);
  EXPECT_EQ(t.find("/p/a.ts"), 3u);
  EXPECT_EQ(t.find("/p/A.ts"), std::nullopt);
  EXPECT_FALSE(t.contains("/p"));
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(PathTable().find("/p"), std::nullopt);
}

TEST(PathTable, GrowsAndKeepsEveryEntry) {
  PathTable t;
  for (uint32_t i = 0; i < 5000; ++i) t.insert("/p/d" + std::to_string(i % 70) + "/f" + std::to_string(i) + ".ts", i);
  // A key longer than a 64 KiB block gets a block of its own.
  t.insert(std::string(100000, 'x'), 7);  // longer than a key block
  ASSERT_EQ(t.size(), 5001u);
  for (uint32_t i = 0; i < 5000; i += 7) {
    EXPECT_EQ(t.find("/p/d" + std::to_string(i % 70) + "/f" + std::to_string(i) + ".ts"), i);
  }
  EXPECT_EQ(t.find(std::string(100000, 'x')), 7u);
  std::vector<PathTable::Entry> entries = t.entries();
  ASSERT_EQ(entries.size(), 5001u);
  std::vector<uint32_t> values;
  for (const auto& e : entries) {
    EXPECT_EQ(t.find(e.path), e.value);
    values.push_back(e.value);
  }
  std::sort(values.begin(), values.end());
  // Values 0 to 4999 plus a second 7: after unique, exactly one duplicate has been dropped.
  EXPECT_EQ(std::unique(values.begin(), values.end()), values.end() - 1);  // 7 appears twice
}

TEST(PathTable, ReserveKeepsEntriesAndInsertHandsBackTheKey) {
  PathTable t;
  const std::string first = "/p/a.ts";
  EXPECT_EQ(t.insert_or_assign(first, 1), "/p/a.ts");
  // A different address shows the returned view points into the table's block, not the caller's
  // string.
  EXPECT_NE(t.insert_or_assign(first, 1).data(), first.data());  // the table's own copy
  t.reserve(5000);
  for (uint32_t i = 0; i < 5000; ++i) t.insert("/p/f" + std::to_string(i), i);
  // reserve(5000) gave 16384 slots, and 5001 entries never passed half of that; reserve(3) starts
  // from 16384 and does not resize.
  t.reserve(3);  // never shrinks
  // An equal path keeps the first text and takes the new value.
  EXPECT_EQ(t.insert_or_assign("/p//a.ts", 9), "/p/a.ts");
  ASSERT_EQ(t.size(), 5001u);
  EXPECT_EQ(t.find("/p/a.ts"), 9u);
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(t.find("/p/f" + std::to_string(i)), i);
}

}  // namespace
}  // namespace vrn
