#include "lang/javascript/jsonc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vrn {
namespace {

// What the TypeScript compiler reads in a tsconfig file, and what it
// refuses: each case is the value read (as JSON text), or nothing.
TEST(Jsonc, ReadsWhatTheCompilerReads) {
  struct Case {
    const char* text;
    std::optional<std::string> value;
  } cases[] = {
      {"", "{}"},
      {" \n\t", "{}"},
      {"// nothing\n/* at all */\n", "{}"},
      {"{\n  // a comment\n  \"a\": [1, 2,], /* b */ \"b\": \"//not a comment\",\n}", R"({"a":[0,0],"b":"//not a comment"})"},
      {R"({"a": "\x41\v\0\'\q"})", "{\"a\":\"A\\u000b\\u0000'q\"}"},
      {"{\"a\": \"line \\\ncontinued\", \"b\": \"crlf \\\r\ncontinued\"}", R"({"a":"line continued","b":"crlf continued"})"},
      {"{\"a\": \"tab\there\"}", R"({"a":"tab\there"})"},
      {R"({"a": "\u00e9\"\\\/"})", "{\"a\":\"\xc3\xa9\\\"\\\\/\"}"},
      {R"({"a": 0x1F, "b": 1_000, "c": .5, "d": 5., "e": 1e400, "f": -2E-3, "g": 0o17, "h": 0b1})",
       R"({"a":0,"b":0,"c":0,"d":0,"e":0,"f":0,"g":0,"h":0})"},
      {R"({"a": "\ud800"})", "{\"a\":\"\xef\xbf\xbd\"}"},
      {R"({"a1": true, "b": [null, false]})", R"({"a1":true,"b":[null,false]})"},
      // Refused by the compiler too.
      {"{'a': 1}", std::nullopt},
      {"{a: 1}", std::nullopt},
      {R"({"a": +1})", std::nullopt},
      {R"({"a": 1,,})", std::nullopt},
      {R"({,"a": 1})", std::nullopt},
      {"{\"a\": \"broken\nstring\"}", std::nullopt},
      {R"({"a": 1};)", std::nullopt},
      {"{}{}", std::nullopt},
      {R"({"compilerOptions": )", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string err;
    ParsedJson json = parse_jsonc(c.text, &err);
    if (c.value) {
      ASSERT_TRUE(json) << c.text << ": " << err;
      EXPECT_EQ(json->dump(), *c.value) << c.text;
    } else {
      EXPECT_FALSE(json) << c.text;
      EXPECT_FALSE(err.empty()) << c.text;
    }
  }
}

}  // namespace
}  // namespace vrn
