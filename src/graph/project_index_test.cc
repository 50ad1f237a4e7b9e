#include "graph/project_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph/test_linked_tree.h"
#include "support/path.h"

namespace vrn {
namespace {

TEST(ProjectIndex, KnownPathsDropUpToThreeExtensions) {
  ProjectIndex index;
  index.add_file("/p/a.d.ts", 0);
  index.add_file("/p/t/index.test.ts", 1);
  index.add_file("/p/Makefile", 2);
  index.add_file("/p/x/a.b.c.d.ts", 3);
  index.add_file("/p/deep/only/sub/f.ts", 4);
  index.add_file("/p/.env", 5);
  for (const char* known : {"/p/a.d", "/p/a", "/p/t/index.test", "/p/t/index", "/p/Makefile", "/p/x/a.b.c.d",
                            "/p/x/a.b.c", "/p/x/a.b", "/p", "/p/t", "/p/x", "/p/deep/only/sub", "/p/.env",
                            "/p//t/./index"}) {
    EXPECT_TRUE(index.is_known(known)) << known;
  }
  // Only a file's own directory is known, and only three extensions go.
  for (const char* unknown : {"/p/x/a", "/p/deep", "/p/deep/only", "/p/a.d.ts", "/p/t/index.test.ts"}) {
    EXPECT_FALSE(index.is_known(unknown)) << unknown;
  }
}

// A plain path's hashes are taken in one pass over it; every other path
// hashes each form on its own. Either way each form and the directory are
// known, and the file is found.
TEST(ProjectIndex, KnownFormsOfOddNames) {
  struct Case {
    const char* path;
    std::vector<const char*> known;
    std::vector<const char*> unknown;
  };
  const std::vector<Case> cases = {
      {"/p/a.b.c.d.e.ts", {"/p/a.b.c.d.e", "/p/a.b.c.d", "/p/a.b.c", "/p"}, {"/p/a.b", "/p/a"}},
      {"/p/a..ts", {"/p/a.", "/p/a", "/p"}, {"/p/a.ts"}},
      {"/p/a.", {"/p/a", "/p"}, {}},
      {"/p/Makefile", {"/p/Makefile", "/p"}, {"/p/M"}},
      {"/p/..", {"/p/.."}, {}},
      {"/p//Makefile", {"/p/Makefile", "/p"}, {}},
      {"/p/.x.ts", {"/p/.x", "/p"}, {"/p/.x.ts"}},
      {"/p/..ts", {"/p"}, {}},
      {"/p/...ts", {"/p"}, {}},
      {"/p/..a.b", {"/p/..a", "/p"}, {}},
      {"/a.ts", {"/a", "/"}, {}},
      {"a.ts", {"a", ""}, {}},
      {"r/b.c.ts", {"r/b.c", "r/b", "r"}, {}},
      {"/p//q/./a.b.ts", {"/p/q/a.b", "/p/q/a", "/p/q"}, {"/p"}},
      {"/p/q/../a.b.ts", {"/p/q/../a.b", "/p/q/../a", "/p/q/.."}, {"/p/a"}},
  };
  for (const Case& c : cases) {
    ProjectIndex index;
    index.reserve(1);
    index.add_file(c.path, 3);
    EXPECT_EQ(index.file_id(c.path), 3u) << c.path;
    for (const char* known : c.known) EXPECT_TRUE(index.is_known(known)) << c.path << ": " << known;
    for (const char* unknown : c.unknown) EXPECT_FALSE(index.is_known(unknown)) << c.path << ": " << unknown;
  }
}

TEST(ProjectIndex, FileIdsComparePathsByComponent) {
  ProjectIndex index;
  index.add_file("/p/a.ts", 0);
  index.add_file("/p//./a.ts", 7);  // the same path: the later id wins
  index.add_file("/p/A.ts", 1);     // letter case counts
  EXPECT_EQ(index.file_ids.size(), 2u);
  EXPECT_EQ(index.file_id("/p/a.ts"), 7u);
  EXPECT_EQ(index.file_id("/p/A.ts"), 1u);
  EXPECT_EQ(index.file_id("/p/a"), std::nullopt);
}

TEST(ProjectIndex, FilesUnderADirectory) {
  ProjectIndex index;
  const std::vector<std::string> paths = {"/p/src/b.ts", "/p/srcx/a.ts", "/p/src/a/z.ts", "/p/src.ts",
                                          "/p/src/a.ts", "/p/a.ts"};
  for (size_t i = 0; i < paths.size(); ++i) index.add_file(paths[i], static_cast<uint32_t>(i));
  index.finish();
  std::vector<std::string> under;
  for (const auto& [path, id] : index.files_under("/p/src/")) under.emplace_back(path);
  // Component order: "a" sorts before "a.ts", "/p/srcx" and "/p/src.ts" are not under "/p/src".
  EXPECT_EQ(under, (std::vector<std::string>{"/p/src/a/z.ts", "/p/src/a.ts", "/p/src/b.ts"}));
  EXPECT_TRUE(index.files_under("/q").empty());
}

// The whole index in path order, plain paths and others mixed: the same
// order as path_compare gives.
TEST(ProjectIndex, FilesInPathCompareOrder) {
  const std::vector<std::string> paths = {
      "/p/a.b",   "/p/a/b",    "/p/a-b",   "/p/a",      "/p/ab",    "/p/a/b/c", "/p/A",     "/p/\xc3\xa9",
      "/p/z",     "/p//q/x",   "/p/./q/y", "/p/q/../r", "/p/q/..",  "rel/a",    "rel.b",    "/p/a/",
      "/p/a\x01", "/p/a\x7f", "/p/\xff",  "/pa",       "/p/q/w/", "/p/q",     "../up/a",  ""};
  ProjectIndex index;
  for (size_t i = 0; i < paths.size(); ++i) index.add_file(paths[i], static_cast<uint32_t>(i));
  // The same differences past a long shared beginning, at every offset
  // within eight bytes.
  for (std::string prefix = "/longer/shared/b"; prefix.size() < 26; prefix += 'x') {
    for (size_t i = 0; i < paths.size(); ++i) index.add_file(prefix + paths[i], static_cast<uint32_t>(i));
  }
  index.finish();
  std::vector<std::string> got;
  for (const auto& [path, id] : index.files_under("")) got.emplace_back(path);
  std::vector<std::string> want;
  for (const PathTable::Entry& e : index.file_ids.entries()) want.emplace_back(e.path);
  std::sort(want.begin(), want.end(), [](std::string_view a, std::string_view b) { return path_compare(a, b) < 0; });
  EXPECT_EQ(got, want);
}

// Files added in path order are taken as they come; out of order, twice,
// or after a finish() they are sorted anew. Each way, path_compare's order.
TEST(ProjectIndex, FilesInOrderAsAddedOrSorted) {
  auto in_order = [](const ProjectIndex& index) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const auto& [path, id] : index.files_under("")) out.emplace_back(path, id);
    return out;
  };
  using Files = std::vector<std::pair<std::string, uint32_t>>;
  {
    ProjectIndex index;
    for (const char* path : {"/p/a/b.ts", "/p/a.ts", "/p/b.ts"}) index.add_file(path, 1);
    index.add_file("/p//b.ts", 2);  // the same path again: one entry, the later id
    index.finish();
    EXPECT_EQ(in_order(index), (Files{{"/p/a/b.ts", 1}, {"/p/a.ts", 1}, {"/p/b.ts", 2}}));
    index.add_file("/p/a/a.ts", 3);  // after finish(), before the others
    index.add_file("/p/c.ts", 4);
    index.finish();
    EXPECT_EQ(in_order(index), (Files{{"/p/a/a.ts", 3}, {"/p/a/b.ts", 1}, {"/p/a.ts", 1}, {"/p/b.ts", 2}, {"/p/c.ts", 4}}));
  }
  {
    // In order by path_compare, not by bytes ('-' sorts before '/').
    ProjectIndex index;
    index.add_file("/p/a/x.ts", 0);
    index.add_file("/p/a-b.ts", 1);
    index.finish();
    EXPECT_EQ(in_order(index), (Files{{"/p/a/x.ts", 0}, {"/p/a-b.ts", 1}}));
    EXPECT_EQ(index.files_under("/p/a").size(), 1u);
  }
}

