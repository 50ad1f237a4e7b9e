#include "support/json_strict.h"

#include <gtest/gtest.h>

#include <string>

namespace vrn {
namespace {

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseJsonStrict, AcceptsOneValueAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"a": 1, "b": [true, null, "x"]})", true},
      {"  {\"a\": {}}\t\r\n", true},
      {"3", true},
      {R"({"a": 1, "a": 2})", false},            // a key twice
      {R"({"o": {"k": 1, "k": 1}})", false},     // also in a nested object
      {R"([{"k": 1}, {"k": 2}])", true},         // same key, other objects
      {R"({"a": 1} x)", false},                  // trailing text
      {R"({"a": 1}{"b": 2})", false},
      {R"({"a": 1,})", false},                   // trailing comma
      {"{\"a\": \"\xff\"}", false},              // not UTF-8
      {"", false},
      {"{", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_json_strict(c.text, 128).has_value(), c.ok) << c.text;
}

TEST(ParseJsonStrict, BoundsTheNesting) {
  EXPECT_TRUE(parse_json_strict(nested(128), 128));
  EXPECT_FALSE(parse_json_strict(nested(129), 128));
  EXPECT_FALSE(parse_json_strict("{\"a\":" + nested(128) + "}", 128));
  // Far past the bound: refused at the bound, with no deep stack.
  EXPECT_FALSE(parse_json_strict(std::string(1'000'000, '['), 128));
  EXPECT_FALSE(parse_json_strict(nested(1), 0));
  EXPECT_TRUE(parse_json_strict("7", 0));
}

TEST(ParseJsonStrict, KeepsTheValue) {
  ParsedJson v = parse_json_strict(R"({"b": [1, {"c": null}], "a": "x"})", 8);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->dump(), R"({"a":"x","b":[1,{"c":null}]})");
}

}  // namespace
}  // namespace vrn
