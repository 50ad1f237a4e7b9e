#include "lang/javascript/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/test_linked_tree.h"
#include "lang/javascript/javascript_language.h"

namespace vrn {
namespace {

// A project under the scan roots /p and /q, never on disk.
const std::vector<std::string> kFiles = {
    "/p/src/a.ts",          "/p/src/utils.ts",  "/p/src/foo.ts",     "/p/src/foo.tsx",  "/p/src/typed.d.ts",
    "/p/src/comp/index.vue", "/p/src/m.mts",    "/p/src/Button.tsx", "/p/src/data.json", "/p/src/README",
    "/p/src/nested/deep.ts", "/p/index.ts",     "/p/lib/x.ts",       "/p/setup.ts",     "/q/shared/s.ts",
    "/p/src/v1.2/api.ts",   "/p/src/dir.js/index.ts", "/p/src/x.js.ts",
};

ProjectIndex make_index(std::vector<PathAlias> aliases = {}) {
  ProjectIndex index;
  index.roots = {"/p", "/q"};
  for (size_t i = 0; i < kFiles.size(); ++i) index.add_file(kFiles[i], static_cast<uint32_t>(i));
  index.aliases = std::move(aliases);
  sort_aliases(&index.aliases);
  index.finish();
  return index;
}

// The resolved file's path, or "-" for nothing.
std::string resolve(const ProjectIndex& index, std::string_view specifier, const char* importer = "/p/src/a.ts") {
  auto id = JavaScriptLanguage().resolve(specifier, importer, index);
  return id ? kFiles.at(*id) : "-";
}

PathAlias alias(const char* dir, const char* key, std::vector<fs::path> targets, bool prefix) {
  return PathAlias{dir, key, std::move(targets), prefix};
}

struct Case {
  const char* specifier;
  const char* expected;
};

TEST(JsResolve, RelativeRootedAndBareSpecifiers) {
  const ProjectIndex index = make_index();
  const Case cases[] = {
      {"./utils", "/p/src/utils.ts"},
      {"./utils?raw", "/p/src/utils.ts"},          // the query is dropped
      {"?x", "-"},                                 // nothing left before the query
      {".", "-"},                                  // not relative
      {"..", "/p/index.ts"},                       // the index of the directory above
      {"../index", "/p/index.ts"},
      {"./foo", "/p/src/foo.ts"},                  // .ts is probed before .tsx
      {"./foo.tsx", "/p/src/foo.tsx"},             // an existing file as written
      {"./foo.js", "/p/src/foo.ts"},               // the TypeScript sibling
      {"./m.mjs", "/p/src/m.mts"},
      {"./Button.jsx", "/p/src/Button.tsx"},
      {"./typed", "/p/src/typed.d.ts"},
      {"./comp", "/p/src/comp/index.vue"},
      {"./foo.css", "-"},                          // foo.css.ts, foo.css/index.ts do not exist
      {"./data.json", "/p/src/data.json"},         // any loaded file, by its exact path
      {"./README", "/p/src/README"},
      {"./v1.2/api", "/p/src/v1.2/api.ts"},        // a dot in a directory is no extension
      {"./dir.js", "/p/src/dir.js/index.ts"},      // a directory's index before the sibling swap
      {"./x.js", "/p/src/x.js.ts"},                // an extension appended to the whole name
      {"./nested/../utils", "/p/src/utils.ts"},
      {"/lib/x", "/p/lib/x.ts"},                   // under the first root that has it
      {"/shared/s", "/q/shared/s.ts"},
      {"/src/foo.js", "/p/src/foo.ts"},
      {"src/utils", "/p/src/utils.ts"},            // a bare path under the roots
      {"react", "-"},
      {"lodash/fp", "-"},
      {"@scope/pkg", "-"},
      {"@scope/pkg/sub", "-"},
      {"~/lib/x", "/p/lib/x.ts"},                  // root prefixes
      {"@/lib/x", "/p/lib/x.ts"},
      {"~~/lib/x", "/p/lib/x.ts"},
      {"@@/lib/x", "/p/lib/x.ts"},
      {"@/", "/p/index.ts"},                       // the rest is empty: the root itself
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(index, c.specifier), c.expected) << c.specifier;
}

TEST(JsResolve, ImporterWithoutParentResolvesNothing) {
  const ProjectIndex index = make_index();
  EXPECT_EQ(resolve(index, "./utils", "/"), "-");
  EXPECT_EQ(resolve(index, "/lib/x", ""), "-");
}

TEST(JsResolve, CandidateProbeOrder) {
  // Each row adds one more candidate; the earliest in probe order wins.
  const std::vector<std::string> order = {
      "/p/foo.ts",        "/p/foo.tsx",       "/p/foo.mts",       "/p/foo.cts",      "/p/foo.js",
      "/p/foo.jsx",       "/p/foo.mjs",       "/p/foo.cjs",       "/p/foo.d.ts",     "/p/foo.vue",
      "/p/foo.svelte",    "/p/foo.astro",     "/p/foo/index.ts",  "/p/foo/index.tsx", "/p/foo/index.d.ts",
      "/p/foo/index.astro",
  };
  for (size_t winner = 0; winner < order.size(); ++winner) {
    ProjectIndex index;
    index.roots = {"/p"};
    // Add the candidates from the last up to the winner, so a wrong order
    // would pick a later one.
    for (size_t i = order.size(); i-- > winner;) index.add_file(order[i], static_cast<uint32_t>(i));
    index.finish();
    EXPECT_EQ(resolve_candidate(index, "/p/foo"), winner) << order[winner];
  }
}

TEST(JsResolve, UnknownCandidatesAreNotProbed) {
  ProjectIndex index;
  index.roots = {"/p"};
  index.add_file("/p/a/foo.ts", 0);
  index.finish();
  EXPECT_TRUE(index.is_known("/p/a/foo"));
  EXPECT_TRUE(index.is_known("/p/a"));
  EXPECT_FALSE(index.is_known("/p/b"));
  EXPECT_EQ(resolve_candidate(index, "/p/a/foo"), 0u);
  EXPECT_EQ(resolve_candidate(index, "/p/a/foo.js"), 0u);  // known through its stem
  EXPECT_EQ(resolve_candidate(index, "/p/b/foo"), std::nullopt);
}

// On disk: the links are real, and their targets are the files' own paths.
TEST(JsResolve, ThroughLinks) {
  LinkedTree t({"shared/x.js", "shared/index.ts", "shared.ts", "src/index.ts", "other/deep.ts", "shared/views/a.vue",
                "shared/views/b.vue", "lib/util.ts"},
               {{"../shared", "src/linked"},
                {"../shared/x.js", "src/flink.js"},
                {"../other", "shared/inner"},
                {"nowhere", "src/dead"},
                {"lib", "pkg"}});
  t.index.aliases = {alias(t.tree.root().c_str(), "@lib/", {t.path("pkg")}, true)};
  t.index.finish();
  const std::string importer = t.path("src/index.ts");
  auto found = [&](std::string_view specifier) {
    return t.name(JavaScriptLanguage().resolve(specifier, importer, t.index));
  };
  const Case cases[] = {
      {"./linked/x.js", "shared/x.js"},
      {"./linked/x", "shared/x.js"},          // probed at the real path
      {"./linked", "shared/index.ts"},        // the index inside, not shared.ts beside the target
      {"./flink.js", "shared/x.js"},          // a link to a file
      {"./flink", "shared/x.js"},             // reached by a probe
      {"./linked/inner/deep", "other/deep.ts"},  // a link behind a link
      {"./linked/missing", "-"},
      {"./dead/x", "-"},
      {"/src/linked/x.js", "shared/x.js"},    // under a scan root
      {"@lib/util", "lib/util.ts"},           // an alias target behind a link
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.specifier), c.expected) << c.specifier;

