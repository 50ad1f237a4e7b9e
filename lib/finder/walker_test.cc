#include "finder/walker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "finder/test_tree.h"
#include "finder/worker_pool.h"
#include "support/file.h"
#include "support/path.h"

namespace vrn {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Makes the files; a path ending in "/" is an empty directory.
void make(const TestTree& tree, const Files& files) {
  for (const auto& [path, content] : files) {
    if (!path.empty() && path.back() == '/') {
      tree.dir(path);
    } else {
      tree.write(path, content);
    }
  }
}

std::string rel(const TestTree& tree, const fs::path& p) { return p.lexically_relative(tree.root()).generic_string(); }

// The regular files a walk visits, relative to the tree, sorted; ignore
// files and the inside of .git are left out of the answer.
std::vector<std::string> walked_files(const TestTree& tree, const fs::path& from, const WalkOptions& options) {
  std::vector<std::string> out;
  walk(from, options, [&](const WalkEntry& e) {
    if (!e.is_file) return;
    std::string r = rel(tree, e.path);
    std::string name = e.path.filename().native();
    if (name == ".gitignore" || name == ".ignore" || name == ".git" || r.rfind(".git/", 0) == 0 ||
        r.find("/.git/") != std::string::npos) {
      return;
    }
    out.push_back(r);
  });
  std::sort(out.begin(), out.end());
  return out;
}

class WalkerTest : public ::testing::Test {
 protected:
  TestTree home_;
  ScopedGitHome env_{home_.root()};
};

TEST_F(WalkerTest, IgnoreFileSemantics) {
  struct Case {
    const char* name;
    Files files;
    std::vector<std::string> expected;
    bool git_ignore = true;
    const char* walk_from = "";
  } cases[] = {
      {"negation", {{".git/", ""}, {".gitignore", "*.log\n!keep.log\n"}, {"a.log", ""}, {"keep.log", ""}, {"b.js", ""}},
       {"b.js", "keep.log"}},
      {"dir-only", {{".git/", ""}, {".gitignore", "build/\n"}, {"build/x.js", ""}, {"sub/build", ""}}, {"sub/build"}},
      {"dir and file", {{".git/", ""}, {".gitignore", "build\n"}, {"build/x.js", ""}, {"sub/build", ""}, {"a.js", ""}},
       {"a.js"}},
      {"leading slash anchors", {{".git/", ""}, {".gitignore", "/top.js\n"}, {"top.js", ""}, {"sub/top.js", ""}},
       {"sub/top.js"}},
      {"inner slash anchors", {{".git/", ""}, {".gitignore", "sub/a.js\n"}, {"sub/a.js", ""}, {"x/sub/a.js", ""}},
       {"x/sub/a.js"}},
      {"no slash matches at any depth", {{".git/", ""}, {".gitignore", "top.js\n"}, {"top.js", ""}, {"sub/top.js", ""}},
       {}},
      {"double star",
       {{".git/", ""}, {".gitignore", "**/gen/**\na/**/z.js\n"}, {"a/gen/x.js", ""}, {"gen/y.js", ""}, {"a/z.js", ""},
        {"a/b/z.js", ""}, {"a/keep.js", ""}},
       {"a/keep.js"}},
      {"star stays in its segment", {{".git/", ""}, {".gitignore", "src/*.js\n"}, {"src/a.js", ""}, {"src/deep/b.js", ""}},
       {"src/deep/b.js"}},
      {"deeper file overrides",
       {{".git/", ""}, {".gitignore", "*.js\n"}, {"sub/.gitignore", "!keep.js\n"}, {"keep.js", ""}, {"sub/keep.js", ""},
        {"sub/other.js", ""}},
       {"sub/keep.js"}},
      {".ignore over .gitignore",
       {{".git/", ""}, {".gitignore", "*.js\n"}, {".ignore", "!b.js\nc.js\n"}, {"sub/.gitignore", "!c.js\n"},
        {"a.js", ""}, {"b.js", ""}, {"sub/c.js", ""}, {"sub/d.txt", ""}},
       {"b.js", "sub/d.txt"}},
      {"no-gitignore keeps .ignore",
       {{".git/", ""}, {".gitignore", "*.js\n"}, {".ignore", "*.txt\n"}, {"a.js", ""}, {"b.txt", ""}},
       {"a.js"},
       false},
      {"outside a repository", {{".gitignore", "*.js\n"}, {".ignore", "*.txt\n"}, {"a.js", ""}, {"b.txt", ""}}, {"a.js"}},
      {"info/exclude",
       {{".git/info/exclude", "*.tmp\n"}, {".gitignore", "!keep.tmp\n"}, {"a.tmp", ""}, {"keep.tmp", ""}, {"b.js", ""}},
       {"b.js", "keep.tmp"}},
      {"escapes and blanks",
       {{".git/", ""},
        {".gitignore", "\\#hash.js\n\\!bang.js\nsp.js\\ \ntrail.js   \n# comment.js\n\n"},
        {"#hash.js", ""}, {"!bang.js", ""}, {"sp.js ", ""}, {"trail.js", ""}, {"# comment.js", ""}},
       {"# comment.js"}},
      {"crlf lines", {{".git/", ""}, {".gitignore", "a.js\r\nb.js\r\n"}, {"a.js", ""}, {"b.js", ""}, {"c.js", ""}},
       {"c.js"}},
      {"parents' ignore files",
       {{".git/", ""}, {".gitignore", "sub/x.js\n*.tmp\n"}, {"sub/x.js", ""}, {"sub/y.tmp", ""}, {"sub/z.js", ""}},
       {"sub/z.js"},
       true,
       "sub"},
      {"nested repository stops outer rules",
       {{".git/", ""}, {".gitignore", "*.js\n"}, {"inner/.git/", ""}, {"inner/a.js", ""}, {"b.js", ""}},
       {"inner/a.js"}},
      {"ignored directory is never re-included",
       {{".git/", ""}, {".gitignore", "build/\n!build/keep.js\n"}, {"build/.gitignore", "!keep.js\n"},
        {"build/keep.js", ""}},
       {}},
      {"git file of a linked work tree",
       {{".git", "gitdir: gitdata\n"}, {"gitdata/info/exclude", "*.tmp\n"}, {"a.tmp", ""}, {"b.js", ""}},
       {"b.js", "gitdata/info/exclude"}},
  };
  for (const Case& c : cases) {
    TestTree tree;
    make(tree, c.files);
    WalkOptions options;
    options.git_ignore = c.git_ignore;
    EXPECT_EQ(walked_files(tree, tree.path(c.walk_from), options), c.expected) << c.name;
  }
}

TEST_F(WalkerTest, GlobalExcludesFile) {
  struct Case {
    const char* name;
    Files home;
    Files files;
    std::vector<std::string> expected;
  } cases[] = {
      {"xdg default", {{".config/git/ignore", "*.glob\n"}},
       {{".git/", ""}, {"a.glob", ""}, {"b.js", ""}}, {"b.js"}},
      {"only inside a repository", {{".config/git/ignore", "*.glob\n"}}, {{"a.glob", ""}, {"b.js", ""}},
       {"a.glob", "b.js"}},
      {"core.excludesFile with ~",
       {{".gitconfig", "[user]\n  name = x\n[core]\n\texcludesFile = ~/custom-ignore ; comment\n"},
        {"custom-ignore", "*.cust\n"}, {".config/git/ignore", "*.glob\n"}},
       {{".git/", ""}, {"a.cust", ""}, {"a.glob", ""}},
       {"a.glob"}},
      {"repository rules win", {{".config/git/ignore", "*.glob\n"}},
       {{".git/", ""}, {".gitignore", "!keep.glob\n"}, {"a.glob", ""}, {"keep.glob", ""}}, {"keep.glob"}},
  };
  for (const Case& c : cases) {
    TestTree home;
    make(home, c.home);
    ScopedGitHome env(home.root());
    TestTree tree;
    make(tree, c.files);
    EXPECT_EQ(walked_files(tree, tree.root(), {}), c.expected) << c.name;
  }
}

TEST_F(WalkerTest, HiddenEntriesAndFilter) {
  TestTree tree;
  make(tree, {{".hidden.js", ""}, {".dir/x.js", ""}, {"node_modules/m.js", ""}, {"src/a.js", ""}});
  WalkOptions options;
  EXPECT_EQ(walked_files(tree, tree.root(), options),
            (std::vector<std::string>{".dir/x.js", ".hidden.js", "node_modules/m.js", "src/a.js"}));
  options.hidden = false;
  EXPECT_EQ(walked_files(tree, tree.root(), options), (std::vector<std::string>{"node_modules/m.js", "src/a.js"}));
  std::vector<std::string> asked;
  options.filter = [&](const WalkEntry& e) {
    asked.push_back(rel(tree, e.path));
    return !(e.is_dir && e.path.filename() == "node_modules");
  };
  EXPECT_EQ(walked_files(tree, tree.root(), options), (std::vector<std::string>{"src/a.js"}));
  std::sort(asked.begin(), asked.end());
  // The root is never asked about; a pruned directory's entries never are.
  EXPECT_EQ(asked, (std::vector<std::string>{"node_modules", "src", "src/a.js"}));
}

TEST_F(WalkerTest, SymbolicLinks) {
  TestTree tree;
  make(tree, {{"real/a.js", ""}, {"real/sub/b.js", ""}});
  tree.link("real", "linked");
  tree.link("real/a.js", "file-link.js");
  tree.link("..", "real/sub/up");  // a loop back to the tree's root
  tree.link("missing", "dangling.js");

  std::vector<std::pair<std::string, std::string>> seen;  // (path, kind)
  auto run = [&](bool follow) {
    seen.clear();
    WalkOptions options;
    options.follow_symlinks = follow;
    walk(tree.root(), options, [&](const WalkEntry& e) {
      if (e.depth == 0) return;
      std::string kind = e.is_dir ? "dir" : e.is_file ? "file" : "other";
      if (e.is_symlink) kind += "+link";
      seen.emplace_back(rel(tree, e.path), kind);
    });
    std::sort(seen.begin(), seen.end());
  };
  run(false);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"dangling.js", "other+link"},
                      {"file-link.js", "other+link"},
                      {"linked", "other+link"},
                      {"real", "dir"},
                      {"real/a.js", "file"},
                      {"real/sub", "dir"},
                      {"real/sub/b.js", "file"},
                      {"real/sub/up", "other+link"},
                  }));
  // Following: "linked" and the loop through "up" lead to directories the
  // walk reaches without a link, so they are not entered again.
  run(true);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"dangling.js", "other+link"},
                      {"file-link.js", "file+link"},
                      {"linked", "dir+link"},
                      {"real", "dir"},
                      {"real/a.js", "file"},
                      {"real/sub", "dir"},
                      {"real/sub/b.js", "file"},
                      {"real/sub/up", "dir+link"},
                  }));
}

