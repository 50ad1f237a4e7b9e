/*
 * Tests collect_findings and RunFindings against module graphs built by hand. TestGraph appends
 * files and their symbols straight into a ModuleGraph, marks what is reached, and turns the result
 * of collect_findings into full findings with make_all, so each test checks finished categories,
 * messages, reasons, confidence and positions. Later tests check the filters on confidence and
 * lines, the report order, and that merge places findings made elsewhere as one stable sort would.
 * The last test builds thousands of random files and requires the same findings, byte for byte,
 * with and without a worker pool, and when made by range or by index.
 */
#include "graph/findings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cli/settings.h"
#include "finder/worker_pool.h"
#include "graph/module_graph.h"

namespace vrn {
namespace {

using R = Reason;
// The default flags of symbol(): a top-level declaration.
constexpr uint16_t kTop = SymbolFlags::TOP_LEVEL;

// A graph filled by hand: files first, each followed by its symbols.
struct TestGraph {
  // Built in place by file() and symbol(), then read by collect_findings, which keeps pointing
  // into it.
  ModuleGraph g;
  NameText names;      // what the symbols' names view
  FindingTexts texts;  // what the findings' messages view

  // Makes every finding at once and in report order, so the vector's order is the order
  // collect_findings chose.
  std::vector<Finding> findings(const Settings& settings, WorkerPool* pool = nullptr) {
    return make_all(collect_findings(g, settings, pool), &texts);
  }

