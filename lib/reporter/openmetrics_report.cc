// "openmetrics": the run's counts as OpenMetrics gauges, for a metrics
// collector to scrape from a file.
#include <charconv>
#include <cmath>

#include "reporter/common.h"
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

std::string openmetrics_number(double value) {
  // The exposition format spells the special values its own way.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buf[512];  // the widest double in fixed notation fits
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return format_fixed(value, 0);
  return std::string(buf, end);
}

std::string openmetrics_report_text(size_t finding_count, const Summary& s) {
  std::string out =
      "# TYPE velko_findings gauge\n"
      "# HELP velko_findings Dead code findings by category.\n";
  for (Category c : kAllCategories) {
    out += "velko_findings{category=\"";
    out += category_key(c);
    out += "\"} ";
    out += std::to_string(category_count(s, c));
    out += '\n';
  }
  const struct {
    std::string_view name;
    std::string_view help;
    double value;
  } gauges[] = {
      {"velko_findings_total", "Dead code findings.", static_cast<double>(finding_count)},
      // Without the Rust sources, which no entry point reaches or fails to
      // reach: a scraper takes the unreached files as the difference of the
      // next two gauges.
      {"velko_files", "Files analyzed.", static_cast<double>(graph_files(s))},
      {"velko_files_reachable", "Files an entry point reaches.", static_cast<double>(s.reachable_files)},
      {"velko_files_unparsed", "Files that could not be parsed.", static_cast<double>(s.unparsed)},
      {"velko_entry_points", "Entry points detected.", static_cast<double>(s.entry_points)},
      {"velko_dead_lines", "Lines covered by findings.", static_cast<double>(s.dead_lines)},
      {"velko_total_lines", "Lines analyzed.", static_cast<double>(s.total_lines)},
      {"velko_dead_percentage", "Dead lines as a percentage of lines analyzed.", s.percentage},
  };
  for (const auto& g : gauges) {
    out += "# TYPE ";
    out += g.name;
    out += " gauge\n# HELP ";
    out += g.name;
    out += ' ';
    out += g.help;
    out += '\n';
    out += g.name;
    out += ' ';
    out += openmetrics_number(g.value);
    out += '\n';
  }
  out += "# EOF\n";
  return out;
}

constinit const ReportFile kOpenMetricsFile = {
    "openmetrics", "velko-report.txt", "Dead code OpenMetrics",
    [](const FindingList& findings, const ReportContext& context, std::string_view, const TextSink& sink) {
      return sink(openmetrics_report_text(findings.size(), context.summary));
    }};

}  // namespace vrn
