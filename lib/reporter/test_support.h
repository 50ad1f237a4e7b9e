// Test helpers of the reporter tests: one synthetic run (findings, summary,
// fixed date and elapsed time) and golden-file comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reporter/reporter.h"

namespace vrn::testing {

// VELKO_SOURCE_DIR has to be defined for this to compile; golden files and the sample project are
// read from the source tree, not the build directory.
inline std::filesystem::path testdata_dir() { return std::filesystem::path(VELKO_SOURCE_DIR) / "lib/reporter/testdata"; }

// Compares `actual` with testdata/<name> byte for byte; VELKO_UPDATE_GOLDEN=1
// rewrites the file instead.
inline void expect_golden(const std::string& name, const std::string& actual) {
  std::filesystem::path path = testdata_dir() / name;
  const char* update = std::getenv("VELKO_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites, and a rewriting run returns without comparing, so it cannot
  // fail on content.
  if (update && std::string(update) == "1") {
    // Binary mode keeps the bytes as they are, matching the binary read below.
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // An ASSERT in this void helper returns only from the helper; the calling test keeps running.
  ASSERT_TRUE(in.good()) << "missing golden file " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "golden file " << name;
}

// Where the findings tests make keep their paths and names: for the whole
// test run.
inline FindingTexts& kept_texts() {
  // make_finding stores what keep() returns as the path, name and message, so these texts have to
  // stay alive as long as the findings; a function-local static keeps them for the whole run.
  static FindingTexts texts;
  return texts;
}

inline Finding make_finding(Category category, std::string path, std::string name, SymbolKind kind, Position start,
                            Position end, uint32_t lines, uint8_t confidence, std::vector<Reason> reasons,
                            std::string message) {
  Finding f;
  f.category = category;
  f.path = kept_texts().keep(std::move(path));
  f.name = kept_texts().keep(std::move(name));
  // Every finding starts as "js"; the Python findings change their language afterwards.
  f.language = "js";
  f.symbol_kind = kind;
  f.start = start;
  f.end = end;
  f.lines = lines;
  f.confidence = confidence;
  f.reasons = std::move(reasons);
  f.message = kept_texts().keep(std::move(message));
  return f;
}

// A run in report order: file findings first, then by path and line.
inline std::vector<Finding> sample_findings() {
  using C = Category;
  using K = SymbolKind;
  using R = Reason;
  std::vector<Finding> out;
  out.push_back(make_finding(C::UnusedFile, "src/legacy/old.ts", "", K::None, {1, 0, 0}, {40, 0, 0}, 40, 95, {},
                             "src/legacy/old.ts is never imported and is not an entry point"));
  out.push_back(make_finding(C::UnusedFile, "src/only-tests.ts", "", K::None, {1, 0, 0}, {12, 0, 0}, 12, 70,
                             {R::UsedOnlyByTests}, "src/only-tests.ts is only imported by tests"));
  out.push_back(make_finding(C::UnusedExport, "src/util.ts", "formatDate", K::Function, {5, 16, 92},
                             {17, 1, 420}, 13, 85, {}, "exported function `formatDate` is never imported"));
  Finding parse = make_finding(C::UnusedExport, "src/util.ts", "parse", K::Function, {22, 0, 466}, {24, 1, 528}, 3,
                               85, {}, "function `parse` is exported as `parseDate` but nothing imports it");
  parse.exported_as = "parseDate";
  out.push_back(parse);
  out.push_back(make_finding(C::UnusedSymbol, "src/util.ts", "helper", K::TypeAlias, {26, 6, 571}, {26, 23, 588}, 1,
                             55, {R::NameAppearsInString}, "type `helper` is never used in src/util.ts"));
  out.push_back(make_finding(C::UnusedImport, "src/views/Main.vue", "ref", K::Import, {3, 9, 40}, {3, 12, 43}, 1,
                             100, {}, "`ref` is imported but never used"));
  Finding render = make_finding(C::UnusedMember, "src/widget.ts", "render", K::Method, {4, 2, 49}, {4, 25, 72}, 1, 20,
                                {R::Abstract}, "method `Widget.render` is never accessed");
  render.parent = "Widget";
  render.exported_as = "paint";  // a parent wins over an export name
  out.push_back(render);
  // The path and name hold non-ASCII bytes written as escapes, and the message holds quotes, a tab
  // and a control byte, so formats that escape text have something to escape.
  Finding size = make_finding(C::UnusedSymbol, "src/\xc3\xbcn\xc3\xaf" "code.py", "gr\xc3\xb6\xc3\x9f" "e", K::Variable,
                              {2, 0, 14}, {2, 9, 23}, 1, 40, {R::DynamicAccess, R::UnparsedModule},
                              "variable `gr\xc3\xb6\xc3\x9f" "e` is never used, see \"notes\"\tand\x01more");
  size.language = "python";
  out.push_back(size);
  return out;
}

inline Summary sample_summary() {
  Summary s;
  s.files = 42;
  s.unparsed = 12;
  // Twelve names, agreeing with unparsed = 12.
  for (int i = 1; i <= 12; ++i) s.unparsed_files.push_back("broken/f" + std::to_string(i) + ".js");
  s.reachable_files = 30;
  s.symbols = 310;
  s.entry_points = 3;
  // Each entry is category, count, lines, the order format_summary also builds; they agree with
  // sample_findings, e.g. the two unused files of 40 and 12 lines give 2 and 52, and all five
  // entries sum to the 72 dead lines.
  s.by_category = {{Category::UnusedFile, 2, 52},
                   {Category::UnusedExport, 2, 16},
                   {Category::UnusedSymbol, 2, 2},
                   {Category::UnusedImport, 1, 1},
                   {Category::UnusedMember, 1, 1}};
  s.dead_lines = 72;
  s.total_lines = 1234;
  // 72 of 1234 lines, about 5.83 percent.
  s.percentage = 72.0 / 1234.0 * 100.0;
  s.detection_date = "2026-03-04T05:06:07.089Z";
  return s;
}

// The sample run with the cases the file formats must survive added at the
// end: confidence at each severity step (59, 60, 89, 90), an end before its
// start, a start on line 0, markup characters and "|" in names and paths,
// non-ASCII paths and control characters in a message. The summary's
// per-category sums match the findings.
inline std::vector<Finding> format_findings() {
  using C = Category;
  using K = SymbolKind;
  using R = Reason;
  std::vector<Finding> out = sample_findings();
  Finding markup = make_finding(C::UnusedExport, "src/q&a <draft>.ts", "a<b>&\"c\"|'d'", K::Variable, {3, 13, 40},
                                {1, 0, 0}, 1, 60, {R::PublicApi},
                                "exported variable `a<b>&\"c\"|'d'` is never imported");
  markup.exported_as = "default";
  out.push_back(markup);
  Finding member = make_finding(C::UnusedMember, "src/enums.ts", "Red|Blue", K::EnumMember, {7, 2, 120},
                                {7, 14, 132}, 1, 59, {R::AmbiguousName},
                                "enum member `Color<&>.Red|Blue` is never read\x0b\x1b[31m\x7f done");
  member.parent = "Color<&>";
  out.push_back(member);
  Finding cjk = make_finding(C::UnusedSymbol, "src/\u65e5\u672c/\u30c7\u30fc\u30bf.py", "\u95a2\u6570", K::Function,
                             {4, 4, 60}, {9, 0, 140}, 6, 89, {}, "function `\u95a2\u6570` is never called");
  cjk.language = "python";
  out.push_back(cjk);
  out.push_back(make_finding(C::UnusedImport, "src/zero line.ts", "x", K::Import, {0, 0, 0}, {0, 1, 1}, 1, 90, {},
                             "`x` is imported but never used"));
  return out;
}

inline Summary format_summary() {
  Summary s = sample_summary();
  s.by_category.clear();
  s.dead_lines = 0;
  for (Category c : kAllCategories) {
    CategoryCount count{c, 0, 0};
    // format_findings() is called anew for each category, so the sums always follow its current
    // contents.
    for (const Finding& f : format_findings()) {
      if (f.category != c) continue;
      ++count.count;
      count.lines += f.lines;
    }
    // A category without findings is left out of by_category yet adds zero to dead_lines either
    // way.
    if (count.count != 0) s.by_category.push_back(count);
    s.dead_lines += count.lines;
  }
  // total_lines stays 1234 from sample_summary, while dead_lines becomes the sample's 72 plus 1 +
  // 1 + 6 + 1 = 81, about 6.56 percent.
  s.percentage = static_cast<double>(s.dead_lines) / s.total_lines * 100.0;
  return s;
}

// A run without findings.
inline Summary empty_summary() {
  Summary s;
  s.files = 3;
  s.reachable_files = 3;
  s.symbols = 10;
  s.entry_points = 1;
  s.total_lines = 8;
  s.percentage = 0.0;
  s.detection_date = "2026-03-04T05:06:07.089Z";
  return s;
}

inline const std::vector<std::filesystem::path>& sample_roots() {
  // Built once on first use and returned by reference, so a ReportContext's span of roots can
  // point into it for the whole test run.
  static const std::vector<std::filesystem::path> roots{testdata_dir() / "project"};
  return roots;
}

}  // namespace vrn::testing
