#include "entry/entry_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "finder/discover.h"
#include "finder/glob.h"
#include "finder/walker.h"
#include "finder/worker_pool.h"
#include "pipeline/graph_file.h"

namespace vrn {
namespace {

// A scratch project directory, removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "velko-entry-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp";
    root_ = fs::canonical(tmpl);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  void write(const std::string& rel, const std::string& text) const {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void fifo(const std::string& rel) const {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  }

 private:
  fs::path root_;
};

struct Project {
  ScratchDir dir;
  std::vector<GraphFile> files;

  // A loaded source file (written to disk, empty).
  void add(const std::string& rel, bool script = false, bool package_marker = false) {
    dir.write(rel, "");
    GraphFile f;
    f.rel_path = rel;
    f.real_path = dir.root() / rel;
    f.id = static_cast<uint32_t>(files.size());
    f.is_entry = script;
    f.file_flags.package_marker = package_marker;
    files.push_back(std::move(f));
  }
  EntryScan scan(const std::vector<std::string>& entry_patterns = {}) const {
    return scan_entries(files, {dir.root()}, entry_patterns, FrameworkSettings{});
  }
  // The same as a run makes it: directories and build files from the
  // discovery walk's record, the work on a pool.
  EntryScan scan_from_walk() const {
    FindOptions options;
    options.roots = {dir.root()};
    options.also_find = is_scanned_build_file;
    WalkRecord walked;
    discover(options, &walked);
    std::string err;
    std::unique_ptr<WorkerPool> pool = WorkerPool::create(3, 0, &err);
    ProjectDirs project = project_dirs(files, {dir.root()}, &walked.listings, pool.get());
    FoundBuildFiles found{walked.walked_roots, walked.also_found};
    return scan_entries(files, {dir.root()}, {}, FrameworkSettings{}, project, &found, pool.get());
  }
  std::vector<std::string> entries(const EntryScan& s) const { return pick(s.entries); }
  std::vector<std::string> tests(const EntryScan& s) const { return pick(s.tests); }

