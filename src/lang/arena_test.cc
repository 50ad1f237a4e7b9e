#include "lang/arena.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "lang/javascript/parser.h"
#include "lang/python/parser.h"
#include "support/allocation_count_test_util.h"

namespace vrn {
namespace {

// A tree is freed without allocating: it may go while an allocation
// failure unwinds, when memory is what ran out. Its chunks go back to the
// thread's cache, which takes no memory to keep them. On a thread of its
// own, whose cache starts empty.
TEST(ChunkCache, TreesAreFreedWithoutAllocating) {
  std::string js;
  std::string py;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    js += "export function f" + n + "(a, b) { return [a, b, { k: a + " + n + " }]; }\n";
    py += "def f" + n + "(a, b):\n    return [a, b, {'k': a + " + n + "}]\n";
  }
  std::thread([&] {
    for (int round = 0; round < 2; ++round) {
      std::optional<js::ParseResult> js_tree(js::parse(js, {.typescript = false, .module = true, .jsx = false}));
      std::optional<py::ParseResult> py_tree(py::parse_module(py));
      ASSERT_FALSE(js_tree->fatal);
      ASSERT_TRUE(py_tree->ok);
      const size_t before = test::allocation_count.load();
      js_tree.reset();
      py_tree.reset();
      EXPECT_EQ(test::allocation_count.load(), before) << "round " << round;
    }
  }).join();
}

}  // namespace
}  // namespace vrn
