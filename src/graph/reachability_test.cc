#include "graph/reachability.h"

#include <gtest/gtest.h>

#include "graph/test_project.h"

namespace vrn {
namespace {

using testing_project::build_graph;
using testing_project::TestFile;

// The global id of the symbol `name` declared in file `file` (the last one
// when the name is declared twice).
uint32_t id_of(const ModuleGraph& g, uint32_t file, std::string_view name) {
  auto [begin, end] = g.file_symbols[file];
  for (uint32_t id = end; id-- > begin;) {
    if (g.symbols[id].name == name) return id;
  }
  ADD_FAILURE() << "no symbol " << name;
  return 0;
}

bool alive(const ModuleGraph& g, uint32_t file, std::string_view name, ReachMode mode = ReachMode::Production) {
  const auto& set = mode == ReachMode::All ? g.symbols_reachable_all : g.symbols_reachable_prod;
  return set.count(id_of(g, file, name)) != 0;
}

TEST(Reachability, TestOnlyImporters) {
  TestFile main{"main.ts", "typescript", true};
  main.import("./lib", ImportKind::Named, "prod");
  main.import("./fixtures.test", ImportKind::Bare);
  TestFile spec{"lib.test.ts", "typescript", false, true};
  spec.import("./lib", ImportKind::Named, "helper");
  spec.import("./only-tests", ImportKind::Bare);
  TestFile lib{"lib.ts"};
  lib.exported("prod");
  lib.exported("helper");
  TestFile only{"only-tests.ts"};
  only.exported("x");
  // A test file that production code imports.
  TestFile fixtures{"fixtures.test.ts", "typescript", false, true};
  fixtures.import("./lib", ImportKind::Named, "fromFixture");
  lib.exported("fromFixture");
  ModuleGraph g = build_graph({main, spec, lib, only, fixtures});

  EXPECT_TRUE(tests_only_file(g, 3));
  EXPECT_FALSE(tests_only_file(g, 2));
  EXPECT_TRUE(g.files_reachable_prod.count(4));  // reached through production code
  EXPECT_FALSE(g.files_reachable_prod.count(1));
  EXPECT_TRUE(alive(g, 2, "prod"));
  EXPECT_FALSE(alive(g, 2, "helper"));  // only a test file imports it by name
  EXPECT_TRUE(alive(g, 2, "helper", ReachMode::All));
  EXPECT_TRUE(tests_only_symbol(g, id_of(g, 2, "helper")));
  // A test file reached from production code still imports nothing in Production.
  EXPECT_FALSE(alive(g, 2, "fromFixture"));
  EXPECT_TRUE(alive(g, 2, "fromFixture", ReachMode::All));
  EXPECT_FALSE(is_imported_by(g, 2, "fromFixture", ReachMode::Production));
  EXPECT_FALSE(tests_only_symbol(g, id_of(g, 2, "prod")));

  EXPECT_TRUE(is_imported_by(g, 2, "helper", ReachMode::All));
  EXPECT_FALSE(is_imported_by(g, 2, "helper", ReachMode::Production));
  EXPECT_TRUE(is_imported_by(g, 2, "prod", ReachMode::Production));
  EXPECT_FALSE(is_imported_by(g, 2, "missing", ReachMode::All));
  EXPECT_EQ(g.imported_prod.count(FileName{2, "helper"}), 0u);
}

TEST(Reachability, SeedsOfAReachableFile) {
  TestFile entry{"main.ts", "typescript", true};
  entry.exported("exportedApi");
  uint32_t used = entry.decl("usedAtTop");
  entry.decl("unused");
  uint32_t fn = entry.decl("calledFromUsed");
  entry.decl("decorated", SymbolFlags::TOP_LEVEL | SymbolFlags::DECORATED);
  entry.decl("abstract", SymbolFlags::TOP_LEVEL | SymbolFlags::ABSTRACT);
  entry.decl("implicit", SymbolFlags::IMPLICIT_USE);
  entry.decl("global", SymbolFlags::TOP_LEVEL | SymbolFlags::FRAMEWORK_GLOBAL);
  entry.decl("private", SymbolFlags::TOP_LEVEL | SymbolFlags::PRIVATE | SymbolFlags::OVERRIDE);
  entry.use("usedAtTop");
  entry.use("calledFromUsed", UseKind::Identifier, used);
  entry.use("unused", UseKind::StringLiteral);  // a string never links
  (void)fn;
  entry.import("./lib", ImportKind::Named, "renamedExport");
  entry.import("./lib", ImportKind::Named, "localName");
  TestFile lib{"lib.ts"};
  lib.decl("original", SymbolFlags::TOP_LEVEL, SymbolKind::Function, "renamedExport");
  lib.decl("localName", SymbolFlags::TOP_LEVEL, SymbolKind::Function, "publicName");
  lib.exported("notImported");
  lib.decl("decoratedInLib", SymbolFlags::TOP_LEVEL | SymbolFlags::DECORATED);
  TestFile dead{"dead.ts"};
  dead.decl("decoratedInDeadFile", SymbolFlags::TOP_LEVEL | SymbolFlags::DECORATED);
  ModuleGraph g = build_graph({entry, lib, dead});

  for (const char* name : {"exportedApi", "usedAtTop", "calledFromUsed", "decorated", "abstract", "implicit",
                           "global"}) {
    EXPECT_TRUE(alive(g, 0, name)) << name;
  }
  EXPECT_FALSE(alive(g, 0, "unused"));
  EXPECT_FALSE(alive(g, 0, "private"));
  EXPECT_TRUE(alive(g, 1, "original"));   // by its export name
  EXPECT_TRUE(alive(g, 1, "localName"));  // by its own name
  EXPECT_FALSE(alive(g, 1, "notImported"));
  EXPECT_TRUE(alive(g, 1, "decoratedInLib"));
  EXPECT_FALSE(alive(g, 2, "decoratedInDeadFile", ReachMode::All));  // its file is unreached
}

// A declaration exported under several names is alive when any of them is
// imported, and so is what it uses.
TEST(Reachability, ExportedUnderSeveralNames) {
  TestFile entry{"main.tsx", "tsx", true};
  entry.import("./Header", ImportKind::Default);
  entry.import("./lib", ImportKind::Named, "y");
  TestFile header{"Header.tsx", "tsx"};
  header.decl("Props", SymbolFlags::TOP_LEVEL, SymbolKind::TypeAlias);
  const uint32_t component = header.exported("Header");
  header.also_exported(component, "default");
  header.decl("Button");
  header.use("Props", UseKind::Identifier, component);
  header.use("Button", UseKind::Identifier, component);
  TestFile lib{"lib.ts"};
  lib.exported("first");
  lib.also_exported(lib.exported("x"), "y");
  const uint32_t z = lib.exported("z");
  lib.also_exported(z, "w");
  lib.also_exported(z, "v");
  ModuleGraph g = build_graph({entry, header, lib});

  // Rebased to run-wide ids, in id order.
  ASSERT_EQ(g.extra_exports.size(), 4u);
  EXPECT_EQ(extra_exports_of(g, id_of(g, 1, "Header")).size(), 1u);
  EXPECT_EQ(extra_exports_of(g, id_of(g, 2, "z"))[1].name, "v");
  EXPECT_TRUE(extra_exports_of(g, id_of(g, 2, "first")).empty());
  for (const char* name : {"Header", "Props", "Button"}) EXPECT_TRUE(alive(g, 1, name)) << name;
  EXPECT_TRUE(alive(g, 2, "x"));
  EXPECT_FALSE(alive(g, 2, "z", ReachMode::All));
}

TEST(Reachability, NamespaceAndStarImportsKeepEveryExport) {
  TestFile entry{"main.ts", "typescript", true};
  entry.import("./ns", ImportKind::Namespace);
  entry.import("./star", ImportKind::StarReexport);
  TestFile ns{"ns.ts"};
  ns.exported("a");
  ns.exported("b");
  ns.decl("local");
  TestFile star{"star.ts"};
  star.exported("c");
  TestFile unreached{"unreached.ts"};
  unreached.import("./other", ImportKind::Namespace);
  TestFile other{"other.ts"};
  other.exported("d");
  ModuleGraph g = build_graph({entry, ns, star, unreached, other});
  EXPECT_TRUE(alive(g, 1, "a"));
  EXPECT_TRUE(alive(g, 1, "b"));
  EXPECT_FALSE(alive(g, 1, "local"));
  EXPECT_TRUE(alive(g, 2, "c"));
  EXPECT_EQ(g.namespace_targets, (IdSet{1, 2}));  // unreached importers do not count
  EXPECT_FALSE(alive(g, 4, "d", ReachMode::All));
}

TEST(Reachability, SameNameTopLevelDeclarations) {
  TestFile entry{"main.ts", "typescript", true};
  uint32_t first = entry.decl("dup");
  uint32_t second = entry.decl("dup");
  entry.decl("helper", 0);  // not top-level: no use reaches it by name
  entry.use("dup");
  entry.use("helper");
  entry.use("elsewhere");
  TestFile other{"other.ts"};
  other.decl("elsewhere");
  entry.import("./other", ImportKind::Bare);
  ModuleGraph g = build_graph({entry, other});
  EXPECT_FALSE(g.symbols_reachable_prod.count(first));
  EXPECT_TRUE(g.symbols_reachable_prod.count(second));
  EXPECT_FALSE(alive(g, 0, "helper"));
  EXPECT_FALSE(alive(g, 1, "elsewhere"));  // identifiers resolve within their own file
}

TEST(Reachability, MembersAndClasses) {
  TestFile entry{"main.ts", "typescript", true};
  uint32_t live_class = entry.decl("Live", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  entry.decl("live_member", SymbolFlags::CLASS_MEMBER, SymbolKind::Method, std::nullopt, live_class);
  uint32_t dead_class = entry.decl("Dead", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  entry.decl("read", SymbolFlags::CLASS_MEMBER, SymbolKind::Method, std::nullopt, dead_class);
  uint32_t quiet = entry.decl("Quiet", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  entry.decl("never", SymbolFlags::CLASS_MEMBER, SymbolKind::Property, std::nullopt, quiet);
  uint32_t fn = entry.decl("deadFn");
  entry.use("Live");
  entry.use("read", UseKind::Member);
  entry.use("never", UseKind::Member, fn);  // inside a dead declaration: no effect
  TestFile lib{"lib.ts"};
  lib.decl("read", 0, SymbolKind::EnumMember);
  lib.decl("read", 0, SymbolKind::Property);
  lib.decl("read", SymbolFlags::TOP_LEVEL, SymbolKind::Function);  // not a member
  entry.import("./lib", ImportKind::Bare);
  ModuleGraph g = build_graph({entry, lib});

  EXPECT_TRUE(alive(g, 0, "live_member"));  // a reached class keeps its members
  EXPECT_TRUE(alive(g, 0, "Dead"));         // a reached member keeps its class
  EXPECT_FALSE(alive(g, 0, "Quiet"));
  EXPECT_FALSE(alive(g, 0, "never"));
  // A member read reaches every member of that name in the project.
  auto [begin, end] = g.file_symbols[1];
  EXPECT_TRUE(g.symbols_reachable_prod.count(begin));
  EXPECT_TRUE(g.symbols_reachable_prod.count(begin + 1));
  EXPECT_FALSE(g.symbols_reachable_prod.count(end - 1));
}

// A member the runtime calls (constructor, toString, __init__) is alive
// exactly when its class is: it keeps no class alive, neither by itself
// nor when its name is read, while marks that make a declaration alive by
// themselves still keep its class.
TEST(Reachability, RuntimeCalledMembersLiveWithTheirClass) {
  constexpr uint16_t kImplicit = SymbolFlags::CLASS_MEMBER | SymbolFlags::IMPLICIT_USE;
  TestFile entry{"main.ts", "typescript", true};
  entry.import("./lib", ImportKind::Bare);
  uint32_t live = entry.decl("Live", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  entry.decl("toString", kImplicit, SymbolKind::Method, std::nullopt, live);
  uint32_t dead = entry.decl("DeadLocal", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  uint32_t ctor = entry.decl("constructor", kImplicit, SymbolKind::Method, std::nullopt, dead);
  entry.decl("setup", SymbolFlags::CLASS_MEMBER, SymbolKind::Method, std::nullopt, dead);
  entry.decl("onlyInCtor");
  uint32_t kept = entry.decl("Decorated", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  entry.decl("__call__", kImplicit | SymbolFlags::DECORATED, SymbolKind::Method, std::nullopt, kept);
  // A class nested in a dead class lives with it too.
  uint32_t outer = entry.decl("DeadOuter", SymbolFlags::TOP_LEVEL, SymbolKind::Class);
  uint32_t inner = entry.decl("Inner", SymbolFlags::CLASS_MEMBER, SymbolKind::Class, std::nullopt, outer);
  entry.decl("__init__", kImplicit, SymbolKind::Method, std::nullopt, inner);
  // Nothing reaches a class declared in a function by name: its
  // runtime-called members keep it, so that its other members are checked.
  uint32_t local = entry.decl("InFunction", 0, SymbolKind::Class);
  entry.decl("__repr__", kImplicit, SymbolKind::Method, std::nullopt, local);
  entry.use("Live");
  // Live code reads the runtime-called names: no class of them revives.
  entry.use("constructor", UseKind::Member);
  entry.use("toString", UseKind::Member);
  // What only the dead constructor uses dies with it.
  entry.use("setup", UseKind::Member, ctor);
  entry.use("onlyInCtor", UseKind::Identifier, ctor);
  TestFile lib{"lib.ts"};
  uint32_t exported = lib.decl("DeadExported", SymbolFlags::TOP_LEVEL, SymbolKind::Class, "DeadExported");
  lib.decl("constructor", kImplicit, SymbolKind::Method, std::nullopt, exported);
  lib.decl("toString", kImplicit, SymbolKind::Method);  // no class to live with: alive by itself
  ModuleGraph g = build_graph({entry, lib});

  for (ReachMode mode : {ReachMode::All, ReachMode::Production}) {
    EXPECT_TRUE(alive(g, 0, "Live", mode));
    EXPECT_TRUE(alive(g, 0, "toString", mode));  // its class is alive
    for (const char* name : {"DeadLocal", "constructor", "setup", "onlyInCtor", "DeadOuter", "Inner", "__init__"}) {
      EXPECT_FALSE(alive(g, 0, name, mode)) << name;
    }
    EXPECT_TRUE(alive(g, 0, "Decorated", mode));
    EXPECT_TRUE(alive(g, 0, "InFunction", mode));
    EXPECT_FALSE(alive(g, 1, "DeadExported", mode));
    EXPECT_FALSE(alive(g, 1, "constructor", mode));
    EXPECT_TRUE(alive(g, 1, "toString", mode));
  }
}

// "{prefix}{n}", built in place: the concatenation of a literal and a
// number trips a false -Wrestrict of the compiler.
std::string numbered(const char* prefix, uint32_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// Enough files that the name uses are linked in several parts, each
// numbering the member names it reads on its own.
TEST(Reachability, UsesAcrossManyFiles) {
  constexpr uint32_t kFiles = 40;
  std::vector<TestFile> files;
  for (uint32_t f = 0; f < kFiles; ++f) {
    TestFile file{numbered("f", f) + ".ts", "typescript", true};
    uint32_t a = file.decl("a");
    uint32_t b = file.decl("b");
    uint32_t cls = file.decl(numbered("C", f), SymbolFlags::TOP_LEVEL, SymbolKind::Class);
    file.decl(numbered("m", f), SymbolFlags::CLASS_MEMBER, SymbolKind::Method, std::nullopt, cls);
    if (f % 3 != 0) file.use("a");
    file.use("b", UseKind::Identifier, a);
    file.use(numbered("m", (f + 1) % kFiles), UseKind::Member, b);
    file.use("noSuchMember", UseKind::Member, b);
    files.push_back(std::move(file));
  }
  ModuleGraph g = build_graph(files);
  for (uint32_t f = 0; f < kFiles; ++f) {
    const bool used = f % 3 != 0, read = (f + kFiles - 1) % kFiles % 3 != 0;
    EXPECT_EQ(alive(g, f, "a"), used) << f;
    EXPECT_EQ(alive(g, f, "b"), used) << f;
    EXPECT_EQ(alive(g, f, numbered("m", f)), read) << f;
    EXPECT_EQ(alive(g, f, numbered("C", f)), read) << f;
  }
}

// The imports of a name, grouped by imported file and sorted by name there,
// keep import order even where one file's importers lie in every range the
// index is built in.
TEST(Reachability, NamedImportsInImportOrder) {
  constexpr uint32_t kFiles = 30;
  std::vector<TestFile> files;
  for (uint32_t f = 0; f < kFiles; ++f) {
    TestFile file{numbered("m", f) + ".ts", "typescript", f == 0};
    file.exported("x");
    for (uint32_t k = 0; k < 6; ++k) {
      const uint32_t to = (f * 7 + k * 11) % 5;  // few imported files, many importers each
      const uint32_t b = file.binding(numbered("b", k));
      const std::string spec = numbered("./m", to);
      if (k == 2) {
        file.import(spec, ImportKind::Namespace, {}, b);  // brings in no single name
      } else {
        file.import(spec, k % 2 ? ImportKind::Default : ImportKind::Named, numbered("n", f * 10 + k), b);
      }
    }
    file.import("./missing", ImportKind::Named, "x");
    files.push_back(std::move(file));
  }
  ModuleGraph g = build_graph(files);
  const ReachIndex index = build_reach_index(g);
  size_t listed = 0;
  for (uint32_t f = 0; f < kFiles; ++f) {
    std::vector<std::pair<std::string_view, uint32_t>> expected;  // (name, importer)
    for (uint32_t i = 0; i < g.imports.size(); ++i) {
      if (g.resolutions[i] == f && import_name(g.imports[i])) expected.emplace_back(*import_name(g.imports[i]), ImportFiles(g).of(i));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string_view, uint32_t>> listed_here;
    for (const ImportersByName::Entry& e : index.importers.of(f)) listed_here.emplace_back(index.importers.name(e), e.from);
    EXPECT_EQ(listed_here, expected) << f;
    listed += expected.size();
  }
  EXPECT_EQ(listed, kFiles * 5u);
}

// Each importer's list holds its resolved imports in import order, the
// records its Glob imports added after its own; files with no resolved
// import, first, last and between, have empty lists.
TEST(Reachability, FileImportsInImportOrder) {
  constexpr uint32_t kFiles = 40;
  std::vector<TestFile> files;
  for (uint32_t f = 0; f < kFiles; ++f) {
    TestFile file{"src/" + numbered("m", f) + ".ts", "typescript", f == 1};
    file.exported("x");
    if (f % 5 == 0) {
      file.import("./missing", ImportKind::Named, "x");
    } else {
      for (uint32_t k = 0; k < f % 4 + 1; ++k) file.import(numbered("./m", (f * 3 + k * 7) % kFiles), ImportKind::Named, "x");
      if (f % 7 == 3) file.import("./*.ts", ImportKind::Glob);
      file.import("./missing", ImportKind::Bare);
    }
    files.push_back(std::move(file));
  }
  ModuleGraph g = build_graph(files);
  ASSERT_FALSE(g.glob_importers.empty());  // Glob records were added
  const ImportFiles import_files(g);
  std::vector<std::vector<uint32_t>> expected(kFiles);
  for (uint32_t i = 0; i < g.imports.size(); ++i) {
    if (g.resolutions[i]) expected[import_files.of(i)].push_back(*g.resolutions[i]);
  }
  const ReachIndex index = build_reach_index(g);
  for (uint32_t f = 0; f < kFiles; ++f) {
    const std::span<const uint32_t> listed = index.file_imports.of(f);
    EXPECT_EQ(std::vector<uint32_t>(listed.begin(), listed.end()), expected[f]) << f;
  }
}

TEST(Reachability, CyclesAndTypeOnlyImports) {
  TestFile a{"a.ts", "typescript", true};
  a.import("./b", ImportKind::Named, "b").type_only = true;
  TestFile b{"b.ts"};
  b.exported("b");
  b.import("./a", ImportKind::Named, "a");
  a.exported("a");
  TestFile c{"c.ts"};
  c.import("./c", ImportKind::Bare);  // imports itself, unreached
  ModuleGraph g = build_graph({a, b, c});
  EXPECT_EQ(g.files_reachable_prod, (IdSet{0, 1}));
  EXPECT_TRUE(alive(g, 1, "b"));
  EXPECT_FALSE(g.files_reachable_all.count(2));
}

TEST(Reachability, NoRootsReachNothing) {
  TestFile a{"a.ts"};
  a.exported("x", SymbolFlags::TOP_LEVEL | SymbolFlags::DECORATED);
  a.use("x");
  a.import("./b", ImportKind::Bare);
  TestFile b{"b.ts"};
  ModuleGraph g = build_graph({a, b});
  EXPECT_TRUE(g.files_reachable_all.empty());
  EXPECT_TRUE(g.files_reachable_prod.empty());
  EXPECT_TRUE(g.symbols_reachable_all.empty());
  EXPECT_TRUE(g.symbols_reachable_prod.empty());
}

TEST(Reachability, PublicWalksMatchTheGraph) {
  TestFile entry{"main.ts", "typescript", true};
  entry.import("./lib", ImportKind::Named, "f");
  entry.use("g", UseKind::Member);
  TestFile t{"main.test.ts", "typescript", false, true};
  t.import("./lib", ImportKind::Named, "h");
  TestFile lib{"lib.ts"};
  lib.exported("f");
  lib.exported("h");
  lib.decl("g", 0, SymbolKind::Method);
  ModuleGraph g = build_graph({entry, t, lib});
  for (ReachMode mode : {ReachMode::All, ReachMode::Production}) {
    bool all = mode == ReachMode::All;
    EXPECT_EQ(reach_files(g, mode), all ? g.files_reachable_all : g.files_reachable_prod);
    EXPECT_EQ(reach_symbols(g, mode), all ? g.symbols_reachable_all : g.symbols_reachable_prod);
  }
  EXPECT_EQ(g.symbols_reachable_all.size(), 3u);
  EXPECT_EQ(g.symbols_reachable_prod.size(), 2u);
}

}  // namespace
}  // namespace vrn