 private:
  std::vector<std::string> pick(const std::unordered_set<uint32_t>& set) const {
    std::vector<std::string> out;
    for (const GraphFile& f : files) {
      if (set.count(f.id)) out.push_back(f.rel_path);
    }
    return out;
  }
};

TEST(ScanGlob, PatternForms) {
  const struct {
    const char* pattern;
    const char* path;
    bool matches;
  } cases[] = {
      {"src/**/*.spec.ts", "src/a/b.spec.ts", true},
      {"src/**/*.spec.ts", "pkg/src/a/b.spec.ts", true},  // also added under any directory
      {"**/index.ts", "index.ts", true},
      {"**/index.ts", "a/b/index.ts", true},
      {"*.ts", "a/b.ts", true},                            // "*" crosses "/"
      {"Src/*.ts", "src/a.ts", false},                     // case-sensitive
      {"src\\cli.ts", "src/cli.ts", true},                 // a backslash stands for "/"
      // A leading "/" anchors the pattern at the scan root.
      {"/app/main.ts", "app/main.ts", true},
      {"/app/main.ts", "pkg/app/main.ts", false},
      {"\\app\\main.ts", "app/main.ts", true},
      {"/scripts/*.ts", "scripts/a/b.ts", true},
      {"app/main.ts", "pkg/app/main.ts", true},
      // So does a leading "./", as users write paths relative to where they stand.
      {"./src/k.ts", "src/k.ts", true},
      {"./src/k.ts", "pkg/src/k.ts", false},
      {".\\src\\k.ts", "src/k.ts", true},
      {"././src/*.ts", "src/a/b.ts", true},
      {".hidden/*.ts", ".hidden/a.ts", true},
  };
  for (const auto& c : cases) {
    GlobSet set;
    add_scan_glob(&set, c.pattern);
    EXPECT_EQ(set.matches(c.path), c.matches) << c.pattern << " on " << c.path;
  }
}

TEST(BuildFiles, Names) {
  for (const char* yes : {"Makefile", "makefile", "GNUmakefile", "Justfile", "justfile", "Procfile", "Dockerfile",
                          "Containerfile", "Dockerfile.dev", "api.Dockerfile", ".sh", "x.yaml", "ci.yml", "a.b.mk",
                          "run.ps1", "x.bat", "x.cmd", "x.fish", "x.zsh", "x.bash"}) {
    EXPECT_TRUE(is_build_file_name(yes)) << yes;
  }
  for (const char* no : {"dockerfile", "run.SH", "Makefile.bak", "x.json", "sh", "Dockerfile-dev", "x.yml.orig"}) {
    EXPECT_FALSE(is_build_file_name(no)) << no;
  }
}

TEST(BuildFiles, SkippedDirectories) {
  // The name is read from the entry's path itself (a sanitizer build once
  // caught it read from a destroyed temporary).
  const struct {
    WalkEntry entry;
    bool skipped;
  } cases[] = {
      {{"/p/node_modules", 1, true, false, false}, true},
      {{"/p/app/.git", 2, true, false, false}, true},
      {{"/p/app/__pycache__", 2, true, false, false}, true},
      {{"/p/dist", 1, true, true, false}, false},          // a link is never pruned
      {{"/p/node_modules", 1, false, false, true}, false},  // a file of that name
      {{"/p/distribution", 1, true, false, false}, false},
      {{"/p/src", 1, true, false, false}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(skip_scan_dir(c.entry), c.skipped) << c.entry.path;
}

TEST(BuildFiles, Tokens) {
  const struct {
    const char* text;
    std::vector<std::string_view> tokens;
  } cases[] = {
      {"node ./dist/server.js --port 3000", {"dist/server.js"}},
      {"run: ././scripts/x.ts,lib/y.py;", {"scripts/x.ts", "lib/y.py"}},
      {"\"@scope/pkg/main.mjs\"", {"@scope/pkg/main.mjs"}},
      {"config.json noext README.md a.ts.bak", {}},
      {"python3 outils/données/été.py", {"outils/données/été.py"}},
      {"CMD [\"node\", \"dist/cli.js\"]", {"dist/cli.js"}},
      {"x=$(pwd)/../src/a.tsx", {"/../src/a.tsx"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(build_file_tokens(c.text), c.tokens) << c.text;
}

TEST(EntryScan, ClassifiesByGlobsScriptsAndMarkers) {
  Project p;
  p.add("src/index.ts");            // entry glob
  p.add("lib/util.ts");             // nothing
  p.add("src/a.test.ts");           // test glob
  p.add("tests/helper.ts");         // test directory
  p.add("src/Button.stories.tsx");  // entry and test
  p.add("bin/tool", true);          // script
  p.add("pkg/__init__.py", false, true);
  p.add("types/env.d.ts");
  p.add("tools/scripts/gen.ts");    // --entry scripts/*.ts, under any directory
  p.add("app/boot.ts");             // --entry /app/boot.ts, anchored
  p.add("pkg/app/boot.ts");
  EntryScan s = p.scan({"scripts/*.ts", "/app/boot.ts"});
  EXPECT_EQ(p.entries(s), (std::vector<std::string>{"src/index.ts", "src/Button.stories.tsx", "bin/tool",
                                                    "pkg/__init__.py", "types/env.d.ts", "tools/scripts/gen.ts",
                                                    "app/boot.ts"}));
  EXPECT_EQ(p.tests(s), (std::vector<std::string>{"src/a.test.ts", "tests/helper.ts", "src/Button.stories.tsx"}));
  EXPECT_TRUE(s.frameworks.empty());
  EXPECT_TRUE(s.active.empty());
}

// A backslash is a character of a file name, never a directory's end.
TEST(EntryScan, ABackslashIsPartOfAName) {
  Project p;
  p.add("tests\\helper.ts");    // in no tests directory
  p.add("tools\\release.ts");   // not the tools/release.ts that deploy.sh names
  p.add("src/a\\b.test.ts");    // a test by its name
  p.dir.write("deploy.sh", "node tools/release.ts\n");
  EntryScan s = p.scan();
  EXPECT_EQ(p.entries(s), std::vector<std::string>{});
  EXPECT_EQ(p.tests(s), std::vector<std::string>{"src/a\\b.test.ts"});
}

TEST(EntryScan, ManifestEntries) {
  Project p;
  p.add("lib/api.js");
  p.add("tests/setup.js");    // declared by the manifest and under tests/: both
  p.add("pkg/lib/inner.js");  // declared by a nested package's manifest
  p.add("lib/other.js");
  p.dir.write("package.json", R"({"main": "./lib/api.js", "bin": {"x": "./tests/setup.js"}})");
  p.dir.write("pkg/package.json", R"({"main": "lib/inner.js"})");
  EntryScan s = p.scan();
  EXPECT_EQ(p.entries(s), (std::vector<std::string>{"lib/api.js", "tests/setup.js", "pkg/lib/inner.js"}));
  EXPECT_EQ(p.tests(s), std::vector<std::string>{"tests/setup.js"});
}

TEST(EntryScan, FilesNamedByBuildAndCiFiles) {
  Project p;
  p.add("src/worker.js");
  p.add("dist/runner.js");
  p.add("src/runner.js");
  p.add("a/util/helpers.ts");
  p.add("b/util/helpers.ts");
  p.add("c/shared/conf.ts");
  p.add("d/shared/conf.ts");
  p.add("tools/release.ts");
  p.add("lib/hidden.ts");
  p.add("lib/ignored1.ts");
  p.add("lib/ignored2.ts");
  p.add("lib/big1.ts");
  p.add("lib/big2.ts");
  p.add("lib/plain.ts");
  p.add("lib/ignored3.ts");
  p.add("lib/ignored4.ts");
  p.dir.write("deploy.sh", "node ./dist/worker.js\nnode dist/runner.js\n");
  p.dir.write("Makefile", "gen:\n\ttsx util/helpers.ts && tsx c/shared/conf.ts\n");
  p.dir.write(".github/workflows/ci.yml", "run: node tools/release.ts\n");
  p.dir.write(".config/x.yaml", "script: lib/hidden.ts\n");
  p.dir.write("node_modules/pkg/run.sh", "node lib/ignored1.ts\n");
  p.dir.write("dist/Makefile", "all: lib/ignored2.ts\n");
  p.dir.write("notes.txt", "lib/plain.ts\n");  // not a build file
  // Ignore files are honoured: .ignore anywhere, .gitignore inside a git work tree.
  p.dir.write(".ignore", "old-ci/\n");
  p.dir.write("old-ci/run.sh", "node lib/ignored3.ts\n");
  p.dir.write(".git/HEAD", "ref: refs/heads/main\n");
  p.dir.write(".gitignore", "*.local.sh\n");
  p.dir.write("deploy.local.sh", "node lib/ignored4.ts\n");
  std::string limit(kBuildFileLimit, ' ');
  p.dir.write("ok/Makefile", "lib/big2.ts" + limit.substr(11));
  p.dir.write("big/Makefile", "lib/big1.ts" + limit.substr(10));
  p.dir.fifo("ci.yml");
  p.dir.fifo("src/package.json");
  fs::create_directory_symlink("node_modules/pkg", p.dir.root() / "linked");  // links are not followed
  const std::vector<std::string> named = {"src/worker.js", "dist/runner.js", "b/util/helpers.ts", "c/shared/conf.ts",
                                          "tools/release.ts", "lib/hidden.ts", "lib/big2.ts"};
  EXPECT_EQ(p.entries(p.scan()), named);
  // The build files the discovery walk found are those the scan's own walk
  // finds.
  EXPECT_EQ(p.entries(p.scan_from_walk()), named);
}

TEST(EntryScan, ScanRootWithASkippedNameIsStillWalked) {
  Project p;
  p.add("a.ts");
  fs::path root = p.dir.root() / "build";
  p.dir.write("build/run.sh", "node a.ts\n");
  GraphFile f = p.files[0];
  f.real_path = root / "a.ts";
  p.dir.write("build/a.ts", "");
  EntryScan s = scan_entries({f}, {root}, {}, FrameworkSettings{});
  EXPECT_EQ(s.entries.count(0), 1u);
}

}  // namespace
}  // namespace vrn
