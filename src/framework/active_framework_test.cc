/*
 * Tests framework detection and activation by building scratch trees with TestTree, writing the
 * files that signal a framework, and asking frameworks_in_directory (or the fixture's helpers
 * around it) which frameworks hold and what they load. Most tests use the default known
 * frameworks; others first add a small Framework of their own through extend_known_frameworks, so
 * its variables, bases, entry globs, directories and globals can be traced exactly. Results are
 * compared as framework names in order or as paths relative to the tree's root, and individual
 * files are checked through is_entry and is_global.
 */
#include "framework/active_framework.h"

#include <gtest/gtest.h>

#include "finder/test_tree.h"
#include "support/path.h"

namespace vrn {
namespace {

using Names = std::vector<std::string>;

// Keeps the order of the result, which follows the order of the known definitions, not the order
// in which signals were written.
Names names_of(const std::vector<ActiveFramework>& active) {
  Names out;
  for (const ActiveFramework& f : active) out.push_back(f.name);
  return out;
}

// Paths shown relative to `root`; the root itself comes out as the empty text, which is why the
// expected base lists start with "".
std::vector<std::string> texts(const std::vector<fs::path>& paths, const fs::path& root) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(relative_path(p, std::vector<fs::path>{root}));
  return out;
}

// Dependencies and manifest keys go into separate sets, matching the two dependency and key
// signals that detection checks.
PackageFacts deps(std::initializer_list<const char*> names, std::initializer_list<const char*> keys = {}) {
  PackageFacts facts;
  for (const char* n : names) facts.dependencies.insert(n);
  for (const char* k : keys) facts.keys.insert(k);
  return facts;
}

// Each test gets a fresh tree and its own copy of the default settings, so changing forced, detect
// or known here affects only that test.
class ActiveFrameworkTest : public ::testing::Test {
 protected:
  TestTree tree;
  FrameworkSettings settings = default_framework_settings();

  // The frameworks in force at the tree's root (a scan root).
  std::vector<ActiveFramework> at_root(const PackageFacts& facts = {}, bool is_root = true) const {
    // `is_root` defaults to true, so forced frameworks count unless a test passes false.
    return frameworks_in_directory(settings, tree.root(), facts, is_root);
  }
  // The one framework named `name` in force at the root.
  ActiveFramework one(std::string_view name, const PackageFacts& facts = {}) const {
    // The result vector is a temporary, so the match can be moved out of it.
    for (ActiveFramework& f : at_root(facts)) {
      if (f.name == name) return std::move(f);
    }
    // A default ActiveFramework is returned after the failure, so the checks that follow fail
    // instead of crashing.
    ADD_FAILURE() << name << " is not in force";
    return {};
  }
  // is_entry expects paths in the same form as the detection directory, so the relative name is
  // turned into a full tree path first.
  bool entry(const ActiveFramework& f, std::string_view rel) const { return f.is_entry(tree.path(rel)); }
};

// Each case uses its own tree with is_root false, so forced frameworks never interfere; "vite"
// comes before "next" because of the definitions' order, even though the config file is the only
// file written.
TEST_F(ActiveFrameworkTest, EachSignalActivatesAndAllMatchesHoldTogether) {
  struct Case {
    const char* label;
    std::vector<const char*> files;
    PackageFacts facts;
    Names expected;
  };
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"config file and a dependency", {"next.config.js"}, deps({"vite"}), {"vite", "next"}},
      {"a config name that is a directory", {"angular.json/x"}, {}, {"angular"}},
      {"a config path below the directory", {"prisma/schema.prisma"}, {}, {"prisma"}},
      {"a hidden config path", {".vitepress/config.mts"}, {}, {"vitepress"}},
      {"manifest keys", {}, deps({}, {"jest", "mocha", "ava", "prisma"}), {"jest", "mocha", "ava", "prisma"}},
      {"a scope prefix", {}, deps({"@storybook/react"}), {"storybook"}},
      {"the exact name", {}, deps({"storybook"}), {"storybook"}},
      {"a prefix that only starts a name", {}, deps({"@storybookx"}), {}},
      {"an experimental scope", {}, deps({"@playwright/experimental-ct-react"}), {"playwright"}},
      {"a Python project", {"manage.py", "alembic.ini"}, {}, {"django", "alembic"}},
      {"names are case-sensitive", {"Manage.py"}, deps({"Next"}), {}},
  };
  // Writing "angular.json/x" makes angular.json a directory; a config name without '/' is checked
  // only against the listing, which holds directories too.
  for (const Case& c : cases) {
    TestTree t;
    for (const char* f : c.files) t.write(f);
    EXPECT_EQ(names_of(frameworks_in_directory(settings, t.root(), c.facts, false)), c.expected) << c.label;
  }
}