// Links that fan out without a loop (each level has two links to the next)
// would make the walk exponential: each directory is walked once, under the
// first of its paths in path order, whatever the number of threads.
TEST_F(WalkerTest, LinksFanningOutAreWalkedOnce) {
  constexpr int kLevels = 16;
  auto level = [](int i) { return std::string("l").append(std::to_string(i)); };
  TestTree outside;
  for (int i = 0; i < kLevels; ++i) {
    outside.write(level(i) + "/f" + std::to_string(i) + ".js");
    if (i + 1 < kLevels) {
      for (const char* name : {"/a", "/b"}) outside.link(outside.path(level(i + 1)).native(), level(i) + name);
    }
  }
  TestTree tree;
  tree.write("own.js");
  tree.link(outside.path("l0").native(), "x");
  tree.link(outside.path("l0").native(), "w");  // the same directory, earlier in path order
  std::string deepest = "w";
  for (int i = 1; i < kLevels; ++i) deepest += "/a";
  deepest += "/f" + std::to_string(kLevels - 1) + ".js";
  for (size_t threads : {1u, 8u}) {
    std::mutex mu;
    std::vector<std::string> files;
    WalkOptions options;
    options.follow_symlinks = true;
    walk_parallel(tree.root(), options, threads, [&] {
      return WalkVisitor([&](const WalkItem& item) {
        std::lock_guard<std::mutex> lock(mu);
        if (item.is_file) files.push_back(rel(tree, fs::path(item.path)));
        return WalkAction::Continue;
      });
    });
    ASSERT_EQ(files.size(), static_cast<size_t>(kLevels) + 1) << threads;
    EXPECT_TRUE(std::count(files.begin(), files.end(), deepest)) << threads;
    EXPECT_TRUE(std::count(files.begin(), files.end(), "w/f0.js")) << threads;
  }
}

