/*
 * Tests jsdoc_names by parsing each snippet as a module, in JavaScript or in TypeScript mode, and
 * comparing the names found, joined by single spaces, with an expected string. Inline link tags
 * count in both languages. Names inside the braces of type tags count only in JavaScript.
 */
#include "lang/javascript/jsdoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/javascript/parser.h"

namespace vrn {
namespace {

// The parse must not be fatal; EXPECT_FALSE reports the offending text but lets the case run on.
// The names keep the order jsdoc_names gives them, which need not be source order: "Über" precedes
// "Bar" in the text but follows it here.
std::string names(std::string_view text, ScriptLanguage language) {
  js::ParseResult r = js::parse(text, {.typescript = language == ScriptLanguage::TypeScript, .module = true});
  EXPECT_FALSE(r.fatal) << text;
  std::string out;
  for (std::string_view n : jsdoc_names(r.comments, text, language)) {
    if (!out.empty()) out += ' ';
    out += n;
  }
  return out;
}

TEST(JsdocNames, Links) {
  struct Case {
    const char* text;
    const char* names;
  } cases[] = {
      {"/** {@link Foo} */", "Foo"},
      {"/** {@linkcode Foo} */", "Foo"},
      {"/** {@linkplain Foo} */", "Foo"},
      {"/** {@links Foo} */", ""},
      {"/** {@link Foo.bar} */", "Foo"},
      {"/** {@link module:foo} */", ""},
      {"/** {@link https://example.com} */", ""},
      {"/** {@link 1abc} */", ""},
      {"/**\n * See {@link\n *   Über} and {@link Bar|the bar}\n */", "Bar Über"},
      {"/* {@link Foo} */", ""},
      {"// {@link Foo}\n", ""},
      {"/**/", ""},
  };
  // A link case must give the same names whether the text is read as JavaScript or as TypeScript.
  for (const Case& c : cases) {
    EXPECT_EQ(names(c.text, ScriptLanguage::JavaScript), c.names) << c.text;
    EXPECT_EQ(names(c.text, ScriptLanguage::TypeScript), c.names) << c.text;
  }
}

TEST(JsdocNames, TypeTagsCountInJavaScriptOnly) {
  struct Case {
    const char* text;
    const char* names;
  } cases[] = {
      {"/** @param {Foo.Bar} x */", "Foo"},
      {"/** @returns {Promise<Result>} */", "Promise Result"},
      {"/** @param {{a: Foo, b?: Bar}} o */", "Bar Foo"},
      {"/** @param {...Foo} rest */", "Foo"},
      {"/** @typedef {Object} Options */", "Object"},
      {"/** @type {import('./x').Foo} */", "import"},
      {"/** @param {Foo */", ""},
      {"/** @param {Foo) x */", ""},
      {"/** @param {Array<(A|B)>} x */", "A Array B"},
      {"/** @param {Record<string, '}'>} x */", "Record string"},
      {"/** @see {Foo} */", ""},                        // not a type tag
      {"/** @param\n * {Foo} x */", ""},                // '*' is not skipped before the brace
      {"/** @prop {Map<K, V>} m @enum {E} */", "E K Map V"},
      {"/** @type {1 | Foo} */", "Foo"},
  };
  // In TypeScript mode every one of these cases must yield nothing, since there the braces of type
  // tags are not searched for names.
  for (const Case& c : cases) {
    EXPECT_EQ(names(c.text, ScriptLanguage::JavaScript), c.names) << c.text;
    EXPECT_EQ(names(c.text, ScriptLanguage::TypeScript), "") << c.text;
  }
}

}  // namespace
}  // namespace vrn
