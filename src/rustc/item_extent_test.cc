#include "rustc/item_extent.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

TEST(LineStarts, OneAfterEveryNewline) {
  EXPECT_EQ(line_starts(""), std::vector<size_t>{0});
  EXPECT_EQ(line_starts("ab"), std::vector<size_t>{0});
  EXPECT_EQ(line_starts("a\n\nbc\n"), (std::vector<size_t>{0, 2, 3, 6}));
}

TEST(LineColumnAt, CountsLinesAndBytes) {
  struct Case {
    const char* text;
    size_t offset;
    LineColumn expected;
  } cases[] = {
      {"", 0, {1, 0}},        {"abc", 2, {1, 2}},      {"a\nbc", 2, {2, 0}},  {"a\nbc", 3, {2, 1}},
      {"a\n\nb", 3, {3, 0}},  {"ab\n", 2, {1, 2}},     {"ab", 99, {1, 2}},    {"a\nb\n", 99, {3, 0}},
      {"\xC3\xA9x", 2, {1, 2}},  // bytes, not characters
  };
  for (const Case& c : cases) EXPECT_EQ(line_column_at(c.text, line_starts(c.text), c.offset), c.expected) << c.text << " @" << c.offset;
}

TEST(ItemEnd, ScansBracesCommentsAndStrings) {
  struct Case {
    const char* what;
    const char* text;
    uint32_t line_start;
    LineColumn expected;
  } cases[] = {
      {"braces from line 10 to 14", "\n\n\n\n\n\n\n\n\nfn f() {\n  if x {\n    y();\n  }\n}\nfn g() {}\n", 10,
       {14, 0}},
      {"a unit struct", "use a;\n\nstruct S;\nfn main() {}\n", 3, {3, 8}},
      {"a braced use ends at its brace", "use std::{io, fmt};\n", 1, {1, 17}},
      {"a ';' earlier on the line ends it there", "let a = 1; fn f() {\n}\n", 1, {1, 9}},
      {"'{' in a string", "fn f() {\n  let s = \"{ \\\" {\";\n}\n", 1, {3, 0}},
      {"'}' in a line comment", "fn f() { // }\n}\n", 1, {2, 0}},
      {"nested block comments", "fn f() { /* a /* } */ } */ }\n", 1, {1, 27}},
      {"'{' in a character literal counts", "fn f() { let c = '{'; }\n}\n", 1, {2, 0}},
      {"a '}' before any '{'", "    Forget,\n}\n", 1, {2, 0}},
      {"a ';' inside braces does not stop", "impl A {\n  fn a(&self) { x; }\n}\n", 1, {3, 0}},
      {"never stops: the last byte", "fn f() {\n  x\n", 1, {2, 3}},
      {"line 0 starts at the beginning", "struct S;", 0, {1, 8}},
      {"past the end of the text", "fn a() {}\n", 5, {5, 0}},
      {"the line after the final newline", "fn a() {}\n", 2, {2, 0}},
      {"an empty text", "", 1, {1, 0}},
      {"CRLF lines", "fn f() {\r\n}\r\n", 1, {2, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(item_end(c.text, line_starts(c.text), c.line_start), c.expected) << c.what;
}

}  // namespace
}  // namespace vrn
