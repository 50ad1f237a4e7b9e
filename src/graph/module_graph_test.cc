/*
 * Each test describes files with TestFile and passes them to build_graph, where a file's position
 * in the list becomes its file id, then reads the resulting ModuleGraph's fields directly. Symbol,
 * binding and use ids given to a TestFile are local to that file, so expected values show them
 * after rebasing by the symbol counts of earlier files. The pool tests build one project on a
 * single thread and on a WorkerPool and compare field by field. Death tests run build_graph in a
 * child process and expect exit code 101 with a message that starts with the broken file's path.
 */
#include "graph/module_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "finder/worker_pool.h"
#include "graph/test_project.h"

namespace vrn {
namespace {

using testing_project::build_graph;
using testing_project::TestFile;

// Lists the `from` file of every entry under (file, name) in the index's order, repeats kept, so a
// test can compare whole lists.
std::vector<uint32_t> importers(const ModuleGraph& g, uint32_t file, const char* name) {
  std::vector<uint32_t> out;
  for (const ImportersByName::Entry& e : g.importers_by_name.find(FileNameView{file, name})) out.push_back(e.from);
  return out;
}

TEST(ModuleGraph, FlattenRebasesIdsPerFile) {
  TestFile a{"a.ts", "typescript", true};
  a.decl("a0");
  a.decl("a1");
  a.decl("a2");
  a.import("./b", ImportKind::Named, "x");
  TestFile b{"b.ts", "typescript", false, true};
  // In b, x is local symbol 0 and C local 1; a's three symbols come first, so they become 3 and 4,
  // and m's parent 1 becomes 4.
  uint32_t x = b.binding("x");
  uint32_t cls = b.decl("C", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  b.decl("m", 0, SymbolKind::Method, std::nullopt, cls);
  b.import("./c", ImportKind::Named, "x", x);
  b.use("C", UseKind::Identifier, cls);
  b.use("top");
  b.analysis.dynamic = true;
  ModuleGraph g = build_graph({a, b});

  ASSERT_EQ(g.symbols.size(), 6u);
  EXPECT_EQ(g.symbols[3].name, "x");  // the second file's first
  EXPECT_EQ(g.symbols[4].name, "C");
  EXPECT_EQ(g.symbols[5].parent, 4u);
  // a owns symbols [0, 3) and b [3, 6): each file's range starts where the previous one ended.
  EXPECT_EQ(g.file_symbols, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {3, 6}}));
  ASSERT_EQ(g.imports.size(), 2u);
  EXPECT_EQ(ImportFiles(g).of(1), 1u);
  EXPECT_EQ(g.imports[1].binding, 3u);
  ASSERT_EQ(g.uses.size(), 2u);
  EXPECT_EQ(g.uses[0].enclosing, 4u);
  // The use of top had no enclosing symbol and stays without one instead of being rebased.
  EXPECT_EQ(g.uses[1].enclosing, std::nullopt);
  EXPECT_EQ(g.uses.part(1).size(), 2u);  // both are the second file's
  // a's import of ./b resolves to file 1; b's import of ./c finds no file and stays unresolved.
  EXPECT_EQ(g.resolutions, (std::vector<OptionalId>{1u, std::nullopt}));
  // The third TestFile argument marks an entry and the fourth a test file.
  EXPECT_TRUE(g.files[0].is_entry);
  EXPECT_TRUE(g.files[1].is_test);
  EXPECT_TRUE(g.files[1].dynamic);
  EXPECT_EQ(g.files[1].id, 1u);
}

TEST(ModuleGraph, GlobImportsBecomeNamespaceRecords) {
  TestFile main{"src/main.ts", "typescript", true};
  main.import("./a", ImportKind::Named, "a");
  // The Glob import keeps its own record at index 1 and is the importer of the Namespace records
  // made for the files it matches.
  Import& glob = main.import("./*.ts", ImportKind::Glob);
  glob.position = Position{3, 4, 40};
  glob.type_only = true;
  TestFile a{"src/a.ts"};
  a.exported("a");
  a.exported("unused");
  TestFile b{"src/b.ts"};
  b.exported("b");
  TestFile c{"src/c.vue", "vue"};  // *.ts does not match
  ModuleGraph g = build_graph({main, a, b, c});

  // The importer itself is dropped: two records, after the direct imports.
  ASSERT_EQ(g.imports.size(), 4u);
  EXPECT_EQ(g.resolutions[1], std::nullopt);  // the Glob import stays unresolved
  for (size_t i : {2u, 3u}) {
    EXPECT_EQ(g.imports[i].kind, ImportKind::Namespace);
    EXPECT_EQ(g.imports[i].specifier, "./*.ts");
    // glob_importers maps each Namespace record back to file 0, which held the Glob import.
    EXPECT_EQ(ImportFiles(g).of(i), 0u);
    // The records take the Glob import's position but not its type_only flag.
    EXPECT_EQ(g.imports[i].position, (LinePosition(Position{3, 4, 40})));
    EXPECT_FALSE(g.imports[i].type_only);
    EXPECT_EQ(g.imports[i].binding, std::nullopt);
  }
  EXPECT_EQ(g.resolutions[2], 1u);
  EXPECT_EQ(g.resolutions[3], 2u);
  EXPECT_EQ(g.namespace_targets, (IdSet{1, 2}));
  // Every export of a file imported whole is alive.
  EXPECT_TRUE(g.symbols_reachable_prod.count(1));
  EXPECT_TRUE(g.symbols_reachable_prod.count(2));
  EXPECT_FALSE(g.files_reachable_all.count(3));
}

TEST(ModuleGraph, ImportNamesIndexDefaultAndNamed) {
  TestFile main{"main.ts", "typescript", true};
  main.import("./lib", ImportKind::Default);
  main.import("./lib", ImportKind::Named, "default");
  main.import("./lib", ImportKind::Named, "x", std::nullopt).type_only = true;
  main.import("./lib", ImportKind::Namespace);
  main.import("./lib", ImportKind::Bare);
  main.import("./lib", ImportKind::Dynamic);  // passed to rewrite_import, never resolved
  TestFile orphan{"orphan.ts"};
  orphan.import("./lib", ImportKind::Named, "y");
  TestFile lib{"lib.ts"};
  ModuleGraph g = build_graph({main, orphan, lib});

  EXPECT_EQ(g.resolutions[5], std::nullopt);
  // The Default import and the Named import of "default" are both indexed under "default", so file
  // 0 appears twice.
  EXPECT_EQ(importers(g, 2, "default"), (std::vector<uint32_t>{0, 0}));
  // A type-only Named import with no binding is still indexed; the Namespace, Bare and Dynamic
  // imports bring no name and add no entry.
  EXPECT_EQ(importers(g, 2, "x"), (std::vector<uint32_t>{0}));
  // An importer no root reaches is listed but adds nothing to the imported sets.
  EXPECT_EQ(importers(g, 2, "y"), (std::vector<uint32_t>{1}));
  EXPECT_EQ(g.importers_by_name.size(), 3u);
  EXPECT_TRUE(g.imported_all.count(FileName{2, "default"}));
  // The type-only import of x still counts as imported in Production.
  EXPECT_TRUE(g.imported_prod.count(FileName{2, "x"}));
  EXPECT_FALSE(g.imported_all.count(FileName{2, "y"}));
  // Only default and x: orphan.ts is not reachable, so its y stays out of imported_all.
  EXPECT_EQ(g.imported_all.size(), 2u);
}

TEST(ModuleGraph, NamesAndBindings) {
  TestFile a{"a.ts", "typescript", true};
  a.decl("shared");
  a.decl("twice");
  a.decl("twice");
  a.decl("inner", 0);  // not top-level
  // Symbols 0 to 3 come first, so this binding is symbol 4 and unusedBinding symbol 5; only the
  // one with a nonzero second argument ends up in used_imports.
  a.binding("imported", 2);
  a.binding("unusedBinding", 0);
  a.use("prop", UseKind::Member);
  a.use("text", UseKind::StringLiteral);
  a.use("plain");
  TestFile b{"b.ts"};
  b.decl("shared");
  b.decl("inner", 0);
  b.decl("imported");
  TestFile c{"c.ts"};
  c.decl("shared");
  ModuleGraph g = build_graph({a, b, c});

  // shared is top-level in three files; twice is declared by one file only, inner is not
  // top-level, and a's imported is a binding, so b's imported has one declaring file.
  EXPECT_EQ(g.ambiguous_names, (ShardedNames{"shared"}));
  // plain is an Identifier use and lands in neither member_names nor string_names.
  EXPECT_EQ(g.member_names, (ShardedNames{"prop"}));
  EXPECT_EQ(g.string_names, (ShardedNames{"text"}));
  EXPECT_EQ(g.used_imports, (IdSet{4}));
}

// The name sets are gathered over ranges of the records and merged: a
// name declared many times in one file stays unambiguous however the
// ranges cut it, and two files make a name ambiguous wherever they sit.
TEST(ModuleGraph, AmbiguousNamesAcrossRanges) {
  // Symbols in file order: 51 before file 50, then its filler at 51 and solo at 52 to 251, late at
  // 299, 301 and 302, and pair's second at 304, 305 in all.
  std::vector<TestFile> files;
  for (int i = 0; i < 100; ++i) {
    TestFile f{"f" + std::to_string(i) + ".ts"};
    f.decl("filler");
    if (i == 50) {
      for (int k = 0; k < 200; ++k) f.decl("solo");
    }
    if (i == 0 || i == 99) f.decl("pair");
    if (i == 97) f.decl("late");
    if (i == 98) {
      f.decl("late");
      f.decl("late");
    }
    if (i % 10 == 0) f.use("member" + std::to_string(i % 30), UseKind::Member);
    files.push_back(std::move(f));
  }
  ModuleGraph g = build_graph(std::move(files));
  // With 305 symbols in 16 ranges, solo spans ranges 2 to 13 always with file 50 first, late falls
  // inside range 15, [285, 305), with files 97 and 98, and pair sits at 1 in range 0 and at 304 in
  // range 15.
  EXPECT_EQ(g.ambiguous_names, (ShardedNames{"filler", "pair", "late"}));
  // Files 0, 10, ..., 90 use member0, member10 and member20 in turn, four or three times each,
  // once each in the set.
  EXPECT_EQ(g.member_names, (ShardedNames{"member0", "member10", "member20"}));
}

TEST(ModuleGraph, FilesWithoutLanguageKeepImportsUnresolved) {
  TestFile main{"main.ts", "typescript", true};
  main.import("./data", ImportKind::Bare);
  TestFile data{"data.txt", "text"};
  data.import("./main", ImportKind::Bare);
  data.import("./*.ts", ImportKind::Glob);
  ModuleGraph g = build_graph({main, data});
  // A file of the text language keeps its Glob import as a record but adds no Namespace records,
  // and all three imports stay unresolved, main.ts's Bare import of ./data included.
  EXPECT_EQ(g.resolutions, (std::vector<OptionalId>{std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(g.imports.size(), 3u);
}

// Work split over a pool gives the graph built on one thread: the same
// records in the same order, the same resolutions and reachable sets.
TEST(ModuleGraph, PoolBuildsTheSameGraph) {
  auto project = [] {
    std::vector<TestFile> files;
    constexpr uint32_t kDirs = 30, kPerDir = 20;
    for (uint32_t d = 0; d < kDirs; ++d) {
      for (uint32_t j = 0; j < kPerDir; ++j) {
        // File d/mj is an entry when j is 0 and d is a multiple of 5: six entries.
        TestFile f{"d" + std::to_string(d) + "/m" + std::to_string(j) + ".ts", "typescript", j == 0 && d % 5 == 0};
        f.exported("f");
        f.exported("g");
        for (uint32_t k = 0; k < 8; ++k) {
          // n picks one of the 600 files; k % 4 chooses the form: a path through the parent into
          // directory n / 20, an absolute path with .js, a file of the same directory, or ./setup,
          // which no file has.
          uint32_t n = (d * 31 + j * 7 + k * 13) % (kDirs * kPerDir);
          std::string other = "d" + std::to_string(n / kPerDir) + "/m" + std::to_string(n % kPerDir);
          uint32_t b = f.binding("i" + std::to_string(k), k % 3);
          switch (k % 4) {
            case 0: f.import("../" + other, ImportKind::Named, k % 2 ? "f" : "g", b); break;
            case 1: f.import("/" + other + ".js", ImportKind::Default, {}, b); break;
            case 2: f.import("./m" + std::to_string(n % kPerDir), ImportKind::Namespace, {}, b); break;
            default: f.import("./setup", ImportKind::Bare); break;
          }
        }
        // The fourth file of each directory also has a Glob over the directory's .ts files.
        if (j == 3) f.import("./*.ts", ImportKind::Glob);
        f.use("f", UseKind::Member);
        files.push_back(std::move(f));
      }
    }
    // A directory with more imports than a part of the work.
    for (uint32_t j = 0; j < 300; ++j) {
      TestFile f{"big/m" + std::to_string(j) + ".ts"};
      f.exported("f");
      // Eight imports into the same directory, the first of them (k = 0) to the file itself.
      for (uint32_t k = 0; k < 8; ++k) f.import("./m" + std::to_string((j + k * 37) % 300), ImportKind::Named, "f");
      files.push_back(std::move(f));
    }
    return files;
  };
  std::string err;
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(4, 0, &err);
  ASSERT_TRUE(pool) << err;
  ModuleGraph one = build_graph(project());
  ModuleGraph many = build_graph(project(), pool.get());

  ASSERT_EQ(one.imports.size(), many.imports.size());
  ASSERT_GT(one.imports.size(), 30u * 20u * 8u);  // the Glob imports matched files
  EXPECT_EQ(one.glob_importers, many.glob_importers);
  // A walk over the imports finds each one's file and record as a search
  // does, from wherever it starts, the Glob records' part included.
  const ImportFiles files(one);
  // The Glob records follow every file's own imports, so direct is the index of the first of them.
  const size_t direct = one.imports.size() - one.glob_importers.size();
  // Starts at the first import, inside the files' imports, at the last file's own import, at the
  // first Glob record and one past it, so both branches of the Walk constructor run.
  for (size_t begin : {size_t{0}, one.imports.size() / 3, direct - 1, direct, direct + 1}) {
    ImportFiles::Walk walk = files.walk(begin);
    for (size_t i = begin; i < one.imports.size(); ++i) {
      ASSERT_EQ(walk.of(i), files.of(i)) << begin << " " << i;
      // The walk hands out the record in the graph itself: the addresses match.
      ASSERT_EQ(&walk.import(i), &one.imports[i]) << begin << " " << i;
    }
  }
  for (size_t i = 0; i < one.imports.size(); ++i) {
    EXPECT_EQ(one.imports[i].specifier, many.imports[i].specifier) << i;
    EXPECT_EQ(one.imports[i].kind, many.imports[i].kind) << i;
    EXPECT_EQ(one.imports[i].binding, many.imports[i].binding) << i;
  }
  EXPECT_EQ(one.resolutions, many.resolutions);
  ASSERT_EQ(one.symbols.size(), many.symbols.size());
  for (size_t i = 0; i < one.symbols.size(); ++i) {
    EXPECT_EQ(one.symbols[i].name, many.symbols[i].name) << i;
  }
  EXPECT_EQ(one.file_symbols, many.file_symbols);
  ASSERT_EQ(one.uses.size(), many.uses.size());
  EXPECT_EQ(one.files_reachable_all, many.files_reachable_all);
  EXPECT_EQ(one.files_reachable_prod, many.files_reachable_prod);
  EXPECT_EQ(one.symbols_reachable_all, many.symbols_reachable_all);
  EXPECT_EQ(one.symbols_reachable_prod, many.symbols_reachable_prod);
  EXPECT_EQ(one.namespace_targets, many.namespace_targets);
  EXPECT_EQ(one.used_imports, many.used_imports);
  EXPECT_EQ(one.importers_by_name.size(), many.importers_by_name.size());
  EXPECT_EQ(one.imported_all.size(), many.imported_all.size());
  EXPECT_EQ(one.member_names, many.member_names);
  EXPECT_EQ(one.string_names, many.string_names);
  EXPECT_EQ(one.ambiguous_names, many.ambiguous_names);
}

// Files without imports hold empty parts, which a walk steps over.
TEST(ModuleGraph, ImportFilesStepOverFilesWithoutImports) {
  TestFile a{"a.ts", "typescript", true}, b{"b.ts"}, c{"c.ts"}, d{"d.ts"}, e{"e.ts"};
  a.import("./b", ImportKind::Bare);
  d.import("./e", ImportKind::Bare);
  d.import("./c", ImportKind::Bare);
  ModuleGraph g = build_graph({a, b, c, d, e});
  const ImportFiles files(g);
  // Import 0 is a's, imports 1 and 2 are d's. For import 1 the search sees part_start 1 for files
  // 1, 2 and 3 and part_start(4) = 3, so file 3; a walk from 0 calls next_part three times to get
  // there.
  const std::vector<uint32_t> expected = {0, 3, 3};
  ASSERT_EQ(g.imports.size(), expected.size());
  for (size_t begin = 0; begin < expected.size(); ++begin) {
    ImportFiles::Walk walk = files.walk(begin);
    for (size_t i = begin; i < expected.size(); ++i) {
      EXPECT_EQ(walk.of(i), expected[i]) << begin << " " << i;
      EXPECT_EQ(&walk.import(i), &g.imports[i]) << begin << " " << i;
      EXPECT_EQ(files.of(i), expected[i]) << i;
    }
  }
}

TEST(ModuleGraph, EmptyProject) {
  ModuleGraph g = build_graph({});
  EXPECT_TRUE(g.files.empty());
  EXPECT_TRUE(g.files_reachable_all.empty());
  EXPECT_TRUE(g.symbols_reachable_all.empty());
}

// Ids a language hands over are checked before they index anything.
TEST(ModuleGraphDeathTest, InconsistentIdsAreFatal) {
  struct Row {
    const char* what;
    void (*spoil)(TestFile*);
    const char* message;
  };
  // bad.ts has symbols 0 and 1 only, and each row puts an id past them in one field; the message
  // counts in bad.ts's own ids, which ok.ts's symbol would shift by one run-wide.
  const Row rows[] = {
      {"parent", [](TestFile* f) { f->analysis.symbols[0].parent = 2; }, "parent of symbol 0 holds symbol id 2"},
      {"binding", [](TestFile* f) { f->import("./x", ImportKind::Named, "x", 9); }, "binding of import 0"},
      {"enclosing", [](TestFile* f) { f->use("x", UseKind::Identifier, 2); }, "enclosing symbol of use 0"},
      {"extra export", [](TestFile* f) { f->also_exported(2, "x"); }, "symbol of extra export name 0 holds symbol id 2"},
  };
  for (const Row& r : rows) {
    TestFile ok{"ok.ts"};
    ok.decl("a");
    TestFile bad{"bad.ts"};
    bad.decl("a");
    bad.decl("b");
    r.spoil(&bad);
    EXPECT_EXIT(build_graph({ok, bad}), testing::ExitedWithCode(101), std::string("bad.ts: ") + r.message)
        << r.what;
  }
}

// Joined in parts on a pool, the first broken file in file order is the one
// reported, whichever part finishes first.
TEST(ModuleGraphDeathTest, FirstBrokenFileIsReportedOnAPool) {
  auto run = [] {
    std::vector<TestFile> files;
    for (int i = 0; i < 900; ++i) {
      TestFile f;
      f.rel = "f";
      f.rel += std::to_string(i);
      f.rel += ".ts";
      f.decl("a");
      // Files 300 and 700 hold a use whose enclosing id 5 is past their single symbol; 900 files
      // let the join be split over the pool.
      if (i == 700 || i == 300) f.use("x", UseKind::Identifier, 5);
      files.push_back(std::move(f));
    }
    std::string err;
    std::unique_ptr<WorkerPool> pool = WorkerPool::create(4, 0, &err);
    build_graph(std::move(files), pool.get());
  };
  // File 300 must be named even when the part holding file 700 is checked first.
  EXPECT_EXIT(run(), testing::ExitedWithCode(101), "f300.ts: enclosing symbol of use 0 holds symbol id 5");
}

}  // namespace
}  // namespace vrn
