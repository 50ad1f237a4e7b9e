// "json": every finding and the whole summary, the machine-readable form
// the other outputs point to.
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

// Each position is an object with line, column and offset, always all three.
void position_json(JsonText* out, const Position& p) {
  out->open_object();
  out->member("line", p.line);
  out->member("column", p.column);
  out->member("offset", p.offset);
  out->close();
}

// A finding as an element of the "findings" array, two levels deep, keys
// in their fixed order; absent optional keys are left out.
void finding_json(std::string* text, const Finding& f) {
  // Depth 2 places the object inside the "findings" array of the top-level object.
  JsonText out(text, 2);
  out.open_object();
  out.member("category", category_key(f.category));
  out.member("path", f.path);
  out.member("name", f.name);
  if (f.exported_as) out.member("exportedAs", *f.exported_as);
  std::string_view kind = symbol_kind_name(f.symbol_kind);
  // A kind that symbol_kind_name renders as empty, like an absent exported name or parent, leaves
  // its key out rather than writing null.
  if (!kind.empty()) out.member("symbolKind", kind);
  if (f.parent) out.member("parent", *f.parent);
  out.member("language", f.language);
  out.key("start");
  position_json(&out, f.start);
  out.key("end");
  position_json(&out, f.end);
  out.member("lines", f.lines);
  out.member("confidence", f.confidence);
  // An empty reason list leaves the "reasons" key out instead of writing an empty array.
  if (!f.reasons.empty()) {
    out.key("reasons");
    out.open_array();
    for (Reason r : f.reasons) out.string(reason_key(r));
    out.close();
  }
  out.member("message", f.message);
  out.close();
}

// The summary as the "statistics" object, one level deep.
void summary_json(std::string* text, const Summary& s) {
  // Depth 1 because the object is the value of the top-level "statistics" key.
  JsonText out(text, 1);
  out.open_object();
  out.member("files", s.files);
  out.member("unparsed", s.unparsed);
  // The list of unparsed paths appears only when there is one; the "unparsed" count is always
  // written.
  if (!s.unparsed_files.empty()) {
    out.key("unparsedFiles");
    out.open_array();
    for (const std::string& path : s.unparsed_files) out.string(path);
    out.close();
  }
  out.member("reachableFiles", s.reachable_files);
  out.member("symbols", s.symbols);
  out.member("entryPoints", s.entry_points);
  out.key("byCategory");
  out.open_array();
  for (const CategoryCount& c : s.by_category) {
    out.open_object();
    out.member("category", category_key(c.category));
    out.member("count", c.count);
    out.member("lines", c.lines);
    out.close();
  }
  out.close();
  out.member("deadLines", s.dead_lines);
  out.member("totalLines", s.total_lines);
  out.key("percentage");
  out.number(s.percentage);
  out.member("detectionDate", s.detection_date);
  out.close();
}

}  // namespace

// Streams the document in three steps: the opening with the "findings" key, the elements from
// write_json_elements at indent 2, and the tail with the statistics. An empty report gets "[]" at
// once and no closing line, so both forms stay valid JSON: "findings": [] or an array closed on
// its own line by "\n  ]". Each step returns false as soon as the sink refuses.
bool write_json_report(const FindingList& findings, const Summary& summary, WorkerPool* pool,
                       const TextSink& sink) {
  if (!sink(findings.empty() ? "{\n  \"findings\": []" : "{\n  \"findings\": [")) return false;
  auto element = [&](std::string* text, const Finding& f, size_t) { finding_json(text, f); };
  if (!write_json_elements(pool, findings, 2, element, sink)) return false;
  std::string tail = findings.empty() ? "" : "\n  ]";
  tail += ",\n  \"statistics\": ";
  summary_json(&tail, summary);
  tail += "\n}";
  return sink(tail);
}

std::string json_report_text(const FindingList& findings, const Summary& summary) {
  // Gives the same document as the file reporter, built without a pool into one string.
  return collect_text([&](const TextSink& sink) { return write_json_report(findings, summary, nullptr, sink); });
}

// The version argument is ignored: the JSON document carries none.
constinit const ReportFile kJsonFile = {
    "json", "velko-report.json", "Dead code JSON",
    [](const FindingList& findings, const ReportContext& context, std::string_view, const TextSink& sink) {
      return write_json_report(findings, context.summary, context.pool, sink);
    }};

}  // namespace vrn
