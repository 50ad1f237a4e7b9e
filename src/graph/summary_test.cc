/*
 * Tests compute_summary and its helpers on hand-built ModuleGraphs and finding lists: an empty
 * run, unread directories merged among unparsed files, per-category order and counts, the
 * dead-line cap, equal sums with and without a pool, and the timestamp layout. finding and file
 * fill only the fields the summary reads.
 */
#include "graph/summary.h"

#include <gtest/gtest.h>

#include "finder/worker_pool.h"
#include "graph/module_graph.h"

namespace vrn {
namespace {

Finding finding(Category c, uint32_t lines) {
  Finding f;
  f.category = c;
  f.lines = lines;
  return f;
}

GraphFile file(std::string rel_path, uint32_t lines, bool unparsed = false) {
  GraphFile f;
  f.rel_path = std::move(rel_path);
  f.lines = lines;
  f.unparsed = unparsed;
  return f;
}

TEST(Summary, EmptyRun) {
  ModuleGraph graph;
  Summary s = compute_summary({}, graph, 0, 0);
  EXPECT_EQ(s.files, 0u);
  EXPECT_EQ(s.unparsed, 0u);
  EXPECT_TRUE(s.unparsed_files.empty());
  EXPECT_EQ(s.reachable_files, 0u);
  EXPECT_EQ(s.symbols, 0u);
  EXPECT_EQ(s.entry_points, 0u);
  EXPECT_TRUE(s.by_category.empty());
  EXPECT_EQ(s.dead_lines, 0u);
  EXPECT_EQ(s.total_lines, 0u);
  EXPECT_EQ(s.percentage, 0.0);
}

// Directories that could not be read count as unparsed files, listed in
// byte order among the files: before, between and after them.
TEST(Summary, UnreadDirectoriesAmongUnparsedFiles) {
  ModuleGraph graph;
  graph.files = {file("a.ts", 1, true), file("b/x.ts", 1, true), file("b/y.ts", 1), file("c.ts", 1, true)};
  Summary s = compute_summary({}, graph, 0, 4, nullptr, {"0/", "a/", "b/", "b/z/", "d/"});
  // "a.ts" precedes "a/" because '.' sorts before '/'. "b/" precedes "b/x.ts" as its prefix. The
  // parsed "b/y.ts" is left out.
  EXPECT_EQ(s.unparsed_files, (std::vector<std::string>{"0/", "a.ts", "a/", "b/", "b/x.ts", "b/z/", "c.ts", "d/"}));
  EXPECT_EQ(s.unparsed, 8u);
  EXPECT_EQ(s.files, 4u);
}

TEST(Summary, CountsPerCategoryInCategoryOrder) {
  ModuleGraph graph;
  graph.files = {file("a.ts", 5), file("b.ts", 3, true), file("c.ts", 0), file("d.ts", 7, true)};
  // Nine default symbols make s.symbols 9 whatever they contain.
  graph.symbols.add_part(std::vector<Symbol>(9));
  graph.files_reachable_all = {0, 2};
  // Findings arrive in report order, not category order; a category whose
  // findings have no lines still counts them.
  std::vector<Finding> findings = {finding(Category::UnusedImport, 0), finding(Category::UnusedFile, 2),
                                   finding(Category::UnusedImport, 0), finding(Category::UnusedExport, 1)};
  // Dead lines are 2 + 1 + 0 = 3 out of 8, which gives 37.5 percent.
  Summary s = compute_summary(findings, graph, 3, 8);
  EXPECT_EQ(s.files, 4u);
  EXPECT_EQ(s.unparsed, 2u);
  EXPECT_EQ(s.unparsed_files, (std::vector<std::string>{"b.ts", "d.ts"}));
  EXPECT_EQ(s.reachable_files, 2u);
  EXPECT_EQ(s.symbols, 9u);
  EXPECT_EQ(s.entry_points, 3u);
  ASSERT_EQ(s.by_category.size(), 3u);
  // The order is file, export, import, even though the findings arrived with an import first.
  EXPECT_EQ(s.by_category[0].category, Category::UnusedFile);
  EXPECT_EQ(s.by_category[0].count, 1u);
  EXPECT_EQ(s.by_category[1].category, Category::UnusedExport);
  EXPECT_EQ(s.by_category[2].category, Category::UnusedImport);
  EXPECT_EQ(s.by_category[2].count, 2u);
  EXPECT_EQ(s.by_category[2].lines, 0u);
  EXPECT_EQ(s.dead_lines, 3u);
  EXPECT_EQ(s.total_lines, 8u);
  EXPECT_DOUBLE_EQ(s.percentage, 37.5);
}

TEST(Summary, DeadLinesCappedAtTotal) {
  // A class and its members overlap: their lines add up past the total.
  std::vector<Finding> findings = {finding(Category::UnusedSymbol, 10), finding(Category::UnusedMember, 6)};
  Summary s;
  s.total_lines = 12;
  count_findings(findings, &s);
  EXPECT_EQ(s.dead_lines, 12u);
  EXPECT_EQ(s.percentage, 100.0);

  // Sums past 32 bits are capped, not wrapped.
  findings = {finding(Category::UnusedFile, 0xFFFFFFF0u), finding(Category::UnusedExport, 0x20u)};
  s.total_lines = 100;
  count_findings(findings, &s);
  EXPECT_EQ(s.dead_lines, 100u);
}

TEST(Summary, SameSumsWithAndWithoutAPool) {
  // Several parts, one category absent, and a category whose lines wrap
  // past 32 bits (summed in parts, they must wrap the same).
  std::vector<Finding> findings;
  // 300000 findings span several parts of 65536. Only three categories appear, so by_category
  // holds 3 entries.
  for (uint32_t i = 0; i < 300000; ++i) {
    const Category c = i % 7 == 0 ? Category::UnusedFile : (i % 3 == 0 ? Category::UnusedImport : Category::UnusedExport);
    findings.push_back(finding(c, c == Category::UnusedFile ? 0x10000u + i : i % 11));
  }
  std::string err;
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(4, 0, &err);
  ASSERT_TRUE(pool) << err;
  Summary serial;
  Summary pooled;
  // 4000000000 still fits in 32 bits, so the cap compares against a large total.
  serial.total_lines = pooled.total_lines = 4000000000u;
  count_findings(findings, &serial);
  count_findings(findings, &pooled, pool.get());
  ASSERT_EQ(serial.by_category.size(), 3u);
  ASSERT_EQ(pooled.by_category.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(serial.by_category[i].category, pooled.by_category[i].category);
    EXPECT_EQ(serial.by_category[i].count, pooled.by_category[i].count);
    EXPECT_EQ(serial.by_category[i].lines, pooled.by_category[i].lines);
  }
  EXPECT_EQ(serial.dead_lines, pooled.dead_lines);
  EXPECT_EQ(serial.percentage, pooled.percentage);
}

TEST(Summary, UtcTimestampShape) {
  std::string t = utc_timestamp();
  // 24 characters means a four-digit year followed by millisecond precision.
  ASSERT_EQ(t.size(), 24u) << t;
  for (size_t i : {4u, 7u}) EXPECT_EQ(t[i], '-');
  EXPECT_EQ(t[10], 'T');
  for (size_t i : {13u, 16u}) EXPECT_EQ(t[i], ':');
  EXPECT_EQ(t[19], '.');
  EXPECT_EQ(t[23], 'Z');
  // The year prefix has a fixed width of four digits, so comparing it as a string orders it the
  // same as a number.
  EXPECT_GE(t.substr(0, 4), "2024");
}

}  // namespace
}  // namespace vrn
