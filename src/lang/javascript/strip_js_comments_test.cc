#include "lang/javascript/strip_js_comments.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

TEST(StripJsComments, BlanksCommentsOutsideLiterals) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"a // c\nb", "a     \nb"},
      // A line comment ends at any of JavaScript's line terminators.
      {"a // c\rb", "a     \rb"},
      {"a // c\r\nb", "a     \r\nb"},
      {"a // c\xE2\x80\xA8" "b // d\xE2\x80\xA9" "c", "a     \xE2\x80\xA8" "b     \xE2\x80\xA9" "c"},
      {"a // \xE2\x80\xA6 \xE2\x82\xAC\nb", "a           \nb"},
      {"a // to the end", "a              "},
      {"a /* x\ny */ b", "a     \n     b"},
      {"a /* x */", "a        "},
      // The closing "*/" must come after the opening "/*".
      {"a /*/ b */ c", "a          c"},
      {"a /*/ b", "a      "},
      {"a /* never closed\nb", "a                \n "},
      {"\"http://x\" // y", "\"http://x\"     "},
      {"'a//b' `c/*d*/` e", "'a//b' `c/*d*/` e"},
      {"\"a\\\"//b\" c", "\"a\\\"//b\" c"},
      // A quote inside a comment opens nothing.
      {"// it's\n'x' // y", "       \n'x'     "},
      {"/* \" */ \"//\"", "        \"//\""},
      // Regular expressions are not recognised: the quote opens a literal.
      {"/'/ // c\n'", "/'/ // c\n'"},
      {"a / b // c", "a / b     "},
      {"\xC3\xA9 // \xC3\xA9\n", "\xC3\xA9      \n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out = strip_js_comments(c.in);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(out.size(), c.in.size()) << c.in;
  }
}

TEST(StripJsComments, InvalidUtf8ComesBackUnchanged) {
  std::string text = "\xFF // c";
  EXPECT_EQ(strip_js_comments(text), text);
}

TEST(RemoveTrailingCommas, DropsCommasBeforeClosingBrackets) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"[1, 2,]", "[1, 2]"},
      {"{\"a\": [\"x\",\n  ],\r\n\t}", "{\"a\": [\"x\"\n  ]\r\n\t}"},
      {"{\"a\": \",}\"}", "{\"a\": \",}\"}"},
      {"['a\\',]', 1,]", "['a\\',]', 1]"},
      {"[1, 2]", "[1, 2]"},
      // Nothing closes after it: the comma stays.
      {"[1, \n", "[1, \n"},
      // Only a comma after a value trails.
      {"[1,,]", "[1,,]"},
      {"[,]", "[,]"},
      {"{ ,\n}", "{ ,\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(remove_trailing_commas(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vrn
