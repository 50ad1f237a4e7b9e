/*
 * Tests for how JavaScriptLanguage reads a package.json. manifest_entries is checked only through
 * the head of each candidate group, so each expected list shows which declared strings survive the
 * filters and in what order. manifest_dependencies is checked through its dependency-name and key
 * sets. Malformed JSON, other file names and nesting past the reader's depth limit must all yield
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lang/javascript/javascript_language.h"
#include "support/json.h"
#include "support/path.h"

namespace vrn {
namespace {

// The paths that head each candidate group (every 17th path is a declared
// path or its build-free variant).
std::vector<std::string> heads(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  // Stepping by 17 keeps only the indices that are multiples of 17. If the group size from
  // build_output_candidates changes, every expectation here picks the wrong paths.
  for (size_t i = 0; i < paths.size(); i += 17) out.push_back(paths[i].native());
  return out;
}

bool contains(const std::vector<fs::path>& paths, const fs::path& p) {
  // path_equals is used rather than ==, so the match follows the path library's rule.
  return std::any_of(paths.begin(), paths.end(), [&](const fs::path& q) { return path_equals(q, p); });
}

TEST(ManifestEntries, DeclaredPaths) {
  JavaScriptLanguage js;
  using List = std::vector<std::string>;
  // A single dist path gives three heads: "./dist/index.js" leads to /p/dist/index.js, then the
  // build-free variants /p/index.js and /p/src/index.js.
  struct Case {
    const char* json;
    List heads;
  } cases[] = {
      {R"({"main": "./dist/index.js"})", {"/p/dist/index.js", "/p/index.js", "/p/src/index.js"}},
      {R"({"main": "dist/index.js"})", {"/p/dist/index.js", "/p/index.js", "/p/src/index.js"}},
      // A bare file name says nothing about where the file lies.
      {R"({"main": "index.js", "module": "lib/index.js"})", {"/p/lib/index.js", "/p/index.js", "/p/src/index.js"}},
      {R"({"types": "./types.d.ts", "typings": 3, "unpkg": "./umd/x.js", "browser": {"a": "./b.js"}})",
       {"/p/types.d.ts", "/p/umd/x.js"}},
      {R"({"bin": {"tool": "bin/cli.js", "other": "cli.js"}})", {"/p/bin/cli.js"}},
      {R"({"bin": "./bin/run.js"})", {"/p/bin/run.js"}},
      // Strings at any depth; arrays in order, objects in key order.
      {R"({"exports": {".": {"require": "./r.cjs", "import": {"types": "./t.d.ts", "default": "./i.js"}},
                       "./package.json": "./package.json", "./x": ["./x1.js", "./x2.js", null, 1]}})",
       {"/p/i.js", "/p/t.d.ts", "/p/r.cjs", "/p/package.json", "/p/x1.js", "/p/x2.js"}},
      {R"({"imports": {"#dep": "some-package", "#util": "./src/util.ts"}})", {"/p/src/util.ts"}},
      {R"({"files": ["dist", "src/*.ts", "./src/main.ts", "././cli.mjs", 5, "README.md"]})",
       {"/p/src/main.ts", "/p/cli.mjs"}},
      {R"({"scripts": {"start": "node server.js", "build": "tsx ./scripts/build.ts && vite", "x": 1}})",
       {"/p/scripts/build.ts", "/p/server.js"}},
      // Fields come in a fixed order whatever the file's order.
      {R"({"scripts": {"a": "node a.ts"}, "files": ["b.ts"], "bin": "./c.js", "main": "./d.js"})",
       {"/p/d.js", "/p/c.js", "/p/b.ts", "/p/a.ts"}},
      // Paths leave the package lexically: they must meet real paths.
      {R"({"scripts": {"build": "node ../scripts/build.js"}, "main": "./x/../dist/./i.js"})",
       {"/p/dist/i.js", "/p/i.js", "/p/src/i.js", "/scripts/build.js"}},
      {R"({"main": ""})", {}},
      {R"([1, 2])", {}},
      {R"({"main": "./x.js",})", {}},
  };
  // Examples: under "exports", the keys sort as "." < "./package.json" < "./x", and inside "." the
  // key "import" sorts before "require", with "default" before "types". That gives i.js, t.d.ts,
  // r.cjs. Dropped values: "some-package" and "cli.js" are bare names, "typings": 3 is not a
  // string, "files" entries with '*' or unsupported extensions are skipped, an empty "main" is
  // dropped, and a top-level array or trailing comma yields nothing.
  for (const Case& c : cases) EXPECT_EQ(heads(js.manifest_entries("/p", "package.json", c.json)), c.heads) << c.json;
}

TEST(ManifestEntries, OnlyPackageJson) {
  JavaScriptLanguage js;
  EXPECT_TRUE(js.manifest_entries("/p", "package.json5", R"({"main": "./x.js"})").empty());
  // The name must match exactly, letter case included.
  EXPECT_TRUE(js.manifest_entries("/p", "Package.json", R"({"main": "./x.js"})").empty());
}

TEST(ManifestEntries, BuildDirectoryAboveThePackage) {
  JavaScriptLanguage js;
  // A checkout under a directory named build widens like any other.
  std::vector<fs::path> got = js.manifest_entries("/r/build/pkg", "package.json", R"({"main": "dist/index.js"})");
  EXPECT_EQ(heads(got), (std::vector<std::string>{"/r/build/pkg/dist/index.js", "/r/build/pkg/index.js",
                                                  "/r/build/pkg/src/index.js"}));
  // src/index.ts lies inside a group rather than at its head, so contains() is needed to reach it.
  EXPECT_TRUE(contains(got, "/r/build/pkg/src/index.ts"));
  EXPECT_TRUE(contains(js.manifest_entries("/p", "package.json", R"({"main": "./dist/index.js"})"), "/p/src/index.ts"));
}

// Nesting within the reader's bound is walked; deeper nesting is refused
// whole when read, like any other manifest that does not parse.
TEST(ManifestEntries, DeepNestingDoesNotRecurse) {
  JavaScriptLanguage js;
  auto nested = [](size_t levels) {
    // Wraps the one path in `levels` nested arrays under "exports".
    return R"({"exports": )" + std::string(levels, '[') + R"("./deep.js")" + std::string(levels, ']') + "}";
  };
  // Kept within the reader's bound, collect_strings walks the whole depth with its explicit stack.
  EXPECT_EQ(heads(js.manifest_entries("/p", "package.json", nested(kMaxJsonDepth - 1))),
            (std::vector<std::string>{"/p/deep.js"}));
  // At this depth the reader refuses the whole manifest, so no path comes back.
  EXPECT_EQ(heads(js.manifest_entries("/p", "package.json", nested(200000))), std::vector<std::string>{});
}

TEST(ManifestDependencies, NamesAndKeys) {
  JavaScriptLanguage js;
  // peerDependencies is an array, so none of its strings count as names. The keys set holds every
  // top-level key, including the empty "scripts".
  PackageFacts facts = js.manifest_dependencies("package.json", R"({
    "name": "app", "scripts": {},
    "dependencies": {"react": "^18", "vue": "3"},
    "devDependencies": {"vite": "5"},
    "peerDependencies": ["not", "an", "object"],
    "optionalDependencies": {"fsevents": "*"}
  })");
  EXPECT_EQ(facts.dependencies, (std::set<std::string>{"fsevents", "react", "vite", "vue"}));
  EXPECT_EQ(facts.keys, (std::set<std::string>{"dependencies", "devDependencies", "name", "optionalDependencies",
                                               "peerDependencies", "scripts"}));
  // Three ways to get nothing: JSON that does not parse, a file not named package.json, and a root
  // that is not an object.
  for (auto [name, text] : {std::pair{"package.json", "{oops"}, std::pair{"deno.json", R"({"dependencies": {"a": 1}})"},
                            std::pair{"package.json", "[1]"}}) {
    PackageFacts none = js.manifest_dependencies(name, text);
    EXPECT_TRUE(none.dependencies.empty() && none.keys.empty()) << name << " " << text;
  }
}

}  // namespace
}  // namespace vrn
