// "sarif": a SARIF 2.1.0 log with one rule per category and one result per
// finding, the form code-scanning services read.
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/file_reports.h"
#include "reporter/fingerprints.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

constexpr std::string_view kSarifSchema = "https://json.schemastore.org/sarif-2.1.0.json";

void text_message(JsonText* out, std::string_view text) {
  out->open_object();
  out->member("text", text);
  out->close();
}

// One result, an element of the run's "results", four levels deep; keys in
// byte order, as the rest of the log prints them.
void sarif_result(std::string* text, const Finding& f, const std::string& fingerprint) {
  JsonText out(text, 4);
  out.open_object();
  out.member("level", severity_word(f.confidence));
  out.key("locations");
  out.open_array();
  out.open_object();
  out.key("physicalLocation");
  out.open_object();
  out.key("artifactLocation");
  out.open_object();
  // A URI reference, so a path with a space, "%" or "#" still names the file.
  out.member("uri", uri_path_reference(f.path));
  out.close();
  out.key("region");
  out.open_object();
  out.member("endLine", last_line(f));
  out.member("startColumn", static_cast<uint64_t>(f.start.column) + 1);
  out.member("startLine", first_line(f));
  out.close();
  out.close();
  out.close();
  out.close();
  out.key("message");
  out.open_object();
  out.member("text", f.message);
  out.close();
  out.key("partialFingerprints");
  out.open_object();
  out.member("velkoFingerprint/v1", fingerprint);
  out.close();
  out.key("properties");
  out.open_object();
  out.member("confidence", f.confidence);
  out.member("level", confidence_level(f.confidence));
  if (!f.reasons.empty()) out.member("reasons", reasons_text(f));
  out.close();
  out.member("ruleId", category_key(f.category));
  out.close();
}

// The run's "tool": the driver with one rule per category, in category
// order; keys in byte order. Three levels deep.
void sarif_tool(std::string* text, std::string_view version) {
  JsonText out(text, 3);
  out.open_object();
  out.key("driver");
  out.open_object();
  out.member("informationUri", kHomePage);
  out.member("name", "velko");
  out.key("rules");
  out.open_array();
  for (Category c : kAllCategories) {
    out.open_object();
    out.key("defaultConfiguration");
    out.open_object();
    out.member("level", "warning");
    out.close();
    out.key("fullDescription");
    text_message(&out, category_description(c));
    out.member("id", category_key(c));
    out.member("name", category_title(c));
    out.key("properties");
    out.open_object();
    out.key("tags");
    out.open_array();
    out.string("dead-code");
    out.string("maintainability");
    out.close();
    out.close();
    out.key("shortDescription");
    text_message(&out, category_title(c));
    out.close();
  }
  out.close();
  out.member("version", version);
  out.close();
  out.close();
}

}  // namespace

bool write_sarif_report(const FindingList& findings, std::string_view version, WorkerPool* pool,
                        const TextSink& sink) {
  std::string head = "{\n  \"$schema\": ";
  append_json_string(&head, kSarifSchema);
  head += ",\n  \"runs\": [\n    {\n      \"results\": [";
  if (findings.empty()) head += ']';
  if (!sink(head)) return false;
  const ReportFingerprints fingerprints = ReportFingerprints::of(findings, pool);
  auto element = [&](std::string* text, const Finding& f, size_t i) {
    sarif_result(text, f, fingerprints.text(f, i));
  };
  if (!write_json_elements(pool, findings, 4, element, sink)) return false;
  std::string tail = findings.empty() ? "" : "\n      ]";
  tail += ",\n      \"tool\": ";
  sarif_tool(&tail, version);
  tail += "\n    }\n  ],\n  \"version\": \"2.1.0\"\n}";
  return sink(tail);
}

std::string sarif_report_text(const FindingList& findings, std::string_view version) {
  return collect_text([&](const TextSink& sink) { return write_sarif_report(findings, version, nullptr, sink); });
}

constinit const ReportFile kSarifFile = {
    "sarif", "velko-report.sarif", "Dead code SARIF",
    [](const FindingList& findings, const ReportContext& context, std::string_view version,
       const TextSink& sink) { return write_sarif_report(findings, version, context.pool, sink); }};

}  // namespace vrn
