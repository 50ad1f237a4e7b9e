/*
 * Checks template_glob and classify_dynamic_import against tables of inputs and expected results,
 * and prints each failing input next to its expectation.
 */
#include "lang/javascript/template_glob.h"

#include <gtest/gtest.h>

#include <vector>

namespace vrn {
namespace {

TEST(TemplateGlob, StaticPartsMakeAPatternOnlyWithARelativeBase) {
  struct Case {
    std::vector<std::string_view> parts;
    const char* pattern;  // null: no pattern
  } cases[] = {
      {{"./x/", ".js"}, "./x/*.js"},
      {{"./pages/", ".vue"}, "./pages/*.vue"},
      {{"../x/", ".js"}, "../x/*.js"},
      {{"/", ".js"}, "/*.js"},
      {{"", "", ""}, nullptr},               // "*" has no directory part
      {{"./a/", "", "/b"}, "./a/*/b"},       // adjacent substitutions give one '*'
      {{"./a/", ".js?raw"}, "./a/*.js"},     // the query is dropped
      {{"./a.js"}, nullptr},                 // no substitution
      {{"/src/", ".js"}, nullptr},
      {{"", ".js"}, nullptr},
      {{"lib/", ".js"}, nullptr},
      {{"", "/a.js"}, nullptr},              // "*/a.js" has no fixed directory part
      {{"./[id]/", ".js"}, nullptr},
      {{"./{a}/", ".js"}, nullptr},
      {{"./a\\n/", ".js"}, nullptr},
      {{"./a?x/", ".js"}, nullptr},          // "./a" before the query: no '*'
  };
  // Each case is labelled by its parts in brackets, so empty parts stay visible in a failure
  // message.
  for (const Case& c : cases) {
    std::optional<std::string> got = template_glob(c.parts);
    std::string label;
    for (std::string_view p : c.parts) label.append("[").append(p).append("]");
    if (c.pattern) {
      ASSERT_TRUE(got) << label;
      EXPECT_EQ(*got, c.pattern) << label;
    } else {
      // gtest evaluates the streamed message only when the expectation fails, that is, only when
      // got holds a value, so *got is never read when got is empty.
      EXPECT_FALSE(got) << label << " gave " << *got;
    }
  }
}

// Both ends must be the same quote. An argument shorter than two bytes, an expression around a
// string, or an unmatched pair comes out Dynamic.
TEST(TemplateGlob, DynamicImportArgumentsAreClassifiedByTheirText) {
  struct Case {
    std::string_view arg;
    ImportKind kind;
    const char* specifier;
  } cases[] = {
      {"'./x'", ImportKind::Namespace, "./x"},
      {"\"./x\"", ImportKind::Namespace, "./x"},
      {"''", ImportKind::Namespace, ""},
      {"`./locale/${lang}.json`", ImportKind::Glob, "./locale/*.json"},
      {"`./a/${f({x: 1})}.js`", ImportKind::Glob, "./a/*.js"},  // braces inside the substitution
      {"`./a.js`", ImportKind::Dynamic, ""},
      {"`${base}/a.js`", ImportKind::Dynamic, ""},
      {"`./a/${x`", ImportKind::Dynamic, ""},  // unclosed substitution
      {"'./a' + b", ImportKind::Dynamic, ""},
      {"'./\\x61'", ImportKind::Dynamic, ""},  // an escape sequence
      {"'./$x'", ImportKind::Dynamic, ""},
      {"'./x\"", ImportKind::Dynamic, ""},
      {"x", ImportKind::Dynamic, ""},
      {"", ImportKind::Dynamic, ""},
      {"'", ImportKind::Dynamic, ""},
  };
  // The specifier is compared in every case, so a Dynamic result must also leave it empty.
  for (const Case& c : cases) {
    DynamicImportTarget t = classify_dynamic_import(c.arg);
    EXPECT_EQ(t.kind, c.kind) << c.arg;
    EXPECT_EQ(t.specifier, c.specifier) << c.arg;
  }
}

}  // namespace
}  // namespace vrn
