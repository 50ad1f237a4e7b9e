#include "support/json.h"

#include <gtest/gtest.h>

#include <string>

namespace vrn {
namespace {

std::string nested(size_t levels, std::string_view open, std::string_view inner, std::string_view close) {
  std::string text;
  for (size_t i = 0; i < levels; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < levels; ++i) text += close;
  return text;
}

// Deep values are refused before they are built, whatever their shape;
// brackets inside strings do not count.
TEST(ParseJson, DepthIsBounded) {
  const std::string deep_in_string = "[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]";
  struct Case {
    std::string text;
    std::string error;  // empty: parses
  } cases[] = {
      {nested(kMaxJsonDepth, "[", "", "]"), ""},
      {nested(kMaxJsonDepth + 1, "[", "", "]"), "parse error at line 1, column 129: nesting deeper than 128 levels"},
      {nested(kMaxJsonDepth, "{\"a\":", "1", "}"), ""},
      // 1 level on the first line, then two per "[{": the 129th opens at
      // the 64th "{" of the second line.
      {"{\"frameworks\":\n  " + nested(200000, "[{\"x\":", "1", "}]"),
       "parse error at line 2, column 382: nesting deeper than 128 levels"},
      {deep_in_string, ""},
  };
  for (const Case& c : cases) {
    std::string err;
    std::optional<Json> value = parse_json(c.text, &err);
    EXPECT_EQ(value.has_value(), c.error.empty()) << c.text.substr(0, 40);
    EXPECT_EQ(err, c.error) << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace vrn
