#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <sstream>
#include <string>

#include "cli/settings.h"
#include "finder/test_tree.h"
#include "pipeline/analysis.h"
#include "pipeline/load_file.h"
#include "support/path.h"

namespace vrn {
namespace {

// Everything of a result that depends on which thread did what.
std::string dump(const AnalysisResult& r) {
  std::ostringstream out;
  for (const GraphFile& f : r.graph->files) {
    out << f.id << ' ' << f.rel_path << ' ' << f.real_path << ' ' << f.format << ' ' << f.language << ' '
        << f.lines << ' ' << f.is_entry << f.is_test << f.unparsed << f.file_flags.package_index << '\n';
  }
  FindingTexts texts;
  for (const Finding& f : make_all(r.findings, &texts)) {
    out << static_cast<int>(f.category) << ' ' << f.path << ' ' << f.name << ' ' << f.start.line << ' '
        << static_cast<int>(f.confidence) << '\n';
  }
  const Summary& s = r.summary;
  out << s.files << ' ' << s.unparsed << ' ' << s.reachable_files << ' ' << s.symbols << ' ' << s.entry_points << ' '
      << s.dead_lines << ' ' << s.total_lines << '\n';
  for (const FrameworkInForce& f : r.frameworks) out << f.name << ' ' << f.dir << '\n';
  return out.str();
}

TEST(AnalyzeProject, SameResultWithOneOrEightWorkers) {
  TestTree home;
  ScopedGitHome env(home.root());
  TestTree tree;
  tree.dir(".git");
  tree.write(".gitignore", "gen/\n");
  tree.write("package.json", R"({"name": "p", "main": "src/index.js"})");
  for (int d = 0; d < 12; ++d) {
    std::string dir = "src/m";
    dir += std::to_string(d);
    for (int f = 0; f < 15; ++f) {
      std::string name = dir + "/f" + std::to_string(f);
      tree.write(name + ".ts", "export const x = " + std::to_string(f) + ";\n");
      if (f % 4 == 0) tree.write(name + ".py", "def f():\n    pass\n");
    }
    tree.write(dir + "/index.js", "import './f0';\n");
    tree.write(dir + "/bad.js", "// caf\xE9\n");
    tree.write(dir + "/tool", "#!/usr/bin/env node\nmain()\n");
    tree.write(dir + "/gen/skip.js", "x\n");
  }
  tree.write("lib/index.js", "module.exports = 1\n");
  for (std::vector<fs::path> paths : {std::vector<fs::path>{tree.root()},
                                      std::vector<fs::path>{tree.path("lib"), tree.path("src"), tree.root()}}) {
    Settings settings;
    settings.paths = paths;
    settings.workers = 1;
    std::string one = dump(analyze_project(settings));
    settings.workers = 8;
    std::string eight = dump(analyze_project(settings));
    EXPECT_EQ(one, eight);
    EXPECT_NE(one.find("src/m3/f2.ts"), std::string::npos);
    EXPECT_EQ(one.find("gen/skip.js"), std::string::npos);
  }
}

// Files are numbered in the order of their relative paths by bytes, which
// discovery's order (component by component) is not where a name holds a
// byte below "/": "a/b.ts" is found before "a-b.ts". The files are numbered
// in parts of 1024; the pair out of order falls across two parts or within
// one, or there is none.
TEST(AnalyzeProject, FilesNumberedByRelativePathBytes) {
  TestTree home;
  ScopedGitHome env(home.root());
  struct Case {
    const char* name;
    std::vector<std::string> extra;
  };
  const std::vector<Case> cases = {
      {"in order", {"b.ts"}},
      {"across parts", {"a-b.ts"}},       // right after the 1024 files of a/
      {"within a part", {"c/d.ts", "c-d.ts"}},
  };
  for (const Case& c : cases) {
    TestTree tree;
    for (int i = 0; i < 1024; ++i) {
      std::string n = std::to_string(i);
      tree.write("a/f" + std::string(4 - n.size(), '0') + n + ".ts", "export const x = 1;\n");
    }
    for (const std::string& e : c.extra) tree.write(e, "export const y = 1;\n");
    Settings settings;
    settings.paths = {tree.root()};
    for (size_t workers : {1u, 8u}) {
      settings.workers = workers;
      AnalysisResult r = analyze_project(settings);
      std::vector<std::string> paths;
      for (const GraphFile& f : r.graph->files) paths.push_back(f.rel_path);
      ASSERT_EQ(paths.size(), 1024 + c.extra.size()) << c.name;
      EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end())) << c.name << ' ' << workers;
      for (size_t i = 0; i < r.graph->files.size(); ++i) EXPECT_EQ(r.graph->files[i].id, i);
    }
  }
}

