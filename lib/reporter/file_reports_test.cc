/*
 * Tests the report texts declared in file_reports.h. Most tests build one finding with
 * testing::make_finding, or a bare Summary, and look for an exact fragment of the whole text. The
 * SARIF and Code Climate outputs are parsed back with parse_json so that fields can be read by
 * key. The severity, line-range and fingerprint tests check one rule across several formats in a
 * single loop. The last test writes a large list in parts on a WorkerPool and compares each result
 * with the single-thread text, byte for byte.
 */
#include "reporter/file_reports.h"

#include <gtest/gtest.h>

#include <cmath>

#include "finder/worker_pool.h"
#include "reporter/test_support.h"

namespace vrn {
namespace {

// Returns the result objects of the only run, in finding order; the version "v" does not matter to
// the tests that use it.
Json sarif_results(std::span<const Finding> findings) {
  std::string err;
  return (*parse_json(sarif_report_text(findings, "v"), &err))["runs"][0]["results"];
}

// The Code Climate report is itself the issue array, so the parsed document is returned as it is.
Json codeclimate_issues(std::span<const Finding> findings) {
  std::string err;
  return (*parse_json(codeclimate_report_text(findings), &err));
}

// JSON percentages keep a fraction even when whole ("25.0", not "25") and are written in fixed
// notation. Unparsed files keep the order they were given, with no sorting. Keys without a value
// are left out altogether.
TEST(JsonReport, NumbersAndOptionalKeys) {
  Summary s;
  // 100/3 prints as 33.333333333333336, the shortest form that reads back to the same double.
  std::pair<double, std::string_view> percentages[] = {
      {25.0, "\"percentage\": 25.0,"}, {0.0, "\"percentage\": 0.0,"}, {37.5, "\"percentage\": 37.5,"},
      {100.0 / 3.0, "\"percentage\": 33.333333333333336,"},
      // A tiny share of a huge project: never an exponent.
      {4.999995000005e-05, "\"percentage\": 0.00004999995000005,"}};
  for (auto [value, text] : percentages) {
    s.percentage = value;
    EXPECT_NE(json_report_text({}, s).find(text), std::string::npos) << text;
  }
  s.unparsed = 2;
  s.unparsed_files = {"z.js", "a.js"};
  // The expected text fixes the layout: four spaces before the statistics keys, six before each
  // list item, and reachableFiles as the next key, so z.js before a.js shows the order is kept.
  EXPECT_NE(json_report_text({}, s).find("\"unparsed\": 2,\n    \"unparsedFiles\": [\n      \"z.js\",\n      \"a.js\"\n"
                                         "    ],\n    \"reachableFiles\""),
            std::string::npos);

  Finding f = testing::make_finding(Category::UnusedImport, "a.ts", "x", SymbolKind::Import, {2, 0, 9}, {2, 1, 10}, 1,
                                    100, {}, "tab\tquote\" back\\ nl\n bell\x07 \xc3\xa9");
  std::string object = json_report_text(std::span<const Finding>(&f, 1), Summary{});
  EXPECT_NE(object.find("\"message\": \"tab\\tquote\\\" back\\\\ nl\\n bell\\u0007 \xc3\xa9\""), std::string::npos);
  // The JSON column stays 0, while the Markdown and HTML locations in later tests show ":2:1" for
  // a start of {2, 0, 0}.
  EXPECT_NE(object.find("\"column\": 0,"), std::string::npos);
  EXPECT_EQ(object.find("exportedAs"), std::string::npos);
  EXPECT_EQ(object.find("reasons"), std::string::npos);
  EXPECT_FALSE(object.ends_with("\n"));
}

// The three severity scales step at 60 and 90.
TEST(FileReports, SeverityByConfidence) {
  struct Case {
    uint8_t confidence;
    std::string_view sarif;
    std::string_view codeclimate;
  } cases[] = {{0, "note", "info"},       {59, "note", "info"},     {60, "warning", "minor"},
               {89, "warning", "minor"},  {90, "error", "major"},   {100, "error", "major"}};
  for (const Case& c : cases) {
    Finding f = testing::make_finding(Category::UnusedExport, "a.ts", "x", SymbolKind::Variable, {1, 0, 0}, {1, 1, 1},
                                      1, c.confidence, {}, "m");
    std::span<const Finding> one(&f, 1);
    EXPECT_EQ(sarif_results(one)[0]["level"], c.sarif) << int(c.confidence);
    EXPECT_EQ(codeclimate_issues(one)[0]["severity"], c.codeclimate) << int(c.confidence);
    std::string severity = "severity=\"" + std::string(c.sarif) + "\"";
    EXPECT_NE(checkstyle_report_text(one).find(severity), std::string::npos) << int(c.confidence);
  }
}

// Line ranges never start at 0 nor end before they start.
TEST(FileReports, LineRanges) {
  struct Case {
    uint32_t start, end, first, last;
  } cases[] = {{5, 9, 5, 9}, {9, 5, 9, 9}, {0, 0, 1, 1}, {0, 3, 1, 3}, {7, 7, 7, 7}};
  for (const Case& c : cases) {
    // A default Finding with only its lines set, so the ranges are checked without a path, a name
    // or a message.
    Finding f;
    f.start.line = c.start;
    f.end.line = c.end;
    std::span<const Finding> one(&f, 1);
    Json results = sarif_results(one);
    Json issues = codeclimate_issues(one);
    const Json& region = results[0]["locations"][0]["physicalLocation"]["region"];
    EXPECT_EQ(region["startLine"], c.first) << c.start << "-" << c.end;
    EXPECT_EQ(region["endLine"], c.last) << c.start << "-" << c.end;
    const Json& lines = issues[0]["location"]["lines"];
    EXPECT_EQ(lines["begin"], c.first);
    EXPECT_EQ(lines["end"], c.last);
  }
}

// The value box starts at x=64 and the total width is 64 plus the value width (64+38=102 for
// "none"). The text centre is 64 plus half the width, rounded down (64+17/2 gives 72). One digit
// is 17 wide and each further digit adds 7 (45 for five digits). The colour is green for none,
// yellow up to 10 and red from 11.
TEST(FileReports, BadgeGeometry) {
  struct Case {
    size_t findings;
    std::string_view value, colour;
    int total, value_width, value_centre;
  } cases[] = {
      {0, "none", "#4c1", 102, 38, 83},     {1, "1", "#dfb317", 81, 17, 72},
      {10, "10", "#dfb317", 88, 24, 76},    {11, "11", "#e05d44", 88, 24, 76},
      {12345, "12345", "#e05d44", 109, 45, 86},
  };
  for (const Case& c : cases) {
    std::string svg = badge_svg(c.findings);
    std::string total = std::to_string(c.total), width = std::to_string(c.value_width);
    std::string centre = std::to_string(c.value_centre);
    std::string value(c.value);
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + total +
                                "\" height=\"20\" role=\"img\" aria-label=\"dead code: " + value + "\">\n"))
        << svg;
    EXPECT_NE(svg.find("<rect x=\"64\" width=\"" + width + "\" height=\"20\" fill=\"" + std::string(c.colour) + "\"/>"),
              std::string::npos)
        << c.findings;
    EXPECT_NE(svg.find("<text x=\"" + centre + "\" y=\"14\">" + std::string(c.value) + "</text>"), std::string::npos)
        << c.findings;
  }
}