// "unknown" matches no definition and so adds nothing; with detection off, neither a config file
// nor a dependency activates anything.
TEST_F(ActiveFrameworkTest, ForcedAtScanRootsOnlyAndNothingWhenSwitchedOff) {
  settings.forced = {"sveltekit", "unknown"};
  EXPECT_EQ(names_of(at_root({}, true)), Names{"sveltekit"});
  EXPECT_EQ(names_of(at_root({}, false)), Names{});
  tree.write("next.config.js");
  settings.detect = false;
  EXPECT_EQ(names_of(at_root(deps({"vite"}), true)), Names{});
}

// Although outside.rc exists one level up, every name here either leaves the directory or is
// absolute, so may_exist rejects it before the disk is consulted.
TEST_F(ActiveFrameworkTest, ConfigNamesThatLeaveTheDirectoryNeverMatch) {
  tree.write("outside.rc");
  tree.write("proj/inner.rc");
  Framework f;
  f.name = "probe";
  f.detect.config_files = {"../outside.rc", "/etc/hostname", "sub/../../outside.rc"};
  extend_known_frameworks(&settings.known, {f});
  EXPECT_EQ(names_of(frameworks_in_directory(settings, tree.path("proj"), {}, false)), Names{});
}

// Only srcDir varies: a value with a ".." segment or a ':' is rejected by clean_relative_dir and
// the default applies, which adds no third base; '/abs/' is read without its slashes and becomes
// the base "abs".
TEST_F(ActiveFrameworkTest, VariablesComeFromTheMatchedConfigFile) {
  struct Case {
    const char* config;
    Names bases;
  };
  const Case cases[] = {
      {"export default { srcDir: 'src/' }", {"", "app", "src"}},
      {"export default { srcDir: './client' }", {"", "app", "client"}},
      {"export default { srcDir: '../up' }", {"", "app"}},
      {"export default { srcDir: 'c:/x' }", {"", "app"}},
      {"export default { srcDir: '/abs/' }", {"", "app", "abs"}},  // the reader drops the slashes
      {"export default { srcDir: 'a/../../b' }", {"", "app"}},
      {"export default {}", {"", "app"}},
  };
  for (const Case& c : cases) {
    TestTree t;
    t.write("nuxt.config.ts", c.config);
    std::vector<ActiveFramework> active = frameworks_in_directory(settings, t.root(), {}, false);
    ASSERT_EQ(names_of(active), Names{"nuxt"}) << c.config;
    EXPECT_EQ(texts(active[0].bases, t.root()), c.bases) << c.config;
  }
  // Detected by its dependency alone, nuxt has no config text: defaults.
  EXPECT_EQ(texts(one("nuxt", deps({"nuxt"})).bases, tree.root()), (Names{"", "app"}));
}

// Only a literal false turns auto-imports off; true, a string like 'x' or a missing key keep the
// four extra directories.
TEST_F(ActiveFrameworkTest, AutoImportsFollowTheirSwitch) {
  struct Case {
    const char* config;
    bool loaded;
  };
  const Case cases[] = {
      {"export default defineConfig({ imports: false })", false},
      {"export default defineConfig({ imports: true })", true},
      {"export default defineConfig({ imports: 'x' })", true},
      {"export default defineConfig({})", true},
  };
  for (const Case& c : cases) {
    TestTree t;
    t.write("wxt.config.ts", c.config);
    ActiveFramework wxt = frameworks_in_directory(settings, t.root(), {}, false)[0];
    Names expected = {"entrypoints"};
    if (c.loaded) expected.insert(expected.end(), {"components", "composables", "hooks", "utils"});
    EXPECT_EQ(texts(wxt.directories, t.root()), expected) << c.config;
  }
  // An entrypoints directory that resolves to the base itself loads nothing.
  tree.write("wxt.config.ts", "export default { entrypointsDir: '.', imports: false }");
  EXPECT_TRUE(one("wxt").directories.empty());
}