// Creates `levels` nested directories named `name` below `dir` one at a time
// (the whole path is too long for a single call) and a file at the bottom;
// returns the file's path. remove_deep takes them down the same way.
std::string make_deep(const fs::path& dir, const std::string& name, int levels, const std::string& file) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = dir.native();
  for (int i = 0; i < levels; ++i) {
    EXPECT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    path += "/" + name;
  }
  int f = ::openat(fd, file.c_str(), O_WRONLY | O_CREAT, 0644);
  EXPECT_EQ(::write(f, "x = 1\n", 6), 6);
  ::close(f);
  ::close(fd);
  return path + "/" + file;
}

void remove_deep(const fs::path& dir, const std::string& name, int levels, const std::string& file) {
  std::vector<int> fds{::open(dir.c_str(), O_RDONLY | O_DIRECTORY)};
  for (int i = 0; i < levels; ++i) fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
  ::unlinkat(fds.back(), file.c_str(), 0);
  for (int i = levels; i > 0; --i) {
    ::close(fds[i]);
    ::unlinkat(fds[i - 1], name.c_str(), AT_REMOVEDIR);
  }
  ::close(fds[0]);
}

// A file whose path is longer than the system takes in one call is walked
// and read like any other.
TEST_F(WalkerTest, PathsLongerThanPathMax) {
  TestTree tree;
  const std::string name(200, 'd');
  const std::string file = make_deep(tree.root(), name, 25, "deep.js");
  ASSERT_GT(file.size(), static_cast<size_t>(PATH_MAX));
  tree.write("top.js");
  std::vector<std::string> seen;
  walk(tree.root(), {}, [&](const WalkEntry& e) {
    if (e.is_file) seen.push_back(e.path.native());
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{file, tree.path("top.js").native()}));
  std::string text;
  EXPECT_TRUE(read_file(file, &text).ok());
  EXPECT_EQ(text, "x = 1\n");
  remove_deep(tree.root(), name, 25, "deep.js");
}

