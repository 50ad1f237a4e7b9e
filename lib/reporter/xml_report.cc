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

namespace {

class XmlReporter final : public FileReporter {
 public:
  using FileReporter::FileReporter;
  std::string_view name() const override { return "xml"; }

 protected:
  std::string_view file_name() const override { return "velko-report.xml"; }
  std::string_view label() const override { return "Dead code XML"; }
  ReportResult content(std::span<const Finding> findings, const ReportContext&, std::string* out) const override {
    *out = checkstyle_report_text(findings);
    return {};
  }
};

}  // namespace

std::unique_ptr<Reporter> make_xml_reporter(const ReporterOptions& options) {
  return std::make_unique<XmlReporter>(options.no_colors);
}

}  // namespace vrn
