/*
 * Checks JavaScriptLanguage's constant data: the flags file_flags derives from a path, the "#!"
 * script test, and the sizes of the glob and file-name lists. It also checks which entry and test
 * globs match sample paths once compiled with default GlobOptions. Each match expectation lists
 * the matching globs by their 1-based position, so reordering the globs in language_data.cc breaks
 * these tests.
 */
#include <gtest/gtest.h>

#include "finder/glob.h"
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
      {"index", false, false},         {"a\\index.js", false, false}, {"types.d.mts", false, true},
      {"a.d.cts", false, true},        {"a.d.tsx", false, false},     {"a.D.ts", false, false},
      {".d.ts", false, true},
  };
  for (const Case& c : cases) {
    // "a\\index.js" keeps its backslash in the file name, so its name is not "index.js" and it is
    // no index file.
    FileFlags f = js.file_flags(c.path);
    EXPECT_EQ(f.package_index, c.index) << c.path;
    EXPECT_EQ(f.declaration_file, c.declaration) << c.path;
    // file_flags sets only the index and declaration flags; the other two must stay false for
    // every path.
    EXPECT_FALSE(f.package_marker || f.attribute_rule) << c.path;
  }
}

TEST(JavaScriptLanguageData, IsScript) {
  JavaScriptLanguage js;
  EXPECT_FALSE(js.is_script("#"));
  EXPECT_TRUE(js.is_script("#!/usr/bin/env node\n"));
  EXPECT_FALSE(js.is_script("\xEF\xBB\xBF#!/usr/bin/env node\n"));
  // These counts pin the list lengths, so adding or removing a glob or config name means updating
  // them here too.
  EXPECT_EQ(js.entry_globs().size(), 23u);
  EXPECT_EQ(js.config_file_names().size(), 19u);
}

// The globs as the entry scan compiles them: every one compiles, and each
// sample path is matched by exactly the globs listed (1-based positions).
TEST(JavaScriptLanguageData, EntryAndTestGlobsMatch) {
  JavaScriptLanguage js;
  auto compile = [](std::span<const std::string_view> patterns) {
    std::vector<Glob> globs;
    for (std::string_view p : patterns) {
      std::string err;
      std::optional<Glob> g = Glob::compile(p, GlobOptions{}, &err);
      EXPECT_TRUE(g) << p << ": " << err;
      // A glob that fails to compile is dropped after the EXPECT reports it, so the size
      // assertions below fail too.
      if (g) globs.push_back(std::move(*g));
    }
    return globs;
  };
  std::vector<Glob> entries = compile(js.entry_globs());
  std::vector<Glob> tests = compile(js.test_globs());
  ASSERT_EQ(entries.size(), 23u);
  ASSERT_EQ(tests.size(), 2u);
  auto matching = [](const std::vector<Glob>& globs, std::string_view path) {
    std::string out;
    // Matches are reported as 1-based positions, joined by commas, in list order. An empty string
    // means no glob matched.
    for (size_t i = 0; i < globs.size(); ++i) {
      if (!globs[i].matches(path)) continue;
      if (!out.empty()) out += ',';
      out += std::to_string(i + 1);
    }
    return out;
  };
  struct Case {
    const char* path;
    const char* entry;
    const char* test;
  } cases[] = {
      {"src/components/Button.stories.tsx", "23", "2"},
      {"index.ts", "1", ""},
      {"src/main.mts", "4", ""},
      {"src/cli.tsx", "", ""},
      {"types/global.d.ts", "9", ""},
      {"vite.config.ts", "10,12", ""},
      {"webpack.prod.js", "12", ""},
      {".eslintrc.cjs", "11", ""},
      {"app/dashboard/page.tsx", "14", ""},
      {"web/src/routes/+page.svelte", "15", ""},
      {"src/lib/util.test.ts", "", "1"},
      {"src/lib/util.ts", "", ""},
  };
  // "vite.config.ts" matches both the *.config glob (10) and the bundler-name glob (12), since the
  // '*' of the latter spans "config".
  for (const Case& c : cases) {
    EXPECT_EQ(matching(entries, c.path), c.entry) << c.path;
    EXPECT_EQ(matching(tests, c.path), c.test) << c.path;
  }
}

}  // namespace
}  // namespace vrn
