/*
 * Checks the language registry's lookups, extension matching and the identifier rule. It also
 * checks that analysis results outlive the text they came from: each language analyses a small
 * file, and every recorded name must point outside that text, into storage the analysis owns.
 */
#include "lang/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vrn {
namespace {

TEST(Registry, FormatsAndLookup) {
  // The lookup is case-sensitive and takes format names, not extensions: "TypeScript" and "ts"
  // give null.
  EXPECT_EQ(language_for_format("typescript"), LANGUAGES[0]);
  EXPECT_EQ(language_for_format("python"), LANGUAGES[1]);
  EXPECT_EQ(language_for_format("TypeScript"), nullptr);
  EXPECT_EQ(language_for_format("ts"), nullptr);
  EXPECT_EQ(language_for_format("json"), nullptr);
  std::vector<std::string_view> sorted = {"astro", "javascript", "jsx", "python", "svelte", "tsx", "typescript", "vue"};
  EXPECT_EQ(supported_formats(), sorted);
  std::vector<std::string_view> exts = {"astro", "cjs", "cts", "es", "es6", "js", "jsx", "mjs", "mts",
                                        "pxd",   "pxi", "py",  "pyi", "pyx", "svelte", "ts", "tsx", "vue"};
  EXPECT_EQ(supported_extensions(), exts);
}

TEST(Registry, HasSupportedExtension) {
  // ".ts" passes because a dot precedes the extension; "a.ts.bak" fails because the match must end
  // the text.
  for (const char* yes : {"a.ts", "a.d.ts", "x/y.mjs", "pkg.pyi", ".ts"}) EXPECT_TRUE(has_supported_extension(yes)) << yes;
  for (const char* no : {"a.json", "a.TS", "ts", "a.ts.bak", ""}) EXPECT_FALSE(has_supported_extension(no)) << no;
}

TEST(IsIdentifier, Cases) {
  EXPECT_FALSE(is_identifier(""));
  // The bound is 100 bytes: 101 fails.
  EXPECT_TRUE(is_identifier(std::string(100, 'a')));
  EXPECT_FALSE(is_identifier(std::string(101, 'a')));
  // Non-ASCII letters count as alphabetic.
  for (const char* yes : {"$x", "_x", "x1", "café", "名前", "a$b_c"}) EXPECT_TRUE(is_identifier(yes)) << yes;
  for (const char* no : {"1x", "a-b", "a.b", "a b", "é-"}) EXPECT_FALSE(is_identifier(no)) << no;
}

// The run frees a file's text once its analysis returns: every name of the
// records must lie outside it, and one name read twice is kept once.
TEST(Analysis, NamesOutliveTheText) {
  struct Case {
    const char* format;
    const char* rel;
    const char* text;
  };
  const Case cases[] = {
      {"typescript", "a.ts",
       "import { b, c as d } from './b';\nexport const e = b + d;\nexport { e as f };\nclass G { h() {} }\nnew G().h();\n"},
      {"vue", "a.vue",
       "<script setup lang=\"ts\">\nimport B from './B.vue';\nconst x = 1;\n</script>\n<template><B :y=\"x\"/></template>\n"},
      {"python", "a.py", "from b import c, d as e\n__all__ = ['f']\ndef f():\n    return c(e)\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    FileAnalysis a = language_for_format(c.format)->analyze(AnalyzeInput{c.format, c.rel, text, 0});
    ASSERT_FALSE(a.unparsed) << c.rel;
    std::vector<std::string> names;
    std::vector<std::string_view> views;
    auto each = [&](std::string_view n) {
      if (n.empty()) return;
      const std::less_equal<const char*> le;
      // less_equal also spans the one-past-end pointer, so a name that starts exactly where the
      // text ends also fails the check.
      EXPECT_FALSE(le(text.data(), n.data()) && le(n.data(), text.data() + text.size())) << c.rel << ": " << n;
      EXPECT_TRUE(a.names.holds(n.data())) << c.rel << ": " << n;
      for (std::string_view v : views) {
        // Equal names must share one pointer, which shows a repeated name is stored once.
        if (v == n) {
          EXPECT_EQ(v.data(), n.data()) << c.rel << ": " << n;
        }
      }
      views.push_back(n);
      names.emplace_back(n);
    };
    for (const Symbol& s : a.symbols) {
      each(s.name);
      if (s.export_name) each(*s.export_name);
    }
    for (const Import& i : a.imports) {
      each(i.specifier);
      each(i.imported_name);
    }
    for (const NameUse& u : a.uses) each(u.name);
    EXPECT_GT(names.size(), 5u) << c.rel;
    // Overwriting the text with '#' shows the views no longer depend on it: each still equals its
    // earlier copy.
    std::fill(text.begin(), text.end(), '#');
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(views[i], names[i]) << c.rel;
  }
}

}  // namespace
}  // namespace vrn
