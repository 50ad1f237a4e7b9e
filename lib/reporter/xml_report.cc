// "xml": the findings as a Checkstyle 4.3 report, one element per file.
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

std::string checkstyle_report_text(std::span<const Finding> findings) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n";
  for (const auto& [path, group] : group_by_path(findings)) {
    out += "  <file name=\"";
    out += escape_xml(path);
    out += "\">\n";
    for (const Finding* f : group) {
      out += "    <error line=\"";
      out += std::to_string(f->start.line);
      out += "\" column=\"";
      out += std::to_string(static_cast<uint64_t>(f->start.column) + 1);
      out += "\" severity=\"";
      out += severity_word(f->confidence);
      out += "\" message=\"";
      out += escape_xml(f->message);
      out += "\" source=\"velko.";
      out += category_key(f->category);
      out += "\"/>\n";
    }
    out += "  </file>\n";
  }
  out += "</checkstyle>\n";
  return out;
}

constinit const ReportFile kXmlFile = {
    "xml", "velko-report.xml", "Dead code XML",
    [](std::span<const Finding> findings, const ReportContext&, std::string_view) {
      return checkstyle_report_text(findings);
    }};

}  // namespace vrn