  std::vector<std::string> globbed;
  for (uint32_t id : JavaScriptLanguage().expand_glob("./linked/views/*.vue", importer, t.index)) {
    globbed.push_back(t.name(id));
  }
  EXPECT_EQ(globbed, (std::vector<std::string>{"shared/views/a.vue", "shared/views/b.vue"}));
}

TEST(JsResolve, Aliases) {
  const ProjectIndex index = make_index({
      alias("/p", "@/", {"/p/src"}, true),
      alias("/p", "#fail/", {"/p/nowhere", "/p/also-nowhere"}, true),
      alias("/p", "#two/", {"/p/nowhere"}, true),
      alias("/p", "#two/", {"/p/lib"}, true),           // same key: tried after the first fails
      alias("/p", "#first/", {"/p/src"}, true),
      alias("/p", "#first/", {"/p/lib"}, true),
      alias("/p", "#u", {"/p/lib/x.ts"}, false),
      alias("/p/src", "#u", {"/p/src/utils.ts"}, false),  // deeper: tried first, for importers under src
      alias("/p/other", "~/", {"/p/nowhere"}, true),    // out of scope for every importer below
      alias("/p", "", {"/p/nowhere"}, true),             // a catch-all that fails
  });
  const Case cases[] = {
      {"@/utils", "/p/src/utils.ts"},
      {"@/foo.js", "/p/src/foo.ts"},
      {"@/lib/x", "-"},        // claimed by @/ in scope: the roots are not tried
      {"#fail/x", "-"},
      {"#two/x", "/p/lib/x.ts"},
      {"#first/utils", "/p/src/utils.ts"},
      {"#u", "/p/src/utils.ts"},
      {"#u/x", "-"},           // exact keys match whole specifiers only
      {"~/lib/x", "/p/lib/x.ts"},   // the alias of /p/other is ignored
      {"src/utils", "/p/src/utils.ts"},  // the failing catch-all does not stop the roots
      {"react", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(index, c.specifier), c.expected) << c.specifier;
  EXPECT_EQ(resolve(index, "#u", "/p/index.ts"), "/p/lib/x.ts");

  EXPECT_TRUE(alias_in_scope(index, "@/lib/x", "/p/src/a.ts"));
  EXPECT_FALSE(alias_in_scope(index, "~/lib/x", "/p/src/a.ts"));
  EXPECT_TRUE(alias_in_scope(index, "~/lib/x", "/p/other/b.ts"));
  EXPECT_FALSE(alias_in_scope(index, "anything/else", "/p/src/a.ts"));  // empty keys never count
  EXPECT_FALSE(alias_in_scope(index, "@/lib/x", "/px/a.ts"));         // /px is not under /p
}

TEST(JsResolve, StripRootPrefix) {
  EXPECT_EQ(strip_root_prefix("~~/a"), "a");
  EXPECT_EQ(strip_root_prefix("@@/"), "");
  EXPECT_EQ(strip_root_prefix("~/a/b"), "a/b");
  EXPECT_EQ(strip_root_prefix("@/"), "");
  EXPECT_EQ(strip_root_prefix("@@x"), std::nullopt);
  EXPECT_EQ(strip_root_prefix("~a"), std::nullopt);
  EXPECT_EQ(strip_root_prefix("@scope/x"), std::nullopt);
}

TEST(JsResolve, SortAliases) {
  std::vector<PathAlias> aliases = {
      alias("/p", "ab", {}, true),
      alias("/p", "abcde", {}, true),
      alias("/p/deep", "a", {}, true),
      alias("/p", "xy", {}, false),  // ties keep their order
  };
  sort_aliases(&aliases);
  std::vector<std::string> keys;
  for (const PathAlias& a : aliases) keys.push_back(a.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "abcde", "ab", "xy"}));
}