  // A file's id is its index in g.files. Its symbol range starts empty at the current symbol
  // count, for example (3, 3), and symbol() widens it. So a file's symbols must be added right
  // after it, before the next file.
  uint32_t file(std::string rel_path, uint32_t lines = 10) {
    GraphFile f;
    f.rel_path = std::move(rel_path);
    f.real_path = "/p/" + f.rel_path;
    f.language = "js";
    f.lines = lines;
    f.id = static_cast<uint32_t>(g.files.size());
    g.files.push_back(std::move(f));
    auto n = static_cast<uint32_t>(g.symbols.size());
    g.file_symbols.emplace_back(n, n);
    return g.files.back().id;
  }
  // Adds a symbol to the last file added; `line` places it.
  uint32_t symbol(std::string name, SymbolKind kind, uint16_t flags = kTop, std::optional<std::string> export_name = {},
                  std::optional<uint32_t> parent = {}, uint32_t line = 0) {
    // The symbol's id is its index in g.symbols, and parents refer to it.
    const auto id = static_cast<uint32_t>(g.symbols.size());
    Symbol s;
    s.name = names.copy(name);
    s.kind = kind;
    s.flags = flags;
    if (export_name) s.export_name = names.copy(*export_name);
    s.parent = parent;
    s.start = Position{line ? line : id + 1, 2, 0};
    s.end = Position{s.start.line + 1, 1, 0};  // two lines
    g.symbols.push_back(std::move(s));
    // Widens the last file's range to take in the new symbol: from (3, 3) to (3, 4).
    g.file_symbols.back().second = static_cast<uint32_t>(g.symbols.size());
    return id;
  }
  GraphFile& f(uint32_t id) { return g.files[id]; }
  // A production reach also counts as a reach from all code. With prod false the file is reached
  // only from tests.
  void reach_file(uint32_t id, bool prod = true) {
    g.files_reachable_all.insert(id);
    if (prod) g.files_reachable_prod.insert(id);
  }
  void reach_symbol(uint32_t id, bool prod = true) {
    g.symbols_reachable_all.insert(id);
    if (prod) g.symbols_reachable_prod.insert(id);
  }
};

// Every category, and no minimum confidence, so no finding is dropped for its score.
Settings all_categories() {
  Settings s;
  s.categories.assign(kAllCategories.begin(), kAllCategories.end());
  s.min_confidence = 0;
  return s;
}

// Returns the first finding with this path and name, or nullptr. A file finding has an empty name.
const Finding* find(const std::vector<Finding>& findings, std::string_view path, std::string_view name) {
  for (const Finding& f : findings) {
    if (f.path == path && f.name == name) return &f;
  }
  return nullptr;
}

TEST(Findings, FileFindings) {
  TestGraph t;
  t.file("lib/orphan.ts", 4);
  t.symbol("orphanExport", SymbolKind::Function, kTop, "orphanExport");
  uint32_t helper = t.file("src/helper.ts", 0);
  t.symbol("unusedHere", SymbolKind::Function);
  t.reach_file(helper, false);  // reached from tests only

  // Default settings. The orphan's export yields no finding of its own, and neither does the
  // declaration in the tests-only file: only the two file findings appear.
  std::vector<Finding> out = t.findings(Settings{});
  ASSERT_EQ(out.size(), 2u);
  const Finding& orphan = out[0];
  EXPECT_EQ(orphan.category, Category::UnusedFile);
  EXPECT_EQ(orphan.path, "lib/orphan.ts");
  EXPECT_EQ(orphan.name, "");
  EXPECT_EQ(orphan.language, "js");
  EXPECT_EQ(orphan.message, "lib/orphan.ts is never imported and is not an entry point");
  EXPECT_EQ(orphan.start, (Position{1, 0, 0}));
  EXPECT_EQ(orphan.end, (Position{4, 0, 0}));
  EXPECT_EQ(orphan.lines, 4u);
  EXPECT_EQ(orphan.symbol_kind, SymbolKind::None);
  EXPECT_EQ(orphan.confidence, 95);
  EXPECT_TRUE(orphan.reasons.empty());
  EXPECT_FALSE(orphan.exported_as || orphan.parent);

  // Only its file finding: the declarations of a tests-only file are not examined.
  const Finding& tests_only = out[1];
  EXPECT_EQ(tests_only.message, "src/helper.ts is only imported by tests");
  EXPECT_EQ(tests_only.end, (Position{1, 0, 0}));  // an empty file still ends on line 1
  EXPECT_EQ(tests_only.reasons, std::vector<Reason>{R::UsedOnlyByTests});
  EXPECT_EQ(tests_only.confidence, 70);

  // Without unused-file the files yield nothing at all, exports included.
  Settings no_files = all_categories();
  no_files.categories = {Category::UnusedExport, Category::UnusedSymbol};
  EXPECT_TRUE(t.findings(no_files).empty());
}

// An unreached file whose path contains a string of the program, next to an unparsed file of the
// scan.
TEST(Findings, FileReasons) {
  TestGraph t;
  t.file("src/components/Button.tsx");
  t.f(0).file_flags.package_index = true;
  t.f(0).dynamic = true;  // never raised on a file finding
  t.file("src/broken.ts");
  t.f(1).unparsed = true;
  // The text is part of the path "src/components/Button.tsx", which raises PathAppearsInString on
  // the file finding.
  t.g.string_names = {"components/Button"};
  std::vector<Finding> out = t.findings(all_categories());
  ASSERT_EQ(out.size(), 1u);  // the unparsed file yields nothing of its own
  EXPECT_EQ(out[0].reasons, (std::vector<Reason>{R::PathAppearsInString, R::UnparsedModule, R::PackageSurface}));
  // Three reasons take 95 down to 15.
  EXPECT_EQ(out[0].confidence, 95 - 40 - 20 - 20);
}

// One reached file with one declaration per case. Symbols get lines in the order added, so the
// expected list below is also the report order.
TEST(Findings, DeclarationCategoriesAndMessages) {
  TestGraph t;
  uint32_t a = t.file("src/a.ts", 100);
  uint32_t unused_import = t.symbol("unusedImport", SymbolKind::Import);
  uint32_t used_import = t.symbol("usedImport", SymbolKind::Import);
  t.symbol("reimported", SymbolKind::Import);
  t.symbol("dead", SymbolKind::Function);
  uint32_t live = t.symbol("live", SymbolKind::Function);
  uint32_t by_tests = t.symbol("byTests", SymbolKind::Variable);
  t.symbol("local", SymbolKind::Variable, 0);  // not top-level
  t.symbol("Plain", SymbolKind::Class, kTop, "Plain");
  t.symbol("inner", SymbolKind::TypeAlias, kTop, "outer");
  t.symbol("Imported", SymbolKind::Interface, kTop, "Imported");
  uint32_t tested = t.symbol("tested", SymbolKind::Function, kTop, "tested");
  uint32_t klass = t.symbol("Klass", SymbolKind::Class);
  t.symbol("method", SymbolKind::Method, SymbolFlags::CLASS_MEMBER, {}, klass);
  t.symbol("read", SymbolKind::Property, SymbolFlags::CLASS_MEMBER, {}, klass);
  t.symbol("constructor", SymbolKind::Method, SymbolFlags::CLASS_MEMBER | SymbolFlags::IMPLICIT_USE, {}, klass);
  uint32_t dead_class = t.symbol("DeadClass", SymbolKind::Class);
  t.symbol("deadMethod", SymbolKind::Method, SymbolFlags::CLASS_MEMBER, {}, dead_class);
  t.symbol("Loose", SymbolKind::EnumMember, 0);
  t.symbol("global", SymbolKind::Function, kTop | SymbolFlags::FRAMEWORK_GLOBAL);
  t.symbol("<anonymous>", SymbolKind::Function);
  t.reach_file(a);
  t.reach_symbol(live);
  t.reach_symbol(by_tests, false);
  t.reach_symbol(tested, false);
  t.reach_symbol(klass);
  t.g.used_imports = {used_import};
  t.g.imported_all = {FileName{a, "reimported"}};
  t.g.imported_prod = {FileName{a, "Imported"}};
  t.g.member_names = {"read"};
  (void)unused_import;

  // These are left out: usedImport (a used import), reimported (named in imported_all), live and
  // Klass (reached), local (not top-level), Imported (imported by production code), read (its name
  // is read as a member), constructor (implicitly used), deadMethod (its class is already a
  // finding), global (framework global) and <anonymous>.
  std::vector<Finding> out = t.findings(all_categories());
  const struct {
    const char* name;
    Category category;
    const char* message;
  } expected[] = {
      {"unusedImport", Category::UnusedImport, "`unusedImport` is imported but never used"},
      {"dead", Category::UnusedSymbol, "function `dead` is never used in src/a.ts"},
      {"byTests", Category::UnusedSymbol, "variable `byTests` is only used by tests"},
      {"Plain", Category::UnusedExport, "exported class `Plain` is never imported"},
      {"inner", Category::UnusedExport, "type `inner` is exported as `outer` but nothing imports it"},
      {"tested", Category::UnusedExport, "exported function `tested` is only imported by tests"},
      {"method", Category::UnusedMember, "method `Klass.method` is never accessed"},
      {"DeadClass", Category::UnusedSymbol, "class `DeadClass` is never used in src/a.ts"},
      {"Loose", Category::UnusedMember, "enum member `Loose` is never accessed"},
  };
  ASSERT_EQ(out.size(), std::size(expected));
  for (size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(out[i].name, expected[i].name);
    EXPECT_EQ(out[i].category, expected[i].category);
    EXPECT_EQ(out[i].message, expected[i].message);
  }
  const Finding* inner = find(out, "src/a.ts", "inner");
  EXPECT_EQ(inner->exported_as, "outer");
  EXPECT_EQ(inner->symbol_kind, SymbolKind::TypeAlias);
  EXPECT_FALSE(find(out, "src/a.ts", "Plain")->exported_as);
  EXPECT_EQ(find(out, "src/a.ts", "method")->parent, "Klass");
  EXPECT_FALSE(find(out, "src/a.ts", "Loose")->parent);
  EXPECT_EQ(find(out, "src/a.ts", "byTests")->reasons, std::vector<Reason>{R::UsedOnlyByTests});
  // An export imported only by tests: 85, less 25.
  EXPECT_EQ(find(out, "src/a.ts", "tested")->confidence, 85 - 25);
  const Finding* dead = find(out, "src/a.ts", "dead");
  EXPECT_EQ(dead->start, t.g.symbols[3].start);
  EXPECT_EQ(dead->end, t.g.symbols[3].end);
  EXPECT_EQ(dead->lines, 2u);

  // The default selection leaves members out.
  Settings defaults = all_categories();
  // Empty categories stand for the default selection.
  defaults.categories.clear();
  for (const Finding& f : t.findings(defaults)) EXPECT_NE(f.category, Category::UnusedMember) << f.name;
}

// Exports of a file reached as a namespace count as used when their name, or any extra export
// name, is read as a member. The exports of an entry file are checked only when asked for.
TEST(Findings, ExportsReadThroughNamespacesAndEntryFiles) {
  TestGraph t;
  uint32_t ns = t.file("src/ns.ts");
  t.symbol("viaMember", SymbolKind::Function, kTop, "viaMember");
  t.symbol("notRead", SymbolKind::Function, kTop, "notRead");
  uint32_t read_as = t.symbol("readAs", SymbolKind::Function, kTop, "readAs");  // read under a second name
  t.reach_file(ns);
  t.g.namespace_targets = {ns};
  t.g.member_names = {"viaMember", "alsoRead"};
  uint32_t entry = t.file("src/main.ts");
  uint32_t main_fn = t.symbol("main", SymbolKind::Function, kTop, "run");
  t.f(entry).is_entry = true;
  t.reach_file(entry);
  t.reach_symbol(main_fn);
  uint32_t aliased = t.symbol("aliased", SymbolKind::Function, kTop, "aliased");  // imported under a second name
  // main is imported only under its symbol name, which does not count. aliased is imported through
  // its extra export name "default", which does.
  t.g.imported_prod = {FileName{entry, "main"},  // by its own name, not its export name
                       FileName{entry, "default"}};
  t.g.extra_exports = {{read_as, "alsoRead"}, {main_fn, "notImported"}, {aliased, "notImported"}, {aliased, "default"}};

  Settings s = all_categories();
  std::vector<Finding> out = t.findings(s);
  // Only notRead is left. readAs is read as alsoRead, and main.ts's exports are skipped while
  // include_entry_exports is off.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "notRead");
  EXPECT_EQ(out[0].reasons, std::vector<Reason>{R::WildcardReExport});

  s.include_entry_exports = true;
  out = t.findings(s);
  EXPECT_FALSE(find(out, "src/main.ts", "aliased"));
  // A finding keeps the first export name.
  const Finding* main = find(out, "src/main.ts", "main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->message, "function `main` is exported as `run` but nothing imports it");
  EXPECT_EQ(main->reasons, std::vector<Reason>{R::PublicApi});
  // The public-API reason takes main down to 25. That is below 60, so the next call drops it.
  EXPECT_EQ(main->confidence, 25);
  s.min_confidence = 60;
  EXPECT_FALSE(find(t.findings(s), "src/main.ts", "main"));
}

// A test file reached only by tests, next to a reached file that did not parse.
TEST(Findings, TestFilesAndUnparsedRuns) {
  TestGraph t;
  uint32_t spec = t.file("src/a.test.ts");
  t.symbol("fixture", SymbolKind::Function);
  t.symbol("imp", SymbolKind::Import);
  t.f(spec).is_test = true;
  t.reach_file(spec, false);
  uint32_t broken = t.file("src/broken.ts");
  t.symbol("x", SymbolKind::Function);
  t.f(broken).unparsed = true;
  t.reach_file(broken);

  Settings s = all_categories();
  // Without include_tests the test file yields nothing at all, its file finding included.
  EXPECT_TRUE(t.findings(s).empty());

  s.include_tests = true;
  std::vector<Finding> out = t.findings(s);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "fixture");
  EXPECT_EQ(out[0].reasons, (std::vector<Reason>{R::UnparsedModule, R::InTestFile}));
  // The expectations for fixture and imp differ only in their first term: 90 for the function and
  // 100 for the import. Both then lose 20 and 15 for the same two reasons.
  EXPECT_EQ(out[0].confidence, 90 - 20 - 15);
  EXPECT_EQ(out[1].name, "imp");
  EXPECT_EQ(out[1].confidence, 100 - 20 - 15);
}

// One package index file with the attribute rule and dynamic access, checked against string names,
// ambiguous names and member names.
TEST(Findings, DeclarationReasons) {
  TestGraph t;
  uint32_t a = t.file("pkg/index.ts");
  t.f(a).file_flags.package_index = true;
  t.f(a).file_flags.attribute_rule = true;
  t.f(a).dynamic = true;
  t.symbol("shared", SymbolKind::Function, kTop | SymbolFlags::DECORATED, "shared");
  t.symbol("attr", SymbolKind::Function, kTop);
  t.symbol("imp", SymbolKind::Import);
  uint32_t klass = t.symbol("K", SymbolKind::Class);
  t.symbol("m", SymbolKind::Method, SymbolFlags::ABSTRACT | SymbolFlags::OVERRIDE, {}, klass);
  t.reach_file(a);
  t.reach_symbol(klass);
  t.g.string_names = {"shared", "m", "imp"};
  t.g.ambiguous_names = {"shared", "attr", "m"};
  t.g.member_names = {"attr", "shared", "imp"};
  t.g.namespace_targets = {};

  std::vector<Finding> out = t.findings(all_categories());
  // The decorated export: attribute is raised since the file has the rule
  // and the name is read as a member.
  EXPECT_EQ(find(out, "pkg/index.ts", "shared")->reasons,
            (std::vector<Reason>{R::Decorated, R::NameAppearsInString, R::NameReadAsAttribute, R::DynamicAccess,
                                 R::AmbiguousName, R::PackageSurface}));
  // A symbol never carries ambiguous-name.
  EXPECT_EQ(find(out, "pkg/index.ts", "attr")->reasons,
            (std::vector<Reason>{R::NameReadAsAttribute, R::DynamicAccess, R::PackageSurface}));
  // The import is in string_names and member_names as well, yet it carries only DynamicAccess.
  EXPECT_EQ(find(out, "pkg/index.ts", "imp")->reasons, std::vector<Reason>{R::DynamicAccess});
  EXPECT_EQ(find(out, "pkg/index.ts", "m")->reasons,
            (std::vector<Reason>{R::Abstract, R::Overrides, R::NameAppearsInString, R::DynamicAccess,
                                 R::AmbiguousName}));
  // Five reasons take m's confidence all the way to 0.
  EXPECT_EQ(find(out, "pkg/index.ts", "m")->confidence, 0);
}

// The file is reached and its exported interface is never imported, yet a declaration file yields
// no finding.
TEST(Findings, DeclarationFilesYieldNoDeclarations) {
  TestGraph t;
  uint32_t d = t.file("types/api.d.ts");
  t.symbol("Api", SymbolKind::Interface, kTop, "Api");
  t.f(d).file_flags.declaration_file = true;
  t.reach_file(d);
  EXPECT_TRUE(t.findings(all_categories()).empty());
}

// Files are added out of path order, and b.ts has two declarations on the same line, so the order
// must come from sorting.
TEST(Findings, FiltersAndOrder) {
  TestGraph t;
  uint32_t b = t.file("b.ts", 3);
  t.symbol("zeta", SymbolKind::Function, kTop, {}, {}, 5);
  t.symbol("alpha", SymbolKind::Function, kTop, {}, {}, 5);
  t.symbol("early", SymbolKind::Import, kTop, {}, {}, 1);
  t.reach_file(b);
  t.file("c.ts", 5);
  t.file("a.ts", 4);
  t.g.ambiguous_names = {"zeta"};
  uint32_t z = t.file("z.ts", 9);
  // The export's score is 85 less 25 for the ambiguous name, so 60 sits exactly on the threshold
  // tested below.
  t.symbol("ambig", SymbolKind::Function, kTop, "ambig", {}, 1);  // 85 - 25 = 60
  t.reach_file(z);
  t.g.ambiguous_names.insert("ambig");

  Settings s = all_categories();
  std::vector<Finding> out = t.findings(s);
  std::vector<std::string> order;
  for (const Finding& f : out) order.push_back(std::string(f.path) + ":" + std::string(f.name));
  EXPECT_EQ(order, (std::vector<std::string>{"a.ts:", "c.ts:", "b.ts:early", "b.ts:alpha", "b.ts:zeta", "z.ts:ambig"}));

  s.min_confidence = 60;
  // The minimum is inclusive: 60 keeps a score of 60 and 61 drops it.
  EXPECT_TRUE(find(t.findings(s), "z.ts", "ambig"));
  s.min_confidence = 61;
  EXPECT_FALSE(find(t.findings(s), "z.ts", "ambig"));

  s.min_confidence = 0;
  // c.ts, with 5 lines, passes. a.ts, with 4, and every declaration, with 2 lines, do not.
  s.min_lines = 5;  // file findings too
  order.clear();
  for (const Finding& f : t.findings(s)) order.push_back(std::string(f.path) + ":" + std::string(f.name));
  EXPECT_EQ(order, std::vector<std::string>{"c.ts:"});
}

// The report order: file findings first, then path, start line, name.
bool report_order_less(const Finding& a, const Finding& b) {
  bool af = a.category == Category::UnusedFile;
  bool bf = b.category == Category::UnusedFile;
  if (af != bf) return af;
  if (a.path != b.path) return a.path < b.path;
  if (a.start.line != b.start.line) return a.start.line < b.start.line;
  return a.name < b.name;
}

TEST(Findings, MergeKeepsReportOrderAndTies) {
  // Random findings with many equal keys: the order must be the stable
  // order of (file finding first, path, start line, name).
  std::vector<Finding> findings;
  FindingTexts texts;
  uint32_t seed = 7;
  // A small linear congruential generator with a fixed seed, so every run draws the same findings.
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // 2000 findings drawn from few paths, lines and names, so many share a whole key.
  for (uint32_t i = 0; i < 2000; ++i) {
    Finding f;
    f.category = next(4) == 0 ? Category::UnusedFile : Category::UnusedExport;
    f.path = texts.keep(std::string(1, static_cast<char>('a' + next(5))) + (next(2) ? "/x.ts" : ".ts"));
    f.start.line = next(6);
    f.name = texts.keep(next(3) ? std::string(1, static_cast<char>('m' + next(3))) : std::string());
    f.message = texts.keep(std::to_string(i));  // tells equal findings apart
    findings.push_back(std::move(f));
  }
  std::vector<Finding> expected = findings;
  std::stable_sort(expected.begin(), expected.end(), report_order_less);
  // Merged in two halves: the second half's findings come after the
  // first's among equals, as in one stable sort.
  RunFindings run;
  // Two merges: the second batch must land after the first batch's findings that share its keys.
  run.merge(std::vector<Finding>(findings.begin(), findings.begin() + 1000));
  run.merge(std::vector<Finding>(findings.begin() + 1000, findings.end()));
  std::vector<Finding> got = make_all(run, &texts);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].message, expected[i].message) << i;
}

