#include "reporter/text_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace vrn {
namespace {

// Parts formatted side by side reach the sink in order, and a refused part
// stops the writing: nothing after it is handed on.
TEST(TextParts, InOrderAndStopsWhenRefused) {
  std::string err;
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(4, 0, &err);
  ASSERT_TRUE(pool) << err;
  constexpr size_t kItems = 100000;
  auto format = [](std::string* text, size_t i) {
    text->append(std::to_string(i));
    text->push_back('\n');
  };
  std::string expected;
  for (size_t i = 0; i < kItems; ++i) format(&expected, i);
  EXPECT_EQ(collect_text([&](const TextSink& sink) { return write_parts(pool.get(), kItems, format, sink); }),
            expected);

  for (size_t refused_at : {size_t{0}, size_t{5}, size_t{40}}) {
    size_t calls = 0;
    std::string text;
    const bool done = write_parts(pool.get(), kItems, format, [&](std::string_view piece) {
      if (calls++ == refused_at) return false;
      text.append(piece);
      return true;
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, refused_at + 1);
    EXPECT_TRUE(expected.starts_with(text));
  }
}

// A part whose formatting or writing throws (memory exhausted, say) stops
// the writing: the workers waiting for their slots give up, and the
// exception reaches the caller.
TEST(TextParts, ThrowingPartReachesTheCaller) {
  std::string err;
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(4, 0, &err);
  ASSERT_TRUE(pool) << err;
  constexpr size_t kParts = 200;
  auto format = [](std::string* text, size_t part) { text->append(std::to_string(part)); };
  for (size_t at : {size_t{0}, size_t{50}}) {
    EXPECT_THROW(write_parts_in_order(
                     *pool, kParts,
                     [&](std::string* text, size_t part) {
                       if (part == at) throw std::bad_alloc();
                       format(text, part);
                     },
                     [](std::string_view) { return true; }),
                 std::bad_alloc)
        << "formatting part " << at;
    size_t written = 0;
    EXPECT_THROW(write_parts_in_order(*pool, kParts, format,
                                      [&](std::string_view) {
                                        if (written++ == at) throw std::bad_alloc();
                                        return true;
                                      }),
                 std::bad_alloc)
        << "writing part " << at;
  }
}

}  // namespace
}  // namespace vrn
