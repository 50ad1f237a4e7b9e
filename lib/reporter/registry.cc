#include <algorithm>

#include "reporter/reporter.h"

namespace vrn {

namespace {

constexpr std::string_view kKnownNames[] = {
    "console", "console-full", "full",        "consoleFull", "json",      "xml",      "csv", "sarif", "codeclimate",
    "gitlab",  "openmetrics",  "badge",       "xcode",       "threshold", "markdown", "ai",  "html",  "silent"};

class SilentReporter final : public Reporter {
 public:
  ReportResult report(std::span<const Finding>, const ReportContext&, const fs::path&) override { return {}; }
  std::string_view name() const override { return "silent"; }
};

class ThresholdReporter final : public Reporter {
 public:
  explicit ThresholdReporter(std::optional<double> limit) : limit_(limit) {}
  ReportResult report(std::span<const Finding>, const ReportContext& context, const fs::path&) override {
    // NaN on either side compares false, so it never fails the check.
    if (limit_ && context.summary.percentage > *limit_) {
      return ReporterError::threshold(context.summary.percentage, *limit_);
    }
    return {};
  }
  std::string_view name() const override { return "threshold"; }

 private:
  std::optional<double> limit_;
};

}  // namespace

std::string ReporterError::display() const {
  switch (kind) {
    case Kind::Io:
      return "I/O error in reporter: " + message;
    case Kind::Format:
      return "Format error in reporter: " + message;
    case Kind::Threshold:
      break;
  }
  return "threshold exceeded";
}

std::span<const std::string_view> known_reporter_names() { return kKnownNames; }

std::unique_ptr<Reporter> create_reporter(std::string_view name, const ReporterOptions& options) {
  if (name == "silent") return std::make_unique<SilentReporter>();
  if (name == "threshold") return std::make_unique<ThresholdReporter>(options.threshold);
  return nullptr;
}

}  // namespace vrn
