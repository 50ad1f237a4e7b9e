#include "graph/project_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

TEST(ProjectIndex, MatchingAliasesInIndexOrder) {
  ProjectIndex index;
  index.aliases = {
      {"/p", "@/", {}, true},  {"/p", "@", {}, false}, {"/p", "", {}, true},
      {"/p", "@/x", {}, false}, {"/p", "@/", {}, true},
  };
  index.finish();
  auto matches = [&](std::string_view spec) {
    std::vector<uint32_t> out;
    index.matching_aliases(spec, &out);
    return out;
  };
  EXPECT_EQ(matches("@/x"), (std::vector<uint32_t>{0, 2, 3, 4}));
  EXPECT_EQ(matches("@"), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(matches("@/"), (std::vector<uint32_t>{2}));  // a prefix key needs more text after it
  EXPECT_EQ(matches(""), (std::vector<uint32_t>{}));
}

TEST(ProjectIndexDeathTest, ReadBeforeFinish) {
  ProjectIndex index;
  index.add_file("/p/a.ts", 0);
  EXPECT_EXIT(index.files_under("/p"), testing::ExitedWithCode(101), "before finish");
}

}  // namespace
}  // namespace vrn
