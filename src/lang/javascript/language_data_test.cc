#include <gtest/gtest.h>

#include "lang/javascript/javascript_language.h"

namespace vrn {
namespace {

TEST(JavaScriptLanguageData, FileFlags) {
  JavaScriptLanguage js;
  struct Case {
    const char* path;
    bool index;
    bool declaration;
  } cases[] = {
      {"index.ts", true, false},       {"src/index.vue", true, false}, {"a/index.d.ts", true, true},
      {"index.test.ts", false, false}, {"index.spec.js", false, false}, {"Index.ts", false, false},
      {"index", false, false},         {"a\\index.js", true, false},  {"types.d.mts", false, true},
      {"a.d.cts", false, true},        {"a.d.tsx", false, false},     {"a.D.ts", false, false},
      {".d.ts", false, true},
  };
  for (const Case& c : cases) {
    FileFlags f = js.file_flags(c.path);
    EXPECT_EQ(f.package_index, c.index) << c.path;
    EXPECT_EQ(f.declaration_file, c.declaration) << c.path;
    EXPECT_FALSE(f.package_marker || f.attribute_rule) << c.path;
  }
}

TEST(JavaScriptLanguageData, IsScript) {
  JavaScriptLanguage js;
  EXPECT_FALSE(js.is_script("#"));
  EXPECT_TRUE(js.is_script("#!/usr/bin/env node\n"));
  EXPECT_FALSE(js.is_script("\xEF\xBB\xBF#!/usr/bin/env node\n"));
  EXPECT_EQ(js.entry_globs().size(), 23u);
  EXPECT_EQ(js.config_file_names().size(), 19u);
}

}  // namespace
}  // namespace vrn
