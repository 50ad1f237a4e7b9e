#include "finder/line_index.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

TEST(LineIndex, Positions) {
  struct Case {
    std::string_view text;
    uint32_t offset;
    uint32_t line;
    uint32_t column;
  } cases[] = {
      {"", 0, 1, 0},        {"", 5, 1, 5},          // no newlines: the offset is the column
      {"a\nb", 1, 1, 1},    {"a\nb", 2, 2, 0},      // the newline belongs to the line it ends
      {"a\r\nb", 1, 1, 1},  {"a\r\nb", 3, 2, 0},    // a carriage return is the last column
      {"ab\ncd\n", 9, 3, 3},                        // past the end: from the last newline
  };
  for (const Case& c : cases) {
    Position p = LineIndex(c.text).position(c.offset);
    EXPECT_EQ(p.line, c.line) << c.text << " @" << c.offset;
    EXPECT_EQ(p.column, c.column) << c.text << " @" << c.offset;
    EXPECT_EQ(p.offset, c.offset);
  }
}

}  // namespace
}  // namespace vrn
