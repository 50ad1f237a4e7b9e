// "xml": the findings as a Checkstyle 4.3 report, one element per file.
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

// One file's element with an error per finding of `group`.
void append_file_element(std::string* out, std::string_view path, const FindingList& findings,
                         const FindingGroup& group) {
  *out += "  <file name=\"";
  *out += escape_xml(path);
  *out += "\">\n";
  // The group's findings are made here, file by file, into the calling thread's part, and read
  // back from it for this element.
  FindingPart& part = thread_finding_part();
  findings.make(group, &part);
  // The line is printed as the finding holds it; the column counts from zero and is printed plus
  // one.
  for (const Finding& f : part.findings) {
    *out += "    <error line=\"";
    *out += std::to_string(f.start.line);
    *out += "\" column=\"";
    *out += std::to_string(static_cast<uint64_t>(f.start.column) + 1);
    *out += "\" severity=\"";
    *out += severity_word(f.confidence);
    *out += "\" message=\"";
    *out += escape_xml(f.message);
    *out += "\" source=\"velko.";
    *out += category_key(f.category);
    *out += "\"/>\n";
  }
  *out += "  </file>\n";
}

}  // namespace

// Writes the header, then one element per path group as parts on `pool` when given, then the
// closing tag; false as soon as the sink refuses any piece.
bool write_checkstyle_report(const FindingList& findings, WorkerPool* pool, const TextSink& sink) {
  if (!sink("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n")) return false;
  // Pairs of a path and its group, in the order group_by_path gives them; element i formats pair
  // i.
  const auto files = group_by_path(findings);
  auto element = [&](std::string* text, size_t i) {
    append_file_element(text, files[i].first, findings, files[i].second);
  };
  // The closing tag is handed on only when every element went through, as && stops at the first
  // false.
  return write_parts(pool, files.size(), element, sink) && sink("</checkstyle>\n");
}

std::string checkstyle_report_text(const FindingList& findings) {
  // With no pool every part is formatted on this thread, and the pieces are joined into one
  // string.
  return collect_text([&](const TextSink& sink) { return write_checkstyle_report(findings, nullptr, sink); });
}

constinit const ReportFile kXmlFile = {
    "xml", "velko-report.xml", "Dead code XML",
    [](const FindingList& findings, const ReportContext& context, std::string_view, const TextSink& sink) {
      // The run's pool from the context formats the elements; the string_view argument is not used
      // here.
      return write_checkstyle_report(findings, context.pool, sink);
    }};

}  // namespace vrn
