// Small routines that every report format shares: confidence words, reason
// text, grouping, fingerprints, per-category counts and category names.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reporter/finding.h"
#include "reporter/finding_list.h"

namespace vrn {

class WorkerPool;

// "certain" (90 and above), "high" (75-89), "medium" (50-74), "low".
std::string_view confidence_level(uint8_t confidence);

// The finding's reason texts in stored order, joined with "; ".
std::string reasons_text(const Finding& finding);
void append_reasons(std::string* out, const Finding& finding);

// Appends the decimal digits of `value`, with no string of their own.
inline void append_decimal(std::string* out, uint64_t value) {
  char digits[20];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, r.ptr);
}

// "{path}:{line}:{column}" with the column shown from 1.
std::string location_text(const Finding& finding);
// The ":{line}:{column}" of location_text.
void append_line_column(std::string* out, const Finding& finding);

// The first and last line of a finding as line-based formats need them:
// never 0, and never a last line before the first.
uint32_t first_line(const Finding& finding);
uint32_t last_line(const Finding& finding);

// "error" (confidence 90 and above), "warning" (60-89) or "note": the
// severity of the SARIF and Checkstyle reports.
std::string_view severity_word(uint8_t confidence);

// The value with a fixed number of decimals, as "%.*f" prints it.
std::string format_fixed(double value, int decimals);

// Two values with one decimal each, or with as many more as it takes for
// them to read differently: 10 beside 9.99 prints as 10.00 and 9.99, not
// as 10.0 twice. Equal values keep one decimal.
std::pair<std::string, std::string> format_apart(double a, double b);

// "{} findings across {} files ({:.1}% of {} lines)" of the summary: the
// headline of the "ai" listing and of the Markdown report.
std::string summary_headline(const Summary& summary);

// The product's home page, linked from the SARIF driver and the Markdown
// footer.
inline constexpr std::string_view kHomePage = "https://github.com/velko/velko";

// Indices into a run's findings.
using FindingGroup = std::vector<uint32_t>;

// Categories with at least one finding, ascending; input order inside.
// With a pool the findings are read in parts on it; the groups are the
// same.
std::vector<std::pair<Category, FindingGroup>> group_by_category(const FindingList& findings,
                                                                 WorkerPool* pool = nullptr);

// Paths in byte order (a prefix sorts first); input order inside.
std::vector<std::pair<std::string_view, FindingGroup>> group_by_path(const FindingList& findings);

// "{category}:{path}:{parent}:{name}", "-" standing for an empty name.
// Reports write it through ReportFingerprints, which keeps it unique.
std::string finding_fingerprint(const Finding& finding);
void append_finding_fingerprint(std::string* out, const Finding& finding);

// Sum of the per-category counts of the summary.
uint32_t total_findings(const Summary& summary);

// The count of the first entry of that category, 0 when there is none.
uint32_t category_count(const Summary& summary, Category category);

// The files of the import graph: the summary's files less the Rust sources,
// which are counted for their lines only.
uint32_t graph_files(const Summary& summary);
// The graph's files that no entry point reaches; 0 rather than below.
uint32_t unreached_files(const Summary& summary);

// A category from a user's spelling ("Unused_Exports", "UnusedFile",
// "files"); on failure, sets `err` to the message quoting the normalised
// spelling.
std::optional<Category> parse_category(std::string_view text, std::string* err);

}  // namespace vrn
