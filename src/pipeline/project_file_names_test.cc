#include "pipeline/project_file_names.h"

#include <gtest/gtest.h>

#include "finder/test_tree.h"

namespace vrn {
namespace {

std::vector<std::string> shown(const std::vector<NamedProjectFile>& named) {
  std::vector<std::string> out;
  for (const NamedProjectFile& n : named) out.push_back(n.shown.path + (n.shown.refused ? " (parse)" : " (read)"));
  return out;
}

TEST(NameProjectFiles, TwoRootsKeepTheirOwnFilesOfOneName) {
  TestTree tree;
  const fs::path a = tree.write("a/tsconfig.json", "{");
  const fs::path b = tree.write("b/tsconfig.json", "[");
  std::vector<NamedProjectFile> named =
      name_project_files({{a.native(), "a's reason", true}, {b.native(), "b's reason", true}},
                         {tree.path("a"), tree.path("b")}, {});
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(shown(named), (std::vector<std::string>{"tsconfig.json (parse)", "tsconfig.json (parse)"}));
  EXPECT_EQ(named[0].read_path, a.native());
  EXPECT_EQ(named[0].shown.reason, "a's reason");
  EXPECT_EQ(named[1].shown.reason, "b's reason");
}

TEST(NameProjectFiles, OneFileUnderTwoPathsIsNamedOnce) {
  TestTree tree;
  const fs::path real = tree.write("p/package.json", "{");
  const fs::path alias = tree.link("p", "q");
  std::vector<NamedProjectFile> named = name_project_files(
      {{real.native(), "first", true}, {(alias / "package.json").native(), "second", true}}, {tree.root()}, {});
  EXPECT_EQ(shown(named), std::vector<std::string>{"p/package.json (parse)"});
  EXPECT_EQ(named[0].shown.reason, "first");
}

TEST(NameProjectFiles, BehindAFollowedLinkByTheLinksPath) {
  TestTree tree;
  tree.write("outside/pkg/package.json", "{");
  tree.write("outside/pkg/deep/tsconfig.json", "{");
  tree.write("outside/package.json", "{");
  tree.write("far/inner/.gitignore", "");
  tree.link("../../outside/pkg", "root/src/ext");
  // A link found behind another link: recorded by its directory's real path.
  tree.link("../../far", "outside/pkg/far");
  const std::vector<std::string> links = {tree.path("root/src/ext").native(), tree.path("outside/pkg/far").native()};
  std::vector<NamedProjectFile> named =
      name_project_files({{tree.path("far/inner/.gitignore").native(), "EIO", false},
                          {tree.path("outside/package.json").native(), "above the link", true},
                          {tree.path("outside/pkg/deep/tsconfig.json").native(), "x", true},
                          {tree.path("outside/pkg/package.json").native(), "x", true}},
                         {tree.path("root")}, links);
  EXPECT_EQ(shown(named), (std::vector<std::string>{
                              "src/ext/far/inner/.gitignore (read)",
                              // Nothing leads to it from the root: the whole path.
                              tree.path("outside/package.json").native() + " (parse)",
                              "src/ext/deep/tsconfig.json (parse)",
                              "src/ext/package.json (parse)",
                          }));
  // Without the links (not followed), every one of them is outside.
  named = name_project_files({{tree.path("outside/pkg/package.json").native(), "x", true}}, {tree.path("root")}, {});
  EXPECT_EQ(named[0].shown.path, tree.path("outside/pkg/package.json").native());
}

TEST(NameProjectFiles, FilesThatCannotBeLookedAtStayApart) {
  // Gone since they were read: nothing tells them apart but their paths.
  std::vector<NamedProjectFile> named = name_project_files(
      {{"/nonexistent/r/a.json", "x", false}, {"/nonexistent/r/b.json", "y", false}}, {fs::path("/nonexistent/r")}, {});
  EXPECT_EQ(shown(named), (std::vector<std::string>{"a.json (read)", "b.json (read)"}));
}

}  // namespace
}  // namespace vrn
