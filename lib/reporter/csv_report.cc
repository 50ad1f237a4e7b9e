// "csv": one spreadsheet row per finding.
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

// Twelve fields in the header's order; the column is widened to 64 bits before the one is added,
// so column UINT32_MAX shows as 4294967296; an empty kind becomes "file" and a missing parent an
// empty field.
void append_csv_row(std::string* out, const Finding& f) {
  std::string_view kind = symbol_kind_word(f.symbol_kind);
  const std::string fields[] = {
      std::string(category_key(f.category)),
      std::string(f.path),
      std::to_string(f.start.line),
      std::to_string(static_cast<uint64_t>(f.start.column) + 1),
      std::string(f.name),
      std::string(kind.empty() ? std::string_view("file") : kind),
      std::string(f.parent.value_or(std::string_view())),
      std::to_string(f.lines),
      std::to_string(f.confidence),
      std::string(confidence_level(f.confidence)),
      reasons_text(f),
      std::string(f.message),
  };
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) *out += ',';
    first = false;
    // A field is quoted, with its quotes doubled, only when it holds a comma, quote, carriage
    // return or line feed.
    append_csv_field(out, field);
  }
  *out += '\n';
}

}  // namespace

bool write_csv_report(const FindingList& findings, WorkerPool* pool, const TextSink& sink) {
  // The header goes first; if the sink refuses it, no rows are formatted.
  if (!sink("category,path,line,column,name,kind,parent,lines,confidence,level,reasons,message\n")) return false;
  auto row = [&](std::string* text, const Finding& f, size_t) { append_csv_row(text, f); };
  return write_finding_parts(pool, findings, {}, findings.size(), row, sink);
}

std::string csv_report_text(const FindingList& findings) {
  // Without a pool, the rows of all findings are gathered into one string.
  return collect_text([&](const TextSink& sink) { return write_csv_report(findings, nullptr, sink); });
}

// The "csv" file report, written to velko-report.csv, formats its rows on the context's pool.
constinit const ReportFile kCsvFile = {
    "csv", "velko-report.csv", "Dead code CSV",
    [](const FindingList& findings, const ReportContext& context, std::string_view, const TextSink& sink) {
      return write_csv_report(findings, context.pool, sink);
    }};

}  // namespace vrn
