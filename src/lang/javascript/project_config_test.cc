/*
 * Checks that read_project_config picks its reader by file name alone: each case pairs a name with
 * text and expects the first alias key, or no aliases when the text does not suit the reader that
 * name selects.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/javascript/javascript_language.h"

namespace vrn {
namespace {

TEST(ReadProjectConfig, DispatchByName) {
  JavaScriptLanguage js;
  const std::string paths = R"({"compilerOptions": {"paths": {"t/*": ["./t/*"]}}})";
  const std::string manifest = R"({"name": "m"})";
  const std::string program = "alias: { b: './b' }";
  struct Case {
    const char* name;
    const std::string& text;
    const char* first_key;  // empty: no records
  } cases[] = {
      {"tsconfig.json", paths, "t/"},  {"jsconfig.json", paths, "t/"},    {"tsconfig.app.json", paths, "t/"},
      {"package.json", manifest, "m"}, {"vite.config.ts", program, "b/"}, {"nuxt.config.mjs", program, "b/"},
      {"a.ts", program, "b/"},         {"tsconfig.json", program, ""},    {"package.json", program, ""},
      {"vite.config.ts", paths, ""},
  };
  ProjectConfigCache cache;
  for (const Case& c : cases) {
    std::vector<PathAlias> got = js.read_project_config("/nonexistent/p", c.name, c.text, cache);
    // The case's file name is printed with any failure, so a misrouted name is shown directly.
    EXPECT_EQ(got.empty() ? "" : got[0].key, c.first_key) << c.name;
  }
}

}  // namespace
}  // namespace vrn
