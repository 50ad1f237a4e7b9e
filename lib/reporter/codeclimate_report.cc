// "codeclimate" (also "gitlab"): an array of Code Climate issues, the form
// GitLab's code quality widget reads.
#include "reporter/common.h"
#include "reporter/file_reports.h"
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

Json codeclimate_issue(const Finding& f) {
  Json out = Json::object();
  out["categories"] = Json::array({"Complexity"});
  out["check_name"] = "velko/" + std::string(category_key(f.category));
  out["description"] = f.message;
  out["fingerprint"] = finding_fingerprint(f);
  Json location = Json::object();
  location["lines"]["begin"] = first_line(f);
  location["lines"]["end"] = last_line(f);
  location["path"] = f.path;
  out["location"] = std::move(location);
  out["severity"] = codeclimate_severity(f.confidence);
  out["type"] = "issue";
  return out;
}

}  // namespace

Json codeclimate_issues(std::span<const Finding> findings) {
  Json issues = Json::array();
  for (const Finding& f : findings) issues.push_back(codeclimate_issue(f));
  return issues;
}

std::string codeclimate_report_text(std::span<const Finding> findings) {
  return write_json(codeclimate_issues(findings));
}

constinit const ReportFile kCodeClimateFile = {
    "codeclimate", "velko-codeclimate.json", "Dead code Code Climate",
    [](std::span<const Finding> findings, const ReportContext&, std::string_view) {
      return codeclimate_report_text(findings);
    }};

}  // namespace vrn
