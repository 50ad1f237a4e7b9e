#include "support/json_like_js.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/nested_text_test_util.h"
#include "support/utf8.h"

namespace vrn {
namespace {

using namespace std::string_literals;
using test::nested;

// JSON.parse reads a number past a double's range, a lone surrogate escape
// and nesting of any depth; everything else it refuses stays refused, with
// the strict parser's message. Each case was checked against node's
// JSON.parse.
TEST(JsonLikeJs, TakesWhatJsonParseTakes) {
  struct Case {
    std::string text;
    std::optional<std::string> value;
  } cases[] = {
      {R"({"a": 1e400, "b": [-1e999, 2.5e3]})", R"({"a":0,"b":[0,2500.0]})"},
      {R"({"a": "\ud800 \udc00 x\uDBFF"})", "{\"a\":\"\xef\xbf\xbd \xef\xbf\xbd x\xef\xbf\xbd\"}"},
      {R"({"a": "\ud83d\ude00", "b": "\\ud800"})", "{\"a\":\"\xf0\x9f\x98\x80\",\"b\":\"\\\\ud800\"}"},
      {R"({"name": "x"})", R"({"name":"x"})"},
      {R"({"a": 1,})", std::nullopt},
      {R"({"a": 1e400,})", std::nullopt},
      {"", std::nullopt},
      // A NUL byte after the value is more text, which JSON.parse refuses.
      {"{\"a\": 1}\x00{\"b\": 2}"s, std::nullopt},
      {"{\"a\": 1}\x00"s, std::nullopt},
      {"[1]\x00 "s, std::nullopt},
      // Only a token that is a whole number overflows; the others stay
      // refused.
      {R"({"a": -1e400, "b": [1E+400, 1e-400]})", R"({"a":0,"b":[0,0.0]})"},
      {R"({"a": 1e400e5})", std::nullopt},
      {R"({"a": 01e400})", std::nullopt},
      {R"({"a": 1.e400})", std::nullopt},
      {R"({"a": 1e400+})", std::nullopt},
      {"[-1e400-]", std::nullopt},
      {"[1e400.5]", std::nullopt},
      // Any depth, the levels past the tree's kept empty; still refused
      // when not closed or followed by more.
      {"{\"a\": 1, \"b\": " + nested(100000, "[", "", "]") + "}",
       "{\"a\":1,\"b\":" + nested(kMaxJsonDepth, "[", "", "]") + "}"},
      {nested(100000, "{\"a\":", "1", "}"), nested(kMaxJsonDepth, "{\"a\":", "{}", "}")},
      {nested(100000, "[", "", "]") + ",", std::nullopt},
      {nested(100000, "[", "", "]").substr(1), std::nullopt},
      // A byte-order mark first, as node's loader drops it; none of the
      // compiler's forms.
      {"\xEF\xBB\xBF{\"a\": 1}", R"({"a":1})"},
      {"{\xC2\xA0\"a\": 1}", std::nullopt},
      {R"({"a": "\u{41}"})", std::nullopt},
      {R"({"a": - 1})", std::nullopt},
      // The message quotes whole characters only.
      {"{\"a\": \xC3\xA9}", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string err;
    ParsedJson json = parse_json_like_js(c.text, &err);
    const std::string shown = c.text.substr(0, 80);
    if (c.value) {
      ASSERT_TRUE(json) << shown << ": " << err;
      EXPECT_EQ(json->dump(), *c.value) << shown;
      EXPECT_TRUE(err.empty()) << shown;
    } else {
      EXPECT_FALSE(json) << shown;
      EXPECT_TRUE(err.starts_with("parse error at line 1")) << shown << ": " << err;
      EXPECT_TRUE(is_valid_utf8(err)) << shown;
    }
  }
  // Rewritten in place: lines and columns do not move.
  EXPECT_EQ(json_text_like_js(R"([1e400, "\ud800"])"), R"([0    , "\ufffd"])");
}

}  // namespace
}  // namespace vrn
