/*
 * Checks the workspace root search, its per-run cache, the reporting of broken manifests,
 * condition resolution in "exports", alias key forms, and the full alias records. The tests use
 * MemoryConfigFiles, which counts reads per path and records every refused manifest path, so they
 * can assert how often a file is read and which failures are named.
 */
#include "lang/javascript/workspaces.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/javascript/alias_description.h"
#include "lang/javascript/memory_config_files.h"
#include "support/path.h"

namespace vrn {
namespace {

using List = std::vector<std::string>;

TEST(WorkspaceRoot, NearestMarkerWithinTwelveAncestors) {
  MemoryConfigFiles files;
  files.add("/m/pnpm-workspace.yaml", "packages: []");
  files.add("/n/turbo.json", "{}");
  // The "workspaces" key here is null, but "/w" is never reached by a nested package, because
  // "/w/nested" is found first.
  files.add("/w/package.json", R"({"workspaces": null})");
  files.add("/w/nested/package.json", R"({"workspaces": ["a"]})");
  files.add("/x/package.json", R"({"name": "root"})");
  // The truncated JSON fails to parse, so "/x/bad" is not a root; "/x" has a manifest without
  // "workspaces", so the search runs past it and returns the package itself.
  files.add("/x/bad/package.json", R"({"workspaces": )");
  files.add("/y/rush.json/keep", "");  // a directory named like a marker counts
  // deep12 sits 12 levels below "/m", so "/m" is its twelfth and last tested ancestor; deep13
  // would need a thirteenth and falls back to itself.
  std::string deep12 = "/m", deep13 = "/m";
  for (int i = 1; i <= 12; ++i) deep12 += "/d" + std::to_string(i);
  deep13 = deep12 + "/d13";
  struct Case {
    std::string package;
    std::string root;
  } cases[] = {
      {"/m/packages/a", "/m"},
      {"/n/apps/web/pkg", "/n"},
      {"/w/nested/pkg", "/w/nested"},
      {"/w", "/w"},  // the package directory itself is never tested
      {"/x/bad/pkg", "/x/bad/pkg"},
      {"/y/p", "/y"},
      {deep12, "/m"},
      {deep13, deep13},
      {"/", "/"},
      {"rel", "rel"},
  };
  // No cache is passed, so each case reads every ancestor again; "/x/bad/package.json" is still
  // refused only once, since only "/x/bad/pkg" reaches it.
  for (const Case& c : cases) EXPECT_EQ(find_workspace_root(c.package, files).native(), c.root) << c.package;
  // The manifest that does not parse is named, each time it is read.
  EXPECT_EQ(files.refused_paths(), List{"/x/bad/package.json"});
}

// A package's own manifest that does not parse gives no records and is
// named; one that parses but says nothing usable is no fault.
TEST(WorkspacePackage, ManifestThatDoesNotParseIsNamed) {
  // Only the trailing-comma text fails to parse. The array and the numeric name parse, so they
  // give empty results without a report.
  MemoryConfigFiles files;
  EXPECT_TRUE(workspace_package_aliases("/r/a", R"({"name": "a",})", files).empty());
  EXPECT_TRUE(workspace_package_aliases("/r/b", R"(["not", "an", "object"])", files).empty());
  EXPECT_TRUE(workspace_package_aliases("/r/c", R"({"name": 4})", files).empty());
  EXPECT_EQ(files.refused_paths(), List{"/r/a/package.json"});
}

// Within one run each ancestor is tested once, however many packages lie
// below it: a large root manifest is read and parsed once, not per package.
TEST(WorkspaceRoot, EachAncestorIsTestedOncePerRun) {
  // Fifty packages under "/m/packages" each climb through "/m/packages" and "/m". The cache stores
  // both answers, including the negative one for "/m/packages".
  MemoryConfigFiles files;
  files.add("/m/package.json", R"({"workspaces": ["packages/*"], "devDependencies": {"a": "1"}})");
  ProjectConfigCache cache;
  for (int i = 0; i < 50; ++i) {
    std::string name = std::string("p").append(std::to_string(i));
    std::vector<PathAlias> aliases =
        workspace_package_aliases("/m/packages/" + name, R"({"name": ")" + name + R"("})", files, &cache);
    ASSERT_FALSE(aliases.empty());
    EXPECT_EQ(aliases[0].dir, "/m");
  }
  // A read of a missing file counts too, which is why the manifest-less "/m/packages" shows one
  // read.
  EXPECT_EQ(files.reads("/m/package.json"), 1);
  EXPECT_EQ(files.reads("/m/packages/package.json"), 1);
  // Without a cache, every package looks again.
  find_workspace_root("/m/packages/p0", files);
  // The uncached call reads the root manifest once more.
  EXPECT_EQ(files.reads("/m/package.json"), 2);
}

// Depth 4 allows four nested condition objects: the fifth "import" level runs out. A "default"
// holding an array gives none, so the later "require" wins.
TEST(ExportConditionTarget, ConditionOrderAndDepth) {
  struct Case {
    const char* json;
    int depth;
    std::optional<std::string> target;
  } cases[] = {
      {R"("./x.js")", 4, "./x.js"},
      {R"("x.js")", 4, std::nullopt},
      {R"("")", 4, std::nullopt},
      {R"({"default": "./dist/index.js", "source": "./src/index.ts"})", 4, "./src/index.ts"},
      {R"({"require": "./r.cjs", "import": "./i.mjs"})", 4, "./i.mjs"},
      {R"({"node": "./n.js", "browser": "./b.js"})", 4, std::nullopt},
      {R"({"types": "pkg", "default": "./d.js"})", 4, "./d.js"},
      {R"({"import": {"types": "./i.d.ts", "default": "./i.js"}})", 4, "./i.d.ts"},
      {R"({"import": {"import": {"import": {"import": "./4.js"}}}})", 4, "./4.js"},
      {R"({"import": {"import": {"import": {"import": {"import": "./5.js"}}}}})", 4, std::nullopt},
      {R"({"default": "./x.js"})", 0, std::nullopt},
      {R"(["./a.js", "./b.js"])", 4, std::nullopt},
      {R"({"default": ["./a.js"], "require": "./r.js"})", 4, "./r.js"},
      {"null", 4, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(export_condition_target(Json::parse(c.json), c.depth), c.target) << c.json;
}

TEST(ExportKey, Forms) {
  struct Case {
    const char* subpath;
    bool wildcard;
    const char* key;
  } cases[] = {
      {".", false, "my-lib"},
      {"./", false, "my-lib"},
      {"./utils", false, "my-lib/utils"},
      {"./utils/", false, "my-lib/utils"},
      {"./utils/", true, "my-lib/utils/"},
      {"./", true, "my-lib/"},
      {"./feature-", true, "my-lib/feature-"},
      {"..//x", false, "my-lib/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(export_key("my-lib", c.subpath, c.wildcard), c.key) << c.subpath;
}

// The pnpm marker at "/r" makes every alias scoped at "/r". In the exports case, the fallback
// array and the bare "import" key give no records. Wildcard entries become prefixes onto the
// target's directory.
TEST(WorkspacePackageAliases, Records) {
  MemoryConfigFiles files;
  files.add("/r/pnpm-workspace.yaml", "");
  struct Case {
    const char* json;
    List records;
  } cases[] = {
      {R"({"name": "my-lib"})", {"my-lib => /r/p/lib /r/p/lib/src", "my-lib/* => /r/p/lib /r/p/lib/src"}},
      {R"({"name": "my-lib", "exports": "./index.js"})",
       {"my-lib => /r/p/lib/index.js", "my-lib => /r/p/lib /r/p/lib/src", "my-lib/* => /r/p/lib /r/p/lib/src"}},
      {R"({"name": "my-lib", "exports": {
            ".": {"source": "./src/index.ts", "default": "./dist/index.js"},
            "./components/*": "./src/ui/components/*.tsx",
            "./utils/*": {"import": "./dist/utils/*.js"},
            "./feature-*": "./f/*",
            "./fallback": ["./a.js", "./b.js"],
            "import": "./x.js",
            "./package.json": "./package.json"}})",
       {"my-lib => /r/p/lib/src/index.ts", "my-lib/components/* => /r/p/lib/src/ui/components",
        "my-lib/feature-* => /r/p/lib/f", "my-lib/package.json => /r/p/lib/package.json",
        "my-lib/utils/* => /r/p/lib/dist/utils", "my-lib => /r/p/lib /r/p/lib/src",
        "my-lib/* => /r/p/lib /r/p/lib/src"}},
      // Conditions written directly under "exports" give no exports records.
      {R"({"name": "@s/x", "exports": {"import": "./i.js", "require": "./r.js"}})",
       {"@s/x => /r/p/lib /r/p/lib/src", "@s/x/* => /r/p/lib /r/p/lib/src"}},
      {R"({"name": "./x"})", {}},
      {R"({"name": ""})", {}},
      {R"({"name": 5})", {}},
      {R"({"version": "1.0.0"})", {}},
      {R"({"name": "x",})", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe_aliases(workspace_package_aliases("/r/p/lib", c.json, files), "/r"), c.records) << c.json;
}

// No marker exists here, so the scope falls back to the package directory.
TEST(WorkspacePackageAliases, NameTargets) {
  MemoryConfigFiles files;
  std::vector<PathAlias> records =
      workspace_package_aliases("/r/lib", R"({"name": "my-lib", "main": "dist/index.js", "module": "./esm/m.js",
                                               "browser": {"./x.js": false}})",
                                files);
  ASSERT_EQ(records.size(), 2u);
  const PathAlias& name = records[0];
  EXPECT_EQ(name.dir, "/r/lib");  // no marker above: scoped at the package
  // Each of "main" and "module" adds 51 candidates; the object "browser" adds none. The package
  // directory and its "src" follow, at positions 102 and 103.
  ASSERT_EQ(name.targets.size(), 51u + 51u + 2u);
  EXPECT_EQ(name.targets[0], "/r/lib/dist/index.js");
  EXPECT_EQ(name.targets[34], "/r/lib/src/index.js");
  EXPECT_EQ(name.targets[51], "/r/lib/esm/m.js");
  EXPECT_EQ(name.targets[102], "/r/lib");
  EXPECT_EQ(name.targets[103], "/r/lib/src");
  EXPECT_EQ(records[1].targets, (std::vector<fs::path>{"/r/lib", "/r/lib/src"}));

  // A main outside the package is found under its normal form.
  records = workspace_package_aliases("/r/lib", R"({"name": "x", "main": "../x/./y.js"})", files);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].targets[0], "/r/x/y.js");
  EXPECT_EQ(records[0].targets[1], "/r/x/y.ts");
}

}  // namespace
}  // namespace vrn
