#include "graph/project_dirs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "finder/dir_listings.h"
#include "finder/discover.h"
#include "finder/test_tree.h"
#include "pipeline/graph_file.h"

namespace vrn {
namespace {

std::vector<GraphFile> files_at(std::initializer_list<std::string> real_paths) {
  std::vector<GraphFile> files;
  for (const std::string& p : real_paths) files.emplace_back().real_path = p;
  return files;
}

TEST(ProjectDirs, AncestorsUpToTheRootInPathOrder) {
  std::vector<GraphFile> files = files_at({"/p/src/a/x.ts", "/p/src/a/y.ts", "/p/src/b/y.ts", "/p/src-x/z.ts",
                                           "/q/z.ts"});  // the last is outside every root: every ancestor
  std::vector<std::string> got;
  for (const fs::path& d : project_dirs(files, {"/p", "/r", "/p"}).dirs) got.push_back(d.string());
  EXPECT_EQ(got, (std::vector<std::string>{"/", "/p", "/p/src", "/p/src/a", "/p/src/b", "/p/src-x", "/q", "/r"}));
}

// Names come from the walk's listings where it has them, else from a
// listing made now; a directory that cannot be listed may hold anything.
TEST(ProjectDirs, NamesFromListingsOrTheDisk) {
  TestTree tree;
  tree.write("src/a.ts");
  tree.write("src/package.json");
  tree.write("tsconfig.json");
  const std::string root = tree.root().native();
  DirListings listings;
  listings.add(root + "/src", std::string("a.ts\0listed.json\0", 17));
  std::vector<GraphFile> files = files_at({root + "/src/a.ts", "/nowhere/b.ts"});
  ProjectDirs dirs = project_dirs(files, {tree.root(), "/nowhere"}, &listings);
  auto at = [&](const std::string& dir) {
    auto it = std::find_if(dirs.dirs.begin(), dirs.dirs.end(), [&](const fs::path& d) { return d == dir; });
    return static_cast<size_t>(it - dirs.dirs.begin());
  };
  // The listing stands for the directory, not the disk.
  EXPECT_TRUE(dirs.may_hold(at(root + "/src"), "listed.json"));
  EXPECT_FALSE(dirs.may_hold(at(root + "/src"), "package.json"));
  EXPECT_TRUE(dirs.may_hold(at(root), "tsconfig.json"));
  EXPECT_TRUE(dirs.may_hold(at(root), "src"));
  EXPECT_FALSE(dirs.may_hold(at(root), "jsconfig.json"));
  EXPECT_FALSE(dirs.names[at("/nowhere")]);
  EXPECT_TRUE(dirs.may_hold(at("/nowhere"), "package.json"));
}

// With the discovery walk's listings, a name counts as held exactly when
// the directory has an entry by that name: ignored, hidden and linked
// entries included, with links followed or not.
TEST(ProjectDirs, WalkListingsAnswerAsTheDiskWould) {
  TestTree tree;
  ScopedGitHome home(tree.dir("home"));
  tree.write("p/.git/HEAD");
  tree.write("p/.gitignore", "tsconfig.json\nignored/\n");
  tree.write("p/src/a.ts");
  tree.write("p/src/tsconfig.json");
  tree.write("p/ignored/package.json");
  tree.write("p/.hidden/jsconfig.json");
  tree.write("p/pkg.json");
  tree.link("../pkg.json", "p/src/package.json");
  tree.write("p/src/deep/b.ts");
  tree.write("outside/c.ts");
  tree.write("outside/vite.config.ts");
  tree.link("../outside", "p/linked");
  tree.link("src", "p/same");
  const fs::path root = tree.path("p");
  const std::vector<std::string> names = {"package.json", "tsconfig.json", "jsconfig.json", "vite.config.ts",
                                          "a.ts", "deep", "ignored", ".hidden", "linked", "missing.json"};
  for (bool follow : {false, true}) {
    FindOptions options;
    options.roots = {root};
    options.formats = {"typescript"};
    options.follow_symlinks = follow;
    WalkRecord walked;
    std::vector<GraphFile> files;
    for (SourceFile& f : discover(options, &walked)) files.emplace_back().real_path = f.read_path();
    ASSERT_EQ(files.size(), follow ? 4u : 2u);  // through "linked": outside/c.ts and outside/vite.config.ts
    ProjectDirs dirs = project_dirs(files, {root}, &walked.listings);
    // p, src, deep; and following links, outside and every directory above it.
    ASSERT_EQ(dirs.dirs.size(), follow ? 3u + std::distance(tree.root().begin(), tree.root().end()) + 1 : 3u);
    for (size_t d = 0; d < dirs.dirs.size(); ++d) {
      ASSERT_TRUE(dirs.names[d]) << dirs.dirs[d];
      for (const std::string& name : names) {
        EXPECT_EQ(dirs.may_hold(d, name), fs::exists(fs::symlink_status(dirs.dirs[d] / name)))
            << dirs.dirs[d] << " " << name << (follow ? " following links" : "");
      }
    }
  }
}

}  // namespace
}  // namespace vrn