TEST(ProjectIndex, AliasesInScopeInAliasOrder) {
  ProjectIndex index;
  index.aliases = {
      {"/p/src", "@/", {}, true}, {"/p", "@/", {}, true},  {"/p", "@", {}, false}, {"/p", "", {}, true},
      {"/p", "@/x", {}, false},   {"/p", "@/", {}, true},  {"/q", "@/", {}, true},
  };
  sort_aliases(&index.aliases);
  index.finish();
  auto in_scope = [&](std::string_view spec, std::string_view importer) {
    std::vector<uint32_t> out;
    index.aliases_in_scope(spec, importer, &out);
    std::vector<std::string> got;
    for (uint32_t i : out) got.push_back(index.aliases[i].dir.native() + " " + index.aliases[i].key);
    return got;
  };
  using Got = std::vector<std::string>;
  EXPECT_EQ(in_scope("@/x", "/p/src/a.ts"), (Got{"/p/src @/", "/p @/x", "/p @/", "/p @/", "/p "}));
  EXPECT_EQ(in_scope("@/x", "/p/lib/a.ts"), (Got{"/p @/x", "/p @/", "/p @/", "/p "}));
  EXPECT_EQ(in_scope("@", "/p/a.ts"), (Got{"/p @", "/p "}));
  EXPECT_EQ(in_scope("@/", "/p/a.ts"), (Got{"/p "}));  // a prefix key needs more text after it
  EXPECT_EQ(in_scope("@/x", "/px/a.ts"), Got{});      // /px is not under /p
  EXPECT_EQ(in_scope("@/x", "/q/a.ts"), Got{"/q @/"});
  EXPECT_EQ(in_scope("", "/p/a.ts"), Got{});
}

