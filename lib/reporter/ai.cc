// "ai": a compact, colourless listing for a tool or an assistant to read.
#include <algorithm>

#include "reporter/common.h"
#include "reporter/console.h"
#include "reporter/escape.h"
#include "reporter/style.h"
#include "reporter/writers.h"

namespace vrn {

std::string ai_text(const FindingList& findings, const Summary& summary, size_t limit) {
  std::string out;
  if (findings.empty()) {
    out = "velko: no dead code found in " + std::to_string(summary.files) + " files.\n";
    return out;
  }
  out += "velko dead code report \u2014 " + summary_headline(summary) + "\n";
  // Not every finding below 90 knows why it may be wrong (an unused export
  // at 85 has no reason to show): the header promises no more than that.
  out +=
      "Confidence is 0-100; a finding below 90 may be wrong, and its reasons are listed where they are known. "
      "Verify a finding before deleting the code.\n";
  FindingPart part;
  findings.make(0, std::min(findings.size(), limit), &part);
  for (const Finding& f : part.findings) {
    out += category_key(f.category);
    out += ' ';
    append_visible(&out, location_text(f));
    out += " confidence=" + std::to_string(f.confidence) + ' ';
    append_visible(&out, f.message);
    if (!f.reasons.empty()) out += " (uncertain: " + reasons_text(f) + ')';
    out += '\n';
  }
  if (findings.size() > limit) {
    out += "... and " + std::to_string(findings.size() - limit) + " more; re-run with -r json for the full list.\n";
  }
  return out;
}

namespace {

class AiReporter final : public Reporter {
 public:
  ReportResult report(const FindingList& findings, const ReportContext& context, const fs::path&) override {
    return print_console_text(ai_text(findings, context.summary, limit_));
  }
  std::string_view name() const override { return "ai"; }

 private:
  size_t limit_ = kAiLimit;
};

}  // namespace

std::unique_ptr<Reporter> make_ai_reporter(const ReporterOptions&) { return std::make_unique<AiReporter>(); }

}  // namespace vrn
