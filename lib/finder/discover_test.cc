#include "finder/discover.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "finder/test_tree.h"

namespace vrn {
namespace {

const std::vector<std::string> kDefaultFormats = {"astro", "javascript", "jsx",    "python",
                                                  "svelte", "tsx",       "typescript", "vue"};

class DiscoverTest : public ::testing::Test {
 protected:
  FindOptions options(std::vector<fs::path> roots) const {
    FindOptions o;
    o.roots = std::move(roots);
    o.formats = kDefaultFormats;
    return o;
  }
  // "path:format" for each file, paths relative to the tree, in the order
  // discovery returned them.
  std::vector<std::string> found(const TestTree& tree, const FindOptions& o) const {
    std::vector<std::string> out;
    for (const SourceFile& f : discover(o)) {
      std::string line = fs::path(f.path).lexically_relative(tree.root()).generic_string() + ":" + f.format;
      if (f.read_path() != f.path) {
        line += " real=" + fs::path(f.read_path()).lexically_relative(tree.root()).generic_string();
      }
      out.push_back(line);
    }
    return out;
  }

  TestTree home_;
  ScopedGitHome env_{home_.root()};
};

using Strings = std::vector<std::string>;

TEST_F(DiscoverTest, DetectFormat) {
  struct Case {
    const char* name;
    const char* content;
    std::optional<std::string> expected;
    std::vector<std::string> formats = kDefaultFormats;
    FormatMap exts = {};
    FormatMap names = {};
  } cases[] = {
      {"a.js", "", "javascript"},
      {"a.mts", "", "typescript"},
      {"a.JS", "#!/usr/bin/env node\n", "javascript"},  // letter case counts: first-line test
      {"b.JS", "", std::nullopt},
      {"Makefile", "all:\n\techo\n", std::nullopt},
      {"cli", "#!/usr/bin/env node\n", "javascript"},
      {"tool", "#!/usr/bin/env python3\r\nprint()\n", "python"},
      {"tsn", "#!/usr/bin/env ts-node\n", "javascript"},  // "node" anywhere in the line
      {"run.sh", "#!/usr/bin/env node\n", std::nullopt},    // bash is not wanted: never read
      {"README.md", "#!/usr/bin/env node\n", std::nullopt},
      {".eslintrc", "#!node\n", "javascript"},              // a leading dot is no extension
      {"x.weird", "#!/usr/bin/python\n", "python"},
      {"bare", "#!", std::nullopt},
      {"empty", "", std::nullopt},
      {"no-newline", "#!/usr/bin/env node", "javascript"},
      {"latin1", "#!/usr/bin/env node \xE9\n", std::nullopt},
      {"latin1-later", "#!/usr/bin/env node\n\xE9\n", "javascript"},
      {"perl-script", "#!/usr/bin/perl\n", "perl", {}},
      {"ruby-script", "#!/usr/bin/ruby\n", std::nullopt},
      {"a.md", "", "markdown", {}},
      {"a.foo", "", "typescript", kDefaultFormats, {{"typescript", {"foo"}}}},
      {"b.foo", "", std::nullopt, kDefaultFormats, {{"cobol", {"foo"}}}},
      {"c.js", "", "typescript", kDefaultFormats, {{"typescript", {"js"}}}},
      {"d.js", "", "javascript", kDefaultFormats, {{"cobol", {"js"}}}},
      {"Dockerfile", "", "docker", {}, {}, {{"docker", {"Dockerfile"}}}},
  };
  TestTree tree;
  for (const Case& c : cases) {
    fs::path p = tree.write(c.name, c.content);
    EXPECT_EQ(detect_format(p, c.formats, c.exts, c.names), c.expected) << c.name;
  }
  // A long first line that is not "#!" is not read to its end.
  std::string big(1 << 20, 'x');
  EXPECT_EQ(detect_format(tree.write("big", big), {}, {}, {}), std::nullopt);
}

TEST_F(DiscoverTest, ShebangTable) {
  struct Case {
    const char* line;
    std::optional<std::string_view> expected;
  } cases[] = {
      {"#!/usr/bin/python3", "python"}, {"#!/usr/bin/env nodejs", "javascript"}, {"#!/usr/bin/env ruby", "ruby"},
      {"#!/bin/sh", "bash"},            {"#!/usr/bin/env bash", "bash"},        {"#!/usr/bin/perl -w", "perl"},
      {"#!/usr/bin/php", "php"},        {"#!/usr/bin/env deno", std::nullopt},  {"#!/usr/bin/python-node", "python"},
  };
  for (const Case& c : cases) EXPECT_EQ(shebang_format(c.line), c.expected) << c.line;
}

TEST_F(DiscoverTest, MaxSizeBoundary) {
  TestTree tree;
  tree.write("a.js", std::string(100, 'a'));
  tree.write("b.js", std::string(101, 'b'));
  FindOptions o = options({tree.root()});
  o.max_size = 100;
  EXPECT_EQ(found(tree, o), (Strings{"a.js:javascript"}));
  o.max_size = std::nullopt;
  EXPECT_EQ(found(tree, o), (Strings{"a.js:javascript", "b.js:javascript"}));
}

TEST_F(DiscoverTest, IgnoreGlobsMatchTheWholeWalkedPath) {
  TestTree tree;
  const char* node = "#!/usr/bin/env node\n";
  tree.write("bin/dist", node);
  tree.write("lib/dist", node);
  tree.write("dist/a.js");
  tree.write("x/dist/b.js");
  tree.write("src/c.js");
  struct Case {
    std::vector<std::string> ignore;
    Strings expected;
  } cases[] = {
      {{"dist"}, {"dist/a.js:javascript", "src/c.js:javascript", "x/dist/b.js:javascript"}},
      {{"dist/**"}, {"bin/dist:javascript", "lib/dist:javascript", "src/c.js:javascript"}},
      {{"/dist/**"}, {"bin/dist:javascript", "lib/dist:javascript", "src/c.js:javascript"}},
      {{"*.js", "[oops"}, {"bin/dist:javascript", "lib/dist:javascript"}},  // a broken glob is passed over
      {{"{src,x}/**"}, {"bin/dist:javascript", "dist/a.js:javascript", "lib/dist:javascript"}},
  };
  for (const Case& c : cases) {
    FindOptions o = options({tree.root()});
    o.ignore = c.ignore;
    EXPECT_EQ(found(tree, o), c.expected) << c.ignore[0];
  }
}

// Ignore globs see the path below the scan root, so directories above it
// never count; a pattern that names a relative root as typed still holds.
TEST_F(DiscoverTest, IgnoreGlobsStartAtTheScanRoot) {
  TestTree tree;
  tree.write("build/app/x.js");
  tree.write("build/app/build/y.js");
  tree.write("build/app/legacy/z.js");
  struct Case {
    std::string root;  // relative ones are walked from the tree's root
    std::vector<std::string> ignore;
    Strings expected;
  } cases[] = {
      {tree.path("build/app").native(), {"build/**"}, {"build/app/legacy/z.js:javascript", "build/app/x.js:javascript"}},
      {"build/app", {"build/app/legacy/**"}, {"build/app/build/y.js:javascript", "build/app/x.js:javascript"}},
      {"./build/app/", {"build/app/legacy/**"}, {"build/app/build/y.js:javascript", "build/app/x.js:javascript"}},
      {"build/app", {"./legacy/z.js"}, {"build/app/build/y.js:javascript", "build/app/x.js:javascript"}},
      {"build/app/x.js", {"x.js"}, {}},
      {"build/app/x.js", {"build/app/x.js"}, {}},
  };
  fs::path saved = fs::current_path();
  fs::current_path(tree.root());
  for (const Case& c : cases) {
    FindOptions o = options({c.root});
    o.ignore = c.ignore;
    EXPECT_EQ(found(tree, o), c.expected) << c.root << " " << c.ignore[0];
  }
  fs::current_path(saved);
}

// Under a memory limit no walking thread can start (each needs its stack):
// the walk is done by the calling thread instead of ending the process.
TEST_F(DiscoverTest, ThreadsThatCannotStartLeaveTheWalkToTheCaller) {
  TestTree tree;
  for (int i = 0; i < 40; ++i) {
    std::string path = std::to_string(i % 7);
    path += "/f";
    path += std::to_string(i);
    path += ".js";
    tree.write(path);
  }
  FindOptions o = options({tree.root()});
  const size_t expected = discover(o).size();
  ASSERT_EQ(expected, 40u);
  auto walk_under_limit = [&] {
    const uint64_t in_use = address_space_bytes();
    if (in_use == 0) std::_Exit(0);  // nothing to measure the limit from
    // Room for the walk's own allocations, none for an 8 MiB thread stack.
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = in_use + (2u << 20);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(0);
    std::_Exit(discover(o).size() == expected ? 0 : 1);
  };
  EXPECT_EXIT(walk_under_limit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(DiscoverTest, SeveralRoots) {
  TestTree tree;
  tree.write("src/a.ts");
  tree.write("src/lib/b.ts");
  tree.write("a/index.js");
  tree.write("b/index.js");
  // Overlapping roots report each file once.
  EXPECT_EQ(found(tree, options({tree.path("src/lib"), tree.path("src")})),
            (Strings{"src/a.ts:typescript", "src/lib/b.ts:typescript"}));
  // The same relative path under two roots: both, by display path.
  EXPECT_EQ(found(tree, options({tree.path("b"), tree.path("a")})),
            (Strings{"a/index.js:javascript", "b/index.js:javascript"}));
  // A missing root yields nothing; a file root yields the file.
  EXPECT_EQ(found(tree, options({tree.path("missing"), tree.path("src/a.ts")})), (Strings{"src/a.ts:typescript"}));
}

TEST_F(DiscoverTest, SymbolicLinks) {
  TestTree tree;
  tree.write("root/real/a.js");
  tree.write("outside/o.js");
  tree.link("real", "root/linked");
  tree.link("real/a.js", "root/file-link.js");
  tree.link("../outside/o.js", "root/out.js");
  tree.link("..", "root/real/up");  // a loop
  tree.link("../outside", "root/outdir");
  tree.link("../beyond", "outside/further");
  tree.link("missing", "root/real/dangling");
  tree.dir("beyond");
  FindOptions o = options({tree.path("root")});
  EXPECT_EQ(found(tree, o), (Strings{"root/real/a.js:javascript"}));
  o.follow_symlinks = true;
  EXPECT_EQ(found(tree, o), (Strings{"root/real/a.js:javascript", "root/out.js:javascript real=outside/o.js"}));
  // Every link met is recorded by its directory's real path, followed or
  // not: the one below a followed link to a folder outside the root too.
  for (bool follow : {false, true}) {
    o.follow_symlinks = follow;
    WalkRecord record;
    discover(o, &record);
    Strings links;
    for (const std::string& link : record.links) links.push_back(fs::path(link).lexically_relative(tree.root()));
    Strings expected = {"root/file-link.js", "root/linked", "root/out.js", "root/outdir", "root/real/dangling",
                        "root/real/up"};
    if (follow) expected.insert(expected.begin(), "outside/further");
    EXPECT_EQ(links, expected) << "follow " << follow;
  }
}

TEST_F(DiscoverTest, FifosAreNeverOpened) {
  TestTree tree;
  tree.fifo("x.js");
  tree.fifo("tool");  // no extension: would need the first-line test
  tree.write("y.js");
  FindOptions o = options({tree.root()});
  o.max_size = 10;
  EXPECT_EQ(found(tree, o), (Strings{"y.js:javascript"}));
}

TEST_F(DiscoverTest, NoDirectoryIsLeftOutByName) {
  TestTree tree;
  tree.dir(".git");
  tree.write(".gitignore", "ignored.js\n");
  for (const char* p : {"node_modules/m.js", "dist/d.js", ".hidden/h.py", "ignored.js", "README.md"}) tree.write(p);
  FindOptions o = options({tree.root()});
  EXPECT_EQ(found(tree, o), (Strings{".hidden/h.py:python", "dist/d.js:javascript", "node_modules/m.js:javascript"}));
  o.no_gitignore = true;
  EXPECT_EQ(found(tree, o), (Strings{".hidden/h.py:python", "dist/d.js:javascript", "ignored.js:javascript",
                                     "node_modules/m.js:javascript"}));
}

// The directories that cannot be read come in the record in path order,
// whatever the threads' timing, each once; those no file of which was
// wanted (ignored by an ignore file or left out whole by the ignore
// globs) are not among them.
TEST_F(DiscoverTest, UnreadableDirectoriesAreRecorded) {
  TestTree tree;
  tree.dir(".git");
  tree.write(".gitignore", "skipped/\n");
  const Strings closed = {"a/b/c", "a/b.x", "a/c", "d/e", "lib", "skipped", "vendor/v", "z"};
  for (int d = 0; d < 30; ++d) {
    std::string path = "open";
    path += std::to_string(d);
    path += "/f.js";
    tree.write(path);
  }
  for (const std::string& dir : closed) tree.write(dir + "/x.js");
  for (const std::string& dir : closed) fs::permissions(tree.path(dir), fs::perms::none);
  {
    ScopedUnprivileged unprivileged(tree);
    ASSERT_TRUE(unprivileged.ok());
    FindOptions o = options({tree.root(), tree.path("a")});
    o.ignore = {"vendor/**", "*.test.js"};
    for (int run = 0; run < 3; ++run) {
      WalkRecord record;
      EXPECT_EQ(discover(o, &record).size(), 30u);
      Strings got;
      for (const UnreadableWalkPath& dir : record.unreadable) {
        EXPECT_EQ(dir.error, EACCES) << dir.path;
        got.push_back(fs::path(dir.path).lexically_relative(tree.root()).generic_string());
      }
      EXPECT_EQ(got, (Strings{"a/b/c", "a/b.x", "a/c", "d/e", "lib", "z"}));
    }
  }
  for (const std::string& dir : closed) fs::permissions(tree.path(dir), fs::perms::owner_all);
}

// Many files over many directories, found by several walking threads and
// merged in parts: one list in path order, "/" below every other byte.
TEST_F(DiscoverTest, ManyFilesComeInPathOrder) {
  TestTree tree;
  Strings expected;
  for (int d = 0; d < 40; ++d) {
    std::string dir = "d";
    dir += std::to_string(d % 7);
    dir += d % 3 == 0 ? ".x/s" : "/s";
    dir += std::to_string(d);
    for (int f = 0; f < 25; ++f) {
      const std::string path = dir + "/f" + std::to_string(f) + ".js";
      tree.write(path);
      expected.push_back(path + ":javascript");
    }
    tree.write(dir + ".js");
    expected.push_back(dir + ".js:javascript");
  }
  auto rank = [](char c) { return c == '/' ? 0 : static_cast<int>(static_cast<unsigned char>(c)) + 1; };
  std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return rank(x) < rank(y); });
  });
  EXPECT_EQ(found(tree, options({tree.root()})), expected);
}

// A relative root: display paths use the canonical root; ignore globs see
// the path as walked ("./src/a.js").
TEST_F(DiscoverTest, RelativeRoot) {
  TestTree tree;
  tree.write("src/a.js");
  tree.write("src/b.js");
  fs::path saved = fs::current_path();
  fs::current_path(tree.root());
  FindOptions o = options({"."});
  o.ignore = {"./src/b.js"};
  std::vector<SourceFile> files = discover(o);
  fs::current_path(saved);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, tree.path("src/a.js").native());
  EXPECT_EQ(files[0].read_path(), files[0].path);
  EXPECT_TRUE(files[0].real_path.empty());
}

}  // namespace
}  // namespace vrn
