#include "lang/javascript/jsonc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/nested_text_test_util.h"
#include "support/utf8.h"

namespace vrn {
namespace {

using namespace std::string_literals;
using test::nested;

// What the TypeScript compiler reads in a tsconfig file, and what it
// refuses: each case is the value read (as JSON text), or nothing. Each was
// checked against the compiler's readConfigFile on a file holding the text.
TEST(Jsonc, ReadsWhatTheCompilerReads) {
  struct Case {
    std::string text;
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
      // A line comment ends at a carriage return, U+2028 and U+2029 too.
      {"{ // aliases\r \"compilerOptions\": {\"paths\": {\"@/*\": [\"./src/*\"]}}}",
       "{\"compilerOptions\":{\"paths\":{\"@/*\":[\"./src/*\"]}}}"},
      {"{\r  // a\r  \"a\": 1,\r  // b\xE2\x80\xA8  \"b\": [2,\r  ], // c\xE2\x80\xA9 \"c\": 3,\r}",
       "{\"a\":0,\"b\":[0],\"c\":0}"},
      {"{\r  /* a\r  */ \"a\": \"//\",\r}\r", "{\"a\":\"//\"}"},
      {"{\"a\": 1 /*/ x */, \"b\": \"/*\"}", "{\"a\":0,\"b\":\"/*\"}"},
      // White space between tokens: JavaScript's, and U+0085 and U+200B.
      {"{\xC2\xA0\"a\"\xEF\xBB\xBF:\x0B[\x0C" "1,\xE2\x80\xA8\xE2\x80\xA9]\xE1\x9A\x80,\xE2\x80\x80\"b\"\xE2\x80\x8A:"
       "\xE2\x80\x8B\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80\xC2\x85true}\xEF\xBB\xBF",
       "{\"a\":[0],\"b\":true}"},
      {"{\"a\": [1,\xC2\xA0], \"b\": 2,\xE3\x80\x80}", "{\"a\":[0],\"b\":0}"},
      // A byte-order mark, dropped by the file reader; then nothing is no
      // settings. U+FEFF after it is white space.
      {"\xEF\xBB\xBF", "{}"},
      {"\xEF\xBB\xBF \r\n\t", "{}"},
      {"\xEF\xBB\xBF// nothing\n/* at all */", "{}"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{\"a\": \"b\"}", "{\"a\":\"b\"}"},
      // Braced escapes, joined into pairs as UTF-16 units are.
      {"{\"a\": \"\\u{41}\\u{1F600}\\u{0000000e9}\", \"\\u{62}\": \"\\u{D83D}\\u{DE00}\", \"c\": \"\\u{D800}\"}",
       "{\"a\":\"A\xF0\x9F\x98\x80\xC3\xA9\",\"b\":\"\xF0\x9F\x98\x80\",\"c\":\"\xEF\xBF\xBD\"}"},
      {"{\"a\": \"\\u{10FFFF}\\u{0}\"}", "{\"a\":\"\xF4\x8F\xBF\xBF\\u0000\"}"},
      // A minus sign is a token of its own.
      {"{\"a\": - 1, \"b\": -/*c*/1, \"c\": -\n.5, \"d\": -//c\r0x1F, \"e\": -\xC2\xA0" "5.}",
       "{\"a\":0,\"b\":0,\"c\":0,\"d\":0,\"e\":0}"},
      // A "#!" first line, after the byte-order mark if any.
      {"#!/usr/bin/env node\n{\"a\": 1}", "{\"a\":0}"},
      {"#!x", "{}"},
      {"#!x\r{\"a\": 1}", "{\"a\":0}"},
      {"\xEF\xBB\xBF#!x\xE2\x80\xA8{\"a\": 1}", "{\"a\":0}"},
      // Numbers in the forms the compiler takes; a line terminator after a
      // backslash continues a string, one written raw stays in it.
      {"{\"a\": 1.e400, \"b\": 0x1_F, \"c\": 0B1, \"d\": 1e5_0, \"e\": 0., \"f\": 0.5_5, \"g\": 5.e1}",
       "{\"a\":0,\"b\":0,\"c\":0,\"d\":0,\"e\":0,\"f\":0,\"g\":0}"},
      {"{\"a\": \"x\\\xE2\x80\xA8y\\\xE2\x80\xA9z\", \"b\": \"x\xE2\x80\xA8y\"}",
       "{\"a\":\"xyz\",\"b\":\"x\xE2\x80\xA8y\"}"},
      // Nesting deeper than the tree keeps: read, the deep levels kept empty.
      {"{\"a\": " + nested(500, "[", "", "]") + "}", "{\"a\":" + nested(kMaxJsonDepth, "[", "", "]") + "}"},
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
      // Text after the value, a NUL byte too; a top-level value that is not
      // an object.
      {"{\"a\": 1}\x00{\"b\": 2}"s, std::nullopt},
      {"{\"a\": 1}\x00"s, std::nullopt},
      {"[]", std::nullopt},
      {"\"x\"", std::nullopt},
      {"null", std::nullopt},
      {"1", std::nullopt},
      // Numbers that only start like one.
      {"{\"a\": 1e400e5}", std::nullopt},
      {"{\"a\": 01e400}", std::nullopt},
      {"{\"a\": 1e400+}", std::nullopt},
      {"{\"a\": 01}", std::nullopt},
      {"{\"a\": 08}", std::nullopt},
      {"{\"a\": 0_1}", std::nullopt},
      {"{\"a\": 1__0}", std::nullopt},
      {"{\"a\": 1_}", std::nullopt},
      {"{\"a\": 1._5}", std::nullopt},
      {"{\"a\": 0x}", std::nullopt},
      {"{\"a\": 0b12}", std::nullopt},
      {"{\"a\": 1n}", std::nullopt},
      {"{\"a\": 5.e}", std::nullopt},
      {"{\"a\": 1a}", std::nullopt},
      {"{\"a\": 1.2.3}", std::nullopt},
      // Escapes the compiler refuses.
      {"{\"a\": \"\\u{110000}\"}", std::nullopt},
      {"{\"a\": \"\\u{}\"}", std::nullopt},
      {"{\"a\": \"\\u{41\"}", std::nullopt},
      {"{\"a\": \"\\u{ 41}\"}", std::nullopt},
      {"{\"a\": \"\\x4g\"}", std::nullopt},
      {"{\"a\": \"\\01\"}", std::nullopt},
      {"{\"a\": \"\\1\"}", std::nullopt},
      {"{\"a\": \"\\8\"}", std::nullopt},
      {"{\"a\": \"\\uZZZZ\"}", std::nullopt},
      // A minus sign before anything but a number.
      {"{\"a\": -\"x\"}", std::nullopt},
      {"{\"a\": --1}", std::nullopt},
      {"{\"a\": - -1}", std::nullopt},
      {"{\"a\": -true}", std::nullopt},
      {"{\"a\": -}", std::nullopt},
      // U+180E is no longer white space; U+0085 does not end a line comment.
      {"{\xE1\xA0\x8E\"a\": 1}", std::nullopt},
      {"{\"a\": 1 // c\xC2\x85}", std::nullopt},
      // A comma after no value; an escape that a later one would complete.
      {"{,}", std::nullopt},
      {"{\"a\": [,\r  ]}", std::nullopt},
      {"{\"a\": \"\\ud83\\d\"}", std::nullopt},
      {"{\"a\": \"\\u12\"}", std::nullopt},
      // A block comment without its "*/".
      {"{\"a\": 1} /* never closed", std::nullopt},
      {"{\"a\": 1} /*/", std::nullopt},
      // "#!" after the start; a carriage return in a string.
      {" #!x\n{}", std::nullopt},
      {"{}\n#!x", std::nullopt},
      {"{\"a\": \"x\ry\"}", std::nullopt},
      // The message quotes whole characters only.
      {"{\"a\": \xC3\xA9}", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string err;
    ParsedJson json = parse_jsonc(c.text, &err);
    const std::string shown = c.text.substr(0, 80);
    if (c.value) {
      ASSERT_TRUE(json) << shown << ": " << err;
      EXPECT_EQ(json->dump(), *c.value) << shown;
    } else {
      EXPECT_FALSE(json) << shown;
      EXPECT_FALSE(err.empty()) << shown;
      EXPECT_TRUE(is_valid_utf8(err)) << shown;
    }
  }
}

}  // namespace
}  // namespace vrn
