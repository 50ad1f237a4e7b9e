#include "lang/python/resolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "finder/test_tree.h"
#include "graph/test_linked_tree.h"
#include "lang/python/python_language.h"
#include "support/path.h"

namespace vrn {
namespace {

// Projects under the scan roots /p and /q, never on disk: every package
// marker the climb asks about is a file of the index.
const std::vector<std::string> kFiles = {
    "/p/app/pkg/__init__.py",      // 0
    "/p/app/pkg/sub/__init__.py",  // 1
    "/p/app/pkg/sub/leaf.py",      // 2
    "/p/app/pkg/mod.py",           // 3
    "/p/pkg/mod.py",               // 4: same module under a scan root
    "/p/scripts/run.py",           // 5: a plain directory
    "/p/scripts/util.py",          // 6
    "/p/a/b/c.py",                 // 7
    "/p/a.py",                     // 8
    "/p/a/__init__.py",            // 9
    "/p/a/x.py",                   // 10
    "/p/a/x.pyi",                  // 11
    "/p/dual/mod.py",              // 12
    "/p/dual/mod/__init__.py",     // 13
    "/p/stubs/only.pyi",           // 14
    "/q/shared.py",                // 15
    "/q/pkg/mod.py",               // 16
    "/s/lib/deep/thing.py",        // 17: only under a source root
    "/p/typed/__init__.pyi",       // 18
    "/p/a/b/__init__.py",          // 19
};

ProjectIndex make_index(std::vector<fs::path> source_roots = {"/s/lib"}) {
  ProjectIndex index;
  index.roots = {"/p", "/q"};
  for (size_t i = 0; i < kFiles.size(); ++i) index.add_file(kFiles[i], static_cast<uint32_t>(i));
  index.source_roots = std::move(source_roots);
  index.finish();
  return index;
}

std::string resolved(const ProjectIndex& index, std::string_view specifier, std::string_view importer) {
  auto id = PythonLanguage().resolve(specifier, importer, index);
  return id ? kFiles.at(*id) : "-";
}

struct Case {
  const char* specifier;
  const char* importer;
  const char* expected;
};

TEST(PyResolve, AbsoluteAndRelativeSpecifiers) {
  const ProjectIndex index = make_index();
  const Case cases[] = {
      // The package base of pkg/sub/leaf.py is /p/app: pkg/mod.py there wins
      // over the scan roots.
      {"pkg.mod", "/p/app/pkg/sub/leaf.py", "/p/app/pkg/mod.py"},
      // From a plain directory the base is the directory itself.
      {"util", "/p/scripts/run.py", "/p/scripts/util.py"},
      // Paths compare component by component, whatever their spelling.
      {"util", "/p//scripts/./run.py", "/p/scripts/util.py"},
      {"pkg.mod", "/p/app//pkg/sub/leaf.py", "/p/app/pkg/mod.py"},
      // Outside the package, the earlier scan root wins over the later one.
      {"pkg.mod", "/p/scripts/run.py", "/p/pkg/mod.py"},
      {"shared", "/p/scripts/run.py", "/q/shared.py"},
      // Scan roots before source roots; source roots last.
      {"deep.thing", "/p/scripts/run.py", "/s/lib/deep/thing.py"},
      // mod.py before mod/__init__.py; a stub only when neither exists.
      {"dual.mod", "/p/scripts/run.py", "/p/dual/mod.py"},
      {"stubs.only", "/p/scripts/run.py", "/p/stubs/only.pyi"},
      {"a.x", "/p/scripts/run.py", "/p/a/x.py"},
      // "__init__.pyi" is no candidate.
      {"typed", "/p/scripts/run.py", "-"},
      {"", "/p/scripts/run.py", "-"},
      {"nothing.here", "/p/scripts/run.py", "-"},
      // Empty parts are dropped.
      {"a..x", "/p/scripts/run.py", "/p/a/x.py"},
      // Relative: the importer's directory, then one parent per extra dot.
      {".leaf", "/p/app/pkg/sub/leaf.py", "/p/app/pkg/sub/leaf.py"},
      {"..mod", "/p/app/pkg/sub/leaf.py", "/p/app/pkg/mod.py"},
      {".", "/p/app/pkg/sub/leaf.py", "/p/app/pkg/sub/__init__.py"},
      // "." from a/b/c.py: a/b.py would win, then a/b/__init__.py.
      {".", "/p/a/b/c.py", "/p/a/b/__init__.py"},
      // ".." from a/b/c.py names a: a.py beside the directory wins.
      {"..", "/p/a/b/c.py", "/p/a.py"},
      {"..x", "/p/a/b/c.py", "/p/a/x.py"},
      // More dots than directories above the importer.
      {"......", "/p/a/b/c.py", "-"},
      {"...a.x", "/p/a/b/c.py", "/p/a/x.py"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolved(index, c.specifier, c.importer), c.expected) << c.specifier << " from " << c.importer;
  }
}

TEST(PyResolve, FromImportOfASubmoduleBecomesANamespaceImport) {
  const ProjectIndex index = make_index();
  PythonLanguage py;
  struct RewriteCase {
    const char* specifier;
    const char* name;
    const char* importer;
    const char* specifier_after;
    ImportKind kind_after;
  };
  const RewriteCase cases[] = {
      {"pkg", "mod", "/p/scripts/run.py", "pkg.mod", ImportKind::Namespace},
      {".", "leaf", "/p/app/pkg/sub/leaf.py", ".leaf", ImportKind::Namespace},
      {"..", "x", "/p/a/b/c.py", "..x", ImportKind::Namespace},
      // A name defined inside the package keeps the Named import.
      {"a", "helper", "/p/scripts/run.py", "a", ImportKind::Named},
      {"nowhere", "mod", "/p/scripts/run.py", "nowhere", ImportKind::Named},
  };
  for (const RewriteCase& c : cases) {
    Import imp;
    imp.specifier = c.specifier;
    imp.kind = ImportKind::Named;
    imp.imported_name = c.name;
    NameText names;
    py.rewrite_import(imp, c.importer, index, names);
    EXPECT_EQ(imp.specifier, c.specifier_after) << c.specifier << " " << c.name;
    EXPECT_EQ(imp.kind, c.kind_after) << c.specifier << " " << c.name;
    if (c.kind_after == ImportKind::Namespace) {
      EXPECT_EQ(imp.imported_name, "");
    }
  }
  // Other kinds are left alone, even when the joined name would resolve.
  Import star;
  star.specifier = "pkg";
  star.kind = ImportKind::StarReexport;
  star.imported_name = "mod";
  NameText names;
  py.rewrite_import(star, "/p/scripts/run.py", index, names);
  EXPECT_EQ(star.specifier, "pkg");
  EXPECT_EQ(star.kind, ImportKind::StarReexport);
}

TEST(PyResolve, PackageBaseClimbAsksTheDiskForMarkersOutsideTheRun) {
  TestTree tree;
  // The marker of `top` is not a file of the run (ignored, say), but it
  // still makes `top` a package: the base is the tree's root.
  tree.write("top/__init__.py");
  const std::string root = tree.root().native();
  ProjectIndex index;
  index.roots = {tree.path("elsewhere")};
  index.add_file(root + "/top/sub/__init__.py", 0);
  index.add_file(root + "/top/sub/a.py", 1);
  index.add_file(root + "/top/b.py", 2);
  index.finish();
  auto id = PythonLanguage().resolve("top.b", root + "/top/sub/a.py", index);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 2u);
}

TEST(PyResolve, ModulesThroughLinks) {
  LinkedTree t({"shared/mod.py", "pkg/__init__.py", "shared.py", "main.py", "other/leaf.py"},
               {{"shared", "linked"}, {"pkg", "alias"}, {"shared/mod.py", "fmod.py"}, {"../other", "shared/inner"}});
  t.index.finish();
  struct Row {
    const char* specifier;
    const char* expected;
  };
  const Row rows[] = {
      {"linked.mod", "shared/mod.py"},
      {"alias", "pkg/__init__.py"},         // a package behind a link
      {"linked", "-"},                      // no marker inside; shared.py beside the target is no candidate
      {"fmod", "shared/mod.py"},            // a link to a module file
      {"linked.inner.leaf", "other/leaf.py"},  // a link behind a link
      {".linked.mod", "shared/mod.py"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(t.name(PythonLanguage().resolve(r.specifier, t.path("main.py"), t.index)), r.expected) << r.specifier;
  }
}

TEST(PyResolve, SourceRootsAreTheParentsOfTopmostPackages) {
  const std::vector<std::string_view> files = {
      "/r/src/pkg/__init__.py", "/r/src/pkg/sub/__init__.py", "/r/src/pkg/sub/m.py",
      "/r/other/__init__.pyi",  // a stub package counts
      "/r/loose/m.py",          // no package
      "/r/src/pkg/sub/deeper/x/__init__.py",  // a gap: its own chain
      "top/__init__.py",        // parent is empty: no root
  };
  std::vector<fs::path> roots = PythonLanguage().source_roots(files);
  std::sort(roots.begin(), roots.end(), PathLess());
  std::vector<std::string> got;
  for (const fs::path& r : roots) got.push_back(r.native());
  EXPECT_EQ(got, (std::vector<std::string>{"/r", "/r/src", "/r/src/pkg/sub/deeper"}));
}

}  // namespace
}  // namespace vrn
