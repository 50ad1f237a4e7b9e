#include "support/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "support/allocation_count_test_util.h"
#include "support/nested_text_test_util.h"

namespace vrn {
namespace {

using test::nested;

TEST(WriteJson, DoublesInPlainShortestForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {25.0, "25.0"},
      {-0.0, "-0.0"},
      {11.842105263157896, "11.842105263157896"},
      {4.999995000005e-05, "0.00004999995000005"},
      {1e-07, "0.0000001"},
      {0.1, "0.1"},
      {1e16, "10000000000000000.0"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_json(Json(c.value)), c.text) << c.text;
    // Every finite value reads back as the same double.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(parse_json(c.text, nullptr)->get<double>(), c.value) << c.text;
    }
  }
  std::string tiny = write_json(Json(std::numeric_limits<double>::denorm_min()));
  EXPECT_EQ(tiny.find('e'), std::string::npos);
  EXPECT_EQ(parse_json(tiny, nullptr)->get<double>(), std::numeric_limits<double>::denorm_min());
}

TEST(WriteJson, Layout) {
  OrderedJson v = OrderedJson::object();
  v["b"] = 1;
  v["a"] = OrderedJson::array({-2, 3u, true, nullptr, OrderedJson::object(), OrderedJson::array()});
  v["c"] = OrderedJson::object({{"x", "y"}});
  EXPECT_EQ(write_json(v),
            "{\n  \"b\": 1,\n  \"a\": [\n    -2,\n    3,\n    true,\n    null,\n    {},\n    []\n  ],\n"
            "  \"c\": {\n    \"x\": \"y\"\n  }\n}");
  // A value tree writes its keys sorted.
  EXPECT_EQ(write_json(Json::parse(R"({"z": 1, "a": 2})")), "{\n  \"a\": 2,\n  \"z\": 1\n}");
  EXPECT_EQ(write_json(Json::array()), "[]");
}

TEST(WriteJson, Strings) {
  const struct {
    std::string value;
    const char* text;
  } cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {"caf\xC3\xA9 \xE2\x9C\x93 \xEF\xBF\xBD", "\"caf\xC3\xA9 \xE2\x9C\x93 \xEF\xBF\xBD\""},
      // Bytes that are not UTF-8 each become U+FFFD.
      {"a\xFF\xC3(", "\"a\xEF\xBF\xBD\xEF\xBF\xBD(\""},
      {"/path", "\"/path\""},
  };
  for (const auto& c : cases) EXPECT_EQ(write_json(Json(c.value)), c.text) << c.text;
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
    ParsedJson value = parse_json(c.text, &err);
    EXPECT_EQ(value.has_value(), c.error.empty()) << c.text.substr(0, 40);
    EXPECT_EQ(err, c.error) << c.text.substr(0, 40);
  }
}

// Read to any depth, a text nests as deep as its size allows, with no
// recursion that the depth drives; the tree keeps kMaxJsonDepth levels, so
// what recurses over it later (copying, printing) is bounded too.
TEST(ParseJson, PastMaxDepthKeptEmpty) {
  const size_t levels = 1000000;
  std::string err;
  for (const auto& [text, kept] :
       {std::pair{nested(levels, "[", "", "]"), nested(kMaxJsonDepth + 1, "[", "", "]")},
        std::pair{nested(levels / 2, "[{\"a\":", "1", "}]"), nested(kMaxJsonDepth / 2, "[{\"a\":", "[]", "}]")},
        std::pair{"{\"name\": \"x\", \"deep\": " + nested(levels, "{\"a\":", "[1]", "}") + ", \"z\": 2}",
                  "{\"deep\":" + nested(kMaxJsonDepth - 1, "{\"a\":", "{}", "}") + ",\"name\":\"x\",\"z\":2}"}}) {
    std::optional<ParsedJson> value(parse_json(text, &err, PastMaxDepth::KeepEmpty));
    ASSERT_TRUE(*value) << err;
    EXPECT_EQ((*value)->dump(), kept);
    const size_t before = test::allocation_count.load();
    value.reset();
    EXPECT_EQ(test::allocation_count.load(), before);
  }
  // Refused like any text that is not closed.
  EXPECT_FALSE(parse_json(nested(levels, "[", "", "]").substr(1), &err, PastMaxDepth::KeepEmpty));
  EXPECT_FALSE(parse_json(nested(levels, "[", "", "]") + "]", &err, PastMaxDepth::KeepEmpty));
}

TEST(ParseJson, ErrorsAndRepeatedKeys) {
  std::string err;
  EXPECT_FALSE(parse_json("{\"a\": [1,}", &err));
  EXPECT_EQ(err, "parse error at line 1, column 10: syntax error while parsing value - unexpected '}'; expected "
                 "'[', '{', or a literal");
  EXPECT_FALSE(parse_json("[1]\n 2", &err));
  EXPECT_EQ(err, "parse error at line 2, column 2: syntax error while parsing value - unexpected number literal; "
                 "expected end of input");
  // The library takes a NUL byte for the end of the text; the parse does
  // not.
  EXPECT_FALSE(parse_json(std::string("{\"a\": 1}\n\0{\"b\": 2}", 18), &err));
  EXPECT_EQ(err, "parse error at line 2, column 1: syntax error while parsing value - unexpected NUL byte; expected "
                 "end of input");
  // The token quoted ends where the parser stopped, inside the character
  // here: the message stays valid UTF-8.
  EXPECT_FALSE(parse_json("{\"a\": \xC3\xA9}", &err));
  EXPECT_EQ(err, "parse error at line 1, column 7: syntax error while parsing value - invalid literal; last read: "
                 "'\"a\": \xEF\xBF\xBD'");
  // The last of a repeated key counts, whatever the first held.
  ParsedJson v = parse_json(R"({"a": {"b": [1, 2]}, "c": 1, "a": [3]})", &err);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->dump(), R"({"a":[3],"c":1})");
}

// A parsed value is freed without allocating, whatever its shape: memory
// may be what ran out when it goes.
TEST(ParseJson, FreesWithoutAllocating) {
  std::string wide = "{";
  for (int i = 0; i < 500; ++i) {
    if (i) wide += ",";
    wide += "\"k" + std::to_string(i) + "\": [" + std::to_string(i) + ", {\"x\": [[], {}, \"s\"]}, []]";
  }
  wide += "}";
  // Two levels per step: as deep as a value may be.
  for (const std::string& text : {wide, nested(kMaxJsonDepth / 2, "[1, {\"a\": ", "2", "}]"),
                                  nested(kMaxJsonDepth / 2 - 1, "{\"a\": [", "7", "], \"b\": [1, {}]}")}) {
    std::optional<ParsedJson> value(parse_json(text, nullptr));
    ASSERT_TRUE(*value) << text.substr(0, 40);
    const size_t before = test::allocation_count.load();
    value.reset();
    EXPECT_EQ(test::allocation_count.load(), before) << text.substr(0, 40);
  }
  // The library's own destructor needs memory: what the test guards against.
  Json copy = *parse_json(wide, nullptr);
  const size_t before = test::allocation_count.load();
  copy = nullptr;
  EXPECT_GT(test::allocation_count.load(), before);
}

}  // namespace
}  // namespace vrn
