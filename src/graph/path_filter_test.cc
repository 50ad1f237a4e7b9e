#include "graph/path_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/path.h"

namespace vrn {
namespace {

TEST(PathFilter, KeepsEveryMarkThroughGrowth) {
  PathFilter f;
  EXPECT_EQ(f.marks(path_hash("/p")), 0u);
  auto path = [](uint32_t i) { return "/p/d" + std::to_string(i % 70) + "/f" + std::to_string(i); };
  for (uint32_t i = 0; i < 20000; ++i) f.add(path_hash(path(i)), i % 3 == 0 ? 3 : 1 + i % 2);
  f.add(path_hash(path(1)), 1);  // marks add up
  for (uint32_t i = 0; i < 20000; ++i) {
    const uint32_t want = i == 1 ? 3 : (i % 3 == 0 ? 3 : 1 + i % 2);
    // Never a mark missing; an extra one only where hashes meet.
    EXPECT_EQ(f.marks(path_hash(path(i))) & want, want) << path(i);
  }
  // Paths hash by component, so equal paths share their marks.
  EXPECT_EQ(f.marks(path_hash("/p//d5/./f5")) & 2, 2u);
  // Paths never added: at most a rare one shows marks.
  int shown = 0;
  for (uint32_t i = 20000; i < 40000; ++i) shown += f.marks(path_hash(path(i))) != 0;
  EXPECT_LT(shown, 20);
}

// Sized once up front or grown step by step, the filter gives the same
// answers, extra marks included.
TEST(PathFilter, ReserveKeepsTheAnswers) {
  auto path = [](uint32_t i) { return "/p/d" + std::to_string(i % 70) + "/f" + std::to_string(i); };
  PathFilter grown, reserved;
  reserved.add(path_hash(path(0)), 1);
  reserved.reserve(30000);  // after an entry: it is kept
  for (uint32_t i = 0; i < 20000; ++i) {
    grown.add(path_hash(path(i)), 1 + i % 2);
    reserved.add(path_hash(path(i)), 1 + i % 2);
  }
  grown.add(path_hash(path(0)), 1);
  reserved.reserve(10);  // never shrinks
  for (uint32_t i = 0; i < 200000; ++i) {
    ASSERT_EQ(grown.marks(path_hash(path(i))), reserved.marks(path_hash(path(i)))) << path(i);
  }
}

}  // namespace
}  // namespace vrn
