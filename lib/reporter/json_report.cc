// "json": every finding and the whole summary, the machine-readable form
// the other outputs point to.
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

OrderedJson position_json(const Position& p) {
  OrderedJson out = OrderedJson::object();
  out["line"] = p.line;
  out["column"] = p.column;
  out["offset"] = p.offset;
  return out;
}

}  // namespace

OrderedJson finding_json(const Finding& f) {
  OrderedJson out = OrderedJson::object();
  out["category"] = category_key(f.category);
  out["path"] = f.path;
  out["name"] = f.name;
  if (f.exported_as) out["exportedAs"] = *f.exported_as;
  std::string_view kind = symbol_kind_name(f.symbol_kind);
  if (!kind.empty()) out["symbolKind"] = kind;
  if (f.parent) out["parent"] = *f.parent;
  out["language"] = f.language;
  out["start"] = position_json(f.start);
  out["end"] = position_json(f.end);
  out["lines"] = f.lines;
  out["confidence"] = f.confidence;
  if (!f.reasons.empty()) {
    OrderedJson reasons = OrderedJson::array();
    for (Reason r : f.reasons) reasons.push_back(reason_key(r));
    out["reasons"] = std::move(reasons);
  }
  out["message"] = f.message;
  return out;
}

OrderedJson summary_json(const Summary& s) {
  OrderedJson out = OrderedJson::object();
  out["files"] = s.files;
  out["unparsed"] = s.unparsed;
  if (!s.unparsed_files.empty()) out["unparsedFiles"] = s.unparsed_files;
  out["reachableFiles"] = s.reachable_files;
  out["symbols"] = s.symbols;
  out["entryPoints"] = s.entry_points;
  OrderedJson by_category = OrderedJson::array();
  for (const CategoryCount& c : s.by_category) {
    OrderedJson entry = OrderedJson::object();
    entry["category"] = category_key(c.category);
    entry["count"] = c.count;
    entry["lines"] = c.lines;
    by_category.push_back(std::move(entry));
  }
  out["byCategory"] = std::move(by_category);
  out["deadLines"] = s.dead_lines;
  out["totalLines"] = s.total_lines;
  out["percentage"] = s.percentage;
  out["detectionDate"] = s.detection_date;
  return out;
}

std::string json_report_text(std::span<const Finding> findings, const Summary& summary) {
  OrderedJson report = OrderedJson::object();
  OrderedJson list = OrderedJson::array();
  for (const Finding& f : findings) list.push_back(finding_json(f));
  report["findings"] = std::move(list);
  report["statistics"] = summary_json(summary);
  return write_json(report);
}

constinit const ReportFile kJsonFile = {
    "json", "velko-report.json", "Dead code JSON",
    [](std::span<const Finding> findings, const ReportContext& context, std::string_view) {
      return json_report_text(findings, context.summary);
    }};

}  // namespace vrn