// An ignore file larger than any limit is still read and honoured.
TEST_F(WalkerTest, LargeIgnoreFileIsRead) {
  TestTree tree;
  std::string rules;
  while (rules.size() <= 17u << 20) rules += "# a comment line that only makes the file larger\n";
  rules += "secret.js\n";
  make(tree, {{".git/", ""}, {".gitignore", rules}, {"secret.js", ""}, {"kept.js", ""}});
  EXPECT_EQ(walked_files(tree, tree.root(), {}), std::vector<std::string>{"kept.js"});
}

TEST_F(WalkerTest, FifosNeverBlock) {
  TestTree tree;
  make(tree, {{".git/", ""}, {"a.js", ""}});
  tree.fifo("pipe.js");
  tree.fifo(".gitignore");  // an ignore file that is a FIFO is passed over
  tree.fifo(".ignore");
  std::vector<std::pair<std::string, bool>> seen;
  walk(tree.root(), {}, [&](const WalkEntry& e) {
    if (e.depth > 0 && e.path.filename() != ".git") seen.emplace_back(rel(tree, e.path), e.is_file);
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                      {".gitignore", false}, {".ignore", false}, {"a.js", true}, {"pipe.js", false}}));
}

using Reports = std::vector<std::pair<std::string, int>>;

// The directories a walk on `threads` threads names as unreadable, relative
// to the tree and sorted, and the files it visits.
std::pair<Reports, std::vector<std::string>> walk_reporting(const TestTree& tree, const fs::path& from,
                                                            size_t threads) {
  std::mutex mu;
  Reports reports;
  std::vector<std::string> files;
  WalkOptions options;
  options.on_unreadable = [&](size_t, std::string_view dir, int error) {
    std::lock_guard<std::mutex> lock(mu);
    reports.emplace_back(rel(tree, fs::path(dir)), error);
  };
  walk_parallel(from, options, threads, [&] {
    return WalkVisitor([&](const WalkItem& item) {
      std::lock_guard<std::mutex> lock(mu);
      if (item.is_file) files.push_back(rel(tree, fs::path(item.path)));
      return WalkAction::Continue;
    });
  });
  std::sort(reports.begin(), reports.end());
  std::sort(files.begin(), files.end());
  return {reports, files};
}

