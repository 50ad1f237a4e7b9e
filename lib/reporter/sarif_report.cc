// "sarif": a SARIF 2.1.0 log with one rule per category and one result per
// finding, the form code-scanning services read.
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

constexpr std::string_view kSarifSchema = "https://json.schemastore.org/sarif-2.1.0.json";

Json text_message(std::string_view text) {
  Json out = Json::object();
  out["text"] = text;
  return out;
}

Json region(const Finding& f) {
  Json out = Json::object();
  out["endLine"] = last_line(f);
  out["startColumn"] = static_cast<uint64_t>(f.start.column) + 1;
  out["startLine"] = first_line(f);
  return out;
}

Json sarif_result(const Finding& f) {
  Json out = Json::object();
  out["level"] = severity_word(f.confidence);
  Json location = Json::object();
  // A URI reference, so a path with a space, "%" or "#" still names the file.
  location["physicalLocation"]["artifactLocation"]["uri"] = uri_path_reference(f.path);
  location["physicalLocation"]["region"] = region(f);
  out["locations"] = Json::array({std::move(location)});
  out["message"] = text_message(f.message);
  out["partialFingerprints"]["velkoFingerprint/v1"] = finding_fingerprint(f);
  Json properties = Json::object();
  properties["confidence"] = f.confidence;
  properties["level"] = confidence_level(f.confidence);
  if (!f.reasons.empty()) properties["reasons"] = reasons_text(f);
  out["properties"] = std::move(properties);
  out["ruleId"] = category_key(f.category);
  return out;
}

}  // namespace

Json sarif_rules() {
  Json rules = Json::array();
  for (Category c : kAllCategories) {
    Json rule = Json::object();
    rule["defaultConfiguration"]["level"] = "warning";
    rule["fullDescription"] = text_message(category_description(c));
    rule["id"] = category_key(c);
    rule["name"] = category_title(c);
    rule["properties"]["tags"] = Json::array({"dead-code", "maintainability"});
    rule["shortDescription"] = text_message(category_title(c));
    rules.push_back(std::move(rule));
  }
  return rules;
}

Json sarif_results(std::span<const Finding> findings) {
  Json results = Json::array();
  for (const Finding& f : findings) results.push_back(sarif_result(f));
  return results;
}

std::string sarif_report_text(std::span<const Finding> findings, std::string_view version) {
  Json driver = Json::object();
  driver["informationUri"] = kHomePage;
  driver["name"] = "velko";
  driver["rules"] = sarif_rules();
  driver["version"] = version;
  Json run = Json::object();
  run["results"] = sarif_results(findings);
  run["tool"]["driver"] = std::move(driver);
  Json log = Json::object();
  log["$schema"] = kSarifSchema;
  log["runs"] = Json::array({std::move(run)});
  log["version"] = "2.1.0";
  return write_json(log);
}

constinit const ReportFile kSarifFile = {
    "sarif", "velko-report.sarif", "Dead code SARIF",
    [](std::span<const Finding> findings, const ReportContext&, std::string_view version) {
      return sarif_report_text(findings, version);
    }};

}  // namespace vrn