TEST(RewriteImport, BarePathsFallBackToTheRoots) {
  const ProjectIndex index = make_index();
  const JavaScriptLanguage js;
  struct Row {
    ImportKind kind;
    const char* specifier;
    const char* importer;
    const char* expected;
  };
  const Row rows[] = {
      {ImportKind::Bare, "./setup", "/p/src/nested/deep.ts", "/setup"},
      {ImportKind::Bare, "./utils", "/p/src/a.ts", "./utils"},      // found beside the importer
      {ImportKind::Bare, "./logo.svg", "/p/src/a.ts", "./logo.svg"},  // found nowhere
      {ImportKind::Named, "./setup", "/p/src/nested/deep.ts", "./setup"},
      {ImportKind::Bare, ".", "/p/src/a.ts", "."},
  };
  for (const Row& r : rows) {
    Import imp;
    imp.kind = r.kind;
    imp.specifier = r.specifier;
    NameText names;
    js.rewrite_import(imp, r.importer, index, names);
    EXPECT_EQ(imp.specifier, r.expected) << r.specifier;
    EXPECT_EQ(imp.kind, r.kind);
  }
  EXPECT_EQ(resolve(index, "/setup", "/p/src/nested/deep.ts"), "/p/setup.ts");
}

std::vector<std::string> expand(const ProjectIndex& index, std::string_view pattern, const char* importer) {
  std::vector<std::string> out;
  for (uint32_t id : JavaScriptLanguage().expand_glob(pattern, importer, index)) out.push_back(kFiles.at(id));
  return out;
}