// Reads fail for files whose name starts with "gone" (vanished between
// discovery and reading), "locked" (no permission), "broken" (an I/O
// error) or "huge" (out of memory).
bool read_failing(const std::string& path, std::string* bytes, int* error) {
  const std::string_view name = path_file_name(path);
  for (const auto& [prefix, err] : {std::pair<std::string_view, int>{"gone", ENOENT},
                                    {"locked", EACCES},
                                    {"broken", EIO},
                                    {"huge", ENOMEM}}) {
    if (name.starts_with(prefix)) {
      *error = err;
      return false;
    }
  }
  return read_file_bytes(path, bytes, error);
}

// A file that vanished leaves the run as if it had never been there: the
// later files' ids close up, and the entries, tests, frameworks and
// aliases found from the paths are those of the files that stay.
TEST(AnalyzeProject, VanishedFilesLeaveTheRun) {
  TestTree home;
  ScopedGitHome env(home.root());
  TestTree tree;
  tree.write("package.json", R"({"name": "p", "main": "src/index.ts"})");
  tree.write("src/index.ts", "import { a } from './a';\nimport { g } from './gone';\nimport { x } from 'pkg/x';\na(g, x);\n");
  tree.write("src/a.ts", "export const a = 1;\nexport const unused = 2;\n");
  tree.write("src/tool", "#!/usr/bin/env node\nrequire('./b');\n");
  tree.write("src/b.js", "module.exports = 1;\n");
  tree.write("src/__tests__/a.test.ts", "import { a } from '../a';\n");
  // The only source of its directory: with it go the directory's
  // framework and its alias, which served no other file.
  tree.write("pkg/package.json", R"({"dependencies": {"next": "1"}})");
  tree.write("pkg/tsconfig.json", R"({"compilerOptions": {"paths": {"pkg/*": ["./*"]}}})");
  const std::vector<std::string> gone = {"a0/gone.js", "pkg/gone.ts", "src/gone.ts", "zz/gone_last.py"};
  for (const std::string& g : gone) tree.write(g, "export const g = 1;\n");
  tree.write("zz/tool2", "#!/usr/bin/env python3\nprint(1)\n");

  Settings settings;
  settings.paths = {tree.root()};
  settings.frameworks = default_framework_settings();
  for (size_t workers : {1u, 8u}) {
    settings.workers = workers;
    // Read, pkg/gone.ts brings its directory's framework in.
    EXPECT_NE(dump(analyze_project(settings)).find("next pkg"), std::string::npos);
    std::string unread = dump(analyze_project(settings, nullptr, read_failing));
    for (const std::string& g : gone) fs::rename(tree.path(g), tree.path(g + ".away"));
    std::string absent = dump(analyze_project(settings));
    for (const std::string& g : gone) fs::rename(tree.path(g + ".away"), tree.path(g));
    EXPECT_EQ(unread, absent) << workers;
    EXPECT_EQ(unread.find("gone"), std::string::npos);
    EXPECT_EQ(absent.find("next pkg"), std::string::npos);
  }
}

// A file that is there but cannot be read stays in the run as a file that
// did not parse: named with its error, counted and listed as unparsed, and
// every finding carries the reason. Nothing that only it imports is
// reported as certain. A read that fails for want of memory ends the run.
TEST(AnalyzeProject, UnreadableFilesStayUnparsed) {
  TestTree home;
  ScopedGitHome env(home.root());
  TestTree tree;
  tree.write("package.json", R"({"name": "p", "main": "src/index.ts"})");
  tree.write("src/index.ts", "import { util } from './lib/locked';\nutil();\n");
  tree.write("src/lib/locked.ts", "import { h } from '../h';\nexport function util() { return h(); }\n");
  tree.write("src/h.ts", "export function h() { return 1; }\n");
  tree.write("src/a/broken.py", "x = 1\n");
  tree.write("src/orphan.ts", "export const o = 1;\n");
  Settings settings;
  settings.paths = {tree.root()};
  for (size_t workers : {1u, 8u}) {
    settings.workers = workers;
    AnalysisResult r = analyze_project(settings, nullptr, read_failing);
    ASSERT_EQ(r.unreadable.size(), 2u);
    EXPECT_EQ(r.unreadable[0].path, "src/a/broken.py");
    EXPECT_EQ(r.unreadable[0].error, EIO);
    EXPECT_EQ(r.unreadable[1].path, "src/lib/locked.ts");
    EXPECT_EQ(r.unreadable[1].error, EACCES);
    EXPECT_EQ(r.summary.files, 5u);
    EXPECT_EQ(r.summary.unparsed_files, (std::vector<std::string>{"src/a/broken.py", "src/lib/locked.ts"}));
    EXPECT_EQ(r.summary.unparsed, 2u);
    EXPECT_EQ(r.summary.total_lines, 4u);  // the unreadable files count no lines
    FindingTexts texts;
    std::vector<std::string> got;
    for (const Finding& f : make_all(r.findings, &texts)) {
      got.push_back(std::string(f.path) + " " + std::to_string(f.confidence));
      EXPECT_NE(std::find(f.reasons.begin(), f.reasons.end(), Reason::UnparsedModule), f.reasons.end()) << f.path;
    }
    EXPECT_EQ(got, (std::vector<std::string>{"src/h.ts 75", "src/orphan.ts 75"})) << workers;
  }
  tree.write("src/huge.ts", "export const x = 1;\n");
  EXPECT_THROW(analyze_project(settings, nullptr, read_failing), std::bad_alloc);
}

TEST(AnalyzeProject, RustDiagnosticsJoinUnfiltered) {
  TestTree home;
  ScopedGitHome env(home.root());
  TestTree tree;
  tree.write("package.json", R"({"name": "p", "main": "src/index.js"})");
  tree.write("src/index.js", "console.log(1)\n");
  tree.write("src/orphan.js", "export const a = 1;\n");
  tree.write("src/lib.rs", "enum E {\n    A,\n}\nfn helper() {}\n");
  tree.write("target/debug/x.rs", "x\n");
  // From standard input: no base directory, so file names resolve against
  // the first scan root, not the working directory.
  const std::string text =
      R"({"reason":"compiler-message","message":{"message":"variant `A` is never constructed",)"
      R"("code":{"code":"dead_code"},"spans":[{"file_name":"src/lib.rs","line_start":2,"column_start":5,)"
      R"("is_primary":true}]}})"
      "\n"
      R"({"reason":"compiler-message","target":{"kind":["test"]},"message":{"message":)"
      R"("function `helper` is never used","code":{"code":"dead_code"},"spans":[{"file_name":"src/lib.rs",)"
      R"("line_start":4,"column_start":4,"is_primary":true}]}})";

  Settings settings;
  settings.paths = {tree.root()};
  settings.workers = 1;
  const Summary without = analyze_project(settings).summary;
  EXPECT_EQ(without.files, 2u);  // no Rust input: the Rust sources count nowhere
  EXPECT_EQ(without.total_lines, 2u);

  settings.rust_diagnostics = RustDiagnosticsInput{text, std::nullopt};
  settings.min_confidence = 90;
  settings.categories = {Category::UnusedFile};
  settings.include_tests = true;
  AnalysisResult r = analyze_project(settings);
  std::vector<std::string> got;
  FindingTexts texts;
  const std::vector<Finding> findings = make_all(r.findings, &texts);
  for (const Finding& f : findings) got.push_back(std::string(f.path) + ":" + std::to_string(f.start.line) + " " + std::string(f.name));
  // unused-member, not selected, and confidence 85, below the minimum: the
  // compiler's findings are merged as they are.
  EXPECT_EQ(got, (std::vector<std::string>{"src/orphan.js:1 ", "src/lib.rs:2 A", "src/lib.rs:4 helper"}));
  EXPECT_EQ(findings[2].confidence, 85);
  EXPECT_EQ(r.summary.files, 3u);
  EXPECT_EQ(r.summary.total_lines, 6u);
  EXPECT_EQ(r.summary.dead_lines, 3u);  // 1 + 1 + 1
  EXPECT_EQ(r.summary.reachable_files, without.reachable_files);
}

}  // namespace
}  // namespace vrn
