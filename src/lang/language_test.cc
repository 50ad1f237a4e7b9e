#include "lang/language.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

TEST(Registry, FormatsAndLookup) {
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
  for (const char* yes : {"a.ts", "a.d.ts", "x/y.mjs", "pkg.pyi", ".ts"}) EXPECT_TRUE(has_supported_extension(yes)) << yes;
  for (const char* no : {"a.json", "a.TS", "ts", "a.ts.bak", ""}) EXPECT_FALSE(has_supported_extension(no)) << no;
}

TEST(IsIdentifier, Cases) {
  EXPECT_FALSE(is_identifier(""));
  EXPECT_TRUE(is_identifier(std::string(100, 'a')));
  EXPECT_FALSE(is_identifier(std::string(101, 'a')));
  for (const char* yes : {"$x", "_x", "x1", "café", "名前", "a$b_c"}) EXPECT_TRUE(is_identifier(yes)) << yes;
  for (const char* no : {"1x", "a-b", "a.b", "a b", "é-"}) EXPECT_FALSE(is_identifier(no)) << no;
}

}  // namespace
}  // namespace vrn