TEST(ExpandGlob, MatchesUnderTheBaseInPathOrder) {
  const ProjectIndex index = make_index();
  using V = std::vector<std::string>;
  // Directly in src, the importer included; "*" stays inside one segment.
  EXPECT_EQ(expand(index, "./*.ts", "/p/src/a.ts"),
            (V{"/p/src/a.ts", "/p/src/foo.ts", "/p/src/typed.d.ts", "/p/src/utils.ts", "/p/src/x.js.ts"}));
  EXPECT_EQ(expand(index, "./**/*.{vue,ts}", "/p/src/nested/deep.ts"), (V{"/p/src/nested/deep.ts"}));
  EXPECT_EQ(expand(index, "../src/**/index.vue", "/p/src/a.ts"), (V{"/p/src/comp/index.vue"}));
  EXPECT_EQ(expand(index, "./f[o]o.ts*", "/p/src/a.ts"), (V{"/p/src/foo.ts", "/p/src/foo.tsx"}));
  // A glob over a whole scan root expands to nothing.
  EXPECT_EQ(expand(index, "./*.ts", "/p/index.ts"), V{});
  EXPECT_EQ(expand(index, "../*.ts", "/p/src/a.ts"), V{});
  // No directory part: nothing.
  EXPECT_EQ(expand(index, "*.ts", "/p/src/a.ts"), V{});
  // A rest that does not compile takes every file under the base.
  EXPECT_EQ(expand(index, "./comp/{a", "/p/src/a.ts"), (V{"/p/src/comp/index.vue"}));
  EXPECT_EQ(expand(index, "./comp/[", "/p/src/a.ts"), (V{"/p/src/comp/index.vue"}));
}

TEST(ExpandGlob, RootRelativePatternStartsAtTheProject) {
  using V = std::vector<std::string>;
  const V in_src = {"/p/src/a.ts", "/p/src/foo.ts", "/p/src/typed.d.ts", "/p/src/utils.ts", "/p/src/x.js.ts"};
  const struct {
    std::vector<std::pair<const char*, const char*>> config_files;  // (directory, file name)
    const char* pattern;
    V expected;
  } cases[] = {
      // No manifest or bundler configuration above the importer: the scan root.
      {{}, "/src/*.ts", in_src},
      {{{"/p", "package.json"}}, "/src/*.ts", in_src},
      // The nearest one wins, and the directory of the importer counts.
      {{{"/p", "package.json"}, {"/p/src", "vite.config.ts"}}, "/nested/*.ts", {"/p/src/nested/deep.ts"}},
      {{{"/p/src/nested", "package.json"}}, "/*.ts", {"/p/src/nested/deep.ts"}},
      // A tsconfig alone does not start a project for the bundler.
      {{{"/p/src", "tsconfig.json"}}, "/nested/*.ts", {}},
      // The scan root itself is never globbed whole.
      {{}, "/*.ts", {}},
  };
  for (const auto& c : cases) {
    ProjectIndex index = make_index();
    for (const auto& [dir, name] : c.config_files) index.config_files[dir].push_back(name);
    EXPECT_EQ(expand(index, c.pattern, "/p/src/nested/deep.ts"), c.expected) << c.pattern;
  }
}

}  // namespace
}  // namespace vrn