// A directory that cannot be opened is named with its error, the root
// included, and the walk goes on around it.
TEST_F(WalkerTest, UnreadableDirectoriesAreReported) {
  TestTree tree;
  make(tree, {{"closed/x.js", ""}, {"open/y.js", ""}, {"open/deep/closed/z.js", ""}});
  fs::permissions(tree.path("closed"), fs::perms::none);
  fs::permissions(tree.path("open/deep/closed"), fs::perms::none);
  {
    ScopedUnprivileged unprivileged(tree);
    ASSERT_TRUE(unprivileged.ok());
    for (size_t threads : {1u, 4u}) {
      EXPECT_EQ(walk_reporting(tree, tree.root(), threads),
                std::make_pair(Reports{{"closed", EACCES}, {"open/deep/closed", EACCES}},
                               std::vector<std::string>{"open/y.js"}))
          << threads;
    }
    EXPECT_EQ(walk_reporting(tree, tree.path("closed"), 1),
              std::make_pair(Reports{{"closed", EACCES}}, std::vector<std::string>{}));
  }
  fs::permissions(tree.path("closed"), fs::perms::owner_all);
  fs::permissions(tree.path("open/deep/closed"), fs::perms::owner_all);
}

// An ignore file that the walk would honour and cannot read is named with
// its error; one it would not honour (a .gitignore outside a repository)
// is not even read. git's global files count only where a repository is.
TEST_F(WalkerTest, UnreadableIgnoreFilesAreReported) {
  TestTree home;
  make(home, {{".gitconfig", "[core]\n\texcludesFile = ~/global-ignore\n"}, {"global-ignore", "*.tmp\n"}});
  ScopedGitHome env(home.root());
  fs::permissions(home.path("global-ignore"), fs::perms::none);
  // Searchable by the user the walk runs as, so the file is known to be there.
  fs::permissions(home.root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  TestTree tree;
  make(tree, {{"repo/.git/", ""},
              {"repo/.gitignore", "x.js\n"},
              {"repo/sub/.ignore", "y.js\n"},
              {"repo/sub/x.js", ""},
              {"repo/sub/y.js", ""},
              {"plain/.gitignore", "z.js\n"},
              {"plain/z.js", ""}});
  for (const char* locked : {"repo/.gitignore", "repo/sub/.ignore", "plain/.gitignore"}) {
    fs::permissions(tree.path(locked), fs::perms::none);
  }
  std::mutex mu;
  Reports reports;
  WalkOptions options;
  options.on_unreadable_file = [&](size_t, std::string_view path, int error) {
    std::lock_guard<std::mutex> lock(mu);
    reports.emplace_back(path_starts_with(fs::path(path), tree.root()) ? rel(tree, fs::path(path)) : std::string(path),
                         error);
  };
  ScopedUnprivileged unprivileged(tree);
  ASSERT_TRUE(unprivileged.ok());
  const std::string global = home.path("global-ignore").native();
  struct Case {
    const char* from;
    Reports expected;
  } cases[] = {
      {"", {{"repo/.gitignore", EACCES}, {"repo/sub/.ignore", EACCES}, {global, EACCES}}},
      {"plain", {}},
  };
  for (const Case& c : cases) {
    for (size_t threads : {1u, 4u}) {
      reports.clear();
      walk_parallel(tree.path(c.from), options, threads, [] { return WalkVisitor([](const WalkItem&) {
                      return WalkAction::Continue;
                    }); });
      std::sort(reports.begin(), reports.end());
      Reports expected = c.expected;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(reports, expected) << c.from << " on " << threads;
    }
  }
}

// A directory that vanishes after its parent was listed, or turns into a
// file, goes unsaid: as a file deleted before it is read.
TEST_F(WalkerTest, VanishedDirectoriesAreNotReported) {
  TestTree tree;
  make(tree, {{"gone/x.js", ""}, {"swapped/y.js", ""}, {"kept/z.js", ""}});
  Reports reports;
  WalkOptions options;
  options.on_unreadable = [&](size_t, std::string_view dir, int error) {
    reports.emplace_back(std::string(dir), error);
  };
  walk_parallel(tree.root(), options, 1, [&] {
    return WalkVisitor([&](const WalkItem& item) {
      if (item.is_dir && item.name == "gone") fs::remove_all(tree.path("gone"));
      if (item.is_dir && item.name == "swapped") {
        fs::remove_all(tree.path("swapped"));
        tree.write("swapped");
      }
      return WalkAction::Continue;
    });
  });
  EXPECT_EQ(reports, Reports{});
}

TEST_F(WalkerTest, RootForms) {
  TestTree tree;
  make(tree, {{"src/a.js", ""}});
  // A file root is visited alone; a missing root yields nothing; trailing
  // separators are dropped from the walked paths.
  std::vector<std::string> paths;
  auto collect = [&](const fs::path& root) {
    paths.clear();
    walk(root, {}, [&](const WalkEntry& e) { paths.push_back(e.path.native()); });
    return paths;
  };
  std::string src = tree.path("src").native();
  EXPECT_EQ(collect(tree.path("src/a.js")), (std::vector<std::string>{src + "/a.js"}));
  EXPECT_EQ(collect(tree.path("nothing")), (std::vector<std::string>{}));
  EXPECT_EQ(collect(src + "//"), (std::vector<std::string>{src, src + "/a.js"}));
}

// The parallel walk sees exactly what the sequential walk sees.
TEST_F(WalkerTest, ParallelMatchesSequential) {
  TestTree tree;
  tree.dir(".git");
  tree.write(".gitignore", "*.log\nskip/\n");
  for (int d = 0; d < 20; ++d) {
    std::string dir = "d";
    dir += std::to_string(d);
    dir += "/e";
    dir += std::to_string(d % 3);
    if (d % 4 == 0) tree.write(dir + "/.gitignore", "*.tmp\n!keep.tmp\n");
    for (int f = 0; f < 30; ++f) tree.write(dir + "/f" + std::to_string(f) + (f % 5 == 0 ? ".tmp" : ".js"));
    tree.write(dir + "/keep.tmp");
    tree.write(dir + "/x.log");
    tree.write(dir + "/skip/y.js");
  }
  std::vector<std::string> sequential = walked_files(tree, tree.root(), {});
  for (size_t threads : {2u, 8u}) {
    std::mutex mu;
    std::vector<std::string> parallel;
    std::atomic<int> visitors{0};
    walk_parallel(tree.root(), {}, threads, [&] {
      ++visitors;
      return WalkVisitor([&](const WalkItem& item) {
        if (item.is_file && item.name != ".gitignore" && item.path.find("/.git/") == std::string_view::npos) {
          std::lock_guard<std::mutex> lock(mu);
          parallel.push_back(rel(tree, fs::path(item.path)));
        }
        return WalkAction::Continue;
      });
    });
    std::sort(parallel.begin(), parallel.end());
    EXPECT_EQ(parallel, sequential);
    EXPECT_EQ(visitors.load(), static_cast<int>(threads));
  }
  EXPECT_EQ(sequential.size(), 5u * 25 + 15u * 31);  // tmp files ignored in every fourth directory
}

TEST_F(WalkerTest, SkipAndQuit) {
  TestTree tree;
  make(tree, {{"a/x.js", ""}, {"b/y.js", ""}, {"c/z.js", ""}});
  std::atomic<int> files{0};
  walk_parallel(tree.root(), {}, 4, [&] {
    return WalkVisitor([&](const WalkItem& item) {
      if (item.is_dir && item.name == "b") return WalkAction::Skip;
      if (item.is_file) ++files;
      return WalkAction::Continue;
    });
  });
  EXPECT_EQ(files.load(), 2);
  int visits = 0;
  walk_parallel(tree.root(), {}, 1, [&] {
    return WalkVisitor([&](const WalkItem&) {
      ++visits;
      return WalkAction::Quit;
    });
  });
  EXPECT_EQ(visits, 1);
}

// A visitor that throws (memory exhausted, say) ends the walk on every
// thread, with a pool or without, and the exception reaches the caller:
// no thread waits on for directories the thrower held.
TEST_F(WalkerTest, ThrowingVisitorEndsTheWalk) {
  TestTree tree;
  for (int d = 0; d < 30; ++d) {
    std::string path = "d";
    path += std::to_string(d);
    path += "/e/f.js";
    tree.write(path);
  }
  auto pool = build_pool(8);
  for (WorkerPool* on : {static_cast<WorkerPool*>(nullptr), pool.get()}) {
    for (size_t threads : {1u, 2u, 8u}) {
      EXPECT_THROW(walk_parallel(tree.root(), {}, threads, [&] {
        return WalkVisitor([&](const WalkItem& item) {
          if (item.is_file) throw std::bad_alloc();
          return WalkAction::Continue;
        });
      }, on),
                   std::bad_alloc)
          << threads << (on ? " on the pool" : "");
    }
  }
}

}  // namespace
}  // namespace vrn
