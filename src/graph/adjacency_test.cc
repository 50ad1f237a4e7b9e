#include "graph/adjacency.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vrn {
namespace {

// The lists made in parts are the ones make_adjacency makes of the ranges
// read one after another, whatever the split of owners into parts and
// however the ranges were added.
TEST(AdjacencyParts, MakesTheListsMakeAdjacencyMakes) {
  struct Case {
    size_t owners, items, ranges, parts, pairs;
  };
  const Case cases[] = {
      {1000, 500, 8, 8, 20000},  // many items per owner
      {5000, 5000, 4, 8, 3000},  // most owners empty
      {3, 10, 5, 8, 40},         // fewer owners than parts
      {7, 7, 3, 1, 30},          // one part
      {10, 10, 2, 4, 0},         // no pairs
      {0, 10, 2, 4, 0},          // no owners
  };
  std::mt19937 random(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.owners << " owners, " << c.parts << " parts");
    std::vector<OwnerItemPairs> ranges(c.ranges);
    AdjacencyParts parts(c.owners, c.items, c.ranges, c.parts);
    for (size_t i = 0; i < c.pairs; ++i) {
      // Owners clustered at the low end, so that parts differ in size.
      const auto owner = static_cast<uint32_t>(random() % (random() % 2 ? c.owners : (c.owners + 9) / 10));
      const auto item = static_cast<uint32_t>(random() % c.items);
      const size_t range = i * c.ranges / c.pairs;
      ranges[range].emplace_back(owner, item);
    }
    // Ranges added pair by pair and whole alike.
    for (size_t r = 0; r < c.ranges; ++r) {
      if (r % 2 != 0) {
        parts.add_range(r, ranges[r]);
        continue;
      }
      for (const auto& [owner, item] : ranges[r]) parts.add(r, owner, item);
    }
    const Adjacency whole = make_adjacency(c.owners, c.items, ranges);
    Adjacency in_parts;
    parts.size(&in_parts);
    for (size_t p = parts.parts(); p > 0; --p) parts.place(p - 1, &in_parts);
    EXPECT_EQ(in_parts.start, whole.start);
    EXPECT_EQ(in_parts.items, whole.items);
    for (size_t r = 0; r < c.ranges; ++r) EXPECT_EQ(parts.pairs(r), ranges[r]);
  }
}

}  // namespace
}  // namespace vrn
