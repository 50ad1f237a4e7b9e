// "xcode": one compiler-style diagnostic per finding, as build logs read them.
#include "reporter/common.h"
#include "reporter/console.h"
#include "reporter/escape.h"
#include "reporter/style.h"
#include "reporter/writers.h"

namespace vrn {

// Builds the whole text in one string, a line per finding: path:line:column: error or warning:
// message [velko.category].
std::string xcode_text(const FindingList& findings) {
  std::string out;
  for_each_finding(findings, [&](const Finding& f, size_t) {
    append_visible(&out, f.path);
    out += ':';
    out += std::to_string(first_line(f));
    out += ':';
    // The finding's column counts from zero, the diagnostic's from one, so column 0 prints as 1;
    // it is widened to 64 bits before one is added.
    out += std::to_string(static_cast<uint64_t>(f.start.column) + 1);
    // Confidence 90 and above is an error, anything lower a warning: 90 gives error, 89 warning.
    out += f.confidence >= 90 ? ": error: " : ": warning: ";
    append_visible(&out, f.message);
    out += " [velko.";
    out += category_key(f.category);
    out += "]\n";
  });
  return out;
}

namespace {

class XcodeReporter final : public Reporter {
 public:
  ReportResult report(const FindingList& findings, const ReportContext&, const fs::path&) override {
    // The text is made whole before printing, not in parts.
    return print_console_text(xcode_text(findings));
  }
  std::string_view name() const override { return "xcode"; }
};

}  // namespace

std::unique_ptr<Reporter> make_xcode_reporter(const ReporterOptions&) { return std::make_unique<XcodeReporter>(); }

}  // namespace vrn
