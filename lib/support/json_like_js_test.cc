#include "support/json_like_js.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vrn {
namespace {

// JSON.parse reads a number past a double's range and a lone surrogate
// escape; everything else it refuses stays refused, with the strict
// parser's message.
TEST(JsonLikeJs, TakesWhatJsonParseTakes) {
  struct Case {
    const char* text;
    std::optional<std::string> value;
  } cases[] = {
      {R"({"a": 1e400, "b": [-1e999, 2.5e3]})", R"({"a":0,"b":[0,2500.0]})"},
      {R"({"a": "\ud800 \udc00 x\uDBFF"})", "{\"a\":\"\xef\xbf\xbd \xef\xbf\xbd x\xef\xbf\xbd\"}"},
      {R"({"a": "\ud83d\ude00", "b": "\\ud800"})", "{\"a\":\"\xf0\x9f\x98\x80\",\"b\":\"\\\\ud800\"}"},
      {R"({"name": "x"})", R"({"name":"x"})"},
      {R"({"a": 1,})", std::nullopt},
      {R"({"a": 1e400,})", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string err;
    ParsedJson json = parse_json_like_js(c.text, &err);
    if (c.value) {
      ASSERT_TRUE(json) << c.text << ": " << err;
      EXPECT_EQ(json->dump(), *c.value) << c.text;
      EXPECT_TRUE(err.empty()) << c.text;
    } else {
      EXPECT_FALSE(json) << c.text;
      EXPECT_TRUE(err.starts_with("parse error at line 1")) << c.text << ": " << err;
    }
  }
  // Rewritten in place: lines and columns do not move.
  EXPECT_EQ(json_text_like_js(R"([1e400, "\ud800"])"), R"([0    , "\ufffd"])");
}

}  // namespace
}  // namespace vrn