// From JSON only a string or a literal false counts; true, a number, a top-level array and text
// that does not parse all read as Unset with empty text.
TEST_F(ActiveFrameworkTest, JsonConfigSettings) {
  struct Case {
    const char* text;
    ConfigValue::Kind kind;
    const char* value;
  };
  const Case cases[] = {
      {R"({"sourceRoot": "apps/api"})", ConfigValue::Kind::Text, "apps/api"},
      {R"({"sourceRoot": false})", ConfigValue::Kind::False, ""},
      {R"({"sourceRoot": true})", ConfigValue::Kind::Unset, ""},
      {R"({"sourceRoot": 3})", ConfigValue::Kind::Unset, ""},
      {R"(["sourceRoot"])", ConfigValue::Kind::Unset, ""},
      {"{broken", ConfigValue::Kind::Unset, ""},
  };
  for (const Case& c : cases) {
    ConfigValue v = read_config_setting("nest-cli.json", c.text, "sourceRoot");
    EXPECT_EQ(v.kind, c.kind) << c.text;
    EXPECT_EQ(v.text, c.value) << c.text;
  }
  // The sourceRoot value becomes a base, so nest's entry glob matches under apps/api/src and no
  // longer under the default src.
  tree.write("nest-cli.json", R"({"sourceRoot": "apps/api/src"})");
  tree.write("apps/api/src/main.ts");
  ActiveFramework nest = one("nest");
  EXPECT_TRUE(entry(nest, "apps/api/src/main.ts"));
  EXPECT_FALSE(entry(nest, "src/main.ts"));
}

// A config file that a definition reads settings from and that does not
// parse is named; the definition still holds, with its defaults. A config
// file whose presence alone counts is never read.
TEST_F(ActiveFrameworkTest, ConfigFilesThatCannotBeUsedAreNoted) {
  // The trailing comma makes parse_json_like_js refuse the file, so it is noted; nest still holds,
  // with its defaults.
  tree.write("nest-cli.json", R"({"sourceRoot": "apps/api/src",})");
  // tsr.config.json does not parse either, but it is not noted, because the definition it
  // activates reads nothing from it.
  tree.write("tsr.config.json", "{broken");
  ProjectFileProblems problems;
  std::vector<ActiveFramework> active =
      frameworks_in_directory(settings, tree.root(), directory_names(tree.root()), {}, true, &problems);
  EXPECT_EQ(names_of(active), (Names{"tanstack-start", "nest"}));
  std::vector<ProjectFileProblem> noted = problems.take();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].path, tree.path("nest-cli.json").native());
  EXPECT_TRUE(noted[0].refused);
}

