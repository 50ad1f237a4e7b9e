/*
 * Checks the Rust merge on a JS-only run: combined report order, Rust files and lines added,
 * categories, dead lines and percentage recounted, other fields untouched, plus no Rust findings,
 * dead lines above the total and a zero total.
 */
#include "rustc/rust_merge.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

// Builds a finding that varies only in category, path, start line, line count and language;
// UnusedFile findings get an empty name, every other category the name "n".
Finding finding(Category category, const char* path, uint32_t line, uint32_t lines, const char* language) {
  Finding f;
  f.category = category;
  f.path = path;
  f.name = category == Category::UnusedFile ? "" : "n";
  f.language = language;
  f.start.line = line;
  f.lines = lines;
  return f;
}

// A summary as a JS-only run leaves it: the two JS findings' 10 and 4 lines give 14 dead lines, 28
// percent of 50.
Summary js_summary() {
  Summary s;
  s.files = 3;
  s.unparsed = 1;
  s.unparsed_files = {"bad.js"};
  s.reachable_files = 2;
  s.symbols = 7;
  s.entry_points = 1;
  s.by_category = {{Category::UnusedFile, 1, 10}, {Category::UnusedExport, 1, 4}};
  s.total_lines = 50;
  s.dead_lines = 14;
  s.percentage = 28.0;
  s.detection_date = "2026-03-04T05:06:07.089Z";
  return s;
}

TEST(MergeRustFindings, ReportOrderAndSummary) {
  RunFindings findings({finding(Category::UnusedFile, "src/orphan.js", 1, 10, "js"),
                        finding(Category::UnusedExport, "src/a.js", 3, 4, "js")});
  Summary summary = js_summary();
  merge_rust_findings(&findings, &summary,
                      {finding(Category::UnusedSymbol, "src/b.rs", 1, 3, "rust"),
                       finding(Category::UnusedMember, "native/lib.rs", 2, 5, "rust")},
                      2, 20);
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_EQ(findings.brief(0).path, "src/orphan.js");  // file findings first, then by path
  // Sorting by path puts "native/lib.rs" before both "src/" paths, so the Rust member comes
  // second.
  EXPECT_EQ(findings.brief(1).path, "native/lib.rs");
  EXPECT_EQ(findings.brief(2).path, "src/a.js");
  EXPECT_EQ(findings.brief(3).path, "src/b.rs");

  // 3 files plus 2 Rust files, and 50 plus 20 lines.
  EXPECT_EQ(summary.files, 5u);
  EXPECT_EQ(summary.total_lines, 70u);
  ASSERT_EQ(summary.by_category.size(), 4u);
  const std::pair<Category, uint32_t> expected[] = {{Category::UnusedFile, 10},
                                                    {Category::UnusedExport, 4},
                                                    {Category::UnusedSymbol, 3},
                                                    {Category::UnusedMember, 5}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(summary.by_category[i].category, expected[i].first);
    EXPECT_EQ(summary.by_category[i].count, 1u);
    EXPECT_EQ(summary.by_category[i].lines, expected[i].second);
  }
  // 10 + 4 + 3 + 5 dead lines over the new total of 70.
  EXPECT_EQ(summary.dead_lines, 22u);
  EXPECT_DOUBLE_EQ(summary.percentage, 22.0 / 70.0 * 100.0);
  // Untouched.
  Summary before = js_summary();
  EXPECT_EQ(summary.unparsed, before.unparsed);
  EXPECT_EQ(summary.unparsed_files, before.unparsed_files);
  EXPECT_EQ(summary.reachable_files, before.reachable_files);
  EXPECT_EQ(summary.symbols, before.symbols);
  EXPECT_EQ(summary.entry_points, before.entry_points);
  EXPECT_EQ(summary.detection_date, before.detection_date);
}

TEST(MergeRustFindings, NoRustFindingsStillCountsTheSources) {
  RunFindings findings({finding(Category::UnusedFile, "src/orphan.js", 1, 10, "js"),
                        finding(Category::UnusedExport, "src/a.js", 3, 4, "js")});
  Summary summary = js_summary();
  // Only counts come in: 3 + 4 = 7 files, 50 + 90 = 140 lines, and the unchanged 14 dead lines
  // become 10 percent.
  merge_rust_findings(&findings, &summary, {}, 4, 90);
  EXPECT_EQ(findings.size(), 2u);
  EXPECT_EQ(summary.files, 7u);
  EXPECT_EQ(summary.rust_files, 4u);
  EXPECT_EQ(summary.total_lines, 140u);
  EXPECT_EQ(summary.dead_lines, 14u);
  EXPECT_DOUBLE_EQ(summary.percentage, 10.0);
}

TEST(MergeRustFindings, DeadLinesCappedAndNoLinesNoPercentage) {
  RunFindings findings;
  Summary summary;
  // 30 dead lines in a 12-line total: dead lines stop at 12 and the percentage at 100.
  merge_rust_findings(&findings, &summary, {finding(Category::UnusedSymbol, "a.rs", 1, 30, "rust")}, 1, 12);
  EXPECT_EQ(summary.dead_lines, 12u);
  EXPECT_DOUBLE_EQ(summary.percentage, 100.0);

  findings = RunFindings();
  summary = Summary{};
  // Zero total lines: the finding still counts in by_category, while dead lines and percentage
  // stay 0.
  merge_rust_findings(&findings, &summary, {finding(Category::UnusedSymbol, "gone.rs", 1, 3, "rust")}, 0, 0);
  EXPECT_EQ(summary.dead_lines, 0u);
  EXPECT_EQ(summary.percentage, 0.0);
  ASSERT_EQ(summary.by_category.size(), 1u);
  EXPECT_EQ(summary.by_category[0].count, 1u);
}

}  // namespace
}  // namespace vrn