TEST(FileReports, OpenMetricsNumbers) {
  // Large and tiny values are spelled out in digits (1e20, 1e-7). NaN and infinity use the
  // OpenMetrics words "NaN" and "+Inf".
  std::pair<double, std::string_view> cases[] = {
      {0.0, "0"},          {12.0, "12"},        {33.5, "33.5"},
      {0.25, "0.25"},      {25.0, "25"},        {100.0 / 3.0, "33.333333333333336"},
      {1e20, "100000000000000000000"},          {1e-7, "0.0000001"},
      {std::nan(""), "NaN"}, {INFINITY, "+Inf"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(openmetrics_number(value), text) << value;
}

// Rust sources count among the files but are never in the graph: the
// unreached files are the graph's files less the reached ones, in the HTML
// card and as the difference of the two OpenMetrics file gauges.
TEST(FileReports, RustSourcesAreNotUnreachedFiles) {
  struct Case {
    uint32_t files, rust_files, reachable;
    std::string_view unreached;
  } cases[] = {
      {1, 1, 0, "0"},  // a Rust-only project
      {7, 4, 2, "1"},
      {3, 0, 1, "2"},
  };
  for (const Case& c : cases) {
    Summary s;
    s.files = c.files;
    s.rust_files = c.rust_files;
    s.reachable_files = c.reachable;
    EXPECT_NE(html_report_text({}, s, "v").find("<div class=\"value\">" + std::string(c.unreached) +
                                                "</div><div class=\"label\">unreached files"),
              std::string::npos)
        << c.files << " " << c.rust_files;
    const std::string metrics = openmetrics_report_text(0, s);
    // Each gauge is sought between line feeds, so it must not be the first line of the text and a
    // longer gauge name cannot match.
    EXPECT_NE(metrics.find("\nvelko_files " + std::to_string(c.files - c.rust_files) + "\n"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("\nvelko_files_reachable " + std::to_string(c.reachable) + "\n"), std::string::npos);
  }
}

// Paths and names keep their cells and read back as written in a rendered
// table: "|" escaped, a fence longer than any run of backticks inside
// (padded where the text starts or ends with one, or is wrapped in spaces),
// control characters as visible escapes.
TEST(FileReports, MarkdownCodeCells) {
  struct Case {
    std::string_view path, name, cells;
  } cases[] = {
      {"a|b.ts", "x|y", "| `a\\|b.ts:2:1` | `x\\|y` |"},
      {"a\\|b.ts", "x", "| `a\\\\|b.ts:2:1` | `x` |"},
      {"a`b.ts", "`x", "| ``a`b.ts:2:1`` | `` `x `` |"},
      {"a``b`.ts", "x`", "| ```a``b`.ts:2:1``` | `` x` `` |"},
      {" lead.ts", " x ", "| ` lead.ts:2:1` | `  x  ` |"},
      {"new\nline.ts", "t\tab", "| `new\\nline.ts:2:1` | `t\\tab` |"},
      {"cr\r.ts", "bell\x07\xc2\x9b", "| `cr\\r.ts:2:1` | `bell\\x07\\u009b` |"},
  };
  for (const Case& c : cases) {
    Finding f = testing::make_finding(Category::UnusedExport, std::string(c.path), std::string(c.name),
                                      SymbolKind::Variable, {2, 0, 0}, {2, 1, 1}, 1, 95, {}, "m");
    Summary s;
    // One unused export counted in the summary, to match the single finding.
    s.by_category = {{Category::UnusedExport, 1, 1}};
    const std::string md = markdown_report_text(std::span<const Finding>(&f, 1), s);
    // Each row ends with the confidence, 95%, and an em dash in the reason cell of a finding
    // without reasons.
    EXPECT_NE(md.find("\n" + std::string(c.cells) + " 95% | \u2014 |\n"), std::string::npos) << c.cells << "\n" << md;
  }
}

// Markdown escapes only "|" in the name and reason cells; HTML escapes all
// markup and shows a parent before an export name.
TEST(FileReports, DocumentCells) {
  Finding both = testing::make_finding(Category::UnusedMember, "a&<b>.ts", "x|y", SymbolKind::Method, {2, 0, 0},
                                       {2, 1, 1}, 1, 95, {}, "m");
  both.parent = "A";
  both.exported_as = "z";
  Summary s;
  s.by_category = {{Category::UnusedMember, 1, 1}};
  std::span<const Finding> one(&both, 1);
  std::string md = markdown_report_text(one, s);
  // Markdown leaves "&" and "<" in the path as they are inside the code span and escapes only the
  // "|" of the name.
  EXPECT_NE(md.find("| `a&<b>.ts:2:1` | `x\\|y` | 95% | \u2014 |\n"), std::string::npos) << md;
  std::string html = html_report_text(one, s, "v");
  // The HTML name cell holds the parent, a dot and the name ("A.x|y"), with no escape for "|"; the
  // export name "z" does not appear in it.
  EXPECT_NE(html.find("<td class=\"loc\">a&amp;&lt;b&gt;.ts:2:1</td><td class=\"name\">A.x|y</td>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"why\"></td>"), std::string::npos);

  Summary odd;  // more files reached than analysed: the card shows 0
  odd.files = 2;
  odd.reachable_files = 5;
  EXPECT_NE(html_report_text({}, odd, "v").find("<div class=\"value\">0</div><div class=\"label\">unreached files"),
            std::string::npos);
}

// Two findings with one fingerprint: the second is numbered in both
// formats that carry it.
TEST(FileReports, RepeatedFingerprintsNumbered) {
  Finding f = testing::make_finding(Category::UnusedMember, "src/lib.rs", "new", SymbolKind::Method, {4, 7, 0},
                                    {6, 4, 0}, 3, 100, {}, "m");
  // Two copies of one finding, so every field that feeds the fingerprint is equal.
  const std::vector<Finding> findings{f, f};
  Json sarif = sarif_results(findings);
  Json codeclimate = codeclimate_issues(findings);
  EXPECT_EQ(sarif[0]["partialFingerprints"]["velkoFingerprint/v1"], "unused-member:src/lib.rs::new");
  EXPECT_EQ(sarif[1]["partialFingerprints"]["velkoFingerprint/v1"], "unused-member:src/lib.rs::new#2");
  EXPECT_EQ(codeclimate[0]["fingerprint"], "unused-member:src/lib.rs::new");
  EXPECT_EQ(codeclimate[1]["fingerprint"], "unused-member:src/lib.rs::new#2");
}

// Reports formatted in parts on a pool read as ones formatted on this
// thread, byte for byte.
TEST(FileReports, PartsOnAPoolKeepTheOrder) {
  std::vector<Finding> findings;
  for (int i = 0; i < 20000; ++i) {
    Finding f = testing::make_finding(static_cast<Category>(i % 5), "src/d" + std::to_string(i % 7) + "/f.ts",
                                      i % 5 ? "x" + std::to_string(i) : "", SymbolKind::Variable, {1, 0, 0},
                                      {2, 0, 0}, 2, static_cast<uint8_t>(i % 101),
                                      i % 3 ? std::vector<Reason>{} : std::vector<Reason>{Reason::PublicApi},
                                      "m\"" + std::to_string(i));
    if (i % 4 == 0) f.parent = "P";
    findings.push_back(std::move(f));
  }
  Summary s;
  std::string err;
  // If the pool cannot be made, err holds why and the test stops.
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(3, 0, &err);
  ASSERT_TRUE(pool) << err;
  WorkerPool* p = pool.get();
  // collect_text joins what the writer hands its sink, so any piece lost or out of order breaks
  // the match.
  EXPECT_EQ(collect_text([&](const TextSink& t) { return write_json_report(findings, s, p, t); }),
            json_report_text(findings, s));
  EXPECT_EQ(collect_text([&](const TextSink& t) { return write_sarif_report(findings, "v", p, t); }),
            sarif_report_text(findings, "v"));
  EXPECT_EQ(collect_text([&](const TextSink& t) { return write_codeclimate_report(findings, p, t); }),
            codeclimate_report_text(findings));
  EXPECT_EQ(collect_text([&](const TextSink& t) { return write_csv_report(findings, p, t); }),
            csv_report_text(findings));
  EXPECT_EQ(collect_text([&](const TextSink& t) { return write_checkstyle_report(findings, p, t); }),
            checkstyle_report_text(findings));
  EXPECT_EQ(collect_text([&](const TextSink& t) { return write_markdown_report(findings, s, p, t); }),
            markdown_report_text(findings, s));
  EXPECT_EQ(collect_text([&](const TextSink& t) { return write_html_report(findings, s, "v", p, t); }),
            html_report_text(findings, s, "v"));
}

}  // namespace
}  // namespace vrn