// ".." is rejected only as a whole segment split on '/' or '\\', so "..x" passes; leading "./" and
// trailing slashes are stripped, and spaces are trimmed first.
TEST(CleanRelativeDirTest, SafeRelativeDirectoriesOnly) {
  struct Case {
    const char* text;
    std::optional<std::string> cleaned;
  };
  const Case cases[] = {
      {" src/ ", "src"},   {"./././src//", "src"}, {"", "."},          {".", "."},
      {"./", "."},         {"a/b", "a/b"},         {"..x", "..x"},     {"/abs", std::nullopt},
      {"\\abs", std::nullopt}, {"c:/x", std::nullopt}, {"a/../b", std::nullopt}, {"a\\..\\b", std::nullopt},
      {"..", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_relative_dir(c.text), c.cleaned) << c.text;
}

// srcDir './web/' cleans to "web"; out '../x' has a ".." segment and keeps its default "dist";
// defaults stay as written, references included.
TEST(ResolveVariablesTest, KeyOrderDefaultsAndConfigValues) {
  std::map<std::string, std::string> variables = {{"srcDir", "."}, {"appDir", "${srcDir}/app"}, {"out", "dist"}};
  MatchedConfig config{"x.config.ts", "export default { srcDir: './web/', out: '../x' }"};
  VariablePairs pairs = resolve_variables(variables, &config);
  EXPECT_EQ(pairs, (VariablePairs{{"${appDir}", "${srcDir}/app"}, {"${out}", "dist"}, {"${srcDir}", "web"}}));
  // Replaced one variable at a time in key order: a value holding a later
  // reference is replaced again.
  EXPECT_EQ(substitute_variables("${appDir}/x", pairs), "web/app/x");
  // Index 2 is srcDir in key order; without a config, or with one whose text was not read, it
  // keeps the default ".".
  EXPECT_EQ(resolve_variables(variables, nullptr)[2].second, ".");
  MatchedConfig unreadable{"x.config.ts", std::nullopt};
  EXPECT_EQ(resolve_variables(variables, &unreadable)[2].second, ".");
}

TEST_F(ActiveFrameworkTest, EntryGlobsAndDirectories) {
  struct Case {
    const char* framework;
    const char* signal;  // a config file written at the root
    const char* file;
    bool is_entry;
  };
  const Case cases[] = {
      // Empty alternatives match the empty text.
      {"angular", "angular.json", "src/main.ts", true},
      {"angular", "angular.json", "projects/admin/src/main.ts", true},
      {"angular", "angular.json", "projects/a/b/src/main.ts", false},
      {"angular", "angular.json", "server.ts", true},
      {"angular", "angular.json", "projects/admin/server.ts", true},
      {"angular", "angular.json", "projects/a/b/server.ts", false},
      {"jest", "jest.config.js", "setupTests.ts", true},
      {"jest", "jest.config.js", "src/setupTests.ts", true},
      {"jest", "jest.config.js", "lib/setupTests.ts", false},
      // "*" stays inside one segment; "**" crosses them.
      {"electron-vite", "electron.vite.config.ts", "src/preload/a.ts", true},
      {"electron-vite", "electron.vite.config.ts", "src/preload/deep/a.ts", false},
      {"next", "next.config.js", "app/blog/[slug]/page.tsx", true},
      {"next", "next.config.js", "src/app/sitemap.ts", true},
      {"next", "next.config.js", "app/blog/helpers.ts", false},
      // A glob without "/" matches directly under a base only.
      {"nuxt", "nuxt.config.ts", "error.vue", true},
      {"nuxt", "nuxt.config.ts", "app/error.vue", true},
      {"nuxt", "nuxt.config.ts", "pages/error.vue", true},
      {"nuxt", "nuxt.config.ts", "lib/error.vue", false},
      // Directories loaded whole, under every base.
      {"nuxt", "nuxt.config.ts", "components/deep/Card.vue", true},
      {"nuxt", "nuxt.config.ts", "app/composables/use.ts", true},
      {"nuxt", "nuxt.config.ts", "componentsx/Card.vue", false},
      {"astro", "astro.config.mjs", "src/pages/index.astro", true},
      {"astro", "astro.config.mjs", "pages/index.astro", false},
      {"django", "manage.py", "shop/migrations/0001_initial.py", true},
      {"django", "manage.py", "shop/models.py", true},
      {"django", "manage.py", "shop/views.py", false},
  };
  // Each case writes only its signal file into a fresh tree, so the framework under test is found
  // by name among whatever else activates.
  for (const Case& c : cases) {
    TestTree t;
    t.write(c.signal);
    std::vector<ActiveFramework> active = frameworks_in_directory(settings, t.root(), {}, false);
    auto it = std::find_if(active.begin(), active.end(), [&](const ActiveFramework& f) { return f.name == c.framework; });
    ASSERT_NE(it, active.end()) << c.framework;
    EXPECT_EQ(it->is_entry(t.path(c.file)), c.is_entry) << c.framework << " " << c.file;
    // A file outside the tree is never an entry: directories need path_starts_with and globs need
    // the file to lie under a base.
    EXPECT_FALSE(it->is_entry(t.root().parent_path() / "elsewhere" / c.file)) << c.file;
  }
}

// The config value 'a*' is copied literally, so in the entry and the scoped-globals globs it
// matches only a directory actually named "a*", not "ab".
TEST_F(ActiveFrameworkTest, VariableValuesAreLiteralInGlobsAndAsWrittenInPaths) {
  Framework f;
  f.name = "lit";
  f.detect.config_files = {"lit.config.ts"};
  f.variables = {{"dir", "x"}};
  f.bases = {".", "${dir}"};
  f.entry = {"${dir}/*.ts"};
  f.directories = {"${dir}/all"};
  f.globals = {ScopedGlobals{{"hook"}, {"${dir}/*.ts"}}};
  extend_known_frameworks(&settings.known, {f});
  tree.write("lit.config.ts", "export default { dir: 'a*' }");
  ActiveFramework lit = one("lit");
  EXPECT_TRUE(entry(lit, "a*/one.ts"));
  EXPECT_FALSE(entry(lit, "ab/one.ts"));
  EXPECT_EQ(texts(lit.bases, tree.root()), (Names{"", "a*"}));
  EXPECT_EQ(texts(lit.directories, tree.root()), (Names{"a*/all", "a*/a*/all"}));
  EXPECT_TRUE(lit.is_global(tree.path("a*/one.ts"), "hook"));
  EXPECT_FALSE(lit.is_global(tree.path("ab/one.ts"), "hook"));
}

// A config file's value is copied into every glob and path that names its
// variable: past what the definition was measured to fit with its
// defaults, the defaults apply.
TEST_F(ActiveFrameworkTest, ConfigValuesThatExpandPastTheBoundGiveWayToTheDefaults) {
  // One hundred entry globs each repeat the variable, so the length of the config value counts a
  // hundred times over.
  Framework f;
  f.name = "long";
  f.detect.config_files = {"long.config.json"};
  f.variables = {{"dir", "src"}};
  f.entry = Names(100, "${dir}/*.ts");
  f.directories = {"${dir}/all"};
  ASSERT_TRUE(extend_known_frameworks(&settings.known, {f}));
  struct Case {
    std::string value;
    std::string used;  // the value the globs and paths hold
  };
  const Case cases[] = {
      {"lib", "lib"},
      {std::string(2000, 'd'), std::string(2000, 'd')},  // 100 globs of 2 KB: fits
      {std::string(3000, 'd'), "src"},                   // 100 globs of 3 KB: too much
  };
  for (const Case& c : cases) {
    tree.write("long.config.json", "{\"dir\": \"" + c.value + "\"}");
    ActiveFramework active = one("long");
    EXPECT_TRUE(entry(active, c.used + "/x.ts")) << c.value.size();
    EXPECT_EQ(texts(active.directories, tree.root()), Names{c.used + "/all"}) << c.value.size();
  }
}

TEST_F(ActiveFrameworkTest, GlobalsHoldWhereTheirScopeSays) {
  tree.write("remix.config.js");
  tree.write("manage.py");
  ActiveFramework remix = one("remix");
  EXPECT_TRUE(remix.supplies_globals());
  EXPECT_TRUE(remix.is_global(tree.path("app/routes/index.tsx"), "loader"));
  EXPECT_TRUE(remix.is_global(tree.path("app/lib/route-module.ts"), "loader"));
  // "loader" is scoped to files under app, so lib/util.ts does not match; "handleError" is scoped
  // more narrowly, to the server entry file.
  EXPECT_FALSE(remix.is_global(tree.path("lib/util.ts"), "loader"));
  EXPECT_FALSE(remix.is_global(tree.path("app/routes/index.tsx"), "handleError"));
  EXPECT_TRUE(remix.is_global(tree.path("app/entry.server.tsx"), "handleError"));
  EXPECT_FALSE(remix.is_global(tree.path("app/routes/index.tsx"), "other"));

  ActiveFramework django = one("django");
  EXPECT_TRUE(django.is_global(tree.path("shop/deep/urls.py"), "urlpatterns"));
  // is_global first requires the file to lie under the detection directory, so a urls.py one level
  // above the tree never matches.
  EXPECT_FALSE(django.is_global(tree.root().parent_path() / "urls.py", "urlpatterns"));

  // No bases: only bare names and scopes without files hold.
  Framework bare;
  bare.name = "bare";
  bare.detect.config_files = {"bare.rc"};
  bare.bases = {};
  bare.entry = {"*.ts"};
  bare.directories = {"all"};
  bare.globals = {std::string("one"), ScopedGlobals{{"two"}, {}}, ScopedGlobals{{"three"}, {"*.ts"}}};
  extend_known_frameworks(&settings.known, {bare});
  tree.write("bare.rc");
  ActiveFramework b = one("bare");
  // With no bases, nothing can be an entry, because entry globs are matched relative to a base and
  // directories are joined under one.
  EXPECT_FALSE(entry(b, "x.ts"));
  EXPECT_FALSE(entry(b, "all/x.ts"));
  // A bare name and a scope without files hold anywhere under the directory; "three" has a files
  // glob, which needs a base to match against.
  EXPECT_TRUE(b.is_global(tree.path("x.ts"), "one"));
  EXPECT_TRUE(b.is_global(tree.path("x.ts"), "two"));
  EXPECT_FALSE(b.is_global(tree.path("x.ts"), "three"));
}

// With a and b both ".", the text "${a}${b}" becomes "..", which normalizes to the parent of proj
// and is dropped; "${a}" leaves proj as the only base.
TEST_F(ActiveFrameworkTest, BasesThatVariablesWouldLeadOutsideAreLeftOut) {
  Framework f;
  f.name = "climb";
  f.detect.config_files = {"climb.config.ts"};
  f.variables = {{"a", "."}, {"b", "."}};
  f.bases = {"${a}${b}", "${a}"};
  f.directories = {"${a}${b}/lib"};
  extend_known_frameworks(&settings.known, {f});
  tree.write("proj/climb.config.ts");
  std::vector<ActiveFramework> active = frameworks_in_directory(settings, tree.path("proj"), {}, false);
  ASSERT_EQ(names_of(active), Names{"climb"});
  EXPECT_EQ(texts(active[0].bases, tree.root()), Names{"proj"});
  // "${a}${b}/lib" is joined under proj as "../lib", which is outside the detection directory, so
  // no directory remains.
  EXPECT_TRUE(active[0].directories.empty());
}

}  // namespace
}  // namespace vrn