// The lookup from the importer's directories gives what the rule says:
// every alias in alias order whose dir is a leading part of the importer,
// component by component, and whose key matches. Directories are written
// in every form that compares equal, and at every depth.
TEST(ProjectIndex, AliasesInScopeFollowTheRule) {
  const std::vector<std::string> dirs = {"/",       "/p",     "/p/",   "/p//q", "/p/./q", "/p/q",  "/p/q/r",
                                         "/p/q/..", "/p/qr",  "",      ".",     "rel",    "rel/a", "/P"};
  const std::vector<std::string> keys = {"", "@", "@/", "@/x", "#a/b", "~"};
  ProjectIndex index;
  for (size_t d = 0; d < dirs.size(); ++d) {
    for (size_t k = 0; k < keys.size(); ++k) {
      // A spread of exact and prefix rules, some keys twice in one directory.
      if ((d + k) % 3 != 0) index.aliases.push_back({dirs[d], keys[k], {}, true});
      if ((d * k) % 4 == 1) index.aliases.push_back({dirs[d], keys[k], {}, false});
      if ((d + 2 * k) % 7 == 0) index.aliases.push_back({dirs[d], keys[k], {}, true});
    }
  }
  sort_aliases(&index.aliases);
  index.finish();
  const std::vector<std::string> importers = {"/p/q/r/a.ts", "/p/q/a.ts", "/p//q/./a.ts", "/p/a.ts", "/p/qr/a.ts",
                                              "/p/q/../x.ts", "/a.ts",    "rel/a/b.ts",   "./rel/x.ts", "x.ts",
                                              "/p/q/r",       "/P/q.ts",  "",             "/"};
  const std::vector<std::string> specs = {"", "@", "@/", "@/x", "@/x/y", "#a/b", "#a/bc", "~", "~/", "other"};
  for (const std::string& importer : importers) {
    for (const std::string& spec : specs) {
      std::vector<uint32_t> want;
      for (size_t i = 0; i < index.aliases.size(); ++i) {
        const PathAlias& a = index.aliases[i];
        const bool matches = a.prefix ? spec.size() > a.key.size() && spec.starts_with(a.key) : spec == a.key;
        if (matches && path_starts_with(std::string_view(importer), std::string_view(a.dir.native()))) want.push_back(static_cast<uint32_t>(i));
      }
      std::vector<uint32_t> got;
      index.aliases_in_scope(spec, importer, &got);
      EXPECT_EQ(got, want) << "importer '" << importer << "', specifier '" << spec << "'";
    }
  }
}

