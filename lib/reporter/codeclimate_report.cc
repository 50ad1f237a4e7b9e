// "codeclimate" (also "gitlab"): an array of Code Climate issues, the form
// GitLab's code quality widget reads.
#include "reporter/common.h"
#include "reporter/file_reports.h"
#include "reporter/fingerprints.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

std::string_view codeclimate_severity(uint8_t confidence) {
  if (confidence >= 90) return "major";
  if (confidence >= 60) return "minor";
  return "info";
}

// One issue, an element of the top array; keys in byte order, as the
// other JSON documents of this format print them.
void codeclimate_issue(std::string* text, const Finding& f, const std::string& fingerprint) {
  JsonText out(text, 1);
  out.open_object();
  out.key("categories");
  out.open_array();
  out.string("Complexity");
  out.close();
  out.member("check_name", "velko/" + std::string(category_key(f.category)));
  out.member("description", f.message);
  out.member("fingerprint", fingerprint);
  out.key("location");
  out.open_object();
  out.key("lines");
  out.open_object();
  out.member("begin", first_line(f));
  out.member("end", last_line(f));
  out.close();
  out.member("path", f.path);
  out.close();
  out.member("severity", codeclimate_severity(f.confidence));
  out.member("type", "issue");
  out.close();
}

}  // namespace

bool write_codeclimate_report(const FindingList& findings, WorkerPool* pool, const TextSink& sink) {
  if (findings.empty()) return sink("[]");
  const ReportFingerprints fingerprints = ReportFingerprints::of(findings, pool);
  auto element = [&](std::string* text, const Finding& f, size_t i) {
    codeclimate_issue(text, f, fingerprints.text(f, i));
  };
  return sink("[") && write_json_elements(pool, findings, 1, element, sink) && sink("\n]");
}

std::string codeclimate_report_text(const FindingList& findings) {
  return collect_text([&](const TextSink& sink) { return write_codeclimate_report(findings, nullptr, sink); });
}

constinit const ReportFile kCodeClimateFile = {
    "codeclimate", "velko-codeclimate.json", "Dead code Code Climate",
    [](const FindingList& findings, const ReportContext& context, std::string_view, const TextSink& sink) {
      return write_codeclimate_report(findings, context.pool, sink);
    }};

}  // namespace vrn
