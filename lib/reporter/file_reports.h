// The texts of the report files; public for tests.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "reporter/finding.h"
#include "reporter/text_parts.h"
#include "support/json.h"

namespace vrn {

// {"findings": [...], "statistics": {...}}, pretty-printed, no final line
// feed, handed to `sink` in pieces; the findings are formatted in parts on
// `pool`, or on this thread without one.
bool write_json_report(const FindingList& findings, const Summary& summary, WorkerPool* pool,
                       const TextSink& sink);

// The same text, whole.
std::string json_report_text(const FindingList& findings, const Summary& summary);

// The header row and one row per finding, each ended by a line feed, handed
// to `sink` in pieces, the rows formatted in parts on `pool` (or on this
// thread without one).
bool write_csv_report(const FindingList& findings, WorkerPool* pool, const TextSink& sink);

// The same text, whole.
std::string csv_report_text(const FindingList& findings);

// The SARIF 2.1.0 log, one result per finding in the order received,
// handed to `sink` in pieces, the results formatted in parts on `pool` (or
// on this thread without one); `version` is the driver's version.
bool write_sarif_report(const FindingList& findings, std::string_view version, WorkerPool* pool,
                        const TextSink& sink);

// The same log, whole.
std::string sarif_report_text(const FindingList& findings, std::string_view version);

// The Code Climate issue array, one issue per finding in the order
// received, handed to `sink` in pieces, formatted in parts on `pool` (or on
// this thread without one).
bool write_codeclimate_report(const FindingList& findings, WorkerPool* pool, const TextSink& sink);

// The same array, whole.
std::string codeclimate_report_text(const FindingList& findings);

// The Checkstyle 4.3 XML report, files in byte order of their paths, handed
// to `sink` in pieces, the files' elements formatted in parts on `pool` (or
// on this thread without one).
bool write_checkstyle_report(const FindingList& findings, WorkerPool* pool, const TextSink& sink);

// The same report, whole.
std::string checkstyle_report_text(const FindingList& findings);

// The OpenMetrics gauges of a run that handed over `finding_count` findings.
std::string openmetrics_report_text(size_t finding_count, const Summary& summary);

// A number as OpenMetrics values are written: the shortest form that reads
// back the same, no exponent, no fraction on whole numbers.
std::string openmetrics_number(double value);

// The SVG badge "dead code: {count or none}".
std::string badge_svg(size_t finding_count);

// The Markdown document handed to `sink` in pieces, the table rows
// formatted in parts on `pool` (or on this thread without one).
bool write_markdown_report(const FindingList& findings, const Summary& summary, WorkerPool* pool,
                           const TextSink& sink);

// The same document, whole.
std::string markdown_report_text(const FindingList& findings, const Summary& summary);

// The self-contained HTML page, `version` in its footer, handed to `sink`
// in pieces, the table rows formatted in parts on `pool` (or on this thread
// without one).
bool write_html_report(const FindingList& findings, const Summary& summary, std::string_view version,
                       WorkerPool* pool, const TextSink& sink);

// The same page, whole.
std::string html_report_text(const FindingList& findings, const Summary& summary, std::string_view version);

}  // namespace vrn
