/*
 * Table tests for line_starts, line_column_at, item_end and element_end. Every case builds its
 * starts with line_starts from its own text, so the checked positions depend on that function too.
 * A failure prints the case's text or its what label.
 */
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

TEST(ItemEnd, ScansBracesCommentsAndLiterals) {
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
      {"a '}' before any '{'", "    Forget,\n}\n", 1, {2, 0}},
      {"a ';' inside braces does not stop", "impl A {\n  fn a(&self) { x; }\n}\n", 1, {3, 0}},
      {"never stops: the last byte", "fn f() {\n  x\n", 1, {2, 3}},
      {"line 0 starts at the beginning", "struct S;", 0, {1, 8}},
      {"past the end of the text", "fn a() {}\n", 5, {5, 0}},
      {"the line after the final newline", "fn a() {}\n", 2, {2, 0}},
      {"an empty text", "", 1, {1, 0}},
      {"CRLF lines", "fn f() {\r\n}\r\n", 1, {2, 0}},
      // Braces inside literals do not count, and a quote that opens no
      // literal (a lifetime, a label) hides nothing.
      {"'{' in a character literal", "fn brace() -> char {\n    '{'\n}\nfn g() {}\n", 1, {3, 0}},
      {"a character literal on the item's line", "fn f() { let c = '{'; }\n}\n", 1, {1, 22}},
      {"byte literals, an escaped quote, a quote in a literal",
       "fn f() {\n    let q = '\\''; let b = b'}'; let d = '\"'; let u = '\\u{7B}';\n}\nfn g() {}\n", 1, {3, 0}},
      {"lifetimes and labels are no literals",
       "fn f<'a>(x: &'a str) -> &'a str {\n    'outer: loop { break 'outer; }\n    x\n}\nfn g() {}\n", 1, {4, 0}},
      {"a raw string with hashes", "fn raw() -> &'static str {\n    r#\"say \"}\" here\"#\n}\nfn g() {}\n", 1, {3, 0}},
      {"a backslash ends nothing in a raw string", "fn p() -> &'static str {\n    r\"C:\\\"\n}\nfn g() {}\n", 1, {3, 0}},
      {"byte strings, raw and plain", "fn f() {\n    let b = br##\"}\"#}\"##; let c = b\"}\";\n}\nfn g() {}\n", 1, {3, 0}},
      {"a raw identifier is no raw string", "fn f() {\n    let r#type = \"}\"; let letter = 1;\n}\nfn g() {}\n", 1, {3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(item_end(c.text, line_starts(c.text), c.line_start), c.expected) << c.what;
}

TEST(ElementEnd, EndsAtItsCommaOrWithItsOwnText) {
  struct Case {
    const char* what;
    const char* text;
    LineColumn start;
    LineColumn expected;
  } cases[] = {
      {"a field", "pub struct T {\n    a: u8,\n    b: u8,\n}\n", {2, 4}, {2, 9}},
      {"a generic field over four lines", "struct S {\n    b: HashMap<\n        u8,\n        u8,\n    >,\n    c: u8,\n}\n",
       {2, 4}, {5, 5}},
      {"'>>' closes two", "    m: Vec<Vec<\n        u8>>,\n    n: u8,\n", {1, 4}, {2, 12}},
      {"a tuple variant", "enum E {\n    B(u8, u8),\n    C { x: u8 },\n}\n", {2, 4}, {2, 13}},
      {"a struct variant", "enum E {\n    B(u8, u8),\n    C { x: u8 },\n}\n", {3, 4}, {3, 15}},
      {"the last variant without a comma", "enum E {\n    A,\n    D /* d */ // last\n}\n", {3, 4}, {3, 4}},
      {"the last field of a tuple struct", "struct W(u8, pub u8);\n", {1, 17}, {1, 18}},
      {"the last field of a tuple struct over lines", "struct W(\n    u8,\n    Vec<u8>\n);\n", {3, 4}, {3, 10}},
      {"a field after another on its line", "struct P { x: u8, y: u8 }\n", {1, 18}, {1, 22}},
      {"a name in a use list", "use std::{\n    io,\n    fmt::Write,\n};\n", {2, 4}, {2, 6}},
      {"the last name in a use list", "use std::{\n    io,\n    fmt::Write\n};\n", {3, 4}, {3, 13}},
      {"a nested use group", "use std::{\n    collections::{\n        BTreeMap,\n    },\n    io,\n};\n", {2, 4}, {4, 5}},
      {"a lone use ends at its ';'", "use std::collections::HashMap;\nfn f() {}\n", {1, 4}, {1, 29}},
      {"'->' closes no angle bracket", "    f: HashMap<fn() -> u8,\n        u8>,\n    g: u8,\n", {1, 4}, {2, 11}},
      {"'=>' closes no angle bracket", "    h: Ty<A => B,\n        u8>,\n    g: u8,\n", {1, 4}, {2, 11}},
      {"'=' of an associated type inside angle brackets",
       "    it: Box<dyn Iterator<Item = u8>\n        + Send>,\n    x: u8,\n}\n", {1, 4}, {2, 15}},
      {"a discriminant's '<<' is no angle bracket", "enum E {\n    A = 1 << 4,\n    B = 2,\n}\n", {2, 4}, {2, 14}},
      {"an array's ';' is inside its brackets", "    a: [u8; 4],\n    b: u8,\n", {1, 4}, {1, 14}},
      {"a byte literal in a discriminant", "    A = b'{' as isize,\n    B,\n}\n", {1, 4}, {1, 21}},
      {"a lifetime is no literal", "    r: &'a str,\n    s: &'b str,\n}\n", {1, 4}, {1, 14}},
      {"a column past its line counts from the line's start", "a,\nb,\n", {1, 99}, {1, 1}},
      {"past the end of the text", "a,\n", {5, 0}, {5, 0}},
      {"never stops: the last byte", "    a: Vec<u8\n", {1, 4}, {1, 13}},
  };
  // After a '=' outside brackets, '<' stops counting, so "    A = 1 << 4," ends at its comma,
  // 2:14. Inside angle brackets, as in Item = u8, a '=' starts no expression. A ';' inside [u8; 4]
  // does not stop the scan.
  for (const Case& c : cases) EXPECT_EQ(element_end(c.text, line_starts(c.text), c.start), c.expected) << c.what;
}

}  // namespace
}  // namespace vrn