// Everything a reporter may print of a finding, in one string.
std::string describe(const Finding& f) {
  std::string out;
  for (std::string_view part : {f.path, f.name, f.language, f.message, f.exported_as.value_or("-"),
                                f.parent.value_or("-")})
    out.append(part).append("|");
  out += std::to_string(f.start.line) + ":" + std::to_string(f.start.column) + "-" + std::to_string(f.end.line) + "|" +
         std::to_string(f.lines) + "|" + std::to_string(static_cast<int>(f.category)) + "|" +
         std::to_string(static_cast<int>(f.symbol_kind)) + "|" + std::to_string(f.confidence) + "|";
  for (Reason r : f.reasons) out += std::to_string(static_cast<int>(r)) + ",";
  return out;
}

TEST(Findings, SameWithAndWithoutAPool) {
  // Enough files and findings for many parts, paths out of order and
  // repeated, or in order as the pipeline gives them (each file's findings
  // then sorted among themselves), and equal (path, line, name) keys whose
  // order must hold.
  for (uint32_t files : {1500u, 6000u}) {
    TestGraph t;
    uint32_t seed = 11;
    auto next = [&](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (uint32_t i = 0; i < files; ++i) {
      // With 1500 files, paths repeat among 1200 pairs and arrive out of order. With 6000, the
      // six-digit numbers make string order equal to the order added.
      const std::string path = files == 1500 ? "src/d" + std::to_string(next(40)) + "/m" + std::to_string(next(30))
                                             : "src/f" + std::to_string(100000 + i);
      uint32_t f = t.file(path + ".ts", 1 + next(50));
      // Shape 0 leaves the file unreached. 1 lets only tests reach it. 2 makes it a test file and
      // 3 gives it dynamic access. The other shapes keep only the production reach.
      const uint32_t shape = next(8);
      if (shape == 0) continue;  // unreached: a file finding
      t.reach_file(f, shape != 1);  // 1: only tests reach it
      if (shape == 2) t.f(f).is_test = true;
      if (shape == 3) t.f(f).dynamic = true;
      uint32_t cls = t.symbol(std::string(1, static_cast<char>('A' + next(5))), SymbolKind::Class, kTop, "C", {}, 2);
      t.reach_symbol(cls, next(2) == 0);
      for (uint32_t k = 0, n = next(12); k < n; ++k) {
        const uint32_t line = 1 + next(4);
        const std::string name(1, static_cast<char>('p' + next(3)));
        switch (next(5)) {
          case 0: t.symbol(name, SymbolKind::Import, kTop, {}, {}, line); break;
          case 1: t.symbol(name, SymbolKind::Function, kTop, name, {}, line); break;
          case 2: t.symbol(name, SymbolKind::Variable, kTop, "other", {}, line); break;
          case 3: t.symbol(name, SymbolKind::Method, 0, {}, cls, line); break;
          default: t.reach_symbol(t.symbol(name, SymbolKind::Function, kTop, {}, {}, line), next(2) == 0); break;
        }
      }
    }
    // These make q and r raise reasons on the findings that carry those names.
    t.g.string_names = {"q"};
    t.g.ambiguous_names = {"r"};

    std::string err;
    // A null pool reports its error through err.
    std::unique_ptr<WorkerPool> pool = WorkerPool::create(4, 0, &err);
    ASSERT_TRUE(pool) << err;
    Settings s = all_categories();
    s.include_tests = true;
    std::vector<Finding> serial = t.findings(s);
    std::vector<Finding> pooled = t.findings(s, pool.get());
    // Over 5000 findings, enough for the work to be cut into many parts.
    ASSERT_GT(serial.size(), 5000u);
    ASSERT_TRUE(std::is_sorted(serial.begin(), serial.end(), report_order_less));
    ASSERT_EQ(serial.size(), pooled.size());
    for (size_t i = 0; i < serial.size(); ++i) ASSERT_EQ(describe(serial[i]), describe(pooled[i])) << i;

    // Made a part at a time, by range or by index, into a part made before.
    RunFindings run = collect_findings(t.g, s, pool.get());
    FindingPart part;
    // The half-open range [100, 2100) in report order makes 2000 findings.
    run.make(100, 2100, &part, Messages::Made);
    ASSERT_EQ(part.findings.size(), 2000u);
    for (size_t k = 0; k < part.findings.size(); ++k) ASSERT_EQ(describe(part.findings[k]), describe(serial[100 + k]));
    std::vector<uint32_t> picked;
    // Every third index from the last one down, in descending order: for 10 findings, 9, 6, 3.
    // make takes indices in any order and fills the part that was used before.
    for (size_t i = serial.size(); i >= 3; i -= 3) picked.push_back(static_cast<uint32_t>(i - 1));
    run.make(picked, &part, Messages::Made);
    ASSERT_EQ(part.findings.size(), picked.size());
    for (size_t k = 0; k < picked.size(); ++k) ASSERT_EQ(describe(part.findings[k]), describe(serial[picked[k]]));
    // Without messages, the same findings else.
    run.make(picked, &part, Messages::Skipped);
    ASSERT_EQ(part.findings.size(), picked.size());
    for (size_t k = 0; k < picked.size(); ++k) {
      Finding with_message = part.findings[k];
      with_message.message = serial[picked[k]].message;
      ASSERT_EQ(describe(with_message), describe(serial[picked[k]]));
    }

    // Findings made elsewhere, many with the keys of the graph's, come after
    // those among equals, as one stable sort of all would put them.
    std::vector<Finding> made;
    // Every seventh finding counted from the end keeps its graph keys, so each ties with a graph
    // finding. Its message and language then mark it as made elsewhere.
    for (size_t i = 0; i < serial.size(); i += 7) {
      Finding f = serial[serial.size() - 1 - i];
      f.message = "made";
      f.language = "rust";
      made.push_back(f);
    }
    // The expected result appends the made findings after the graph's and sorts stably, so among
    // equals they come last.
    std::vector<Finding> expected = serial;
    expected.insert(expected.end(), made.begin(), made.end());
    std::stable_sort(expected.begin(), expected.end(), report_order_less);
    run.merge(made);
    std::vector<Finding> merged = make_all(run, &t.texts);
    ASSERT_EQ(merged.size(), expected.size());
    for (size_t i = 0; i < merged.size(); ++i) ASSERT_EQ(describe(merged[i]), describe(expected[i])) << i;
    // brief reads through the merged order as well: the first and last positions match the
    // expected ends.
    EXPECT_EQ(run.brief(0).path, expected[0].path);
    EXPECT_EQ(run.brief(merged.size() - 1).lines, expected.back().lines);
  }
}

}  // namespace
}  // namespace vrn
