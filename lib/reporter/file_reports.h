// The texts of the report files; public for tests.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "reporter/finding.h"
#include "support/json.h"

namespace vrn {

// A finding as a JSON object, keys in their fixed order; absent optional
// keys are left out.
OrderedJson finding_json(const Finding& finding);

// The summary as the "statistics" object.
OrderedJson summary_json(const Summary& summary);

// {"findings": [...], "statistics": {...}}, pretty-printed, no final line feed.
std::string json_report_text(std::span<const Finding> findings, const Summary& summary);

// The header row and one row per finding, each ended by a line feed.
std::string csv_report_text(std::span<const Finding> findings);

// The five SARIF rules, one per category in category order.
Json sarif_rules();

// One SARIF result per finding, in the order received.
Json sarif_results(std::span<const Finding> findings);

// The SARIF 2.1.0 log; `version` is the driver's version.
std::string sarif_report_text(std::span<const Finding> findings, std::string_view version);

// One Code Climate issue per finding, in the order received.
Json codeclimate_issues(std::span<const Finding> findings);

// The Code Climate issue array.
std::string codeclimate_report_text(std::span<const Finding> findings);

// The Checkstyle 4.3 XML report, files in byte order of their paths.
std::string checkstyle_report_text(std::span<const Finding> findings);

// The OpenMetrics gauges of a run that handed over `finding_count` findings.
std::string openmetrics_report_text(size_t finding_count, const Summary& summary);

// A number as OpenMetrics values are written: the shortest form that reads
// back the same, no exponent, no fraction on whole numbers.
std::string openmetrics_number(double value);

// The SVG badge "dead code: {count or none}".
std::string badge_svg(size_t finding_count);

// The Markdown document.
std::string markdown_report_text(std::span<const Finding> findings, const Summary& summary);

// The self-contained HTML page; `version` goes into its footer.
std::string html_report_text(std::span<const Finding> findings, const Summary& summary, std::string_view version);

}  // namespace vrn
