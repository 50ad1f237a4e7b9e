#include <gtest/gtest.h>

#include <sstream>

#include "cli/settings.h"
#include "finder/test_tree.h"
#include "pipeline/analysis.h"

namespace vrn {
namespace {

// Everything of a result that depends on which thread did what.
std::string dump(const AnalysisResult& r) {
  std::ostringstream out;
  for (const GraphFile& f : r.graph.files) {
    out << f.id << ' ' << f.rel_path << ' ' << f.real_path.native() << ' ' << f.format << ' ' << f.language << ' '
        << f.lines << ' ' << f.is_entry << f.is_test << f.unparsed << f.file_flags.package_index << '\n';
  }
  for (const Finding& f : r.findings) {
    out << static_cast<int>(f.category) << ' ' << f.path << ' ' << f.name << ' ' << f.start.line << ' '
        << static_cast<int>(f.confidence) << '\n';
  }
  out << r.summary.files << ' ' << r.summary.unparsed << '\n';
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

}  // namespace
}  // namespace vrn