// Only the links discovery recorded are looked through, and only a path
// that one of them leads is taken to its real path.
TEST(ProjectIndex, LookupsThroughRecordedLinks) {
  LinkedTree t({"real/a.ts", "real/sub/b.ts", "other/c.ts"},
               {{"real", "lnk"}, {"real/a.ts", "flink.ts"}, {"../../other", "real/sub/deeper"}, {"nowhere", "dead"}});
  t.tree.link("real", "unrecorded");
  const ProjectIndex& index = t.index;
  t.index.finish();
  EXPECT_TRUE(index.has_links());
  EXPECT_FALSE(ProjectIndex().has_links());
  const std::string root = t.tree.root().native();

  // A path that is a link to a file names that file; probes reach it.
  EXPECT_EQ(index.file_id(root + "/flink.ts"), 0u);
  EXPECT_TRUE(index.is_known(root + "/flink"));
  EXPECT_EQ(index.file_id(root + "/lnk"), std::nullopt);        // a directory
  EXPECT_EQ(index.file_id(root + "/lnk/a.ts"), std::nullopt);   // not the file's own path
  EXPECT_EQ(index.file_id(root + "/unrecorded"), std::nullopt);

  struct Case {
    const char* path;
    std::optional<std::string> real;  // below the tree's root
    bool whole = false;
  };
  const Case cases[] = {
      {"/lnk/a.ts", "real/a.ts"},
      {"/lnk/sub/b", "real/sub/b"},         // the rest need not exist
      {"/lnk", "real", true},
      {"//lnk/./a.ts", "real/a.ts"},         // not canonical: leading parts compare as paths
      {"/lnk/sub/deeper/c.ts", "real/sub/deeper/c.ts"},  // the deepest recorded link only
      {"/real/sub/deeper/c.ts", "other/c.ts"},
      {"/flink.ts", "real/a.ts", true},
      {"/real/a.ts", std::nullopt},          // no link on it
      {"/unrecorded/a.ts", std::nullopt},    // a link discovery did not meet
      {"/dead/a.ts", std::nullopt},          // leading nowhere
      {"/lnkx/a.ts", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string out;
    bool whole = !c.whole;
    const bool found = index.real_path_through_link(root + c.path, &out, &whole);
    ASSERT_EQ(found, c.real.has_value()) << c.path;
    if (!found) continue;
    EXPECT_EQ(out, root + "/" + *c.real) << c.path;
    EXPECT_EQ(whole, c.whole) << c.path;
  }

  // Hop after hop, until a lookup finds the file.
  auto file_at = [&](std::string_view real, bool) { return index.file_id(real); };
  EXPECT_EQ(index.find_through_links(root + "/lnk/sub/deeper/c.ts", file_at), 2u);
  EXPECT_EQ(index.find_through_links(root + "/lnk/sub/deeper/none.ts", file_at), std::nullopt);
  EXPECT_EQ(index.find_through_links(root + "/real/a.ts", file_at), std::nullopt);
}

TEST(ProjectIndexDeathTest, ReadBeforeFinish) {
  ProjectIndex index;
  index.add_file("/p/a.ts", 0);
  EXPECT_EXIT(index.files_under("/p"), testing::ExitedWithCode(101), "before finish");
}

}  // namespace
}  // namespace vrn
