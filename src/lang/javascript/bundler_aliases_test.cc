#include "lang/javascript/bundler_aliases.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/javascript/alias_description.h"
#include "lang/javascript/javascript_language.h"

namespace vrn {
namespace {

using List = std::vector<std::string>;

TEST(StringLiterals, Contents) {
  using Views = std::vector<std::string_view>;
  // The escaped quote stays in the content as written (y\"z), and the final quote that never
  // closes still yields its remaining text "q".
  EXPECT_EQ(string_literals(R"(a('x', "y\"z") + `w` + 'q)"), (Views{"x", R"(y\"z)", "w", "q"}));
  // The backtick literal holds "${" and is dropped; the empty pair "" still counts, as an empty
  // view.
  EXPECT_EQ(string_literals("`a${b}` 'c' \"\""), (Views{"c", ""}));
  EXPECT_EQ(string_literals("no literals"), Views{});
  // A lone opening quote gives one empty content, not none.
  EXPECT_EQ(string_literals("'"), Views{""});
}

TEST(SplitTopLevel, CutsOutsideBracketsAndLiterals) {
  using Views = std::vector<std::string_view>;
  // Commas inside parentheses, brackets, braces and the quoted 'i,j' do not cut, and each piece
  // keeps its leading space.
  EXPECT_EQ(split_top_level("a, f(b, c), [d, e], {f: g, h}, 'i,j'"),
            (Views{"a", " f(b, c)", " [d, e]", " {f: g, h}", " 'i,j'"}));
  // A trailing comma leaves an empty last piece, and empty text gives one empty piece rather than
  // an empty vector.
  EXPECT_EQ(split_top_level("a,"), (Views{"a", ""}));
  EXPECT_EQ(split_top_level(""), Views{""});
}

// Per the second case, an array entry needs both find and replacement, and trailing '/' on both
// key and value are dropped before the records are made ("~lib/" onto '/lib/' gives "~lib" onto
// /p/lib).
TEST(ScanBundlerAliases, AliasTables) {
  struct Case {
    const char* name;
    const char* text;
    List records;
  } cases[] = {
      {"vite.config.ts",
       "export default defineConfig({\n"
       "  resolve: { alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) } },\n})",
       {"@/* => /p/src", "@ => /p/src"}},
      {"vite.config.js",
       "resolve: { alias: [ { find: '@', replacement: path.resolve(__dirname, 'src') },\n"
       "                    { find: \"~lib/\", replacement: '/lib/' } ] }",
       {"@/* => /p/src", "@ => /p/src", "~lib/* => /p/lib", "~lib => /p/lib"}},
      {"vite.config.mjs",
       "alias: { components: './src/components', 'x-y': \"./a/b\", $z: 'z' }",
       {"components/* => /p/src/components", "components => /p/src/components", "x-y/* => /p/a/b", "x-y => /p/a/b",
        "$z/* => /p/z", "$z => /p/z"}},
      // Values that climb out, are empty or are computed give nothing;
      // a leading '/' stays below the directory.
      {"vite.config.ts",
       "alias: { a: '../shared', b: '', c: `./${dir}`, d: '/src', e: './', f: x, 9g: './g', 'h': './/h' }",
       {"d/* => /p/src", "d => /p/src", "h/* => /p/h", "h => /p/h"}},
      {"nuxt.config.ts", "alias: myAliases, aliases: { a: './a' }, alias = { b: './b' }", {"b/* => /p/b", "b => /p/b"}},
      // Commented-out tables are not read; a table may come twice.
      {"vite.config.ts",
       "// alias: { a: './a' }\n/* alias: { b: './b' } */ alias: { c: './c' }\nalias: { d: './d' }",
       {"c/* => /p/c", "c => /p/c", "d/* => /p/d", "d => /p/d"}},
      {"vite.config.ts", "alias: { '/': './src', '@/': './src' }", {"@/* => /p/src", "@ => /p/src"}},
      {"vite.config.ts", "alias: { 'a': './a'", {"a/* => /p/a", "a => /p/a"}},
      {"vite.config.ts", "alias: [{ find: 'x' }, { replacement: 'y' }]", {}},
      {"svelte.config.js", "export default { kit: {} }", {"$lib/* => /p/src/lib", "$lib => /p/src/lib"}},
      {"svelte.config.js",
       "kit: { files: { lib: 'app/lib' }, alias: { '$c': 'src/c' } }",
       {"$c/* => /p/src/c", "$c => /p/src/c", "$lib/* => /p/app/lib", "$lib => /p/app/lib"}},
      {"svelte.config.ts", "files: { lib: '../lib' }", {"$lib/* => /p/src/lib", "$lib => /p/src/lib"}},
      // The key is a whole word.
      {"svelte.config.js", "files: { mylib: 'zz', lib: 'yy' }", {"$lib/* => /p/yy", "$lib => /p/yy"}},
      {"svelte.config.js", "files: { $lib: 'zz', _lib: 'zz' }", {"$lib/* => /p/src/lib", "$lib => /p/src/lib"}},
      {"wxt.config.ts",
       "export default defineConfig({})",
       {"@/* => /p", "@ => /p", "~/* => /p", "~ => /p", "@@/* => /p", "@@ => /p", "~~/* => /p", "~~ => /p"}},
      {"wxt.config.mts",
       "export default defineConfig({ srcDir: 'src' })",
       {"@/* => /p/src", "@ => /p/src", "~/* => /p/src", "~ => /p/src", "@@/* => /p", "@@ => /p", "~~/* => /p",
        "~~ => /p"}},
  };
  // The text is streamed after a failure so the failing case can be told apart among cases that
  // share a file name.
  for (const Case& c : cases)
    EXPECT_EQ(describe_aliases(scan_bundler_aliases("/p", c.name, c.text), "/p"), c.records) << c.text;
}

// 200000 repetitions of "alias:{" make 1.4 million characters with no closing brace; the check is
// only that nothing is returned, while the test name asks that such input not cost a rescan per
// opening.
TEST(ScanBundlerAliases, ManyUnclosedTablesStayCheap) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "alias:{";
  EXPECT_TRUE(scan_bundler_aliases("/p", "vite.config.ts", text).empty());
}

// In "srcDir: 'x'" the name takes 0-5, ':' is at 6 and the space at 7, so the value begins at 8;
// white space before the ':' is allowed too, as the second case shows ('\'' at 14 after "\n\t:\r\n
// ").
TEST(FindConfigKey, Positions) {
  struct Case {
    const char* text;
    const char* key;
    std::optional<size_t> pos;
  } cases[] = {
      {"srcDir: 'x'", "srcDir", 8},
      {"{ srcDir\n\t:\r\n 'x' }", "srcDir", 14},
      {"'srcDir': 'x', srcDir: 'y'", "srcDir", 23},
      {"mysrcDir: 'x'", "srcDir", std::nullopt},
      {"srcDir2: 'x'", "srcDir", std::nullopt},
      {"srcDir = 'x'; srcDir:", "srcDir", 21},
      {"a: { srcDir: 'n' }, srcDir: 't'", "srcDir", 13},
      {"srcDir: 'x'", "", std::nullopt},
      {"", "srcDir", std::nullopt},
  };
  // "srcDir = 'x'; srcDir:" gives 21, the text's length: a key whose value is missing still
  // reports where it would start.
  for (const Case& c : cases) EXPECT_EQ(find_config_key(c.text, c.key), c.pos) << c.text;
}

// Settings are read through JavaScriptLanguage, so the extension check on the file name is
// exercised along with the value reading.
TEST(ConfigValue, Settings) {
  JavaScriptLanguage js;
  using Kind = ConfigValue::Kind;
  struct Case {
    const char* name;
    const char* text;
    const char* key;
    Kind kind;
    const char* value;
  } cases[] = {
      {"nuxt.config.ts", "export default { ssr: false }", "ssr", Kind::False, ""},
      {"nuxt.config.ts", "ssr:false", "ssr", Kind::False, ""},
      {"nuxt.config.ts", "ssr: falsey", "ssr", Kind::Unset, ""},
      {"nuxt.config.ts", "ssr: false_", "ssr", Kind::Unset, ""},
      {"nuxt.config.ts", "ssr: 'false'", "ssr", Kind::Text, "false"},
      {"nuxt.config.ts", "ssr: `src`", "ssr", Kind::Unset, ""},
      {"nuxt.config.mjs", "srcDir: \"./src/\"", "srcDir", Kind::Text, "./src"},
      // Backslashes do not escape inside the value.
      {"nuxt.config.js", "srcDir: '/app\\'", "srcDir", Kind::Text, "app\\"},
      {"nuxt.config.js", "srcDir: '../up'", "srcDir", Kind::Unset, ""},
      {"nuxt.config.js", "srcDir: '/'", "srcDir", Kind::Unset, ""},
      {"nuxt.config.js", "// srcDir: 'old'\nsrcDir: 'new'", "srcDir", Kind::Text, "new"},
      // Only the first match counts, nested or not.
      {"nuxt.config.js", "vite: { srcDir: 'nested' }, srcDir: 'top'", "srcDir", Kind::Text, "nested"},
      {"x.tsx", "srcDir: 'a'", "srcDir", Kind::Text, "a"},
      {"x.cts", "srcDir: 'a'", "srcDir", Kind::Text, "a"},
      {"nuxt.config.json", "srcDir: 'a'", "srcDir", Kind::Unset, ""},
      {"App.vue", "srcDir: 'a'", "srcDir", Kind::Unset, ""},
      {"config", "srcDir: 'a'", "srcDir", Kind::Unset, ""},
      {"nuxt.config.ts", "srcDir: 'a'", "", Kind::Unset, ""},
  };
  for (const Case& c : cases) {
    // Unset and False both carry empty text, so comparing text alone would not tell them apart;
    // kind is checked first.
    ConfigValue v = js.config_value(c.name, c.text, c.key);
    EXPECT_EQ(v.kind, c.kind) << c.name << " " << c.text;
    EXPECT_EQ(v.text, c.value) << c.name << " " << c.text;
  }
}

}  // namespace
}  // namespace vrn
