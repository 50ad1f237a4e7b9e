/*
 * Checks insertion, duplicate inserts, lookups past the bitmap, ascending iteration across a word
 * boundary, and equality that ignores trailing reserved words.
 */
#include "graph/id_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace vrn {
namespace {

TEST(IdSet, BehavesAsASetOfIds) {
  IdSet s;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.begin(), s.end());
  EXPECT_TRUE(s.insert(70).second);
  EXPECT_FALSE(s.insert(70).second);
  s.insert(0);
  s.insert(63);
  s.insert(64);
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s.count(63), 1u);
  EXPECT_FALSE(s.contains(1));
  EXPECT_FALSE(s.contains(100000));  // beyond the bitmap
  // Ids 63 and 64 sit in adjacent words, so this order crosses a word boundary.
  EXPECT_EQ(std::vector<uint32_t>(s.begin(), s.end()), (std::vector<uint32_t>{0, 63, 64, 70}));

  IdSet same{70, 64, 63, 0};
  same.reserve(1000);  // trailing empty words do not matter
  EXPECT_EQ(s, same);
  EXPECT_NE(s, (IdSet{0, 63, 64}));
  EXPECT_NE(s, (IdSet{0, 63, 64, 71}));
  s = {};
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s, IdSet());
}

}  // namespace
}  // namespace vrn
